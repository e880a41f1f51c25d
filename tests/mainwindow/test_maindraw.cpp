// The main window's drawing: colours of its controls, client rows by their
// "OK" column, the hand cursor and the hover texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAbstractItemModel>
#include <QImage>
#include <QTableView>

#include "services/clientlist.h"
#include "mainwindow/openers.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/gdi_qt.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

constexpr COLORREF kNone = 0xFFFFFFFEu;  // "not set" in the tables below

using MainDrawTest = corvane::test::MainWindowTest;

// Tooltip text of a hover button ("" when it has none).
std::string TipOf(CCorvaneDlg& d, int id) {
  CHoverBtn* b = d.HoverButton(id);
  if (!b || !b->GetToolTip() || b->GetToolTip()->GetToolCount() == 0) return "";
  CString t;
  b->GetToolTip()->GetText(t, b, 1);
  return t.GetString();
}

TEST_F(MainDrawTest, ControlColoursTable) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_nOldUpdates = 2;
    d.m_nScanAborted = 0;
    d.m_nExpiringSoon = 5;
    struct Case {
      int id;
      COLORREF brush;  // CLR_NONE: hollow
      COLORREF text;   // kNone: left as the context had it
      COLORREF bk;
      int bkMode;      // 0: left
    };
    const Case cases[] = {
        {1000, 0x9A9A99, kNone, 0x9A9A99, TRANSPARENT},
        {1001, 0x9A9A99, kNone, 0x9A9A99, TRANSPARENT},
        {1041, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0},
        {1309, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0},
        {1433, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0},
        {1025, 0xFFFFFF, 0x828282, 0xFFFFFF, 0},
        {1305, 0xFFFFFF, 0x828282, 0xFFFFFF, 0},
        {1292, 0x8BE1FE, 0x323232, 0x8BE1FE, 0},  // a badge with a count
        {1293, 0xFFFFFF, kNone, kNone, 0},        // a badge without
        {1295, 0xFFFFFF, kNone, kNone, 0},        // in no table: white even with a count
        {1136, CLR_NONE, 0x8BE1FE, kNone, TRANSPARENT},
        {1034, CLR_NONE, 0xFFFFFF, kNone, TRANSPARENT},  // white text: the skin shows
        {1039, CLR_NONE, 0xFFFFFF, kNone, TRANSPARENT},
        {1308, CLR_NONE, 0xFFFFFF, kNone, TRANSPARENT},
        {1429, CLR_NONE, 0xFFFFFF, kNone, TRANSPARENT},
        {1002, 0xFFFFFF, kNone, kNone, 0},
    };
    for (const Case& c : cases) {
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      dc.SetTextColor(0x010203);
      dc.SetBkColor(0x040506);
      dc.SetBkMode(OPAQUE);
      CWnd* w = d.GetDlgItem(c.id);
      ASSERT_NE(w, nullptr) << c.id;
      HBRUSH br = d.OnCtlColor(&dc, w, CTLCOLOR_STATIC);
      QColor q = corvane::ui::BrushColorOf(br);
      if (c.brush == CLR_NONE) EXPECT_FALSE(q.isValid()) << c.id;
      else EXPECT_EQ(corvane::ui::FromQColor(q), c.brush) << c.id;
      EXPECT_EQ(dc.GetTextColor(), c.text == kNone ? 0x010203u : c.text) << c.id;
      EXPECT_EQ(dc.GetBkColor(), c.bk == kNone ? 0x040506u : c.bk) << c.id;
      EXPECT_EQ(dc.GetBkMode(), c.bkMode ? c.bkMode : OPAQUE) << c.id;
    }
    // The backup line: blue on white with a text, nothing of its own (the
    // skin shows) while it is empty.
    for (const char* line : {"", "Last Backup : 12-12-2026"}) {
      SCOPED_TRACE(line);
      d.SetDlgItemText(1051, line);
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      dc.SetBkMode(OPAQUE);
      const QColor q = corvane::ui::BrushColorOf(d.OnCtlColor(&dc, d.GetDlgItem(1051), CTLCOLOR_STATIC));
      const bool empty = !*line;
      EXPECT_EQ(q.isValid(), !empty);
      if (!empty) EXPECT_EQ(corvane::ui::FromQColor(q), 0xFFFFFFu);
      EXPECT_EQ(dc.GetBkMode(), empty ? TRANSPARENT : OPAQUE);
      if (!empty) EXPECT_EQ(dc.GetTextColor(), 0xFF0000u);
    }
    d.SetDlgItemText(1051, "");
    uitest::Pump(20);
    const QImage win = d.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CRect line = corvane::test::ChildRect(&d, 1051);
    ASSERT_TRUE(d.GetDlgItem(1051)->IsWindowVisible());
    EXPECT_LT(qGray(win.pixel(line.CenterPoint().x, line.CenterPoint().y)), 90) << "no white box on the skin";
    // The dialog itself: white.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(corvane::ui::FromQColor(corvane::ui::BrushColorOf(d.OnCtlColor(&dc, &d, CTLCOLOR_DLG))), 0xFFFFFFu);
    // Grabbed: the web link draws blue text on white.
    QImage img = d.GetDlgItem(1041)->GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool blue = false;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QColor p = img.pixelColor(x, y);
        blue |= p.blue() > 200 && p.red() < 60 && p.green() < 60;
      }
    EXPECT_TRUE(blue);
    EXPECT_EQ(uitest::GrabPixel(d.GetDlgItem(1041), CPoint(img.width() - 1, 0)), 0xFFFFFFu);
  });
}

