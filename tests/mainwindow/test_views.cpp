// Views and navigation of the main window, headless on a throw-away machine.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include <QWidget>

#include "mainwindow/views.h"
#include "platform/strings.h"
#include "tests/mainwindow/combo_texts.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::ChildRect;
using corvane::test::MachineRoot;
using corvane::test::ComboTexts;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

// The design work area, from which the F11 test derives the list's expected rectangles.
constexpr int kW = 1366, kH = 728;

// Members are built in declaration order, so the message script can take root's path; the work
// area is set in the body, after they exist, and cleared with an empty CRect on destruction so
// later tests of the process get the default.
class ViewsBase {
 protected:
  ViewsBase() {
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, kW, kH));
    // A console starts on Home; earlier tests of this process moved on.
    g_nCurrentView = 0;
  }
  ~ViewsBase() { corvane::ui::SetWorkAreaForTesting(CRect()); }
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

// A control that does not exist counts as hidden, so an expectation of hidden also passes for an
// id that is not a child of the dialog.
bool Visible(CWnd* d, int id) {
  CWnd* w = d->GetDlgItem(id);
  return w && w->IsWindowVisible();
}

// ---- the ten list views entered from Home

struct ViewCase {
  const char* name;
  int view;
  // Three control ids: the view's navigation button as shown normally, the twin shown while the
  // view is selected, and the view's banner.
  int normalButton, selectedButton, banner;
  const char* widths;  // "col:width ..." of the shown columns
  // Columns this view leaves at their set-up width from kStartWidths; a column neither shown nor
  // untouched is expected at width 0.
  std::set<int> untouched;
  // The value g_nSortColumn must hold after entering, which the test zeroes beforehand.
  int sortColumn;
  bool checkBoxes;
  std::set<int> commands;  // command buttons shown
  // Expected visibility of single controls or groups, checked one by one in EnteredFromHome.
  bool rep, exportButton, remote, selectAll, reportsCombo, traffic, policy;
  // Expected number of entries in m_cmbSettings after entering.
  int settingsItems;
};
// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// For Update: columns 0, 1, 2, 4, 5 and 7 take the listed widths, 6, 20, 22 and 39 keep their
// start widths (39 stays 110), and every other column up to 56 must be 0, so column 3 is hidden
// there.
const ViewCase kViews[] = {
    {"Update", 1, 1006, 1031, 1016, "0:65 1:120 2:120 4:123 5:135 7:140", {6, 20, 22, 39}, 4, true, {1361},
     false, false, true, true, true, false, false, 14},
    {"Scan", 2, 1007, 1029, 1014, "0:65 1:120 2:120 9:138 10:135 12:120 15:120", {6, 20, 22, 39}, 10, true,
     {1360}, true, false, true, true, true, false, false, 14},
    {"Shield", 3, 1008, 1023, 1038,
     "0:65 1:120 2:120 10:135 12:120 13:70 14:110 50:100 53:50 54:110 55:150 56:130", {6, 20, 22, 39}, 13, true,
     {1401, 1425, 1426}, false, false, true, true, true, false, false, 14},
    {"DeviceControl", 4, 1009, 1022, 1033, "0:65 1:120 2:120 11:148 16:135 45:135", {6, 20, 22, 39}, 16, true,
     {}, false, false, true, true, true, false, false, 14},
    {"Schedule", 5, 1010, 1021, 1037, "0:65 1:120 2:120 17:183 21:180", {6, 20, 22, 39}, 17, true, {}, false,
     false, true, true, true, false, false, 14},
    {"Consolidated", 6, 1011, 1036, 1015,
     "0:65 1:120 2:120 3:130 4:123 5:135 7:140 8:230 9:138 10:135 11:148 12:120 13:60 14:110 15:120 16:120 "
     "17:183 18:105 21:180 23:135 24:60 25:60 26:65 27:160 28:160 29:120 30:120 31:90 32:100 33:110 34:100 "
     "35:150 36:90 37:90 38:70 40:100 41:138 42:155 43:155 44:155 45:120 51:150 52:150 53:50 54:110 55:150 "
     "56:130",
     {6, 20, 22, 39, 46, 47, 48, 49}, 2, true, {}, false, true, true, true, true, false, false, 14},
    {"DataBackup", 8, 1042, 1043, 1212,
     "0:65 1:120 2:120 23:135 24:60 25:60 26:65 27:160 28:160 29:120 30:120 43:155 44:155", {6, 20, 22, 39}, 27,
     true, {1368}, true, false, true, true, true, false, false, 14},
    {"WebShield", 9, 1047, 1048, 1228, "0:65 1:120 2:120 31:80 32:100 33:110 34:100 35:150 36:90 37:90 38:70",
     {20, 22, 39}, 31, true, {}, true, false, false, true, false, true, false, 14},
    {"ApplicationControl", 10, 1049, 1050, 1229, "0:65 1:120 2:120 14:110 40:100 41:138 42:155 53:50",
     {20, 22, 39}, 14, true, {}, true, false, true, true, true, false, true, 14},
    {"WindowsUpdates", 11, 1353, 1354, 1355, "0:65 1:120 2:120 8:180 46:130 47:100 48:100 49:90", {50}, 46, false,
     {}, true, false, false, false, false, false, false, 2},
};

