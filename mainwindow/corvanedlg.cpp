/*
 * Builds the console's main window. DoDataExchange ties each template control to its member.
 * OnInitDialog then runs a numbered set-up sequence: it loads the skins, button strips, lists and
 * choosers, reads the install folder from the registry and loads the messaging module. After that
 * it either runs the unattended pass and ends the process (argument "/S"), or asks for the
 * password, fills the client list and starts the background workers. g_pMainDlg is set early so
 * later steps and workers reach the window through the hub. Every close path calls StopWorkers,
 * and the destructor calls it again.
 */
#include "mainwindow/corvanedlg.h"
#include "services/discovery.h"
#include "services/lanscan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/clientlist.h"
#include "mainwindow/corvaneapp.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/sysdirs.h"
#include "remote/remotedesk.h"
#include "ui/resload.h"

// dynamic_cast gives null both when g_pMainDlg is null and when the hub it points to is some other
// class, so callers must check the result.
CCorvaneDlg* MainWindow() { return dynamic_cast<CCorvaneDlg*>(g_pMainDlg); }

namespace {

// Key under HKEY_LOCAL_MACHINE whose "QKPATH" value gives the install folder read in step 20.
constexpr const char* kConfigKey = "SOFTWARE\\Mirelund\\Halvorn\\Config";

// Ends the process at once: fatal set-up failures, a cancelled password and
// the end of the unattended run leave no dialog to end.
[[noreturn]] void EndProcessNow() {
  // _Exit runs no atexit handlers or static destructors and need not flush stdio, so every output
  // stream is flushed here first.
  std::fflush(nullptr);
  std::_Exit(0);
}

// Before the messaging module exists only the plain box can speak.
[[noreturn]] void FailStart(const char* text) {
  // Used only until step 22 resolves m_pfnSetMessageBox; the owner is null and the caption is the
  // console title.
  MessageBoxA(nullptr, text, kMainWindowTitle, MB_OK);
  EndProcessNow();
}

// Button strips by control, in the order they are loaded.
struct StripBinding {
  // One control id and the bitmap strip loaded into its hover button.
  int id;
  UINT bitmap;
};
// Some strips are shared (207 by 1138 and 1139, 180 by 1026 and 1040, 234 by 1154 and 1434). An id
// that HoverButton does not know is skipped.
const StripBinding kStrips[] = {
    {1001, 148}, {1000, 149}, {1011, 150}, {1036, 151}, {1009, 163}, {1022, 164}, {1007, 157},
    {1029, 158}, {1010, 159}, {1021, 160}, {1008, 161}, {1023, 162}, {1006, 165}, {1031, 166},
    {1002, 169}, {1032, 170}, {1138, 207}, {1139, 207}, {1018, 175}, {1026, 180}, {1040, 180},
    {1042, 223}, {1043, 224}, {1045, 225}, {1154, 234}, {1434, 234}, {1047, 242}, {1048, 243},
    {1049, 240}, {1050, 241}, {1303, 292}, {1304, 293}, {1306, 294}, {1147, 297}, {1004, 299},
    {1005, 300}, {1027, 298}, {1030, 319}, {1017, 318}, {1028, 321}, {1003, 322}, {1353, 326},
    {1354, 325}, {1359, 330}, {1360, 331}, {1361, 332}, {1368, 333}, {1417, 362}, {1401, 351},
    // 1401 is hidden here, before the last six
    {1423, 377}, {1419, 294}, {1420, 331}, {1422, 364}, {1425, 375}, {1426, 376},
};
// The SMB button gets its strip like the others, but OnInitDialog hides it at once, so it stays
// invisible until something shows it.
constexpr int kSmbButton = 1401;

struct Column {
  const char* heading;
  int width;
};
// Each entry's array position becomes its column index; widths are in pixels.
const Column kLanScanColumns[] = {
    {"Sr. No.", 65}, {"Host IP Address", 140}, {"Host Name", 130}, {"OS Name", 270}, {"MAC ID", 170},
};
const Column kPrinterColumns[] = {
    {"JobID", 50}, {"Client IP", 120}, {"License Number", 120}, {"PrinterName", 245},
    {"Date", 140}, {"Pages", 50}, {"Machine Name", 100}, {"User Name", 90},
    {"Document Name", 250}, {"Priority", 65}, {"Position", 65}, {"spooler Page Size", 120},
    {"Copies Count", 90},
};

// N is deduced from the array, so there is no separate count to keep in step with the table.
template <size_t N>
void InsertColumns(CListCtrl& list, const Column (&cols)[N]) {
  for (size_t i = 0; i < N; ++i)
    list.InsertColumn(static_cast<int>(i), cols[i].heading, LVCFMT_LEFT, cols[i].width);
}

// dst gets src and suffix, cut to dstSize; never overruns.
void CopyJoin(char* dst, size_t dstSize, const char* src, const char* suffix) {
  // snprintf truncates and still terminates: a 10-character result in an 8-byte buffer keeps 7
  // characters plus the NUL.
  std::snprintf(dst, dstSize, "%s%s", src, suffix);
}

}  // namespace

