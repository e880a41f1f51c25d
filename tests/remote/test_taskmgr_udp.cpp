// The task manager over ".prl" answers: opening, the age line, reloads by
// the watch, ending processes, properties, sorting, re-selection and the
// blocked processes.
#include <gtest/gtest.h>

#include <ctime>

#include "remote/taskmgr.h"
#include "resources/menus.h"
#include "tests/remote/remote_hub.h"
#include "tests/remote/shot.h"
#include "tests/support/fake_agent.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Opens CTaskManager modally for the PC from the marked row and acts on it from inside the modal
// loop through Run. Each .prl answer that Answer writes is kHead, then one '#'-separated line per
// process, then optionally "$HVSEP$" and the blocked image names. Loading fills the list, the
// count, blocked and age labels, and BlockedProcesses.txt. OnTimer with kWatchTimer reloads when
// the file's size or time changed and not when neither did, while kListTimer asks the PC again.
// Process orders appear in the settings file's process key, which process() reads.
constexpr const char* kKey = "KEYREMOTE001";
constexpr const char* kIp = "127.0.4.1";

const std::string kHead = "Processes of PC-ONE\r\n-\r\n-\r\n";
// Fields in the order the tests read them: PID, name with an optional "$CRITICAL" flag, path,
// command line, memory, two dates, company, description and user. Column 0 shows the name, column
// 1 the PID, column 2 the user and column 8 the flag.
const std::string kSystem = "4#System$CRITICAL#C:\\Windows\\system32\\ntoskrnl.exe#-#120 K#01/01/2021 10:00:00 AM#01/01/2021 10:00:00 AM#Microsoft#NT Kernel#SYSTEM\r\n";
const std::string kAgent = "900#HVAGENT.EXE$CRITICAL#C:\\Program Files\\Halvorn\\HVAGENT.EXE#-s#30000 K#02/01/2021 10:00:00 AM#02/01/2021 10:00:00 AM#Mirelund#Agent#SYSTEM\r\n";
const std::string kNote = "77#notepad.exe#C:\\Windows\\notepad.exe#notepad a.txt#5000 K#03/01/2021 10:00:00 PM#03/01/2021 10:00:00 PM#Microsoft#Notepad#PC-ONE\\user\r\n";
// After the separator each line is one blocked image name; there are two here.
const std::string kTail = "$HVSEP$\r\nbad.exe\r\nworse.exe\r\n";

class TaskMgr : public ::testing::Test {
 protected:
  FakeAgent agent;
  RemoteHub hub;
  CountingWaiter waiter;
  CRemotePc pc;

  void SetUp() override {
    hub.markRow(kKey, kIp, "PC-ONE");
    hub.root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    ASSERT_TRUE(TakeMarkedPc(&pc));
  }
  std::string prl() const { return DataFile("TQNEWREPORTS\\KEYREMOTE001.prl"); }
  // The mtime defaults to now; a nonzero value back-dates the file for the age line.
  void Answer(const std::string& body, time_t mtime = 0) { hub.root.writeFile(prl(), kHead + body, mtime ? mtime : time(nullptr)); }
  void Run(const std::function<void(CTaskManager&)>& act) {
    CTaskManager dlg(pc);
    bool ran = false;
    // The hook runs act once the dialog is modal, then closes it if act left it open. Clearing the
    // hook afterwards keeps it from firing on a later dialog.
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      if (dlg.IsWindow()) dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    uitest::OnNextModal(nullptr);
    // Fails if the dialog never reached its modal loop.
    EXPECT_TRUE(ran);
  }
  static std::string Text(CWnd& d, int id) {
    CString s;
    d.GetDlgItemText(id, s);
    return static_cast<const char*>(s);
  }
  static CListCtrl& List(CWnd& d) { return *static_cast<CListCtrl*>(d.GetDlgItem(CTaskManager::kList)); }
  static std::vector<std::string> Column(CWnd& d, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < List(d).GetItemCount(); ++r) out.emplace_back(List(d).GetItemText(r, col));
    return out;
  }
  std::string process() const { return ProfileValue("data", "process", PushHub::settingsFile(kKey)); }
};