// Entering any view must show exactly one banner of this list; 1012 is Home's and 1418 the
// LAN-scan panel's, as the later tests check.
const int kAllBanners[] = {1012, 1016, 1014, 1038, 1033, 1037, 1015, 1212, 1228, 1229, 1355, 1418, 1424};
// Each view shows only the commands of its case's set and hides the rest.
const int kAllCommands[] = {1361, 1360, 1368, 1401, 1425, 1426};
// Pairs of {normal, selected} navigation buttons; the first pair is Home's, the rest one per list
// view.
const int kNavButtons[][2] = {{1002, 1032}, {1006, 1031}, {1007, 1029}, {1008, 1023}, {1009, 1022}, {1010, 1021},
                              {1011, 1036}, {1042, 1043}, {1047, 1048}, {1049, 1050}, {1353, 1354}};

// Widths after set-up of the columns some views leave alone.
const std::map<int, int> kStartWidths = {{6, 0},   {20, 0},   {22, 0},  {39, 110}, {46, 150},
                                         {47, 100}, {48, 100}, {49, 900}, {50, 100}};

// sscanf reads one "col:width" pair and %n stores how many characters it used, leading spaces
// skipped by %d included; the loop stops at the first text that does not yield two numbers, such
// as the end. "0:65 1:120" gives {0:65, 1:120}; a repeated column keeps its last width.
std::map<int, int> ParseWidths(const char* text) {
  std::map<int, int> out;
  int col = 0, width = 0, used = 0;
  while (std::sscanf(text, "%d:%d%n", &col, &width, &used) == 2) {
    out[col] = width;
    text += used;
  }
  return out;
}

// ViewsBase supplies the throw-away machine, the dialog and the work area; TestWithParam feeds one
// row of kViews per instance.
class ListViews : public ViewsBase, public ::testing::TestWithParam<ViewCase> {};

TEST_P(ListViews, EnteredFromHome) {
  const ViewCase& c = GetParam();
  const std::map<int, int> shown = ParseWidths(c.widths);
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_EQ(g_nCurrentView, 0);
    // Zeroed so that the sort-column check proves entering the view set it.
    g_nSortColumn = 0;
    ASSERT_TRUE(uitest::Click(&d, c.normalButton));
    EXPECT_EQ(g_nCurrentView, c.view);

    // Columns 0 to 56 are each checked against the case's width, else the start width if
    // untouched, else 0.
    for (int col = 0; col < 57; ++col) {
      int expected = 0;
      if (shown.count(col)) expected = shown.at(col);
      else if (c.untouched.count(col)) expected = kStartWidths.at(col);
      EXPECT_EQ(d.m_lstClients.GetColumnWidth(col), expected) << "column " << col;
    }
    EXPECT_EQ((d.m_lstClients.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0, c.checkBoxes);
    EXPECT_EQ(g_nSortColumn, c.sortColumn);

    for (int id : kAllBanners) EXPECT_EQ(Visible(&d, id), id == c.banner) << "banner " << id;
    // Only the current view's pair is swapped: its normal button hidden and its selected twin
    // shown, while every other pair shows its normal button.
    for (const auto& nav : kNavButtons) {
      const bool mine = nav[0] == c.normalButton;
      EXPECT_EQ(Visible(&d, nav[0]), !mine) << "button " << nav[0];
      EXPECT_EQ(Visible(&d, nav[1]), mine) << "button " << nav[1];
    }
    for (int id : kAllCommands) EXPECT_EQ(Visible(&d, id), c.commands.count(id) == 1) << "command " << id;
    EXPECT_EQ(Visible(&d, 1017), c.rep) << "Rep";
    EXPECT_EQ(Visible(&d, 1138), c.exportButton) << "Export";
    EXPECT_EQ(Visible(&d, 1018), c.remote) << "Remote";
    EXPECT_EQ(Visible(&d, 1034), c.selectAll) << "Select All";
    EXPECT_EQ(Visible(&d, 1287), c.reportsCombo) << "reports chooser";
    for (int id : {1289, 1297, 1298, 1301}) EXPECT_EQ(Visible(&d, id), c.traffic) << "traffic " << id;
    for (int id : {1302, 1303, 1304, 1305, 1306}) EXPECT_EQ(Visible(&d, id), c.policy) << "policy " << id;
    // These controls of the list panel show in every list view, and the four below stay hidden.
    for (int id : {1013, 1030, 1025, 1026, 1286, 1288, 1044, 1308})
      EXPECT_TRUE(Visible(&d, id)) << "list panel " << id;
    for (int id : {1405, 1407, 1139, 1133}) EXPECT_FALSE(Visible(&d, id)) << id;
    EXPECT_FALSE(d.m_wndHome.IsWindowVisible());
    EXPECT_EQ(d.m_cmbSettings.GetCount(), c.settingsItems);
  });
}