// Position i here is the index into m_btnHover, for both DoDataExchange and HoverButton. The table
// has 61 ids (4 rows of 16, 16, 16, 13), matching kHoverButtonCount; 1018 and 1027 are absent
// because they bind to named members.
const int CCorvaneDlg::kHoverButtonIds[kHoverButtonCount] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1017, 1021, 1022, 1023,
    1026, 1028, 1029, 1030, 1031, 1032, 1036, 1040, 1042, 1043, 1045, 1047, 1048, 1049, 1050, 1138,
    1139, 1147, 1154, 1292, 1293, 1294, 1295, 1296, 1299, 1300, 1303, 1304, 1306, 1307, 1353, 1354,
    1359, 1360, 1361, 1368, 1401, 1417, 1419, 1420, 1422, 1423, 1425, 1426, 1434,
};

// Gives the page a white control brush and its skin, then makes it a layered window. The green
// colour key is applied only when g_pfnSetLayeredWindowAttributes was resolved.
BOOL CHome::OnInitDialog() {
  CDialogSK::OnInitDialog();
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  SetBitmap(corvane::ui::LoadBitmapById(168));
  ModifyStyleEx(0, WS_EX_LAYERED);
  if (g_pfnSetLayeredWindowAttributes) g_pfnSetLayeredWindowAttributes(m_hWnd, kColourKey, 0, LWA_COLORKEY);
  return TRUE;
}

// The brush exists only if OnInitDialog ran, so it is checked before deletion.
CHome::~CHome() {
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

// The base handler still prepares pDC, but its brush is replaced, so every control on the page
// paints on white.
HBRUSH CHome::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialogSK::OnCtlColor(pDC, pWnd, nCtlColor);
  return m_hbrWhite;
}

// Template 102; OnInitDialog sets both the large and the small icon again.
CCorvaneDlg::CCorvaneDlg(CWnd* pParent) : CDialogSK(102, pParent) {
  SetIcon(corvane::ui::LoadIconById(128), TRUE);
}

CCorvaneDlg::~CCorvaneDlg() {
  // A dialog ended without the close handlers (EndDialog from elsewhere)
  // still has its workers running: no thread may outlive the window whose
  // rows it writes, nor reach the statics torn down at exit.
  StopWorkers();
  // Created elsewhere by the drawing code; deleted only if it was made.
  if (m_hbrWindowButtons) DeleteObject(m_hbrWindowButtons);
}

// Named members are checked first, then the badges, then the generic array; the first match wins.
// An unknown id gives null, which the strip loop in OnInitDialog relies on to skip ids.
CHoverBtn* CCorvaneDlg::HoverButton(int id) {
  if (id == 1018) return &m_btnRemote;
  if (id == 1027) return &m_btnNonProtected;
  for (int i = 0; i < kBadgeCount; ++i)
    if (kBadgeIds[i] == id) return &m_badges[i];
  for (int i = 0; i < kHoverButtonCount; ++i)
    if (kHoverButtonIds[i] == id) return &m_btnHover[i];
  return nullptr;
}

