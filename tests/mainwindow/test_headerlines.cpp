// Header lines, server line, choosers and the default policy key of the
// main window, on a throw-away machine.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "mainwindow/aboutdlg.h"
#include "mainwindow/headerlines.h"
#include "mainwindow/openers.h"
#include "platform/registry.h"
#include "platform/timeutil.h"
#include "tests/mainwindow/combo_texts.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineOptions;
using corvane::test::MachineRoot;
using corvane::test::ComboTexts;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kConsoleKey = "ABCD12345678";
constexpr const char* kOwnStatus = "C:\\ProgramData\\Halvorn\\CLIENTUPDH\\ABCD12345678.ini";

// Returns a control's text by dialog ID as a std::string, so results compare directly against
// string literals.
std::string Text(CWnd* dlg, int id) {
  CString s;
  dlg->GetDlgItemText(id, s);
  return s.GetString();
}

// Texts of the four header lines and the low-disk count read from one run of the main dialog;
// lowDisk stays -1 if the run never reaches the callback.
struct Lines {
  std::string welcome, backup, corporate, server;
  int lowDisk = -1;
};

// The MachineRoot reference is unnamed and unused; callers pass the root they set up. The
// MessageScript lives for the whole run, and the values are read inside the callback, while the
// dialog still exists.
Lines RunAndRead(MachineRoot&) {
  MessageScript script;
  CCorvaneDlg dlg;
  Lines out;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    out.welcome = Text(&d, 1136);
    out.backup = Text(&d, 1051);
    out.corporate = Text(&d, 1127);
    out.server = Text(&d, 1039);
    out.lowDisk = d.m_nLowDiskPcs;
  });
  return out;
}

// ---- welcome, backup and corporate-ID lines

struct HeaderCase {
  const char* name;
  std::string company;       // empty: no value
  std::string corporateId;   // empty: no value
  std::string backupOnC;     // empty: no file
  std::string backupOnD;     // empty: no file; "<nokey>": a file without the key
  std::string welcome, backup, corporate;
};
// gtest prints a parameter through PrintTo, so failure messages show the case name instead of a
// byte dump.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Longer than the 255-character welcome line, so the cut is visible.
const std::string kLongName(300, 'N');

// An empty expected text is what the line reads when nothing was written into it. In the "<nokey>"
// case a D: file without LASTBACKUP still beats the C: file, so the backup line stays empty.
// Worked length: "Welcome, " is 9 characters, plus 246 N makes the full 255.
const HeaderCase kHeaderCases[] = {
    {"NothingSetKeepsTemplateTexts", "", "", "", "", "", "", ""},
    {"AllSet", "Acme", "CORP-7", "12/05/2024 10:00", "", "Welcome, Acme", "Dunmark Backup : 12/05/2024 10:00",
     "Corporate ID : CORP-7"},
    {"BackupOnDPreferredOverC", "", "", "from C", "from D", "", "Dunmark Backup : from D", ""},
    {"BackupFileOnDWithoutTheKeyWins", "", "", "from C", "<nokey>", "", "", ""},
    // The welcome line holds 255 characters: a long name is cut, not overrun.
    {"LongCompanyNameIsCut", kLongName, "", "", "", "Welcome, " + std::string(255 - 9, 'N'), "", ""},
    // The corporate ID is read into 32 bytes: 31 characters and the end
    // fit; a longer ID fails the read and the line keeps its text.
    {"LongCorporateIdLeavesTheLine", "", std::string(100, '7'), "", "", "", "", ""},
    {"CorporateIdOfThirtyTwoCharactersLeavesTheLine", "", std::string(32, '7'), "", "", "", "", ""},
    {"CorporateIdOfThirtyOneCharactersIsWhole", "", std::string(30, '7') + "X", "", "", "", "",
     "Corporate ID : " + std::string(30, '7') + "X"},
};

class HeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLines, ShowWhatIsSet) {
  // The company and corporate ID go in through the machine options; the backup dates go in only as
  // files on C: and D:.
  const HeaderCase& c = GetParam();
  MachineOptions options;
  options.companyName = c.company;
  options.corporateId = c.corporateId;
  MachineRoot root(options);
  if (!c.backupOnC.empty())
    root.writeFile("C:\\KDSBackup\\DIVIRERI.ini", "[BKPDetails]\r\nLASTBACKUP=" + c.backupOnC + "\r\n");
  // "<nokey>" is tested before the plain non-empty check, so it is never written as a literal
  // backup value.
  if (c.backupOnD == "<nokey>")
    root.writeFile("D:\\KDSBackup\\DIVIRERI.ini", "[BKPDetails]\r\nOther=1\r\n");
  else if (!c.backupOnD.empty())
    root.writeFile("D:\\KDSBackup\\DIVIRERI.ini", "[BKPDetails]\r\nLASTBACKUP=" + c.backupOnD + "\r\n");