// The generator names each instance after its case, so a failure reads
// Views/ListViews.EnteredFromHome/Scan.
INSTANTIATE_TEST_SUITE_P(Views, ListViews, ::testing::ValuesIn(kViews),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- navigation

class Views : public ViewsBase, public ::testing::Test {};

// Odd widths and sort column are set after entering Scan; they survive only if pressing the
// current view does not run its set-up again.
TEST_F(Views, PressingTheCurrentViewChangesNothing) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1007));  // Scan
    d.m_lstClients.SetColumnWidth(9, 51);
    d.m_lstClients.SetColumnWidth(3, 52);
    g_nSortColumn = 7;
    // The selected button has no action; the handler itself refuses too.
    uitest::Click(&d, 1029);
    // Calling the handler directly tests its own refusal, apart from whichever button is shown.
    d.OnScanView();
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(9), 51);
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(3), 52);
    EXPECT_EQ(g_nSortColumn, 7);

    ASSERT_TRUE(uitest::Click(&d, 1002));  // Home
    d.m_lstClients.SetColumnWidth(46, 77);
    // Home refuses in the same way when it is already the current view: column 46 keeps the width
    // set by hand.
    d.OnHome();
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(46), 77);
  });
}

// Leaving Consolidated for Home zeroes the later view columns but not column 3, which Update and
// Scan later hide again.
TEST_F(Views, HomeHidesTheListAndItsViewColumns) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1011));  // Consolidated
    ASSERT_TRUE(uitest::Click(&d, 1002));
    EXPECT_EQ(g_nCurrentView, 0);
    EXPECT_TRUE(d.m_wndHome.IsWindowVisible());
    EXPECT_TRUE(Visible(&d, 1032));
    EXPECT_FALSE(Visible(&d, 1002));
    for (int id : {1013, 1286, 1287, 1288, 1025, 1026, 1044, 1308, 1017, 1030, 1018, 1034, 1138})
      EXPECT_FALSE(Visible(&d, id)) << id;
    for (int id : kAllBanners) EXPECT_EQ(Visible(&d, id), id == 1012) << id;
    for (int col : {46, 47, 48, 49, 51, 52, 54, 55, 56}) EXPECT_EQ(d.m_lstClients.GetColumnWidth(col), 0) << col;
    // The key column keeps the Consolidated width until another view.
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(3), 130);
  });
}