// Each DDX_Control subclasses the template control with that id into the member, so later calls on
// the member act on the dialog's real control.
void CCorvaneDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, 1013, m_lstClients);
  DDX_Control(pDX, 1405, m_lstLanScan);
  DDX_Control(pDX, 1407, m_lstPrinters);
  // Relies on kHoverButtonIds[i] and m_btnHover[i] sharing the index i.
  for (int i = 0; i < kHoverButtonCount; ++i) DDX_Control(pDX, kHoverButtonIds[i], m_btnHover[i]);
  // The badges are drawn as statics: their own objects take them over.
  for (int i = 0; i < kBadgeCount; ++i) DDX_Control(pDX, kBadgeIds[i], m_badges[i]);
  DDX_Control(pDX, 1018, m_btnRemote);
  DDX_Control(pDX, 1027, m_btnNonProtected);
  DDX_Control(pDX, 1025, m_editSearch);
  DDX_Control(pDX, 1052, m_editScanSearch);
  DDX_Control(pDX, 1305, m_editPolicyName);
  DDX_Control(pDX, 1406, m_editIpGroup);
  DDX_Control(pDX, 1034, m_btnSelectAll);
  DDX_Control(pDX, 1308, m_chkIpFilter);
  DDX_Control(pDX, 1286, m_cmbSettings);
  DDX_Control(pDX, 1287, m_cmbReports);
  DDX_Control(pDX, 1288, m_cmbGroup);
  DDX_Control(pDX, 1289, m_cmbTrafficDate);
  DDX_Control(pDX, 1134, m_cmbExtra1134);
  DDX_Control(pDX, 1135, m_cmbExtra1135);
  DDX_Control(pDX, 1150, m_cmb1150);
  DDX_Control(pDX, 1302, m_cmbPolicy);
  DDX_Control(pDX, 1428, m_cmbPrinter);
  DDX_Control(pDX, 1092, m_ipFilter);
  DDX_Control(pDX, 1133, m_picBusy);
  DDX_Control(pDX, 1309, m_stcViewAll);
}

