// List control drawing: row colours given by the parent through custom
// draw, the header hidden and shown at run time, and the header's sort
// arrows drawn from bitmaps 145 and 146.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include "resources/resources.h"
#include "ui/afxwin.h"
#include "ui/gdi_qt.h"
#include "ui/resload.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
enum { kList = 1001 };
const DlgItem kItems[] = {
    {kList, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 5, 5, 240, 120},
};
const DlgTemplate kTemplate = {9701, "Lists", WS_POPUP | WS_CAPTION, 0, 0, 250, 130, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};
const COLORREF kRed = RGB(220, 0, 0), kYellow = RGB(255, 240, 0), kBlue = RGB(0, 0, 230);
const COLORREF kArrowInk = RGB(0x5a, 0x5a, 0x5a);

class CListDlg : public CDialog {
 public:
  CListDlg() : CDialog(9701) {}
  CListCtrl m_list;
  std::vector<std::pair<DWORD, int>> stages;  // (stage, row or -1)
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, m_list); }
  // Row 1: red on yellow. Row 2: cell by cell, column 1 on blue.
  void OnCustomDraw(NMHDR* h, LRESULT* result) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    int row = static_cast<int>(cd->nmcd.dwItemSpec);
    stages.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwDrawStage == CDDS_PREPAINT ? -1 : row});
    *result = CDRF_DODEFAULT;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      *result = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      if (row == 1) {
        cd->clrText = kRed;
        cd->clrTextBk = kYellow;
      }
      if (row == 2) *result = CDRF_NOTIFYSUBITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
      if (cd->iSubItem == 1) cd->clrTextBk = kBlue;
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListDlg, CDialog)
  ON_NOTIFY(NM_CUSTOMDRAW, kList, OnCustomDraw)
END_MESSAGE_MAP()

class ListDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    corvane::res::InstallResources();
    RegisterDialogTemplate(&kTemplate);
    ASSERT_TRUE(dlg.Create(9701));
    dlg.ShowWindow(SW_SHOW);
    dlg.m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    dlg.m_list.InsertColumn(1, "IP Address", LVCFMT_LEFT, 120);
    for (const char* n : {"alpha", "WWWWWWWW", "gamma"}) {
      int r = dlg.m_list.InsertItem(dlg.m_list.GetItemCount(), n);
      dlg.m_list.SetItemText(r, 1, "127.0.0.1");
    }
    test::Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  QTableView* View() { return qobject_cast<QTableView*>(dlg.m_list.GetQWidget()); }
  // Rectangle of a cell in the list window's coordinates.
  QRect Cell(int row, int col) {
    QTableView* v = View();
    QRect r = v->visualRect(v->model()->index(row, col));
    return r.translated(v->viewport()->mapTo(v, QPoint(0, 0)));
  }
  QImage Grab() { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static bool Has(const QImage& img, const QRect& r, COLORREF c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.valid(x, y) && FromQColor(img.pixelColor(x, y)) == c) return true;
    return false;
  }
  CListDlg dlg;
};

TEST_F(ListDrawTest, CustomDrawColoursReachThePixels) {
  dlg.stages.clear();
  QImage img = Grab();
  // Near the bottom-right corner of each cell, away from text and grid.
  auto corner = [&](int row, int col) {
    QRect c = Cell(row, col);
    return FromQColor(img.pixelColor(c.right() - 3, c.bottom() - 2));
  };
  EXPECT_EQ(corner(1, 0), kYellow);
  EXPECT_EQ(corner(1, 1), kYellow);
  EXPECT_NE(corner(0, 0), kYellow);
  EXPECT_EQ(corner(2, 1), kBlue);
  EXPECT_NE(corner(2, 0), kBlue);
  EXPECT_TRUE(Has(img, Cell(1, 0), kRed));   // the text in red
  EXPECT_FALSE(Has(img, Cell(0, 0), kRed));
  // The pass asks once before painting, then once per row, then per cell of row 2.
  ASSERT_GE(dlg.stages.size(), 4u);
  EXPECT_EQ(dlg.stages[0], (std::pair<DWORD, int>{CDDS_PREPAINT, -1}));
  EXPECT_EQ(dlg.stages[1], (std::pair<DWORD, int>{CDDS_ITEMPREPAINT, 0}));
  EXPECT_EQ(dlg.stages[2], (std::pair<DWORD, int>{CDDS_ITEMPREPAINT, 1}));
  EXPECT_EQ(dlg.stages[3], (std::pair<DWORD, int>{CDDS_ITEMPREPAINT, 2}));
  int subItems = 0;
  for (auto& s : dlg.stages) subItems += s.first == (CDDS_ITEMPREPAINT | CDDS_SUBITEM);
  EXPECT_EQ(subItems, 2);
}

