/*
 * Shows one PC's report of ten kinds in one dialog, plus the command-results list. The PC combo
 * holds the main client list's hosts in row order, and that list's selection mark chooses whose
 * key the report files are read for. ShowReport records the type and dispatches to a loader; the
 * loader resets the report list's columns, finds the file by key and extension under the data
 * folder and fills rows. Prev/Next and the arrow keys move the main list's selection and reload.
 * The installed-software report adds an uninstall order pushed to the PC's settings, a refresh and
 * a CSV export for one PC or the whole network.
 */
#include "reports/allreports.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "services/listexport.h"
#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "services/reportfiles.h"
#include "settings/commandsdb.h"
#include "ui/guithread.h"
#include "ui/menu.h"

using namespace corvane::reports;

namespace {

// Dialog control IDs.
constexpr int kReportList = 1019, kSpare1 = 1128, kSpare2 = 1129;
constexpr int kPcCombo = 1130, kTypeCombo = 1131, kAppconCombo = 1137;
constexpr int kDateStatic = 1122, kPcLabel = 1125, kItemsStatic = 1126, kTypeLabel = 1132;
constexpr int kPrev = 1042, kNext = 1043, kExport = 1138, kRefresh = 1040;
constexpr UINT kUninstallCommand = 32811;
constexpr int kSoftwareMenu = 314;

// Column indexes in the main client list.
constexpr int kIpColumn = 1, kHostColumn = 2, kKeyColumn = 3;
// Report type numbers, as ShowReport dispatches them.
constexpr int kCommandResults = 7, kInstalledSoftware = 4, kApplicationControl = 5;

constexpr const char* kNotAvailable = "Report not available";

struct Reader {
  const char* opening;
  const char* closing;
};
// By type 1 to 10.
constexpr Reader kReaders[] = {
    {"In Brw rpt", "out Brw rpt"},         {"In Modv rpt", "out Modv rpt"},
    {"In lan rpt", "out lan rpt"},         {"In inst sw rpt", "out inst sw rpt"},
    {"In appcon rpt", "out appcon rpt"},   {"In HW rpt", "out HW rpt"},
    {"In cmd rpt", "out cmd rpt"},         {"In bkp rpt", "out Data Bkp rpt"},
    {"In mem Scan rpt", "out Mem Scan rpt"}, {"In reg bkp rpt", "out Reg Bkp rpt"},
};

// The type combo has no item for type 7 (command results), so the numbering skips it. Type 6 is
// item 5 and type 8 is item 6; ItemToType(6) gives 8.
int TypeToItem(int type) { return type <= 6 ? type - 1 : type - 2; }
int ItemToType(int item) { return item < 6 ? item + 1 : item + 2; }

// Types whose report list uses the Courier font; the others use Segoe.
bool IsCourierType(int type) { return type == 1 || type == 6 || type == 8 || type == 9; }

CListCtrl& MainList() { return g_pMainDlg->m_lstClients; }

// Empty when the main dialog does not exist.
std::string DataFolder() { return g_pMainDlg ? g_pMainDlg->m_szDataFolder : ""; }

// Commas would split a field of the CSV.
std::string NoCommas(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == ',') c = ' ';
  return out;
}

// Separator line of 194 underscores in the hardware report.
std::string Underscores() { return std::string(194, '_'); }

constexpr const char* kExportFailed = "Report could not be saved on desktop.";

}  // namespace

// ---- the single-PC push

void SendClientSettingCommand(const char* key, const char* pcName, const char* value) {
  // Finds the PC by scanning the data folder's ClientUPDH ini files for one whose [Status] Host
  // equals pcName, case-insensitively. The first match supplies the key and IP.
  const std::string folder = DataFolder() + "\\ClientUPDH\\";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "*.ini").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  std::string keyNo, ip;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string title = fd.cFileName;
    const size_t dot = title.rfind('.');
    // The file title without its extension is the key number.
    if (dot != std::string::npos) title.resize(dot);
    // A title that cannot be a key number would name a file elsewhere.
    if (!IsUsableKeyNo(title.c_str())) continue;
    const std::string file = folder + fd.cFileName;
    char host[64];
    GetPrivateProfileStringA("Status", "Host", "N/A", host, sizeof host, file.c_str());
    if (_stricmp(host, pcName) != 0) continue;
    char addr[32];
    GetPrivateProfileStringA("Status", "IP", "", addr, sizeof addr, file.c_str());
    keyNo = title;
    ip = addr;
    break;
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  // When no PC matches, nothing is sent and no message is shown.
  if (keyNo.empty()) return;

  CSettingsPush push(false);
  // The callback writes key = value into the "data" section of the PC's settings.
  const BOOL sent = push.PushTo(keyNo.c_str(), ip.c_str(), [&](CSettingsTarget& t) {
    t.WriteSetting("data", key, value);
    return TRUE;
  });
  // An order that never reached the PC's file is not announced.
  if (strcmp(key, "Uninstall Software") == 0)
    HubMessageBox(sent ? 5 : 3, 1, sent ? "Selected software will be removed shortly.." : "Failed to send command");
}

