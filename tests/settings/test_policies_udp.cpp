// Application-control policies on the running main window: the combo, Create
// and its report request, Apply moving a PC between policies, Edit pushing
// the changed policies after the editor ends, and the name edit's focus.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/corvanedlg.h"
#include "services/settingspush.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "settings/policies.h"
#include "tests/mainwindow/combo_texts.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/companion.h"
#include "tests/support/fake_agent.h"
#include "tests/support/machine_root.h"
#include "tests/support/test_clock.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// These keys have the key-number form the code accepts. "SHORT" and "NOKEY" below do not, and are
// skipped.
constexpr const char* kKeyA = "KEYAAAAAAA01";
constexpr const char* kKeyB = "KEYBBBBBBB02";
constexpr const char* kIpA = "127.0.12.1";
constexpr const char* kIpB = "127.0.12.2";
// Every helper opens this tree under HKEY_LOCAL_MACHINE with KEY_WOW64_32KEY, so they all address
// the same registry view.
const std::string kRoot = "SOFTWARE\\Mirelund\\Halvorn\\App_Pol";

// A value missing from the file, or a missing file, reads as "<missing>". A longer value is cut to
// 511 characters.
std::string Ini(const char* section, const char* key, const std::string& file) {
  char buf[512];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, file.c_str());
  return buf;
}

// An ASSERT here returns only from this helper, so a failed create does not stop the test itself.
void CreateKey(const std::string& path) {
  HKEY k = nullptr;
  DWORD d = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &k, &d),
            ERROR_SUCCESS)
      << path;
  RegCloseKey(k);
}

void SetValue(const std::string& path, const char* name, const char* data) {
  HKEY k = nullptr;
  DWORD d = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &k, &d),
            ERROR_SUCCESS);
  // The size includes the terminating zero, as REG_SZ data requires.
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(strlen(data) + 1));
  RegCloseKey(k);
}

// The value's data as stored (with its padding), or "<missing>".
std::string GetValue(const std::string& path, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS)
    return "<missing>";
  // The buffer holds 128 bytes. A larger value makes RegQueryValueExA fail with ERROR_MORE_DATA,
  // which reads as "<missing>".
  char buf[128] = {};
  DWORD size = sizeof buf, type = 0;
  const LSTATUS rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(buf, size) : "<missing>";
}

bool KeyExists(const std::string& path) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS)
    return false;
  RegCloseKey(k);
  return true;
}

// Rewrites the registry file as an editor would, so the next call reads it.
void ReloadRegistry(const MachineRoot& root) {
  const std::string path = root.root() + "/registry.txt";
  std::stringstream text;
  // The whole file is read before it is reopened with trunc; opening it for writing first would
  // empty it before it was read.
  text << std::ifstream(path, std::ios::binary).rdbuf();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "; edited\n" << text.str();
}

// The stored text up to its first zero byte.
std::string Text(const std::string& data) { return data.substr(0, data.find('\0')); }

// The folders an installed console has.
void MakeFolders(const MachineRoot& root, const CCorvaneDlg& d) {
  root.writeFile(std::string(d.m_szInstallFolder) + "\\QKUPDATE\\CMSET\\.keep", "");
  root.writeFile(std::string(d.m_szDataFolder) + "\\TQLastSettings\\.keep", "");
  root.writeFile(std::string(d.m_szDataFolder) + "\\ClientUPDH\\.keep", "");
}

