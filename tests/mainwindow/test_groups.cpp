// Groups: the set-group dialog (create, delete, assign) and the main
// window's group filter, on a throw-away machine.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "mainwindow/groupdlg.h"
#include "services/groups.h"
#include "services/statuswatcher.h"
#include "mainwindow/views.h"
#include "platform/profile.h"
#include "tests/mainwindow/combo_texts.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

// Machine paths under the throw-away root; checks that read a file with GetPrivateProfileString
// first map such a path with root.hostPath.
const std::string kData = "C:\\ProgramData\\Halvorn";
// The group list file: "count", the numbered group names, and "LastSelGrp" for the main window's
// last filter choice.
const std::string kList = kData + "\\Group\\GroupList.ini";

std::vector<std::string> Items(CComboBox& combo) { return corvane::test::ComboTexts(combo); }

// "(none)" as the default tells a missing key apart from an empty value; a value longer than 255
// characters comes back cut.
std::string Profile(const std::string& file, const char* section, const char* key) {
  char value[256];
  GetPrivateProfileStringA(section, key, "(none)", value, sizeof value, file.c_str());
  return value;
}

// Fixture for each group test: a fresh machine root, a message script and an unopened main dialog,
// plus three client status files.
class Groups : public ::testing::Test {
 protected:
  Groups() {
    // These globals outlive a single test, so each test starts from the first view and ascending
    // order on column 0.
    g_nCurrentView = 0;
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
    // Three PCs: two in "Sales" (one of them under another case), one alone.
    Client("KEYAAAAAAAA1", "127.0.0.3", "cedar", "Sales");
    // No group lines at all, so this PC is the one the "<No Group>" filter keeps later.
    Client("KEYAAAAAAAA2", "127.0.0.1", "alder", "");
    // Same group as cedar in other letters; the Sales filter later keeps both, so group names
    // match without regard to case.
    Client("KEYAAAAAAAA3", "127.0.0.2", "birch", "SALES");
  }
  // Writes a PC's status file; GroupID and GroupName are written only for a non-empty group,
  // always with ID 1.
  void Client(const std::string& key, const std::string& ip, const std::string& host, const std::string& group) {
    std::string text = "[Status]\nIP=" + ip + "\nHost=" + host + "\n";
    if (!group.empty()) text += "GroupID=1\nGroupName=" + group + "\n";
    root.writeFile(kData + "\\ClientUPDH\\" + key + ".ini", text);
  }
  std::string Status(const std::string& key, const char* name) {
    return Profile(root.hostPath(kData + "\\ClientUPDH\\" + key + ".ini"), "Status", name);
  }
  std::string ListKey(const char* key) { return Profile(root.hostPath(kList), "Groups", key); }
  // Empty text when the log does not exist, so the find() checks simply fail instead of reading a
  // missing file.
  std::string Log() { return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : ""; }

  // Runs the set-group dialog inside the open main window.
  void WithGroupDialog(CCorvaneDlg& main, const std::function<void(CGroup&)>& act) {
    // The hook must be set before RunSetGroupDialog, which blocks in the modal loop; ending the
    // dialog with IDCANCEL after the actions lets that call return.
    uitest::OnNextModal([&](CWnd* w) {
      act(*static_cast<CGroup*>(w));
      static_cast<CDialog*>(w)->EndDialog(IDCANCEL);
    });
    RunSetGroupDialog();
    (void)main;
  }