// Replaces control characters, DEL and the characters Windows forbids in file names with '_'; a
// null host gives "". For example, "PC:01/A" becomes "PC_01_A".
std::string SafeFileNamePart(const char* host) {
  std::string out = host ? host : "";
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c)) c = '_';
  return out;
}

// Writes one CSV of every PC's installed software and returns the number of rows, or -1 when the
// write fails. Zero rows is still a success.
int WriteNetworkSoftwareReport(const char* csvPath) {
  int sr = 0;
  const BOOL written = WriteFileByRename(csvPath, [&](FILE* f) {
    fputs("Sr.,User,Software Name,Publisher,Installed Date,Size\n", f);
    const std::string data = DataFolder();
    const std::string reports = data + "\\TQNEWREPORTS\\";
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((reports + "*.ins").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      std::string text;
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string key = fd.cFileName;
        const size_t dot = key.rfind('.');
        if (dot != std::string::npos) key.resize(dot);
        char host[64];
        // The host comes from the ini of the same key. Reports whose ini has no Host (the "N/A"
        // default) are left out.
        GetPrivateProfileStringA("Status", "Host", "N/A", host, sizeof host,
                                 (data + "\\CLIENTUPDH\\" + key + ".ini").c_str());
        if (strcmp(host, "N/A") == 0) continue;
        if (!ReadWholeFile((reports + fd.cFileName).c_str(), &text)) continue;
        ForEachSoftwareRecord(text, [&](std::string_view n, std::string_view p, std::string_view d,
                                        std::string_view s) {
          // Sr runs on across all PCs. Commas in name and publisher become spaces before CsvField.
          fprintf(f, "%d,%s,%s,%s,%s,%s\n", ++sr, CsvField(host).c_str(), CsvField(NoCommas(n)).c_str(),
                  CsvField(NoCommas(p)).c_str(), CsvField(std::string(d)).c_str(), CsvField(std::string(s)).c_str());
        });
      } while (FindNextFileA(find, &fd));
      FindClose(find);
    }
    return true;
  });
  if (!written) {
    WriteLog(("Failed to write CSV :" + std::string(csvPath)).c_str());
    return -1;
  }
  return sr;
}

// ---- the dialog

CAllReports::CAllReports(CWnd* pParent) : CDialog(IDD, pParent) {}
CAllReports::~CAllReports() = default;

BEGIN_MESSAGE_MAP(CAllReports, CDialog)
  ON_BN_CLICKED(kPrev, OnPrev)
  ON_BN_CLICKED(kNext, OnNext)
  ON_CBN_SELCHANGE(kPcCombo, OnPcChange)
  ON_CBN_SELCHANGE(kTypeCombo, OnTypeChange)
  ON_CBN_SELCHANGE(kAppconCombo, OnAppconChange)
  ON_BN_CLICKED(kExport, OnExport)
  ON_BN_CLICKED(kRefresh, OnRefresh)
  ON_NOTIFY(NM_RCLICK, kReportList, OnListRClick)
  ON_COMMAND(kUninstallCommand, OnUninstall)
END_MESSAGE_MAP()

void CAllReports::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kReportList, m_lstReport);
  DDX_Control(pDX, kSpare1, m_lstSpare1);
  DDX_Control(pDX, kSpare2, m_lstSpare2);
  DDX_Control(pDX, kPcCombo, m_cmbPc);
  DDX_Control(pDX, kTypeCombo, m_cmbType);
  DDX_Control(pDX, kAppconCombo, m_cmbAppcon);
  DDX_Control(pDX, kDateStatic, m_stcDate);
  DDX_Control(pDX, kItemsStatic, m_stcItems);
  DDX_Control(pDX, kPrev, m_btnPrev);
  DDX_Control(pDX, kNext, m_btnNext);
  DDX_Control(pDX, kExport, m_btnExport);
  DDX_Control(pDX, kRefresh, m_btnRefresh);
}