class Policies : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so root exists before script takes its folder.
  MachineRoot root;
  MessageScript script{root.root()};
  FakeAgent agent;
  CCorvaneDlg dlg;

  // Runs the body inside the running main window. It first empties the client list and makes the
  // console folders, so each test starts without rows.
  void Inside(const std::function<void()>& inside) {
    RunMainDialog(dlg, [&](CCorvaneDlg&) {
      dlg.m_lstClients.DeleteAllItems();
      MakeFolders(root, dlg);
      inside();
    });
  }
  // Path helpers: the per-key status file lives under the data folder's ClientUPDH and the pushed
  // settings under the install folder's CMSET. The console copy lives under TQLastSettings and the
  // policy files under APPPOL.
  std::string Data(const std::string& rel) const { return std::string(dlg.m_szDataFolder) + "\\" + rel; }
  std::string Status(const char* key) const { return Data(std::string("ClientUPDH\\") + key + ".ini"); }
  std::string Settings(const char* key) const {
    return std::string(dlg.m_szInstallFolder) + "\\QKUPDATE\\CMSET\\" + key + ".bin";
  }
  std::string Copy(const char* key) const { return Data(std::string("TQLastSettings\\") + key + ".bin"); }
  std::string PolicyFile(const char* policy) const {
    return std::string(dlg.m_szInstallFolder) + "\\QKUPDATE\\APPPOL\\" + policy + ".ini";
  }
  int AddRow(const char* key, const char* ip) {
    CListCtrl& list = dlg.m_lstClients;
    int row = list.InsertItem(list.GetItemCount(), "1", 2);
    list.SetItemText(row, 1, ip);
    list.SetItemText(row, 3, key);
    list.SetItemText(row, 22, "2");
    list.SetCheck(row, TRUE);
    return row;
  }
  // The combo is refilled first so a key created during the test is listed. The test fails here if
  // the exact name is absent.
  void Select(const char* policy) {
    dlg.FillPolicyCombo();
    const int at = dlg.m_cmbPolicy.FindStringExact(-1, policy);
    ASSERT_GE(at, 0) << policy;
    dlg.m_cmbPolicy.SetCurSel(at);
  }
  // SendMessage delivers the click synchronously, so its effects can be checked on the next line.
  void Command(int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // The helper first waits up to 3 s for the expected count, then up to 300 ms more for one extra.
  // A surplus datagram therefore shows in the result.
  std::vector<std::string> Sent(size_t expected) {
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    std::vector<std::string> out;
    for (const auto& d : agent.datagrams()) out.push_back(d.to + " " + d.bytes);
    return out;
  }
};

TEST_F(Policies, ComboListsThePoliciesOnly) {
  Inside([&] {
    // "Changed_Pol" and "pc_list" are bookkeeping keys, and the combo leaves them out. It always
    // begins with the two fixed entries.
    for (const char* k : {"Alpha", "Beta", "Changed_Pol", "pc_list"}) CreateKey(kRoot + "\\" + k);
    dlg.FillPolicyCombo();
    EXPECT_EQ(ComboTexts(dlg.m_cmbPolicy),
              (std::vector<std::string>{"Select Policy", "No Policy", "Alpha", "Beta"}));
    EXPECT_EQ(dlg.m_cmbPolicy.GetCurSel(), 0);
    // Refilled, not appended to.
    dlg.FillPolicyCombo();
    EXPECT_EQ(dlg.m_cmbPolicy.GetCount(), 4);
  });
}

TEST_F(Policies, AssignmentDates) {
  const struct {
    int hour, minute;
    const char* text;
  } cases[] = {{0, 5, "2024/02/29 00:05 AM"}, {11, 59, "2024/02/29 11:59 AM"}, {12, 0, "2024/02/29 12:00 PM"},
               {13, 7, "2024/02/29 01:07 PM"}, {23, 30, "2024/02/29 11:30 PM"}};
  for (const auto& c : cases) {
    SYSTEMTIME st{};
    st.wYear = 2024, st.wMonth = 2, st.wDay = 29, st.wHour = static_cast<WORD>(c.hour);
    st.wMinute = static_cast<WORD>(c.minute);
    EXPECT_EQ(FormatAssignmentDate(st), c.text);
  }
}