TEST_F(Views, KeyColumnStaysHiddenAfterUpdateAndItsDividerCannotBeDragged) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update
    ASSERT_EQ(d.m_lstClients.GetColumnWidth(3), 0);

    // Builds the header notification as if it came from the client list's header; the result
    // starts at -1, so a handler that never writes it would be seen. A TRUE result stops the
    // header from tracking the divider.
    auto beginTrack = [&](int col) {
      NMHEADER nh = {};
      nh.hdr.hwndFrom = d.m_lstClients.m_hWnd;
      nh.hdr.idFrom = 0;
      nh.hdr.code = HDN_BEGINTRACKA;
      nh.iItem = col;
      LRESULT result = -1;
      d.OnNotify(0, reinterpret_cast<LPARAM>(&nh), &result);
      return result;
    };
    EXPECT_EQ(beginTrack(3), TRUE);   // hidden: refused
    EXPECT_EQ(beginTrack(4), FALSE);  // shown: allowed
    // The same through the header as a user drags it.
    uitest::DragListHeaderDivider(&d.m_lstClients, 3, 40);
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(3), 0);
    EXPECT_TRUE(uitest::DragListHeaderDivider(&d.m_lstClients, 4, 20));

    // Another list's header is not the client list's business.
    NMHEADER other = {};
    // A notification from m_lstLanScan must be answered FALSE even for column 3, which is hidden
    // in the client list.
    other.hdr.hwndFrom = d.m_lstLanScan.m_hWnd;
    other.hdr.code = HDN_BEGINTRACKA;
    other.iItem = 3;
    LRESULT result = -1;
    d.OnNotify(0, reinterpret_cast<LPARAM>(&other), &result);
    EXPECT_EQ(result, FALSE);

    // Column 3 stays hidden through Scan and gets its 130 back only on Consolidated.
    ASSERT_TRUE(uitest::Click(&d, 1007));  // Scan
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(3), 0);
    ASSERT_TRUE(uitest::Click(&d, 1011));  // Consolidated
    EXPECT_EQ(d.m_lstClients.GetColumnWidth(3), 130);
  });
}

// Windows Updates is the only view whose case has no check boxes and only two settings entries;
// the next view must restore both.
TEST_F(Views, WindowsUpdatesDropsCheckBoxesAndTheNextViewBringsThemBack) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1353));
    EXPECT_EQ(d.m_lstClients.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
    ASSERT_TRUE(uitest::Click(&d, 1008));  // Shield
    EXPECT_NE(d.m_lstClients.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
    // The full settings chooser is back as well.
    EXPECT_EQ(d.m_cmbSettings.GetCount(), 14);
  });
}

// ---- LAN scan

TEST_F(Views, LanScanReplacesTheListAndKeepsTheView) {
  // The LAN scan (1417) swaps panels but leaves g_nCurrentView at Update's 1, disables
  // m_editIpGroup and puts every navigation pair back to its normal button.
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(g_nCurrentView, 1);
    EXPECT_FALSE(Visible(&d, 1013));
    EXPECT_TRUE(Visible(&d, 1405));
    for (int id : {1406, 1419, 1420, 1052, 1422, 1040}) EXPECT_TRUE(Visible(&d, id)) << id;
    EXPECT_FALSE(d.m_editIpGroup.IsWindowEnabled());
    for (int id : {1360, 1361, 1368, 1401, 1287, 1030, 1018, 1138, 1139, 1034, 1308, 1017, 1025, 1026, 1286, 1288})
      EXPECT_FALSE(Visible(&d, id)) << id;
    for (int id : kAllBanners) EXPECT_EQ(Visible(&d, id), id == 1418) << id;
    for (const auto& nav : kNavButtons) {
      EXPECT_TRUE(Visible(&d, nav[0])) << nav[0];
      EXPECT_FALSE(Visible(&d, nav[1])) << nav[1];
    }
  });
}

// After the LAN scan the button of the view shown before it must bring the
// list back, though the current view number never changed.
TEST_F(Views, PreviousViewButtonWorksAgainAfterLanScan) {
  // Pressing Update again must rebuild the list panel even though the current view number already
  // says Update.
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1006));
    EXPECT_EQ(g_nCurrentView, 1);
    EXPECT_TRUE(Visible(&d, 1013));
    EXPECT_FALSE(Visible(&d, 1405));
    for (int id : {1406, 1419, 1420, 1052, 1422, 1040}) EXPECT_FALSE(Visible(&d, id)) << id;
    for (int id : kAllBanners) EXPECT_EQ(Visible(&d, id), id == 1016) << id;
    for (int id : {1308, 1286, 1287, 1288, 1025, 1026, 1030, 1018, 1034, 1361}) EXPECT_TRUE(Visible(&d, id)) << id;
    EXPECT_FALSE(Visible(&d, 1017));
    EXPECT_TRUE(Visible(&d, 1031));
  });
}

