// The main window: it implements the hub (services/hub.h) that every dialog
// and worker thread reaches through g_pMainDlg.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/types.h"
#include "mainwindow/dashboard.h"
#include "services/hub.h"
#include "ui/afxwin.h"
#include "widgets/barchart.h"
#include "widgets/dialogsk.h"
#include "widgets/hoverbtn.h"
#include "widgets/pictureex.h"

class CDirectoryBrowser;
class CPrinterActivity;
class CCorvaneDlg;

// The hub as the main window, or NULL when there is none (or the hub is
// something else).
CCorvaneDlg* MainWindow();

// Forgets the control whose hover text was set last (a new main window).
void ResetMainWindowHoverTarget();

// The home page: a child page of the main window (template 131).
class CHome : public CDialogSK {
 public:
  CHome() : CDialogSK(131, nullptr) {}
  ~CHome() override;
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  // Pure green pixels of the page's skin let what lies behind it show.
  static constexpr COLORREF kColourKey = 0x00FF00;

 private:
  HBRUSH m_hbrWhite = nullptr;
  CBarChart m_chart;  // constructed with the page, never made a window
};

class CCorvaneDlg : public CDialogSK, public CHub {
 public:
  explicit CCorvaneDlg(CWnd* pParent = nullptr);
  ~CCorvaneDlg() override;
  // The directory browser goes with the main window (its fetch stopped).
  afx_msg void OnDestroy() override;

  // ---- the hub's calls back (its members are those of CHub)
  void UpdateCheckedCount() override;
  BOOL IsWindow() const override { return CDialogSK::IsWindow(); }
  using CDialogSK::GetDlgItemText;
  int GetDlgItemText(int id, CString& out) const override { return CDialogSK::GetDlgItemText(id, out); }
  BOOL ShowUnprotectedPcsFound() override;
  void OpenHardwareInventoryPage() override;
  void ShowLanScanRunning(BOOL running) override;
  void AddLanScanRows(const std::vector<ScanRecord>& records) override;

  // ---- the main window's own members
  CDirectoryBrowser* m_pDirBrowser = nullptr;
  HMODULE m_hMessagingModule = nullptr;
  HBRUSH m_hbrAmber = nullptr;
  int m_nLowDiskPcs = 0;

  CButton m_btnSelectAll;    // 1034
  CComboBoxEx m_cmbGroup;    // 1288
  CHoverBtn m_btnRemote;     // 1018
  CPictureEx m_picBusy;      // 1133
  CHoverBtn m_btnNonProtected;  // 1027
  CListCtrl m_lstLanScan;    // 1405
  CEdit m_editIpGroup;       // 1406
  CHome m_wndHome;

  // ---- dashboard counters of the client list
  int m_nTotalPcs = 0;
  int m_nOldUpdates = 0;
  int m_nShieldOff = 0;
  int m_nAppControlOff = 0;
  int m_nScanAborted = 0;
  int m_nThreatsCleaned = 0;
  int m_nThreatsBlocked = 0;
  int m_nExpiringSoon = 0;
  int m_nAutoBackupOff = 0;
  int m_nWebShieldOff = 0;
  BOOL m_bWebControlSeen = FALSE;

  // ==== start-up and window (start-up helper) ====
  // Hover buttons bound by id besides the named ones (m_btnRemote,
  // m_btnNonProtected), in kHoverButtonIds order.
  static constexpr int kHoverButtonCount = 61;
  static const int kHoverButtonIds[kHoverButtonCount];
  CHoverBtn m_btnHover[kHoverButtonCount];
  // The hover button bound to id (named members included), or NULL.
  CHoverBtn* HoverButton(int id);

  CListCtrl m_lstPrinters;      // 1407
  CEdit m_editSearch;           // 1025
  CEdit m_editScanSearch;       // 1052
  CEdit m_editPolicyName;       // 1305
  CButton m_chkIpFilter;        // 1308
  CComboBoxEx m_cmbSettings;    // 1286
  CComboBoxEx m_cmbReports;     // 1287
  CComboBoxEx m_cmbTrafficDate; // 1289
  CComboBoxEx m_cmbExtra1134;   // 1134 (plain combo in the template)
  CComboBoxEx m_cmbExtra1135;   // 1135 (plain combo in the template)
  CComboBox m_cmb1150;          // 1150
  CComboBox m_cmbPolicy;        // 1302
  CComboBox m_cmbPrinter;       // 1428
  CIPAddressCtrl m_ipFilter;    // 1092
  CStatic m_stcViewAll;         // 1309
  CWnd* m_pWndDaily = nullptr;  // 1297
  CWnd* m_pWndHourly = nullptr; // 1298