  // Declared before script, whose initializer uses root.root(); members are built in declaration
  // order, and the constructor body's Client calls also need root to exist.
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

// Types the name and calls the create handler directly, without clicking the button.
void Create(CGroup& g, const char* name) {
  g.m_editName.SetWindowText(name);
  g.OnCreate();
}

// Admin's member file already exists, so the test can see that deleting the group removes it.
TEST_F(Groups, CreateDeleteCreate) {
  root.writeFile(kData + "\\Group\\Admin.ini", "[DATA]\nCOUNT=0\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // No list file yet: only the three fixed items.
    EXPECT_EQ(Items(d.m_cmbGroup), (std::vector<std::string>{"[Select Group]", "<All Groups>", "<No Group>"}));
    WithGroupDialog(d, [&](CGroup& g) {
      // A new list file: only the first item.
      EXPECT_EQ(Items(g.m_cmbAssign), std::vector<std::string>{"<Select Group>"});
      EXPECT_EQ(Items(g.m_cmbDelete), std::vector<std::string>{"<Select Group>"});
      EXPECT_FALSE(g.m_editKeys.IsWindowEnabled());
      g.m_editName.SetWindowText("Sales");
      // Only this first create goes through button 1162; the rest call OnCreate directly.
      ASSERT_TRUE(uitest::Click(&g, 1162));  // through the button
      Create(g, "Admin");
      Create(g, "Ops");
      EXPECT_EQ(ListKey("count"), "3");
      EXPECT_EQ(ListKey("2"), "Admin");

      // Index 2 of the delete combo is "Admin" (after "<Select Group>" and "Sales").
      g.m_cmbDelete.SetCurSel(2);
      g.OnDelete();
      // The deleted slot keeps its number with the "@#$" mark, so count stays 3 and Ops keeps slot
      // 3.
      EXPECT_EQ(ListKey("count"), "3");
      EXPECT_EQ(ListKey("2"), "@#$");
      EXPECT_FALSE(root.exists(kData + "\\Group\\Admin.ini"));
      EXPECT_EQ(g.m_cmbDelete.GetCurSel(), 0);
      EXPECT_EQ(d.m_cmbGroup.GetCurSel(), 0);

      // A new group takes the next slot (4), not the freed slot 2.
      Create(g, "Dev");
      EXPECT_EQ(ListKey("count"), "4");
      EXPECT_EQ(ListKey("4"), "Dev");
      // The dialog's combos leave out the "@#$" slot.
      const std::vector<std::string> mine{"<Select Group>", "Sales", "Ops", "Dev"};
      EXPECT_EQ(Items(g.m_cmbAssign), mine);
      EXPECT_EQ(Items(g.m_cmbDelete), mine);
    });
    // Closing the dialog refilled the main window's chooser with the live groups after its three
    // fixed items.
    EXPECT_EQ(Items(d.m_cmbGroup), (std::vector<std::string>{"[Select Group]", "<All Groups>", "<No Group>", "Sales",
                                                             "Ops", "Dev"}));
    // A new dialog lists the live groups in creation order.
    WithGroupDialog(d, [&](CGroup& g) {
      EXPECT_EQ(Items(g.m_cmbAssign), (std::vector<std::string>{"<Select Group>", "Sales", "Ops", "Dev"}));
    });
  });
  EXPECT_EQ(script.texts(), (std::vector<std::string>{"New Group created", "New Group created", "New Group created",
                                                      "Selected Group Deleted", "New Group created"}));
}

// Each refused name must give exactly one message and leave the list file byte for byte as it was.
TEST_F(Groups, BadNamesAreRefusedAndChangeNothing) {
  root.writeFile(kList, "[Groups]\ncount=1\n1=Sales\n");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"", "Please enter group name to create"},
      {"SALES", "This group is already exist"},
      {"a\\b", "Please enter valid group name"},   {"a/b", "Please enter valid group name"},
      {"c:d", "Please enter valid group name"},    {"a*", "Please enter valid group name"},
      {"a?", "Please enter valid group name"},     {"a\"b", "Please enter valid group name"},
      {"<a>", "Please enter valid group name"},    {"a|b", "Please enter valid group name"},
      {"x]", "Please enter valid group name"},     {" lead", "Please enter valid group name"},
      {"trail ", "Please enter valid group name"}, {".", "Please enter valid group name"},
      {"..", "Please enter valid group name"},     {"@#$", "Please enter valid group name"},
      {"-", "Please enter valid group name"},      {"all groups", "Please enter valid group name"},
      {"GROUPLIST", "Please enter valid group name"}, {"groupStats", "Please enter valid group name"},
  };
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    WithGroupDialog(d, [&](CGroup& g) {
      for (const auto& c : cases) {
        script.clear();
        const std::string before = root.readFile(kList);
        Create(g, c.name);
        EXPECT_EQ(script.texts(), std::vector<std::string>{c.message}) << "[" << c.name << "]";
        EXPECT_EQ(root.readFile(kList), before) << "[" << c.name << "]";
      }
      // Still only "<Select Group>" and Sales: no refused name was added.
      EXPECT_EQ(g.m_cmbAssign.GetCount(), 2);
      // Names that are fine as they stand.
      for (const char* ok : {"Group List", "Sales-2", "a.b", "[North"}) {
        script.clear();
        Create(g, ok);
        EXPECT_EQ(script.texts(), std::vector<std::string>{"New Group created"}) << ok;
      }
    });
  });
}

