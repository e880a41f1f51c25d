// The main window's openers: which control or command opens which dialog,
// and what each opener checks and sets around it.
#include "mainwindow/openers.h"

#include <iterator>

#include "mainwindow/aboutdlg.h"
#include "services/agentchannel.h"
#include "services/consolepwd.h"
#include "mainwindow/corvanedlg.h"
#include "services/discovery.h"
#include "mainwindow/groupdlg.h"
#include "services/groups.h"
#include "mainwindow/groupstats.h"
#include "services/log.h"
#include "reports/allreports.h"
#include "reports/hwinventory.h"
#include "remote/clientlog.h"
#include "remote/dirbrowser.h"
#include "remote/taskmgr.h"
#include "reports/threatreports.h"
#include "settings/addblock.h"
#include "settings/commands.h"
#include "settings/backupsetting.h"
#include "settings/devicecontrol.h"
#include "settings/generalsettings.h"
#include "settings/scansettings.h"
#include "settings/updatesettings.h"
#include "settings/webshield.h"
#include "settings/installsw.h"
#include "settings/lanmon.h"
#include "settings/ldmsetting.h"
#include "settings/osprotection.h"
#include "settings/reportssettings.h"
#include "settings/smblansharing.h"

int g_nCurrentView = 0;

namespace {

// ---- dialog runs: one per dialog or tool the main window opens, each run
// modally on this stack. Those whose dialog is not built yet do nothing.
void RunGeneralSettings() {
  // Each run builds its dialog on the stack and blocks in DoModal until the user closes it, so the
  // dialog object is gone by the time the run returns to its opener.
  CGeneralSettings dlg;
  dlg.DoModal();
}
void RunDeviceControl() {
  CDeviceControl dlg;
  dlg.DoModal();
}
void RunReportsSettings() {
  CReportsSettings dlg;
  dlg.DoModal();
}
void RunCommands() {
  CCommands dlg;
  dlg.DoModal();
}
void RunLanmonSettings() {
  CLanmonSetting dlg;
  dlg.DoModal();
}
void RunUpdateSettings() {
  CUpdateSettings dlg;
  dlg.DoModal();
}
void RunScanSettings() {
  CScanSettings dlg;
  dlg.DoModal();
}
void RunAdvertiseBlocker() {
  CAddURLBlocker dlg;
  dlg.DoModal();
}
void RunWebShield() {
  CWebShield dlg;
  dlg.DoModal();
}
void RunBackupSetting() {
  CBackupSetting dlg;
  dlg.DoModal();
}
void RunInstallSoftware() {
  CInstallSW dlg;
  dlg.DoModal();
}
void RunClientLog() {
  CClientLog dlg;
  dlg.DoModal();
}
void RunLdmSetting() {
  LDMSetting dlg;
  dlg.DoModal();
}
void RunOsProtection() {
  COSProtection dlg;
  dlg.DoModal();
}
// Set Group has no dialog object in this file; RunSetGroupDialog is called through the same table
// as the other settings dialogs.
void RunSetGroup() { RunSetGroupDialog(); }
void RunSmbLanSharing() {
  CSmbLanSharing dlg;
  dlg.DoModal();
}
void RunReportViewer() {  // reads the hub's m_nReportType
  // OpenReport stores the report type on the hub before it calls Run, so the viewer finds the
  // chosen type when it reads it.
  CAllReports dlg;
  dlg.DoModal();
}
// The threat report viewer is constructed before the type is stored.
void RunThreatReports(CCorvaneDlg& hub) {
  CReports dlg;
  hub.m_nReportType = 0;
  dlg.DoModal();
}
void RunAboutBox() {
  CAboutDlg dlg;
  dlg.DoModal();
}
// Interactive, or headless when the caller set the inventory mail mode.
void RunHardwareInventory() { RunHardwareInventoryPage(); }
}  // namespace

void CCorvaneDlg::OnDestroy() {
  // Passing null destroys any directory browser window still open and deletes its object, so no
  // browser outlives the main window; the base OnDestroy runs after that.
  ReplaceModeless(m_pDirBrowser, static_cast<CDirectoryBrowser*>(nullptr));
  CDialogSK::OnDestroy();
}