// A first column of 65 pixels with check box and icon, as the client list
// has: a three-digit row number shows whole, drawn as it is in a wide column
// (not cut to "...").
TEST_F(ListDrawTest, ThreeDigitsFitBesideCheckBoxAndIcon) {
  CImageList icons;
  ASSERT_TRUE(icons.Create(16, 16, ILC_MASK | ILC_COLOR16, 1, 1));
  icons.Add(corvane::ui::LoadIconById(204));
  dlg.m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
  dlg.m_list.SetImageList(&icons, LVSIL_SMALL);
  for (const char* n : {"121", "9", "888"}) dlg.m_list.InsertItem(0, n, 0);
  auto cellInk = [&](int width) {
    dlg.m_list.SetColumnWidth(0, width);
    test::Pump();
    QImage img = Grab();
    std::vector<QImage> cells;
    for (int row = 0; row < 3; ++row) {
      QRect c = Cell(row, 0);
      cells.push_back(img.copy(QRect(c.left(), c.top() + 1, 62, c.height() - 2)));
    }
    return cells;
  };
  const auto wide = cellInk(160), narrow = cellInk(65);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(narrow[row] == wide[row]);
  }
  dlg.m_list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListDrawTest, HeaderHiddenAndShownAtRunTime) {
  int withHeader = Cell(0, 0).top();
  ASSERT_TRUE(dlg.m_list.ModifyStyle(0, LVS_NOCOLUMNHEADER));
  test::Pump();
  EXPECT_TRUE(dlg.m_list.GetStyle() & LVS_NOCOLUMNHEADER);
  EXPECT_FALSE(View()->horizontalHeader()->isVisible());
  EXPECT_LT(Cell(0, 0).top(), withHeader);  // the rows move up
  ASSERT_TRUE(dlg.m_list.ModifyStyle(LVS_NOCOLUMNHEADER, 0));
  test::Pump();
  EXPECT_TRUE(View()->horizontalHeader()->isVisible());
  EXPECT_EQ(Cell(0, 0).top(), withHeader);
}

// Widths of the arrow's ink rows inside the header section, top to bottom.
std::vector<int> ArrowRows(QHeaderView* h, int col) {
  QImage img = h->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int left = h->sectionViewportPosition(col), right = left + h->sectionSize(col);
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y) {
    int n = 0;
    for (int x = std::max(left, right - 24); x < right; ++x)
      if (FromQColor(img.pixelColor(x, y)) == kArrowInk) ++n;
    if (n) rows.push_back(n);
  }
  return rows;
}

TEST_F(ListDrawTest, SortArrowsAreDrawnInTheHeader) {
  CHeaderCtrl* header = dlg.m_list.GetHeaderCtrl();
  QHeaderView* h = View()->horizontalHeader();
  EXPECT_TRUE(ArrowRows(h, 0).empty());
  EXPECT_TRUE(ArrowRows(h, 1).empty());

  // The ascending picture (146) through the header item's own bitmap.
  CBitmap up;
  ASSERT_TRUE(up.LoadBitmap(146));
  char text[64] = "";
  HDITEM item{};
  item.mask = HDI_FORMAT | HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(header->GetItem(1, &item));
  EXPECT_STREQ(text, "IP Address");
  item.mask = HDI_FORMAT | HDI_BITMAP;
  item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  item.hbm = up;
  ASSERT_TRUE(header->SetItem(1, &item));
  test::Pump();
  EXPECT_EQ(ArrowRows(h, 1), (std::vector<int>{1, 3, 5, 7}));  // points up
  EXPECT_TRUE(ArrowRows(h, 0).empty());

  // The descending one through the sort format bit of the column.
  item.mask = HDI_FORMAT;
  item.fmt = HDF_STRING;
  header->SetItem(1, &item);
  LVCOLUMN col{};
  col.mask = LVCF_FMT;
  col.fmt = LVCFMT_LEFT | HDF_SORTDOWN;
  ASSERT_TRUE(dlg.m_list.SetColumn(0, &col));
  test::Pump();
  EXPECT_EQ(ArrowRows(h, 0), (std::vector<int>{7, 5, 3, 1}));  // points down
  EXPECT_TRUE(ArrowRows(h, 1).empty());
  EXPECT_FALSE(header->SetItem(5, &item));
}
}  // namespace