// The white and amber texts stand on the skin itself: in a grab of the
// window the box of each is the dark skin (no white box), with text pixels
// far brighter than it.
TEST_F(MainDrawTest, WhiteAndAmberTextsReadOnTheSkin) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.SetDlgItemText(1039, "Server IP : 127.0.0.1");
    d.SetDlgItemText(1127, "Corporate ID : 4711");
    d.SetDlgItemText(1136, "Welcome, Acme");
    d.OnUpdateView();  // shows "Full Screen : F11" and "Select All"
    uitest::Pump(50);
    const QImage img = d.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int id : {1136, 1039, 1127, 1308, 1044, 1034}) {
      SCOPED_TRACE(id);
      ASSERT_TRUE(d.GetDlgItem(id)->IsWindowVisible());
      CRect box = corvane::test::ChildRect(&d, id);
      // Check boxes: the text right of the indicator.
      if (id == 1308 || id == 1034) box.left += 20;
      std::vector<int> luma;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) luma.push_back(qGray(img.pixel(x, y)));
      std::sort(luma.begin(), luma.end());
      const int background = luma[luma.size() / 2];
      const long bright = std::count_if(luma.begin(), luma.end(), [&](int l) { return l > background + 110; });
      EXPECT_LT(background, 90);
      EXPECT_GT(bright, 15);
    }
  });
}

TEST_F(MainDrawTest, HandCursorAndHoverTexts) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_nOldUpdates = 1;
    d.m_nLowDiskPcs = 3;
    d.m_nExpiringSoon = 4;
    d.m_nShieldOff = 0;
    struct Case {
      int id;
      BOOL hand;
      const char* tip;
    };
    const Case cases[] = {
        {1026, TRUE, "Search"},
        {1138, TRUE, "Export report to desktop"},
        {1018, TRUE, "Remote"},
        {1292, TRUE, "Old Update PCs"},
        {1307, TRUE, "Low Disk Space PCs"},
        {1294, FALSE, ""},  // a zero badge: default cursor, no tip
        {1295, FALSE, ""},  // never a hover target
        {1027, TRUE, "Non Protected PCs"},
        {1005, TRUE, "Groups Statistics"},
        {1003, TRUE, "Some PCs not added in Dunmark"},
        {1426, TRUE, "LDM Protection Setting"},
        {1000, TRUE, ""},  // hand without a tip
        {1288, TRUE, ""},
        {1353, TRUE, ""},
        {1013, FALSE, ""},
        {1136, FALSE, ""},
    };
    for (const Case& c : cases) {
      CWnd* w = d.GetDlgItem(c.id);
      ASSERT_NE(w, nullptr) << c.id;
      EXPECT_EQ(d.OnSetCursor(w, HTCLIENT, WM_MOUSEMOVE), c.hand) << c.id;
      EXPECT_EQ(TipOf(d, c.id), c.tip) << c.id;
    }
  });
}

