// Search of the client list and the IP filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/clientlist.h"
#include "services/groups.h"
#include "mainwindow/listsearch.h"
#include "mainwindow/views.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

// Root of the data folder on the throw-away machine. Client() writes each client's ini file under
// its ClientUPDH subfolder, so the dialog finds them when the list is filled.
const std::string kData = "C:\\ProgramData\\Halvorn";
// The exact prompt that script.texts() records each time a search runs past the last row. Tests
// count how often it appears to tell how many wrap questions were asked.
constexpr const char* kNoItem = "No item found. Search again ?";

// ---- finding rows

class FindRows : public ::testing::Test {
 protected:
  FindRows() {
    for (int col = 0; col < kClientColumnCount; ++col) list.InsertColumn(col, kClientColumns[col].header);
    Add("127.0.0.1", "Lab-North", "KEYAAAAAAA01");
    Add("127.0.0.12", "desk-7", "KEYBBBBBBB02");
    Add("127.0.3.4", "LAB-SOUTH", "KEYCCCCCCC03");
  }
  // Appends a row whose first cell is "1" and fills only the IP, host, key and OS cells. Every
  // other cell stays empty.
  void Add(const char* ip, const char* host, const char* key) {
    const int row = list.InsertItem(list.GetItemCount(), "1");
    list.SetItemText(row, kColIp, ip);
    list.SetItemText(row, kColHost, host);
    list.SetItemText(row, kColKey, key);
    list.SetItemText(row, kColOs, "needle");  // other columns are not searched
  }
  CListCtrl list;
};

TEST_F(FindRows, HitsPerColumnFromTheStartRow) {
  const struct {
    const char* text;
    int start;
    int row;
  } cases[] = {
      {"127.0.0.1", 0, 0}, {"127.0.0.1", 1, 1}, {"0.3.", 0, 2},     {"lab", 0, 0},  {"lab", 1, 2},
      {"DESK", 0, 1},      {"bbbbbbb", 0, 1},   {"keyccccccc03", 0, 2}, {"needle", 0, -1}, {"lab", 3, -1},
      {"", 0, -1},
  };
  // The failure message names the text and the start row, so a failing case can be told apart from
  // the others.
  for (const auto& c : cases) EXPECT_EQ(FindClientRowByText(list, c.start, c.text), c.row) << c.text << " from " << c.start;
}

// A field of -1 is empty. Leading filled fields give a dotted prefix ending in "." when there are
// one to three of them, and the bare address when all four are filled. An empty first field, or an
// empty field before a filled one, gives "" and 0. For example, {127,-1,5,-1} has a gap at field
// 1.
TEST(IpFilter, PatternsFromTheFields) {
  const struct {
    int fields[4];
    const char* pattern;
    int used;
  } cases[] = {
      {{127, -1, -1, -1}, "127.", 1},        {{127, 0, -1, -1}, "127.0.", 2},
      {{127, 0, 5, -1}, "127.0.5.", 3},      {{127, 0, 0, 1}, "127.0.0.1", 4},
      {{-1, -1, -1, -1}, "", 0},             {{-1, 0, 0, 1}, "", 0},
      {{127, -1, 5, -1}, "", 0},             {{127, 0, -1, 9}, "", 0},
  };
  for (const auto& c : cases) {
    // out is left uninitialised, so EXPECT_STREQ on the cases that return 0 also checks that the
    // function writes an empty string there.
    char out[32];
    EXPECT_EQ(BuildIpFilterPattern(c.fields, out, sizeof out), c.used) << c.pattern;
    EXPECT_STREQ(out, c.pattern);
  }
}

// The cases follow one rule. A nonzero value always counts as filled. Zeros count as filled from
// the left until the filled count is reached. With 2 filled, {127,0,5,0} gives {127,-1,5,-1},
// since 127 and 5 already make two. {127,0,0,0} gives {127,0,-1,-1}. With 3 filled, {0,0,7,0}
// gives {0,0,7,-1}.
TEST(IpFilter, FieldsReadFromTheControl) {
  const struct {
    int filled;
    BYTE values[4];
    int fields[4];
  } cases[] = {
      {1, {127, 0, 0, 0}, {127, -1, -1, -1}}, {2, {127, 0, 0, 0}, {127, 0, -1, -1}},
      {2, {127, 0, 5, 0}, {127, -1, 5, -1}},  {4, {127, 0, 0, 1}, {127, 0, 0, 1}},
      {0, {0, 0, 0, 0}, {-1, -1, -1, -1}},    {3, {0, 0, 7, 0}, {0, 0, 7, -1}},
  };
  for (const auto& c : cases) {
    int fields[4];
    IpFieldsOfControl(c.filled, c.values, fields);
    EXPECT_EQ(std::vector<int>(fields, fields + 4), std::vector<int>(c.fields, c.fields + 4)) << c.filled;
  }
}

