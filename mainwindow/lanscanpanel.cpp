// The LAN-scan panel of the main window: the subnets edit 1406, the scan
// list 1405 loaded from the scanner's result files, searched and sorted, and
// what the scan worker (services/lanscan) shows on it through the hub.
#include <string>
#include <vector>

#include "mainwindow/corvanedlg.h"
#include "mainwindow/listsearch.h"
#include "services/lanscan.h"
#include "platform/file.h"

namespace {

constexpr int kScanList = 1405, kBusyPicture = 1133, kWaitText = 1421, kScanButton = 1420;
constexpr int kScanSearchButton = 1040;

void ShowItem(CCorvaneDlg* dlg, int id, int cmd) {
  if (CWnd* w = dlg->GetDlgItem(id)) w->ShowWindow(cmd);
}

// The "NS" button shows only with the LAN-scan panel.
bool LanScanPanelShown(CCorvaneDlg* dlg) {
  CWnd* w = dlg->GetDlgItem(kScanButton);
  return w && (w->GetStyle() & WS_VISIBLE);
}

}  // namespace

void CCorvaneDlg::ShowLanScanRunning(BOOL running) {
  if (!GetSafeHwnd()) return;
  if (running) {
    if (!LanScanPanelShown(this)) return;
    ShowItem(this, kBusyPicture, SW_SHOW);
    ShowItem(this, kWaitText, SW_SHOW);
    ShowItem(this, kScanList, SW_HIDE);
    return;
  }
  ShowItem(this, kBusyPicture, SW_HIDE);
  ShowItem(this, kWaitText, SW_HIDE);
  if (LanScanPanelShown(this)) ShowItem(this, kScanList, SW_SHOW);
}

void CCorvaneDlg::AddLanScanRows(const std::vector<ScanRecord>& records) {
  if (GetSafeHwnd()) AppendScanRows(m_lstLanScan, records);
}

void CCorvaneDlg::PrepareLanScanGroups() {
  InitIpGroups(m_szDataFolder);
  m_editScanSearch.SetWindowText(kScanSearchCue);
}

void CCorvaneDlg::LoadIpGroups() { m_editIpGroup.SetWindowText(ReadIpGroups(m_szDataFolder).c_str()); }

void CCorvaneDlg::LoadAllScanResults() {
  // A running scan fills the list itself: loading the files beside it would
  // list a subnet twice.
  if (IsNetworkScanRunning()) return;
  m_lstLanScan.DeleteAllItems();
  ForEachResultFile(m_szDataFolder, false, [this](const std::string& path) { LoadScanCsv(m_lstLanScan, path.c_str()); });
}

void CCorvaneDlg::StartNetworkScanThread() {
  StopNetworkScanThread();
  m_lstLanScan.DeleteAllItems();
  CString text;
  m_editIpGroup.GetWindowText(text);
  LaunchNetworkScan(text.GetString());
}

void CCorvaneDlg::OnRescan() {
  // The old scan goes first: its scanner must not write after the delete.
  StopNetworkScanThread();
  m_lstLanScan.DeleteAllItems();
  ForEachResultFile(m_szDataFolder, true, [](const std::string& path) { DeleteFileA(path.c_str()); });
  StartNetworkScanThread();
}

void CCorvaneDlg::OnSelectIpGroupText() {
  m_editIpGroup.EnableWindow(TRUE);
  m_editIpGroup.SetFocus();
  m_editIpGroup.SetSel(0, -1);
  m_editIpGroup.SetSel(65535, 65535);  // the caret at the end, for typing a subnet
}

void CCorvaneDlg::OnIpGroupKillFocus() {
  // Typing done: the list of subnets reads from its start again.
  m_editIpGroup.SetSel(0, 0);
}

void CCorvaneDlg::OnSearchScanList() { SearchListByText(m_lstLanScan, m_editScanSearch, kScanSearchCue, {1, 2, 3}); }

void CCorvaneDlg::OnScanListColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  SortScanRows(m_lstLanScan, reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
  if (pResult) *pResult = 0;
}

void CCorvaneDlg::OnScanSearchSetFocus() { m_editScanSearch.SetWindowText(""); }

void CCorvaneDlg::OnScanSearchKillFocus() { RestoreSearchCue(m_editScanSearch, kScanSearchButton, kScanSearchCue); }

void CCorvaneDlg::OnCustomDrawScanList(NMHDR*, LRESULT* pResult) { *pResult = CDRF_DODEFAULT; }