  const Lines lines = RunAndRead(root);
  EXPECT_EQ(lines.welcome, c.welcome);
  EXPECT_EQ(lines.backup, c.backup);
  EXPECT_EQ(lines.corporate, c.corporate);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderLines, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderLineFormat, EmptyValueKeepsTheLineAndLongValuesStayInTheBuffer) {
  // Sixteen bytes, filled with 'x' first, so a missing terminator or a write past the cut would
  // show up in the string comparisons.
  char out[16];
  std::memset(out, 'x', sizeof out);
  EXPECT_FALSE(FormatWelcomeLine(out, sizeof out, ""));
  EXPECT_FALSE(FormatWelcomeLine(out, sizeof out, nullptr));
  // "Welcome, A very" is 15 characters plus the terminator: exactly the 16 bytes.
  EXPECT_TRUE(FormatWelcomeLine(out, sizeof out, "A very long company"));
  EXPECT_STREQ(out, "Welcome, A very");
  // An empty host gives the "Server IP : " form. Its 12 characters leave room for only "127" of
  // the address.
  FormatServerLine(out, sizeof out, "", "127.0.0.5");
  EXPECT_STREQ(out, "Server IP : 127");
}

// ---- server line and low-disk count

struct ServerCase {
  const char* name;
  bool keyConfigured;
  std::string status;    // the console's own status file; empty: none
  std::string expected;  // "<own>": this machine's name and address
  // The low-disk count expected after the run. TQLowSpace.ini always says 4, so 0 means the count
  // was never read.
  int lowDisk;
};
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

// Without a console key the line stays empty and the count 0, even with a status file present. The
// long host case expects 60 H and " : " with no address: 63 characters.
const ServerCase kServerCases[] = {
    {"NoKeyNumberLeavesLineAndCount", false, "[Status]\r\nIP=127.0.0.5\r\nHost=CONSOLE\r\n", "", 0},
    {"IpAndHost", true, "[Status]\r\nIP=127.0.0.5\r\nHost=CONSOLE\r\n", "CONSOLE : 127.0.0.5", 4},
    {"IpWithoutHost", true, "[Status]\r\nIP=127.0.0.5\r\n", "Server IP : 127.0.0.5", 4},
    {"NoIpFallsBackToThisMachine", true, "[Status]\r\nHost=CONSOLE\r\n", "<own>", 4},
    {"NoStatusFileFallsBackToThisMachine", true, "", "<own>", 4},
    {"LongHostIsCutToTheLine", true, "[Status]\r\nIP=127.0.0.5\r\nHost=" + std::string(60, 'H') + "\r\n",
     std::string(60, 'H') + " : ", 4},
};

class ServerLine : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerLine, FromTheConsolesOwnStatus) {
  const ServerCase& c = GetParam();
  MachineRoot root;
  // The key is stored only for configured cases. The status file is looked up under the key's own
  // name, so it is missing otherwise.
  if (c.keyConfigured) corvane::test::SetConfigString(kConsoleKeyValue, kConsoleKey);
  if (!c.status.empty()) root.writeFile(kOwnStatus, c.status);
  root.writeFile("C:\\ProgramData\\Halvorn\\TQLowSpace.ini", "[Assets]\r\nLowDiskPCs=4\r\n");

  std::string expected = c.expected;
  if (expected == "<own>") {
    // GetComputerNameA takes the buffer size in len and returns the name's length in it.
    char name[64] = {0};
    DWORD len = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &len));
    expected = std::string(name) + " : 127.0.0.1";  // the test host resolves itself to loopback
  }
  const Lines lines = RunAndRead(root);
  EXPECT_EQ(lines.server, expected);
  EXPECT_EQ(lines.lowDisk, c.lowDisk);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerLine, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh root has no value, and an empty one also reads as not configured. The 16-byte buffer
// holds the 12-character key and its end.
TEST(ConsoleKey, EmptyValueCountsAsNotConfigured) {
  MachineRoot root;
  char key[16];
  EXPECT_FALSE(GetConsoleKeyNo(key, sizeof key));
  corvane::test::SetConfigString(kConsoleKeyValue, "");
  EXPECT_FALSE(GetConsoleKeyNo(key, sizeof key));
  corvane::test::SetConfigString(kConsoleKeyValue, kConsoleKey);
  ASSERT_TRUE(GetConsoleKeyNo(key, sizeof key));
  EXPECT_STREQ(key, kConsoleKey);
}

