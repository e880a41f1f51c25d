// The dashboard: the count badges beside the navigation buttons and the
// home view's bar chart, headless on a throw-away machine.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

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

constexpr int kW = corvane::test::kMainWorkW, kH = corvane::test::kMainWorkH;

void SetCounters(CCorvaneDlg& d, std::initializer_list<int> v) {
  int* fields[] = {&d.m_nTotalPcs,      &d.m_nExpiringSoon,   &d.m_nShieldOff,     &d.m_nAppControlOff,
                   &d.m_nOldUpdates,    &d.m_nThreatsCleaned, &d.m_nThreatsBlocked, &d.m_nScanAborted,
                   &d.m_nAutoBackupOff, &d.m_nWebShieldOff,   &d.m_nLowDiskPcs};
  int i = 0;
  for (int x : v) *fields[i++] = x;
}

QImage Grab(CWnd* w) { return w->GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

using DashboardTest = corvane::test::MainWindowTest;

TEST_F(DashboardTest, EightBarsFromTheCountersInTheirColours) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    SetCounters(d, {40, 3, 5, 7, 11, 13, 17, 19, 0, 0, 0});
    d.ShowDashboardChart();
    const CBarChart& chart = d.m_chartDashboard;
    ASSERT_TRUE(chart.IsWindow());
    CRect rc;
    d.m_chartDashboard.GetWindowRect(&rc);
    d.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(kW / 5, int(kH / 4.1), int(kW / 1.02), int(kH / 1.19)));
    EXPECT_EQ(chart.GetBKColor(), COLORREF(0xF0FFFF));
    struct Bar {
      const char* label;
      COLORREF colour;
      double value;
    };
    const Bar expected[] = {
        {"Total PCs", 0xF8D8AF, 40},       {"Expiry in 30 days", 0x468EFF, 3}, {"Shield Off", 0x4646D6, 5},
        {"App Control Off", 0x8E468E, 7},  {"Old Updates", 0x0FBDF6, 11},     {"Threats Cleaned", 0x268558, 13},
        {"Threats Blocked", 0x00BA8B, 17}, {"Scan Aborted", 0x8E8E00, 19},
    };
    ASSERT_EQ(chart.Bars().GetBarCount(), 8);
    for (int i = 0; i < 8; ++i) {
      const CChartGCalc::Bar* b = chart.Bars().GetBar(i);
      EXPECT_STREQ(b->label, expected[i].label);
      EXPECT_EQ(b->colour, expected[i].colour) << i;
      EXPECT_EQ(b->value, expected[i].value) << i;
    }
    // Sampled: the dark edge of each bar (its colour less 50 per channel)
    // just above the base line.
    QImage img = Grab(&d.m_chartDashboard);
    const CChartGCalc& c = chart.Bars();
    const int base = chart.ChartRect().Height() - 2 - 30;
    for (int i = 0; i < 8; ++i) {
      const int x = (c.m_nBarWidth + c.m_nGap) * i + 20 + int(c.m_dMargin);
      const COLORREF col = expected[i].colour;
      const COLORREF dark = RGB(std::abs(int(GetRValue(col)) - 50), std::abs(int(GetGValue(col)) - 50),
                                std::abs(int(GetBValue(col)) - 50));
      EXPECT_EQ(corvane::ui::FromQColor(img.pixelColor(x, base - 1)), dark) << i;
    }
    EXPECT_STREQ(chart.GetTitle(), "Halvorn Dunmark");
  });
}

TEST_F(DashboardTest, SecondCallReplacesTheBarsAndTheTitleFollowsTheGroup) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_cmbGroup.ResetContent();
    for (const char* g : {"<Select Group>", "<All Groups>", "Sales"}) d.m_cmbGroup.AddString(g);
    struct Case {
      int sel;
      const char* title;
    };
    const Case cases[] = {
        {-1, "Halvorn Dunmark"},
        {0, "Halvorn Dunmark"},
        {1, "Halvorn Dunmark - <All Groups>"},
        {2, "Halvorn Dunmark - Sales"},
    };
    int n = 1;
    for (const Case& c : cases) {
      d.m_cmbGroup.SetCurSel(c.sel);
      SetCounters(d, {n, 0, 0, 0, 0, 0, 0, 0});
      d.m_chartDashboard.m_bStretch = TRUE;
      d.ShowDashboardChart();
      EXPECT_STREQ(d.m_chartDashboard.GetTitle(), c.title);
      ASSERT_EQ(d.m_chartDashboard.Bars().GetBarCount(), 8);
      EXPECT_EQ(d.m_chartDashboard.Bars().GetValue(0), n);
      EXPECT_FALSE(d.m_chartDashboard.m_bStretch);
      ++n;
    }
    EXPECT_TRUE(script.texts().empty());
  });
}

TEST_F(DashboardTest, BadgesShowTheirCountsAmberOnlyWithACount) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    SetCounters(d, {9, 4, 0, 0, 3, 0, 0, 0, 0, 1, 0});
    d.ShowDashboardChart();
    uitest::Pump();
    struct Case {
      int id;
      const char* text;
      bool amber;
    };
    const Case cases[] = {
        {1292, "3", true},  {1293, "", false}, {1294, "", false}, {1295, "4", false},
        {1296, "", false},  {1299, "", false}, {1300, "1", true}, {1307, "", false},
    };
    for (const Case& c : cases) {
      CString text;
      d.GetDlgItem(c.id)->GetWindowText(text);
      EXPECT_STREQ(text, c.text) << c.id;
      // The badge's face: amber 0x8BE1FE with a count, white without
      // (1295 is never coloured).
      EXPECT_EQ(uitest::GrabPixel(d.GetDlgItem(c.id), CPoint(1, 1)), c.amber ? COLORREF(0x8BE1FE) : 0xFFFFFFu)
          << c.id;
    }
    // The number is drawn in dark ink on the amber badge.
    QImage img = Grab(d.GetDlgItem(1292));
    bool ink = false;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ink |= img.pixelColor(x, y).red() < 120;
    EXPECT_TRUE(ink);
  });
}

