// Pie chart: slices and shades, the tilted disc (squash, thickness, sweeps,
// front and back slices, paint order), the legend and its scrolling, mouse
// selection, and export as PNG, BMP and JPEG.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>
#include <fstream>
#include <numeric>

#include "platform/path.h"
#include "tests/support/machine_root.h"
#include "ui/app.h"
#include "ui/gdi_qt.h"
#include "ui/testing.h"
#include "widgets/piechart.h"

namespace uitest = corvane::ui::test;

namespace {

const DlgItem kItems[] = {{1001, "STATIC", "", SS_LEFT, 0, 0, 0, 1, 1}};
const DlgTemplate kHost = {9801, "Host", WS_POPUP | WS_CAPTION, 0, 0, 500, 300, "Verdana", 8, kItems, 1};

constexpr ARGB kRed = 0xFFD03030, kBlue = 0xFF3050D0, kGreen = 0xFF30A050, kGrey = 0xFF909090;

class PieChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::ui::EnsureApplication();
    corvane::ui::RegisterDialogTemplate(&kHost);
    ASSERT_TRUE(host.Create(9801));
    host.MoveWindow(0, 0, 700, 450);
    host.ShowWindow(SW_SHOW);
    uitest::Pump();
  }
  void TearDown() override { host.DestroyWindow(); }
  // The hardware inventory's protocol for one chart.
  void Make(CPieChartWnd& pie, int w = 600, int h = 300) {
    ASSERT_TRUE(pie.Create("Processor", CRect(0, 0, w, h), &host, 1));
    pie.Invalidate();
    pie.SetTiltAngle(20.0f);
    CRect rc;
    pie.GetClientRect(&rc);
    pie.m_rcPie = CRect(20, 45, 200, 225);  // 180 x 180
    pie.SetPieDepth(40.0f);
    pie.m_nDrawingStyle = 2;
    pie.SetColors(0xFFD4D4D4);
    pie.m_rcLegend = CRect(rc.right - 190, 55, rc.right - 15, 240);
    pie.RecalcLayout();
  }
  QImage Grab(CWnd* w) { return w->GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  CDialog host;
};

TEST(PieShades, LighterDarkerAndShares) {
  EXPECT_EQ(PieLighter(0xFF000000, 120.0f), 0xFF787878u);
  EXPECT_EQ(PieDarker(0xFFFFFFFF, 10.0f), 0xFFF5F5F5u);
  EXPECT_EQ(PieLighter(0x00FFFFFF, 50.0f), 0xFFFFFFFFu);  // capped, opaque
  EXPECT_EQ(PieDarker(0xFF000000, 10.0f), 0xFF000000u);
  EXPECT_STREQ(PieShareText(0.045f, false), "4.50%");
  EXPECT_STREQ(PieShareText(0.045f, true), "04.50%");
  EXPECT_STREQ(PieShareText(0.5f, true), "50.00%");
  EXPECT_STREQ(PieShareText(1.0f, true), "100.00%");
}

TEST_F(PieChartTest, SlicesNamesAndTotals) {
  CPieChartWnd pie;
  Make(pie);
  EXPECT_EQ(pie.m_clrWindow, GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pie.AddSlice("", "empty", kRed, 5), nullptr);
  PieSlice* a = pie.AddSlice("A", "Alpha", kRed, 30);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pie.AddSlice("A", "again", kBlue, 70), nullptr);
  EXPECT_EQ(a->colour, kRed);
  PieSlice* b = pie.AddSlice("a", "lower case", kBlue, 10);  // another name
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pie.GetSliceCount(), 2);
  EXPECT_EQ(pie.GetTotal(), 40.0);
  EXPECT_FLOAT_EQ(a->fraction, 0.75f);
  EXPECT_FLOAT_EQ(b->sweep, 90.0f);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(a->lighter, PieLighter(kRed, 120.0f));
  EXPECT_EQ(a->darker, PieDarker(kRed, 10.0f));
  // A total of 0 keeps what the slices had.
  CPieChartWnd zero;
  Make(zero);
  PieSlice* z1 = zero.AddSlice("x", "x", kRed, 0);
  PieSlice* z2 = zero.AddSlice("y", "y", kBlue, 0);
  EXPECT_EQ(z1->fraction, 0.0f);
  EXPECT_EQ(z2->sweep, 0.0f);
  EXPECT_TRUE(pie.RemoveAllSlices());
  EXPECT_EQ(pie.GetSliceCount(), 0);
  EXPECT_EQ(pie.GetTotal(), 0.0);
}

