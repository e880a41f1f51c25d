// Bar chart: the drawing (bar tops, shaded columns, rounded corners, frame,
// grid, labels), its size rules, the hit test and the tip.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "ui/afxwin.h"
#include "ui/app.h"
#include "ui/gdi_qt.h"
#include "ui/testing.h"
#include "widgets/barchart.h"

namespace {

using corvane::ui::test::Pump;

const DlgItem kItems[] = {{1001, "STATIC", "", SS_LEFT, 0, 0, 0, 1, 1}};
const DlgTemplate kHost = {9701, "Host", WS_POPUP | WS_CAPTION, 0, 0, 500, 300, "Verdana", 8, kItems, 1};

constexpr COLORREF kBk = 0xF0FFFF;
constexpr COLORREF kBarColour = 0x468EFF;
constexpr COLORREF kGrid = RGB(245, 245, 245);

QImage Grab(CWnd* w) { return w->GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
COLORREF At(const QImage& img, int x, int y) { return corvane::ui::FromQColor(img.pixelColor(x, y)); }

// Some pixel of the rectangle is dark ink (text).
bool HasInk(const QImage& img, const CRect& r) {
  for (int y = std::max(0, int(r.top)); y < std::min(img.height(), int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(img.width(), int(r.right)); ++x) {
      QColor c = img.pixelColor(x, y);
      if (c.red() < 140 && c.green() < 140 && c.blue() < 140) return true;
    }
  return false;
}

class BarChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::ui::EnsureApplication();
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1024, 740));
    corvane::ui::RegisterDialogTemplate(&kHost);
    ASSERT_TRUE(host.Create(9701));
    host.MoveWindow(0, 0, 900, 400);
    host.ShowWindow(SW_SHOW);
    Pump();
  }
  void TearDown() override {
    host.DestroyWindow();
    corvane::ui::SetWorkAreaForTesting(CRect());
  }
  // A 600 x 300 chart with the dashboard's background.
  void Make(CBarChart& chart, std::initializer_list<double> values) {
    ASSERT_TRUE(chart.Create(CRect(0, 0, 600, 300), &host, ""));
    chart.SetTitle("Title");
    chart.SetBKColor(kBk);
    int i = 0;
    for (double v : values) {
      CString name;
      name.Format("Bar %d", i++);
      chart.AddBar(name, kBarColour, FALSE, v);
    }
    chart.Redraw();
  }
  CDialog host;
};

TEST_F(BarChartTest, BarsShadesCornersFrameAndGrid) {
  CBarChart chart;
  Make(chart, {100, 50, 0});
  QImage img = Grab(&chart);
  ASSERT_EQ(img.width(), 600);
  // Plot height 298, H = 298 - 40, base line 268; margin (600 - 3 x 85) / 2.
  const int bw = 45, base = 268, x0 = 20 + 172, x1 = x0 + 85;
  EXPECT_EQ(chart.Bars().m_nBarWidth, bw);
  struct Column {
    int dx;
    COLORREF colour;
  };
  const Column columns[] = {
      {0, RGB(205, 92, 20)},  // D: the rectangle under the columns
      {1, RGB(236, 174, 134)},
      {bw / 2 - 1, RGB(235, 122, 50)},
      {bw / 2, RGB(236, 123, 51)},
      {bw - 2, RGB(253, 140, 68)},
      {bw - 1, RGB(205, 92, 20)},
  };
  for (int x : {x0, x1}) {
    const int top = x == x0 ? base - 258 : base - 129;
    for (const Column& c : columns) EXPECT_EQ(At(img, x + c.dx, top + 20), c.colour) << x << " " << c.dx;
    // The bar stands on the base line and no higher than its value.
    EXPECT_EQ(At(img, x + bw / 2, top), RGB(205, 92, 20)) << x;
    EXPECT_NE(At(img, x + bw / 2, top - 1), RGB(205, 92, 20)) << x;
    EXPECT_EQ(At(img, x + bw / 2, base - 1), RGB(205, 92, 20)) << x;
    EXPECT_NE(At(img, x + bw / 2, base), RGB(205, 92, 20)) << x;
    // Rounded top corners.
    EXPECT_EQ(At(img, x, top), RGB(255, 255, 240));
    EXPECT_EQ(At(img, x + bw - 1, top), RGB(255, 255, 240));
    EXPECT_EQ(At(img, x + 1, top), RGB(235, 190, 152));
    EXPECT_EQ(At(img, x, top + 1), RGB(235, 190, 152));
    EXPECT_EQ(At(img, x + bw - 1, top + 1), RGB(235, 190, 152));
    EXPECT_EQ(At(img, x + 1, top + 1), RGB(205, 92, 20));
    // Value above, name below.
    EXPECT_TRUE(HasInk(img, CRect(x, top - 10, x + 84, top))) << x;
    EXPECT_TRUE(HasInk(img, CRect(x, base, x + 84, base + 10))) << x;
  }
  // Frame of the background less 50 per channel; grid over the plot area;
  // the title strip in the background colour.
  for (CPoint p : {CPoint(0, 0), CPoint(599, 150), CPoint(300, 299), CPoint(0, 299)})
    EXPECT_EQ(At(img, p.x, p.y), RGB(205, 205, 190)) << p.x << "," << p.y;
  for (CPoint p : {CPoint(5, 5), CPoint(100, 200), CPoint(590, 260)}) EXPECT_EQ(At(img, p.x, p.y), kGrid);
  EXPECT_EQ(At(img, 5, 290), RGB(255, 255, 240));
  EXPECT_TRUE(HasInk(img, CRect(250, 280, 350, 299)));  // the title
}