// The entry named GroupList has GroupList.ini as its member file, which is the list itself;
// deleting that group must mark the slot yet keep the file.
TEST_F(Groups, DeletingAHandMadeGroupListEntryKeepsTheList) {
  root.writeFile(kList, "[Groups]\ncount=2\n1=GroupList\n2=Sales\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    WithGroupDialog(d, [&](CGroup& g) {
      g.m_cmbDelete.SetCurSel(1);
      g.OnDelete();
    });
  });
  ASSERT_TRUE(root.exists(kList));
  EXPECT_EQ(ListKey("1"), "@#$");
  EXPECT_EQ(ListKey("2"), "Sales");
  EXPECT_NE(Log().find("Group member file kept for group : GroupList"), std::string::npos);
}

// The messages below come in this order: no group, no PC checked, assigned, nothing pasted,
// assigned by keys.
TEST_F(Groups, AssignCheckedRowsThenPastedKeys) {
  root.writeFile(kList, "[Groups]\ncount=2\n1=@#$\n2=Ops\n");
  root.writeFile(kData + "\\Group\\Ops.ini", "");
  const std::string member = root.hostPath(kData + "\\Group\\Ops.ini");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_EQ(list.GetItemCount(), 3);
    WithGroupDialog(d, [&](CGroup& g) {
      g.OnAssign();  // no group chosen
      // Index 1 is "Ops": the "@#$" slot 1 is not listed.
      g.m_cmbAssign.SetCurSel(1);
      g.OnAssign();  // no PC checked
      // Rows are picked by key, since their order depends on sorting.
      for (int row = 0; row < 3; ++row) {
        CString key = list.GetItemText(row, kColKey);
        list.SetCheck(row, key == "KEYAAAAAAAA2" || key == "KEYAAAAAAAA3");
      }
      g.OnAssign();
      EXPECT_EQ(Profile(member, "DATA", "COUNT"), "2");
      EXPECT_EQ(Profile(member, "DATA", "1") + Profile(member, "DATA", "2"), "KEYAAAAAAAA2KEYAAAAAAAA3");
      // GroupID is the group's slot number in the list (2), not its combo index (1).
      EXPECT_EQ(Status("KEYAAAAAAAA2", "GroupID"), "2");
      EXPECT_EQ(Status("KEYAAAAAAAA3", "GroupName"), "Ops");
      // An unchecked PC keeps its old group.
      EXPECT_EQ(Status("KEYAAAAAAAA1", "GroupName"), "Sales");
      // The list was refilled: no checks left.
      for (int row = 0; row < list.GetItemCount(); ++row) EXPECT_FALSE(list.GetCheck(row));

      g.m_chkMultiple.SetCheck(BST_CHECKED);
      g.OnMultipleKeysCheck();
      EXPECT_TRUE(g.m_editKeys.IsWindowEnabled());
      g.OnAssign();  // nothing pasted
      // Trimmed to KEYAAAAAAAA1; the blank line is skipped; KEYAAAAAAAA2EXTRA is cut to 12
      // characters; "../../evil12" is skipped and logged.
      g.m_editKeys.SetWindowText("  KEYAAAAAAAA1  \r\n\r\nKEYAAAAAAAA2EXTRA\r\n../../evil12\r\n");
      g.OnAssign();
      // Two new entries are appended as 3 and 4, though KEYAAAAAAAA2 is already entry 2 from the
      // checked rows.
      EXPECT_EQ(Profile(member, "DATA", "COUNT"), "4");
      EXPECT_EQ(Profile(member, "DATA", "3"), "KEYAAAAAAAA1");
      EXPECT_EQ(Profile(member, "DATA", "4"), "KEYAAAAAAAA2");
      EXPECT_EQ(Status("KEYAAAAAAAA1", "GroupName"), "Ops");
      CString left;
      g.m_editKeys.GetWindowText(left);
      EXPECT_EQ(left, "");
    });
  });
  EXPECT_EQ(script.texts(),
            (std::vector<std::string>{"Please select group to assign", "Please select PCs you want to assign group",
                                      "Group assigned for selected PCs", "Please paste keys you want to assign group",
                                      "Group assigned for entered keys"}));
  const std::string log = Log();
  EXPECT_NE(log.find("Skipped pasted key :../../evil12"), std::string::npos);
  EXPECT_NE(log.find("Assign Group to multiple Keys"), std::string::npos);
  // The skipped key made no file outside the client folder.
  EXPECT_FALSE(root.exists("C:\\ProgramData\\evil12.ini"));
}

