// The directory browser as a user meets it: the cached start, fetches and
// their refusals, the ".." row through sorts and filters, time-outs, the
// parent fetch, closing mid-fetch, folder properties and the log fetch.
#include <gtest/gtest.h>

#include <chrono>

#include "remote/dirbrowser.h"
#include "resources/menus.h"
#include "ui/clipboard.h"
#include "tests/remote/remote_hub.h"
#include "tests/remote/shot.h"
#include "tests/support/fake_agent.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kKey = "KEYREMOTE001";
constexpr const char* kIp = "127.0.4.1";

std::string DirAnswer(const std::string& path, const std::string& status, const std::string& entries,
                      const std::string& drives = "C:\\3,D:\\3,E:\\1") {
  return "Drives=" + drives + "\r\nVolume=SYSTEM\r\nTotal=100 GB\r\nFree=40 GB\r\nPath=" + path + "\r\nStatus=" + status +
         "\r\n" + entries;
}

const char* kWindowsEntries =
    "System32|D|0|01/02/2020 10:00:00 AM|05/06/2021 12:30:00 PM|----\r\n"
    "notepad.exe|F|2097152|01/02/2020 09:00:00 AM|05/06/2021 12:30:00 AM|-A--\r\n"
    "big.dat|F|3221225472|01/02/2020 09:00:00 PM|05/06/2021 01:00:00 AM|RA--\r\n"
    "Alpha|D|0|01/01/2019 10:00:00 AM|01/01/2019 10:00:00 AM|----\r\n";

class Browser : public ::testing::Test {
 protected:
  FakeAgent agent;
  RemoteHub hub;
  CountingWaiter waiter;
  CRemotePc pc;
  CDirectoryBrowser* dlg = nullptr;

  void SetUp() override {
    hub.markRow(kKey, kIp, "PC-ONE", "Windows 10");
    hub.root.writeFile(DataFile("TQSTATUS\\KEYREMOTE001.stat"), "[status]\r\ndrivelist=A:\\,C:\\,D:\\\r\n");
    hub.root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    ASSERT_TRUE(TakeMarkedPc(&pc));
  }
  void TearDown() override { delete dlg; }

  std::string dirFile() const { return DataFile("TQDIR\\KEYREMOTE001.dir"); }
  std::string requested(const char* key) const {
    return ProfileValue("data", key, PushHub::settingsFile(kKey));
  }
  // The agent answers at the n-th poll of every request.
  void AnswerWith(const std::string& file, std::function<std::string()> text, int n = 2) {
    waiter.waits.clear();
    waiter.onWait = [=, this](int i) {
      if (i == n) hub.root.writeFile(file, text());
    };
  }
  void Open() {
    dlg = new CDirectoryBrowser(pc);
    ASSERT_TRUE(dlg->Create(CDirectoryBrowser::IDD, nullptr));
    dlg->ShowWindow(SW_SHOWNORMAL);
    Settle();
  }
  // Until the fetch has come back to the dialog.
  void Settle() {
    for (int i = 0; i < 500 && dlg->IsBusy(); ++i) uitest::Pump(5);
    uitest::Pump(5);
    ASSERT_FALSE(dlg->IsBusy());
  }
  CListCtrl& list() { return *static_cast<CListCtrl*>(dlg->GetDlgItem(CDirectoryBrowser::kList)); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int r = 0; r < list().GetItemCount(); ++r) out.emplace_back(list().GetItemText(r, 0));
    return out;
  }
  std::string text(int id) {
    CString s;
    dlg->GetDlgItemText(id, s);
    return static_cast<const char*>(s);
  }
  int rowOf(const char* name) {
    for (int r = 0; r < list().GetItemCount(); ++r)
      if (std::string(list().GetItemText(r, 0)) == name) return r;
    return -1;
  }
};