TEST_F(MainDrawTest, SetAndRepTextsFollowTheView) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    struct Case {
      int view;
      const char* set;
      const char* rep;
    };
    const Case cases[] = {
        {2, "Scan Settings", "Scan Reports"},
        {8, "Data Backup Settings", "Data Backup Reports"},
        {9, "Web Shield && Traffic Monitor Settings", "Traffic Monitor Report"},
        {1, "Update Settings", "Traffic Monitor Report"},  // "Rep" has no text for view 1: kept
        {11, "Windows Updates", "Windows Updates"},
    };
    CWnd* set = d.GetDlgItem(1030);
    CWnd* rep = d.GetDlgItem(1017);
    for (const Case& c : cases) {
      g_nCurrentView = c.view;
      // The mouse stays on "Set" across the view change: the text still
      // changes with the view.
      EXPECT_TRUE(d.OnSetCursor(set, HTCLIENT, WM_MOUSEMOVE));
      EXPECT_TRUE(d.OnSetCursor(set, HTCLIENT, WM_MOUSEMOVE));
      EXPECT_EQ(TipOf(d, 1030), c.set) << c.view;
      EXPECT_TRUE(d.OnSetCursor(rep, HTCLIENT, WM_MOUSEMOVE));
      EXPECT_EQ(TipOf(d, 1017), c.rep) << c.view;
    }
  });
}

TEST_F(MainDrawTest, TooltipIsSetOnlyWhenTheTargetChanges) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_nOldUpdates = 1;
    d.m_nScanAborted = 2;
    CWnd* a = d.GetDlgItem(1292);
    CWnd* b = d.GetDlgItem(1293);
    d.OnSetCursor(a, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(TipOf(d, 1292), "Old Update PCs");
    // Staying on the badge does not set the text again.
    CString mark = "marked";
    d.HoverButton(1292)->SetToolTipText(mark);
    d.OnSetCursor(a, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(TipOf(d, 1292), "marked");
    // Moving to another badge and back does.
    d.OnSetCursor(b, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(TipOf(d, 1293), "Scan Aborted PCs");
    d.OnSetCursor(a, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(TipOf(d, 1292), "Old Update PCs");
  });
}

TEST_F(MainDrawTest, ClientRowsGreyWhenOkBlackWhenNot) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    list.DeleteAllItems();
    const char* oks[] = {"Y", "y", "N", "-"};
    for (int i = 0; i < 4; ++i) {
      int r = list.InsertItem(i, "");
      list.SetItemText(r, kColHost, "WWWWWWWWWW");
      list.SetItemText(r, kColOk, oks[i]);
    }
    // The handler, stage by stage.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdr.idFrom = 1013;
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    LRESULT res = -1;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    d.OnCustomDrawClientList(&cd.nmcd.hdr, &res);
    EXPECT_EQ(res, CDRF_NOTIFYITEMDRAW);
    const COLORREF expected[] = {0x7A7A7A, 0x7A7A7A, 0x000000, 0x123456};
    for (int i = 0; i < 4; ++i) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      cd.clrText = 0x123456;
      d.OnCustomDrawClientList(&cd.nmcd.hdr, &res);
      EXPECT_EQ(res, CDRF_NEWFONT) << i;
      EXPECT_EQ(cd.clrText, expected[i]) << i;
    }
    // And in the pixels of the list on show.
    d.OnUpdateView();
    list.SetColumnWidth(kColHost, 150);
    uitest::Pump();
    auto* view = qobject_cast<QTableView*>(list.GetQWidget());
    ASSERT_NE(view, nullptr);
    QImage img = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto darkest = [&](int row) {
      QRect r = view->visualRect(view->model()->index(row, kColHost));
      r.translate(view->viewport()->mapTo(view, QPoint(0, 0)));
      int dark = 255;
      for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x = r.left() + 1; x < r.right(); ++x)
          if (img.valid(x, y)) dark = std::min(dark, qGray(img.pixel(x, y)));
      return dark;
    };
    // Whichever order the view sorted them in: two grey rows, two dark.
    std::vector<int> d4;
    for (int i = 0; i < 4; ++i) d4.push_back(darkest(i));
    int grey = 0, black = 0;
    for (int v : d4) {
      grey += v >= 110 && v <= 130;
      black += v < 60;
    }
    EXPECT_EQ(grey, 2);
    EXPECT_EQ(black, 2);
  });
}

TEST_F(MainDrawTest, DragIconIsTheWindowIcon) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    EXPECT_NE(d.GetIcon(TRUE), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(d.OnQueryDragIcon()), reinterpret_cast<void*>(d.GetIcon(TRUE)));
  });
}

}  // namespace