  CBitmap m_bmpBackground;      // skin 147, stretched by OnPaint
  CImageList m_imgRows;         // row images 0..2 of the client list
  CImageList m_imgChoosers;     // images of the three chooser combos

  // Tests watch the set-up sequence through this: called with the number
  // of each step from 3 on, just before the step runs.
  std::function<void(int step)> m_setupProbe;

  // Lays the 109 controls out over the work area and shows the window.
  void ReposionControls();

  // Set-up steps that later work fills in; each is called from
  // OnInitDialog in its place of the sequence.
  void FillChoosers();
  void ShowHeaderLines();
  void FillGroupFilter();
  void ShowServerLine();
  void RunUnattended();
  // Runs the inventory dialog in mail mode when the scheduled mail is due.
  void CheckHardwareTrackingMail();
  BOOL CheckConsolePassword();  // FALSE: the user cancelled
  void CreateHomePage();        // created once and shown for the first fill
  void ShowDashboardChart();     // badges and the home chart (also on a group change)
  void AddFirewallExceptions();
  void StartDiscovery();
  void EnsurePolicyRoot();
  void PrepareLanScanGroups();

  afx_msg void OnPaint() override;
  afx_msg void OnClose() override;
  afx_msg void OnOK() override;
  afx_msg void OnCloseButton();
  afx_msg void OnMinimize();
  // ==== end start-up ====

  // ==== client list: records, status files, fill, watcher (list helper) ====
  // Rebuilds the client list from the status files and recounts the
  // dashboard counters (UI thread).
  void FillClientList();
  // The status-folder watcher: started once at set-up, stopped (request and
  // join) at exit. Pause/Resume bracket a re-sort or a group change; the
  // pause is taken at the watcher's safe point.
  void StartStatusWatcher();
  void StopStatusWatcher();
  // Asks every worker of the window (watcher, discovery walk, LAN scan,
  // remote request) to stop and joins it; each way the window ends calls it.
  void StopWorkers();
  BOOL PauseStatusWatcher(DWORD ms = 5000);
  void ResumeStatusWatcher();
  // Reload one row / its acknowledgement mark from the status files of the
  // given key number (watcher thread, or any thread).
  void UpdateClientRowFromStatus(const char* keyNo);
  void UpdateSettingsAckColumn(const char* keyNo);
  // Row index where a record of this host and info date goes, or -1 when it
  // is older than the row already shown for the host.
  int RemoveOlderHostDuplicate(const char* infoDate, const char* host);
  class CStatusWatcher* m_pStatusWatcher = nullptr;
  // ==== end client list ====

  // ==== agent channel, settings push, shared list helpers (push helper) ====
  // Writes command ("ScanNow", "UpdateNow", "BackupNow") for every checked
  // PC, then resets those rows and notifies their agents.
  void FireCommandToSelectedPcs(const char* command);
  afx_msg void OnSelectAll();      // 1034
  afx_msg void OnScanNow();        // 1360
  afx_msg void OnUpdateNow();      // 1361
  afx_msg void OnBackupNow();      // 1368
  afx_msg void OnUpdateStatus();   // menu command 32813
  // ==== end push ====

  // The remote-desktop request of the "Remote" button (mainwindow/actions.cpp
  // over remote/remotedesk).
  afx_msg void OnRemote();         // 1018

  // ==== dialog openers (openers helper) ====
  // Tests see what an opener opens through this: called with the dialog's
  // template id (or a kOpen* id of mainwindow/openers.h) just before it runs.
  std::function<void(int target)> m_openProbe;