TEST_F(Browser, StartsFromTheCachedListingWithoutARequest) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "System32", "notepad.exe", "big.dat", "Alpha"}));
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "C:\\Windows");
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKey)));
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_FALSE(dlg->GetDlgItem(CDirectoryBrowser::kBusy)->IsWindowVisible());
  CString title;
  dlg->GetWindowText(title);
  EXPECT_STREQ(title, "Directory Browser : PC-ONE (127.0.4.1) - Windows 10");
  EXPECT_EQ(text(CDirectoryBrowser::kSpace), "40 GB free of 100 GB [60% Used]");
  EXPECT_EQ(text(CDirectoryBrowser::kVolume), "SYSTEM (C:)");
  EXPECT_EQ(text(CDirectoryBrowser::kRemovable), "Removable Media : E:(USB)");
  EXPECT_EQ(list().GetItemText(2, 2), CString("2.00 MB"));
  EXPECT_EQ(list().GetItemText(1, 2), CString(""));
  SaveShot(dlg, "dirbrowser");
}

TEST_F(Browser, FetchesTheRootAtStartAndListsWhatTheAgentSays) {
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\", "OK", kWindowsEntries); }, 3);
  Open();
  EXPECT_EQ(requested("Dir"), "C:\\");
  EXPECT_EQ(waiter.waits, (std::vector<DWORD>{100, 100, 100, 2000}));
  // A drive root has no ".." row; the path edit keeps what was asked.
  EXPECT_EQ(names(), (std::vector<std::string>{"System32", "notepad.exe", "big.dat", "Alpha"}));
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "C:");
  EXPECT_EQ(std::string(g_szFilePropPath), "C:\\");
  // The drive combo: the status file first, then the answer's drives.
  CComboBox* drives = static_cast<CComboBox*>(dlg->GetDlgItem(CDirectoryBrowser::kDrive));
  EXPECT_EQ(drives->GetCount(), 3);
  EXPECT_EQ(drives->GetCurSel(), 0);
  EXPECT_TRUE(agent.waitFor(1, 3000));
  EXPECT_EQ(agent.texts()[0], "GSUI");
}

TEST_F(Browser, WithoutADriveListTheDriveOnShowIsChosen) {
  std::remove(hub.root.hostPath(DataFile("TQSTATUS\\KEYREMOTE001.stat")).c_str());
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\", "OK", kWindowsEntries, "C:\\3,D:\\3"); });
  Open();
  auto* drives = static_cast<CComboBox*>(dlg->GetDlgItem(CDirectoryBrowser::kDrive));
  EXPECT_EQ(drives->GetCount(), 2);
  EXPECT_EQ(drives->GetCurSel(), 0);
}

TEST_F(Browser, RefusesPathsWithoutADriveAndASecondFetch) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  dlg->StartFetch("Windows");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please enter valid path"}));
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "");
  EXPECT_NE(hub.log().find("Invalid Path"), std::string::npos);
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKey)));
  // A path too long to keep whole is refused, not cut to another folder.
  hub.script.clear();
  dlg->StartFetch(("C:\\" + std::string(520, 'x')).c_str());
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please enter valid path"}));
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKey)));

  // A fetch in flight: the second is dropped with a log line only. The
  // agent never answers; the poll is held at its first wait meanwhile.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  waiter.onWait = [&](int) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
  };
  dlg->StartFetch("C:\\Temp");
  EXPECT_TRUE(dlg->IsBusy());
  EXPECT_FALSE(dlg->GetDlgItem(CDirectoryBrowser::kPathEdit)->IsWindowEnabled());
  EXPECT_EQ(text(CDirectoryBrowser::kWaitText), "Please wait, fetching directory list...");
  dlg->StartFetch("C:\\Other");
  EXPECT_NE(hub.log().find("Another dir processing..."), std::string::npos);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  Settle();
  EXPECT_EQ(requested("Dir"), "C:\\Temp");
  EXPECT_TRUE(dlg->GetDlgItem(CDirectoryBrowser::kPathEdit)->IsWindowEnabled());
}