// Home at the start, then the LAN scan: the Home button must still act, though g_nCurrentView is
// already 0.
TEST_F(Views, HomeButtonWorksAgainAfterLanScanFromHome) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(g_nCurrentView, 0);
    ASSERT_TRUE(uitest::Click(&d, 1002));
    EXPECT_TRUE(d.m_wndHome.IsWindowVisible());
    EXPECT_FALSE(Visible(&d, 1405));
    EXPECT_TRUE(Visible(&d, 1012));
    EXPECT_FALSE(Visible(&d, 1418));
    EXPECT_TRUE(Visible(&d, 1032));
  });
}

// Whatever panel the user comes from, Home shows no "IP Filter" box.
TEST_F(Views, HomeNeverShowsTheIpFilterBox) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    EXPECT_FALSE(Visible(&d, 1308)) << "at start";
    // Each way is a capture-free lambda turned into a function pointer; an ASSERT inside one
    // returns from that lambda only, so the loop goes on to the next way.
    const struct {
      const char* name;
      void (*open)(CCorvaneDlg&);
    } ways[] = {
        {"Scan view", [](CCorvaneDlg& d) { ASSERT_TRUE(uitest::Click(&d, 1007)); }},
        {"Scan view, filter ticked", [](CCorvaneDlg& d) {
           ASSERT_TRUE(uitest::Click(&d, 1007));
           ASSERT_TRUE(uitest::Click(&d, 1308));
         }},
        {"full screen", [](CCorvaneDlg& d) {
           ASSERT_TRUE(uitest::Click(&d, 1006));
           uitest::PressKey(&d, VK_F11);
         }},
        {"LAN scan after a view", [](CCorvaneDlg& d) {
           ASSERT_TRUE(uitest::Click(&d, 1008));
           ASSERT_TRUE(uitest::Click(&d, 1417));
         }},
    };
    for (const auto& w : ways) {
      w.open(d);
      // Full screen covers the button: the handler, as a click would run it.
      if (d.m_bFullScreen) d.OnHome();
      else ASSERT_TRUE(uitest::Click(&d, 1002)) << w.name;
      EXPECT_EQ(g_nCurrentView, 0) << w.name;
      EXPECT_FALSE(Visible(&d, 1308)) << w.name;
      // 1092 is the address box that ticking 1308 shows, as the IP filter test checks.
      EXPECT_FALSE(Visible(&d, 1092)) << w.name;
    }
  });
}

// ---- keys

CRect ListRect(CCorvaneDlg& d) { return ChildRect(&d, 1013); }

// Keys go through uitest::PressKey; the first press is expected to report true while changing
// nothing on Home.
TEST_F(Views, F11AndEscape) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    // Home: F11 does nothing, Escape does not close the window.
    EXPECT_TRUE(uitest::PressKey(&d, VK_F11));
    EXPECT_FALSE(d.m_bFullScreen);
    EXPECT_FALSE(Visible(&d, 1013));
    uitest::PressKey(&d, VK_ESCAPE);
    EXPECT_TRUE(d.IsWindowVisible());

    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update
    const CRect normal = ListRect(d);
    // 1366/5 = 273, int(728/4.1) = 177, int(1366/1.28) = 1067 and int(728/1.55) = 469, so the
    // normal list is CRect(273, 177, 1340, 646).
    EXPECT_EQ(normal, CRect(kW / 5, int(kH / 4.1), kW / 5 + int(kW / 1.28), int(kH / 4.1) + int(kH / 1.55)));

    uitest::PressKey(&d, VK_F11);
    EXPECT_TRUE(d.m_bFullScreen);
    CRect client;
    d.GetClientRect(&client);
    // Enlarged, the list starts at (5, 55) and is 11 narrower and 64 shorter than the client area.
    EXPECT_EQ(ListRect(d), CRect(5, 55, 5 + client.right - 11, 55 + client.bottom - 64));
    for (int id : {1286, 1287, 1288, 1025, 1026, 1308, 1044, 1039, 1127, 1034, 1041})
      EXPECT_FALSE(Visible(&d, id)) << id;

    // Escape restores and still does not close.
    uitest::PressKey(&d, VK_ESCAPE);
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_FALSE(d.m_bFullScreen);
    EXPECT_EQ(ListRect(d), normal);
    for (int id : {1286, 1287, 1288, 1025, 1026, 1308, 1044, 1039, 1127, 1034, 1041})
      EXPECT_TRUE(Visible(&d, id)) << id;
    // The view still decides on its own buttons.
    EXPECT_FALSE(Visible(&d, 1017));

    // F11 toggles.
    uitest::PressKey(&d, VK_F11);
    EXPECT_TRUE(d.m_bFullScreen);
    uitest::PressKey(&d, VK_F11);
    EXPECT_FALSE(d.m_bFullScreen);
    EXPECT_EQ(ListRect(d), normal);
  });
}

