// The remote tools against the fake agent model on loopback, in real time:
// browse a PC's folders, see a file's properties, fetch a log; list its
// processes, end one, list again; the remote-desktop question.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "remote/dirbrowser.h"
#include "remote/remotedesk.h"
#include "remote/taskmgr.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/agent_model.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// The key and loopback address; SetUp writes both into the client's status file and marks the row
// with them.
constexpr const char* kKey = "KEYENDTOEND1";
constexpr const char* kIp = "127.0.7.1";

// Each test gets a hub, a fresh agent model, and the PC taken from the marked row.
class EndToEnd : public ::testing::Test {
 protected:
  RemoteHub hub;
  std::unique_ptr<FakeAgentModel> model;
  CRemotePc pc;

  void SetUp() override {
    hub.root.writeFile(DataFile(std::string("ClientUPDH\\") + kKey + ".ini"),
                       std::string("[Status]\r\nIP=") + kIp + "\r\nHost=PC-E2E\r\n");
    hub.root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    // The model is made before the row is marked and lives until the fixture ends, so it answers
    // every request the test sends.
    model = std::make_unique<FakeAgentModel>();
    hub.markRow(kKey, kIp, "PC-E2E");
    ASSERT_TRUE(TakeMarkedPc(&pc));
  }
  template <class Pred>
  static bool PumpUntil(Pred done, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
      if (done()) return true;
      uitest::Pump(10);
    }
    return done();
  }
  // Collects one column's texts, used in failure messages to show the whole list.
  static std::vector<std::string> Column(CListCtrl& list, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.emplace_back(list.GetItemText(r, col));
    return out;
  }
  // Returns the first row whose column 0 equals name, or -1 if there is none.
  static int RowOf(CListCtrl& list, const char* name) {
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (std::string(list.GetItemText(r, 0)) == name) return r;
    return -1;
  }
};

TEST_F(EndToEnd, BrowsePropertiesAndFetchALog) {
  // Made modeless and held on the heap so it lives across the pumps. Each fetch runs while IsBusy
  // is true.
  auto dlg = std::make_unique<CDirectoryBrowser>(pc);
  ASSERT_TRUE(dlg->Create(CDirectoryBrowser::IDD, nullptr));
  auto& list = *static_cast<CListCtrl*>(dlg->GetDlgItem(CDirectoryBrowser::kList));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  EXPECT_NE(RowOf(list, "Windows"), -1) << ::testing::PrintToString(Column(list, 0));
  EXPECT_NE(RowOf(list, "QK"), -1);
  // Going into a folder puts the browser's own ".." in row 0.
  dlg->OpenRow(RowOf(list, "Windows"));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  ASSERT_NE(RowOf(list, "notepad.exe"), -1);
  EXPECT_EQ(Column(list, 0)[0], "..");

  // The file's properties.
  list.SetSelectionMark(RowOf(list, "notepad.exe"));
  std::string size;
  // The hook reads the size when the properties dialog opens, then ends it.
  uitest::OnNextModal([&](CWnd* p) {
    CString s;
    p->GetDlgItemText(1283, s);
    size = static_cast<const char*>(s);
    static_cast<CDialog*>(p)->EndDialog(IDOK);
  });
  dlg->OnMenuProperties();
  // OnMenuProperties can return before the answer comes, so the wait needs both conditions: the
  // browser idle and the size read.
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy() && !size.empty(); }));
  uitest::OnNextModal(nullptr);
  EXPECT_EQ(size, "2.00 KB");

  // A log of the product's folder.
  dlg->SetDlgItemText(CDirectoryBrowser::kPathEdit, "C:\\QK\\Logs");
  // OnOK fetches the folder typed in the path box.
  dlg->OnOK();
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  ASSERT_NE(RowOf(list, "scan.log"), -1) << ::testing::PrintToString(Column(list, 0));
  list.SetSelectionMark(RowOf(list, "scan.log"));
  const std::string record = hub.root.root() + "/processes.txt";
  // Set only around OnMenuFetchLog, so the processes it starts are recorded in this file and later
  // code records nothing.
  setenv("CORVANE_RECORD_PROCESSES", record.c_str(), 1);
  dlg->OnMenuFetchLog();
  unsetenv("CORVANE_RECORD_PROCESSES");
  // No message box was shown during the fetch.
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_EQ(hub.read(DataFile("FETCHED_LOG\\KEYENDTOEND1_1$_Logs_scan.log")), "scan finished: 0 threats\r\n");
  // The typed path was upper-cased, as Enter does.
  // A path without blanks or quotes goes to the viewer as it is.
  EXPECT_NE(hub.read(record).find("\" C:\\ProgramData\\Halvorn\\FETCHED_LOG\\KEYENDTOEND1_1$_LOGS_scan.log\n"),
            std::string::npos)
      << hub.read(record);
  dlg->OnCancel();
}