// The ids route clicks, menu commands (the 328xx values) and list notifications to their handlers.
// HDN_BEGINTRACKA is matched with id 0 rather than a list id.
BEGIN_MESSAGE_MAP(CCorvaneDlg, CDialogSK)
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_BN_CLICKED(1000, OnCloseButton)
  ON_BN_CLICKED(1001, OnMinimize)
  // ---- push handlers
  ON_BN_CLICKED(1034, OnSelectAll)
  ON_BN_CLICKED(1360, OnScanNow)
  ON_BN_CLICKED(1361, OnUpdateNow)
  ON_BN_CLICKED(1368, OnBackupNow)
  ON_COMMAND(32813, OnUpdateStatus)
  // ---- end push handlers
  // ---- opener handlers
  ON_COMMAND(32773, OnSettingsGeneral)
  ON_COMMAND(32774, OnSettingsReports)
  ON_COMMAND(32775, OnSettingsCommands)
  ON_COMMAND(32776, OnSettingsLanMon)
  ON_COMMAND(32777, OnSettingsUpdate)
  ON_COMMAND(32778, OnSettingsScan)
  ON_COMMAND(32780, OnReportsScan)
  ON_COMMAND(32781, OnReportBrowserIeLog)
  ON_COMMAND(32783, OnReportModuleViewer)
  ON_COMMAND(32787, OnReportLanMonitor)
  ON_COMMAND(32788, OnReportInstalledSoftware)
  ON_COMMAND(32789, OnReportCommandResults)
  ON_COMMAND(32790, OnReportApplicationControl)
  ON_COMMAND(32791, OnReportHardwareInformation)
  ON_COMMAND(32793, OnSetGroup)
  ON_COMMAND(32799, OnDirectoryBrowser)
  ON_COMMAND(32801, OnTaskManager)
  ON_BN_CLICKED(1018, OnRemote)
  ON_CBN_SELCHANGE(1286, OnSettingsComboChange)
  ON_CBN_SELCHANGE(1287, OnReportsComboChange)
  ON_BN_CLICKED(1030, OnSetButton)
  ON_BN_CLICKED(1017, OnRepButton)
  ON_BN_CLICKED(1426, OnLdmSettings)
  ON_BN_CLICKED(1425, OnOsProtection)
  ON_BN_CLICKED(1401, OnSmbLanSharing)
  ON_BN_CLICKED(1045, OnHardwareInventory)
  ON_BN_CLICKED(1005, OnGroupStatistics)
  ON_BN_CLICKED(1003, OnWarningNonProductPcs)
  ON_BN_CLICKED(1027, OnNonProtectedPcs)
  ON_BN_CLICKED(1004, OnConsolePassword)
  ON_NOTIFY(NM_DBLCLK, 1013, OnClientListDblClk)
  // ---- end opener handlers
  // ---- companion handlers
  ON_STN_CLICKED(1051, OnDataBackupNow)
  ON_BN_CLICKED(1028, OnSupport)
  ON_STN_CLICKED(1041, OnWebLink)
  ON_BN_CLICKED(1147, OnHelp)
  ON_COMMAND(32794, OnCheckConnectivity)
  ON_COMMAND(32805, OnTrafficMonitor)
  // ---- end companion handlers
  // ---- views handlers
  ON_BN_CLICKED(1002, OnHome)
  ON_BN_CLICKED(1006, OnUpdateView)
  ON_BN_CLICKED(1007, OnScanView)
  ON_BN_CLICKED(1008, OnShieldView)
  ON_BN_CLICKED(1009, OnDeviceControlView)
  ON_BN_CLICKED(1010, OnScheduleView)
  ON_BN_CLICKED(1011, OnConsolidatedView)
  ON_BN_CLICKED(1042, OnDataBackupView)
  ON_BN_CLICKED(1047, OnWebShieldView)
  ON_BN_CLICKED(1049, OnApplicationControlView)
  ON_BN_CLICKED(1353, OnWindowsUpdatesView)
  ON_BN_CLICKED(1417, OnLanScanView)
  ON_BN_CLICKED(1290, OnCollapseSidePane)
  ON_BN_CLICKED(1291, OnExpandSidePane)
  ON_BN_CLICKED(1297, OnDaily)
  ON_BN_CLICKED(1298, OnHourly)
  ON_CBN_SELCHANGE(1289, OnTrafficDateChange)
  ON_BN_CLICKED(1308, OnIpFilter)
  ON_NOTIFY(HDN_BEGINTRACKA, 0, OnHeaderBeginTrack)
  // ---- end views handlers
  // ---- lists handlers
  ON_NOTIFY(LVN_COLUMNCLICK, 1013, OnColumnClickClientList)
  ON_CBN_SELCHANGE(1288, OnGroupComboChange)
  ON_BN_CLICKED(1026, OnSearch)
  ON_EN_SETFOCUS(1025, OnSearchSetFocus)
  ON_EN_KILLFOCUS(1025, OnSearchKillFocus)
  ON_BN_CLICKED(1303, OnApplyPolicy)
  ON_BN_CLICKED(1304, OnEditPolicy)
  ON_BN_CLICKED(1306, OnCreatePolicy)
  ON_EN_SETFOCUS(1305, OnPolicyNameSetFocus)
  ON_EN_KILLFOCUS(1305, OnPolicyNameKillFocus)
  ON_STN_CLICKED(1309, OnViewAllPolicies)
  ON_BN_CLICKED(1154, OnSearchByIp)
  ON_BN_CLICKED(1138, OnExportClientList)
  ON_NOTIFY(NM_RCLICK, 1013, OnRClickClientList)
  ON_COMMAND(32795, OnRemovePc)
  ON_COMMAND(32796, OnUngroupPc)
  ON_COMMAND(32797, OnDiskInformation)
  // ---- end lists handlers
  // ---- dashboard and drawing handlers
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
  ON_WM_QUERYDRAGICON()
  ON_NOTIFY(NM_CUSTOMDRAW, 1013, OnCustomDrawClientList)
  ON_BN_CLICKED(1307, OnShowLowDriveList)
  // ---- end dashboard and drawing handlers
  // ---- printer activity handlers
  ON_BN_CLICKED(1423, OnPrinterReportView)
  ON_CBN_SELCHANGE(1428, OnPrinterComboChange)
  ON_NOTIFY(LVN_COLUMNCLICK, 1407, OnPrinterListColumnClick)
  ON_NOTIFY(NM_CUSTOMDRAW, 1407, OnCustomDrawPrinterList)
  ON_BN_CLICKED(1139, OnExportPrinterReport)
  // ---- end printer activity handlers
  // ---- LAN-scan panel handlers
  ON_BN_CLICKED(1420, StartNetworkScanThread)
  ON_BN_CLICKED(1422, OnRescan)
  ON_BN_CLICKED(1419, OnSelectIpGroupText)
  ON_EN_KILLFOCUS(1406, OnIpGroupKillFocus)
  ON_BN_CLICKED(1040, OnSearchScanList)
  ON_NOTIFY(LVN_COLUMNCLICK, 1405, OnScanListColumnClick)
  ON_EN_SETFOCUS(1052, OnScanSearchSetFocus)
  ON_EN_KILLFOCUS(1052, OnScanSearchKillFocus)
  ON_NOTIFY(NM_CUSTOMDRAW, 1405, OnCustomDrawScanList)
  // ---- end LAN-scan panel handlers