TEST_F(Browser, TheParentRowIsKnownByNameAfterSortAndFilter) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  dlg->SortByColumn(0);  // ascending
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "Alpha", "big.dat", "notepad.exe", "System32"}));
  dlg->SortByColumn(0);  // descending
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "System32", "notepad.exe", "big.dat", "Alpha"}));
  dlg->SetDlgItemText(CDirectoryBrowser::kFilterEdit, "a");
  dlg->ApplyFilter();
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "notepad.exe", "big.dat", "Alpha"}));
  dlg->SetDlgItemText(CDirectoryBrowser::kFilterEdit, "zzz");
  dlg->ApplyFilter();
  EXPECT_EQ(names(), (std::vector<std::string>{".."}));
  // ".." goes up to the drive root.
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\", "OK", kWindowsEntries); });
  dlg->OpenRow(0);
  Settle();
  EXPECT_EQ(requested("Dir"), "C:\\");
  EXPECT_EQ(rowOf(".."), -1);
  // A folder goes in.
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\Alpha", "OK", "x.txt|F|1|||\r\n"); });
  dlg->OpenRow(rowOf("Alpha"));
  Settle();
  EXPECT_EQ(requested("Dir"), "C:\\Alpha");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "x.txt"}));
  // A file does nothing.
  waiter.waits.clear();
  dlg->OpenRow(1);
  EXPECT_FALSE(dlg->IsBusy());
  EXPECT_TRUE(waiter.waits.empty());
}

TEST_F(Browser, SortsByEachColumnBothWays) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  const struct {
    int col;
    std::vector<std::string> ascending;
  } cases[] = {
      {2, {"System32", "Alpha", "notepad.exe", "big.dat"}},            // 0, 0, 2 MB, 3 GB
      {3, {"Alpha", "notepad.exe", "System32", "big.dat"}},            // 9 AM, 10 AM, 9 PM
      {4, {"Alpha", "notepad.exe", "big.dat", "System32"}},            // 12:30 AM, 1 AM, 12:30 PM
      {5, {"System32", "Alpha", "notepad.exe", "big.dat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    dlg->SortByColumn(c.col);
    std::vector<std::string> want = {".."};
    want.insert(want.end(), c.ascending.begin(), c.ascending.end());
    EXPECT_EQ(names(), want);
    dlg->SortByColumn(c.col);
    std::vector<std::string> down = {".."};
    down.insert(down.end(), c.ascending.rbegin(), c.ascending.rend());
    if (c.col == 2 || c.col == 5) {
      // Equal keys keep their order: compare the distinct part only.
      EXPECT_EQ(names().back(), c.ascending.front() == "System32" ? "Alpha" : c.ascending.front());
      EXPECT_EQ(names()[1], c.ascending.back());
    } else {
      EXPECT_EQ(names(), down);
    }
  }
  // Whole texts survive the sort, long names included.
  const std::string longName(300, 'L');
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", std::string(kWindowsEntries) + longName + "|F|5|a|b|c\r\n"));
  dlg->ShowCachedListing();
  dlg->SortByColumn(0);
  EXPECT_NE(rowOf(longName.c_str()), -1);
  EXPECT_EQ(list().GetItemText(rowOf("big.dat"), 5), CString("RA--"));
  EXPECT_EQ(list().GetItemText(rowOf("big.dat"), 3), CString("01/02/2020 09:00:00 PM"));
}

TEST_F(Browser, TimeOutAndStatusAnswers) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  // No answer: the message, then the path edit falls back.
  waiter.onWait = nullptr;
  dlg->StartFetch("C:\\Windows\\Temp");
  Settle();
  EXPECT_EQ(waiter.waits.size(), 150u);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Failed to get directory list"}));
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "C:\\Windows");
  hub.script.clear();
  dlg->StartFetch("C:\\");
  Settle();
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "");
  EXPECT_EQ(static_cast<CComboBox*>(dlg->GetDlgItem(CDirectoryBrowser::kDrive))->GetCurSel(), -1);

  // Access denied: the list stays, the edit is cut back.
  hub.script.clear();
  dlg->SetDlgItemText(CDirectoryBrowser::kPathEdit, "C:\\Secret\\Inner");
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\Secret\\Inner", "ERROR_ACCESS_DENIED", ""); });
  dlg->StartFetch("C:\\Secret\\Inner");
  Settle();
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Access is denied."}));
  EXPECT_EQ(text(CDirectoryBrowser::kPathEdit), "C:\\Secret");
  EXPECT_EQ(rowOf("notepad.exe") >= 0, true);

  // Path not found: the parent is fetched once the first fetch is done.
  hub.script.clear();
  int answers = 0;
  waiter.onWait = [&](int) {
    if (!hub.root.exists(dirFile())) {
      ++answers;
      hub.root.writeFile(dirFile(), answers == 1 ? DirAnswer("C:\\Gone\\Deeper", "ERROR_PATH_NOT_FOUND", "")
                                                 : DirAnswer("C:\\Gone", "OK", "left.txt|F|1|||\r\n"));
    }
  };
  dlg->StartFetch("C:\\Gone\\Deeper");
  Settle();
  Settle();
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Invalid Path"}));
  EXPECT_EQ(requested("Dir"), "C:\\Gone");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "left.txt"}));

  hub.script.clear();
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\X", "ERROR_SHARING", ""); });
  dlg->StartFetch("C:\\X");
  Settle();
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"ERROR_SHARING"}));
}