TEST_F(PieChartTest, TiltDepthAndTheSquashedDisc) {
  CPieChartWnd pie;
  Make(pie);
  pie.SetTiltAngle(120.0f);
  EXPECT_EQ(pie.GetTiltAngle(), 89.0f);
  pie.SetTiltAngle(-5.0f);
  EXPECT_EQ(pie.GetTiltAngle(), 0.0f);
  pie.SetTiltAngle(20.0f);
  const float ratio = pie.GetDepthRatio();
  EXPECT_FLOAT_EQ(ratio, 40.0f / 89.0f);
  EXPECT_FALSE(pie.SetPieDepth(-1.0f));
  EXPECT_EQ(pie.GetDepthRatio(), ratio);
  // Tilt 20, depth 40, a pie 180 high: squashed by 20 at top and bottom,
  // about 9 px thick, the faces 4 px above and below.
  CPieChartWnd::Disc d = pie.ComputeDisc();
  EXPECT_EQ(d.squash, 20);
  EXPECT_FLOAT_EQ(d.squashed.Y, 65.0f);
  EXPECT_FLOAT_EQ(d.squashed.Height, 140.0f);
  EXPECT_NEAR(d.thickness, 20 * 40.0f / 89.0f, 1e-4);
  EXPECT_FLOAT_EQ(d.upper.Y, 61.0f);
  EXPECT_FLOAT_EQ(d.lower.Y, 69.0f);
  // Flat at tilt 0.
  pie.SetTiltAngle(0.0f);
  d = pie.ComputeDisc();
  EXPECT_EQ(d.squash, 0);
  EXPECT_EQ(d.thickness, 0.0f);
  EXPECT_FLOAT_EQ(d.upper.Y, 45.0f);
  EXPECT_FLOAT_EQ(d.upper.Height, 180.0f);
  // A pie under 3 px wide keeps the ratio.
  pie.m_rcPie = CRect(20, 45, 22, 47);
  EXPECT_FALSE(pie.SetPieDepth(10.0f));
  EXPECT_EQ(pie.GetDepthRatio(), ratio);
}

TEST_F(PieChartTest, SweepsFrontBackAndPaintOrder) {
  CPieChartWnd pie;
  Make(pie);
  for (const char* n : {"0", "1", "2", "3"}) pie.AddSlice(n, n, kRed, 25);
  uitest::Pump();
  Grab(&pie);
  float sum = 0;
  for (auto& [i, s] : pie.Slices()) sum += s->drawingSweep;
  EXPECT_NEAR(sum, 360.0f, 0.01f);
  EXPECT_EQ(pie.GetFrontSlice(), 1);  // holds 90
  EXPECT_EQ(pie.GetBackSlice(), 3);   // holds 270
  EXPECT_EQ(pie.PaintOrder(), (std::vector<int>{3, 2, 0, 1}));
  // Squashed, the quarter slices keep their quarters of the disc.
  EXPECT_NEAR(pie.Slice(0)->drawingSweep, 90.0f, 0.01f);

  // Uneven shares: the apparent sweeps differ from the nominal ones and
  // still sum to a whole turn.
  CPieChartWnd uneven;
  Make(uneven);
  uneven.AddSlice("a", "a", kRed, 10);
  uneven.AddSlice("b", "b", kBlue, 35);
  uneven.AddSlice("c", "c", kGreen, 55);
  Grab(&uneven);
  sum = 0;
  for (auto& [i, s] : uneven.Slices()) sum += s->drawingSweep;
  EXPECT_NEAR(sum, 360.0f, 0.01f);
  EXPECT_GT(std::fabs(uneven.Slice(0)->drawingSweep - 36.0f), 1.0f);
  EXPECT_EQ(uneven.PaintOrder().back(), uneven.GetFrontSlice());
  EXPECT_EQ(uneven.PaintOrder().front(), uneven.GetBackSlice());
}