// Points of the list's rectangle (a grid) where another control lies on top
// and would take the click.
int PointsCoveredOverTheList(CCorvaneDlg& d) {
  // Samples every sixth pixel from one inside the list's top left, maps each from client to screen
  // to top-widget coordinates and asks for the topmost child there; a hit that is neither the list
  // nor inside it, a null hit included, counts as covered.
  QWidget* top = d.GetQWidget();
  QWidget* list = d.m_lstClients.GetQWidget();
  const CRect rc = ListRect(d);
  int covered = 0;
  for (int y = rc.top + 1; y < rc.bottom; y += 6) {
    for (int x = rc.left + 1; x < rc.right; x += 6) {
      CPoint pt(x, y);
      d.ClientToScreen(&pt);
      QWidget* hit = top->childAt(top->mapFromGlobal(QPoint(pt.x, pt.y)));
      if (hit != list && !list->isAncestorOf(hit)) ++covered;
    }
  }
  return covered;
}

// Enlarged, the list lies above every control of the panel it covers.
TEST_F(Views, EnlargedListLiesAboveEveryOtherControl) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    // Each of these views must leave the list uncovered both enlarged and after F11 restores it.
    for (int view : {1006, 1007, 1008, 1042, 1049, 1353}) {
      SCOPED_TRACE(view);
      ASSERT_TRUE(uitest::Click(&d, view));
      uitest::PressKey(&d, VK_F11);
      ASSERT_TRUE(d.m_bFullScreen);
      EXPECT_EQ(PointsCoveredOverTheList(d), 0);
      uitest::PressKey(&d, VK_F11);
      EXPECT_EQ(PointsCoveredOverTheList(d), 0);
    }
  });
}

// Home or another view chosen while enlarged starts from the normal layout.
TEST_F(Views, ViewSwitchWhileEnlargedRestoresFirst) {
  // Choosing Home while enlarged must drop full screen first, so Scan afterwards gets the normal
  // rectangle and nothing lies over the list.
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));
    const CRect normal = ListRect(d);
    uitest::PressKey(&d, VK_F11);
    ASSERT_TRUE(d.m_bFullScreen);
    d.OnHome();  // covered by the list: the handler, as a click would run it
    EXPECT_FALSE(d.m_bFullScreen);
    for (int id : {1039, 1127, 1041}) EXPECT_TRUE(Visible(&d, id)) << id;
    for (int id : {1013, 1286, 1034, 1044}) EXPECT_FALSE(Visible(&d, id)) << id;
    ASSERT_TRUE(uitest::Click(&d, 1007));
    EXPECT_FALSE(d.m_bFullScreen);
    EXPECT_EQ(ListRect(d), normal);
    EXPECT_EQ(PointsCoveredOverTheList(d), 0);

    // From one list view to the next, and through the LAN-scan panel.
    for (int next : {1008, 1417, 1006}) {
      SCOPED_TRACE(next);
      uitest::PressKey(&d, VK_F11);
      // The third pass starts on the LAN-scan panel, where F11 does nothing, so Update is clicked
      // there normally.
      if (next == 1006) ASSERT_FALSE(d.m_bFullScreen);  // F11 does nothing on the LAN-scan panel
      else ASSERT_TRUE(d.m_bFullScreen);
      // The enlarged list covers the view buttons: their handlers, as a
      // click would run them.
      if (next == 1417) d.OnLanScanView();
      else if (d.m_bFullScreen) d.SendMessage(WM_COMMAND, MAKEWPARAM(next, BN_CLICKED), 0);
      else ASSERT_TRUE(uitest::Click(&d, next));
      EXPECT_FALSE(d.m_bFullScreen);
      EXPECT_EQ(ListRect(d), normal);
      for (int id : {1039, 1127, 1041}) EXPECT_TRUE(Visible(&d, id)) << id;
      // 1288 belongs to the list panel and stays hidden on the LAN-scan panel.
      EXPECT_EQ(Visible(&d, 1288), next != 1417);
    }
    for (int id : {1286, 1025, 1026, 1308, 1044, 1034}) EXPECT_TRUE(Visible(&d, id)) << id;
  });
}