  // Settings openers: count the checked rows, refuse when none is checked,
  // run the dialog, then clear "Select All".
  afx_msg void OnSettingsGeneral();          // 32773
  afx_msg void OnSettingsDeviceControl();
  afx_msg void OnSettingsReports();          // 32774
  afx_msg void OnSettingsCommands();         // 32775
  afx_msg void OnSettingsLanMon();           // 32776
  afx_msg void OnSettingsUpdate();           // 32777
  afx_msg void OnSettingsScan();             // 32778
  afx_msg void OnSettingsAdvertiseBlocker();
  afx_msg void OnSettingsWebShield();
  afx_msg void OnSettingsBackup();
  afx_msg void OnSettingsInstallSoftware();
  afx_msg void OnSettingsClientLog();
  afx_msg void OnLdmSettings();              // 1426
  afx_msg void OnOsProtection();             // 1425
  afx_msg void OnSetGroup();                 // 32793
  afx_msg void OnSmbLanSharing();            // 1401
  afx_msg void OnSettingsComboChange();      // 1286
  afx_msg void OnReportsComboChange();       // 1287
  afx_msg void OnSetButton();                // 1030
  afx_msg void OnRepButton();                // 1017
  // Report openers: store m_nReportType, then run the report viewer.
  afx_msg void OnReportBrowserIeLog();       // 32781
  afx_msg void OnReportModuleViewer();       // 32783
  afx_msg void OnReportLanMonitor();         // 32787
  afx_msg void OnReportInstalledSoftware();  // 32788
  afx_msg void OnReportApplicationControl(); // 32790
  afx_msg void OnReportHardwareInformation();// 32791
  afx_msg void OnReportCommandResults();     // 32789
  afx_msg void OnReportDataBackup();
  afx_msg void OnReportMemoryScan();
  afx_msg void OnReportRegistryBackup();
  afx_msg void OnReportsScan();              // 32780
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) override;
  afx_msg void OnHardwareInventory();        // 1045
  afx_msg void OnDirectoryBrowser();         // 32799
  afx_msg void OnTaskManager();              // 32801
  afx_msg void OnGroupStatistics();          // 1005
  afx_msg void OnWarningNonProductPcs();     // 1003
  afx_msg void OnNonProtectedPcs();          // 1027
  afx_msg void OnConsolePassword();          // 1004
  afx_msg void OnClientListDblClk(NMHDR* pNMHDR, LRESULT* pResult);  // 1013
  // The settings-opener protocol for the dialog of templateId.
  void OpenSettingsDialog(int templateId);
  // m_nReportType = type, then the report viewer.
  void OpenReport(int type);
  // ==== end openers ====

  // ==== companion programs and shell hand-offs (reports helper) ====
  afx_msg void OnDataBackupNow();      // static 1051
  afx_msg void OnSupport();            // 1028 "S"
  afx_msg void OnWebLink();            // static 1041
  afx_msg void OnHelp();               // 1147 "H", and the application's help command
  afx_msg void OnCheckConnectivity();  // 32794
  afx_msg void OnTrafficMonitor();     // 32805, "Rep" in the Web Shield view
  // Settings and reports choosers' "Windows Updates", "Set" and "Rep" in
  // the Windows Updates view.
  void OnWindowsUpdatesTool();
  // ==== end companions ====

  // ==== views, header lines (views helper) ====
  // Choosers: the settings chooser (the full list, or only "Windows
  // Updates"), and both choosers at set-up.
  void FillSettingsCombo(BOOL onlyWindowsUpdates);
  void FillReportsCombo();
  // View switches of the navigation buttons.
  afx_msg void OnHome();                    // 1002
  afx_msg void OnUpdateView();              // 1006
  afx_msg void OnScanView();                // 1007
  afx_msg void OnShieldView();              // 1008
  afx_msg void OnDeviceControlView();       // 1009
  afx_msg void OnScheduleView();            // 1010
  afx_msg void OnConsolidatedView();        // 1011
  afx_msg void OnDataBackupView();          // 1042
  afx_msg void OnWebShieldView();           // 1047
  afx_msg void OnApplicationControlView();  // 1049
  afx_msg void OnWindowsUpdatesView();      // 1353
  afx_msg void OnLanScanView();             // 1417
  void ShowClientListPanel();
  void ShowHomePanel();
  void ShowPolicyControls(int show);
  void ShowScanViewControls(int show);
  void ShowSidePane(int show);
  // Full screen of the client list (F11, Escape, "<" 1290 and ">" 1291).
  void EnlargeClientList();
  void RestoreClientList();
  afx_msg void OnCollapseSidePane();        // 1290
  afx_msg void OnExpandSidePane();          // 1291
  afx_msg void OnHeaderBeginTrack(NMHDR* pNMHDR, LRESULT* pResult);  // header of 1013
  // Traffic panel of the Web Shield view.
  afx_msg void OnDaily();                   // 1297
  afx_msg void OnHourly();                  // 1298
  afx_msg void OnTrafficDateChange();       // 1289
  void FillTrafficDateCombo(BOOL daily);
  void FillTrafficHourCombo();
  afx_msg void OnIpFilter();                // 1308
  // Keys of the main window; TRUE when the key was taken.
  BOOL HandleViewKeys(MSG* pMsg);
  // TRUE while the client list is the panel on show (a list view, not the
  // home page, the LAN scan or the printer activity).
  BOOL IsClientListPanelShown() const;

  BOOL m_bFullScreen = FALSE;
  // Set while the LAN-scan or printer panel is showing. g_nCurrentView keeps
  // the view shown before it, so its button must work again meanwhile.
  BOOL m_bOtherPanelShown = FALSE;
  // Clock of the traffic panel (today's date); empty means local time.
  std::function<void(SYSTEMTIME*)> m_viewClock;

  // Work of other parts that the views call: the re-sort
  // (mainwindow/listhandlers.cpp), the printer date controls
  // (mainwindow/views.cpp), the policy panel (mainwindow/policypanel.cpp)
  // and the group filter (mainwindow/groupdlg.cpp).
  void ResortClientList();                  // client-list re-sort
  void HidePrinterReportControls(int show); // printer-activity date controls
  void FillPolicyCombo();                   // application-control policies
  afx_msg void OnApplyPolicy();             // 1303
  afx_msg void OnEditPolicy();              // 1304
  afx_msg void OnCreatePolicy();            // 1306
  afx_msg void OnPolicyNameSetFocus();      // EN_SETFOCUS 1305
  afx_msg void OnPolicyNameKillFocus();     // EN_KILLFOCUS 1305
  afx_msg void OnViewAllPolicies();         // STN_CLICKED 1309
  // Pushes every policy the editor marked changed to the PCs carrying it.
  void PushChangedPolicies();
  void RefillClientListForGroup();          // group-filter change, steps 2-7
  // ==== end views ====
  // ==== LAN-scan panel (mainwindow/lanscan.cpp) ====
  void LoadIpGroups();                      // LAN-scan subnets into 1406
  void LoadAllScanResults();                // LAN-scan results into 1405
  afx_msg void StartNetworkScanThread();    // 1420 "NS"
  afx_msg void OnRescan();                  // 1422 "RN"
  afx_msg void OnSelectIpGroupText();       // 1419 "+"
  afx_msg void OnIpGroupKillFocus();        // EN_KILLFOCUS 1406
  afx_msg void OnSearchScanList();          // 1040
  afx_msg void OnScanListColumnClick(NMHDR* pNMHDR, LRESULT* pResult);  // LVN_COLUMNCLICK 1405
  afx_msg void OnScanSearchSetFocus();      // EN_SETFOCUS 1052
  afx_msg void OnScanSearchKillFocus();     // EN_KILLFOCUS 1052
  afx_msg void OnCustomDrawScanList(NMHDR* pNMHDR, LRESULT* pResult);   // NM_CUSTOMDRAW 1405
  // ==== end LAN-scan panel ====
  // ==== printer activity (reports/printers.cpp; the view in mainwindow/views.cpp and printerview.cpp) ====
  std::shared_ptr<CPrinterActivity> m_printerActivity;  // made on first use
  CPrinterActivity& PrinterActivity();
  afx_msg void OnPrinterReportView();       // 1423
  afx_msg void OnPrinterComboChange();      // 1428
  afx_msg void OnPrinterListColumnClick(NMHDR* pNMHDR, LRESULT* pResult);  // 1407
  afx_msg void OnCustomDrawPrinterList(NMHDR* pNMHDR, LRESULT* pResult);   // 1407
  afx_msg void OnExportPrinterReport();     // 1139
  // ==== end printer activity ====

  // ==== sort, groups, search, export, row menu (lists helper) ====
  afx_msg void OnColumnClickClientList(NMHDR* pNMHDR, LRESULT* pResult);  // LVN_COLUMNCLICK 1013
  afx_msg void OnGroupComboChange();        // CBN_SELCHANGE 1288
  // Search (1026, and Enter through OnOK) and the IP filter's "Go" (1154).
  afx_msg void OnSearch();
  afx_msg void OnSearchSetFocus();          // EN_SETFOCUS 1025
  afx_msg void OnSearchKillFocus();         // EN_KILLFOCUS 1025
  afx_msg void OnSearchByIp();
  afx_msg void OnExportClientList();        // 1138
  // Row menu (NM_RCLICK 1013) and its commands.
  afx_msg void OnRClickClientList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRemovePc();                // 32795
  afx_msg void OnUngroupPc();               // 32796
  afx_msg void OnDiskInformation();         // 32797
  // ==== end lists ====
  // ==== dashboard, main window drawing (charts helper) ====
  CBarChart m_chartDashboard;              // the home view's chart (1050)
  CBadgeBtn m_badges[kBadgeCount];         // kBadgeIds
  HBRUSH m_hbrWindowButtons = nullptr;     // 0x9A9A99 behind "X" and "--"
  // The dashboard counter a badge shows, NULL for another id.
  int* BadgeCounter(int id);
  void ShowNavigationCounters();
  // Shows or hides the chart with the home view.
  void ShowDashboardPanel(int nCmdShow);
  afx_msg void OnShowLowDriveList();       // click on 1307
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  afx_msg HCURSOR OnQueryDragIcon() override;
  afx_msg void OnCustomDrawClientList(NMHDR* pNMHDR, LRESULT* pResult);  // 1013
  // ==== end dashboard ====

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  DECLARE_MESSAGE_MAP()
};