TEST(IpFilter, PrefixForPartsWholeAddressForFour) {
  EXPECT_TRUE(IpPassesFilter("127.0.5.1", "127.0.", 2));
  EXPECT_FALSE(IpPassesFilter("110.1.2.3", "10.1.", 2));
  EXPECT_FALSE(IpPassesFilter("1127.0.1.1", "127.", 1));
  EXPECT_TRUE(IpPassesFilter("127.0.0.1", "127.0.0.1", 4));
  EXPECT_FALSE(IpPassesFilter("127.0.0.10", "127.0.0.1", 4));
}

// ---- the main window

class Search : public ::testing::Test {
 protected:
  // The main window's working size, so that every control lies inside it.
  Search() {
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
    // These globals outlive any one dialog. They are reset so that each test starts from the same
    // view and sort state, whatever an earlier test in the process left behind.
    g_nCurrentView = 0;
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
    Client("KEYAAAAAAA01", "127.0.0.1", "lab-a");
    Client("KEYAAAAAAA02", "127.0.0.10", "desk");
    Client("KEYAAAAAAA03", "127.0.1.5", "lab-b");
    Client("KEYAAAAAAA04", "127.1.0.1", "lab-c");
  }
  // Puts back an empty work area, so later tests in the process do not inherit this size.
  ~Search() override { corvane::ui::SetWorkAreaForTesting(CRect()); }
  // Writes an [Status] section with IP and Host into "<key>.ini" under ClientUPDH.
  void Client(const std::string& key, const std::string& ip, const std::string& host) {
    root.writeFile(kData + "\\ClientUPDH\\" + key + ".ini", "[Status]\nIP=" + ip + "\nHost=" + host + "\n");
  }
  // Returns the key column in row order, so a test can compare both which rows are shown and their
  // order.
  static std::vector<std::string> Keys(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.emplace_back(list.GetItemText(i, kColKey).GetString());
    return out;
  }
  // Returns the single selected row, or -1 if none is selected. A second selected row fails the
  // test, so searches are shown to move the selection rather than add to it.
  static int Selected(CListCtrl& list) {
    int found = -1;
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemState(i, LVIS_SELECTED)) {
        EXPECT_EQ(found, -1) << "two selected rows";
        found = i;
      }
    return found;
  }
  // Declared before script because script's initializer calls root.root(), and members are built
  // in declaration order.
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

TEST_F(Search, FindNextWrapAndCue) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update: the rows keep their order
    ASSERT_EQ(Keys(list), (std::vector<std::string>{"KEYAAAAAAA01", "KEYAAAAAAA02", "KEYAAAAAAA03", "KEYAAAAAAA04"}));
    // The cue text, or nothing, searches nothing.
    CString cue;
    d.m_editSearch.GetWindowText(cue);
    EXPECT_EQ(cue, kSearchCue);
    // Before any typing the edit holds the cue text. Neither that nor an empty edit may select a
    // row or raise a message box.
    d.OnSearch();
    d.m_editSearch.SetWindowText("");
    d.OnSearch();
    EXPECT_EQ(list.GetSelectionMark(), -1);
    EXPECT_TRUE(script.texts().empty());

    d.m_editSearch.SetWindowText("LAB");
    // The first click finds row 0 (lab-a). Each later search starts after the current hit.
    ASSERT_TRUE(uitest::Click(&d, 1026));
    EXPECT_EQ(list.GetSelectionMark(), 0);
    EXPECT_EQ(Selected(list), 0);
    d.OnSearch();  // goes on after row 0
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(Selected(list), 2);
    EXPECT_TRUE(list.GetItemState(2, LVIS_FOCUSED));
    d.OnSearch();
    EXPECT_EQ(list.GetSelectionMark(), 3);

    // After row 3 nothing more matches, so the question box comes up and the scripted answer
    // decides what happens next.
    script.answers({7});  // no: the selection stays
    d.OnSearch();
    EXPECT_EQ(list.GetSelectionMark(), 3);
    EXPECT_EQ(Selected(list), 3);
    script.answers({6});  // yes: again from the first row
    d.OnSearch();
    EXPECT_EQ(list.GetSelectionMark(), 0);

    // Enter in the edit runs the search and leaves the window open. The
    // edit empties as the focus comes: the text is typed after.
    ASSERT_TRUE(uitest::TypeText(&d, 1025, "desk"));
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_TRUE(d.IsWindowVisible());
  });
  // Exactly two prompts: the two wrap questions. The cue-text and empty searches asked nothing.
  EXPECT_EQ(script.texts(), (std::vector<std::string>{kNoItem, kNoItem}));
}

