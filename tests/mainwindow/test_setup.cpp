// The main window's set-up, headless on a throw-away machine.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "services/agentchannel.h"
#include "services/statuswatcher.h"
#include "platform/module.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/resload.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;

namespace {

// Fixture for the set-up tests. root comes before script, whose initializer uses root.root(), and
// dlg is built last.
class Setup : public ::testing::Test {
 protected:
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

TEST_F(Setup, HubPointerIsSetBeforeAnyOtherStepAndFoldersAfterward) {
  std::vector<int> steps;
  bool hubAtFirstStep = false;
  // The dialog calls this probe with each set-up step number while RunMainDialog runs the set-up.
  // Only the first call checks g_pMainDlg.
  dlg.m_setupProbe = [&](int step) {
    if (steps.empty()) hubAtFirstStep = (g_pMainDlg == &dlg);
    steps.push_back(step);
  };
  RunMainDialog(dlg, [](CCorvaneDlg&) {});
  EXPECT_TRUE(hubAtFirstStep);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), 3);
  EXPECT_EQ(steps.back(), 41);
  EXPECT_STREQ(dlg.m_szDataFolder, "C:\\ProgramData\\Halvorn");
  EXPECT_STREQ(dlg.m_szInstallFolder, corvane::test::kInstallDir);
  EXPECT_NE(dlg.m_pfnSetMessageBox, nullptr);
  // Set-up creates these folders under the data folder when they do not already exist.
  EXPECT_TRUE(root.exists("C:\\ProgramData\\Halvorn\\Group"));
  EXPECT_TRUE(root.exists("C:\\ProgramData\\Halvorn\\TQLastSettings"));
  // A normal set-up raises no message box at all.
  EXPECT_TRUE(script.entries().empty());
}

TEST_F(Setup, HomePageShownDuringTheFirstFillAndHiddenAfter) {
  // -1 means the step never came. The checks against 1 and 0 therefore also prove that both probes
  // ran.
  int shownDuringFill = -1, shownAfter = -1;
  dlg.m_setupProbe = [&](int step) {
    // The main window itself is not on screen yet: look at the page's own
    // show state.
    if (step == 31) shownDuringFill = !dlg.m_wndHome.GetQWidget()->isHidden();
    if (step == 33) shownAfter = !dlg.m_wndHome.GetQWidget()->isHidden();
  };
  // The layout step lays the page out and shows it: the window opens on Home.
  RunMainDialog(dlg, [](CCorvaneDlg& d) { EXPECT_TRUE(d.m_wndHome.IsWindowVisible()); });
  EXPECT_EQ(shownDuringFill, 1);
  EXPECT_EQ(shownAfter, 0);
}

TEST_F(Setup, EarlierLogAndNonHvListAreGone) {
  root.writeFile("C:\\QK\\HVUPDCLI.Log", "entry of an earlier run\r\n");
  root.writeFile("C:\\ProgramData\\Halvorn\\NonHV.ini", "[PCs]\r\nA=1\r\n");
  RunMainDialog(dlg, [](CCorvaneDlg&) {});
  // The run may write a new log. A missing log also passes, and only the earlier entry must be
  // gone.
  const std::string log = root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : "";
  EXPECT_EQ(log.find("earlier run"), std::string::npos);
  EXPECT_FALSE(root.exists("C:\\ProgramData\\Halvorn\\NonHV.ini"));
}

// Button, strip: every hover button gets one frame of its strip; the SMB
// button is loaded and then hidden.
const struct {
  // Control id of a hover button.
  int id;
  // Resource id of its bitmap strip. Some strips are shared: 1138 and 1139 both use 207, and 1154
  // and 1434 both use 234.
  int bitmap;
} kStrips[] = {
    {1001, 148}, {1000, 149}, {1011, 150}, {1036, 151}, {1009, 163}, {1022, 164}, {1007, 157},
    {1029, 158}, {1010, 159}, {1021, 160}, {1008, 161}, {1023, 162}, {1006, 165}, {1031, 166},
    {1002, 169}, {1032, 170}, {1138, 207}, {1139, 207}, {1018, 175}, {1026, 180}, {1040, 180},
    {1042, 223}, {1043, 224}, {1045, 225}, {1154, 234}, {1434, 234}, {1047, 242}, {1048, 243},
    {1049, 240}, {1050, 241}, {1303, 292}, {1304, 293}, {1306, 294}, {1147, 297}, {1004, 299},
    {1005, 300}, {1027, 298}, {1030, 319}, {1017, 318}, {1028, 321}, {1003, 322}, {1353, 326},
    {1354, 325}, {1359, 330}, {1360, 331}, {1361, 332}, {1368, 333}, {1417, 362}, {1401, 351},
    {1423, 377}, {1419, 294}, {1420, 331}, {1422, 364}, {1425, 375}, {1426, 376},
};

