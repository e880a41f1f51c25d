// The main window's buttons that act on PCs or start a companion: the
// commands to the checked PCs, the status request, the remote request and
// the companion programs. Each calls the service or subsystem that does the
// work.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "mainwindow/corvanedlg.h"
#include "remote/remotedesk.h"
#include "services/agentchannel.h"
#include "services/companions.h"
#include "services/settingspush.h"
#include "platform/shell.h"
#include "platform/strings.h"

namespace {

constexpr int kIpColumn = 1;

}  // namespace

void CCorvaneDlg::OnUpdateStatus() {
  int row = m_lstClients.GetSelectionMark();
  if (row == -1) return;
  char ip[32];
  m_lstClients.GetItemText(row, 1, ip, sizeof(ip));
  SendClientCommand(ip, "STATUS", this, row);
}

void CCorvaneDlg::FireCommandToSelectedPcs(const char* command) {
  UpdateCheckedCount();
  if (m_nCheckedCount == 0) {
    HubMessageBox(1, 1, "Please select PCs to fire command");
    return;
  }
  // The stamp is the time of the click, taken before the question: a slow
  // answer must not move it.
  CSettingsPush push;
  bool silent = false;
  if (_stricmp(command, "Scannow") == 0) silent = HubMessageBox(6, 3, "Do you want to scan PC(s) silently ?") == 6;

  PushCommandToCheckedClients(push, m_lstClients, command, silent);
  m_btnSelectAll.SetCheck(0);
  push.ReportOutcome("Setting will apply shortly..");
}

void CCorvaneDlg::OnScanNow() { FireCommandToSelectedPcs("ScanNow"); }

void CCorvaneDlg::OnUpdateNow() { FireCommandToSelectedPcs("UpdateNow"); }

void CCorvaneDlg::OnBackupNow() { FireCommandToSelectedPcs("BackupNow"); }

void CCorvaneDlg::OnRemote() {
  const int row = m_lstClients.GetSelectionMark();
  if (row < 0) {
    m_picBusy.ShowWindow(SW_HIDE);
    HubMessageBox(7, 1, "Please select the PC, that you want to take on remote");
    return;
  }
  const int answer = HubMessageBox(6, 4, "Do you want to consent with client?       ");
  if (answer == 6) g_nRemoteConsent = 1;
  else if (answer == 7) g_nRemoteConsent = 0;
  else return;
  char ip[64];
  ip[0] = '\0';
  m_lstClients.GetItemText(row, kIpColumn, ip, sizeof ip);
  ip[sizeof ip - 1] = '\0';
  if (!ip[0]) {
    m_picBusy.ShowWindow(SW_HIDE);
    return;
  }
  StopRemoteRequest();  // the previous one has ended: its button came back
  m_btnRemote.EnableWindow(FALSE);
  m_picBusy.ShowWindow(SW_SHOW);
  RemoteRequestView view;
  view.hub = this;
  view.window = this;
  view.hwnd = m_hWnd;
  view.hideBusy = [this] { m_picBusy.ShowWindow(SW_HIDE); };
  view.requestEnded = [this] {
    m_picBusy.ShowWindow(SW_HIDE);
    m_btnRemote.EnableWindow(TRUE);
  };
  StartRemoteRequest(ip, g_nRemoteConsent, std::move(view));
}

void CCorvaneDlg::OnDataBackupNow() { StartDataBackupNow(); }

void CCorvaneDlg::OnSupport() { StartSupport(); }

void CCorvaneDlg::OnWindowsUpdatesTool() { StartWindowsUpdatesTool(m_lstClients.GetSelectionMark()); }

void CCorvaneDlg::OnTrafficMonitor() {
  const int row = m_lstClients.GetSelectionMark();
  CString text;
  const int sel = m_cmbTrafficDate.GetCurSel();
  if (sel > 0) m_cmbTrafficDate.GetLBText(sel, text);
  StartTrafficMonitor(row, sel > 0 ? text.GetString() : "");
}

void CCorvaneDlg::OnCheckConnectivity() { StartConnectivityCheck(m_lstClients.GetSelectionMark()); }

void CCorvaneDlg::OnWebLink() { ShellExecuteA(nullptr, "open", kProductWebLink, nullptr, nullptr, SW_SHOWNORMAL); }

void CCorvaneDlg::OnHelp() { ShellExecuteA(nullptr, "open", kProductHelpLink, nullptr, nullptr, SW_SHOWNORMAL); }
