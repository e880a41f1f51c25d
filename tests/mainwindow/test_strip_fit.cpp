// Every hover button's strip frame fits the box the layout gives it: the
// button copies one frame-sized block without stretching, so a frame larger
// than its box shows cut at its right or bottom edge.
#include <gtest/gtest.h>

#include <string>

#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "widgets/hoverbtn.h"

using corvane::test::ChildRect;
using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;

namespace {

TEST(StripFit, NoFrameIsLargerThanItsBoxOnTheDesignWorkArea) {
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
  CCorvaneDlg dlg;
  int checked = 0;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    std::vector<int> ids(CCorvaneDlg::kHoverButtonIds, CCorvaneDlg::kHoverButtonIds + CCorvaneDlg::kHoverButtonCount);
    ids.push_back(1018);
    ids.push_back(1027);
    for (int id : ids) {
      CHoverBtn* b = d.HoverButton(id);
      ASSERT_NE(b, nullptr) << id;
      if (b->GetFrameWidth() == 0) continue;  // no strip loaded
      const CRect box = ChildRect(&d, id);
      EXPECT_LE(b->GetFrameWidth(), box.Width()) << "control " << id << " is cut at its right edge";
      EXPECT_LE(b->GetFrameHeight(), box.Height()) << "control " << id << " is cut at its bottom edge";
      ++checked;
    }
  });
  corvane::ui::SetWorkAreaForTesting(CRect());
  EXPECT_GT(checked, 40) << "the strips were not loaded";
}

}  // namespace