namespace {
// The browser works on the PC marked now; without one (or with a key that
// cannot name a file) nothing opens and the old window stays.
void OpenDirectoryBrowser(CDirectoryBrowser*& slot) {
  CRemotePc pc;
  if (!TakeMarkedPc(&pc)) return;
  // The previous browser is destroyed and deleted before the new one is stored, so at most one
  // browser is held in slot.
  ReplaceModeless(slot, new CDirectoryBrowser(pc));
  // The browser is modeless and has no parent, so it stays open after this returns; the next open
  // or OnDestroy frees it through ReplaceModeless.
  slot->Create(CDirectoryBrowser::IDD, nullptr);
  slot->CenterWindow();
  slot->ShowWindow(SW_SHOWNORMAL);
}
// The task manager works on the PC marked now; without one nothing is
// written, sent or opened.
void RunTaskManager() {
  CRemotePc pc;
  if (!TakeMarkedPc(&pc)) return;
  // The copy of the marked PC lives on this stack for as long as the modal task manager runs.
  CTaskManager dlg(pc);
  dlg.DoModal();
}
void RunGroupStatistics() {
  CGroupStatistics dlg;
  dlg.DoModal();
}
void RunNonProductPcs() {
  CNonKDSPCs dlg;
  dlg.DoModal();
}
void RunNonProtectedPcs() {
  CNonHV dlg;
  dlg.DoModal();
}
void RunConsolePassword() { RunConsolePasswordDialogs(); }
// This is not a dialog of this file: the hub's own handler starts the tool. The probe hears
// kOpenWindowsUpdatesTool for it.
void RunWindowsUpdatesTool() { MainWindow()->OnWindowsUpdatesTool(); }
void RunTrafficMonitor() { MainWindow()->OnTrafficMonitor(); }

// ---- what opens what

constexpr const char* kNoPcText = "Please select PC to apply settings";
// Only the commands dialog gets this wording. Every other settings opener uses kNoPcText.
constexpr const char* kNoPcCommandsText = "Please select PC to send commands";
constexpr int kCommandsTemplate = 193;
// Every report type opens this one viewer template, so the probe hears 195 whatever the type is.
constexpr int kReportViewerTemplate = 195;
constexpr int kThreatReportsTemplate = 130;
// In this view the settings chooser and "Set" start the Windows Updates tool instead of opening a
// settings dialog.
constexpr int kWindowsUpdatesView = 11;

// One row per settings dialog: the template id that OpenSettingsDialog looks up, the run that
// opens the dialog, and whether the "select all" box is cleared after the dialog closes.
struct SettingsOpener {
  int templateId;
  void (*run)();
  bool clearsSelectAll;  // "Set Group" and SMB1 sharing leave it as it is
};
// If an id were repeated, OpenSettingsDialog would take the later row, because its search does not
// stop at the first match.
constexpr SettingsOpener kSettingsOpeners[] = {
    {183, RunGeneralSettings, true},  {339, RunDeviceControl, true},   {189, RunReportsSettings, true},
    {193, RunCommands, true},         {185, RunLanmonSettings, true},  {191, RunUpdateSettings, true},
    {187, RunScanSettings, true},     {220, RunAdvertiseBlocker, true}, {219, RunWebShield, true},
    {236, RunBackupSetting, true},    {315, RunInstallSoftware, true}, {217, RunClientLog, true},
    {349, RunLdmSetting, true},       {372, RunOsProtection, true},    {213, RunSetGroup, false},
    {348, RunSmbLanSharing, false},
};

// Settings chooser entries after "Select Settings", by template.
constexpr int kSettingsComboTemplates[] = {0, 183, 339, 189, 193, 185, 191, 187, 220, 219, 236, 315, 217, 349};

// "Set" by view; 0: nothing, kOpenWindowsUpdatesTool: the tool.
constexpr int kSetButtonByView[] = {0, 191, 187, 183, 339, 187, 189, 0, 236, 219, 315, kOpenWindowsUpdatesTool};

// Every opener goes through here. When the probe is set, it hears the target (a template id or a
// kOpen constant) before the run, so it sees the open even though a modal dialog blocks.
void Run(CCorvaneDlg& dlg, int target, void (*run)()) {
  if (dlg.m_openProbe) dlg.m_openProbe(target);
  run();
}

void RunWindowsUpdates(CCorvaneDlg& dlg) { Run(dlg, kOpenWindowsUpdatesTool, RunWindowsUpdatesTool); }

}  // namespace

// ---- settings