TEST_F(Browser, FolderAndFilePropertiesComeFromTheirAnswers) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  list().SetSelectionMark(rowOf("System32"));
  AnswerWith(DataFile("TQDIR\\KEYREMOTE001.dpr"),
             [] { return std::string("Path=C:\\Windows\\System32\r\nSize=4 GB\r\nFiles=3000\r\nFolders=120\r\n"); });
  dlg->OnMenuProperties();
  Settle();
  EXPECT_EQ(requested("DirProp"), "C:\\Windows\\System32");
  EXPECT_EQ(waiter.waits, std::vector<DWORD>(2, 100));
  EXPECT_EQ(text(CDirectoryBrowser::kSummary), "Size = 4 GB, Files = 3000, Folders = 120");
  EXPECT_EQ(text(CDirectoryBrowser::kPropPath), "C:\\Windows\\System32");
  EXPECT_EQ(list().GetItemText(rowOf("System32"), 2), CString("4 GB"));

  // A file: the properties dialog opens on the answer.
  waiter.waits.clear();
  list().SetSelectionMark(rowOf("notepad.exe"));
  AnswerWith(DataFile("TQDIR\\KEYREMOTE001.fpr"), [] { return std::string("[DATA]\r\nFileSize=10\r\n"); });
  bool opened = false;
  uitest::OnNextModal([&](CWnd* d) {
    CString title;
    d->GetWindowText(title);
    opened = title == CString("File Properties : notepad.exe");
    static_cast<CDialog*>(d)->EndDialog(IDOK);
  });
  dlg->OnMenuProperties();
  Settle();
  uitest::OnNextModal(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(requested("FileProp"), "C:\\Windows\\notepad.exe");
  EXPECT_EQ(waiter.waits, std::vector<DWORD>(2, 200));
  EXPECT_STREQ(g_szFilePropPath, "C:\\Windows\\notepad.exe");
}

TEST_F(Browser, EnterKeyPaths) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  const struct {
    const char* typed;
    const char* message;   // nullptr: fetched
    const char* fetched;
  } cases[] = {
      {"", "Please enter directory path...", nullptr},
      {"q:\\x", "Please enter valid directory path...", nullptr},
      {"d:\\data", nullptr, "D:\\DATA"},
      {"c:", nullptr, "C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    hub.script.clear();
    AnswerWith(dirFile(), [] { return DirAnswer("C:\\", "OK", ""); });
    dlg->SetDlgItemText(CDirectoryBrowser::kPathEdit, c.typed);
    dlg->GetDlgItem(CDirectoryBrowser::kPathEdit)->SetFocus();
    dlg->OnOK();
    Settle();
    if (c.message) {
      EXPECT_EQ(hub.script.texts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(hub.script.texts().empty());
      EXPECT_EQ(requested("Dir"), c.fetched);
    }
  }
}

TEST_F(Browser, BackspaceEditsInEditBoxesAndGoesUpElsewhere) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  Open();
  dlg->SetDlgItemText(CDirectoryBrowser::kFilterEdit, "abc");
  static_cast<CEdit*>(dlg->GetDlgItem(CDirectoryBrowser::kFilterEdit))->SetSel(3, 3);  // caret after the text
  ASSERT_TRUE(uitest::PressKey(dlg, VK_BACK, CDirectoryBrowser::kFilterEdit));
  Settle();
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKey)));
  EXPECT_EQ(text(CDirectoryBrowser::kFilterEdit), "ab");
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\", "OK", ""); });
  ASSERT_TRUE(uitest::PressKey(dlg, VK_BACK, CDirectoryBrowser::kList));
  Settle();
  EXPECT_EQ(requested("Dir"), "C:\\");
}

