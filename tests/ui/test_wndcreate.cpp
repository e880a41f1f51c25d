// Windows made at run time: a child with an id, a top-most pop-up that does
// not take the focus, and a scroll bar whose use reaches the parent.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include "tests/support/test_clock.h"
#include "ui/afxwin.h"
#include "ui/gdi_qt.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
const DlgItem kItems[] = {
    {1001, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 80, 12},
};
const DlgTemplate kTemplate = {9601, "Host", WS_POPUP | WS_CAPTION, 0, 0, 200, 120, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};

struct Scrolled {
  UINT code;
  UINT pos;
  bool operator==(const Scrolled&) const = default;
};

// Like a chart window: makes its scroll bar in OnCreate.
class CChartWnd : public CWnd {
 public:
  int creates = 0;
  CREATESTRUCT seen{};
  bool failCreate = false;
  CScrollBar bar;
  std::vector<Scrolled> scrolls;
  int OnCreate(LPCREATESTRUCT cs) override {
    ++creates;
    seen = *cs;
    if (failCreate) return -1;
    CRect rc;
    GetClientRect(&rc);
    return bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(rc.right - 20, 0, rc.right, rc.bottom), this, 1) ? 0 : -1;
  }
  void OnVScroll(UINT code, UINT pos, CScrollBar* sb) override {
    scrolls.push_back({code, pos});
    if (sb != &bar) scrolls.push_back({999, 0});
    if (code == SB_LINEDOWN) bar.SetScrollPos(bar.GetScrollPos() + 10);
    if (code == SB_THUMBPOSITION) bar.SetScrollPos(static_cast<int>(pos));
  }
};

class WndCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
    ASSERT_TRUE(dlg.Create(9601));
    dlg.ShowWindow(SW_SHOW);
    test::Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  CDialog dlg;
};

TEST_F(WndCreateTest, ChildWithAnIdAndItsClassBackground) {
  CBrush green(RGB(0, 200, 0));
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, green);
  EXPECT_STREQ(cls, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, green));
  CChartWnd chart;
  ASSERT_TRUE(chart.Create(cls, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 30, 210, 130), &dlg, 1050));
  EXPECT_EQ(chart.creates, 1);
  EXPECT_EQ(chart.seen.cx, 200);
  EXPECT_EQ(chart.seen.y, 30);
  EXPECT_EQ(dlg.GetDlgItem(1050), &chart);
  EXPECT_EQ(chart.GetParent(), &dlg);
  EXPECT_EQ(chart.GetDlgCtrlID(), 1050);
  EXPECT_TRUE(chart.IsWindowVisible());
  EXPECT_EQ(chart.bar.GetParent(), &chart);
  EXPECT_EQ(test::GrabPixel(&chart, CPoint(5, 5)), RGB(0, 200, 0));
  // A second Create on the same object, an unknown class, a child without a parent: refused.
  EXPECT_FALSE(chart.Create(cls, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &dlg, 1051));
  CWnd other;
  SetLastError(0);
  EXPECT_FALSE(other.Create("NoSuchClass", nullptr, WS_CHILD, CRect(0, 0, 10, 10), &dlg, 1052));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_FALSE(other.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), nullptr, 1053));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  // OnCreate refusing: no window.
  CChartWnd failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &dlg, 1054));
  EXPECT_FALSE(failing.IsWindow());
  EXPECT_EQ(dlg.GetDlgItem(1054), nullptr);
}

// A picture static in a box taller than its bitmap: the picture at the
// top-left, or in the middle with SS_CENTERIMAGE.
TEST_F(WndCreateTest, PictureStaticPlacesItsBitmapByStyle) {
  QImage red(20, 10, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  HBITMAP bm = BitmapFromImage(red);
  struct Case {
    DWORD style;
    CPoint in, out;  // a pixel of the picture, one of the box beside it
  };
  const Case cases[] = {
      {SS_BITMAP, CPoint(2, 2), CPoint(2, 30)},
      {SS_BITMAP | SS_CENTERIMAGE, CPoint(25, 25), CPoint(2, 2)},
  };
  UINT id = 1060;
  for (const Case& c : cases) {
    CStatic pic;
    ASSERT_TRUE(pic.Create("", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 60, 60), &dlg, id++));
    pic.SetBitmap(bm);
    pic.SetWindowPos(nullptr, 10, 10, 50, 50, SWP_NOZORDER);
    test::Pump();
    EXPECT_EQ(test::GrabPixel(&pic, c.in), RGB(255, 0, 0)) << c.style;
    EXPECT_NE(test::GrabPixel(&pic, c.out), RGB(255, 0, 0)) << c.style;
    pic.DestroyWindow();
  }
}

