// The client list's row menu: what it offers, where its commands go, and
// the Remove PC and Ungroup PC actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/clientlist.h"
#include "mainwindow/views.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "resources/menus.h"
#include "remote/dirbrowser.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;
using namespace corvane::res;

namespace {

// Root of the data folder under the machine root: the group list, each client's status file under
// ClientUPDH, and the TQDeletedPC folder that Remove PC moves status files into.
const std::string kData = "C:\\ProgramData\\Halvorn";
// Pol1's PC list under HKEY_LOCAL_MACHINE; the Remove tests expect a key's value to go only when
// that client's status names Pol1 as its policy.
const char* kPolicyKey = "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\Pol1\\PC_LIST";
// Remove PC asks this before acting; the script answers with the standard MessageBox results 6
// (Yes), 7 (No) or 2 (box closed).
constexpr const char* kRemoveAsk =
    "Use this option to Remove any inactive or old PC or Key from the List.\nRemove Selected PCs ?";
constexpr const char* kUngroupAsk = "Do you want to ungroup selected PCs?";

// Every test starts on view 0, sorted by column 0 with no descending flags, with one group, Sales
// (ID 1), and four clients in it.
class RowMenu : public ::testing::Test {
 protected:
  RowMenu() {
    g_nCurrentView = 0;
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
    root.writeFile(kData + "\\Group\\GroupList.ini", "[Groups]\ncount=1\n1=Sales\n");
    root.writeFile(kData + "\\Group\\Sales.ini", "");
    // Odd i gets Pol1 and even i gets N/A, so keys 1 and 3 are in Pol1 and keys 2 and 4 are in no
    // policy.
    for (int i = 1; i <= 4; ++i) Client(i, i % 2 ? "Pol1" : "N/A", "Sales");
    // Menus popped by an earlier test must not count in this one.
    uitest::ClearPoppedMenus();
  }
  // g_nCurrentView is process-wide, and later fixtures expect Home.
  ~RowMenu() override { g_nCurrentView = 0; }
  // For i from 1 to 4 this gives KEYAAAAAAA01 to KEYAAAAAAA04; a two-digit i would add a
  // thirteenth character.
  static std::string Key(int i) { return "KEYAAAAAAA0" + std::to_string(i); }
  // Writes the whole status file anew, so calling it again for the same i replaces the policy and
  // group; GroupID=1 matches the first entry of GroupList.ini.
  void Client(int i, const std::string& policy, const std::string& group) {
    root.writeFile(kData + "\\ClientUPDH\\" + Key(i) + ".ini",
                   "[Status]\nIP=127.0.0." + std::to_string(i) + "\nHost=pc" + std::to_string(i) +
                       "\nAppConPolicy=" + policy + "\nGroupID=1\nGroupName=" + group + "\n");
  }
  std::string Status(int i) { return kData + "\\ClientUPDH\\" + Key(i) + ".ini"; }
  // Keys are read in row order, so comparing against a vector checks both which rows remain and
  // their order.
  static std::vector<std::string> Keys(CListCtrl& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.emplace_back(list.GetItemText(r, kColKey).GetString());
    return out;
  }
  // Sets the box of every row, clearing any row not named, so checks left over from an earlier
  // step never carry over.
  static void CheckKeys(CListCtrl& list, const std::vector<std::string>& keys) {
    for (int r = 0; r < list.GetItemCount(); ++r) {
      const std::string key = list.GetItemText(r, kColKey).GetString();
      list.SetCheck(r, std::find(keys.begin(), keys.end(), key) != keys.end());
    }
  }
  // Creates the key if needed and stores REG_SZ "1"; the size of 2 counts the terminating NUL.
  static void SetPolicyValue(const char* keyPath, const std::string& name) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(k);
  }
  // Also returns false when the key itself cannot be opened, so a missing policy list reads as a
  // missing value.
  static bool HasPolicyValue(const char* keyPath, const std::string& name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    const bool has = RegQueryValueExA(k, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(k);
    return has;
  }
  // An empty string when the log was never written, so a find on it gives npos instead of failing.
  std::string Log() { return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : ""; }

  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

// The menu the row shows, as command ids (separators 0), or nothing.
std::vector<UINT> ShownMenu(CCorvaneDlg& d) {
  // The handler picks item 0, which closes the menu without a command; it is removed afterwards so
  // later menus are not dismissed.
  uitest::ClearPoppedMenus();
  uitest::OnNextMenu([](const corvane::ui::PoppedMenu&) -> UINT { return 0; });
  LRESULT result = 1;
  NMHDR hdr{};
  d.OnRClickClientList(&hdr, &result);
  uitest::OnNextMenu(nullptr);
  const auto menus = uitest::PoppedMenus();
  // No popped menu means the handler showed none, as for a list with no selection mark.
  if (menus.empty()) return {};
  for (const auto& item : menus.back().items) {
    if (item.separator) continue;
    EXPECT_TRUE(item.hasBitmap) << item.text;
  }
  return menus.back().Ids();
}

// Each case sets the Traffic Monitor cell of the marked row, the mark, the view and the group
// chooser, then compares the menu's ids.
TEST_F(RowMenu, ItemsByMarkTrafficViewAndGroup) {
  const std::vector<UINT> all = {ID_SET_GROUP,     ID_UNGROUP_PC,     ID_CHECK_CONNECTIVITY, ID_REMOVE_PC,
                                 0,                ID_DIRECTORY_BROWSER, ID_TASK_MANAGER,    ID_TRAFFIC_MONITOR,
                                 ID_DISK_INFORMATION, ID_UPDATE_STATUS};
  auto without = [&](std::vector<UINT> ids) {
    std::vector<UINT> out;
    for (UINT id : all)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) out.push_back(id);
    return out;
  };
  const struct {
    const char* name;
    int mark;
    const char* traffic;
    int view;
    int combo;
    std::vector<UINT> ids;
  } cases[] = {
      {"no mark", -1, "ON", 6, 3, {}},
      {"group shown", 1, "ON", 6, 3, all},
      {"traffic off", 1, "off", 6, 3, without({ID_TRAFFIC_MONITOR})},
      {"web shield view", 1, "ON", 9, 3, without({ID_DISK_INFORMATION, ID_TASK_MANAGER, ID_DIRECTORY_BROWSER, 0})},
      {"select group", 0, "ON", 6, 0, without({ID_UNGROUP_PC})},
      {"all groups", 0, "ON", 6, 1, without({ID_UNGROUP_PC})},
      {"no group", 0, "ON", 6, 2, without({ID_UNGROUP_PC})},
      {"everything off", 2, "OFF", 9, 1,
       without({ID_DISK_INFORMATION, ID_TASK_MANAGER, ID_DIRECTORY_BROWSER, 0, ID_TRAFFIC_MONITOR, ID_UNGROUP_PC})},
  };
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_EQ(list.GetItemCount(), 4);
    for (const auto& c : cases) {
      // With mark -1 the cell of row 0 is written and no row is marked, which gives an empty menu;
      // in these cases only the exact text ON keeps Traffic Monitor.
      list.SetItemText(c.mark < 0 ? 0 : c.mark, kColTrafficMonitor, c.traffic);
      list.SetSelectionMark(c.mark);
      g_nCurrentView = c.view;
      d.m_cmbGroup.SetCurSel(c.combo);
      EXPECT_EQ(ShownMenu(d), c.ids) << c.name;
    }
    // A right click on a row marks it and opens the menu; the list shows
    // in a list view, not on Home.
    ASSERT_TRUE(uitest::Click(&d, 1006));
    // The click shows a list; the view is then set to 6, as in the cases above.
    g_nCurrentView = 6;
    uitest::ClearPoppedMenus();
    uitest::OnNextMenu([](const corvane::ui::PoppedMenu&) -> UINT { return 0; });
    // Right-clicks row 2 at column 1; Pump lets the notification reach the dialog before the menu
    // handler is cleared.
    ASSERT_TRUE(uitest::RightClickListItem(&list, 2, 1));
    uitest::Pump();
    uitest::OnNextMenu(nullptr);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(uitest::PoppedMenus().size(), 1u);
  });
}