BOOL CAllReports::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstSpare1.InsertColumn(0, "PID", LVCFMT_LEFT, 50);
  m_lstSpare1.InsertColumn(1, "Count", LVCFMT_LEFT, 50);
  m_lstSpare1.InsertColumn(2, "Process Name", LVCFMT_LEFT, 200);
  m_lstSpare1.InsertColumn(3, "User", LVCFMT_LEFT, 250);
  m_lstSpare2.InsertColumn(0, "", LVCFMT_LEFT, 1000);
  // "Courier" asked for 8 units high: the system's font mapper gives the
  // smallest size the face has, 13 pixels; asked as 8 here it would be
  // too small to read.
  m_fontCourier.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
  m_fontSegoe.CreateFont(15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Segoe ui");
  m_btnPrev.LoadBitmaps(196);
  m_btnNext.LoadBitmaps(197);
  m_btnExport.LoadBitmaps(207);
  m_btnRefresh.LoadBitmaps(324);

  CListCtrl& main = MainList();
  char host[64];
  // Combo items follow the main list's row order, so a combo index equals a row index. Step relies
  // on this when it calls SetCurSel(row).
  for (int row = 0; row < main.GetItemCount(); ++row) {
    // Cleared first, so a row whose text cannot be read adds an empty entry and the combo stays
    // aligned with the list.
    host[0] = '\0';
    main.GetItemText(row, kHostColumn, host, sizeof host);
    m_cmbPc.AddString(host);
  }
  // Preselects the host of the main list's selected row; the first item is used when nothing is
  // selected or the host is not found.
  const int mark = main.GetSelectionMark();
  int item = 0;
  if (mark >= 0) {
    main.GetItemText(mark, kHostColumn, host, sizeof host);
    const int found = m_cmbPc.FindStringExact(-1, host);
    if (found >= 0) item = found;
  }
  m_cmbPc.SetCurSel(item);
  m_nType = g_pMainDlg->m_nReportType;
  // A stored type outside 1 to 10 falls back to 1.
  if (m_nType < 1 || m_nType > 10) m_nType = 1;
  // Type 7 has no combo item, so the combo is left alone for it.
  if (m_nType != kCommandResults) m_cmbType.SetCurSel(TypeToItem(m_nType));
  ResetView();
  ShowReport(m_nType);
  return TRUE;
}

HBRUSH CAllReports::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // Static controls and the dialog get a white background.
  if (ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_DLG) {
    dc->SetBkColor(0xFFFFFF);
    return g_pMainDlg->m_hbrWhite;
  }
  return brush;
}

void CAllReports::ResetView() {
  m_lstSpare1.ShowWindow(SW_HIDE);
  m_lstSpare2.ShowWindow(SW_HIDE);
  m_stcDate.SetWindowText("");
  m_stcItems.SetWindowText("");
  m_lstReport.DeleteAllItems();
  while (m_lstReport.GetColumnCount() > 0) m_lstReport.DeleteColumn(0);
  m_lstReport.SetFocus();
}

void CAllReports::SetColumns(std::initializer_list<std::pair<const char*, int>> columns) {
  while (m_lstReport.GetColumnCount() > 0) m_lstReport.DeleteColumn(0);
  // With no columns given, the header is hidden and one wide column holds free text lines.
  if (columns.size() == 0) {
    m_lstReport.ModifyStyle(0, LVS_NOCOLUMNHEADER);
    m_lstReport.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_lstReport.InsertColumn(0, "", LVCFMT_LEFT, 1500);
    return;
  }
  m_lstReport.ModifyStyle(LVS_NOCOLUMNHEADER, 0);
  m_lstReport.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int col = 0;
  for (const auto& [heading, width] : columns) m_lstReport.InsertColumn(col++, heading, LVCFMT_LEFT, width);
}

