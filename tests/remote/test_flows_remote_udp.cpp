// The remote tools as a user reaches them from the running console, against
// the fake agent model on loopback: the row menu opens them, the mouse and
// keys work them, Escape closes them.
#include <gtest/gtest.h>

#include "remote/dirbrowser.h"
#include "remote/remotedesk.h"
#include "remote/taskmgr.h"
#include "resources/menus.h"
#include "tests/mainwindow/flow_fixture.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/agent_model.h"
#include "tests/support/companion.h"

using namespace corvane::test;
using namespace corvane::res;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kKey = "KEYFLOWPC001";
constexpr const char* kIp = "127.0.8.1";

class RemoteFlows : public FlowTest {
 protected:
  RemoteFlows() {
    Client(kKey, kIp, "PC-FLOW");
    root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    model = std::make_unique<FakeAgentModel>();
  }
  std::unique_ptr<FakeAgentModel> model;
};

// Task manager: its row menu ends a process; the watch shows the new list.
TEST_F(RemoteFlows, TaskManagerEndsAProcessByItsRowMenu) {
  Inside([&](CCorvaneDlg&) {
    const bool ran = InModal([&] { RowMenu(kKey, ID_TASK_MANAGER); }, [&](CDialog& d) {
      EXPECT_EQ(Text(d), "Task Manager : PC-FLOW (127.0.8.1)");
      CListCtrl& list = List(d, CTaskManager::kList);
      ASSERT_TRUE(PumpUntil([&] { return RowWith(list, 0, "notepad.exe") >= 0; }));
      const int row = RowWith(list, 0, "notepad.exe");
      ASSERT_TRUE(uitest::ClickListItem(&list, row, 1));
      uitest::ClearPoppedMenus();
      uitest::PickMenuItem(ID_PROCESS_END);
      ASSERT_TRUE(uitest::RightClickListItem(&list, row, 1));
      uitest::Pump();
      ASSERT_EQ(uitest::PoppedMenus().size(), 1u);
      EXPECT_NE(uitest::PoppedMenus()[0].Find(ID_PROCESS_END), -1);
      // The watch (every 4 s) takes the list the agent writes after the kill.
      EXPECT_TRUE(PumpUntil([&] { return list.GetItemCount() == 3 && RowWith(list, 0, "notepad.exe") < 0; }))
          << ::testing::PrintToString(Column(list, 0));
      // The blocked processes behind their count.
      const bool blocked = InModal([&] { ASSERT_TRUE(uitest::Click(&d, CTaskManager::kBlocked)); },
                                   [&](CDialog& b) {
                                     EXPECT_GT(List(b, CBlockedProcesses::kList).GetItemCount(), 0);
                                     EXPECT_TRUE(Escape(b));
                                   });
      EXPECT_TRUE(blocked);
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_TRUE(model->waitForEvent(std::string("answer ") + kKey + " process", 100)) << ::testing::PrintToString(model->events());
}

// Directory browser: the row menu opens it beside the console; a double
// click goes into a folder, the row menu of a file shows its properties.
TEST_F(RemoteFlows, DirectoryBrowserRowMenuShowsFileProperties) {
  Inside([&](CCorvaneDlg& d) {
    RowMenu(kKey, ID_DIRECTORY_BROWSER);
    ASSERT_NE(d.m_pDirBrowser, nullptr);
    CDirectoryBrowser& browser = *d.m_pDirBrowser;
    CListCtrl& list = List(browser, CDirectoryBrowser::kList);
    ASSERT_TRUE(PumpUntil([&] { return !browser.IsBusy() && RowWith(list, 0, "Windows") >= 0; }));
    ASSERT_TRUE(uitest::DoubleClickListItem(&list, RowWith(list, 0, "Windows")));
    ASSERT_TRUE(PumpUntil([&] { return !browser.IsBusy() && RowWith(list, 0, "notepad.exe") >= 0; }));

    const int row = RowWith(list, 0, "notepad.exe");
    ASSERT_TRUE(uitest::ClickListItem(&list, row));
    std::string size;
    const bool ran = InModal(
        [&] {
          uitest::PickMenuItem(ID_DIR_PROPERTIES);
          ASSERT_TRUE(uitest::RightClickListItem(&list, row));
          uitest::Pump();
          PumpUntil([&] { return !browser.IsBusy(); });
        },
        [&](CDialog& props) {
          size = Text(props, 1283);
          EXPECT_TRUE(Escape(props));
        });
    EXPECT_TRUE(ran);
    EXPECT_EQ(size, "2.00 KB");
    uitest::PressKey(&browser, VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !d.m_pDirBrowser || !d.m_pDirBrowser->IsWindowVisible(); }));
  });
  EXPECT_TRUE(model->waitForEvent(std::string("answer ") + kKey + " FileProp", 100));
}

// Remote desktop: "Remote" on the clicked PC asks the agent, the consent
// question is answered yes, the viewer starts for the PC's address.
TEST_F(RemoteFlows, RemoteDesktopStartsTheViewer) {
  InstallCompanion(std::string(kInstallDir) + "DOROZADI.EXE");
  CountingWaiter waiter;
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::ClickListItem(&main.m_lstClients, RowOf(kKey), 1));
    script.answers({6});
    ASSERT_TRUE(uitest::Click(&main, 1018));
    EXPECT_TRUE(PumpUntil([&] { return main.m_btnRemote.IsWindowEnabled() && !RemoteRequestRunning(); }));
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{"Do you want to consent with client?       "});
  std::vector<CompanionStart> starts;
  PumpUntil([&] { return !(starts = ReadCompanionLog()).empty(); });
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].name, "DOROZADI.EXE");
  EXPECT_EQ(starts[0].args, std::vector<std::string>{kIp});
}

}  // namespace