TEST(LogFetchPlan, ValuesAndNames) {
  const struct {
    const char* folder;
    const char* file;
    const char* value;
    const char* name;
  } cases[] = {
      {"C:\\QK\\Logs", "a.log", "1$\\Logs\\a.log", "1$_Logs_a.log"},
      {"C:\\QK", "HVUPDCLI.Log", "1$HVUPDCLI.Log", "1$HVUPDCLI.Log"},
      {"c:\\qk\\deep\\er", "b.log", "1$\\deep\\er\\b.log", "1$_deep_er_b.log"},
      {"C:\\ProgramData\\Halvorn\\Logs", "c.log", "2$\\Logs\\c.log", "2$_Logs_c.log"},
      {"C:\\ProgramData\\Halvorn", "d.log", "2$d.log", "2$d.log"},
      {"C:\\Program Files\\Halvorn Agent\\Logs", "e.log", "3$\\Logs\\e.log", "3$_Logs_e.log"},
      {"C:\\Program Files\\Halvorn", "f.log", "3$f.log", "3$f.log"},         // nothing after the name
      {"C:\\Program Files\\Halvorn\\ab", "g.log", "3$g.log", "3$g.log"},    // shorter than six
      {"C:\\Program Files\\HALVORN Agent/x/y", "h.log", "3$/x/y\\h.log", "3$_x_y_h.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    LogFetchPlan plan;
    EXPECT_TRUE(PlanLogFetch(c.folder, c.file, &plan));
    EXPECT_EQ(plan.value, c.value);
    EXPECT_EQ(plan.answerName, c.name);
  }
  // Without "\Halvorn" the whole folder is the part: a drive colon would
  // name a stream, not a file of the folder.
  LogFetchPlan plan;
  EXPECT_FALSE(PlanLogFetch("D:\\Data", "x.log", &plan));
  EXPECT_EQ(plan.value, "3$D:\\Data\\x.log");
  EXPECT_FALSE(PlanLogFetch("C:\\QK", "..", &plan));
  for (const char* name : {"a\" x.log", "x*.log", "x?.log", "x<.log", "x>.log", "x|.log"})
    EXPECT_FALSE(PlanLogFetch("C:\\QK", name, &plan)) << name;
  EXPECT_FALSE(PlanLogFetch("C:\\QK\\a\"b", "x.log", &plan));
}

TEST_F(Browser, FetchLogOpensTheCopyAsOneArgument) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\QK\\My Logs", "OK", "run.log|F|10|||\r\nsub|D|0|||\r\n"));
  const std::string record = hub.root.root() + "/processes.txt";
  setenv("CORVANE_RECORD_PROCESSES", record.c_str(), 1);
  Open();
  EXPECT_TRUE(dlg->OffersFetchLog(rowOf("run.log")));
  EXPECT_FALSE(dlg->OffersFetchLog(rowOf("sub")));
  EXPECT_FALSE(dlg->OffersFetchLog(rowOf("..")));
  list().SetSelectionMark(rowOf("run.log"));
  const std::string answer = DataFile("FETCHED_LOG\\KEYREMOTE001_1$_My Logs_run.log");
  AnswerWith(answer, [] { return std::string("log text"); }, 4);
  dlg->OnMenuFetchLog();
  unsetenv("CORVANE_RECORD_PROCESSES");
  EXPECT_EQ(requested("FetchLog"), "1$\\My Logs\\run.log");
  EXPECT_EQ(waiter.waits, std::vector<DWORD>(4, 100));
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_EQ(hub.read(record),
            "\"C:\\Windows\\system32\\notepad.exe\" \"C:\\ProgramData\\Halvorn\\FETCHED_LOG\\KEYREMOTE001_1$_My Logs_run.log\"\n");
  // A second fetch finds the earlier copy at once.
  waiter.waits.clear();
  waiter.onWait = nullptr;
  dlg->OnMenuFetchLog();
  EXPECT_EQ(waiter.waits.size(), 1u);
  // None: the message.
  std::remove(hub.root.hostPath(answer).c_str());
  dlg->OnMenuFetchLog();
  EXPECT_EQ(hub.script.texts(), std::vector<std::string>{"Failed to get log"});
}