TEST_F(TaskMgr, OpeningAsksForTheListAndShowsTheAnswer) {
  hub.root.writeFile(DataFile("BlockedProcesses.txt"), "stale.exe\r\n");
  // An answer 90 seconds old shows as online, and the stale blocked file is replaced by the tail's
  // names.
  Answer(kSystem + kAgent + kNote + kTail, time(nullptr) - 90);
  Run([&](CTaskManager& d) {
    CString title;
    d.GetWindowText(title);
    EXPECT_STREQ(title, "Task Manager : PC-ONE (127.0.4.1)");
    EXPECT_EQ(process(), "LIST$$-1L");
    // Opening takes exactly one 2000 ms pause before it reads the answer.
    EXPECT_EQ(waiter.waits, std::vector<DWORD>{2000});
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"System", "HVAGENT.EXE", "notepad.exe"}));
    EXPECT_EQ(Column(d, 8), (std::vector<std::string>{"CRITICAL", "CRITICAL", ""}));
    EXPECT_EQ(Column(d, 2), (std::vector<std::string>{"SYSTEM", "SYSTEM", "PC-ONE\\user"}));
    EXPECT_EQ(Text(d, CTaskManager::kCount), "Processess : 3");
    EXPECT_EQ(Text(d, CTaskManager::kBlocked), "Blocked Processes : 2");
    EXPECT_NE(Text(d, CTaskManager::kAge).find(" [Online]"), std::string::npos) << Text(d, CTaskManager::kAge);
    EXPECT_EQ(hub.read(DataFile("BlockedProcesses.txt")), "bad.exe\r\nworse.exe\r\n");
    SaveShot(&d, "taskmgr");
    // The blocked processes, in file order.
    bool shown = false;
    // The blocked dialog must list the two names in the order of the file's tail.
    uitest::OnNextModal([&](CWnd* b) {
      auto* l = static_cast<CListCtrl*>(b->GetDlgItem(CBlockedProcesses::kList));
      shown = l->GetItemCount() == 2 && l->GetItemText(0, 0) == CString("bad.exe") &&
              l->GetItemText(1, 0) == CString("worse.exe");
      SaveShot(b, "blocked");
      static_cast<CDialog*>(b)->EndDialog(IDOK);
    });
    EXPECT_TRUE(uitest::Click(&d, CTaskManager::kBlocked));
    EXPECT_TRUE(shown);
  });
  // Opening also sent one "GSUI" notice.
  EXPECT_TRUE(agent.waitFor(1, 3000));
  EXPECT_EQ(agent.texts()[0], "GSUI");
}

TEST_F(TaskMgr, AgeLineAndWatch) {
  // An answer 61 minutes old shows as offline.
  Answer(kSystem + kNote, time(nullptr) - 61 * 60);
  Run([&](CTaskManager& d) {
    EXPECT_NE(Text(d, CTaskManager::kAge).find(" [Offline]"), std::string::npos);
    // Unchanged: no reload.
    waiter.waits.clear();
    d.OnTimer(CTaskManager::kWatchTimer);
    // No pause was taken, so no reload ran for the unchanged file.
    EXPECT_TRUE(waiter.waits.empty());
    // A longer answer reloads.
    Answer(kSystem + kNote + kAgent + kTail, time(nullptr) - 30);
    d.OnTimer(CTaskManager::kWatchTimer);
    // The larger file reloads with one 2000 ms pause and shows three rows.
    EXPECT_EQ(waiter.waits, std::vector<DWORD>{2000});
    EXPECT_EQ(List(d).GetItemCount(), 3);
    EXPECT_NE(Text(d, CTaskManager::kAge).find(" [Online]"), std::string::npos);
    // Same size, new time: reloads too.
    waiter.waits.clear();
    std::string swapped = kSystem + kNote + kAgent + kTail;
    std::swap(swapped[0], swapped[1]);  // "4#" becomes "#4": same length
    Answer(swapped, time(nullptr) - 5);
    d.OnTimer(CTaskManager::kWatchTimer);
    EXPECT_EQ(waiter.waits, std::vector<DWORD>{2000});
    // Two minutes old is offline; a little younger still online.
    Answer(swapped, time(nullptr) - 130);
    d.OnTimer(CTaskManager::kWatchTimer);
    // 130 s old is offline and 100 s old is online, so the limit lies between these two ages.
    EXPECT_NE(Text(d, CTaskManager::kAge).find(" [Offline]"), std::string::npos) << Text(d, CTaskManager::kAge);
    Answer(swapped, time(nullptr) - 100);
    d.OnTimer(CTaskManager::kWatchTimer);
    EXPECT_NE(Text(d, CTaskManager::kAge).find(" [Online]"), std::string::npos) << Text(d, CTaskManager::kAge);
    // The answer gone: a log line, the list stays.
    std::remove(hub.root.hostPath(prl()).c_str());
    d.OnTimer(CTaskManager::kWatchTimer);
    // With the file gone, the watch logs a failure and keeps the three rows.
    EXPECT_NE(hub.log().find("prl Watch failed"), std::string::npos);
    EXPECT_EQ(List(d).GetItemCount(), 3);
    // The list timer asks again.
    agent.clear();
    d.OnTimer(CTaskManager::kListTimer);
    EXPECT_TRUE(agent.waitFor(1, 3000));
  });
  // At least one reload in the run logged "prl modified".
  EXPECT_NE(hub.log().find("prl modified"), std::string::npos);
}

