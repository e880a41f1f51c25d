// Companion programs: what each is started with, the wait of the backup
// tool, the traffic monitor's dates and list file, the ping's address,
// missing programs, and paths that must not be shortened or cut.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "services/companions.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/services/push_hub.h"
#include "tests/support/companion.h"
#include "tests/support/test_clock.h"

using corvane::test::CompanionStart;
using corvane::test::MessageEntry;
using corvane::test::PushHub;
using corvane::test::ReadCompanionLog;

namespace corvane::test {
// Checks how the main window starts its companion programs and shell opens: the program, folder
// and arguments each one gets, the quoting and address checks in front of them, the log lines and
// messages on success and on failure, and the traffic monitor's list file. Starts are read back
// with ReadCompanionLog. Shell opens go to the file named by CORVANE_RECORD_SHELL, which each
// fixture sets in SetUp and clears in TearDown. Companions calls handlers on a PushHub dialog
// directly, while RunningConsole runs the real main dialog. PrintTo lets gtest print a start as
// name|folder|args when a comparison fails.
void PrintTo(const CompanionStart& s, std::ostream* os) {
  *os << s.name << "|" << s.folder;
  for (const auto& a : s.args) *os << "|" << a;
}
}  // namespace corvane::test

namespace {

const std::string kTools = "C:\\Program Files\\Halvorn";

class Companions : public ::testing::Test {
 protected:
  PushHub hub;
  std::string shellRecord;

  void SetUp() override {
    // Shell opens are recorded here as 'verb|target|parameters' lines, which Shell reads back.
    shellRecord = hub.root.root() + "/shell.txt";
    setenv("CORVANE_RECORD_SHELL", shellRecord.c_str(), 1);
  }
  void TearDown() override { unsetenv("CORVANE_RECORD_SHELL"); }