TEST_F(Browser, RowMenuOffersWhatTheRowAllows) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Program Files\\Halvorn", "OK", "run.log|F|10|||\r\nsub|D|0|||\r\n"));
  Open();
  using namespace corvane::res;
  const struct {
    const char* row;
    std::vector<UINT> ids;  // empty: no menu
  } cases[] = {
      {"..", {}},
      {"sub", {ID_DIR_PROPERTIES, ID_DIR_COPY_FILE_NAME}},
      {"run.log", {ID_DIR_PROPERTIES, ID_DIR_FETCH_LOG, ID_DIR_COPY_FILE_NAME}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    uitest::ClearPoppedMenus();
    ASSERT_TRUE(uitest::RightClickListItem(&list(), rowOf(c.row)));
    uitest::Pump(10);
    auto menus = uitest::PoppedMenus();
    if (c.ids.empty()) {
      EXPECT_TRUE(menus.empty());
    } else {
      ASSERT_EQ(menus.size(), 1u);
      EXPECT_EQ(menus[0].Ids(), c.ids);
    }
  }
  // Copy File Name puts the name on the clipboard.
  uitest::PickMenuItem(ID_DIR_COPY_FILE_NAME);
  ASSERT_TRUE(uitest::RightClickListItem(&list(), rowOf("run.log")));
  uitest::Pump(20);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE mem = GetClipboardData(CF_TEXT);
  ASSERT_NE(mem, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(mem)), "run.log");
  GlobalUnlock(mem);
  CloseClipboard();
  // A file outside the product's folders gets no "Fetch Log".
  AnswerWith(dirFile(), [] { return DirAnswer("C:\\Users", "OK", "x.log|F|10|||\r\n"); });
  dlg->StartFetch("C:\\Users");
  Settle();
  uitest::ClearPoppedMenus();
  ASSERT_TRUE(uitest::RightClickListItem(&list(), rowOf("x.log")));
  uitest::Pump(10);
  ASSERT_EQ(uitest::PoppedMenus().size(), 1u);
  EXPECT_EQ(uitest::PoppedMenus()[0].Find(ID_DIR_FETCH_LOG), -1);
}

TEST_F(Browser, TheOpenerNeedsAMarkedPcAndReplacesTheWindow) {
  hub.root.writeFile(dirFile(), DirAnswer("C:\\Windows", "OK", kWindowsEntries));
  hub.dlg.m_lstClients.SetSelectionMark(-1);
  hub.dlg.OnDirectoryBrowser();
  EXPECT_EQ(hub.dlg.m_pDirBrowser, nullptr);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  hub.dlg.OnDirectoryBrowser();
  ASSERT_NE(hub.dlg.m_pDirBrowser, nullptr);
  CDirectoryBrowser* first = hub.dlg.m_pDirBrowser;
  EXPECT_TRUE(first->IsWindowVisible());
  hub.dlg.OnDirectoryBrowser();
  EXPECT_NE(hub.dlg.m_pDirBrowser, nullptr);
  EXPECT_TRUE(hub.dlg.m_pDirBrowser->IsWindowVisible());
  delete hub.dlg.m_pDirBrowser;
  hub.dlg.m_pDirBrowser = nullptr;
}

// Real time: a close while the request waits ends the wait at once and
// nothing comes back to the gone dialog.
TEST(BrowserClose, ClosingMidFetchStopsTheWait) {
  FakeAgent agent;
  RemoteHub hub;
  hub.markRow(kKey, kIp);
  hub.root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
  CRemotePc pc;
  ASSERT_TRUE(TakeMarkedPc(&pc));
  auto* dlg = new CDirectoryBrowser(pc);
  ASSERT_TRUE(dlg->Create(CDirectoryBrowser::IDD, nullptr));
  EXPECT_TRUE(dlg->IsBusy());  // fetching "C:\" for 15 s
  uitest::Pump(100);
  const auto start = std::chrono::steady_clock::now();
  dlg->OnCancel();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_FALSE(dlg->IsWindow());
  delete dlg;
  uitest::Pump(50);
  EXPECT_NE(hub.log().find("Dir Browser exit"), std::string::npos);
}

}  // namespace