TEST_F(BarChartTest, AllZeroBarsStayOnTheBaseLineWithZeroLabels) {
  CBarChart chart;
  Make(chart, {0, 0, 0});
  QImage img = Grab(&chart);
  const int base = 268;
  for (int i = 0; i < 3; ++i) {
    const int x = 192 + 85 * i;
    for (int y = 1; y < base - 10; ++y) ASSERT_EQ(At(img, x + 22, y), kGrid) << i << " " << y;
    for (int y = base - 2; y < base; ++y)
      for (int dx = 0; dx < 45; ++dx) ASSERT_EQ(At(img, x + dx, y), kGrid) << i << " " << dx << "," << y;
    EXPECT_TRUE(HasInk(img, CRect(x, base - 10, x + 84, base)));  // "    0"
  }
}

TEST_F(BarChartTest, WideWorkAreaGivesWiderBars) {
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1025, 740));
  CBarChart chart;
  Make(chart, {10});
  EXPECT_EQ(chart.Bars().m_nBarWidth, 65);
  QImage img = Grab(&chart);
  const int x = 20 + (600 - 105) / 2;
  EXPECT_EQ(At(img, x + 64, 100), RGB(205, 92, 20));
  EXPECT_EQ(At(img, x + 65, 100), kGrid);
}

TEST_F(BarChartTest, TooManyBarsGrowTheChartAndStretchShrinksIt) {
  CBarChart chart;
  Make(chart, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 10});
  QImage img = Grab(&chart);
  EXPECT_EQ(chart.ChartRect().Width(), 20 * 85);
  // Unstretched: the left part, first bar at 20.
  EXPECT_EQ(At(img, 20, 200), RGB(205, 92, 20));
  EXPECT_EQ(At(img, 19, 200), kGrid);
  chart.m_bStretch = TRUE;
  chart.Invalidate();
  img = Grab(&chart);
  // Stretched: the whole chart, the last (tallest) bar near the right edge.
  const int lastX = (19 * 85 + 20 + 22) * 600 / 1700;
  const COLORREF inside = At(img, lastX, 150);  // a column of the bar's ramp
  EXPECT_GT(GetRValue(inside), 230);
  EXPECT_LT(GetBValue(inside), 60);
  EXPECT_EQ(chart.HitText(CPoint(lastX, 150)), CString("Bar 19\n10.0000\n100.00%\n"));
}

