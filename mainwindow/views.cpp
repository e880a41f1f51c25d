/*
 * Lays out the main window's views. The list views are table-driven: each entry of kListViews goes
 * through one shared switch that hides the other panels, selects its navigation button, shows one
 * banner, sets every column width (zero hides a column), picks its command buttons and re-sorts
 * the list. The home, LAN-scan and printer panels are switched by hand; the last two set
 * m_bOtherPanelShown. Full-screen mode (m_bFullScreen) stretches the client list over the side
 * pane; F11, Escape and the collapse and expand handlers act only while IsClientListPanelShown
 * holds. The traffic panel fills a date or hour combo and rereads each row's traffic status under
 * a file stem built from the chosen entry.
 */
#include "mainwindow/views.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "services/clientstatus.h"
#include "mainwindow/corvanedlg.h"
#include "platform/timeutil.h"
#include "reports/printers.h"

// Column the client-list re-sort orders by. Each list-view switch sets it from its table entry,
// and each traffic reread sets it to kColNetUsage.
BYTE g_nSortColumn = 0;
// Zero-initialised, so every column starts ascending. In this file only the update view (column 4,
// forced descending) and the traffic reread (net usage, forced ascending) write to it.
int g_bSortDescending[kClientColumnCount] = {0};

namespace {

// Navigation buttons: one normal and one selected button per view.
struct NavPair {
  int view;
  int normal;
  int selected;
};
// SelectNavigation walks all eleven pairs on every switch, so a view without a pair here would
// leave every normal button showing.
const NavPair kNavPairs[] = {
    {kViewHome, 1002, 1032},         {kViewUpdate, 1006, 1031},
    {kViewScan, 1007, 1029},         {kViewShield, 1008, 1023},
    {kViewDeviceControl, 1009, 1022}, {kViewSchedule, 1010, 1021},
    {kViewConsolidated, 1011, 1036}, {kViewDataBackup, 1042, 1043},
    {kViewWebShield, 1047, 1048},    {kViewApplicationControl, 1049, 1050},
    {kViewWindowsUpdates, 1353, 1354},
};

// Banners over the list, one per view and panel.
const int kBanners[] = {1012, 1016, 1014, 1038, 1033, 1037, 1015, 1212, 1228, 1229, 1355, 1418, 1424};
// These three also appear in kBanners, so ShowOnlyBanner hides each of them whenever another
// banner is chosen.
constexpr int kHomeBanner = 1012;
constexpr int kLanScanBanner = 1418;
constexpr int kWindowsUpdatesBanner = 1355;

// Shown only by a view whose traffic flag is set. Every list switch hides them first. The list
// includes kDaily and kHourly.
const int kTrafficControls[] = {1289, 1297, 1298, 1301};
// Every list switch hides all of these. OnLanScanView shows its own subset of them.
const int kLanScanControls[] = {1406, 1419, 1420, 1421, 1040, 1422, 1052};
// The view-all link is not part of this group: ShowPolicyControls decides on it separately, from
// the policy combo's entry count.
const int kPolicyControls[] = {1302, 1303, 1304, 1306, 1305};
// View-bound command buttons: "Upd", "Scn", "BKP", SMB1, "OSP", "LDMSET".
const int kCommandButtons[] = {1361, 1360, 1368, 1401, 1425, 1426};

constexpr int kClientList = 1013, kScanList = 1405, kPrinterList = 1407;
constexpr int kPrinterPicker = 1428, kPrinterPickerLabel = 1429;
constexpr int kExport = 1138, kPrinterExport = 1139;
constexpr int kRep = 1017, kSet = 1030, kRemote = 1018, kSelectAll = 1034;
constexpr int kSettingsCombo = 1286, kReportsCombo = 1287, kGroupCombo = 1288;
constexpr int kSearchEdit = 1025, kSearchButton = 1026, kFullScreenText = 1044;
constexpr int kIpFilterBox = 1308, kIpFilterAddress = 1092, kIpFilterGo = 1154;
constexpr int kBusyPicture = 1133, kViewAllLink = 1309;
// The two traffic-period buttons. OnTrafficDateChange reads kHourly to pick the stem format, and
// the switch checks kDaily when neither is set.
constexpr int kDaily = 1297, kHourly = 1298;

// A column listed in a view's widths gets that width. Any column neither listed nor untouched is
// set to 0, which hides it.
struct ColumnWidth {
  int col;
  int width;
};

// One list view: its columns (every other column is set to 0 unless it is
// left untouched), what it shows beside the list, and its sort column.
struct ListView {
  int view;
  int banner;
  // If a column is listed twice, the last entry wins, because the width loop keeps the last match.
  std::initializer_list<ColumnWidth> widths;
  // Columns whose width a switch leaves as it found it. For example, after OnHome zeroes 46–49,
  // the consolidated view keeps them at 0.
  std::initializer_list<int> untouched;
  // Stored into the BYTE g_nSortColumn, so it must stay below 256.
  int sortColumn;
  // Adds LVS_EX_CHECKBOXES. Without it the rows lose their boxes, because the extended style is
  // replaced whole.
  bool checkBoxes;
  std::initializer_list<int> commandButtons;  // shown; the others hidden
  // Each of these flags is handed to Show in ApplyViewBoundControls. traffic additionally shows
  // the traffic controls and fills the date combo.
  bool rep;
  bool exportButton;
  bool remote;
  bool selectAll;
  bool reportsCombo;
  bool traffic;
};

// Example, update view: columns 0, 1, 2, 4, 5 and 7 get their widths, and 6, 20, 22 and 39 are
// left alone. Every other column drops to 0, and the view sorts by column 4, descending. The
// Windows-updates view leaves only column 50 alone, so 6, 20, 22 and 39 are zeroed there, and it
// has no check boxes.
const ListView kListViews[] = {
    {kViewUpdate, 1016,
     {{0, 65}, {1, 120}, {2, 120}, {4, 123}, {5, 135}, {7, 140}},
     {6, 20, 22, 39}, 4, true, {1361}, false, false, true, true, true, false},
    {kViewScan, 1014,
     {{0, 65}, {1, 120}, {2, 120}, {9, 138}, {10, 135}, {12, 120}, {15, 120}},
     {6, 20, 22, 39}, 10, true, {1360}, true, false, true, true, true, false},
    {kViewShield, 1038,
     {{0, 65}, {1, 120}, {2, 120}, {10, 135}, {12, 120}, {13, 70}, {14, 110}, {50, 100}, {53, 50},
      {54, 110}, {55, 150}, {56, 130}},
     {6, 20, 22, 39}, 13, true, {1401, 1425, 1426}, false, false, true, true, true, false},
    {kViewDeviceControl, 1033,
     {{0, 65}, {1, 120}, {2, 120}, {11, 148}, {16, 135}, {45, 135}},
     {6, 20, 22, 39}, 16, true, {}, false, false, true, true, true, false},
    {kViewSchedule, 1037,
     {{0, 65}, {1, 120}, {2, 120}, {17, 183}, {21, 180}},
     {6, 20, 22, 39}, 17, true, {}, false, false, true, true, true, false},
    {kViewConsolidated, 1015,
     {{0, 65},   {1, 120},  {2, 120},  {3, 130},  {4, 123},  {5, 135},  {7, 140},  {8, 230},
      {9, 138},  {10, 135}, {11, 148}, {12, 120}, {13, 60},  {14, 110}, {15, 120}, {16, 120},
      {17, 183}, {18, 105}, {21, 180}, {23, 135}, {24, 60},  {25, 60},  {26, 65},  {27, 160},
      {28, 160}, {29, 120}, {30, 120}, {31, 90},  {32, 100}, {33, 110}, {34, 100}, {35, 150},
      {36, 90},  {37, 90},  {38, 70},  {40, 100}, {41, 138}, {42, 155}, {43, 155}, {44, 155},
      {45, 120}, {51, 150}, {52, 150}, {53, 50},  {54, 110}, {55, 150}, {56, 130}},
     {6, 20, 22, 39, 46, 47, 48, 49}, 2, true, {}, false, true, true, true, true, false},
    {kViewDataBackup, 1212,
     {{0, 65}, {1, 120}, {2, 120}, {23, 135}, {24, 60}, {25, 60}, {26, 65}, {27, 160}, {28, 160},
      {29, 120}, {30, 120}, {43, 155}, {44, 155}},
     {6, 20, 22, 39}, 27, true, {1368}, true, false, true, true, true, false},
    {kViewWebShield, 1228,
     {{0, 65}, {1, 120}, {2, 120}, {31, 80}, {32, 100}, {33, 110}, {34, 100}, {35, 150}, {36, 90},
      {37, 90}, {38, 70}},
     {20, 22, 39}, 31, true, {}, true, false, false, true, false, true},
    {kViewApplicationControl, 1229,
     {{0, 65}, {1, 120}, {2, 120}, {14, 110}, {40, 100}, {41, 138}, {42, 155}, {53, 50}},
     {20, 22, 39}, 14, true, {}, true, false, true, true, true, false},
    {kViewWindowsUpdates, 1355,
     {{0, 65}, {1, 120}, {2, 120}, {8, 180}, {46, 130}, {47, 100}, {48, 100}, {49, 90}},
     {50}, 46, false, {}, true, false, false, false, false, false},
};

// Linear search. Returns nullptr for a view with no entry, such as home. RestoreClientList checks
// for that; the On…View handlers pass only views listed above.
const ListView* FindListView(int view) {
  for (const ListView& v : kListViews)
    if (v.view == view) return &v;
  return nullptr;
}

bool Contains(std::initializer_list<int> ids, int id) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// Silently skips an id with no child window in the dialog, so shared id lists may name controls a
// layout lacks.
void Show(CWnd* dlg, int id, int show) {
  if (CWnd* w = dlg->GetDlgItem(id)) w->ShowWindow(show);
}
// Overload resolution matters: a bool picks this version, while an int such as `x ? SW_SHOW :
// SW_HIDE` goes straight to the command version.
void Show(CWnd* dlg, int id, bool show) { Show(dlg, id, show ? SW_SHOW : SW_HIDE); }
// Takes built-in arrays by reference so N is deduced. Brace lists in this file use range-for with
// Show instead.
template <size_t N>
void ShowAll(CWnd* dlg, const int (&ids)[N], int show) {
  for (int id : ids) Show(dlg, id, show);
}

// Shows banner and hides every other one.
void ShowOnlyBanner(CWnd* dlg, int banner) {
  // A banner id not in kBanners simply hides them all.
  for (int id : kBanners) Show(dlg, id, id == banner ? SW_SHOW : SW_HIDE);
}

// Every pair shows its normal button except the pair of `view` (none for
// -1), which shows its selected one.
void SelectNavigation(CWnd* dlg, int view) {
  // Passing -1 matches no pair, so every normal button shows and every selected one hides.
  for (const NavPair& p : kNavPairs) {
    const bool selected = p.view == view;
    CWnd* normal = dlg->GetDlgItem(p.normal);
    CWnd* chosen = dlg->GetDlgItem(p.selected);
    if (normal) normal->ShowWindow(selected ? SW_HIDE : SW_SHOW);
    if (chosen) chosen->ShowWindow(selected ? SW_SHOW : SW_HIDE);
    // Both buttons are invalidated after the show state changes, so the newly shown one is
    // repainted.
    if (normal) normal->Invalidate();
    if (chosen) chosen->Invalidate();
  }
}

// The controls a view shows or hides beside the shared steps; applied last
// so that nothing shared shows what the view hides.
void ApplyViewBoundControls(CWnd* dlg, const ListView& v) {
  // A button shows only if the view lists it. For example, the shield view lists 1401, 1425 and
  // 1426, so 1360, 1361 and 1368 are hidden.
  for (int id : kCommandButtons) Show(dlg, id, Contains(v.commandButtons, id));
  Show(dlg, kRep, v.rep);
  Show(dlg, kExport, v.exportButton);
  Show(dlg, kRemote, v.remote);
  Show(dlg, kSelectAll, v.selectAll);
  Show(dlg, kReportsCombo, v.reportsCombo);
  // A view without traffic does not hide the traffic controls here; SwitchToListView has already
  // hidden them before this runs.
  if (v.traffic) {
    ShowAll(dlg, kTrafficControls, SW_SHOW);
    // They stand over the top of the list: above it, so they take the mouse.
    for (int id : kTrafficControls)
      if (CWnd* c = dlg->GetDlgItem(id)) c->BringWindowToTop();
  }
}

}  // namespace