TEST_F(TaskMgr, EndingProcesses) {
  Answer(kSystem + kAgent + kNote + kTail);
  Run([&](CTaskManager& d) {
    EXPECT_FALSE(d.OffersEndProcess(0));  // CRITICAL outside the product
    EXPECT_TRUE(d.OffersEndProcess(1));   // CRITICAL of the product
    EXPECT_TRUE(d.OffersEndProcess(2));
    // The menu: no "End Process" for the system's CRITICAL process.
    using namespace corvane::res;
    // Earlier menus are forgotten, so the menu popped for row 0 is the only entry. It offers only
    // Properties.
    uitest::ClearPoppedMenus();
    ASSERT_TRUE(uitest::RightClickListItem(&List(d), 0));
    uitest::Pump(10);
    ASSERT_EQ(uitest::PoppedMenus().size(), 1u);
    EXPECT_EQ(uitest::PoppedMenus()[0].Ids(), std::vector<UINT>{ID_PROCESS_PROPERTIES});
    // Chosen, it sends at once.
    uitest::PickMenuItem(ID_PROCESS_END);
    ASSERT_TRUE(uitest::RightClickListItem(&List(d), 2));
    uitest::Pump(20);
    EXPECT_EQ(process(), "KILL$77$-1L");
    EXPECT_TRUE(hub.script.texts().empty());
    // The Delete key asks; "no" sends nothing.
    hub.root.writeFile(PushHub::settingsFile(kKey), "[data]\r\nprocess=-\r\n");
    // The first question gets 7 (IDNO) and changes nothing. The second gets 6 (IDYES) and writes
    // the kill for PID 900.
    hub.script.answers({7, 6});
    ASSERT_TRUE(uitest::ClickListItem(&List(d), 1));
    ASSERT_TRUE(uitest::PressKey(&d, VK_DELETE, CTaskManager::kList));
    EXPECT_EQ(process(), "-");
    ASSERT_TRUE(uitest::PressKey(&d, VK_DELETE, CTaskManager::kList));
    EXPECT_EQ(process(), "KILL$900$-1L");
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Do you want to end 'HVAGENT.EXE'?",
                                                            "Do you want to end 'HVAGENT.EXE'?"}));
    // A CRITICAL process of the system: not even a question.
    hub.script.clear();
    ASSERT_TRUE(uitest::ClickListItem(&List(d), 0));
    ASSERT_TRUE(uitest::PressKey(&d, VK_DELETE, CTaskManager::kList));
    EXPECT_TRUE(hub.script.texts().empty());
    // The earlier kill is still there, so Delete on row 0 wrote nothing.
    EXPECT_EQ(process(), "KILL$900$-1L");
  });
}

TEST_F(TaskMgr, PropertiesOfTheProcessFile) {
  Answer(kSystem + kNote);
  Run([&](CTaskManager& d) {
    const std::string fpr = DataFile("TQDIR\\KEYREMOTE001.fpr");
    hub.root.writeFile(fpr, "[DATA]\r\nFileSize=1\r\n");  // from an earlier request: removed first
    List(d).SetSelectionMark(1);
    waiter.waits.clear();
    d.OnMenuProperties();
    // With no answer, the properties poll takes 30 pauses of 100 ms and then shows the failure
    // message.
    EXPECT_EQ(waiter.waits, std::vector<DWORD>(30, 100));
    EXPECT_EQ(hub.script.texts(), std::vector<std::string>{"Failed to get file properties."});
    EXPECT_FALSE(hub.root.exists(fpr));
    // The request names the path of the marked row 1, notepad.
    EXPECT_EQ(ProfileValue("data", "FileProp", PushHub::settingsFile(kKey)), "C:\\Windows\\notepad.exe");
    waiter.waits.clear();
    waiter.onWait = [&](int n) {
      // The answer lands at the third pause. 2048 bytes shows as "2.00 KB" (2048 / 1024 = 2.00) in
      // control 1283.
      if (n == 3) hub.root.writeFile(fpr, "[DATA]\r\nFileSize=2048\r\n");
    };
    bool opened = false;
    uitest::OnNextModal([&](CWnd* p) {
      opened = Text(*p, 1283) == "2.00 KB";
      static_cast<CDialog*>(p)->EndDialog(IDOK);
    });
    d.OnMenuProperties();
    EXPECT_TRUE(opened);
    EXPECT_EQ(waiter.waits.size(), 3u);
    EXPECT_STREQ(g_szFilePropPath, "C:\\Windows\\notepad.exe");
  });
}