TEST_F(Policies, CreateRefusesBadNames) {
  Inside([&] {
    CreateKey(kRoot + "\\Alpha");
    dlg.FillPolicyCombo();
    const struct {
      std::string name;
      const char* message;
      const char* left;  // the edit's text afterwards
    } cases[] = {
        {"", "Please enter policy name", ""},
        {"new POLICY name", "Please enter policy name", "new POLICY name"},
        {" Lead", "Please enter valid policy name", ""},
        {"Trail ", "Please enter valid policy name", ""},
        {"a|b", "Please enter valid policy name", ""},
        {"a\\b", "Please enter valid policy name", ""},
        {"x:y", "Please enter valid policy name", ""},
        {"Changed_pol", "Please enter valid policy name", ""},
        {"PC_LIST", "Please enter valid policy name", ""},
        {std::string(64, 'n'), "Please enter valid policy name", ""},
        {"no policy", "Entered policy name already exist!!", "no policy"},
        {"ALPHA", "Entered policy name already exist!!", "ALPHA"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      script.clear();
      dlg.m_editPolicyName.SetWindowText(c.name.c_str());
      Command(1306);
      EXPECT_EQ(script.entries(), (std::vector<MessageEntry>{{"TQMSG", 1, 1, c.message, 1}}));
      CString left;
      dlg.m_editPolicyName.GetWindowText(left);
      EXPECT_STREQ(left.GetString(), c.left);
      // This is skipped for the empty name, which would test the root itself, and for names whose
      // key may already exist, since registry names match without regard to case.
      if (!c.name.empty() && c.name != "ALPHA" && c.name != "no policy" && c.name != "PC_LIST" &&
          c.name != "Changed_pol") {
        EXPECT_FALSE(KeyExists(kRoot + "\\" + c.name));
      }
    }
    // The count is 3: the two fixed entries and Alpha. No refused name was added.
    EXPECT_EQ(dlg.m_cmbPolicy.GetCount(), 3);
    EXPECT_TRUE(Sent(0).empty());
  });
}

TEST_F(Policies, CreateThenReportRequestByGroup) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  Inside([&] {
    // The root key went missing since start-up: Create makes it again.
    for (const std::string& path : {kRoot + "\\No Policy\\PC_LIST", kRoot + "\\No Policy", kRoot})
      ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str()), ERROR_SUCCESS) << path;
    ASSERT_FALSE(KeyExists(kRoot));
    // Status files: two of group Sales (one without an IP), one of Other,
    // one with a missing group file, one whose title is no key number.
    root.writeFile(Data("Group\\Sales.ini"), "[DATA]\r\nCOUNT=0\r\n");
    root.writeFile(Data("Group\\Other.ini"), "[DATA]\r\nCOUNT=0\r\n");
    // Group names match without regard to case, so "sales" counts as Sales. The key "SHORT" is not
    // a key number, and KEYDDDDDDD04's group has no file; neither is reached.
    root.writeFile(Status(kKeyA), "[Status]\r\nIP=127.0.12.1\r\nGroupName=sales\r\n");
    root.writeFile(Status(kKeyB), "[Status]\r\nGroupName=Sales\r\n");
    root.writeFile(Status("KEYCCCCCCC03"), "[Status]\r\nIP=127.0.12.3\r\nGroupName=Other\r\n");
    root.writeFile(Status("KEYDDDDDDD04"), "[Status]\r\nIP=127.0.12.4\r\nGroupName=Gone\r\n");
    root.writeFile(Status("SHORT"), "[Status]\r\nIP=127.0.12.5\r\nGroupName=Sales\r\n");
    root.writeFile(Data("Group\\GroupList.ini"), "[Groups]\r\nLastSelGrp=Sales\r\n");
    dlg.m_editPolicyName.SetWindowText("Lab Machines");
    Command(1306);
    EXPECT_EQ(script.entries(), (std::vector<MessageEntry>{{"TQMSG", 11, 1, "Policy created successfully.", 1}}));
    EXPECT_TRUE(KeyExists(kRoot + "\\Lab Machines\\PC_LIST"));
    EXPECT_NE(dlg.m_cmbPolicy.FindStringExact(-1, "Lab Machines"), CB_ERR);
    const std::string stamp = "2024-02-29 23:59:58";
    EXPECT_EQ(root.readFile(Settings(kKeyA)), "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\nApConReport=ON\r\n");
    EXPECT_EQ(Ini("data", "ApConReport", Settings(kKeyB)), "ON");
    for (const char* key : {"KEYCCCCCCC03", "KEYDDDDDDD04", "SHORT"}) EXPECT_FALSE(root.exists(Settings(key))) << key;
    EXPECT_FALSE(root.exists(Copy(kKeyA)));
    // CMSET.ini records the push stamp per key, even for B, which has no address.
    EXPECT_EQ(Ini("downloaded-files", kKeyB, Data("CMSET.ini")), stamp);
    // B has no IP: nothing is sent to "-".
    EXPECT_EQ(Sent(1), (std::vector<std::string>{"127.0.12.1 GSUI"}));
  });
}