TEST_F(PieChartTest, OneWholeSliceShowsItsWallAcrossTheFront) {
  CPieChartWnd pie;
  Make(pie);
  pie.AddSlice("all", "All", kRed, 7);
  QImage img = Grab(&pie);
  EXPECT_EQ(pie.GetFrontSlice(), 0);
  EXPECT_EQ(pie.GetBackSlice(), 0);
  EXPECT_EQ(pie.PaintOrder(), (std::vector<int>{0, 0}));
  EXPECT_FLOAT_EQ(pie.Slice(0)->drawingSweep, 360.0f);
  // Below the upper face's front rim, in the thickness: the red wall, at
  // the left, middle and right of the front half.
  CPieChartWnd::Disc d = pie.ComputeDisc();
  const int rimY = int(d.upper.Y + d.upper.Height);  // bottom of the upper face
  for (int x : {60, 110, 160}) {
    const double dx = (x - (d.upper.X + d.upper.Width / 2)) / (d.upper.Width / 2);
    const int y = int(d.upper.Y + d.upper.Height / 2 + d.upper.Height / 2 * std::sqrt(1 - dx * dx)) + 3;
    QColor c = img.pixelColor(x, y);
    EXPECT_GT(c.red(), c.green() + 60) << x << "," << y;
    EXPECT_GT(c.red(), c.blue() + 60) << x << "," << y;
  }
  (void)rimY;
}

TEST_F(PieChartTest, EmptyChartAndZeroTotalDrawNoDisc) {
  for (int values : {0, 2}) {
    CPieChartWnd pie;
    Make(pie);
    for (int i = 0; i < values; ++i) pie.AddSlice(std::to_string(i).c_str(), "zero", kRed, 0);
    QImage img = Grab(&pie);  // must come back
    EXPECT_TRUE(pie.PaintOrder().empty());
    // The middle of the pie shows the panel, not a slice.
    QColor c = img.pixelColor(110, 135);
    EXPECT_LT(std::abs(c.red() - c.green()), 12) << values;
    EXPECT_LT(std::abs(c.red() - c.blue()), 12) << values;
  }
}

TEST_F(PieChartTest, TopFaceColoursAndTheSelectionTint) {
  CPieChartWnd pie;
  Make(pie);
  pie.SetTiltAngle(0.0f);
  pie.AddSlice("r", "Red", kRed, 50);
  pie.AddSlice("b", "Blue", kBlue, 50);
  QImage img = Grab(&pie);
  // Slice 0 covers the lower half (0 to 180 degrees), slice 1 the upper.
  const QColor red = img.pixelColor(80, 170), blue = img.pixelColor(80, 100);
  EXPECT_GT(red.red(), red.blue() + 60);
  EXPECT_GT(blue.blue(), blue.red() + 60);
  // The top face runs from the lighter shade to the darker one.
  const QColor redHigh = img.pixelColor(60, 140), redLow = img.pixelColor(110, 215);
  EXPECT_GT(redHigh.green(), redLow.green());
  // A click selects the slice under it and tints it.
  uitest::MouseDown(&pie, CPoint(80, 170));
  uitest::MouseUp(&pie, CPoint(80, 170));
  EXPECT_TRUE(pie.Slice(0)->selected);
  EXPECT_FALSE(pie.Slice(1)->selected);
  QImage tinted = Grab(&pie);
  const QColor t = tinted.pixelColor(80, 170);
  EXPECT_GT(t.green(), red.green() + 20);  // towards 0x6BE6FF
  EXPECT_EQ(tinted.pixelColor(80, 100), blue);
  // A click outside every face selects nothing.
  uitest::MouseDown(&pie, CPoint(400, 20));
  EXPECT_FALSE(pie.Slice(0)->selected);
  EXPECT_FALSE(pie.Slice(1)->selected);
}

TEST_F(PieChartTest, AClickSelectsTheSliceSeenThere) {
  CPieChartWnd pie;
  Make(pie);
  pie.SetTiltAngle(60.0f);
  pie.SetPieDepth(120.0f);
  pie.AddSlice("big", "Big", kRed, 300);   // holds 90 and 270: front and back
  pie.AddSlice("small", "Small", kBlue, 60);
  Grab(&pie);
  ASSERT_EQ(pie.GetFrontSlice(), 0);
  CPieChartWnd::Disc d = pie.ComputeDisc();
  const PieSlice* small = pie.Slice(1);
  const float a = small->drawingStart;  // the big slice's end edge, facing the viewer
  ASSERT_GT(a, 270.0f);
  const Gdiplus::PointF cu(d.upper.X + d.upper.Width / 2, d.upper.Y + d.upper.Height / 2);
  const Gdiplus::PointF ru = Gdiplus::EllipsePoint(d.upper, a);
  ASSERT_GT(d.lower.Y - d.upper.Y, 6.0f);
  const CPoint p(int(cu.X + (ru.X - cu.X) * 0.8f), int(cu.Y + (ru.Y - cu.Y) * 0.8f + 3));
  // The point lies on the small slice's top face, over the big slice's cut
  // wall: the wall is inside the solid disc, so the small slice is seen.
  const double ang = std::fmod(std::atan2(p.y - cu.Y, p.x - cu.X) * 180.0 / 3.14159265358979 + 360.0, 360.0);
  ASSERT_GT(ang, a);
  ASSERT_LT(ang, a + small->drawingSweep);
  EXPECT_EQ(pie.HitTest(p), 1);
  // The big slice's front wall, below the front rim, selects the big slice.
  const Gdiplus::PointF front = Gdiplus::EllipsePoint(d.upper, 90.0f);
  EXPECT_EQ(pie.HitTest(CPoint(int(front.X), int(front.Y + d.thickness / 2))), 0);
}