void CAllReports::AddRow(std::initializer_list<std::string> cells) {
  // The first cell becomes the item and the rest become subitems 1, 2, and so on; callers always
  // pass at least one cell. For example, {"1","a","b"} puts "a" in column 1 and "b" in column 2.
  const int row = m_lstReport.InsertItem(m_lstReport.GetItemCount(), cells.begin()->c_str());
  int col = 0;
  for (const std::string& c : cells)
    if (col++ > 0) m_lstReport.SetItemText(row, col - 1, c.c_str());
}

void CAllReports::AddLine(const std::string& line) { m_lstReport.InsertItem(m_lstReport.GetItemCount(), line.c_str()); }

// Copies the selected main-list row's key into out and returns TRUE. On failure, out is left empty
// and FALSE is returned. snprintf cuts a key longer than size - 1.
BOOL CAllReports::CurrentKey(char* out, size_t size) const {
  out[0] = '\0';
  CListCtrl& main = MainList();
  const int mark = main.GetSelectionMark();
  if (mark < 0 || mark >= main.GetItemCount()) return FALSE;
  char key[32] = {0};
  main.GetItemText(mark, kKeyColumn, key, sizeof key);
  if (!IsUsableKeyNo(key)) return FALSE;
  snprintf(out, size, "%s", key);
  return TRUE;
}

std::string CAllReports::ReportFile(const char* ext) {
  // Indexes by m_nType, which ShowReport has already checked and set.
  const Reader& r = kReaders[m_nType - 1];
  WriteLog(r.opening);
  char key[16];
  const BOOL haveKey = CurrentKey(key, sizeof key);
  WriteLog(key);
  std::string path = DataFolder() + "\\TQNEWREPORTS\\" + key + ext;
  // With no usable key or no file, shows "Report not available", writes the closing log and
  // returns "". Callers then stop with just the empty columns.
  if (!haveKey || !PathFileExistsA(path.c_str())) {
    m_stcDate.SetWindowText(kNotAvailable);
    WriteLog(r.closing);
    return std::string();
  }
  return path;
}