  // Column 2 holds the host name and column 34 the network usage.
  int addRow(const char* key, const char* ip, const char* host, const char* netUsage = "") {
    int row = hub.addRow(key, ip, false);
    hub.dlg.m_lstClients.SetItemText(row, 2, host);
    hub.dlg.m_lstClients.SetItemText(row, 34, netUsage);
    return row;
  }
  std::vector<std::string> Shell() {
    std::vector<std::string> lines;
    std::ifstream in(shellRecord);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Waits for n starts in the stand-ins' log (the traffic monitor is not
  // waited for).
  std::vector<CompanionStart> Starts(size_t n) {
    for (int i = 0; i < 300 && ReadCompanionLog().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadCompanionLog();
  }
};

TEST(CompanionArguments, QuoteAndAddress) {
  const struct {
    const char *in, *out;
  } quotes[] = {
      {"KEY$01_02_2024$host", "KEY$01_02_2024$host"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b c", "\"a\\\\\\\"b c\""},
      {"dir\\ x\\", "\"dir\\ x\\\\\""},
  };
  for (const auto& q : quotes) EXPECT_EQ(QuoteArgument(q.in), q.out) << q.in;
  // An address must be exactly four decimal parts from 0 to 255, with no leading zero, no empty
  // part, and nothing around it, not a newline and not an option such as -t.
  const struct {
    const char* text;
    bool ok;
  } addresses[] = {{"127.0.0.1", true},   {"255.255.255.255", true}, {"127.0.0", false}, {"127.0.0.1.5", false},
                   {"127.0.0.256", false}, {"127.0.0.1 -t", false},   {"", false},        {"1..2.3", false},
                   {"0127.0.0.1", false},  {"127.0.0.1\n", false}};
  for (const auto& a : addresses) EXPECT_EQ(IsDottedIPv4(a.text) != FALSE, a.ok) << a.text;
}

TEST_F(Companions, EachProgramGetsItsArguments) {
  corvane::test::InstallCompanions();
  corvane::test::PinnedClock clock(2026, 12, 12, 10, 0);
  addRow("KEYAAAAAAA01", "127.0.30.1", "alpha", "12 MB");
  addRow("KEYBBBBBBB02", "127.0.30.2", "two words \"q\"", "3 MB");
  // The second row is marked. The updates tool gets its key. The traffic monitor gets key, today
  // as dd_mm_yyyy and host joined by '$' as one argument, even though the host holds blanks and
  // quotes.
  hub.dlg.m_lstClients.SetSelectionMark(1);
  hub.dlg.OnDataBackupNow();
  hub.dlg.OnSupport();
  hub.dlg.OnWindowsUpdatesTool();
  hub.dlg.OnTrafficMonitor();
  Starts(4);  // the traffic monitor is not waited for: let it log before the scanner
  ASSERT_TRUE(RunLanPortScanner("127.0.5"));
  auto starts = Starts(5);
  EXPECT_EQ(starts, (std::vector<CompanionStart>{
                        {"DIVIRERI.exe", kTools, {"/BACKUPNOW"}},
                        {"DUVORire.exe", kTools, {}},
                        {"VUDezADI.exe", kTools, {"KEYBBBBBBB02"}},
                        {"Vantrel.exe", kTools, {"KEYBBBBBBB02$12_12_2026$two words \"q\""}},
                        {"check445_KDS.EXE", kTools + "\\FASTSCAN", {"127.0.5"}},
                    }));
  // A scan leaves its result file at LanScanResultPath for the prefix, and the scanner starts from
  // the FASTSCAN subfolder.
  EXPECT_TRUE(hub.root.exists(LanScanResultPath("127.0.5")));
  const std::string log = hub.log();
  EXPECT_NE(log.find("shell to DIVIRERI"), std::string::npos);
  EXPECT_NE(log.find("In call to Vantrel\r\nOut call to Vantrel"), std::string::npos);
  // No message was shown during any of these starts.
  EXPECT_TRUE(hub.script.entries().empty());
}

TEST_F(Companions, BackupLineOnlyAfterTheToolEnded) {
  const std::string tool = kTools + "\\DIVIRERI.exe";
  corvane::test::InstallCompanion(tool);
  // The tool sleeps 400 ms. OnDataBackupNow returning no sooner shows it waits for the tool to end
  // before logging.
  corvane::test::SetCompanionControl(tool, "sleep=400\n");
  const auto start = std::chrono::steady_clock::now();
  hub.dlg.OnDataBackupNow();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_NE(hub.log().find("shell to DIVIRERI"), std::string::npos);
}

// The traffic monitor and the controls of the running main window.
class RunningConsole : public ::testing::Test {
 protected:
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script{root.root()};
  CCorvaneDlg dlg;
  std::string shellRecord;

  void SetUp() override {
    shellRecord = root.root() + "/shell.txt";
    setenv("CORVANE_RECORD_SHELL", shellRecord.c_str(), 1);
  }
  void TearDown() override { unsetenv("CORVANE_RECORD_SHELL"); }

  // Inserts with image 2 and fills the IP, host, key and usage columns directly on the running
  // dialog's list.
  int addRow(const char* key, const char* host, const char* netUsage) {
    CListCtrl& list = dlg.m_lstClients;
    int row = list.InsertItem(list.GetItemCount(), "1", 2);
    list.SetItemText(row, 1, "127.0.31.1");
    list.SetItemText(row, 2, host);
    list.SetItemText(row, 3, key);
    list.SetItemText(row, 34, netUsage);
    return row;
  }
  std::vector<CompanionStart> Starts(size_t n) {
    for (int i = 0; i < 300 && ReadCompanionLog().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadCompanionLog();
  }
};

TEST_F(RunningConsole, TrafficDatesAndListFile) {
  corvane::test::InstallCompanion(kTools + "\\Vantrel.exe");
  corvane::test::PinnedClock clock(2026, 3, 4, 10, 0);
  const std::string list = std::string(corvane::test::kDataDir) + "\\VantrelList.ini";
  root.writeFile(list, "[PC]\r\nolder=KEYOLDOLDOLD\r\n");
  // RunMainDialog runs the dialog and calls the lambda while it runs; the list file is checked
  // after the dialog closes.
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg&) {
    dlg.m_lstClients.DeleteAllItems();
    addRow("KEYAAAAAAA01", "alpha", "1 MB");
    addRow("KEYBBBBBBB02", "beta", "");
    addRow("KEYCCCCCCC03", "bad=name", "2 MB");
    dlg.m_lstClients.SetSelectionMark(0);
    CComboBox& dates = dlg.m_cmbTrafficDate;
    // The "Hourly" list holds hours; the "Daily" one dates.
    const struct {
      std::vector<const char*> items;
      int sel;
      const char* arg;
    } cases[] = {
        {{"Select", "2026-02-27", "2026-02-28"}, 2, "KEYAAAAAAA01$2026_02_28$alpha"},
        {{"Select", "2026-02-27"}, 0, "KEYAAAAAAA01$04_03_2026$alpha"},
        {{"Select", "10:00", "11:00"}, 1, "KEYAAAAAAA01$04_03_2026$alpha"},
    };
    // A Daily date is passed year first, with dashes turned into underscores. 'Select' at index 0,
    // or an hour from the Hourly list, passes today as 04_03_2026.
    std::vector<CompanionStart> expected;
    for (const auto& c : cases) {
      dates.ResetContent();
      for (const char* item : c.items) dates.AddString(item);
      dates.SetCurSel(c.sel);
      dlg.OnTrafficMonitor();
      expected.push_back({"Vantrel.exe", kTools, {c.arg}});
      // Each start is awaited before the next, so the log holds them in order.
      EXPECT_EQ(Starts(expected.size()), expected);
    }
    // No marked row: key and host are empty.
    dlg.m_lstClients.SetSelectionMark(-1);
    dates.SetCurSel(0);
    dlg.OnTrafficMonitor();
    expected.push_back({"Vantrel.exe", kTools, {"$04_03_2026$"}});
    EXPECT_EQ(Starts(expected.size()), expected);
  });
  // The list file keeps its older entry and gains host=key for alpha. beta, with empty usage, and
  // the host holding '=' add nothing.
  char value[64];
  GetPrivateProfileStringA("PC", "alpha", "", value, sizeof value, list.c_str());
  EXPECT_STREQ(value, "KEYAAAAAAA01");
  GetPrivateProfileStringA("PC", "older", "", value, sizeof value, list.c_str());
  EXPECT_STREQ(value, "KEYOLDOLDOLD");
  GetPrivateProfileStringA("PC", "beta", "<none>", value, sizeof value, list.c_str());
  EXPECT_STREQ(value, "<none>");
  EXPECT_EQ(root.readFile(list).find("bad"), std::string::npos);
}

TEST_F(RunningConsole, ControlsReachTheirHandlers) {
  corvane::test::InstallCompanions();
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // Together these four controls start the backup and support tools and open the site and help
    // pages. The first two show up as starts, the other two as shell opens.
    for (int id : {1051, 1028, 1041, 1147}) EXPECT_TRUE(corvane::ui::test::Click(&d, id)) << id;
  });
  EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{{"DIVIRERI.exe", kTools, {"/BACKUPNOW"}},
                                                             {"DUVORire.exe", kTools, {}}}));
  std::vector<std::string> lines;
  std::ifstream in(shellRecord);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"open|http://halvorn.example/|", "open|https://halvorn.example/help|"}));
}