// The question box takes the focus from the edit, whose kill-focus puts
// the cue back: "Yes" still searches again for the typed text.
TEST_F(Search, EnterThenYesSearchesAgainForTheTypedText) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::TypeText(&d, 1025, "lab"));
    for (int hit : {0, 2, 3}) {
      // Each Enter moves to the next "lab" row: 0, then 2, then 3.
      ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
      EXPECT_EQ(list.GetSelectionMark(), hit);
    }
    script.answers({6});  // past the last row: asked, yes
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
    EXPECT_EQ(list.GetSelectionMark(), 0);
    EXPECT_EQ(Selected(list), 0);
    EXPECT_TRUE(d.IsWindowVisible());
  });
  // Only the one wrap question was asked, even though four searches ran.
  EXPECT_EQ(script.texts(), std::vector<std::string>{kNoItem});
}

TEST_F(Search, FocusEmptiesTheEditAndLeavingPutsTheCueBack) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // Sends the edit's notification with control id 1025 to the dialog, the same way the edit
    // itself would.
    auto notify = [&](UINT code) { d.SendMessage(WM_COMMAND, MAKEWPARAM(1025, code), 0); };
    notify(EN_SETFOCUS);
    CString text;
    d.m_editSearch.GetWindowText(text);
    EXPECT_EQ(text, "");
    // Off to the search button: the typed text stays for the click.
    ASSERT_TRUE(uitest::Click(&d, 1006));  // a list view shows the button
    d.m_editSearch.SetWindowText("lab");
    // The kill-focus handler decides by where the focus now is. The focus move is therefore pumped
    // through before the notification is sent.
    d.GetDlgItem(1026)->SetFocus();
    uitest::Pump();
    notify(EN_KILLFOCUS);
    d.m_editSearch.GetWindowText(text);
    EXPECT_EQ(text, "lab");
    // Anywhere else: the cue text comes back.
    d.m_lstClients.SetFocus();
    uitest::Pump();
    notify(EN_KILLFOCUS);
    d.m_editSearch.GetWindowText(text);
    EXPECT_EQ(text, kSearchCue);
  });
}

TEST_F(Search, GoFiltersByAddressAndKeepsTheNumbers) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update: the rows keep their order
    // SetCheck alone does not run the handler, so OnIpFilter is called directly to apply the
    // checked state.
    d.m_chkIpFilter.SetCheck(BST_CHECKED);
    d.OnIpFilter();
    // With no address entered, Go only warns, and all four rows stay.
    ASSERT_TRUE(uitest::Click(&d, 1154));  // blank address
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(script.texts(), std::vector<std::string>{"Please enter IP address to search"});

    // "[Select Group]" is showing: the whole fleet is refilled, then cut.
    d.m_ipFilter.SetAddress(127, 0, 0, 1);
    ASSERT_TRUE(uitest::Click(&d, 1154));
    EXPECT_EQ(Keys(list), std::vector<std::string>{"KEYAAAAAAA01"});
    EXPECT_EQ(list.GetItemText(0, kColSrNo), "1");

    // KEY...04 was removed by the previous cut yet is found here, because each Go refills the list
    // before filtering.
    d.m_ipFilter.SetAddress(127, 1, 0, 1);
    d.OnSearchByIp();
    EXPECT_EQ(Keys(list), std::vector<std::string>{"KEYAAAAAAA04"});
    EXPECT_EQ(list.GetItemText(0, kColSrNo), "4");  // not renumbered
  });
}

}  // namespace