END_MESSAGE_MAP()

BOOL CCorvaneDlg::OnInitDialog() {
  // The probe is called only when set. Numbering starts at 3, and no probe call is made with 23.
  auto step = [this](int n) {
    if (m_setupProbe) m_setupProbe(n);
  };

  // 1. Base initialisation and the window icons (nothing is added to the
  //    system menu).
  CDialogSK::OnInitDialog();
  // Clears the hover target left by any earlier main window before the buttons come to life.
  ResetMainWindowHoverTarget();
  HICON icon = corvane::ui::LoadIconById(128);
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);

  // 2. From here on everyone may rely on the hub.
  g_pMainDlg = this;

  step(3);
  // The skin that OnPaint stretches over the client area.
  m_bmpBackground.LoadBitmap(147);

  step(4);
  // After a button's strip is loaded, 1401 is hidden straight away.
  for (const StripBinding& s : kStrips) {
    if (CHoverBtn* b = HoverButton(s.id)) b->LoadBitmaps(s.bitmap);
    if (s.id == kSmbButton)
      if (CHoverBtn* b = HoverButton(kSmbButton)) b->ShowWindow(SW_HIDE);
  }

  step(5);
  // The second-start check in CCorvaneApp finds the running console by this exact title, so
  // changing it breaks raising the running window.
  SetWindowText(kMainWindowTitle);
  step(6);
  // Minimise box and system menu are added at run time, not in the template.
  ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);
  step(7);
  m_hHandCursor = corvane::ui::LoadCursorById(129);

  step(8);
  // The checkboxes mark the rows that the settings openers and FireCommandToSelectedPcs act on.
  m_lstClients.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES |
                                LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  // 16x16 masked images; the three icons become row images 0, 1 and 2, in this order.
  m_imgRows.Create(16, 16, ILC_MASK | ILC_COLOR16, 3, 6);
  for (int id : {204, 205, 206}) m_imgRows.Add(corvane::ui::LoadIconById(id));
  m_lstClients.SetImageList(&m_imgRows, LVSIL_SMALL);

  step(9);
  // The same styles as the client list minus the checkboxes: these two lists have no row selection
  // to act on.
  const DWORD plainList = LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP;
  m_lstLanScan.SetExtendedStyle(plainList);
  m_lstPrinters.SetExtendedStyle(plainList);

  step(10);
  // One 20x20 32-bit list is shared by all three chooser combos, so each image index means the
  // same in each.
  m_imgChoosers.Create(20, 20, ILC_MASK | ILC_COLOR32, 3, 4);
  for (int id : {274, 275, 291}) m_imgChoosers.Add(corvane::ui::LoadIconById(id));
  m_cmbSettings.SetImageList(&m_imgChoosers);
  m_cmbReports.SetImageList(&m_imgChoosers);
  m_cmbGroup.SetImageList(&m_imgChoosers);

  step(11);
  m_picBusy.CenterWindow();

  step(12);
  // The host column's width is forced to 121 after the shared column set is inserted.
  InsertClientColumns(m_lstClients);
  m_lstClients.SetColumnWidth(kColHost, 121);
  InsertColumns(m_lstLanScan, kLanScanColumns);
  InsertColumns(m_lstPrinters, kPrinterColumns);

  step(13);
  m_pWndDaily = GetDlgItem(1297);
  m_pWndHourly = GetDlgItem(1298);

  step(14);
  FillChoosers();
  // Runs after FillChoosers; on an empty combo SetCurSel(0) just fails.
  m_cmbReports.SetCurSel(0);
  m_cmbSettings.SetCurSel(0);

  step(15);
  // The busy animation is drawn only when its resource loads.
  if (m_picBusy.LoadFromResource()) m_picBusy.Draw();

  step(16);
  // The console log is removed at each start, so it holds only this run.
  DeleteFileA(kConsoleLogFile);
  step(17);
  m_nReportType = 0;

  step(18);
  // Hint texts; the set-focus and kill-focus handlers of 1025 and 1305 manage them.
  SetDlgItemText(1025, "Enter IP, Name or Key...");
  SetDlgItemText(1305, "New Policy Name");

  step(19);
  char common[MAX_PATH] = {0};
  // The buffer is zeroed first, so a failed lookup leaves an empty string rather than stray bytes;
  // the return value is not checked.
  SHGetSpecialFolderPathA(m_hWnd, common, CSIDL_COMMON_APPDATA, TRUE);
  CopyJoin(m_szDataFolder, sizeof m_szDataFolder, common, "\\Halvorn");

  step(20);
  DWORD type = 0;
  // In: the buffer size in bytes; out: the bytes the value took.
  DWORD size = sizeof m_szInstallFolder;
  if (SHGetValueA(HKEY_LOCAL_MACHINE, kConfigKey, "QKPATH", &type, m_szInstallFolder, &size) != ERROR_SUCCESS)
    FailStart("Halvorn Antivirus is not installed         ");
  // A registry string need not be terminated, so the last byte is forced to NUL; a value that
  // fills the buffer loses its last character.
  m_szInstallFolder[sizeof m_szInstallFolder - 1] = 0;

  step(21);
  // Sized for the whole folder plus the file name: a long value is cut,
  // never written past the buffer.
  char modulePath[sizeof m_szInstallFolder + 16];
  // The extra 16 bytes cover "\TQMSG.DLL" (10 characters) and its NUL.
  corvane::ProgramPath(modulePath, sizeof modulePath, m_szInstallFolder, "\\TQMSG.DLL");
  m_hMessagingModule = LoadLibraryA(modulePath);
  if (!m_hMessagingModule) FailStart("Failed to load Messaging module!!   ");

  step(22);
  // The cast goes through void* to turn the FARPROC into the typed function pointer.
  m_pfnSetMessageBox = reinterpret_cast<PFN_SETMESSAGEBOX>(
      reinterpret_cast<void*>(GetProcAddress(m_hMessagingModule, "SetMessageBoxA")));
  if (!m_pfnSetMessageBox) FailStart("Failed to Get Messaging module!!   ");

  // 23. Every message from here on goes through the messaging module.
  step(24);
  // Step 23 has no probe call, so the number jumps from 22 to 24 here.
  ShowHeaderLines();

  step(25);
  // 32 spare bytes cover each suffix used below, the longest being "\TQLastSettings" at 15
  // characters; snprintf truncates anyway.
  char folder[sizeof m_szDataFolder + 32];
  std::snprintf(folder, sizeof folder, "%s\\Group", m_szDataFolder);
  if (!PathFileExistsA(folder)) CreateDirectoryA(folder, nullptr);

  step(26);
  FillGroupFilter();
  step(27);
  ShowServerLine();

  step(28);
  // The whole argument text is compared: no copy, so no length limit.
  const char* args = AfxGetApp() && AfxGetApp()->m_lpCmdLine ? AfxGetApp()->m_lpCmdLine : "";
  // The same exact "/S" test as CCorvaneApp: this run skips the password and never shows the
  // window.
  if (_stricmp(args, "/S") == 0) {
    RunUnattended();
    EndProcessNow();
  }

  step(29);
  // No worker has started yet (discovery is step 35, the watcher step 38), so ending here leaves
  // nothing to stop.
  if (!CheckConsolePassword()) EndProcessNow();

  step(30);
  // The home page is shown only while the first fill and chart run; step 32 hides it.
  CreateHomePage();

  step(31);
  FillClientList();
  ShowDashboardChart();
  AddFirewallExceptions();

  step(32);
  m_wndHome.ShowWindow(SW_HIDE);

  step(33);
  // COLORREF stores blue in the high byte: 0x8BE1FE is red 0xFE, green 0xE1, blue 0x8B.
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  m_hbrAmber = CreateSolidBrush(0x8BE1FE);

  step(34);
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  // A positive height asks for a 13-unit cell height; weight 400 is normal. The underline gives
  // statics 1041 and 1309, both wired to STN_CLICKED, a link look.
  lf.lfHeight = 13;
  lf.lfWeight = 400;
  lf.lfUnderline = TRUE;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Verdana");
  // The font is a member because the controls keep using it after this function returns.
  m_fontLink.CreateFontIndirect(&lf);
  for (int id : {1041, 1309})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_fontLink);

  step(35);
  // NonHV.ini is deleted before discovery starts, so discovery begins without an earlier run's
  // file.
  std::snprintf(folder, sizeof folder, "%s\\NonHV.ini", m_szDataFolder);
  DeleteFileA(folder);
  StartDiscovery();

  step(36);
  std::snprintf(folder, sizeof folder, "%s\\TQLastSettings", m_szDataFolder);
  if (!PathFileExistsA(folder)) CreateDirectoryA(folder, nullptr);

  step(37);
  // Runs once every panel has content; per its declaration it lays out the controls and shows the
  // window.
  ReposionControls();

  step(38);
  // Started after the step-31 fill, so the watcher updates rows that already exist.
  StartStatusWatcher();

  step(39);
  EnsurePolicyRoot();
  step(40);
  PrepareLanScanGroups();
  step(41);
  return TRUE;
}