TEST_F(Companions, PingOnlyToAnAddress) {
  addRow("KEYAAAAAAA01", "127.0.32.1", "alpha");
  // A host field with ping options after the address is refused and logged before any shell open.
  // The plain address is pinged with -n 5.
  addRow("KEYBBBBBBB02", "127.0.32.2 -t -l 65500", "beta");
  hub.dlg.m_lstClients.SetSelectionMark(1);
  hub.dlg.OnCheckConnectivity();
  EXPECT_TRUE(Shell().empty());
  EXPECT_NE(hub.log().find("Check Connectivity: not an address"), std::string::npos);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  hub.dlg.OnCheckConnectivity();
  hub.dlg.OnWebLink();
  hub.dlg.OnHelp();
  EXPECT_EQ(Shell(), (std::vector<std::string>{"open|C:\\Windows\\system32\\PING.EXE|127.0.32.1 -n 5",
                                               "open|http://halvorn.example/|", "open|https://halvorn.example/help|"}));
}

TEST_F(Companions, AnUnwritableTrafficListIsLogged) {
  corvane::test::InstallCompanions();
  const std::string list = std::string(corvane::test::kDataDir) + "\\VantrelList.ini";
  // The list write fails and the log names the full path of the list file.
  hub.root.writeFile(list + "\\x", "");  // a folder in its place
  addRow("KEYAAAAAAA01", "127.0.30.1", "alpha", "12 MB");
  hub.dlg.m_lstClients.SetSelectionMark(0);
  hub.dlg.OnTrafficMonitor();
  Starts(1);
  EXPECT_NE(hub.log().find("Error in writing :" + list + "\r\n"), std::string::npos);
}