void CCorvaneDlg::OpenSettingsDialog(int templateId) {
  // Only templates listed in kSettingsOpeners open anything. Any other id returns without a
  // message.
  const SettingsOpener* opener = nullptr;
  for (const SettingsOpener& o : kSettingsOpeners)
    if (o.templateId == templateId) opener = &o;
  if (opener == nullptr) return;
  // The count is refreshed first, so checks made since the last count are seen. With no PC
  // checked, a message replaces the dialog and the probe is not called.
  UpdateCheckedCount();
  if (m_nCheckedCount == 0) {
    HubMessageBox(1, 1, templateId == kCommandsTemplate ? kNoPcCommandsText : kNoPcText);
    return;
  }
  Run(*this, templateId, opener->run);
  // This runs only after the modal dialog has closed.
  if (opener->clearsSelectAll) m_btnSelectAll.SetCheck(0);
}

// Each menu handler names its dialog by template id. The checked-PC test and the probe are shared
// in OpenSettingsDialog.
void CCorvaneDlg::OnSettingsGeneral() { OpenSettingsDialog(183); }
void CCorvaneDlg::OnSettingsDeviceControl() { OpenSettingsDialog(339); }
void CCorvaneDlg::OnSettingsReports() { OpenSettingsDialog(189); }
void CCorvaneDlg::OnSettingsCommands() { OpenSettingsDialog(193); }
void CCorvaneDlg::OnSettingsLanMon() { OpenSettingsDialog(185); }
void CCorvaneDlg::OnSettingsUpdate() { OpenSettingsDialog(191); }
void CCorvaneDlg::OnSettingsScan() { OpenSettingsDialog(187); }
void CCorvaneDlg::OnSettingsAdvertiseBlocker() { OpenSettingsDialog(220); }
void CCorvaneDlg::OnSettingsWebShield() { OpenSettingsDialog(219); }
void CCorvaneDlg::OnSettingsBackup() { OpenSettingsDialog(236); }
void CCorvaneDlg::OnSettingsInstallSoftware() { OpenSettingsDialog(315); }
void CCorvaneDlg::OnSettingsClientLog() { OpenSettingsDialog(217); }
void CCorvaneDlg::OnLdmSettings() { OpenSettingsDialog(349); }
void CCorvaneDlg::OnOsProtection() { OpenSettingsDialog(372); }
void CCorvaneDlg::OnSetGroup() { OpenSettingsDialog(213); }
void CCorvaneDlg::OnSmbLanSharing() { OpenSettingsDialog(348); }

void CCorvaneDlg::OnSettingsComboChange() {
  const int sel = m_cmbSettings.GetCurSel();
  // In the Windows Updates view only entry 1 does anything, and it starts the tool rather than a
  // settings dialog.
  if (g_nCurrentView == kWindowsUpdatesView) {
    if (sel == 1) RunWindowsUpdates(*this);
  } else if (sel > 0 && sel < static_cast<int>(std::size(kSettingsComboTemplates))) {
    OpenSettingsDialog(kSettingsComboTemplates[sel]);
  }
  // The chooser goes back to its prompt, so picking the same entry next time is again a change.
  m_cmbSettings.SetCurSel(0);
  m_lstClients.SetFocus();
}

void CCorvaneDlg::OnSetButton() {
  // A view outside 0 to 11 returns before the table is indexed.
  if (g_nCurrentView < 0 || g_nCurrentView >= static_cast<int>(std::size(kSetButtonByView))) return;
  // For example, view 2 (Scan) gives 187, the scan settings. Views 0 and 7 give 0 and open
  // nothing.
  const int target = kSetButtonByView[g_nCurrentView];
  if (target == kOpenWindowsUpdatesTool) RunWindowsUpdates(*this);
  else if (target != 0) OpenSettingsDialog(target);
}

// ---- reports

void CCorvaneDlg::OpenReport(int type) {
  // The type is stored on the hub before the viewer runs, since the viewer reads it from there.
  m_nReportType = type;
  Run(*this, kReportViewerTemplate, RunReportViewer);
}

