// A group assignment that did not reach a PC's files is not reported as
// done: the user is told how many PCs it missed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/groupdlg.h"
#include "services/groups.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

namespace uitest = corvane::ui::test;

namespace {

const std::string kData = "C:\\ProgramData\\Halvorn";

TEST(GroupFailures, AssignmentsThatWereNotWrittenAreReportedNotClaimed) {
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script{root.root()};
  for (const char* key : {"KEYAAAAAAAA1", "KEYAAAAAAAA2"})
    root.writeFile(kData + "\\ClientUPDH\\" + key + ".ini", "[Status]\nIP=127.0.0.1\nHost=h\n");
  root.writeFile(kData + "\\Group\\GroupList.ini", "[Groups]\ncount=2\n1=@#$\n2=Ops\n");
  // The group's member file cannot be written: a folder in its place.
  root.writeFile(kData + "\\Group\\Ops.ini\\x", "");
  CCorvaneDlg dlg;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_EQ(d.m_lstClients.GetItemCount(), 2);
    uitest::OnNextModal([&](CWnd* w) {
      CGroup& g = *static_cast<CGroup*>(w);
      g.m_cmbAssign.SetCurSel(1);
      for (int row = 0; row < 2; ++row) d.m_lstClients.SetCheck(row, TRUE);
      script.clear();
      g.OnAssign();
      g.m_chkMultiple.SetCheck(BST_CHECKED);
      g.OnMultipleKeysCheck();
      g.m_editKeys.SetWindowText("KEYAAAAAAAA1\r\n");
      g.OnAssign();
      g.EndDialog(IDCANCEL);
    });
    RunSetGroupDialog();
  });
  EXPECT_EQ(script.texts(), (std::vector<std::string>{"Group could not be assigned for 2 PC(s)",
                                                      "Group could not be assigned for 1 PC(s)"}));
}

}  // namespace