// The LAN-scan panel hides the full-screen hint 1044 and ignores F11, and Escape does not close
// the window there.
TEST_F(Views, F11OnTheLanScanPanelDoesNothing) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));
    EXPECT_TRUE(Visible(&d, 1044));
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_FALSE(Visible(&d, 1044)) << "no full-screen hint where F11 does nothing";
    uitest::PressKey(&d, VK_F11);
    EXPECT_FALSE(d.m_bFullScreen);
    EXPECT_FALSE(Visible(&d, 1013));
    EXPECT_TRUE(Visible(&d, 1405));
    uitest::PressKey(&d, VK_ESCAPE);
    EXPECT_TRUE(d.IsWindowVisible());
  });
}

// Full screen hides the Web Shield traffic controls; restoring must show them again while the
// controls this view hides stay hidden.
TEST_F(Views, WebShieldSidePaneKeepsItsOwnHiddenControlsAfterFullScreen) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1047));
    uitest::PressKey(&d, VK_F11);
    for (int id : {1289, 1297, 1298}) EXPECT_FALSE(Visible(&d, id)) << id;
    uitest::PressKey(&d, VK_F11);
    for (int id : {1289, 1297, 1298, 1301}) EXPECT_TRUE(Visible(&d, id)) << id;
    EXPECT_FALSE(Visible(&d, 1287));
    EXPECT_FALSE(Visible(&d, 1018));
  });
}

// ---- traffic panel

struct DateCase {
  // A fixed day and the seven date texts expected for it, newest first.
  const char* name;
  WORD year, month, day;
  std::vector<std::string> dates;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

const DateCase kDates[] = {
    {"MidMonth", 2024, 5, 20,
     {"20-05-2024", "19-05-2024", "18-05-2024", "17-05-2024", "16-05-2024", "15-05-2024", "14-05-2024"}},
    {"MonthStartInALeapYear", 2024, 3, 2,
     {"02-03-2024", "01-03-2024", "29-02-2024", "28-02-2024", "27-02-2024", "26-02-2024", "25-02-2024"}},
    {"MonthStartInAPlainYear", 2023, 3, 1,
     {"01-03-2023", "28-02-2023", "27-02-2023", "26-02-2023", "25-02-2023", "24-02-2023", "23-02-2023"}},
    {"YearStart", 2025, 1, 3,
     {"03-01-2025", "02-01-2025", "01-01-2025", "31-12-2024", "30-12-2024", "29-12-2024", "28-12-2024"}},
    {"AfterA30DayMonth", 2024, 5, 1,
     {"01-05-2024", "30-04-2024", "29-04-2024", "28-04-2024", "27-04-2024", "26-04-2024", "25-04-2024"}},
};

class TrafficDates : public ::testing::TestWithParam<DateCase> {};

// Only year, month and day are set; each case crosses a month or year boundary except MidMonth,
// such as 2024-03-02 passing 29 February.
TEST_P(TrafficDates, SevenDaysBackByTheCalendar) {
  const DateCase& c = GetParam();
  SYSTEMTIME today = {};
  today.wYear = c.year;
  today.wMonth = c.month;
  today.wDay = c.day;
  // Sixteen characters hold "DD-MM-YYYY" and its terminator.
  char out[7][16];
  TrafficDateTexts(today, out);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], c.dates[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrafficDates, ::testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

// A traffic file holding a byte count (at offset 160 of its record).
void WriteTrafficFile(MachineRoot& root, const std::string& key, const std::string& stem, const char* ext,
                      unsigned long long bytes) {
  // A zeroed 192-byte record whose eight bytes from offset 160 hold the count low byte first: 2048
  // is 0x800, so byte 161 is 0x08 and the rest stay 0.
  std::string record(192, '\0');
  for (int i = 0; i < 8; ++i) record[160 + i] = static_cast<char>((bytes >> (8 * i)) & 0xFF);
  root.writeFile("C:\\ProgramData\\Halvorn\\TQREPORTS\\" + key + "\\TQVantrel\\" + stem + "." + ext, record);
}

std::string ByteSize(unsigned long long bytes) {
  char text[64];
  // The expected text comes from the same formatter the panel is compared with, so the test does
  // not rest on its wording.
  StrFormatByteSize64A(static_cast<LONGLONG>(bytes), text, sizeof text);
  return text;
}

// A daily file for 29-02-2024 with 2048 bytes and an hourly file for 12 PM of 02-03-2024 with 5 <<
// 20 = 5242880 bytes, both under the key that the list row carries.
TEST_F(Views, TrafficPanelDatesHoursAndFigures) {
  const std::string key = "ABCD12345678";
  WriteTrafficFile(root, key, "29_02_2024", "tdl", 2048);
  WriteTrafficFile(root, key, "02_03_2024_12_PM", "thr", 5u << 20);
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    // Fixes today at 2024-03-02, 10:00, so the daily list runs back to 25-02-2024 and the hourly
    // list is the fixed eleven entries below.
    d.m_viewClock = [](SYSTEMTIME* st) {
      *st = SYSTEMTIME{};
      st->wYear = 2024;
      st->wMonth = 3;
      st->wDay = 2;
      st->wHour = 10;
    };
    d.m_lstClients.InsertItem(0, "1");
    d.m_lstClients.SetItemText(0, 1, "127.0.0.9");
    // Column 3 carries the key naming the folder the traffic files were written under.
    d.m_lstClients.SetItemText(0, 3, key.c_str());

    ASSERT_TRUE(uitest::Click(&d, 1047));  // Web Shield: Daily is checked first
    EXPECT_EQ(d.IsDlgButtonChecked(1297), BST_CHECKED);
    EXPECT_EQ(ComboTexts(d.m_cmbTrafficDate),
              (std::vector<std::string>{"02-03-2024", "01-03-2024", "29-02-2024", "28-02-2024", "27-02-2024",
                                        "26-02-2024", "25-02-2024"}));
    EXPECT_EQ(d.m_cmbTrafficDate.GetCurSel(), 0);

    g_nSortColumn = 0;
    // Index 2 of the daily list is "29-02-2024", the day of the daily file; the figure lands in
    // column 34, which becomes the sort column.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1289, 2));
    EXPECT_EQ(std::string(d.m_lstClients.GetItemText(0, 34).GetString()), ByteSize(2048));
    EXPECT_EQ(g_nSortColumn, 34);
    EXPECT_TRUE(d.m_cmbTrafficDate.IsWindowEnabled());

    ASSERT_TRUE(uitest::Click(&d, 1298));  // Hourly
    EXPECT_EQ(ComboTexts(d.m_cmbTrafficDate),
              (std::vector<std::string>{"09 AM", "10 AM", "11 AM", "12 PM", "01 PM", "02 PM", "03 PM", "04 PM",
                                        "05 PM", "06 PM", "07 PM"}));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1289, 3));  // "12 PM" of today
    EXPECT_EQ(std::string(d.m_lstClients.GetItemText(0, 34).GetString()), ByteSize(5u << 20));