// Each case gets a fresh root and dialog so nothing carries over. Every IP is "-", so only the
// settings files are checked.
TEST_F(Policies, ReportRequestFilters) {
  const struct {
    const char* filter;  // nullptr: no LastSelGrp
    const char* reached; // A B C as 0/1
  } cases[] = {
      {nullptr, "111"}, {"<All Groups>", "111"}, {"All Groups", "111"}, {"[Select Group]", "111"},
      {"<No Group>", "011"}, {"SALES", "100"}, {"Gone", "000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter ? c.filter : "none");
    MachineRoot fresh;
    CCorvaneDlg hub;
    RunMainDialog(hub, [&](CCorvaneDlg& d) {
      const std::string data = d.m_szDataFolder;
      MakeFolders(fresh, d);
      fresh.writeFile(data + "\\Group\\Sales.ini", "");
      fresh.writeFile(data + "\\ClientUPDH\\KEYAAAAAAA01.ini", "[Status]\r\nIP=-\r\nGroupName=Sales\r\n");
      fresh.writeFile(data + "\\ClientUPDH\\KEYBBBBBBB02.ini", "[Status]\r\nIP=-\r\nGroupName=Gone\r\n");
      fresh.writeFile(data + "\\ClientUPDH\\KEYCCCCCCC03.ini", "[Status]\r\nIP=-\r\n");
      fresh.writeFile(data + "\\Group\\GroupList.ini",
                      c.filter ? std::string("[Groups]\r\nLastSelGrp=") + c.filter + "\r\n" : "");
      RequestAppControlReports();
      std::string reached;
      for (const char* key : {"KEYAAAAAAA01", "KEYBBBBBBB02", "KEYCCCCCCC03"})
        reached += fresh.exists(std::string(d.m_szInstallFolder) + "\\QKUPDATE\\CMSET\\" + key + ".bin") ? '1' : '0';
      EXPECT_EQ(reached, c.reached);
    });
  }
}

TEST_F(Policies, ApplyMovesThePcAndPushesAPolicyWithItsFile) {
  PinnedClock clock(2024, 2, 29, 13, 5, 9);
  Inside([&] {
    CreateKey(kRoot + "\\Alpha\\PC_LIST");
    SetValue(kRoot + "\\Beta\\PC_LIST", kKeyA, "old");
    root.writeFile(PolicyFile("Alpha"), "rules");
    root.writeFile(Status(kKeyA), "[Status]\r\nAppConPolicy=Beta\r\nAppConPolApply=1\r\n");
    AddRow(kKeyA, kIpA);
    AddRow(kKeyB, kIpB);
    // The stale texts prove that columns 40 to 42 are refilled after Apply.
    for (int col : {40, 41, 42}) dlg.m_lstClients.SetItemText(0, col, "stale");
    dlg.m_btnSelectAll.SetCheck(BST_CHECKED);
    Select("Alpha");
    Command(1303);
    const std::string date = "2024/02/29 01:05 PM";
    EXPECT_EQ(script.texts(), (std::vector<std::string>{"Policy applied to selected PCs."}));
    // Apply removes the PC from its previous policy's PC_LIST and records it under the new one.
    EXPECT_EQ(GetValue(kRoot + "\\Beta\\PC_LIST", kKeyA), "<missing>");
    // 32 bytes: the date and its zero padding, through a reload of the file.
    const std::string padded = date + std::string(32 - date.size(), '\0');
    EXPECT_EQ(GetValue(kRoot + "\\Alpha\\PC_LIST", kKeyA), padded);
    // B's entry is checked only after the file is rewritten, so it must also be read back from the
    // stored registry.
    ReloadRegistry(root);
    EXPECT_EQ(GetValue(kRoot + "\\Alpha\\PC_LIST", kKeyB), padded);
    // The row's policy columns come from the status file just written.
    EXPECT_STREQ(dlg.m_lstClients.GetItemText(0, 40), "Alpha");
    EXPECT_STREQ(dlg.m_lstClients.GetItemText(0, 41), date.c_str());
    EXPECT_STREQ(dlg.m_lstClients.GetItemText(0, 42), "-");
    EXPECT_EQ(dlg.m_btnSelectAll.GetCheck(), BST_UNCHECKED);
    // The status file gets the new policy and date, and AppConPolApply is dropped, which is why
    // column 42 shows "-".
    EXPECT_EQ(root.readFile(Status(kKeyA)),
              "[Status]\r\nAppConPolicy=Alpha\r\nAppConPolicyAssign=" + date + "\r\n");
    const std::string stamp = "2024-02-29 13:05:09";
    // A policy with a file is pushed: the settings file carries a [policy] section, CMSET.ini gets
    // both stamps, each PC gets one datagram, and the rows are unchecked.
    EXPECT_EQ(root.readFile(Settings(kKeyA)), "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp +
                                                   "\r\n[policy]\r\nISLOCAL=1\r\nPolicyName=Alpha\r\n");
    EXPECT_EQ(root.readFile(Copy(kKeyB)), "[data]\r\nLastSettingTime=" + stamp + "\r\n");
    EXPECT_EQ(root.readFile(Data("CMSET.ini")),
              "[downloaded-files]\r\nKEYAAAAAAA01=" + stamp + "\r\nKEYBBBBBBB02=" + stamp + "\r\n");
    EXPECT_EQ(Sent(2), (std::vector<std::string>{"127.0.12.1 GSUI", "127.0.12.2 GSUI"}));
    for (int row : {0, 1}) {
      EXPECT_FALSE(dlg.m_lstClients.GetCheck(row));
      EXPECT_STREQ(dlg.m_lstClients.GetItemText(row, 22), "0");
    }
  });
}

// Without Alpha's policy file, only the registry and status file change. No settings file or
// datagram is made, and the row stays checked.
TEST_F(Policies, ApplyWithoutPolicyFileOnlyRecords) {
  Inside([&] {
    CreateKey(kRoot + "\\Alpha\\PC_LIST");
    AddRow(kKeyA, kIpA);
    Select("Alpha");
    Command(1303);
    EXPECT_EQ(script.texts(), (std::vector<std::string>{"Policy applied to selected PCs."}));
    EXPECT_NE(GetValue(kRoot + "\\Alpha\\PC_LIST", kKeyA), "<missing>");
    EXPECT_EQ(Ini("Status", "AppConPolicy", Status(kKeyA)), "Alpha");
    EXPECT_FALSE(root.exists(Settings(kKeyA)));
    EXPECT_TRUE(dlg.m_lstClients.GetCheck(0));
    EXPECT_TRUE(Sent(0).empty());
  });
}

// "No Policy" needs no policy file and is still pushed.
TEST_F(Policies, ApplyNoPolicyPushesWithoutFile) {
  Inside([&] {
    AddRow(kKeyA, kIpA);
    Select("No Policy");
    Command(1303);
    EXPECT_EQ(Ini("policy", "PolicyName", Settings(kKeyA)), "No Policy");
    EXPECT_NE(GetValue(kRoot + "\\No Policy\\PC_LIST", kKeyA), "<missing>");
    EXPECT_EQ(Sent(1).size(), 1u);
  });
}

TEST_F(Policies, ApplyRefusalsAndBadRows) {
  Inside([&] {
    // The first Apply has no checked row. The second has a row, but the combo still shows "Select
    // Policy".
    Command(1303);
    AddRow("..\\..\\evil01", kIpA);  // no key number: skipped, never a path
    Command(1303);
    Select("No Policy");
    // The last Apply reports success, yet the row without a key number yields no file, no
    // CMSET.ini and no datagram.
    Command(1303);
    EXPECT_EQ(script.texts(), (std::vector<std::string>{"Please select PCs for which you want to apply policy",
                                                        "Please select the policy to apply",
                                                        "Policy applied to selected PCs."}));
    EXPECT_TRUE(Sent(0).empty());
    EXPECT_FALSE(root.exists(Data("CMSET.ini")));
  });
}

TEST_F(Policies, EditPushesTheChangedPolicies) {
  PinnedClock clock(2024, 2, 29, 9, 30, 0);
  const std::string editor = std::string(kInstallDir).substr(0, std::string(kInstallDir).size() - 1);
  Inside([&] {
    const std::string program = std::string(dlg.m_szInstallFolder);
    InstallCompanions();
    SetValue(kRoot + "\\Alpha\\PC_LIST", kKeyA, "x");
    SetValue(kRoot + "\\Beta\\PC_LIST", kKeyB, "x");
    CreateKey(kRoot + "\\Gamma\\PC_LIST");
    SetValue(kRoot + "\\Beta\\PC_LIST", "NOKEY", "x");
    // A key of no PC (no status file): no client is made for it.
    SetValue(kRoot + "\\Beta\\PC_LIST", "KEYPHANTOM01", "x");
    // Gamma is marked as changed but its PC_LIST is empty; its mark survives, while Alpha's and
    // Beta's are consumed.
    for (const char* p : {"Alpha", "Beta", "Gamma"}) SetValue(kRoot + "\\Changed_Pol", p, "");
    root.writeFile(Status(kKeyA), "[Status]\r\nIP=127.0.12.1\r\nAppConPolicy=Alpha\r\nAppConPolApply=1\r\n");
    root.writeFile(Status(kKeyB), "[Status]\r\nIP=lab-host.example\r\nAppConPolicy=Beta\r\n");
    Select("Alpha");
    // Edit shows no message. It starts the editor with the policy name, then pushes every marked
    // policy that has PCs.
    Command(1304);
    EXPECT_TRUE(script.texts().empty());
    auto starts = ReadCompanionLog();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].name, "Quorvik.exe");
    EXPECT_EQ(starts[0].args, (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(GetValue(kRoot + "\\Changed_Pol", "Alpha"), "<missing>");
    EXPECT_EQ(GetValue(kRoot + "\\Changed_Pol", "Beta"), "<missing>");
    EXPECT_NE(GetValue(kRoot + "\\Changed_Pol", "Gamma"), "<missing>");
    EXPECT_EQ(Ini("policy", "PolicyName", Settings(kKeyA)), "Alpha");
    EXPECT_EQ(Ini("policy", "PolicyName", Settings(kKeyB)), "Beta");
    // Pushing after the edit restamps the assignment date and drops AppConPolApply, as Apply does.
    EXPECT_EQ(Ini("Status", "AppConPolicyAssign", Status(kKeyA)), "2024/02/29 09:30 AM");
    EXPECT_EQ(Ini("Status", "AppConPolApply", Status(kKeyA)), "<missing>");
    EXPECT_EQ(Ini("data", "LastSettingTime", Copy(kKeyB)), "2024-02-29 09:30:00");
    // "NOKEY" is skipped without a file. "KEYPHANTOM01" is only logged, and no status file is
    // created for it.
    EXPECT_FALSE(root.exists(Settings("NOKEY")));
    EXPECT_FALSE(root.exists(Status("KEYPHANTOM01")));
    EXPECT_FALSE(root.exists(Settings("KEYPHANTOM01")));
    EXPECT_NE(root.readFile("C:\\QK\\HVUPDCLI.Log").find("Skipped key without a status file :KEYPHANTOM01"),
              std::string::npos);
    // B's status file names no address: only A is told.
    EXPECT_EQ(Sent(1), (std::vector<std::string>{"127.0.12.1 GSUI"}));
  });
  (void)editor;
}

TEST_F(Policies, EditRefusalsAndStartFailure) {
  Inside([&] {
    CreateKey(kRoot + "\\Empty\\PC_LIST");
    Command(1304);
    Select("No Policy");
    Command(1304);
    Select("Empty");
    Command(1304);
    // A policy without "PC_LIST" goes on to the editor, which is not there.
    CreateKey(kRoot + "\\Bare");
    Select("Bare");
    Command(1304);
    // The order is: nothing selected, "No Policy" (which cannot be edited), a policy with no PCs,
    // and a policy whose editor cannot start because the companions are not installed.
    EXPECT_EQ(script.entries(), (std::vector<MessageEntry>{
                                    {"TQMSG", 1, 1, "Please select policy name", 1},
                                    {"TQMSG", 1, 1, "This policy can't be edited..", 1},
                                    {"TQMSG", 1, 1, "Please apply this policy to PCs before editing...", 1},
                                    {"TQMSG", 3, 1, "Failed to open policy editor", 1},
                                }));
    EXPECT_TRUE(ReadCompanionLog().empty());
  });
}

TEST_F(Policies, ViewAllRunsTheViewerAndRefills) {
  Inside([&] {
    // Before the companions are installed, the failure goes to the log, not to a message box; the
    // script stays empty.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1309, STN_CLICKED), 0);
    EXPECT_NE(root.readFile("C:\\QK\\HVUPDCLI.Log").find("Failed to launch Application Control Policy Viewer"),
              std::string::npos);
    InstallCompanions();
    CreateKey(kRoot + "\\Added By Viewer");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1309, STN_CLICKED), 0);
    auto starts = ReadCompanionLog();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].name, "Selbrin.exe");
    EXPECT_TRUE(starts[0].args.empty());
    // After the viewer runs, the combo is refilled, so a key added meanwhile appears, and the
    // selection returns to index 0.
    EXPECT_NE(dlg.m_cmbPolicy.FindStringExact(-1, "Added By Viewer"), CB_ERR);
    EXPECT_EQ(dlg.m_cmbPolicy.GetCurSel(), 0);
    EXPECT_TRUE(script.texts().empty());
  });
}

TEST_F(Policies, NameEditFocus) {
  Inside([&] {
    dlg.m_editPolicyName.SetWindowText("New Policy Name");
    // Focusing the name edit clears the "New Policy Name" text.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1305, EN_SETFOCUS), 0);
    CString text;
    dlg.m_editPolicyName.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "");
    dlg.m_editPolicyName.SetWindowText("Typed");
    // The panel's controls as the application-control view shows them.
    for (int id : {1302, 1305, 1306}) dlg.GetDlgItem(id)->ShowWindow(SW_SHOW);
    dlg.GetDlgItem(1306)->SetFocus();
    // Pump lets the focus change settle before the notification, since the handler looks at which
    // control holds focus.
    uitest::Pump();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1305, EN_KILLFOCUS), 0);
    dlg.m_editPolicyName.GetWindowText(text);
    // With focus on the Create button, the typed text is kept so Create can read it. Moving focus
    // elsewhere restores "New Policy Name".
    EXPECT_STREQ(text.GetString(), "Typed");
    dlg.GetDlgItem(1302)->SetFocus();
    uitest::Pump();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1305, EN_KILLFOCUS), 0);
    dlg.m_editPolicyName.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "New Policy Name");
  });
}

}  // namespace