void CCorvaneDlg::CreateHomePage() {
  // Template 131, created as a child of the main window.
  m_wndHome.Create(131, this);
  m_wndHome.ShowWindow(SW_SHOW);
}

void CCorvaneDlg::OnPaint() {
  CPaintDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&m_bmpBackground);
  CRect rc;
  GetClientRect(&rc);
  // The skin's fixed 1021x722 source is stretched to whatever size the client area has.
  dc.StretchBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, 1021, 722, SRCCOPY);
  mem.SelectObject(old);
}

void CCorvaneDlg::OnOK() {
  // Enter never closes the console: it runs the search of the client list.
  OnSearch();
}

// Each stop both requests and joins. This runs from both close handlers and again from the
// destructor, so each call must tolerate a repeat.
void CCorvaneDlg::StopWorkers() {
  StopStatusWatcher();
  StopDiscoveryThread();
  StopNetworkScanThread();
  StopRemoteRequest();
}

void CCorvaneDlg::OnClose() {
  // The watcher may be inside the messaging module: stop it before the
  // module goes.
  StopWorkers();
  // Reached only after StopWorkers, so no worker can still be inside the module.
  if (m_hMessagingModule) {
    // A late caller finds no function and falls back, rather than calling
    // into the unloaded module.
    m_pfnSetMessageBox = nullptr;
    FreeLibrary(m_hMessagingModule);
    m_hMessagingModule = nullptr;
  }
  // This ends DoModal in CCorvaneApp::InitInstance, which returns FALSE so the application ends.
  EndDialog(IDCANCEL);
}

// Unlike OnClose, the messaging module stays loaded here.
void CCorvaneDlg::OnCloseButton() {
  StopWorkers();
  EndDialog(IDCANCEL);
}

// Only minimises; the workers keep running.
void CCorvaneDlg::OnMinimize() { ShowWindow(SW_MINIMIZE); }