    // Hourly stays the choice when the view is entered again.
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::Click(&d, 1047));
    // Eleven entries mean the hourly list came back, not the seven daily ones.
    EXPECT_EQ(d.m_cmbTrafficDate.GetCount(), 11);

    ASSERT_TRUE(uitest::Click(&d, 1297));  // Daily again
    EXPECT_EQ(d.m_cmbTrafficDate.GetCount(), 7);
  });
}

// ---- IP filter

TEST_F(Views, IpFilterShowsTheAddressAndUndoesOnlyATypedFilter) {
  // Ticking 1308 shows the address box (1092) and 1154 with a blank address; unticking with
  // nothing typed leaves the list alone.
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));
    d.m_lstClients.InsertItem(0, "1");
    d.m_lstClients.SetItemText(0, 1, "127.0.0.9");

    ASSERT_TRUE(uitest::Click(&d, 1308));
    EXPECT_TRUE(Visible(&d, 1092));
    EXPECT_TRUE(Visible(&d, 1154));
    EXPECT_TRUE(d.m_ipFilter.IsBlank());
    ASSERT_TRUE(uitest::Click(&d, 1308));
    EXPECT_FALSE(Visible(&d, 1092));
    EXPECT_FALSE(Visible(&d, 1154));
    EXPECT_EQ(d.m_lstClients.GetItemCount(), 1);  // nothing typed: the list stays

    ASSERT_TRUE(uitest::Click(&d, 1308));
    // With an address typed, unticking undoes the filter by refilling the list from status files,
    // and this machine has none, so the row inserted by hand is gone.
    d.m_ipFilter.SetAddress(127, 0, 0, 9);
    ASSERT_TRUE(uitest::Click(&d, 1308));
    // Refilled from the status files, of which this machine has none.
    EXPECT_EQ(d.m_lstClients.GetItemCount(), 0);
  });
}

}  // namespace