// A pasted key that belongs to no PC makes no status file (it would show
// as a client and draw later pushes) and no member entry; it is logged.
TEST_F(Groups, PastedKeyOfNoPcMakesNoClient) {
  // Ops is the only group, so it is item 1 of the assign combo.
  root.writeFile(kList, "[Groups]\ncount=1\n1=Ops\n");
  root.writeFile(kData + "\\Group\\Ops.ini", "");
  const std::string member = root.hostPath(kData + "\\Group\\Ops.ini");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    WithGroupDialog(d, [&](CGroup& g) {
      g.m_cmbAssign.SetCurSel(1);
      g.m_chkMultiple.SetCheck(BST_CHECKED);
      g.OnMultipleKeysCheck();
      g.m_editKeys.SetWindowText("KEYZZZZZZZZ9\r\nKEYAAAAAAAA1\r\n");
      g.OnAssign();
    });
    // No new row appeared for the unknown key.
    EXPECT_EQ(d.m_lstClients.GetItemCount(), 3);
  });
  EXPECT_FALSE(root.exists(kData + "\\ClientUPDH\\KEYZZZZZZZZ9.ini"));
  // Only the key that has a PC went into the member file.
  EXPECT_EQ(Profile(member, "DATA", "COUNT"), "1");
  EXPECT_EQ(Profile(member, "DATA", "1"), "KEYAAAAAAAA1");
  EXPECT_EQ(Status("KEYAAAAAAAA1", "GroupName"), "Ops");
  EXPECT_NE(Log().find("Skipped key without a PC : KEYZZZZZZZZ9"), std::string::npos);
}

// An agent's group name is a group only when a group could have that name:
// one whose member-file path reaches another file of the data folder is
// none.
TEST_F(Groups, AgentsGroupNameMustBeAGroupName) {
  // Data files a crafted group name could reach: the client list, the group list and the
  // statistics.
  root.writeFile(kList, "[Groups]\ncount=1\n1=Ops\n");
  root.writeFile(kData + "\\Group\\Ops.ini", "");
  root.writeFile(kData + "\\AllClients.ini", "[Clients]\n");
  root.writeFile(kData + "\\Group\\GroupStats.ini", "");
  const struct {
    const char* name;
    bool group;
  } cases[] = {{"Ops", true},        {"..\\AllClients", false}, {"GroupList", false}, {"grouplist", false},
               {"GroupStats", false}, {"..\\Group\\Ops", false}, {"Nope", false}};
  for (const auto& c : cases) {
    // Built again for each name, so no case sees another case's result.
    GroupFileCheck groups(kData.c_str());
    EXPECT_EQ(groups.Exists(c.name), c.group) << c.name;
    // With the filter set to the name itself, the client is shown only when the name is a real
    // group.
    EXPECT_EQ(ClientInGroupFilter(c.name, c.name, groups), c.group) << c.name;
    // Under "<No Group>" a client whose group name is no group is counted as having none.
    EXPECT_EQ(ClientInGroupFilter(kNoGroupItem, c.name, groups), !c.group) << c.name;
  }
}

// Whitespace and tabs are trimmed and longer keys cut to 12 characters; empty lines, short keys
// and keys with a ":" are returned in skipped, in input order.
TEST_F(Groups, PastedKeysAreTrimmedCutAndChecked) {
  std::vector<std::string> skipped;
  const auto keys = ParsePastedKeys(" KEYAAAAAAAA1\t\r\n\nKEYAAAAAAAA2345\nshort\nKEY:AAAAAAA3\nKEYAAAAAAAA4", &skipped);
  EXPECT_EQ(keys, (std::vector<std::string>{"KEYAAAAAAAA1", "KEYAAAAAAAA2", "KEYAAAAAAAA4"}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"", "short", "KEY:AAAAAAA3"}));
}