// The flat styles show the disc face on at the inventory's tilt and depth;
// 0 in plain slice colours with light edges, 1 shaded; any other style is
// the tilted disc.
TEST_F(PieChartTest, FlatStylesDrawTheDiscFaceOn) {
  struct Case {
    int style;
    bool flat;
  };
  auto sum = [](QColor c) { return c.red() + c.green() + c.blue(); };
  auto near = [](QColor c, ARGB want) {
    return std::abs(c.red() - int((want >> 16) & 0xFF)) < 4 && std::abs(c.green() - int((want >> 8) & 0xFF)) < 4 &&
           std::abs(c.blue() - int(want & 0xFF)) < 4;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{7, false}}) {
    SCOPED_TRACE(c.style);
    CPieChartWnd pie;
    Make(pie);  // tilt 20, depth 40, pie (20,45)-(200,225): centre (110,135), radius 90
    pie.m_nDrawingStyle = c.style;
    pie.AddSlice("r", "Red", kRed, 25);     // 0 to 90: lower right
    pie.AddSlice("b", "Blue", kBlue, 25);   // 90 to 180: lower left
    pie.AddSlice("g", "Green", kGreen, 50);  // 180 to 360: upper half
    QImage img = Grab(&pie);
    const CPieChartWnd::Disc d = pie.ComputeDisc();
    EXPECT_EQ(d.squash == 0 && d.thickness == 0.0f, c.flat);
    // Top and bottom of the circle: slices when flat, the panel above and
    // below the squashed disc otherwise.
    const QColor top = img.pixelColor(110, 52), bottom = img.pixelColor(100, 218);
    EXPECT_EQ(top.green() > top.red() + 50, c.flat);
    EXPECT_EQ(bottom.blue() > bottom.red() + 50, c.flat);
    EXPECT_EQ(pie.HitTest(CPoint(110, 52)), c.flat ? 2 : -1);
    if (!c.flat) continue;
    // Face on, each slice keeps its nominal sweep.
    EXPECT_NEAR(pie.Slice(0)->drawingSweep, 90.0f, 0.01f);
    EXPECT_NEAR(pie.Slice(2)->drawingSweep, 180.0f, 0.01f);
    // Plain colour (style 0) or the shade growing darker downwards (style 1).
    const QColor high = img.pixelColor(150, 70), low = img.pixelColor(40, 128);
    if (c.style == 0) {
      EXPECT_TRUE(near(high, kGreen)) << high.name().toStdString();
      EXPECT_TRUE(near(low, kGreen)) << low.name().toStdString();
      EXPECT_TRUE(near(img.pixelColor(150, 160), kRed));
    } else {
      EXPECT_GT(sum(high), sum(low) + 40);
    }
    // Style 0 parts red and blue (the edge down from the centre) by a light
    // line; style 1 outlines in the slice colour.
    int edge = 0;
    for (int x = 108; x <= 112; ++x) edge = std::max(edge, sum(img.pixelColor(x, 190)));
    const int beside = std::max(sum(img.pixelColor(102, 190)), sum(img.pixelColor(118, 190)));
    EXPECT_EQ(edge > beside + 120, c.style == 0) << edge << " " << beside;
    // The green share is written at the top of the inner ellipse.
    int darkest = 255;
    for (int y = 56; y <= 70; ++y)
      for (int x = 92; x <= 128; ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    EXPECT_LT(darkest, 70);
    // A click tints the red slice alone.
    const QColor red = img.pixelColor(150, 160);
    uitest::MouseDown(&pie, CPoint(150, 160));
    uitest::MouseUp(&pie, CPoint(150, 160));
    EXPECT_TRUE(pie.Slice(0)->selected);
    QImage tinted = Grab(&pie);
    EXPECT_GT(tinted.pixelColor(150, 160).green(), red.green() + 20);
    EXPECT_EQ(tinted.pixelColor(150, 70), high);
  }
}