// Types 1 to 10 as the viewer takes them; the reports chooser lists them in the same order.
void CCorvaneDlg::OnReportBrowserIeLog() { OpenReport(1); }
void CCorvaneDlg::OnReportModuleViewer() { OpenReport(2); }
void CCorvaneDlg::OnReportLanMonitor() { OpenReport(3); }
void CCorvaneDlg::OnReportInstalledSoftware() { OpenReport(4); }
void CCorvaneDlg::OnReportApplicationControl() { OpenReport(5); }
void CCorvaneDlg::OnReportHardwareInformation() { OpenReport(6); }
void CCorvaneDlg::OnReportCommandResults() { OpenReport(7); }
void CCorvaneDlg::OnReportDataBackup() { OpenReport(8); }
void CCorvaneDlg::OnReportMemoryScan() { OpenReport(9); }
void CCorvaneDlg::OnReportRegistryBackup() { OpenReport(10); }

void CCorvaneDlg::OnReportsScan() {
  // The threat viewer has its own template, 130, and its own run, which stores type 0 instead of
  // taking a type.
  if (m_openProbe) m_openProbe(kThreatReportsTemplate);
  RunThreatReports(*this);
}

void CCorvaneDlg::OnReportsComboChange() {
  // Entries: "View Reports", "Scan", the report types 1 to 10 in order,
  // "Windows Updates".
  constexpr int kFirstType = 2, kLastType = 11, kWindowsUpdates = 12;
  const int sel = m_cmbReports.GetCurSel();
  // Worked through: entry 2 opens type 1, the browser log; entry 11 opens type 10; entry 12 starts
  // the Windows Updates tool. Entry 0 and anything past 12 do nothing.
  if (sel == 1) OnReportsScan();
  else if (sel >= kFirstType && sel <= kLastType) OpenReport(sel - 1);
  else if (sel == kWindowsUpdates) RunWindowsUpdates(*this);
  // The chooser goes back to "View Reports" and focus returns to the client list.
  m_cmbReports.SetCurSel(0);
  m_lstClients.SetFocus();
}

void CCorvaneDlg::OnRepButton() {
  // What "Rep" opens follows the view, as RepText's hover text says: view 10 opens type 5,
  // application control, and view 9 starts the traffic monitor. Home and every other unlisted view
  // do nothing.
  switch (g_nCurrentView) {
    case 2: OnReportsScan(); break;
    case 8: OpenReport(8); break;
    case 9: Run(*this, kOpenTrafficMonitor, RunTrafficMonitor); break;
    case 10: OpenReport(5); break;
    case kWindowsUpdatesView: RunWindowsUpdates(*this); break;
    default: break;
  }
}

void CCorvaneDlg::OnClientListDblClk(NMHDR*, LRESULT* pResult) {
  // A double-click opens the hardware information report, type 6.
  OpenReport(6);
  if (pResult) *pResult = 0;
}

// ---- other dialogs

void CCorvaneDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // The four low bits of a system command are reserved for the system, so they are masked off
  // before the comparison with the About id.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    Run(*this, 100, RunAboutBox);
    return;
  }
  // Every other system command goes to the base class, so moving, closing and the other system
  // actions keep working.
  CDialogSK::OnSysCommand(nID, lParam);
}

void CCorvaneDlg::OnHardwareInventory() { Run(*this, 228, RunHardwareInventory); }

// This opens the page directly, without Run, so the probe does not hear it.
void CCorvaneDlg::OpenHardwareInventoryPage() { RunHardwareInventoryPage(); }

void CCorvaneDlg::OnDirectoryBrowser() {
  // The probe is called even when no PC is marked and no browser opens.
  if (m_openProbe) m_openProbe(252);
  OpenDirectoryBrowser(m_pDirBrowser);
}

void CCorvaneDlg::OnTaskManager() {
  // The log line is written before the probe and before the test for a marked PC.
  WriteLog("Task Mgr");
  Run(*this, 265, RunTaskManager);
}

void CCorvaneDlg::OnGroupStatistics() { Run(*this, 216, RunGroupStatistics); }
void CCorvaneDlg::OnWarningNonProductPcs() { Run(*this, 323, RunNonProductPcs); }

void CCorvaneDlg::OnNonProtectedPcs() {
  // Until the flag is set, the user gets a wait message, and neither the probe nor the dialog
  // runs.
  if (!g_bUnprotectedScanDone.load()) {
    HubMessageBox(5, 1, "Searching non protected PCs, please wait...");
    return;
  }
  Run(*this, 142, RunNonProtectedPcs);
}

// The console password has no template of its own, so the probe hears kOpenConsolePassword.
void CCorvaneDlg::OnConsolePassword() { Run(*this, kOpenConsolePassword, RunConsolePassword); }
