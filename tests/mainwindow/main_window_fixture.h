// A throw-away machine, scripted message boxes and a main window on a
// 1366 x 728 work area, starting on Home.
#pragma once

#include <gtest/gtest.h>

#include "mainwindow/corvanedlg.h"
#include "mainwindow/openers.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/wnd.h"

namespace corvane::test {

inline constexpr int kMainWorkW = 1366, kMainWorkH = 728;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, kMainWorkW, kMainWorkH));
    g_nCurrentView = 0;  // earlier tests of this process moved on
  }
  ~MainWindowTest() override { corvane::ui::SetWorkAreaForTesting(CRect()); }
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

}  // namespace corvane::test