TEST_F(Setup, FiftyFiveButtonsGetTheirStripsAndSmbStaysHidden) {
  // Pins the table at 55 entries, so an entry dropped by accident fails the build.
  static_assert(sizeof kStrips / sizeof kStrips[0] == 55);
  bool smbVisibleAfterStrips = true;
  dlg.m_setupProbe = [&](int step) {
    // Step 5 comes after the strips are loaded. The SMB button, 1401, must already be hidden by
    // then.
    if (step == 5) smbVisibleAfterStrips = dlg.GetDlgItem(1401)->IsWindowVisible();
  };
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    for (const auto& s : kStrips) {
      CHoverBtn* b = d.HoverButton(s.id);
      ASSERT_NE(b, nullptr) << s.id;
      EXPECT_EQ(b->GetDlgCtrlID(), s.id);
      BITMAP bm = {};
      HBITMAP strip = corvane::ui::LoadBitmapById(s.bitmap);
      ASSERT_NE(strip, nullptr) << "bitmap " << s.bitmap;
      // Fills bm with the strip's width and height, so the expected frame size comes from the same
      // resource the button loaded.
      GetObjectA(strip, sizeof bm, &bm);
      // Each strip holds three frames side by side. A 90-pixel-wide strip, for example, gives
      // 30-pixel frames.
      EXPECT_EQ(b->GetFrameWidth(), bm.bmWidth / 3) << "button " << s.id;
      EXPECT_EQ(b->GetFrameHeight(), bm.bmHeight) << "button " << s.id;
      // Frees the copy loaded for this check, once per loop.
      DeleteObject(strip);
    }
  });
  EXPECT_FALSE(smbVisibleAfterStrips);
}

// One list control to check: its id, its column count, and sample columns with their expected
// heading and width. Several samples expect a width of 0.
struct ColumnCheck {
  int list;
  int count;
  std::vector<std::pair<int, std::pair<const char*, int>>> samples;  // col -> heading, width
};

TEST_F(Setup, ThreeListsGetTheirColumnsAndStyles) {
  const ColumnCheck checks[] = {
      {1013, 57, {{0, {"Sr. No.", 65}}, {2, {"Host Name", 121}}, {3, {"Key No.", 129}},
                  {6, {"Daily Connect", 0}}, {20, {"OK", 0}}, {22, {"Icon", 0}},
                  {49, {"Total", 900}}, {56, {"OS Protection Mode", 130}}}},
      {1405, 5, {{0, {"Sr. No.", 65}}, {1, {"Host IP Address", 140}}, {3, {"OS Name", 270}}, {4, {"MAC ID", 170}}}},
      {1407, 13, {{0, {"JobID", 50}}, {3, {"PrinterName", 245}}, {8, {"Document Name", 250}},
                  {11, {"spooler Page Size", 120}}, {12, {"Copies Count", 90}}}},
  };
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    for (const ColumnCheck& c : checks) {
      auto* list = static_cast<CListCtrl*>(d.GetDlgItem(c.list));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->GetColumnCount(), c.count) << c.list;
      for (const auto& [col, expect] : c.samples) {
        char heading[64] = {0};
        // Fields in LVCOLUMN order: mask, fmt, cx, pszText, cchTextMax, iSubItem. The mask asks
        // for the heading text to be copied into heading.
        LVCOLUMN lvc = {LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, sizeof heading, 0};
        ASSERT_TRUE(list->GetColumn(col, &lvc));
        EXPECT_STREQ(heading, expect.first) << c.list << " column " << col;
        EXPECT_EQ(list->GetColumnWidth(col), expect.second) << c.list << " column " << col;
      }
    }
    // All bits of 0x4027 must be set. Any other extended style bits are not checked.
    EXPECT_EQ(d.m_lstClients.GetExtendedStyle() & 0x4027u, 0x4027u);
    EXPECT_EQ(d.m_lstLanScan.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
    // The client list's small image list must hold exactly three images.
    EXPECT_EQ(d.m_lstClients.GetImageList(LVSIL_SMALL)->GetImageCount(), 3);
  });
}

