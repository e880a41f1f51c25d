// The whole road with the agents' model: a KILL to two checked PCs reaches
// both agents, which end the process and fill in their results, shown as
// two rows of the command results; and the software list's
// uninstall reaches the one PC, which sends its new list.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

#include "platform/path.h"
#include "reports/allreports.h"
#include "settings/commands.h"
#include "tests/services/push_hub.h"
#include "tests/support/agent_model.h"
#include "ui/testing.h"

using corvane::test::FakeAgentModel;
using corvane::test::PushHub;
namespace uitest = corvane::ui::test;

namespace {

// Runs the real dialogs against FakeAgentModel, which plays the agents of the two PCs in kPcs and
// records events such as "recv ..." and "answer <key> <name>". SetUp adds both PCs as checked rows
// with host names and status files. Kill drives CCommands to send a KILL to the checked PCs, and
// the CAllReports viewer then shows the results or a software list. waitForEvent is the point
// where the dialogs and the simulated agents meet.
const std::string kData = corvane::test::kDataDir;

struct Pc {
  const char* key;
  const char* ip;
  const char* host;
};
const Pc kPcs[] = {{"KEYAAAAAAA01", "127.0.40.1", "alpha"}, {"KEYBBBBBBB02", "127.0.40.2", "beta"}};

class AgentResults : public ::testing::Test {
 protected:
  PushHub hub;
  std::unique_ptr<FakeAgentModel> model;

  void SetUp() override {
    for (const Pc& pc : kPcs) {
      int row = hub.addRow(pc.key, pc.ip, true);
      hub.dlg.m_lstClients.SetItemText(row, 2, pc.host);
      hub.root.writeFile(kData + "\\ClientUPDH\\" + pc.key + ".ini",
                         std::string("[Status]\r\nHost=") + pc.host + "\r\nIP=" + pc.ip + "\r\n");
    }
    corvane::test::AgentModelOptions options;
    options.installDir = corvane::test::kInstallDir;
    model = std::make_unique<FakeAgentModel>(options);
    // Every simulated PC uses the Late(20) behaviour unless a test sets another.
    model->setDefaultBehaviour(corvane::test::PcBehaviour::Late(20));
  }

  template <typename Dialog>
  void Run(Dialog& dlg, const std::function<void(Dialog&)>& act) {
    // The checked count is refreshed before the dialog opens, so the dialog sees the rows checked
    // in SetUp or by the test.
    hub.dlg.UpdateCheckedCount();
    uitest::OnNextModal([&](CWnd*) {
      act(dlg);
      // Pumps up to 2000 × 10 ms, about 20 seconds, while the dialog stays visible. CAllReports
      // skips this wait and is closed right after act.
      for (int i = 0; i < 2000 && dlg.IsWindow() && dlg.IsWindowVisible(); ++i) {
        if constexpr (std::is_same_v<Dialog, CAllReports>) break;
        uitest::Pump(10);
      }
      if (dlg.IsWindow() && dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    uitest::OnNextModal(nullptr);
  }
  // The commands dialog's KILL of an image name to the checked PCs.
  void Kill(const char* name) {
    CCommands commands;
    Run<CCommands>(commands, [name](CCommands& d) {
      uitest::Click(&d, 1116);
      uitest::SelectComboItem(&d, 1118, 1);
      uitest::TypeText(&d, 1120, name);
      uitest::Click(&d, IDOK);
    });
  }
};

TEST_F(AgentResults, KillToTwoPcsShowsTwoResults) {
  Kill("notepad.exe");
  // Waits until each PC's agent has answered the Process command.
  for (const Pc& pc : kPcs) EXPECT_TRUE(model->waitForEvent(std::string("answer ") + pc.key + " Process"));
  // One notice per PC reached the agents.
  int notices = 0;
  for (const std::string& e : model->events())
    if (e.rfind("recv ", 0) == 0 && e.find("GSUI") != std::string::npos) ++notices;
  EXPECT_EQ(notices, 2);
  // Each agent ended its notepad.exe and filled in the command's result.
  hub.dlg.m_nReportType = 7;
  CAllReports viewer;
  Run<CAllReports>(viewer, [](CAllReports& d) {
    // Two rows, one per PC, each showing KILL, status 1, the kill message and a non-empty column
    // 6.
    ASSERT_EQ(d.m_lstReport.GetItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
      EXPECT_STREQ(d.m_lstReport.GetItemText(row, 1).GetString(), "KILL");
      EXPECT_STREQ(d.m_lstReport.GetItemText(row, 4).GetString(), "1");
      EXPECT_STREQ(d.m_lstReport.GetItemText(row, 5).GetString(), "Process killed: notepad.exe");
      EXPECT_STRNE(d.m_lstReport.GetItemText(row, 6).GetString(), "");
    }
    EXPECT_STREQ(d.m_lstReport.GetItemText(0, 3).GetString(), "beta");  // newest first
    EXPECT_STREQ(d.m_lstReport.GetItemText(1, 3).GetString(), "alpha");
  });
}

TEST_F(AgentResults, KillOfAProcessThatDoesNotRunSaysSo) {
  // Only alpha stays checked, so exactly one command row is expected.
  hub.dlg.m_lstClients.SetCheck(1, FALSE);
  Kill("nosuch.exe");
  ASSERT_TRUE(model->waitForEvent("answer KEYAAAAAAA01 Process"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(corvane::MapPath(kData + "\\TQCommands.DB").c_str(), &db), SQLITE_OK);
  std::string row;
  sqlite3_exec(
      db, "SELECT CommandName, StatusId, StatusString FROM Commands",
      [](void* out, int n, char** values, char**) {
        // Appends each value followed by "|", with "<null>" for NULL. One row gives "KILL|2|...|",
        // and any second row would make the string longer.
        for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "<null>") + "|";
        return 0;
      },
      &row, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(row, "KILL|2|Process not running: nosuch.exe|");
}

TEST_F(AgentResults, UninstallReachesOnePcWhichSendsItsNewList) {
  hub.root.writeFile(kData + "\\TQNEWREPORTS\\KEYBBBBBBB02.ins",
                     "AllSoft=PDF Reader$HV$M$HV$D$HV$S$ENT$Web Browser$HV$M$HV$D$HV$S$ENT$");
  hub.dlg.m_nReportType = 4;
  // Row 1 is beta, the PC whose software list is shown and uninstalled from.
  hub.dlg.m_lstClients.SetSelectionMark(1);
  CAllReports viewer;
  Run<CAllReports>(viewer, [&](CAllReports& d) {
    // The menu choice is queued before the right-click on row 0, column 1 pops the menu.
    uitest::PickMenuItem(32811);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstReport, 0, 1));
    uitest::Pump(50);
  });
  EXPECT_TRUE(model->waitForEvent("answer KEYBBBBBBB02 Uninstall Software"));
  const std::string list = hub.root.readFile(kData + "\\TQNEWREPORTS\\KEYBBBBBBB02.ins");
  EXPECT_EQ(list.find("PDF Reader"), std::string::npos);
  EXPECT_NE(list.find("Web Browser"), std::string::npos);
  // No event names alpha's key, so nothing reached the other PC.
  for (const std::string& e : model->events()) EXPECT_EQ(e.find("KEYAAAAAAA01"), std::string::npos) << e;
}

}  // namespace