// Uses the std::chrono calendar types, so stepping back one day crosses month and year ends
// correctly. For example, on the 2nd the list runs the 2nd, the 1st, then the last day of the
// previous month.
void TrafficDateTexts(const SYSTEMTIME& today, char out[7][16]) {
  using namespace std::chrono;
  const sys_days start{year_month_day{year{today.wYear}, month{today.wMonth}, day{today.wDay}}};
  for (int i = 0; i < 7; ++i) {
    const year_month_day d{start - days{i}};
    // Two-digit day, two-digit month and four-digit year make ten characters, which fit in 16 with
    // the terminating NUL.
    std::snprintf(out[i], 16, "%02u-%02u-%04d", static_cast<unsigned>(d.day()),
                  static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
  }
}

// ---- panels

BOOL CCorvaneDlg::IsClientListPanelShown() const {
  // False on the home page and while the LAN-scan or printer panel is up. Full screen is allowed
  // only when this is true.
  return g_nCurrentView != kViewHome && !m_bOtherPanelShown;
}

// 1002 and 1032 are the home pair's normal and selected buttons, so home shows as not selected.
void CCorvaneDlg::ShowClientListPanel() {
  m_wndHome.ShowWindow(SW_HIDE);
  ShowDashboardPanel(SW_HIDE);
  Show(this, 1002, SW_SHOW);
  Show(this, 1032, SW_HIDE);
  for (int id : {kClientList, kSettingsCombo, kReportsCombo, kGroupCombo, kSearchEdit, kSearchButton,
                 kFullScreenText, kIpFilterBox, kRep, kSet})
    Show(this, id, SW_SHOW);
  // The address box and its go button follow the filter check box, so a filter left on comes back
  // with the list.
  const bool filtering = m_chkIpFilter.GetCheck() == BST_CHECKED;
  Show(this, kIpFilterAddress, filtering);
  Show(this, kIpFilterGo, filtering);
}

void CCorvaneDlg::ShowHomePanel() {
  m_wndHome.ShowWindow(SW_SHOW);
  ShowDashboardPanel(SW_SHOW);
  Show(this, 1032, SW_SHOW);
  Show(this, 1002, SW_HIDE);
  for (int id : {kIpFilterBox, kSettingsCombo, kReportsCombo, kGroupCombo, kRep, kSet, kClientList,
                 kSearchEdit, kSearchButton, kIpFilterAddress, kIpFilterGo, kFullScreenText})
    Show(this, id, SW_HIDE);
}

// The view-all link shows only when showing and the policy combo holds at least two entries; with
// one entry it stays hidden.
void CCorvaneDlg::ShowPolicyControls(int show) {
  ShowAll(this, kPolicyControls, show);
  Show(this, kViewAllLink, show != SW_HIDE && m_cmbPolicy.GetCount() >= 2 ? SW_SHOW : SW_HIDE);
}

void CCorvaneDlg::ShowScanViewControls(int show) {
  for (int id : {kSearchEdit, kSearchButton, kGroupCombo, kSettingsCombo}) Show(this, id, show);
}

// Hides or shows whatever the side pane holds, during full-screen toggles. Traffic controls count
// only in the web-shield view and policy controls only in application control.
void CCorvaneDlg::ShowSidePane(int show) {
  for (int id : {kSettingsCombo, kReportsCombo, kGroupCombo}) Show(this, id, show);
  if (g_nCurrentView == kViewWebShield)
    for (int id : {1289, kDaily, kHourly}) Show(this, id, show);
  Show(this, kSearchEdit, show);
  Show(this, kIpFilterBox, show);
  if (m_chkIpFilter.GetCheck() == BST_CHECKED) {
    Show(this, kIpFilterAddress, show);
    Show(this, kIpFilterGo, show);
  }
  for (int id : {kSearchButton, kFullScreenText, 1039, 1127, kSelectAll, 1041}) Show(this, id, show);
  if (g_nCurrentView == kViewApplicationControl) ShowPolicyControls(show);
  // Keyed on the flag, not on `show`. When enlarging, the flag is still FALSE, so the banner
  // hides. When restoring, the flag is still TRUE, so the banner shows and the flag clears early.
  if (g_nCurrentView == kViewWindowsUpdates) {
    if (m_bFullScreen) {
      Show(this, kWindowsUpdatesBanner, SW_SHOW);
      m_bFullScreen = FALSE;
    } else {
      Show(this, kWindowsUpdatesBanner, SW_HIDE);
    }
  }
}

// ---- list views

namespace {

void SwitchToListView(CCorvaneDlg* dlg, const ListView& v) {
  // Clicking the current view while its list shows keeps its widths and sort as they are.
  if (g_nCurrentView == v.view && !dlg->m_bOtherPanelShown) return;
  // A switch starts from the normal layout: the next view must not open
  // enlarged with the side pane gone.
  if (dlg->m_bFullScreen) dlg->RestoreClientList();
  // Coming back from the home page or from another panel, the list and its
  // side controls come back too.
  const bool listWasHidden = g_nCurrentView == kViewHome || dlg->m_bOtherPanelShown;
  // Filled before ShowPolicyControls below counts its entries to decide on the view-all link.
  if (v.view == kViewApplicationControl) dlg->FillPolicyCombo();

  // Despite its name, it passes the given show command to five controls.
  dlg->HidePrinterReportControls(SW_HIDE);
  for (int id : {kScanList, kPrinterList, kPrinterPicker, kPrinterPickerLabel, kExport, kPrinterExport})
    Show(dlg, id, SW_HIDE);
  SelectNavigation(dlg, v.view);
  if (listWasHidden) dlg->ShowClientListPanel();

  ShowOnlyBanner(dlg, v.banner);
  ShowAll(dlg, kTrafficControls, SW_HIDE);
  ShowAll(dlg, kLanScanControls, SW_HIDE);
  Show(dlg, kBusyPicture, SW_HIDE);

  // The style is replaced, not or-ed in, so a view without check boxes drops those from the
  // previous view.
  DWORD style = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
  if (v.checkBoxes) style |= LVS_EX_CHECKBOXES;
  dlg->m_lstClients.SetExtendedStyle(style);

  // Set before the steps below; FillSettingsCombo and later ShowSidePane calls read the current
  // view.
  g_nCurrentView = v.view;
  dlg->m_bOtherPanelShown = FALSE;

  // Example, consolidated view: column 3 gets 130, column 6 is skipped as untouched, and column
  // 19, not listed, gets 0.
  for (int col = 0; col < kClientColumnCount; ++col) {
    if (Contains(v.untouched, col)) continue;
    int width = 0;
    for (const ColumnWidth& w : v.widths)
      if (w.col == col) width = w.width;
    dlg->m_lstClients.SetColumnWidth(col, width);
  }

  dlg->FillSettingsCombo(v.view == kViewWindowsUpdates);
  dlg->ShowPolicyControls(v.view == kViewApplicationControl ? SW_SHOW : SW_HIDE);
  // The shared controls show first. ApplyViewBoundControls then hides kRemote, kSelectAll and the
  // others a view does not want, so that call must come after.
  for (int id : {kSearchEdit, kSearchButton, kGroupCombo, kSettingsCombo, kReportsCombo, kClientList, kRemote,
                 kSelectAll, kSet})
    Show(dlg, id, SW_SHOW);
  ApplyViewBoundControls(dlg, v);

  // Hourly mode is kept if already chosen. Otherwise daily is checked and the seven dates are
  // filled.
  if (v.traffic) {
    if (dlg->IsDlgButtonChecked(kHourly) == BST_CHECKED) {
      dlg->FillTrafficDateCombo(FALSE);
    } else {
      if (dlg->IsDlgButtonChecked(kDaily) != BST_CHECKED) dlg->CheckDlgButton(kDaily, BST_CHECKED);
      dlg->FillTrafficDateCombo(TRUE);
    }
  }

  // Only the update view forces a direction. Every other view keeps whatever direction its sort
  // column last had.
  g_nSortColumn = static_cast<BYTE>(v.sortColumn);
  if (v.view == kViewUpdate) g_bSortDescending[4] = 1;
  // The list is disabled while re-sorting, so it takes no input until the order is rebuilt.
  dlg->m_lstClients.EnableWindow(FALSE);
  dlg->ResortClientList();
  dlg->m_lstClients.EnableWindow(TRUE);
}

}  // namespace

// Dereferences directly: every view switched here has an entry in kListViews.
void CCorvaneDlg::OnUpdateView() { SwitchToListView(this, *FindListView(kViewUpdate)); }
void CCorvaneDlg::OnScanView() { SwitchToListView(this, *FindListView(kViewScan)); }
void CCorvaneDlg::OnShieldView() { SwitchToListView(this, *FindListView(kViewShield)); }
void CCorvaneDlg::OnDeviceControlView() { SwitchToListView(this, *FindListView(kViewDeviceControl)); }
void CCorvaneDlg::OnScheduleView() { SwitchToListView(this, *FindListView(kViewSchedule)); }
void CCorvaneDlg::OnConsolidatedView() { SwitchToListView(this, *FindListView(kViewConsolidated)); }
void CCorvaneDlg::OnDataBackupView() { SwitchToListView(this, *FindListView(kViewDataBackup)); }
void CCorvaneDlg::OnWebShieldView() { SwitchToListView(this, *FindListView(kViewWebShield)); }
void CCorvaneDlg::OnApplicationControlView() { SwitchToListView(this, *FindListView(kViewApplicationControl)); }
void CCorvaneDlg::OnWindowsUpdatesView() { SwitchToListView(this, *FindListView(kViewWindowsUpdates)); }

void CCorvaneDlg::OnHome() {
  if (g_nCurrentView == kViewHome && !m_bOtherPanelShown) return;
  if (m_bFullScreen) RestoreClientList();  // brings back the header lines and the link
  HidePrinterReportControls(SW_HIDE);
  for (int id : {kScanList, kPrinterList, kPrinterPicker, kPrinterPickerLabel, kExport, kPrinterExport})
    Show(this, id, SW_HIDE);
  SelectNavigation(this, kViewHome);
  // Home shows no view-bound command buttons.
  ShowAll(this, kCommandButtons, SW_HIDE);
  Show(this, kWindowsUpdatesBanner, SW_HIDE);
  Show(this, kIpFilterBox, SW_HIDE);
  ShowHomePanel();
  Show(this, kRemote, SW_HIDE);
  Show(this, kSelectAll, SW_HIDE);
  ShowOnlyBanner(this, kHomeBanner);
  ShowAll(this, kTrafficControls, SW_HIDE);
  ShowAll(this, kLanScanControls, SW_HIDE);
  Show(this, kBusyPicture, SW_HIDE);
  ShowPolicyControls(SW_HIDE);
  // These widths stay 0 into any view that leaves them untouched, such as consolidated for 46–49.
  for (int col : {46, 47, 48, 49, 51, 52, 54, 55, 56}) m_lstClients.SetColumnWidth(col, 0);
  g_nCurrentView = kViewHome;
  m_bOtherPanelShown = FALSE;
  // Repaints every row.
  m_lstClients.RedrawItems(0, m_lstClients.GetItemCount());
}

// No early return: each call hides the list, shows the scan list and reloads the IP groups and all
// scan results.
void CCorvaneDlg::OnLanScanView() {
  if (m_bFullScreen) RestoreClientList();
  HidePrinterReportControls(SW_HIDE);
  Show(this, kClientList, SW_HIDE);
  Show(this, kScanList, SW_SHOW);
  Show(this, kPrinterList, SW_HIDE);
  m_wndHome.ShowWindow(SW_HIDE);
  ShowDashboardPanel(SW_HIDE);
  for (int id : {1360, 1361, 1368, 1401}) Show(this, id, SW_HIDE);
  ShowScanViewControls(SW_HIDE);
  // The full-screen hint too: F11 does nothing on this panel.
  for (int id : {kReportsCombo, kSet, kRemote, kExport, kPrinterExport, kSelectAll, kIpFilterBox, kRep,
                 kFullScreenText})
    Show(this, id, SW_HIDE);
  ShowAll(this, kTrafficControls, SW_HIDE);
  Show(this, 1040, SW_SHOW);
  ShowPolicyControls(SW_HIDE);
  ShowOnlyBanner(this, kLanScanBanner);
  for (int id : {1406, 1419, 1420, 1052, 1422}) Show(this, id, SW_SHOW);
  Show(this, kPrinterPicker, SW_HIDE);
  Show(this, kPrinterPickerLabel, SW_HIDE);
  // -1 selects no navigation pair, because this panel has none.
  SelectNavigation(this, -1);
  // g_nCurrentView keeps the last list view, so switching back to that view still runs in full.
  m_bOtherPanelShown = TRUE;
  LoadIpGroups();
  LoadAllScanResults();
  m_editIpGroup.EnableWindow(FALSE);
}

// ---- full screen and keys

void CCorvaneDlg::EnlargeClientList() {
  // Example: a client area of 1000×700 puts the list at (5, 55), 989 wide and 636 high.
  CRect rc;
  GetClientRect(&rc);
  // Runs while m_bFullScreen is still FALSE, so ShowSidePane hides the Windows-updates banner.
  ShowSidePane(SW_HIDE);
  // On top of every other control of the panel: the navigation and command
  // buttons it now covers must neither show through nor take its clicks.
  m_lstClients.SetWindowPos(HWND_TOP, rc.left + 5, rc.top + 55, rc.right - 11, rc.bottom - 64, SWP_SHOWWINDOW);
  m_bFullScreen = TRUE;
}

void CCorvaneDlg::RestoreClientList() {
  // Sized from the screen work area, not the dialog. Example: a 1920×1040 work area gives x 384, y
  // 253, width 1500, height 670.
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int W = work.right - work.left;
  const int H = work.bottom - work.top;
  // Runs while m_bFullScreen is still TRUE, which ShowSidePane reads to bring the banner back.
  ShowSidePane(SW_SHOW);
  // The side pane shows what it holds; the view still decides on its own
  // controls.
  if (const ListView* v = FindListView(g_nCurrentView)) ApplyViewBoundControls(this, *v);
  m_lstClients.SetWindowPos(nullptr, W / 5, static_cast<int>(H / 4.1), static_cast<int>(W / 1.28),
                            static_cast<int>(H / 1.55), SWP_NOZORDER | SWP_SHOWWINDOW);
  m_bFullScreen = FALSE;
}

// Ignored on the home, LAN-scan and printer panels.
void CCorvaneDlg::OnCollapseSidePane() {
  if (IsClientListPanelShown()) EnlargeClientList();
}

void CCorvaneDlg::OnExpandSidePane() {
  if (IsClientListPanelShown()) RestoreClientList();
}

// Consumes F11 and Escape key-downs on every panel; any other message passes on.
BOOL CCorvaneDlg::HandleViewKeys(MSG* pMsg) {
  if (!pMsg || pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->wParam == VK_F11) {
    // Full screen belongs to the client list; on any other panel the key
    // does nothing.
    if (IsClientListPanelShown()) {
      if (m_bFullScreen) RestoreClientList();
      else EnlargeClientList();
    }
    return TRUE;
  }
  if (pMsg->wParam == VK_ESCAPE) {
    // The main window never closes on Escape.
    if (IsClientListPanelShown() && m_bFullScreen) RestoreClientList();
    return TRUE;
  }
  return FALSE;
}

BOOL CCorvaneDlg::PreTranslateMessage(MSG* pMsg) {
  if (HandleViewKeys(pMsg)) return TRUE;
  return CDialogSK::PreTranslateMessage(pMsg);
}

// Setting *pResult to TRUE cancels the drag. The notification may come from the list or from its
// header, so both handles are checked.
void CCorvaneDlg::OnHeaderBeginTrack(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = FALSE;
  CHeaderCtrl* header = m_lstClients.GetHeaderCtrl();
  const bool fromClientList = pNMHDR->hwndFrom == m_lstClients.m_hWnd || (header && pNMHDR->hwndFrom == header->m_hWnd);
  if (!fromClientList) return;
  const auto* nh = reinterpret_cast<const NMHEADER*>(pNMHDR);
  // A hidden column must not be pulled open.
  if (m_lstClients.GetColumnWidth(nh->iItem) == 0) *pResult = TRUE;
}

// ---- traffic panel

void CCorvaneDlg::FillTrafficHourCombo() {
  char text[16];
  for (int hour = 9; hour <= 11; ++hour) {
    std::snprintf(text, sizeof text, "%02d AM", hour);
    m_cmbTrafficDate.AddString(text);
  }
  m_cmbTrafficDate.AddString("12 PM");
  for (int hour = 1; hour <= 7; ++hour) {
    std::snprintf(text, sizeof text, "%02d PM", hour);
    m_cmbTrafficDate.AddString(text);
  }
  m_cmbTrafficDate.SetCurSel(0);
}

void CCorvaneDlg::FillTrafficDateCombo(BOOL daily) {
  m_cmbTrafficDate.ResetContent();
  if (!daily) {
    FillTrafficHourCombo();
    return;
  }
  SYSTEMTIME today = {};
  // A clock set in m_viewClock replaces the local time, so the dates follow it.
  if (m_viewClock) m_viewClock(&today);
  else GetLocalTime(&today);
  char dates[7][16];
  TrafficDateTexts(today, dates);
  for (const char* d : dates) m_cmbTrafficDate.AddString(d);
  m_cmbTrafficDate.SetCurSel(0);
}

void CCorvaneDlg::OnDaily() {
  FillTrafficDateCombo(TRUE);
  OnTrafficDateChange();
}

void CCorvaneDlg::OnHourly() {
  m_cmbTrafficDate.ResetContent();
  FillTrafficHourCombo();
  OnTrafficDateChange();
}

// Rereads every row's traffic status for the chosen entry. Hourly: "09 AM" on day 5 of month 3
// becomes stem "05_03_<year>_09_AM". Daily: "dd-mm-yyyy" becomes "dd_mm_yyyy".
void CCorvaneDlg::OnTrafficDateChange() {
  const int sel = m_cmbTrafficDate.GetCurSel();
  if (sel < 0) return;
  char text[32] = {0};
  CString chosen;
  m_cmbTrafficDate.GetLBText(sel, chosen);
  // Copies at most 31 characters into the fixed buffer.
  std::snprintf(text, sizeof text, "%s", chosen.GetString());

  char stem[64];
  if (IsDlgButtonChecked(kHourly) == BST_CHECKED) {
    for (char* p = text; *p; ++p)
      if (*p == ' ') *p = '_';
    SYSTEMTIME today = {};
    if (m_viewClock) m_viewClock(&today);
    else GetLocalTime(&today);
    std::snprintf(stem, sizeof stem, "%02d_%02d_%04d_%s", today.wDay, today.wMonth, today.wYear, text);
  } else {
    for (char* p = text; *p; ++p)
      if (*p == '-') *p = '_';
    std::snprintf(stem, sizeof stem, "%s", text);
  }

  // The combo is disabled while the rows are rewritten, so a new choice cannot start mid-pass.
  m_cmbTrafficDate.EnableWindow(FALSE);
  const int rows = m_lstClients.GetItemCount();
  for (int i = 0; i < rows; ++i) {
    char key[32] = {0};
    // The row's key is read from kColKey, up to 31 characters.
    m_lstClients.GetItemText(i, kColKey, key, sizeof key);
    ClientRow row;
    ReadTrafficMonitorStatus(m_szDataFolder, key, stem, row);
    WriteClientRow(m_lstClients, i, row);
  }
  m_cmbTrafficDate.EnableWindow(TRUE);

  // After each reread the list sorts by net usage, ascending.
  g_nSortColumn = kColNetUsage;
  g_bSortDescending[kColNetUsage] = 0;
  m_lstClients.EnableWindow(FALSE);
  ResortClientList();
  m_lstClients.EnableWindow(TRUE);
}

// ---- IP filter

void CCorvaneDlg::OnIpFilter() {
  // Turning the filter on clears the address and focuses it. The list is not touched until the go
  // button.
  if (m_chkIpFilter.GetCheck() == BST_CHECKED) {
    Show(this, kIpFilterAddress, SW_SHOW);
    Show(this, kIpFilterGo, SW_SHOW);
    m_ipFilter.ClearAddress();
    m_ipFilter.SetFocus();
    return;
  }
  Show(this, kIpFilterAddress, SW_HIDE);
  Show(this, kIpFilterGo, SW_HIDE);
  // Only a filter that was typed has anything to undo.
  if (!m_ipFilter.IsBlank()) {
    m_lstClients.DeleteAllItems();
    RefillClientListForGroup();
  }
}

// ---- printer activity

void CCorvaneDlg::HidePrinterReportControls(int show) {
  for (int id : {1430, 1432, 1431, 1433, 1434}) Show(this, id, show);
}

// No early return: each call clears the printer list and rereads all printer activity.
void CCorvaneDlg::OnPrinterReportView() {
  if (m_bFullScreen) RestoreClientList();
  HidePrinterReportControls(SW_SHOWNORMAL);
  ShowPolicyControls(SW_HIDE);
  m_lstPrinters.DeleteAllItems();
  Show(this, kClientList, SW_HIDE);
  m_wndHome.ShowWindow(SW_HIDE);
  ShowDashboardPanel(SW_HIDE);
  ShowScanViewControls(SW_HIDE);
  // Hides every banner except 1424 (shown below), all traffic controls and the LAN-scan controls.
  for (int id : {1287, 1030, 1018, 1138, 1034, 1308, 1017, 1301, 1297, 1298, 1289, 1040, 1012, 1014, 1418, 1015,
                 1016, 1033, 1035, 1037, 1038, 1212, 1228, 1229, 1355, 1406, 1419, 1420, 1052, 1422})
    Show(this, id, SW_HIDE);
  Show(this, kScanList, SW_HIDE);
  Show(this, kPrinterList, SW_SHOW);
  for (int id : {kPrinterExport, 1424, kPrinterPickerLabel, kPrinterPicker}) Show(this, id, SW_SHOW);
  SelectNavigation(this, -1);
  m_bOtherPanelShown = TRUE;
  PrinterActivity().FullRead(m_szDataFolder);
}