TEST_F(Setup, CueTextsTitleAndShowsTheWindow) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    CString text;
    d.GetWindowText(text);
    EXPECT_STREQ(text, "Halvorn Dunmark");
    d.GetDlgItem(1025)->GetWindowText(text);
    EXPECT_STREQ(text, "Enter IP, Name or Key...");
    d.GetDlgItem(1305)->GetWindowText(text);
    EXPECT_STREQ(text, "New Policy Name");
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_NE(d.m_hHandCursor, nullptr);
    EXPECT_NE(d.m_hbrWhite, nullptr);
  });
}

TEST_F(Setup, EnterNeverClosesTheWindow) {
  bool stillOpen = false;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // Enter is sent both to the dialog and to the search edit.
    corvane::ui::test::PressKey(&d, VK_RETURN);
    corvane::ui::test::PressKey(&d, VK_RETURN, 1025);
    // Lets any message posted by the key presses run before visibility is read.
    corvane::ui::test::Pump(50);
    stillOpen = d.IsWindowVisible();
  });
  EXPECT_TRUE(stillOpen);
}

TEST_F(Setup, ExitButtonEndsAsCancelAndKeepsTheModule) {
  // Clicking Exit (1000) ends the dialog with IDCANCEL, but the messaging module stays loaded.
  INT_PTR result = RunMainDialog(dlg, [](CCorvaneDlg& d) { EXPECT_TRUE(corvane::ui::test::Click(&d, 1000)); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_NE(dlg.m_hMessagingModule, nullptr);
}

TEST_F(Setup, CloseCommandFreesTheModuleAndEndsAsCancel) {
  int lateAnswer = -1;
  INT_PTR result = RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    EXPECT_TRUE(corvane::ui::test::CloseWindow(&d));
    // A caller after the close (another thread finishing its work) falls
    // back instead of calling into the unloaded module.
    script.clear();
    // After the close the dialog is expected to fall back to returning 0, with nothing recorded.
    lateAnswer = HubMessageBox(1, 1, "late message");
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.m_hMessagingModule, nullptr);
  EXPECT_EQ(dlg.m_pfnSetMessageBox, nullptr);
  EXPECT_EQ(lateAnswer, 0);
  EXPECT_TRUE(script.entries().empty());
}

TEST_F(Setup, EveryStepRunsOnceInItsPlace) {
  // Later features hang off these steps as member calls; each must keep
  // its place (3 to 41; 23 is only the switch to the messaging module).
  std::vector<int> steps;
  dlg.m_setupProbe = [&](int step) { steps.push_back(step); };
  RunMainDialog(dlg, [](CCorvaneDlg&) {});
  // Expects 38 steps, 3 to 41 except 23, each once and in order.
  std::vector<int> expected;
  for (int n = 3; n <= 41; ++n)
    if (n != 23) expected.push_back(n);
  EXPECT_EQ(steps, expected);
}

// However the window ends, no watcher thread outlives it: the exit button
// and the close command stop it before the dialog ends, the destructor
// stops it when the dialog was ended some other way.
TEST(SetupEnd, NoWatcherOutlivesTheWindow) {
  enum class End { ExitButton, CloseCommand, Elsewhere };
  const struct {
    const char* name;
    End how;
    bool stoppedBeforeDestruction;
  } cases[] = {
      {"exit button", End::ExitButton, true},
      {"close command", End::CloseCommand, true},
      {"ended elsewhere", End::Elsewhere, false},
  };
  for (const auto& c : cases) {
    // A fresh machine, script and dialog are built for each case, so no state carries over from
    // one ending to the next.
    MachineRoot root;
    MessageScript script{root.root()};
    // Kept on the heap so the destructor can be run by reset() before the global is checked.
    auto dlg = std::make_unique<CCorvaneDlg>();
    bool watcherRan = false;
    RunMainDialog(*dlg, [&](CCorvaneDlg& d) {
      // The watcher counts as running only when the dialog's pointer is set and matches the global
      // thread pointer.
      watcherRan = d.m_pStatusWatcher != nullptr && g_pStatusWatcherThread == d.m_pStatusWatcher;
      if (c.how == End::ExitButton) {
        EXPECT_TRUE(corvane::ui::test::Click(&d, 1000));
      }
      if (c.how == End::CloseCommand) {
        EXPECT_TRUE(corvane::ui::test::CloseWindow(&d));
      }
    });
    EXPECT_TRUE(watcherRan) << c.name;
    // Exit and close clear the member before the dialog ends. When the dialog is ended another
    // way, the member is still set until destruction.
    EXPECT_EQ(dlg->m_pStatusWatcher == nullptr, c.stoppedBeforeDestruction) << c.name;
    dlg.reset();
    EXPECT_EQ(g_pStatusWatcherThread, nullptr) << c.name;
  }
}

}  // namespace