TEST_F(DashboardTest, LowDiskBadgeOpensTheLowDriveList) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_nLowDiskPcs = 2;
    d.ShowDashboardChart();
    script.clear();
    ASSERT_TRUE(uitest::Click(&d, 1307));
    uitest::Pump();
    std::vector<std::string> texts = script.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "ShowLowDriveList");
  });
}

// On this work area (728 high) the home banner reaches 15 px into the chart,
// where the tallest bar's top and its value stand: the main window must show
// them as the chart draws them, with the home page hidden (at start) and
// shown.
TEST_F(DashboardTest, TallestBarAndItsValueAreNotCoveredByTheBanner) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    SetCounters(d, {40, 3, 5, 7, 11, 13, 17, 19});
    d.ShowDashboardChart();
    uitest::Pump(50);
    CRect chart, banner = corvane::test::ChildRect(&d, 1012);
    d.m_chartDashboard.GetWindowRect(&chart);
    d.ScreenToClient(&chart);
    ASSERT_TRUE(d.GetDlgItem(1012)->IsWindowVisible());
    ASSERT_GT(banner.bottom, chart.top + 12);
    // Bar 0 is the tallest: its slot, from the chart's top down to a few rows
    // into the bar (value label in the top 10 rows, bar top at row 10).
    const CChartGCalc& bars = d.m_chartDashboard.Bars();
    const int margin = (chart.Width() - (bars.m_nBarWidth + bars.m_nGap) * 8) / 2;
    const CRect slot(20 + margin, 1, 20 + margin + bars.m_nBarWidth, 14);
    ASSERT_LT(slot.left + chart.left, banner.right);
    const QImage drawn = Grab(&d.m_chartDashboard);
    for (bool page : {false, true}) {
      SCOPED_TRACE(page ? "home page shown" : "at start");
      if (page) {
        d.OnUpdateView();
        d.OnHome();
        uitest::Pump(50);
        ASSERT_TRUE(d.m_wndHome.IsWindowVisible());
      }
      const QImage seen = Grab(&d);
      int differing = 0, ink = 0;
      for (int y = slot.top; y < slot.bottom; ++y)
        for (int x = slot.left; x < slot.right; ++x) {
          const QRgb c = seen.pixel(chart.left + x, chart.top + y);
          differing += c != drawn.pixel(x, y);
          ink += y < 10 && qGray(c) < 100;
        }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(ink, 3);  // the value "    40"
      // Above the chart the banner shows whole, through the home page too.
      const QImage title = Grab(d.GetDlgItem(1012));
      differing = 0;
      for (int y = 0; y < chart.top - banner.top; ++y)
        for (int x = 0; x < title.width(); x += 3)
          differing += seen.pixel(banner.left + x, banner.top + y) != title.pixel(x, y);
      EXPECT_EQ(differing, 0);
    }
  });
}

TEST_F(DashboardTest, ChartShowsInHomeOnlySeenThroughTheGreenKey) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    SetCounters(d, {10, 2, 2, 2, 2, 2, 2, 2});
    d.OnUpdateView();
    uitest::Pump();
    EXPECT_FALSE(d.m_chartDashboard.IsWindowVisible());
    d.OnHome();
    uitest::Pump(50);
    ASSERT_TRUE(d.m_chartDashboard.IsWindowVisible());
    ASSERT_TRUE(d.m_wndHome.IsWindowVisible());
    // Where the home page is pure green, the main window shows the chart
    // behind it; below the chart the page's own footer shows.
    CRect chart;
    d.m_chartDashboard.GetWindowRect(&chart);
    d.ScreenToClient(&chart);
    const CPoint inChart(chart.left + 8, chart.top + 100);  // below the view's banner
    const COLORREF seen = uitest::GrabPixel(&d, inChart);
    EXPECT_NE(seen, RGB(0, 255, 0));
    EXPECT_EQ(seen, RGB(245, 245, 245));  // the chart's grid
    CRect home;
    d.m_wndHome.GetWindowRect(&home);
    d.ScreenToClient(&home);
    const COLORREF footer = uitest::GrabPixel(&d.m_wndHome, CPoint(300, home.Height() - 10));
    EXPECT_NE(footer, RGB(0, 255, 0));
    EXPECT_EQ(uitest::GrabPixel(&d, CPoint(home.left + 300, home.bottom - 10)), footer);
    d.OnScanView();
    EXPECT_FALSE(d.m_chartDashboard.IsWindowVisible());
  });
}

}  // namespace

namespace {

TEST_F(DashboardTest, HomePageIsLayeredAndWhiteBehindItsControls) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    EXPECT_TRUE(d.m_wndHome.GetExStyle() & WS_EX_LAYERED);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (CWnd* w : {(CWnd*)&d.m_wndHome, d.m_wndHome.GetDlgItem(IDOK)}) {
      ASSERT_NE(w, nullptr);
      HBRUSH br = d.m_wndHome.OnCtlColor(&dc, w, w == &d.m_wndHome ? CTLCOLOR_DLG : CTLCOLOR_BTN);
      EXPECT_EQ(corvane::ui::FromQColor(corvane::ui::BrushColorOf(br)), 0xFFFFFFu);
    }
  });
}

}  // namespace