void CAllReports::ShowReportDate(const std::string& path) {
  WIN32_FIND_DATAA fd;
  // The report date is the file's last-write time, converted to local time.
  HANDLE find = FindFirstFileA(path.c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  FILETIME local;
  SYSTEMTIME t;
  FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &t);
  char text[64];
  snprintf(text, sizeof text, "Report Date : %02d/%02d/%d %02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
  m_stcDate.SetWindowText(text);
}

void CAllReports::ShowReport(int type) {
  // Types outside 1 to 10 are ignored and m_nType keeps its value.
  if (type < 1 || type > 10) return;
  m_nType = type;
  // The date static is hidden for application control; Export and Refresh appear only for
  // installed software.
  m_stcDate.ShowWindow(type != kApplicationControl ? SW_SHOW : SW_HIDE);
  m_cmbAppcon.ShowWindow(type == kApplicationControl ? SW_SHOW : SW_HIDE);
  m_btnExport.ShowWindow(type == kInstalledSoftware ? SW_SHOW : SW_HIDE);
  m_btnRefresh.ShowWindow(type == kInstalledSoftware ? SW_SHOW : SW_HIDE);
  // Step ignores navigation while a loader runs.
  m_bBusy = TRUE;
  m_lstReport.SetFont(IsCourierType(type) ? &m_fontCourier : &m_fontSegoe);
  switch (type) {
    case 1: LoadBrowserLog(); break;
    case 2: LoadModuleViewer(); break;
    case 3: LoadLanMonitor(); break;
    case 4: LoadInstalledSoftware(); break;
    case 5: LoadApplicationControl(); break;
    case 6: LoadHardware(); break;
    case 7: LoadCommandResults(); break;
    case 8: LoadDataBackup(); break;
    case 9: LoadMemoryScan(); break;
    case 10: LoadRegistryBackup(); break;
  }
  m_bBusy = FALSE;
}

// ---- the readers

// One report line a row (browser and memory-scan logs).
void CAllReports::LoadLines(const char* ext, bool dropTabs) {
  SetColumns({});
  const std::string path = ReportFile(ext);
  if (path.empty()) return;
  std::string text;
  ReadWholeFile(path.c_str(), &text);
  int row = m_lstReport.GetItemCount();
  // dropTabs is passed through: false for browser logs, true for memory scans.
  ForEachReportLine(text, dropTabs, [&](const std::string& line) { m_lstReport.InsertItem(row++, line.c_str()); });
  WriteLog(kReaders[m_nType - 1].closing);
}

void CAllReports::LoadBrowserLog() { LoadLines(".brw", false); }
void CAllReports::LoadMemoryScan() { LoadLines(".mem", true); }

void CAllReports::LoadRegistryBackup() {
  SetColumns({{"Backup Name", 140}, {"Backup Date", 140}, {"Backup Size", 110}});
  const std::string path = ReportFile(".hvreg");
  if (path.empty()) return;
  std::string text;
  ReadWholeFile(path.c_str(), &text);
  for (const std::string& line : SplitReportLines(text)) {
    RegistryBackupRow r = ParseRegistryBackupLine(line);
    AddRow({r.name, r.date, r.size});
  }
  WriteLog(kReaders[9].closing);
}

void CAllReports::LoadModuleViewer() {
  SetColumns({{"Sr", 50}, {"Disc Date", 100}, {"Name", 120}, {"Path", 400}, {"CmdLine", 70},
              {"CompanyName", 160}, {"DateModified", 100}, {"ProductName", 160}, {"Description", 190},
              {"Region md5", 250}});
  const std::string path = ReportFile(".modv");
  if (path.empty()) return;
  std::string text;
  ReadWholeFile(path.c_str(), &text);
  ModvReport r = ParseModv(text);
  // The heading shows the date parsed from the report.
  m_stcDate.SetWindowText(("Module Viewer Report on : " + r.date).c_str());
  int sr = 0;
  for (const ModvRecord& m : r.records) {
    const auto& f = m.fields;
    AddRow({std::to_string(++sr), f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
  }
  WriteLog(kReaders[1].closing);
}

void CAllReports::LoadLanMonitor() {
  SetColumns({{"Sr", 50}, {"Time", 100}, {"File Name", 450}, {"Source-IP", 200}});
  const std::string path = ReportFile(".lan");
  if (path.empty()) return;
  std::string text;
  ReadWholeFile(path.c_str(), &text);
  LanReport r = ParseLan(text);
  m_stcDate.SetWindowText(r.heading.c_str());
  std::string items;
  // The item names are joined with ", ", for example "a, b".
  for (size_t i = 0; i < r.items.size(); ++i) items += (i ? ", " : "") + r.items[i];
  m_stcItems.SetWindowText(items.c_str());
  // Each day gets a blank row, a banner row with its heading or its no-report text, another blank
  // row, then its records numbered from 1.
  auto day = [&](const LanDay& d, const char* reportOf, const char* noReport) {
    AddRow({"", "", "", ""});
    AddRow({"*****", "*************", d.noReport ? noReport : reportOf + d.heading, "*************"});
    AddRow({"", "", "", ""});
    int sr = 0;
    for (const LanRecord& rec : d.records) AddRow({std::to_string(++sr), rec.time, rec.file, rec.sourceIp});
  };
  day(r.yesterday, "Yesterdays Report :", "No Report for Yesterday");
  day(r.today, "Todays Report :", "No Report for Today");
  WriteLog(kReaders[2].closing);
}

void CAllReports::LoadInstalledSoftware() {
  SetColumns({{"Sr", 50}, {"Software Name", 200}, {"Publisher", 200}, {"Installed Date", 120}, {"Size", 90}});
  const std::string path = ReportFile(".ins");
  if (path.empty()) return;
  ShowReportDate(path);
  std::string text;
  ReadWholeFile(path.c_str(), &text);
  int sr = 0;
  ForEachSoftwareRecord(text, [&](std::string_view n, std::string_view p, std::string_view d, std::string_view s) {
    AddRow({std::to_string(++sr), std::string(n), std::string(p), std::string(d), std::string(s)});
  });
  WriteLog(kReaders[3].closing);
}

// Lists the files of the PC's APPCON folder without their extensions, skipping dot entries and
// folders. Each name is inserted at index 0, so the last one found comes first.
void CAllReports::LoadApplicationControl() {
  const Reader& r = kReaders[4];
  WriteLog(r.opening);
  char key[16];
  const BOOL haveKey = CurrentKey(key, sizeof key);
  WriteLog(key);
  m_cmbAppcon.ResetContent();
  if (haveKey) {
    const std::string folder = DataFolder() + "\\TQREPORTS\\" + key + "\\APPCON\\";
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        std::string name = fd.cFileName;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        m_cmbAppcon.InsertString(0, name.c_str());
      } while (FindNextFileA(find, &fd));
      FindClose(find);
    }
  }
  // Selects the first name. An empty combo leaves nothing selected, and LoadAppconReport then
  // shows only the columns.
  m_cmbAppcon.SetCurSel(0);
  ResetView();
  LoadAppconReport();
}

void CAllReports::LoadAppconReport() {
  SetColumns({{"Sr", 50}, {"Application Path", 260}, {"Action", 100}, {"Application Name", 150},
              {"Run Count", 90}, {"Product Name", 150}, {"Internal Name", 120}, {"Company Name", 150},
              {"Description", 150}, {"First Date Time", 140}, {"Last Date Time", 140}});
  char key[16];
  CString name;
  if (CurrentKey(key, sizeof key) && m_cmbAppcon.GetCurSel() >= 0) {
    m_cmbAppcon.GetLBText(m_cmbAppcon.GetCurSel(), name);
    std::string text;
    // The file is TQREPORTS\<key>\APPCON\<selected name>.apc under the data folder.
    const std::string path = DataFolder() + "\\TQREPORTS\\" + key + "\\APPCON\\" + name.GetString() + ".apc";
    if (ReadWholeFile(path.c_str(), &text)) {
      int sr = 0;
      for (const AppconRecord& a : ParseAppcon(text)) {
        const auto& f = a.fields;
        AddRow({std::to_string(++sr), f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
      }
    }
  }
  WriteLog(kReaders[4].closing);
}

void CAllReports::LoadHardware() {
  SetColumns({});
  const std::string path = ReportFile(".hwi");
  if (path.empty()) return;
  ShowReportDate(path);
  // The "-" passed in is the value that the network-card check below tests for, to leave that line
  // out.
  const HardwareReport r = ReadHardwareReport(path.c_str(), "-");
  auto line = [&](const char* label, const std::string& value) { AddLine(label + value); };
  AddLine("General :");
  line("Physical Memory       :     ", r.physicalMemory);
  line("Processor Name        :     ", r.processorName);
  line("Processor Speed       :     ", r.processorSpeed);
  line("HardDisk Count        :     ", r.hddCount);
  line("Manufacture           :     ", r.manufacturer);
  line("Model                 :     ", r.model);
  line("Operating System      :     ", r.osName);
  line("OS Version            :     ", r.osVersion);
  line("OS Key                :     ", r.osKey);
  AddLine(Underscores());
  AddLine("");
  AddLine("User's Information :");
  line("Current Login User    :    ", r.currentLogin);
  line("PC Startup Time       :    ", r.startupTime);
  static const char* const kUserLabels[] = {"User Name             :    ", "User Type             :    ",
                                            "User Status           :    "};
  for (const HardwareUser& u : r.users) {
    AddLine("");
    // Labels go by position: name, type, then status.
    for (size_t i = 0; i < u.parts.size(); ++i) line(kUserLabels[i], u.parts[i]);
    line("Last Login            :    ", u.lastLogin);
  }
  AddLine(Underscores());
  AddLine("Hard Disk Information :");
  for (const HardwareDisk& d : r.disks) {
    AddLine("");
    AddLine(d.section);
    line("Name                  :    ", d.name);
    line("Size                  :    ", d.size);
    for (const HardwarePartition& p : d.partitions) AddLine("(" + p.letter + ") " + p.free + " free of " + p.total);
  }
  AddLine(Underscores());
  AddLine("Lan Card Information :");
  if (r.networkCard1 != "-") AddLine(r.networkCard1);
  AddLine("IP Addresses :");
  for (const std::string& ip : r.ipAddresses) AddLine(ip);
  WriteLog(kReaders[5].closing);
}

void CAllReports::LoadDataBackup() {
  SetColumns({});
  const std::string path = ReportFile(".bkp");
  if (path.empty()) return;
  ShowReportDate(path);
  const BackupReport r = ReadBackupReport(path.c_str());
  auto line = [&](const char* label, const std::string& value) { AddLine(std::string(label) + "      " + value); };
  // Turns the first letter N or Y into "No" or "Yes", so "Y1" shows "Yes". Anything else,
  // including "", shows as it is.
  const std::string done = !r.backupDone.empty() && r.backupDone[0] == 'N'   ? "No"
                           : !r.backupDone.empty() && r.backupDone[0] == 'Y' ? "Yes"
                                                                             : r.backupDone;
  line("Backup Path              :", r.path);
  line("Start Time               :", r.startTime);
  line("Current Month            :", r.currentMonth);
  line("Current Slot             :", r.currentSlot);
  line("Backup Done              :", done);
  line("File Count               :", r.filesCount);
  line("Backup Drive Free Space  :", r.driveFree);
  line("Backup Drive Total Space :", r.driveTotal);
  line("End Time                 :", r.endTime);
  line("Max Size(MB)             :", r.maxSize);
  line("Modified within(Days)    :", r.period);
  line("Auto Backup              :", r.autoBackup);
  line("Backup 1                 :", r.sets[0]);
  line("Backup 2                 :", r.sets[1]);
  line("Backup 3                 :", r.sets[2]);
  AddLine("");
  AddLine("Extension Breakup        :");
  for (const ExtensionBreakup& b : r.breakup) AddLine(b.extension + ":  " + b.count + " Files,  " + b.size);
  WriteLog(kReaders[7].closing);
}

void CAllReports::LoadCommandResults() {
  WriteLog(kReaders[6].opening);
  // Command results are not per PC, so the PC and type controls and the navigation buttons are
  // hidden.
  for (int id : {kTypeCombo, kTypeLabel, kPcLabel, kPcCombo, kPrev, kNext})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  SetWindowText("Command Results :");
  SetColumns({{"Sr", 50}, {"Command", 200}, {"Fired On", 130}, {"Machine", 120}, {"Status Id", 80},
              {"Command Status", 200}, {"Result Date", 130}});
  std::vector<corvane::commands::CommandResultRow> rows;
  // Rows come from the commands database, not from a report file.
  corvane::commands::ReadCommandResults(corvane::commands::CommandsDbPath().c_str(), &rows);
  int sr = 0;
  for (const auto& r : rows)
    AddRow({std::to_string(++sr), r.command, r.firedOn, r.machine, r.statusId, r.statusText, r.resultDate});
  WriteLog(kReaders[6].closing);
}

// ---- navigation and the user's choices

void CAllReports::Step(int delta) {
  // Does nothing while a report loads or for command results.
  if (m_bBusy || m_nType == kCommandResults) return;
  CListCtrl& main = MainList();
  // For example, with mark 3 and delta -1, row 2 is shown. With no selection (-1), Next goes to
  // row 0.
  const int row = main.GetSelectionMark() + delta;
  if (row < 0 || row >= main.GetItemCount()) return;
  // Relies on the combo being filled in main-list row order.
  m_cmbPc.SetCurSel(row);
  main.SetSelectionMark(row);
  ResetView();
  ShowReport(m_nType);
}

void CAllReports::OnPrev() { Step(-1); }
void CAllReports::OnNext() { Step(+1); }

BOOL CAllReports::PreTranslateMessage(MSG* pMsg) {
  // Left and Right are consumed to move between PCs, so the report list never gets them, except in
  // command results.
  if (pMsg->message == WM_KEYDOWN && m_nType != kCommandResults) {
    if (pMsg->wParam == VK_LEFT) {
      OnPrev();
      return TRUE;
    }
    if (pMsg->wParam == VK_RIGHT) {
      OnNext();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CAllReports::OnPcChange() {
  if (m_cmbPc.GetCurSel() < 0) return;
  CString text;
  m_cmbPc.GetLBText(m_cmbPc.GetCurSel(), text);
  CListCtrl& main = MainList();
  char host[64];
  for (int row = 0; row < main.GetItemCount(); ++row) {
    host[0] = '\0';
    main.GetItemText(row, kHostColumn, host, sizeof host);
    // The first row whose host matches, case-insensitively, wins. With no match, the selection
    // mark is left unchanged.
    if (_stricmp(host, text.GetString()) == 0) {
      main.SetSelectionMark(row);
      break;
    }
  }
  ResetView();
  ShowReport(m_nType);
}

void CAllReports::OnTypeChange() {
  const int item = m_cmbType.GetCurSel();
  if (item < 0) return;
  // Stored in the main dialog, so the next opening starts on this type.
  g_pMainDlg->m_nReportType = ItemToType(item);
  ResetView();
  ShowReport(ItemToType(item));
}

void CAllReports::OnAppconChange() {
  ResetView();
  LoadAppconReport();
}

void CAllReports::OnListRClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  // The menu is offered only for the installed-software report.
  if (m_nType != kInstalledSoftware) return;
  const int row = m_lstReport.GetSelectionMark();
  if (row < 0) return;
  // Selects the clicked row, so OnUninstall reads the same row.
  m_lstReport.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CMenu menu;
  if (!menu.LoadMenu(kSoftwareMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  POINT pt;
  GetCursorPos(&pt);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CAllReports::OnUninstall() {
  const int row = m_lstReport.GetSelectionMark();
  if (row < 0 || m_cmbPc.GetCurSel() < 0) return;
  char software[128] = {0};
  // Column 1 holds the software name (column 0 is Sr); up to 127 characters are read.
  m_lstReport.GetItemText(row, 1, software, sizeof software);
  CString pc;
  m_cmbPc.GetLBText(m_cmbPc.GetCurSel(), pc);
  SendClientSettingCommand("Uninstall Software", pc.GetString(), software);
}

void CAllReports::OnRefresh() {
  if (m_cmbPc.GetCurSel() < 0) return;
  m_btnRefresh.EnableWindow(FALSE);
  CString pc;
  m_cmbPc.GetLBText(m_cmbPc.GetCurSel(), pc);
  SendClientSettingCommand("InstalledSoftwares", pc.GetString(), "ONCE");
  // The PC needs a moment to write its new list; the window keeps painting
  // meanwhile, and the busy flag holds the steps between PCs.
  m_bBusy = TRUE;
  // Waits m_dwRefreshWaitMs while processing pending events every 20 ms, then reloads the report.
  const ULONGLONG until = GetTickCount64() + m_dwRefreshWaitMs;
  while (GetTickCount64() < until) corvane::ui::ProcessPendingEvents(20);
  m_bBusy = FALSE;
  ResetView();
  ShowReport(m_nType);
  m_btnRefresh.EnableWindow(TRUE);
}

void CAllReports::OnExport() {
  if (m_nType != kInstalledSoftware || m_lstReport.GetItemCount() == 0) return;
  char desktop[MAX_PATH];
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
  const int answer = HubMessageBox(
      6, 3, "Click Yes, if you want full network's report.\nClick No, if you want only current PC's report.");
  // Any answer other than IDNO writes the whole network's report.
  if (answer != IDNO) {
    const std::string path = std::string(desktop) + "\\Installed Software Report.CSV";
    if (WriteNetworkSoftwareReport(path.c_str()) < 0) {
      HubMessageBox(3, 1, kExportFailed);
      return;
    }
    HubMessageBox(11, 1, "Report saved on desktop.");
    return;
  }
  CString pc;
  if (m_cmbPc.GetCurSel() >= 0) m_cmbPc.GetLBText(m_cmbPc.GetCurSel(), pc);
  // An empty PC name gives "Installed Software Report - .CSV".
  const std::string path =
      std::string(desktop) + "\\Installed Software Report - " + SafeFileNamePart(pc.GetString()) + ".CSV";
  const BOOL written = WriteFileByRename(path.c_str(), [&](FILE* f) {
    fputs("Sr.,Software Name,Publisher,Installed Date,Size\n", f);
    // Rows are written in the order the list shows them, with the same comma handling as the
    // network report.
    for (int row = 0; row < m_lstReport.GetItemCount(); ++row) {
      fprintf(f, "%s,%s,%s,%s,%s\n", CsvField(m_lstReport.GetItemText(row, 0).GetString()).c_str(),
              CsvField(NoCommas(m_lstReport.GetItemText(row, 1).GetString())).c_str(),
              CsvField(NoCommas(m_lstReport.GetItemText(row, 2).GetString())).c_str(),
              CsvField(m_lstReport.GetItemText(row, 3).GetString()).c_str(),
              CsvField(m_lstReport.GetItemText(row, 4).GetString()).c_str());
    }
    return true;
  });
  if (!written) {
    WriteLog(("Failed to write CSV :" + path).c_str());
    HubMessageBox(3, 1, kExportFailed);
    return;
  }
  HubMessageBox(11, 1, "Report saved on desktop.");
}