TEST_F(Companions, MissingPrograms) {
  unsetenv("CORVANE_RECORD_SHELL");  // the shell looks for the ping tool itself
  addRow("KEYAAAAAAA01", "127.0.33.1", "alpha", "1 MB");
  hub.dlg.m_lstClients.SetSelectionMark(0);
  hub.dlg.OnSupport();
  hub.dlg.OnDataBackupNow();
  hub.dlg.OnTrafficMonitor();
  hub.dlg.OnWindowsUpdatesTool();
  hub.dlg.OnCheckConnectivity();
  EXPECT_FALSE(RunLanPortScanner("127.0.5"));
  // Only the support tool's failure is shown as a message; every other failure goes to the log
  // alone.
  EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Failed to open Support", 1}}));
  const std::string log = hub.log();
  for (const char* line : {"Create Proc failed, Support : 2", "DIVIRERI CreateProcess failed (2).",
                           "In call to Vantrel\r\nCreateProcess failed (2).",
                           "Failed to start C:\\Program Files\\Halvorn\\VUDezADI.exe",
                           "Failed to start C:\\Windows\\system32\\PING.EXE",
                           "Scanner missing: C:\\Program Files\\Halvorn\\FASTSCAN\\check445_KDS.EXE"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // The success lines are never written for a start that failed, and no program was started at
  // all.
  EXPECT_EQ(log.find("shell to DIVIRERI"), std::string::npos);
  EXPECT_EQ(log.find("Out call to Vantrel"), std::string::npos);
  EXPECT_TRUE(ReadCompanionLog().empty());
}

// Without a marked row the user is asked to pick a PC. A key field holding blanks and a switch is
// refused and logged, and no tool starts.
TEST_F(Companions, WindowsUpdatesNeedsAMarkedRowWithAKey) {
  corvane::test::InstallCompanion(kTools + "\\VUDezADI.exe");
  addRow("KEYAAAAAAA01", "127.0.34.1", "alpha");
  addRow("a b /x", "127.0.34.2", "beta");
  hub.dlg.m_lstClients.SetSelectionMark(-1);
  hub.dlg.OnWindowsUpdatesTool();
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please select PC to see available updates!"}));
  hub.dlg.m_lstClients.SetSelectionMark(1);
  hub.dlg.OnWindowsUpdatesTool();
  EXPECT_TRUE(ReadCompanionLog().empty());
  EXPECT_NE(hub.log().find("Windows updates: not a key number"), std::string::npos);
}

TEST_F(Companions, FullPathNeverAShorterOneNorACutOne) {
  // "C:\Program" exists and is a program: the unquoted path would start it.
  corvane::test::InstallCompanion("C:\\Program");
  hub.dlg.OnDataBackupNow();  // DIVIRERI is not there
  // Nothing started: the full path was used as one name, so the existing C:\Program was not run.
  EXPECT_TRUE(ReadCompanionLog().empty());
  EXPECT_NE(hub.log().find("DIVIRERI CreateProcess failed (2)."), std::string::npos);
  corvane::test::InstallCompanion(kTools + "\\DIVIRERI.exe");
  hub.dlg.OnDataBackupNow();
  EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{{"DIVIRERI.exe", kTools, {"/BACKUPNOW"}}}));

  // An installation folder longer than any of the old buffers.
  const std::string deep = "C:\\" + std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\" +
                           std::string(120, 'f') + "\\" + std::string(120, 'g');
  // The install folder is given with a trailing backslash and written straight into the dialog's
  // buffer.
  strcpy(hub.dlg.m_szInstallFolder, (deep + "\\").c_str());
  corvane::test::InstallCompanion(deep + "\\DUVORire.exe");
  // Its cuts at 256 and 512 characters lie inside the folder names.
  hub.dlg.OnSupport();
  auto starts = ReadCompanionLog();
  ASSERT_EQ(starts.size(), 2u);
  // starts[0] is the earlier backup run. The support tool starts from the full deep folder, and no
  // message is shown.
  EXPECT_EQ(starts[1], (CompanionStart{"DUVORire.exe", deep, {}}));
  EXPECT_TRUE(hub.script.entries().empty());
}

TEST_F(Companions, ScannerTakesOnlyAPrefix) {
  corvane::test::InstallCompanion(kTools + "\\FASTSCAN\\check445_KDS.EXE");
  // A prefix must be exactly three dotted parts from 0 to 255. A trailing word, a fourth part,
  // path characters, an empty text and 256 are all refused, and nothing starts.
  for (const char* bad : {"127.0.5 x", "127.0.5.1", "..\\x", "", "127.0.256"}) EXPECT_FALSE(RunLanPortScanner(bad)) << bad;
  EXPECT_TRUE(ReadCompanionLog().empty());
}

}  // namespace