// ---- default policy key

bool KeyExists(const char* path) {
  HKEY key = nullptr;
  // Opened read-only and closed at once; only ERROR_SUCCESS counts as existing.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(DefaultPolicyKey, CreatedAtStartAndExistingPoliciesKept) {
  MachineRoot root;
  HKEY other = nullptr;
  // An existing policy with one client entry, to show that start-up keeps what is already there.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\Office\\PC_LIST", 0, nullptr,
                            0, KEY_WRITE, nullptr, &other, nullptr),
            ERROR_SUCCESS);
  const char* key = "ABCD12345678";
  // 13 bytes: the 12 characters of the key and the terminating null.
  RegSetValueExA(other, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(key), 13);
  RegCloseKey(other);

  RunAndRead(root);
  EXPECT_TRUE(KeyExists("SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\No Policy\\PC_LIST"));
  HKEY office = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\Office\\PC_LIST", 0, KEY_READ,
                          &office),
            ERROR_SUCCESS);
  char value[32] = {0};
  DWORD size = sizeof value;
  // The Office value still reads after the run, so creating the default key left other policies
  // alone.
  EXPECT_EQ(RegQueryValueExA(office, key, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  RegCloseKey(office);
  // Nothing is written into the new keys.
  HKEY noPolicy = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\No Policy", 0, KEY_READ,
                          &noPolicy),
            ERROR_SUCCESS);
  char name[64];
  DWORD nameLen = sizeof name;
  // Value index 0 giving ERROR_NO_MORE_ITEMS means the key holds no values at all.
  EXPECT_EQ(RegEnumValueA(noPolicy, 0, name, &nameLen, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(noPolicy);
}

// ---- choosers

const std::vector<std::string> kFullSettings = {
    "Select Settings", "General", "Device Control", "Reports", "Commands", "LAN Monitor", "Update", "Scan",
    "Advertise Blocker", "Web Shield", "Backup Setting", "Install Software", "Client Log", "LDM Setting"};
// Twelve report entries follow the "View Reports" placeholder, matching the twelve targets in the
// test below.
const std::vector<std::string> kReports = {
    "View Reports", "Scan", "Browser IE Log", "Module Viewer", "LAN Monitor", "Installed Software",
    "Application Control", "Hardware Information", "Command Results", "Data Backup", "Memory Scan",
    "Registry Backup", "Windows Updates"};

// Only CBEIF_IMAGE is asked for, so iImage is the only field the call fills.
int ItemImage(CComboBoxEx& combo, int index) {
  COMBOBOXEXITEM item = {};
  item.mask = CBEIF_IMAGE;
  item.iItem = index;
  combo.GetItem(&item);
  return item.iImage;
}

class Choosers : public ::testing::Test {
 protected:
  // Members are built in declaration order: the root before the script that takes its path, and
  // both before the dialog.
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

TEST_F(Choosers, ItemListsAtStartAndRebuilds) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    EXPECT_EQ(ComboTexts(d.m_cmbSettings), kFullSettings);
    EXPECT_EQ(ComboTexts(d.m_cmbReports), kReports);
    EXPECT_EQ(d.m_cmbSettings.GetCurSel(), 0);
    EXPECT_EQ(d.m_cmbReports.GetCurSel(), 0);
    EXPECT_EQ(ItemImage(d.m_cmbSettings, 0), 0);
    // The two placeholders carry different images, 0 for settings and 1 for reports.
    EXPECT_EQ(ItemImage(d.m_cmbReports, 0), 1);

    // The full list is left alone by another full fill...
    d.m_cmbSettings.SetCurSel(5);
    // A full fill over an already full list leaves the items and the selection of 5 untouched.
    d.FillSettingsCombo(FALSE);
    EXPECT_EQ(ComboTexts(d.m_cmbSettings), kFullSettings);
    EXPECT_EQ(d.m_cmbSettings.GetCurSel(), 5);
    // ...the Windows-updates list replaces it, and a full fill rebuilds it.
    d.FillSettingsCombo(TRUE);
    EXPECT_EQ(ComboTexts(d.m_cmbSettings), (std::vector<std::string>{"Select Settings", "Windows Updates"}));
    // A second Windows-updates fill replaces the list rather than appending, so the count stays 2.
    d.FillSettingsCombo(TRUE);
    EXPECT_EQ(d.m_cmbSettings.GetCount(), 2);
    d.FillSettingsCombo(FALSE);
    EXPECT_EQ(ComboTexts(d.m_cmbSettings), kFullSettings);
    // A full fill after the short list rebuilds all 14 entries and resets the selection to the
    // placeholder.
    EXPECT_EQ(d.m_cmbSettings.GetCurSel(), 0);
  });
}