TEST_F(PieChartTest, LegendRowsCentringAndScrolling) {
  struct Case {
    int legendHeight, rowHeight;
  };
  for (const Case& c : {Case{300, 21}, Case{600, 26}}) {
    CPieChartWnd pie;
    Make(pie, 600, 700);
    pie.m_rcLegend = CRect(400, 20, 580, 20 + c.legendHeight);
    pie.RecalcLayout();
    EXPECT_EQ(pie.GetRowHeight(), c.rowHeight);
    EXPECT_EQ(pie.GetRowGap(), 1);
    pie.AddSlice("a", "A", kRed, 1);
    EXPECT_FALSE(pie.LegendScrollBar().IsWindowVisible());
  }

  CPieChartWnd pie;
  Make(pie);
  pie.m_rcLegend = CRect(400, 20, 580, 120);  // 100 high: rows of 7, pitch 8
  pie.RecalcLayout();
  for (int i = 0; i < 30; ++i) pie.AddSlice(std::to_string(i).c_str(), "row", kGrey, 1);
  CScrollBar& bar = pie.LegendScrollBar();
  EXPECT_EQ(pie.GetContentHeight(), 30 * 8 - 1);
  EXPECT_TRUE(bar.IsWindowVisible());
  struct Step {
    UINT code;
    int pos;
    int firstRow, scrollPos;
  };
  const int limit = bar.GetScrollLimit();
  const Step steps[] = {
      {SB_LINEDOWN, 0, 1, 8},        {SB_PAGEDOWN, 0, 13, 108},      {SB_LINEUP, 0, 12, 100},
      {SB_THUMBPOSITION, 40, 5, 40}, {SB_PAGEUP, 0, 0, 0},           {SB_LINEUP, 0, 0, 0},
      {SB_THUMBPOSITION, limit, 18, limit},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(uitest::Scroll(&bar, s.code, s.pos)) << s.code;
    EXPECT_EQ(pie.GetFirstVisibleRow(), s.firstRow) << s.code << " " << s.pos;
    EXPECT_EQ(bar.GetScrollPos(), s.scrollPos) << s.code << " " << s.pos;
  }
  // Other codes change nothing.
  pie.OnVScroll(SB_ENDSCROLL, 0, &bar);
  EXPECT_EQ(pie.GetFirstVisibleRow(), 18);
  EXPECT_EQ(bar.GetScrollPos(), limit);
}

TEST_F(PieChartTest, ALegendWithoutRoomDrawsNoText) {
  CPieChartWnd pie;
  Make(pie);
  pie.m_rcLegend = CRect(400, 20, 580, 40);  // 20 high: font size 0
  pie.RecalcLayout();
  pie.AddSlice("a", "WWWWWWWWWW", 0xFFFFFFFF, 1);  // white swatch: only text could be dark
  QImage img = Grab(&pie);
  for (int y = 20; y < 40; ++y)
    for (int x = 400; x < 580; ++x) ASSERT_GT(qGray(img.pixel(x, y)), 90) << x << "," << y;
}

TEST_F(PieChartTest, ExportByTheFileNamesType) {
  corvane::test::MachineRoot root;
  CPieChartWnd pie;
  Make(pie);
  pie.AddSlice("a", "A", kRed, 1);
  pie.AddSlice("b", "B", kBlue, 3);
  struct Case {
    const char* path;
    bool ok;
    const char* qtFormat;
    std::string magic;
  };
  const Case cases[] = {
      {"C:\\QK\\chart.png", true, "PNG", "\x89PNG"},
      {"C:\\QK\\chart.bmp", true, "BMP", "BM"},
      {"C:\\QK\\chart.jpeg", true, "JPEG", "\xFF\xD8\xFF"},
      {"C:\\QK\\charts.v2\\chart.png", true, "PNG", "\x89PNG"},  // a dotted folder
      {"C:\\QK\\chart.jpg", false, nullptr, ""},                  // image/jpg: no such encoder
      {"C:\\QK\\other.PNG", false, nullptr, ""},                  // image/PNG: case counts
      {"C:\\QK.d\\chart", false, nullptr, ""},                     // no type at all
  };
  for (const Case& c : cases) {
    const std::string host = corvane::MapPath(c.path);
    if (c.ok) root.writeFile(std::string(c.path) + ".keep", "");
    EXPECT_EQ(pie.SaveImage(c.path), c.ok) << c.path;
    std::ifstream in(host, std::ios::binary);
    if (!c.ok) {
      EXPECT_FALSE(in.good()) << c.path;
      continue;
    }
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head.substr(0, c.magic.size()), c.magic) << c.path;
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(host), c.qtFormat)) << c.path;
    EXPECT_EQ(img.width(), 600);
    EXPECT_EQ(img.height(), 300);
  }
}