TEST_F(WndCreateTest, TopMostPopupShowsWithoutTakingTheFocus) {
  dlg.GetDlgItem(1001)->SetFocus();
  test::Pump();
  ASSERT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(1001));
  CWnd tip;
  ASSERT_TRUE(tip.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), nullptr, WS_POPUP, CRect(50, 60, 190, 140), &dlg, 0));
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(tip.GetQWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(tip.GetDlgCtrlID(), 0);
  // Rounded corners: the region leaves the corner pixel out.
  CRgn round;
  ASSERT_TRUE(round.CreateRoundRectRgn(0, 0, 140, 80, 12, 12));
  EXPECT_EQ(tip.SetWindowRgn(round, TRUE), 1);
  EXPECT_FALSE(tip.GetQWidget()->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(tip.GetQWidget()->mask().contains(QPoint(70, 40)));
  tip.SetWindowPos(&CWnd::wndTopMost, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  test::Pump();
  EXPECT_TRUE(tip.IsWindowVisible());
  CRect rc;
  tip.GetWindowRect(&rc);
  EXPECT_EQ(rc, CRect(70, 80, 210, 160));
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(1001));
  // Owned by the dialog: goes with it.
  EXPECT_EQ(tip.GetQWidget()->parentWidget(), dlg.GetQWidget());
}

TEST_F(WndCreateTest, ScrollBarUseReachesTheParent) {
  CChartWnd chart;
  ASSERT_TRUE(chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &dlg, 1));
  CScrollBar& bar = chart.bar;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 200, 50, 0, 0};
  ASSERT_TRUE(bar.SetScrollInfo(&si));
  EXPECT_EQ(bar.GetScrollLimit(), 151);
  bar.SetScrollPos(500);
  EXPECT_EQ(bar.GetScrollPos(), 151);  // kept inside the range
  bar.SetScrollPos(0);

  ASSERT_TRUE(test::Scroll(&bar, SB_LINEDOWN));
  ASSERT_TRUE(test::Scroll(&bar, SB_PAGEDOWN));  // the handler leaves it: the bar stays
  auto* shown = qobject_cast<QScrollBar*>(bar.GetQWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->sliderPosition(), 10);
  ASSERT_TRUE(test::Scroll(&bar, SB_THUMBTRACK, 77));
  SCROLLINFO got{sizeof got};
  bar.GetScrollInfo(&got, SIF_POS | SIF_TRACKPOS);
  EXPECT_EQ(got.nPos, 10);
  EXPECT_EQ(got.nTrackPos, 77);
  ASSERT_TRUE(test::Scroll(&bar, SB_THUMBPOSITION, 90));
  EXPECT_EQ(chart.scrolls, (std::vector<Scrolled>{{SB_LINEDOWN, 0},
                                                 {SB_ENDSCROLL, 0},
                                                 {SB_PAGEDOWN, 0},
                                                 {SB_ENDSCROLL, 0},
                                                 {SB_THUMBTRACK, 77},
                                                 {SB_THUMBTRACK, 90},
                                                 {SB_THUMBPOSITION, 90},
                                                 {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(bar.GetScrollPos(), 90);
  // Program changes notify nobody.
  chart.scrolls.clear();
  bar.SetScrollPos(20);
  bar.SetScrollInfo(&si);
  EXPECT_TRUE(chart.scrolls.empty());
}
// A window masked by a colour key: the key's pixels are left out, a new size
// is masked once more, and a hidden one settles instead of masking itself
// again and again (grabbing it replays its pending resize).
class CKeyedWnd : public CWnd {
 public:
  int sizes = 0;
  void OnSize(UINT type, int cx, int cy) override {
    ++sizes;
    CWnd::OnSize(type, cx, cy);
  }
};

TEST_F(WndCreateTest, ColourKeyMasksOnceForEachSize) {
  CBrush green(RGB(0, 255, 0));
  LPCSTR cls = AfxRegisterWndClass(0, nullptr, green);
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible ? "shown" : "hidden");
    CKeyedWnd page;
    ASSERT_TRUE(page.Create(cls, nullptr, WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, 0, 120, 80), &dlg, 1060));
    CStatic label;
    ASSERT_TRUE(label.Create("x", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, CRect(10, 10, 30, 20), &page, 1061));
    test::Pump();
    ASSERT_TRUE(page.SetLayeredWindowAttributes(RGB(0, 255, 0), 0, LWA_COLORKEY));
    const QRegion mask = page.GetQWidget()->mask();
    EXPECT_TRUE(mask.contains(QPoint(15, 15)));
    EXPECT_FALSE(mask.contains(QPoint(60, 50)));
    page.sizes = 0;
    test::Pump(300);
    EXPECT_LE(page.sizes, 1);
    // A new size: masked again at that size.
    page.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    test::Pump(100);
    EXPECT_TRUE(page.GetQWidget()->mask().contains(QPoint(15, 15)));
    EXPECT_FALSE(page.GetQWidget()->mask().contains(QPoint(150, 90)));
    page.sizes = 0;
    test::Pump(300);
    EXPECT_LE(page.sizes, 1);
    page.DestroyWindow();
  }
}

// A date picker starts at the program's clock, so a pinned test clock
// decides the date it shows and gives back.
TEST(DatePicker, StartsAtTheProgramClock) {
  EnsureApplication();
  static const DlgItem kPicker[] = {{1002, "SysDateTimePick32", "", WS_CHILD | WS_VISIBLE, 0, 5, 5, 80, 12}};
  static const DlgTemplate kPickerTemplate = {9602, "Picker", WS_POPUP | WS_CAPTION, 0, 0, 120, 40, "Verdana", 8,
                                              kPicker, 1};
  RegisterDialogTemplate(&kPickerTemplate);
  corvane::test::PinnedClock clock(2024, 2, 29, 23, 30);
  CDialog picker;
  ASSERT_TRUE(picker.Create(9602));
  auto* dt = static_cast<CDateTimeCtrl*>(picker.GetDlgItem(1002));
  ASSERT_NE(dt, nullptr);
  SYSTEMTIME st{};
  ASSERT_EQ(dt->GetTime(&st), DWORD(GDT_VALID));
  EXPECT_EQ(std::to_string(st.wDay) + "/" + std::to_string(st.wMonth) + "/" + std::to_string(st.wYear), "29/2/2024");
  picker.DestroyWindow();
}

}  // namespace
