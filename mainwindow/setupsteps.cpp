// Set-up steps of the main window that hand their work to a service: the
// console password, the discovery walk, the firewall exceptions, the
// unattended run and the hardware-tracking mail.
#include "mainwindow/corvanedlg.h"
#include "services/clientreport.h"
#include "services/consolepwd.h"
#include "services/discovery.h"
#include "services/firewall.h"
#include "services/log.h"
#include "services/unattended.h"

BOOL CCorvaneDlg::CheckConsolePassword() {
  if (!ConsolePasswordRequired()) return TRUE;
  CValidatePass prompt;
  return prompt.DoModal() != IDCANCEL;
}

void CCorvaneDlg::StartDiscovery() { StartDiscoveryThread(m_szDataFolder); }

BOOL CCorvaneDlg::ShowUnprotectedPcsFound() {
  if (!m_btnNonProtected.GetSafeHwnd()) return FALSE;
  m_btnNonProtected.LoadBitmaps(341);
  m_btnNonProtected.Invalidate();
  return TRUE;
}

void CCorvaneDlg::AddFirewallExceptions() { AddConsoleFirewallExceptions(); }

void CCorvaneDlg::CheckHardwareTrackingMail() {
  switch (TrackingMailDue(m_szDataFolder)) {
    case MailDecision::Off:
      return;
    case MailDecision::SentRecently:
      WriteLog("HW Track Mail sent recently, so no need to send now");
      return;
    case MailDecision::Due:
      m_nInventoryMailMode = 1;
      OnHardwareInventory();
      return;
  }
}

void CCorvaneDlg::RunUnattended() {
  WriteLog("In /S");
  FillClientList();
  ExportClientReport(this);
  if (m_lstClients.GetItemCount() >= 2) UploadClientReport(this);
  CheckHardwareTrackingMail();
}