TEST_F(Groups, FilterByGroupKeepsTheSortDirection) {
  // LastSelGrp=Ops makes the window open filtered on Ops, at index 4 because the "@#$" slot is not
  // listed.
  root.writeFile(kList, "[Groups]\ncount=3\n1=Sales\n2=@#$\n3=Ops\nLastSelGrp=Ops\n");
  root.writeFile(kData + "\\Group\\Sales.ini", "");
  root.writeFile(kData + "\\Group\\Ops.ini", "");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    EXPECT_EQ(Items(d.m_cmbGroup),
              (std::vector<std::string>{"[Select Group]", "<All Groups>", "<No Group>", "Sales", "Ops"}));
    EXPECT_EQ(d.m_cmbGroup.GetCurSel(), 4);
    EXPECT_EQ(list.GetItemCount(), 0);  // nobody is in "Ops"

    // Button 1011 sorts by host ascending, so alder comes first.
    ASSERT_TRUE(uitest::Click(&d, 1011));  // Consolidated: by host, ascending
    // Set by hand to show that a group change does not recount this figure while the total does
    // become 3.
    d.m_nLowDiskPcs = 5;
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 1));  // <All Groups>
    EXPECT_EQ(list.GetItemCount(), 3);
    // The group column is 110 wide for "<All Groups>" and 0 once a single group is chosen.
    EXPECT_EQ(list.GetColumnWidth(kColGroup), 110);
    EXPECT_EQ(ListKey("LastSelGrp"), "<All Groups>");
    EXPECT_EQ(list.GetItemText(0, kColHost), "alder");  // still ascending
    EXPECT_EQ(g_bSortDescending[kColHost], 1);
    EXPECT_EQ(d.m_nTotalPcs, 3);
    EXPECT_EQ(d.m_nLowDiskPcs, 5);

    ASSERT_TRUE(uitest::ClickListHeader(&list, kColHost));  // now descending
    ASSERT_EQ(list.GetItemText(0, kColHost), "cedar");
    // Index 3 is Sales: cedar and birch, still in descending host order, with serial numbers
    // starting again at 1.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 3));  // Sales, any case
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, kColHost), "cedar");
    EXPECT_EQ(list.GetItemText(1, kColHost), "birch");
    EXPECT_EQ(list.GetItemText(0, kColSrNo), "1");
    EXPECT_EQ(list.GetColumnWidth(kColGroup), 0);
    EXPECT_EQ(ListKey("LastSelGrp"), "Sales");

    // A click on a column that does not sort, then a group change: the
    // rows stay in fill order and the arrow moves to that column.
    ASSERT_TRUE(uitest::ClickListHeader(&list, kColInfoDate));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 2));  // <No Group>
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, kColKey), "KEYAAAAAAAA2");
    EXPECT_EQ(g_nSortColumn, kColInfoDate);

    // "[Select Group]" is no choice.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 0));
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(ListKey("LastSelGrp"), "<No Group>");
  });
}

// Each group change parks the watcher around its refill and lets it go
// again: status changes still reach the rows afterwards.
TEST_F(Groups, TheWatcherRunsOnAfterGroupChanges) {
  // A status file for a key with no PC is there from the start, so the watcher has something to
  // pass over.
  root.writeFile(kData + "\\TQSTATUS\\KEYAAAAAAAA9.stat", "[Status]\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_NE(d.m_pStatusWatcher, nullptr);
    ASSERT_TRUE(uitest::Click(&d, 1006));  // the group chooser shows beside a list
    // Selects 1, 2, 1: three group changes, each parking and resuming the watcher.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 1 + i % 2));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 1));
    const unsigned long before = d.m_pStatusWatcher->Handled();
    root.writeFile(kData + "\\TQSTATUS\\KEYAAAAAAAA1.stat", "[Status]\nOsName=Windows 11\n");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for up to 10 seconds, pumping messages so the watcher's updates reach the window,
    // until its handled count rises.
    while (d.m_pStatusWatcher->Handled() == before && std::chrono::steady_clock::now() < until) {
      uitest::Pump(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(d.m_pStatusWatcher->Handled(), before);
    const int row = FindClientRowByKey(d.m_lstClients, "KEYAAAAAAAA1");
    ASSERT_GE(row, 0);
    // The new OS name reached the PC's row, so the watcher still runs after the group changes.
    EXPECT_EQ(d.m_lstClients.GetItemText(row, kColOs), "Windows 11");
  });
}

}  // namespace