TEST_F(BarChartTest, HitTestTable) {
  CBarChart empty;
  ASSERT_TRUE(empty.Create(CRect(0, 0, 600, 300), &host, ""));
  Grab(&empty);
  EXPECT_EQ(empty.HitText(CPoint(300, 100)), CString(""));

  CBarChart chart;
  Make(chart, {100, 50, 0});
  Grab(&chart);
  struct Case {
    int x;
    const char* text;
  };
  // Margin 172.5: slots start at 172.5 and are 85 wide.
  const Case cases[] = {
      {0, ""},
      {170, ""},  // left of slot 0, even though it truncates to 0
      {173, "Bar 0\n100.0000\n100.00%\n"},
      {257, "Bar 0\n100.0000\n100.00%\n"},
      {258, "Bar 1\n50.0000\n50.00%\n"},
      {427, "Bar 2\n0.0000\n0.00%\n"},
      {428, ""},
      {599, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(chart.HitText(CPoint(c.x, 100)), CString(c.text)) << c.x;
  // A window of no width gives no finite slot: no tip.
  EXPECT_EQ(chart.Bars().HitText(10, 0.0), CString(""));
  EXPECT_EQ(chart.Bars().GetValue(3), -1.0);
  EXPECT_EQ(chart.Bars().GetColour(-1), 0u);
}

TEST_F(BarChartTest, TipShowsOverABarAndGoesAwayByItself) {
  CBarChart chart;
  Make(chart, {100, 50});
  Grab(&chart);
  CChartTip& tip = chart.Tip();
  ASSERT_TRUE(tip.IsWindow());

  // Two bars: slots from 215, 85 wide.
  corvane::ui::test::MouseMove(&chart, CPoint(250, 150));
  EXPECT_TRUE(tip.IsShown());
  EXPECT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.GetText(), CString("Bar 0\n100.0000\n100.00%\n"));
  CRect rc;
  tip.GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 140);
  EXPECT_EQ(rc.Height(), 80);
  // The tip's face: its fill inside, its frame on the edge.
  QImage face = Grab(&tip);
  EXPECT_EQ(At(face, 70, 70), COLORREF(0xDCFFFF));
  EXPECT_EQ(At(face, 70, 0), COLORREF(0x50D2F0));

  // Leaving for a place without a bar hides it.
  corvane::ui::test::MouseMove(&chart, CPoint(5, 150));
  EXPECT_FALSE(tip.IsShown());
  EXPECT_FALSE(tip.IsWindowVisible());

  // Moving onto the tip hides it.
  corvane::ui::test::MouseMove(&chart, CPoint(320, 150));
  EXPECT_EQ(tip.GetText(), CString("Bar 1\n50.0000\n50.00%\n"));
  corvane::ui::test::MouseMove(&tip, CPoint(20, 20));
  EXPECT_FALSE(tip.IsShown());

  // Leaving the chart hides it.
  corvane::ui::test::MouseMove(&chart, CPoint(250, 150));
  ASSERT_TRUE(tip.IsShown());
  corvane::ui::test::MouseLeave(&chart);
  EXPECT_FALSE(tip.IsShown());

  // By itself, 4000 ms after it was shown.
  corvane::ui::test::MouseMove(&chart, CPoint(251, 150));
  ASSERT_TRUE(tip.IsShown());
  Pump(3500);
  EXPECT_TRUE(tip.IsShown());
  Pump(800);
  EXPECT_FALSE(tip.IsShown());
  EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(BarChartTest, SecondCreateFailsAndRemoveAllEmpties) {
  CBarChart chart;
  Make(chart, {1, 2});
  EXPECT_FALSE(chart.Create(CRect(0, 0, 600, 300), &host, ""));
  Grab(&chart);
  chart.RemoveAll();
  EXPECT_EQ(chart.Bars().GetBarCount(), 0);
  EXPECT_EQ(chart.Bars().m_dMax, 0.0);
  EXPECT_EQ(chart.Bars().m_nTotalWidth, 0);
  QImage img = Grab(&chart);
  EXPECT_EQ(At(img, 200 + 22, 150), kGrid);
}

}  // namespace