TEST_F(TaskMgr, SortKeepsItsColumnThroughReloadsAndTheSelectionFollowsThePid) {
  Answer(kSystem + kAgent + kNote);
  Run([&](CTaskManager& d) {
    ASSERT_TRUE(uitest::ClickListHeader(&List(d), 1));  // PID as numbers: 4, 77, 900
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"4", "77", "900"}));
    ASSERT_TRUE(uitest::ClickListHeader(&List(d), 1));
    // A second click on the same header reverses the order.
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"900", "77", "4"}));
    ASSERT_TRUE(uitest::ClickListHeader(&List(d), 4));  // command line: not sorted
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"900", "77", "4"}));
    ASSERT_TRUE(uitest::ClickListHeader(&List(d), 9));  // dates: 10 AM, 10 AM, 10 PM
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"4", "900", "77"}));
    // A user picks notepad; a reload keeps the sort and the pick.
    ASSERT_TRUE(uitest::ClickListItem(&List(d), 2));
    EXPECT_EQ(d.RememberedPid(), "77");
    // The first entry of the reload, new.exe, has the earliest date. The date sort, still in
    // force, puts PID 12 first, and notepad, still picked, moves to row 2.
    Answer("12#new.exe#C:\\n.exe#-#1 K#01/01/2020 10:00:00 AM#-#-#-#u\r\n" + kNote + kSystem + kTail);
    d.LoadList();
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"12", "4", "77"}));
    EXPECT_EQ(List(d).GetSelectionMark(), 2);
    EXPECT_TRUE(List(d).GetItemState(2, LVIS_SELECTED));
    // Gone from the next list: nothing selected.
    Answer(kSystem + kTail);
    d.LoadList();
    // PID 77 is gone, so no row is selected after this reload.
    EXPECT_EQ(List(d).GetSelectedCount(), 0u);
  });
}

TEST_F(TaskMgr, OldAnswersAndBrokenTails) {
  Answer(kSystem + kNote);  // no separator
  Run([&](CTaskManager& d) {
    // Without a separator the blocked count is 0 and the blocked file is written empty.
    EXPECT_EQ(Text(d, CTaskManager::kBlocked), "Blocked Processes : 0");
    EXPECT_EQ(hub.read(DataFile("BlockedProcesses.txt")), "");
    // The line holding '#' stops the tail: only ok.exe is kept, later.exe is dropped, and the
    // format error is logged.
    Answer(kSystem + "$HVSEP$\r\nok.exe\r\nnot#a#name\r\nlater.exe\r\n");
    d.LoadList();
    EXPECT_EQ(hub.read(DataFile("BlockedProcesses.txt")), "ok.exe\r\n");
    EXPECT_NE(hub.log().find("Wrong prl file format"), std::string::npos);
    // No answer at all: the list stays as it is.
    std::remove(hub.root.hostPath(prl()).c_str());
    d.LoadList();
    // The single row from the last good load stays.
    EXPECT_EQ(List(d).GetItemCount(), 1);
    EXPECT_NE(hub.log().find("file not available"), std::string::npos);
  });
}

TEST_F(TaskMgr, TheOpenerNeedsAMarkedPc) {
  // With no mark, OnTaskManager writes no settings file and logs the refusal.
  hub.dlg.m_lstClients.SetSelectionMark(-1);
  hub.dlg.OnTaskManager();
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKey)));
  EXPECT_NE(hub.log().find("Remote request: no PC marked"), std::string::npos);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  bool opened = false;
  uitest::OnNextModal([&](CWnd* d) {
    opened = true;
    static_cast<CDialog*>(d)->EndDialog(IDCANCEL);
  });
  hub.dlg.OnTaskManager();
  EXPECT_TRUE(opened);
  // Opening for the marked row wrote the list order.
  EXPECT_EQ(process(), "LIST$$-1L");
}

}  // namespace