// No row is checked, so Set Group, Remove and Ungroup each refuse with a message, while the
// browser and task manager open on marked row 0.
TEST_F(RowMenu, ItemsReachTheirHandlers) {
  std::vector<int> opened;
  dlg.m_openProbe = [&](int target) { opened.push_back(target); };
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // Entry 3 is a group, which keeps Ungroup PC in the menu.
    d.m_cmbGroup.SetCurSel(3);
    d.m_lstClients.SetSelectionMark(0);
    for (UINT id : {ID_SET_GROUP, ID_REMOVE_PC, ID_UNGROUP_PC, ID_DIRECTORY_BROWSER, ID_TASK_MANAGER}) {
      // The task manager runs modally: close it as a user would.
      uitest::OnNextModal([](CWnd* w) { static_cast<CDialog*>(w)->EndDialog(IDCANCEL); });
      // The next popped menu returns this id, as if the user had chosen it.
      uitest::PickMenuItem(id);
      LRESULT result = 0;
      NMHDR hdr{};
      d.OnRClickClientList(&hdr, &result);
      uitest::Pump();
    }
  });
  // The browser's own fetch may have reported meanwhile; it is not the menu's.
  std::vector<std::string> texts = script.texts();
  // std::erase drops every copy of that text, however often the browser's fetch reported it.
  std::erase(texts, std::string("Failed to get directory list"));
  EXPECT_EQ(texts, (std::vector<std::string>{"Please select PC to apply settings",
                                             "Please select PCs you want to remove",
                                             "Please select PCs you want to remove from group"}));
  // Clears the closing handler so it cannot act on a dialog in a later test.
  uitest::OnNextModal(nullptr);
  // Only the browser and the task manager reached the probe, in menu order.
  EXPECT_EQ(opened, (std::vector<int>{252, 265}));
  // The browser opened on the marked PC; it went with the main window.
  EXPECT_EQ(dlg.m_pDirBrowser, nullptr);
}