TEST_F(PieChartTest, GdiplusIsStartedPerWindowAndShutDown) {
  const int before = Gdiplus::GdiplusStartupCount();
  {
    CPieChartWnd pie;
    Make(pie);
    EXPECT_EQ(Gdiplus::GdiplusStartupCount(), before + 1);
  }
  EXPECT_EQ(Gdiplus::GdiplusStartupCount(), before);
}

}  // namespace

// One bucket over half of the fleet: the big slice holds both the front and
// the back direction. The picture still shows a solid disc: every slice's
// top face and front wall in its own colour, no hidden wall painted over
// its neighbours.
TEST_F(PieChartTest, ASliceHoldingFrontAndBackHidesItsInnerWalls) {
  corvane::test::MachineRoot root;
  root.writeFile("C:\\QK\\keep", "");
  const ARGB colours[3] = {kRed, kBlue, kGreen};
  auto channel = [](QColor c, ARGB want) {
    const int r = c.red(), g = c.green(), b = c.blue();
    if (want == kRed) return r > g + 40 && r > b + 40;
    if (want == kBlue) return b > r + 40 && b > g + 40;
    return g > r + 30 && g > b + 30;
  };
  for (float tilt : {20.0f, 45.0f}) {
    CPieChartWnd pie;
    Make(pie);
    pie.SetTiltAngle(tilt);
    pie.SetPieDepth(40.0f);
    pie.AddSlice("a", "A", kRed, 10);
    pie.AddSlice("b", "B", kBlue, 70);
    pie.AddSlice("c", "C", kGreen, 20);
    ASSERT_TRUE(pie.SaveImage("C:\\QK\\pie.png"));
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(corvane::MapPath("C:\\QK\\pie.png")), "PNG"));
    ASSERT_EQ(pie.GetFrontSlice(), 1);
    ASSERT_EQ(pie.GetBackSlice(), 1);
    const CPieChartWnd::Disc d = pie.ComputeDisc();
    ASSERT_GT(d.thickness, 4.0f);
    int checked = 0;
    for (int i = 0; i < 3; ++i) {
      const PieSlice* s = pie.Slice(i);
      const float margin = std::min(6.0f, s->drawingSweep / 4);
      for (float a = s->drawingStart + margin; a <= s->drawingStart + s->drawingSweep - margin; a += 2.0f) {
        // The top face, inside the share labels' ring.
        for (float r : {0.3f, 0.45f, 0.55f}) {
          const Gdiplus::RectF in(d.upper.X + d.upper.Width * (1 - r) / 2, d.upper.Y + d.upper.Height * (1 - r) / 2,
                                  d.upper.Width * r, d.upper.Height * r);
          const Gdiplus::PointF p = Gdiplus::EllipsePoint(in, a);
          ASSERT_TRUE(channel(img.pixelColor(int(p.X), int(p.Y)), colours[i]))
              << "tilt " << tilt << " slice " << i << " top at " << a << " r " << r << ": " << int(p.X) << ","
              << int(p.Y);
          ++checked;
        }
        // The outer wall, halfway down the thickness, where it faces the viewer.
        const float n = std::fmod(a, 360.0f);
        if (n > 8 && n < 172) {
          const Gdiplus::PointF p = Gdiplus::EllipsePoint(d.upper, n);
          const int y = int(p.Y + d.thickness / 2);
          ASSERT_TRUE(channel(img.pixelColor(int(p.X), y), colours[i]))
              << "tilt " << tilt << " slice " << i << " wall at " << n << ": " << int(p.X) << "," << y;
          ++checked;
        }
      }
    }
    EXPECT_GT(checked, 100);
  }
}
