// Menus: the program's menu resources, item states, removal, item pictures,
// and a popped menu answered by the test hook, its command reaching the
// owner's message map.
#include <gtest/gtest.h>

#include "resources/menus.h"
#include "resources/resources.h"
#include "ui/afxwin.h"
#include "ui/resload.h"
#include "ui/testing.h"

using namespace corvane::ui;
using namespace corvane::res;

namespace {
// Registered in SetUp under id 9301, so both CDialog(9301) and dlg.Create(9301) find it; with no
// items (nullptr, 0) the owner is a bare captioned pop-up.
const DlgTemplate kOwnerTemplate = {9301, "Menu owner", WS_POPUP | WS_CAPTION, 0, 0, 100, 60, "Verdana", 8, nullptr, 0};

// Owner of the popped menus: each handler records the command id it receives, so a test can see
// whether a chosen command was dispatched, when, and with which id.
class COwnerDlg : public CDialog {
 public:
  COwnerDlg() : CDialog(9301) {}
  std::vector<UINT> commands;
  void OnRemovePc() { commands.push_back(ID_REMOVE_PC); }
  // Serves both ranges in the map; the id argument is what lets the last check tell ID_UNGROUP_PC
  // from the other ids in its range.
  void OnRange(UINT id) { commands.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
// ID_REMOVE_PC has its own entry; other ids reach OnRange only when their values fall inside one
// of the two ranges, inclusive at both ends.
BEGIN_MESSAGE_MAP(COwnerDlg, CDialog)
  ON_COMMAND(ID_REMOVE_PC, OnRemovePc)
  ON_COMMAND_RANGE(ID_SET_GROUP, ID_CHECK_CONNECTIVITY, OnRange)
  ON_COMMAND_RANGE(ID_UNGROUP_PC, ID_UPDATE_STATUS, OnRange)
END_MESSAGE_MAP()

class MenuTest : public ::testing::Test {
 protected:
  // ClearPoppedMenus empties the record of popped menus, so the count of 3 in the last test holds
  // only that test's menus.
  void SetUp() override {
    EnsureApplication();
    InstallResources();
    RegisterDialogTemplate(&kOwnerTemplate);
    test::ClearPoppedMenus();
  }
};

// One row of the table: a menu resource id and, position by position, the id and text expected in
// its first pop-up.
struct Expected {
  int menu;
  std::vector<std::pair<UINT, const char*>> items;  // id 0: separator
};

TEST_F(MenuTest, ResourcesHoldTheItemsInOrder) {
  // Menu 214's separator sits at position 4, the same position StatesAndRemoval later removes.
  const std::vector<Expected> table = {
      {214,
       {{32793, "Set Group"}, {32796, "Ungroup PC"}, {32794, "Check Connectivity"}, {32795, "Remove PC"}, {0, ""},
        {32799, "Directory Browser"}, {32801, "Task Manager"}, {32805, "Traffic Monitor"},
        {32797, "Disk Information"}, {32813, "Update Status"}}},
      {250,
       {{32798, "Remove Note"}, {32809, "Show Hardware Change"}, {32810, "Disk Drive Information"},
        {32817, "Password Management"}, {32818, "Set Password of Common User"}}},
      {264, {{ID_DIR_PROPERTIES, "Properties"}, {ID_DIR_FETCH_LOG, "Fetch Log"}, {ID_DIR_COPY_FILE_NAME, "Copy File Name"}}},
      {267, {{ID_PROCESS_END, "End Process"}, {ID_PROCESS_PROPERTIES, "Properties"}}},
      {314, {{32811, "Uninstall"}}},
      {371, {{32819, "Remove from List"}}},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.menu);
    CMenu menu;
    // Each resource is a bar whose sub-menu 0 holds the items; ASSERT ends this row rather than
    // reading a null pop-up.
    ASSERT_TRUE(menu.LoadMenu(e.menu));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // The count is asserted first, so the loop below never asks for a position the menu lacks.
    ASSERT_EQ(popup->GetMenuItemCount(), static_cast<int>(e.items.size()));
    for (size_t i = 0; i < e.items.size(); ++i) {
      EXPECT_EQ(popup->GetMenuItemID(static_cast<int>(i)), e.items[i].first) << i;
      CString text;
      popup->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      EXPECT_STREQ(text.GetString(), e.items[i].second) << i;
      // Id 0 and empty text alone would also fit a plain item with id 0, so the MF_SEPARATOR bit
      // is checked as well.
      if (e.items[i].first == 0) {
        EXPECT_TRUE(popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR);
      }
    }
  }
}

TEST_F(MenuTest, ItemPicturesExistAsBitmaps) {
  // The inventory menu's pictures are the bitmaps 263, 260, 262 and 355.
  EXPECT_EQ(MenuItemBitmapResource(250, ID_REMOVE_NOTE), 263);
  EXPECT_EQ(MenuItemBitmapResource(250, ID_SHOW_HARDWARE_CHANGE), 260);
  EXPECT_EQ(MenuItemBitmapResource(250, ID_DISK_DRIVE_INFORMATION), 262);
  EXPECT_EQ(MenuItemBitmapResource(250, ID_PASSWORD_MANAGEMENT), 355);
  // For menu 214 no ids are fixed: every command item must map to a non-zero bitmap id, and that
  // id must load.
  for (UINT id : {ID_SET_GROUP, ID_UNGROUP_PC, ID_CHECK_CONNECTIVITY, ID_REMOVE_PC, ID_DIRECTORY_BROWSER,
                  ID_TASK_MANAGER, ID_TRAFFIC_MONITOR, ID_DISK_INFORMATION, ID_UPDATE_STATUS}) {
    int bm = MenuItemBitmapResource(214, id);
    ASSERT_NE(bm, 0) << id;
    CBitmap b;
    EXPECT_TRUE(b.LoadBitmap(bm)) << bm;
  }
  // The four ids named above must also load by themselves, not only through the lookup.
  for (int bm : {260, 262, 263, 355}) {
    CBitmap b;
    EXPECT_TRUE(b.LoadBitmap(bm)) << bm;
  }
}

TEST_F(MenuTest, StatesAndRemoval) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(214));
  CMenu* m = menu.GetSubMenu(0);
  // EnableMenuItem returns the previous state: enabled before the first call, grayed before the
  // second, so the pair leaves the item enabled again.
  EXPECT_EQ(m->EnableMenuItem(ID_REMOVE_PC, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
  EXPECT_EQ(m->EnableMenuItem(ID_REMOVE_PC, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
  // Position 1 of menu 214 is ID_UNGROUP_PC, so the check made by position shows in the by-command
  // reads that follow.
  EXPECT_EQ(m->CheckMenuItem(1, MF_BYPOSITION | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
  EXPECT_EQ(m->GetMenuState(ID_UNGROUP_PC, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  // By command, the search reaches into popups of the loaded menu too.
  EXPECT_EQ(menu.GetMenuState(ID_UNGROUP_PC, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

  // The row menu's removals: three items, then the separator at position 4.
  ASSERT_TRUE(m->RemoveMenu(ID_DISK_INFORMATION, MF_BYCOMMAND));
  ASSERT_TRUE(m->RemoveMenu(ID_TASK_MANAGER, MF_BYCOMMAND));
  ASSERT_TRUE(m->RemoveMenu(ID_DIRECTORY_BROWSER, MF_BYCOMMAND));
  // The three items removed by command all lay after position 4, so the separator is still at
  // position 4 here.
  ASSERT_TRUE(m->RemoveMenu(4, MF_BYPOSITION));
  std::vector<UINT> ids;
  for (int i = 0; i < m->GetMenuItemCount(); ++i) ids.push_back(m->GetMenuItemID(i));
  EXPECT_EQ(ids, (std::vector<UINT>{ID_SET_GROUP, ID_UNGROUP_PC, ID_CHECK_CONNECTIVITY, ID_REMOVE_PC,
                                    ID_TRAFFIC_MONITOR, ID_UPDATE_STATUS}));

  // Refusals carry the Windows error.
  SetLastError(0);
  // The item was removed above, so a second removal of the same command fails.
  EXPECT_FALSE(m->RemoveMenu(ID_DISK_INFORMATION, MF_BYCOMMAND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  // Position 99 is past the six items left; both calls give -1 as a UINT.
  EXPECT_EQ(m->EnableMenuItem(99, MF_BYPOSITION), static_cast<UINT>(-1));
  EXPECT_EQ(m->GetMenuItemID(99), static_cast<UINT>(-1));
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(9999));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // After DestroyMenu the handle is dead: counting fails with -1 and a second destroy is refused.
  HMENU gone = CreatePopupMenu();
  ASSERT_TRUE(DestroyMenu(gone));
  EXPECT_EQ(GetMenuItemCount(gone), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(DestroyMenu(gone));
}

TEST_F(MenuTest, BuiltAtRunTime) {
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  ASSERT_TRUE(popup.AppendMenu(MF_STRING, 10, "One"));
  ASSERT_TRUE(popup.AppendMenu(MF_SEPARATOR));
  // Inserting at position 0 moves "One" to 1 and the separator to 2, giving three items with 11
  // first.
  ASSERT_TRUE(popup.InsertMenu(0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 11, "Zero"));
  EXPECT_EQ(popup.GetMenuItemCount(), 3);
  EXPECT_EQ(popup.GetMenuItemID(0), 11u);
  EXPECT_EQ(popup.GetMenuState(11, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  // Three bytes hold two characters and the terminator; the return is the count copied, 2, not the
  // text's length of 3.
  char buf[3];
  EXPECT_EQ(popup.GetMenuString(10, buf, sizeof buf, MF_BYCOMMAND), 2);  // cut to the buffer
  EXPECT_STREQ(buf, "On");
}

TEST_F(MenuTest, PoppedMenuIsReadAndItsChoiceReachesTheOwner) {
  COwnerDlg dlg;
  ASSERT_TRUE(dlg.Create(9301));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(214));
  CMenu* m = menu.GetSubMenu(0);
  CBitmap pic;
  ASSERT_TRUE(pic.LoadBitmap(MenuItemBitmapResource(214, ID_SET_GROUP)));
  // The same bitmap serves the checked and unchecked pictures; only item 0 gets one, hence
  // hasBitmap true at 0 and false at 1.
  ASSERT_TRUE(m->SetMenuItemBitmaps(ID_SET_GROUP, MF_BYCOMMAND, &pic, &pic));
  m->EnableMenuItem(ID_TASK_MANAGER, MF_BYCOMMAND | MF_GRAYED);

  PoppedMenu seen;
  // The hook receives a snapshot of the shown menu and returns the chosen command; the snapshot is
  // copied out because it is read after TrackPopupMenu returns.
  test::OnNextMenu([&](const PoppedMenu& pm) {
    seen = pm;
    return ID_REMOVE_PC;
  });
  EXPECT_TRUE(m->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 120, 80, &dlg));
  ASSERT_EQ(seen.items.size(), 10u);
  EXPECT_EQ(seen.items[0].text, "Set Group");
  EXPECT_TRUE(seen.items[0].hasBitmap);
  EXPECT_FALSE(seen.items[1].hasBitmap);
  EXPECT_TRUE(seen.items[4].separator);
  EXPECT_EQ(seen.items[seen.Find(ID_TASK_MANAGER)].state, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(seen.pos.x, 120);
  EXPECT_EQ(seen.owner, dlg.m_hWnd);
  // The choice is posted to the owner, so OnRemovePc runs only once Pump dispatches the queue.
  EXPECT_TRUE(dlg.commands.empty());  // posted, not sent
  test::Pump();
  EXPECT_EQ(dlg.commands, std::vector<UINT>{ID_REMOVE_PC});

  // A grayed item cannot be chosen; without an answer the menu is dismissed.
  dlg.commands.clear();
  // The scripted pick names a grayed item and is refused; the second call has no pick at all and
  // is dismissed. Both still count as popped menus, 1 + 2 = 3.
  test::PickMenuItem(ID_TASK_MANAGER);
  EXPECT_TRUE(m->TrackPopupMenu(0, 0, 0, &dlg));
  EXPECT_TRUE(m->TrackPopupMenu(0, 0, 0, &dlg));
  test::Pump();
  EXPECT_TRUE(dlg.commands.empty());
  EXPECT_EQ(test::PoppedMenus().size(), 3u);

  // TPM_RETURNCMD hands the id back and posts nothing.
  test::PickMenuItem(ID_UPDATE_STATUS);
  // With TPM_RETURNCMD the return value is the chosen id itself, cast to BOOL.
  EXPECT_EQ(m->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &dlg), static_cast<BOOL>(ID_UPDATE_STATUS));
  test::Pump();
  EXPECT_TRUE(dlg.commands.empty());

  // A range handler gets the id.
  test::PickMenuItem(ID_UNGROUP_PC);
  // ID_UNGROUP_PC is the lower bound of the second range, so it reaches OnRange carrying its own
  // id.
  m->TrackPopupMenu(0, 0, 0, &dlg);
  test::Pump();
  EXPECT_EQ(dlg.commands, std::vector<UINT>{ID_UNGROUP_PC});

  // No owner window: refused.
  SetLastError(0);
  // The raw call with a null owner fails before any menu is shown.
  EXPECT_FALSE(::TrackPopupMenu(m->m_hMenu, 0, 0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  dlg.DestroyWindow();
}
}  // namespace