// Keys 2, 3 and 4 are listed in Pol1, and key 3 already has an old copy in TQDeletedPC.
TEST_F(RowMenu, RemoveTwoAdjacentRows) {
  SetPolicyValue(kPolicyKey, Key(2));
  SetPolicyValue(kPolicyKey, Key(3));
  SetPolicyValue(kPolicyKey, Key(4));
  root.writeFile(kData + "\\TQDeletedPC\\" + Key(3) + ".ini", "old copy\n");
  // Read before the run, so the copy moved to TQDeletedPC can be compared with the status as it
  // was.
  const std::string status3 = root.readFile(Status(3));
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    CheckKeys(list, {Key(2), Key(3)});
    // "No" or a closed box changes nothing.
    for (int answer : {7, 2}) {
      // Answers 7 (No) and then 2 (closed box), one question each, and neither may touch the list
      // or the files.
      script.answers({answer});
      d.OnRemovePc();
      EXPECT_EQ(list.GetItemCount(), 4) << answer;
      EXPECT_TRUE(root.exists(Status(2))) << answer;
    }
    // 6 is Yes: rows for keys 2 and 3 go and their status files are moved.
    script.answers({6});
    d.OnRemovePc();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{Key(1), Key(4)}));
    // Serial numbers are renumbered: key 4, now row 1, shows 2.
    EXPECT_EQ(list.GetItemText(1, kColSrNo), "2");
  });
  EXPECT_EQ(script.texts(), (std::vector<std::string>{kRemoveAsk, kRemoveAsk, kRemoveAsk}));
  EXPECT_FALSE(root.exists(Status(2)));
  EXPECT_FALSE(root.exists(Status(3)));
  // The old copy of key 3 was overwritten by the moved status file.
  EXPECT_EQ(root.readFile(kData + "\\TQDeletedPC\\" + Key(3) + ".ini"), status3);
  EXPECT_TRUE(root.exists(kData + "\\TQDeletedPC\\" + Key(2) + ".ini"));
  // Key 3 is in policy Pol1: its value is gone; key 2 had no policy.
  EXPECT_FALSE(HasPolicyValue(kPolicyKey, Key(3)));
  EXPECT_TRUE(HasPolicyValue(kPolicyKey, Key(2)));
  EXPECT_TRUE(HasPolicyValue(kPolicyKey, Key(4)));
}

