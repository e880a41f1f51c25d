// The home page as the console opens on it: laid out before it is first
// shown, so its caption strip under the chart is there at once.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "mainwindow/views.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

TEST(HomePage, CaptionStripShowsAtStartAsAfterAViewSwitch) {
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
  g_nCurrentView = 0;
  CCorvaneDlg dlg;
  QImage atStart, afterSwitch;
  CRect home;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    uitest::Pump();
    atStart = d.GetQWidget()->grab().toImage();
    d.m_wndHome.GetWindowRect(&home);
    d.ScreenToClient(&home);
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update
    ASSERT_TRUE(uitest::Click(&d, 1002));  // Home
    uitest::Pump();
    afterSwitch = d.GetQWidget()->grab().toImage();
  });
  corvane::ui::SetWorkAreaForTesting(CRect());
  ASSERT_FALSE(home.IsRectEmpty());
  ASSERT_EQ(atStart.size(), afterSwitch.size());
  // The strip under the chart: the page's lowest fifteenth, inside its edges.
  int differ = 0, inked = 0;
  const QColor paper = afterSwitch.pixelColor(home.left + 4, home.bottom - 4);
  for (int y = home.bottom - home.Height() / 15; y < home.bottom - 2; ++y)
    for (int x = home.left + 2; x < home.right - 2; ++x) {
      if (atStart.pixel(x, y) != afterSwitch.pixel(x, y)) ++differ;
      if (afterSwitch.pixelColor(x, y) != paper) ++inked;
    }
  EXPECT_GT(inked, 100);  // the caption's letters
  EXPECT_EQ(differ, 0);
}

}  // namespace