TEST_F(EndToEnd, HostileNamesAndStatusWords) {
  // The fake agent serves files from C:\AgentPCs\<key>; kept.txt is the one real entry in C:\Data.
  hub.root.writeFile(std::string("C:\\AgentPCs\\") + kKey + "\\C\\Data\\kept.txt", "x");
  hub.root.writeFile(std::string("C:\\AgentPCs\\") + kKey + "\\hostile.txt", "");
  auto dlg = std::make_unique<CDirectoryBrowser>(pc);
  ASSERT_TRUE(dlg->Create(CDirectoryBrowser::IDD, nullptr));
  auto& list = *static_cast<CListCtrl*>(dlg->GetDlgItem(CDirectoryBrowser::kList));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  dlg->StartFetch("C:\\Data");
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  // Only the ".." of the browser and the real file: the agent's "..",
  // "..\..\Windows" and "C:evil.txt" are left out.
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"..", "kept.txt"}));
  // The refused name is logged as well as left out.
  EXPECT_NE(hub.log().find("Dir list entry refused: C:evil.txt"), std::string::npos);
  // This status word makes the next fetch fail with "Access is denied.", and the list keeps its
  // earlier rows.
  hub.root.writeFile(std::string("C:\\AgentPCs\\") + kKey + "\\status.txt", "ERROR_ACCESS_DENIED\r\n");
  dlg->StartFetch("C:\\Windows");
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsBusy(); }));
  EXPECT_EQ(hub.script.texts(), std::vector<std::string>{"Access is denied."});
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"..", "kept.txt"}));
  dlg->OnCancel();
}

TEST_F(EndToEnd, ListEndAndListAgain) {
  CTaskManager dlg(pc);
  uitest::OnNextModal([&](CWnd*) {
    auto& list = *static_cast<CListCtrl*>(dlg.GetDlgItem(CTaskManager::kList));
    // Four rows means the first list arrived before the modal loop began.
    EXPECT_EQ(list.GetItemCount(), 4) << "the first list came within the settle time";
    const int row = RowOf(list, "notepad.exe");
    ASSERT_NE(row, -1);
    ASSERT_TRUE(uitest::ClickListItem(&list, row));
    dlg.OnMenuEndProcess();
    // The watch sees the new list once the agent has written it.
    ASSERT_TRUE(PumpUntil([&] {
      // Calls the watch handler directly on each poll rather than waiting for the real timer.
      dlg.OnTimer(CTaskManager::kWatchTimer);
      return list.GetItemCount() == 3;
    }));
    EXPECT_EQ(RowOf(list, "notepad.exe"), -1);
    CString blocked;
    dlg.GetDlgItemText(CTaskManager::kBlocked, blocked);
    // The blocked count shown on the dialog.
    EXPECT_STREQ(blocked, "Blocked Processes : 2");
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  uitest::OnNextModal(nullptr);
  // The model records each answer it writes; this waits up to 100 ms for the process answer.
  EXPECT_TRUE(model->waitForEvent(std::string("answer ") + kKey + " process", 100));
}

}  // namespace