// The policy name ..\Other is logged and refused as a registry key name, so Other's value stays;
// removal still goes on for the other rows.
TEST_F(RowMenu, RemoveWithABadPolicyNameOrAFailedMove) {
  const char* otherKey = "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\Other\\PC_LIST";
  Client(1, "..\\Other", "Sales");
  SetPolicyValue(otherKey, Key(1));
  // A folder where key 2's file would go: the move fails.
  ASSERT_TRUE(CreateDirectoryA((kData + "\\TQDeletedPC").c_str(), nullptr));
  // A directory where key 2's moved file would go makes the move fail, so its row and its status
  // file both stay.
  ASSERT_TRUE(CreateDirectoryA((kData + "\\TQDeletedPC\\" + Key(2) + ".ini").c_str(), nullptr));
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    CheckKeys(list, {Key(1), Key(2)});
    script.answers({6});
    d.OnRemovePc();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{Key(2), Key(3), Key(4)}));
    // The remaining rows are renumbered from 1.
    EXPECT_EQ(list.GetItemText(0, kColSrNo), "1");
  });
  EXPECT_FALSE(root.exists(Status(1)));
  EXPECT_TRUE(HasPolicyValue(otherKey, Key(1)));
  EXPECT_TRUE(root.exists(Status(2)));
  const std::string log = Log();
  EXPECT_NE(log.find("Policy name not usable as a key : ..\\Other"), std::string::npos);
  EXPECT_NE(log.find("Remove PC failed : " + kData + "\\ClientUpdH\\" + Key(2) + ".ini -> " + kData +
                     "\\TQDeletedPC\\" + Key(2) + ".ini"),
            std::string::npos);
}

// With Sales shown, ungrouped rows leave the list; with every PC shown they stay, but their group
// entries are still cleared.
TEST_F(RowMenu, UngroupRemovesTheGroupAndTheRowsOfTheGroupShown) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_TRUE(uitest::Click(&d, 1006));  // the group chooser shows beside a list
    // Entry 3 of the group chooser is Sales, and all four clients belong to it.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 3));  // Sales
    ASSERT_EQ(list.GetItemCount(), 4);
    CheckKeys(list, {Key(2), Key(3)});
    // Answering 7 (No) leaves every row and file as it was.
    script.answers({7});
    d.OnUngroupPc();
    EXPECT_EQ(list.GetItemCount(), 4);
    script.answers({6});
    d.OnUngroupPc();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{Key(1), Key(4)}));
    EXPECT_EQ(list.GetItemText(1, kColSrNo), "2");

    // With every PC shown the rows stay.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 1));
    // Only key 4 is checked, so only its group entries are cleared here.
    CheckKeys(list, {Key(4)});
    script.answers({6});
    d.OnUngroupPc();
    EXPECT_EQ(list.GetItemCount(), 4);
  });
  // The profile API reads the host path; the default (none) comes back only when the entry is
  // absent, so an entry left blank would fail.
  char value[64];
  // Key 1 was never ungrouped, so it is not checked.
  for (int i : {2, 3, 4}) {
    const std::string file = root.hostPath(Status(i));
    GetPrivateProfileStringA("Status", "GroupName", "(none)", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "(none)") << i;
    GetPrivateProfileStringA("Status", "GroupID", "(none)", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "(none)") << i;
  }
  // One question for each of the three Ungroup calls, the No included.
  EXPECT_EQ(script.texts(), (std::vector<std::string>{kUngroupAsk, kUngroupAsk, kUngroupAsk}));
}

}  // namespace