TEST_F(Choosers, EveryEntryReachesItsOpener) {
  // Settings entries after "Select Settings", by the template they open.
  const int kSettingsTargets[] = {183, 339, 189, 193, 185, 191, 187, 220, 219, 236, 315, 217, 349};
  // Reports entries after "View Reports": threat reports, the viewer for
  // types 1 to 10, the Windows-updates tool.
  std::vector<std::pair<int, int>> reportTargets = {{130, 0}};
  // Report types 1 to 10 all open template 195 and differ only in m_nReportType. The last entry's
  // -1 means its type is not checked.
  for (int type = 1; type <= 10; ++type) reportTargets.push_back({195, type});
  reportTargets.push_back({kOpenWindowsUpdatesTool, -1});

  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // The choosers show beside a list, not on Home.
    ASSERT_TRUE(corvane::ui::test::Click(&d, 1006));
    // One checked client row with the key in column 3, so every opener has a target PC.
    d.m_lstClients.InsertItem(0, "1");
    d.m_lstClients.SetItemText(0, 3, "ABCD12345678");
    d.m_lstClients.SetCheck(0, TRUE);
    std::vector<int> opened;
    // The probe records each target the dialog opens, so the test checks routing even for dialogs
    // closed at once.
    d.m_openProbe = [&](int target) { opened.push_back(target); };

    for (int i = 1; i <= 13; ++i) {
      // The check is set again each round, so every entry starts from one checked client whatever
      // the last opener did.
      d.m_lstClients.SetCheck(0, TRUE);
      opened.clear();
      // A dialog that exists runs modally: close it as a user would.
      corvane::ui::test::OnNextModal([](CWnd* w) { static_cast<CDialog*>(w)->EndDialog(IDCANCEL); });
      ASSERT_TRUE(corvane::ui::test::SelectComboItem(&d, 1286, i));
      ASSERT_EQ(opened.size(), 1u) << ComboTexts(d.m_cmbSettings)[i];
      EXPECT_EQ(opened[0], kSettingsTargets[i - 1]) << ComboTexts(d.m_cmbSettings)[i];
      // After each choice the chooser returns to its placeholder, ready for the next selection.
      EXPECT_EQ(d.m_cmbSettings.GetCurSel(), 0);
    }
    for (int i = 1; i <= 12; ++i) {
      opened.clear();
      // Reset to -1, so the type compared below can only have been set by this selection.
      d.m_nReportType = -1;
      corvane::ui::test::OnNextModal([](CWnd* w) { static_cast<CDialog*>(w)->EndDialog(IDCANCEL); });
      ASSERT_TRUE(corvane::ui::test::SelectComboItem(&d, 1287, i));
      ASSERT_EQ(opened.size(), 1u) << kReports[i];
      EXPECT_EQ(opened[0], reportTargets[i - 1].first) << kReports[i];
      if (reportTargets[i - 1].second >= 0) {
        EXPECT_EQ(d.m_nReportType, reportTargets[i - 1].second) << kReports[i];
      }
      EXPECT_EQ(d.m_cmbReports.GetCurSel(), 0);
    }
  });
  // Clears the modal hook so a hook left armed does not act on a later test's dialog.
  corvane::ui::test::OnNextModal(nullptr);
}

// ---- About box

TEST(AboutBox, SkinnedDefaultsAndItsOwnTemplate) {
  MachineRoot root;
  // The application and the resources are set up before the dialog object is made and run.
  corvane::ui::EnsureApplication();
  corvane::res::InstallResources();
  CAboutDlg about;
  EXPECT_TRUE(about.IsEasyMove());
  EXPECT_EQ(about.GetBitmap(), nullptr);
  EXPECT_EQ(about.GetStyle(), CDialogSK::kStyleStretch);
  std::string caption;
  bool hasOk = false;
  // The hook reads the caption and the OK button, then clicks OK, which makes DoModal return IDOK.
  uitest::OnNextModal([&](CWnd* w) {
    CString s;
    w->GetWindowText(s);
    caption = s.GetString();
    hasOk = w->GetDlgItem(IDOK) != nullptr;
    uitest::Click(w, IDOK);
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(caption, "About Halvorn Dunmark");
  EXPECT_TRUE(hasOk);
}

}  // namespace
