/*
 * A hardware inventory dialog that loads the PC list for the chosen group on a worker thread and
 * then, on the GUI thread, fills four pie charts (processor, OS, total storage, RAM) and their
 * statistics lists from the loader's results. A generation counter and shared stop and alive flags
 * tie each posted result to the run and the dialog that started it. While m_bLoading is set, most
 * handlers return early and the controls in kBusyControls are disabled. Rows can be sorted,
 * filtered by double-clicking a statistic, and given per-PC notes stored in INI files. Other
 * features are a password history parsed from "master.pwd", CSV export to the common desktop and
 * launchers for related dialogs and tools. When the main dialog's mail mode is non-zero, the page
 * loads synchronously, exports, mails and closes itself.
 */
#include "reports/hwinventory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "services/agentchannel.h"
#include "services/companions.h"
#include "services/hub.h"
#include "services/groups.h"
#include "services/listexport.h"
#include "services/listhelpers.h"
#include "services/listsort.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "reports/diskinfo.h"
#include "reports/invmail.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/clientpwd.h"
#include "settings/commonpwd.h"
#include "settings/crypto.h"
#include "settings/hwtracking.h"
#include "ui/guithread.h"
#include "ui/resload.h"

using namespace corvane::res;

namespace {

constexpr const char* kPageCaption = "Hardware Inventory (Assets):";
constexpr const char* kFaqAddress = "/faq/pcs-missing-in-hardware-inventory";
constexpr COLORREF kPasswordRowBack = 0xEDEDF1;
constexpr COLORREF kLinkText = 0xCC6600;
// The skin bitmap's source size; OnPaint stretches this area over the whole client rectangle.
constexpr int kSkinWidth = 1021, kSkinHeight = 730;

// These tables run in parallel with index 0 to 3, in the same order as Chart() and StatsList().
// Within a kChartButtons pair, [0] shows the chart and [1] shows the statistics list.
const char* const kChartTitles[] = {"Processor", "Operating Systems", "Total Storage", "RAM"};
const char* const kChartSections[] = {"Processor", "OS", "TotalStorage", "RAM"};
const char* const kStatsHeadings[] = {"Processor", "Operating System", "Total Storage", "RAM"};
const int kChartButtons[4][2] = {{1333, 1334}, {1337, 1338}, {1341, 1343}, {1344, 1345}};
const int kStatsLists[4] = {1335, 1336, 1339, 1340};

// The "Focus" column has width 0, so it is hidden; ShowHistoryView gives it an empty cell.
const struct {
  const char* title;
  int width;
} kHistoryColumns[] = {
    {"Sr", 45},          {"Date time", 130}, {"License Number", 122}, {"PC Name", 130}, {"User Name", 130},
    {"IP Address", 130}, {"Password", 130},  {"Focus", 0},            {"Comment", 130},
};

// The inventory's own controls, hidden by the password history.
const int kInventoryControls[] = {1213, 1214, 1215, 1138, 1231, 1232, 1233, 1316, 1237, 1318, 1329, 1331, 1332,
                                  1313, 1414};
// What the loader must not meet: sorts, filters, notes, export, history,
// launchers.
const int kBusyControls[] = {1215, 1138, 1233, 1318, 1329, 1396, 1414, 1342, 1335, 1336, 1339, 1340};

std::string Cell(const CListCtrl& list, int row, int col) { return static_cast<const char*>(list.GetItemText(row, col)); }

// Day first, zero-padded, with minutes and no seconds; this stamp is stored as a note's NOTE_TIME.
std::string NowStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
  return text;
}

// Brings memory texts to one scale for sorting: "8 GB" gives 8192 and "512 MB" gives 512. Only the
// leading number is read.
long long MemoryKey(const char* text) {
  double v = atof(text);
  if (strstr(text, "GB")) v *= 1024;
  return static_cast<long long>(v);
}

// Compares without subtracting, so large values cannot overflow the result.
int Sign(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string Profile(const char* section, const char* key, const char* def, size_t size, const std::string& path) {
  std::vector<char> buf(size + 1);
  GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
  return buf.data();
}

}  // namespace

// ---- sort

bool IsSortableInventoryColumn(int col) { return (col >= 0 && col <= 8) || col == 10 || col == 11 || col == 15; }

// A negative result means a sorts before b in the base order; SortInventoryRows reverses it when
// the flag is set. Unlisted columns compare equal.
int CompareInventoryCells(int col, const char* a, const char* b) {
  switch (col) {
    case 0:  // the note mark: with a note first
      // Column 0 compares the note flag ("1" means the PC has a note), so noted rows come first.
      return Sign(strcmp(a, "1") == 0 ? 0 : 1, strcmp(b, "1") == 0 ? 0 : 1);
    case 1: case 4: case 7: case 10: case 15: {
      // Swapping the sign of the case-insensitive compare puts "b" before "a".
      const int r = _stricmp(a, b);
      return r > 0 ? -1 : (r < 0 ? 1 : 0);  // Z first
    }
    case 2:
      return CompareIpText(a, b) > 0 ? -1 : (CompareIpText(a, b) < 0 ? 1 : 0);  // smaller first
    case 3: case 5:
      return CompareDateText(a, b);  // earlier first, no date last
    case 6:
      // Larger memory comes first: "8 GB" against "512 MB" gives Sign(512, 8192) = -1.
      return Sign(MemoryKey(b), MemoryKey(a));
    case 8: case 11:
      // Columns 8 and 11 are compared as whole numbers, largest first.
      return Sign(atoll(b), atoll(a));
    default:
      return 0;
  }
}

// Sorting reads its keys from hidden column 18 for column 0 and from the clicked column otherwise.
// The keys are copied out first, so the comparator never reads the control while rows move. The
// stable sort keeps rows with equal keys in their current order.
void SortInventoryRows(CListCtrl& list, int col, BOOL flag) {
  CListCtrl::RowLock lock(list);
  const int n = list.GetItemCount();
  if (IsSortableInventoryColumn(col) && n > 1) {
    const int keyCol = col == 0 ? 18 : col;
    std::vector<std::string> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = Cell(list, i, keyCol);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int r = CompareInventoryCells(col, keys[a].c_str(), keys[b].c_str());
      return flag ? r > 0 : r < 0;
    });
    list.PermuteRows(order);
  }
  // The renumbering and icons are applied even when no sort ran. Column 0 becomes 1..n, and image
  // 0 or 1 is chosen from column 18's note flag.
  char number[16];
  for (int i = 0; i < n; ++i) {
    snprintf(number, sizeof number, "%d", i + 1);
    list.SetItemText(i, 0, number);
    list.SetItem(i, 0, LVIF_IMAGE, nullptr, Cell(list, i, 18) == "1" ? 0 : 1, 0, 0, 0);
  }
}

// ---- password history

namespace {

bool IsDottedIpv4(const std::string& text) {
  int parts = 0;
  size_t pos = 0;
  while (true) {
    size_t digits = 0;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
      value = value * 10 + (text[pos++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (pos == text.size()) return parts == 4;
    if (text[pos++] != '.' || parts == 4) return false;
  }
}

// A field that unscrambles into a password the dialogs could have stored:
// UTF-8 text without control bytes. Scrambled agent texts (ASCII names and
// addresses) unscramble into stray continuation bytes and fail.
bool IsScrambledPassword(const std::string& field) {
  if (field.empty()) return false;
  std::vector<char> plain(field.begin(), field.end());
  plain.push_back('\0');
  std::vector<char> work(plain.size(), '\0');
  // The check below reads the unscrambled text from plain.
  CCrypto().ScrambleString(plain.data(), work.data());
  const auto* p = reinterpret_cast<const unsigned char*>(plain.data());
  const size_t n = strlen(plain.data());
  // An unscrambled NUL byte shortens the text and rejects the field.
  if (n != field.size()) return false;
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    // more is the number of continuation bytes that the lead byte announces. 9 marks a byte that
    // cannot start a sequence, such as a stray continuation byte or a byte from 0xF8 up.
    size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // Rejects control bytes, DEL, invalid leads, the overlong leads 0xC0 and 0xC1, and sequences
    // that would run past the end.
    if (c < 0x20 || c == 0x7F || more == 9 || (more == 1 && c < 0xC2) || i + more >= n) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

// Fields are split on "$#$" in this order: date, key number, then PC name, IP, password, comment,
// user. A line without a divider yields only the date.
PasswordHistoryEntry ParsePasswordHistoryLine(const std::string& line) {
  static const std::string sep = "$#$";
  PasswordHistoryEntry e;
  // The stamp is the console's own and never holds the divider.
  size_t at = line.find(sep);
  e.date = line.substr(0, at);
  if (at == std::string::npos) return e;
  std::string rest = line.substr(at + sep.size());
  // A sent order's key number is 12 bytes long: one holding the divider is
  // taken whole.
  constexpr size_t kKeyLength = 12;
  // When the 12 bytes after the first divider contain a divider and are followed by one, those 12
  // bytes are the key: for "AB$#$CDEFGHI$#$..." the key is "AB$#$CDEFGHI".
  if (rest.size() >= kKeyLength + sep.size() && rest.compare(kKeyLength, sep.size(), sep) == 0 &&
      rest.substr(0, kKeyLength).find(sep) != std::string::npos)
    at = kKeyLength;
  else
    at = rest.find(sep);
  e.keyNo = rest.substr(0, at);
  if (at == std::string::npos) return e;
  rest.erase(0, at + sep.size());

  // The rest: PC name, IP, password, comment, user. The scrambled password
  // never holds the divider; the PC name (the agent's) and the comment may.
  std::vector<std::string> f;
  size_t pos = 0;
  // Splits the rest on every divider; an empty piece stays as an empty field.
  for (; (at = rest.find(sep, pos)) != std::string::npos; pos = at + sep.size()) f.push_back(rest.substr(pos, at - pos));
  f.push_back(rest.substr(pos));
  auto join = [&](size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += (i > from ? sep : std::string()) + f[i];
    return text;
  };
  // With four or fewer fields, they are assigned left to right as name, IP, password and user,
  // with no comment.
  if (f.size() < 5) {  // a short line: what it has, the user from the right
    e.pcName = f[0];
    if (f.size() > 1) e.ip = f[1];
    if (f.size() > 2) e.password = f[2];
    if (f.size() > 3) e.user = f[3];
    return e;
  }
  // The PC name ends where an address is followed by a password; without
  // such a pair the extra dividers belong to the comment.
  size_t nameParts = 1;
  int best = 0;
  for (size_t a = 1; a + 4 <= f.size(); ++a) {
    const int score = (IsDottedIpv4(f[a]) ? 2 : 0) + (IsScrambledPassword(f[a + 1]) ? 1 : 0);
    if (score > best) best = score, nameParts = a;
  }
  e.pcName = join(0, nameParts);
  e.ip = f[nameParts];
  e.password = f[nameParts + 1];
  e.comment = join(nameParts + 2, f.size() - 1);
  e.user = f.back();
  return e;
}

// ---- export

std::string InventoryReportPath(const char* group) {
  char desktop[MAX_PATH] = {0};
  // The file goes on the all-users desktop, named after the group.
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
  return std::string(desktop) + "\\Hardware Inventory Report - " + group + ".CSV";
}

BOOL WriteInventoryReport(const CListCtrl& list, const char* group, bool headless) {
  // The group names the file: one that cannot be a file name gets none.
  if (!IsUsableHostFileName(group)) {
    WriteLog((std::string("Inventory report: no file for group :") + group).c_str());
    return FALSE;
  }
  // List column indexes in CSV order. Each array must match its header line, with 18 entries for
  // the interactive export and 14 for the headless one.
  static const int kInteractive[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 21};
  static const int kHeadless[] = {0, 1, 2, 4, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17};
  const int* cols = headless ? kHeadless : kInteractive;
  const size_t count = headless ? std::size(kHeadless) : std::size(kInteractive);
  const std::string path = InventoryReportPath(group);
  // Written aside and put in place whole: nothing half-written is left.
  const BOOL written = WriteFileByRename(path.c_str(), [&](FILE* f) {
    bool ok = fputs(headless ? "Sr.,PC Name,IP,Logged In User,RAM,Processor Name,Hard Disk Count,Manufacturer,"
                               "Hard Disk Drive Info ,Lancard Info,Model,OS Name,OS Version,OS Key\n"
                             : "Sr.,PC Name,IP,Change Date,Logged In User,RAM,Processor Name,Hard Disk Count,"
                               "Manufacturer,Hard Disk Drive Info,Hard Disk Drive 2,Lancard Info,Model,OS Name,"
                               "OS Version,OS Key,License Key,BIOS Serial Number\n",
                    f) >= 0;
    std::vector<CString> cells;
    for (int row = 0, n = list.GetItemCount(); ok && row < n; ++row) {
      // A row whose texts cannot be read is left out, not written blank.
      if (!list.GetRowTexts(row, cells)) continue;
      std::string line;
      for (size_t i = 0; i < count; ++i) {
        const int c = cols[i];
        // A column that the row does not have is written as an empty field.
        const std::string cell = c < static_cast<int>(cells.size()) ? static_cast<const char*>(cells[c]) : "";
        // Never quoted: the web service reads this same file.
        const char comma = (c == 7 || c == 9 || c == 14) ? '.' : (c == 11 || c == 12 || c == 13) ? ';' : ',';
        if (i) line += ",";
        line += CsvBareField(cell, comma);
      }
      line += "\n";
      // The first failed write ends the loop, and the false result makes WriteFileByRename report
      // failure.
      ok = fputs(line.c_str(), f) >= 0;
    }
    return ok;
  });
  if (!written) {
    WriteLog(("Inventory report could not be written : " + path).c_str());
    return FALSE;
  }
  return TRUE;
}

// ---- the page

struct CHWInventory::LoadResult {
  explicit LoadResult(std::string group) : loader(std::move(group)) {}
  CInventoryLoader loader;
  // This stays FALSE unless Load reports a finished run; OnLoadDone publishes statistics only when
  // it is TRUE.
  BOOL complete = FALSE;
};

// One range handler serves the chart buttons 1333 to 1345; OnChartButton acts only on ids listed
// in kChartButtons.
BEGIN_MESSAGE_MAP(CHWInventory, CDialog)
  ON_CBN_SELCHANGE(1215, OnGroupChange)
  ON_NOTIFY(LVN_COLUMNCLICK, 1213, OnColumnClick)
  ON_NOTIFY(NM_CLICK, 1213, OnListClick)
  ON_NOTIFY(LVN_ITEMCHANGED, 1213, OnItemChanged)
  ON_NOTIFY(NM_RCLICK, 1213, OnListRClick)
  ON_NOTIFY(NM_CUSTOMDRAW, 1213, OnCustomDraw)
  ON_NOTIFY(NM_DBLCLK, 1335, OnStatsDblClk)
  ON_NOTIFY(NM_DBLCLK, 1336, OnStatsDblClk)
  ON_NOTIFY(NM_DBLCLK, 1339, OnStatsDblClk)
  ON_NOTIFY(NM_DBLCLK, 1340, OnStatsDblClk)
  ON_BN_CLICKED(1233, OnSaveNote)
  ON_BN_CLICKED(1138, OnExport)
  ON_STN_CLICKED(1318, OnChangeReport)
  ON_BN_CLICKED(1329, OnHwiSetting)
  ON_STN_CLICKED(1412, OnFaq)
  ON_STN_CLICKED(1414, OnFaq)
  ON_BN_CLICKED(1313, OnLowSpace)
  ON_BN_CLICKED(1331, OnGraphView)
  ON_BN_CLICKED(1332, OnReportView)
  ON_BN_CLICKED(1342, OnReportView)
  ON_BN_CLICKED(1396, OnHistory)
  ON_CONTROL_RANGE(BN_CLICKED, 1333, 1345, OnChartButton)
  ON_COMMAND(ID_REMOVE_NOTE, OnRemoveNote)
  ON_COMMAND(ID_SHOW_HARDWARE_CHANGE, OnShowHardwareChange)
  ON_COMMAND(ID_DISK_DRIVE_INFORMATION, OnDiskDriveInformation)
  ON_COMMAND(ID_PASSWORD_MANAGEMENT, OnPasswordManagement)
  ON_COMMAND(ID_SET_COMMON_USER_PASSWORD, OnCommonUserPassword)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHWInventory::CHWInventory(CWnd* pParent) : CDialog(IDD, pParent) {}

// The loader is stopped and joined before the alive flag is cleared. Closures already posted share
// that flag, so one that runs after the dialog is gone does nothing.
CHWInventory::~CHWInventory() {
  StopLoader();
  *m_alive = false;
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

void CHWInventory::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_lstInventory);
  DDX_Control(pDX, kProcList, m_lstProcessor);
  DDX_Control(pDX, kOsList, m_lstOs);
  DDX_Control(pDX, kStorageList, m_lstStorage);
  DDX_Control(pDX, kRamList, m_lstRam);
  DDX_Control(pDX, kHistoryList, m_lstHistory);
  DDX_Control(pDX, kGroup, m_cmbGroup);
  DDX_Control(pDX, kNote, m_edtNote);
  DDX_Control(pDX, kLowSpace, m_chkLowSpace);
  DDX_Control(pDX, kExport, m_btnExport);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
}

// Index 0 to 3 maps to processor, OS, storage and RAM; any other index gives nullptr.
CPieChartWnd* CHWInventory::Chart(int index) {
  CPieChartWnd* charts[] = {&m_chartProcessor, &m_chartOs, &m_chartStorage, &m_chartRam};
  return index >= 0 && index < 4 ? charts[index] : nullptr;
}

CListCtrl* CHWInventory::StatsList(int index) {
  CListCtrl* lists[] = {&m_lstProcessor, &m_lstOs, &m_lstStorage, &m_lstRam};
  return index >= 0 && index < 4 ? lists[index] : nullptr;
}

BOOL CHWInventory::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  m_bmpSkin.LoadBitmap(IDB_INVENTORY_SKIN);
  m_lstInventory.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  InsertInventoryColumns(m_lstInventory);
  // Image 0 is the note icon and image 1 the no-note icon; sorting and the note handlers pick
  // these indexes.
  m_imgRows.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  m_imgRows.Add(corvane::ui::LoadIconById(IDI_INVENTORY_NOTE));
  m_imgRows.Add(corvane::ui::LoadIconById(IDI_INVENTORY_NO_NOTE));
  m_lstInventory.SetImageList(&m_imgRows, LVSIL_SMALL);
  for (int i = 0; i < 4; ++i) {
    CListCtrl* list = StatsList(i);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The statistics lists have three columns: number, bucket and count. ShowLoadResults fills
    // them, and ApplyFilter reads the bucket from column 1.
    list->InsertColumn(0, "Sr.", LVCFMT_LEFT, 40);
    list->InsertColumn(1, kStatsHeadings[i], LVCFMT_LEFT, i == 1 ? 152 : 145);
    list->InsertColumn(2, "Count", LVCFMT_LEFT, 60);
  }
  m_lstHistory.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int i = 0; i < static_cast<int>(std::size(kHistoryColumns)); ++i)
    m_lstHistory.InsertColumn(i, kHistoryColumns[i].title, LVCFMT_LEFT, kHistoryColumns[i].width);
  m_btnExport.LoadBitmaps(235);
  m_btnClose.LoadBitmaps(167);

  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = 13;
  lf.lfWeight = 400;
  lf.lfUnderline = TRUE;
  snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Verdana");
  m_fontLink.CreateFontIndirect(&lf);
  for (int id : {kChangeReport, kFaq, kFaqStatic})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_fontLink);
  lf.lfHeight = 18;
  lf.lfWeight = 700;
  lf.lfUnderline = FALSE;
  m_fontTitle.CreateFontIndirect(&lf);
  if (CWnd* w = GetDlgItem(kTitle)) w->SetFont(&m_fontTitle);

  m_strGraphIni = InstallFolderFile("HWIGraph.ini");
  m_strGraphStatIni = InventoryStatsFile();

  // "All Groups" comes with the template.
  for (const std::string& name : ReadGroupNames(g_pMainDlg->m_szDataFolder)) m_cmbGroup.AddString(name.c_str());
  // Selection 0 is recorded as the last one, so reselecting the first group later does not reload
  // unless a filter is active.
  m_cmbGroup.SetCurSel(0);
  m_nLastGroupSel = 0;
  const std::string hosts = std::string(g_pMainDlg->m_szDataFolder) + "\\HOSTS";
  if (!PathFileExistsA(hosts.c_str())) CreateDirectoryA(hosts.c_str(), nullptr);

  RECT work = {0, 0, 1366, 728};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(&work);
  CRect client;
  GetClientRect(&client);
  for (int i = 0; i < 4; ++i) {
    CPieChartWnd* chart = Chart(i);
    // The charts are created before Layout because Layout positions only charts that have a
    // window.
    chart->Create(kChartTitles[i], CRect(0, 0, 400, 300), this, 1);
    chart->m_clrWindow = GetSysColor(20);
    chart->SetTiltAngle(20.0f);
    chart->SetPieDepth(40.0f);
    chart->SetColors(0xFFD4D4D4);
  }
  Layout(client.Width(), client.Height());
  m_totals = InventoryTotals{};
  m_bFiltered = FALSE;
  SetWindowText(kPageCaption);
  SetDlgItemText(kTitle, kPageCaption);
  ShowReportView();

  // In mail mode, the page loads on this thread, exports, mails and closes from inside
  // OnInitDialog; the tooltips, the worker and the low-space checkbox are skipped.
  if (g_pMainDlg->m_nInventoryMailMode != 0) {
    RunHeadless();
    return TRUE;
  }
  StartLoader();

  m_tips.Create(this);
  const std::pair<int, const char*> tips[] = {
      {1138, "Export Hardware Inventory report to desktop"}, {1329, "Hardware Report Mail Setting"},
      {1332, "Switch To Report View"}, {1342, "Switch To Report View"}, {1331, "Switch To Graph View"},
      {1333, "Graph View"}, {1337, "Graph View"}, {1341, "Graph View"}, {1344, "Graph View"},
      {1334, "Report View"}, {1338, "Report View"}, {1343, "Report View"}, {1345, "Report View"},
      {1396, "Password changed History"}, {1414, "Frequently asked questions"}};
  for (const auto& [id, text] : tips)
    if (CWnd* w = GetDlgItem(id)) m_tips.AddTool(w, text);
  m_tips.Activate(TRUE);

  const std::string lowSpace = std::string(g_pMainDlg->m_szDataFolder) + "\\TQLowSpace.ini";
  // When the key is missing, it reads as 1, so the box starts checked.
  m_chkLowSpace.SetCheck(GetPrivateProfileIntA("LDS", "LDSPOPup", 1, lowSpace.c_str()) != 0 ? BST_CHECKED
                                                                                             : BST_UNCHECKED);
  if (CWnd* w = GetDlgItem(kFaqStatic)) w->ShowWindow(SW_HIDE);
  return TRUE;
}

void CHWInventory::Layout(int cx, int cy) {
  auto place = [&](int id, int x, int y, int w, int h) {
    if (CWnd* c = GetDlgItem(id)) c->MoveWindow(x, y, w, h);
  };
  const int m = 12;
  // Header band: title left, the page's buttons right, the close box last.
  place(kTitle, m, 14, 360, 24);
  place(IDCANCEL, cx - m - 25, 12, 25, 25);
  // Buttons are laid out right to left from the close box. With cx = 1366, the export button sits
  // at x 1233, settings at 1131, history at 1029, report view at 927 and graph view at 825.
  int x = cx - m - 25 - 12;
  for (int id : {kExport, kHwiSetting, kHistory, kReportView, kGraphView}) {
    const int w = id == kExport ? 84 : 96;
    x -= w;
    place(id, x, 12, w, 26);
    // The history view's back button takes the report-view button's place, since the two are never
    // shown together.
    if (id == kReportView) place(kHistoryBack, x, 12, w, 26);
    x -= 6;
  }
  // Group row under the band.
  place(kGroupLabel, m, 66, 50, 20);
  place(kGroup, m + 54, 62, 200, 26);
  place(kChangeReport, m + 280, 66, 180, 20);
  place(kLowSpace, m + 480, 65, 220, 20);
  place(kFaq, cx - m - 60, 66, 60, 20);
  place(kFaqStatic, cx - m - 60, 66, 60, 20);
  const int top = 96, noteH = 96;
  // The inventory list leaves room for the note band; the history list covers the band's area as
  // well.
  place(kList, m, top, cx - 2 * m, cy - top - noteH - m);
  place(kHistoryList, m, top, cx - 2 * m, cy - top - m);
  // Note band under the list.
  const int ny = cy - noteH - m + 8;
  place(kNoteLabel, m, ny, 60, 18);
  place(kNotePc, m + 64, ny, 300, 18);
  place(kNoteTime, m + 370, ny, 200, 18);
  place(kNote, m, ny + 22, cx - 2 * m - 100, noteH - 34);
  place(kSaveNote, cx - m - 90, ny + 22, 90, 26);
  // Graph view: four quarters, each its buttons, chart and statistics list.
  const int gw = (cx - 3 * m) / 2, gh = (cy - top - 2 * m) / 2;
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row: 0 is top left, 1 top right, 2 bottom left and 3
    // bottom right.
    const int gx = m + (i % 2) * (gw + m), gy = top + (i / 2) * (gh + m);
    place(kChartButtons[i][1], gx + gw - 96, gy, 96, 22);
    place(kChartButtons[i][0], gx + gw - 196, gy, 96, 22);
    const int listW = std::min(260, gw / 2);
    if (CPieChartWnd* chart = Chart(i); chart->m_hWnd) {
      const int cw = gw - listW - 6, ch = gh - 26;
      chart->MoveWindow(gx, gy + 26, cw, ch);
      // The disc on the left half under the title, the legend beside it
      // (clear of the legend's scroll bar on the right edge).
      const int side = std::max(100, std::min(cw / 2 - 30, ch - 90));
      chart->m_rcPie = CRect(20, 60, 20 + side, 60 + side);
      chart->m_rcLegend = CRect(cw / 2 + 10, 50, cw - 45, ch - 15);
      chart->RecalcLayout();
    }
    place(kStatsLists[i], gx + gw - listW, gy + 26, listW, gh - 26);
  }
}

// ---- loader

void CHWInventory::SetLoading(BOOL loading) {
  // Disables or re-enables every control that would act on a half-loaded list.
  m_bLoading = loading;
  for (int id : kBusyControls)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!loading);
}

std::string CHWInventory::GroupText() const {
  // With no selection, the text is empty.
  const int sel = m_cmbGroup.GetCurSel();
  CString text;
  if (sel >= 0) m_cmbGroup.GetLBText(sel, text);
  return static_cast<const char*>(text);
}

// Before the first start there is no stop flag, and only the join runs.
void CHWInventory::StopLoader() {
  if (m_stop) m_stop->store(true);
  m_worker.Join();
}

void CHWInventory::StartLoader() {
  StopLoader();
  // The generation is raised before the new run, so results that earlier runs already posted are
  // dropped in OnLoadDone.
  ++m_nGeneration;
  m_lstInventory.DeleteAllItems();
  for (int i = 0; i < 4; ++i) {
    if (Chart(i)->m_hWnd) {
      Chart(i)->RemoveAllSlices();
      Chart(i)->Invalidate();
    }
    StatsList(i)->DeleteAllItems();
  }
  m_totals = InventoryTotals{};
  m_stats = InventoryStats{};
  SetLoading(TRUE);
  // The result and stop flag are shared with the worker. The worker also gets copies of the alive
  // flag, the list and the generation, so nothing it uses depends on the dialog's members.
  auto result = std::make_shared<LoadResult>(GroupText());
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_stop = stop;
  CListCtrl* list = &m_lstInventory;
  std::shared_ptr<bool> alive = m_alive;
  CHWInventory* self = this;
  const int generation = m_nGeneration;
  const bool started = m_worker.Start([=](corvane::WorkerContext&) -> DWORD {
    result->complete = result->loader.Load(*list, stop.get());
    // The lists and charts belong to the page's thread.
    corvane::ui::PostToGuiThread([=] {
      if (*alive) self->OnLoadDone(generation, result);
    });
    return 0;
  });
  // When the thread cannot start, the busy state is lifted at once, so the page does not stay
  // locked.
  if (!started) {
    WriteLog("Inventory: the loader could not start");
    SetLoading(FALSE);
  }
}

void CHWInventory::OnLoadDone(int generation, const std::shared_ptr<LoadResult>& result) {
  if (generation != m_nGeneration) return;  // a replaced run
  // The worker has already posted and is returning, so this join finishes the thread before
  // another run starts.
  m_worker.Join();
  // A stopped or failed run publishes no statistics; the charts stay empty.
  if (result->complete) {
    m_stats = result->loader.Stats();
    m_totals = result->loader.Totals();
    ShowLoadResults();
  }
  SetLoading(FALSE);
}

// Pumps pending events in 5 ms steps so the posted OnLoadDone can run and clear m_bLoading.
// Returns FALSE when the time runs out first.
BOOL CHWInventory::WaitForLoad(DWORD ms) {
  // Real time: tests may pin the program's clock.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (m_bLoading) {
    if (std::chrono::steady_clock::now() >= end) return FALSE;
    corvane::ui::ProcessPendingEvents(5);
  }
  return TRUE;
}

void CHWInventory::ShowLoadResults() {
  for (int i = 0; i < 4; ++i) {
    // A section that the loader did not produce leaves its chart and list empty.
    const InventorySection* section = m_stats.Find(kChartSections[i]);
    CPieChartWnd* chart = Chart(i);
    CListCtrl* list = StatsList(i);
    if (chart->m_hWnd) chart->RemoveAllSlices();
    list->DeleteAllItems();
    if (!section) continue;
    int sr = 0;
    for (const auto& [bucket, count] : section->entries) {
      if (count < 1) continue;
      if (chart->m_hWnd) {
        // Slice colours are random on every fill, with each channel from 0 to 254 and the alpha
        // fully opaque.
        const int b = rand() % 255, g = rand() % 255, r = rand() % 255;
        const ARGB colour = 0xFF000000u | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
        chart->AddSlice(bucket.c_str(), bucket.c_str(), colour, count);
      }
      char number[16], value[16];
      snprintf(number, sizeof number, "%d", ++sr);
      snprintf(value, sizeof value, "%d", count);
      const int row = list->InsertItem(list->GetItemCount(), number);
      list->SetItemText(row, 1, bucket.c_str());
      list->SetItemText(row, 2, value);
    }
    if (chart->m_hWnd) {
      chart->RecalcLayout();
      chart->Invalidate();
    }
  }
}

// Runs the load on this thread with no stop flag. The export and mail run whether or not the load
// reported completion. Resetting the mail mode makes the next opening interactive.
void CHWInventory::RunHeadless() {
  LoadResult result(GroupText());
  result.complete = result.loader.Load(m_lstInventory);
  m_stats = result.loader.Stats();
  m_totals = result.loader.Totals();
  ShowLoadResults();
  WriteInventoryReport(m_lstInventory, GroupText().c_str(), true);
  SendInventoryReportMail(g_pMainDlg->m_nInventoryMailMode, m_totals);
  g_pMainDlg->m_nInventoryMailMode = 0;
  EndDialog(0);
}

// Every closing path stops and joins the loader before the window goes away.
void CHWInventory::OnOK() {
  StopLoader();
  CDialog::OnOK();
}

void CHWInventory::OnCancel() {
  StopLoader();
  CDialog::OnCancel();
}

void CHWInventory::OnDestroy() {
  StopLoader();
  CDialog::OnDestroy();
}

// ---- group

void CHWInventory::SaveGroup() {
  // A failed write is only logged; the group change goes ahead.
  const std::string ini = std::string(g_pMainDlg->m_szDataFolder) + "\\PollingSet.ini";
  if (!WritePrivateProfileStringA("HWIGroup", "LastSelGroup", GroupText().c_str(), ini.c_str()))
    WriteLog(("Error in writing :" + ini).c_str());
}

void CHWInventory::OnGroupChange() {
  const int sel = m_cmbGroup.GetCurSel();
  // Ignored while loading. Reselecting the same group reloads only when a filter is active, which
  // brings back the full list.
  if (m_bLoading || (sel == m_nLastGroupSel && !m_bFiltered)) return;
  SaveGroup();
  m_lstInventory.SetFocus();
  m_bFiltered = FALSE;
  StartLoader();
  RefreshNote();
  // The new selection is recorded only after the reload has started.
  m_nLastGroupSel = sel;
}

// ---- views

void CHWInventory::ShowPage(Page page) {
  const char* title = page == Page::History ? "Password Changed History" : kPageCaption;
  SetWindowText(title);
  SetDlgItemText(kTitle, title);
  auto show = [&](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  const int listAndNote[] = {kList, kNoteLabel, kNote, kSaveNote, kNotePc, kNoteTime};
  // The report page shows every inventory control. The graph page shows those outside the list and
  // note band. The history page hides them all.
  for (int id : kInventoryControls)
    show(id, page == Page::Report ||
                 (page == Page::Graph && std::find(std::begin(listAndNote), std::end(listAndNote), id) ==
                                             std::end(listAndNote)));
  for (int i = 0; i < 4; ++i) {
    if (Chart(i)->m_hWnd) Chart(i)->ShowWindow(page == Page::Graph ? SW_SHOW : SW_HIDE);
    show(kStatsLists[i], page == Page::Graph);
    for (int id : kChartButtons[i]) show(id, page == Page::Graph);
  }
  for (int id : {kHistoryList, kHistoryBack}) show(id, page == Page::History);
}

// Within a quarter, the chart and its statistics list take turns being visible.
void CHWInventory::ShowChart(int index, bool graph) {
  if (Chart(index)->m_hWnd) Chart(index)->ShowWindow(graph ? SW_SHOW : SW_HIDE);
  StatsList(index)->ShowWindow(graph ? SW_HIDE : SW_SHOW);
}

// Button [i][0] shows quarter i's chart and [i][1] shows its list.
void CHWInventory::OnChartButton(UINT id) {
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k)
      if (kChartButtons[i][k] == static_cast<int>(id)) ShowChart(i, k == 0);
}

void CHWInventory::ShowHistoryView() {
  // While loading, nothing changes. Without a "master.pwd" file the history page is shown with an
  // empty list.
  if (m_bLoading) return;
  ShowPage(Page::History);
  m_lstHistory.DeleteAllItems();
  const std::string path = std::string(g_pMainDlg->m_szDataFolder) + "\\master.pwd";
  FILE* f = corvane::WinFopen(path.c_str(), "rt");
  if (!f) return;
  // Whole lines, however long.
  std::string line;
  int sr = 0;
  auto addRow = [&] {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) return;
    PasswordHistoryEntry e = ParsePasswordHistoryLine(line);
    std::vector<char> plain(e.password.begin(), e.password.end());
    plain.push_back('\0');
    std::vector<char> work(plain.size(), '\0');
    // The password is unscrambled for display, and the list shows the text read back from plain.
    CCrypto().ScrambleString(plain.data(), work.data());
    char number[16];
    snprintf(number, sizeof number, "%d", ++sr);
    // Cells follow kHistoryColumns, with an empty cell for the hidden "Focus" column.
    const std::string cells[] = {number, e.date, e.keyNo, e.pcName, e.user, e.ip, plain.data(), "", e.comment};
    m_lstHistory.InsertItemTexts(m_lstHistory.GetItemCount(), cells, static_cast<int>(std::size(cells)));
  };
  char buf[512];
  // Pieces of up to 511 bytes are joined until a newline, so long lines stay whole. A last line
  // without a newline is added after the loop, and empty lines are skipped.
  while (fgets(buf, sizeof buf, f)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      addRow();
      line.clear();
    }
  }
  addRow();
  fclose(f);
}

// ---- sort and filters

void CHWInventory::SortInventory(int col) {
  // Each click sorts by that column's current direction, shows it in the header arrow and then
  // flips it for the next click.
  if (m_bLoading || !IsSortableInventoryColumn(col)) return;
  m_nSortColumn = col;
  SortInventoryRows(m_lstInventory, col, m_bSortFlag[col]);
  SetHeaderSortArrow(m_bSortFlag[col], &m_lstInventory, col);
  m_bSortFlag[col] = !m_bSortFlag[col];
}

void CHWInventory::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (nm) SortInventory(nm->iSubItem);
}

// Maps the double-clicked statistics list to its filter kind and filters by the bucket in the
// marked row. It then marks the list as filtered, so reselecting the same group reloads the full
// list, and switches to the report view.
void CHWInventory::ApplyFilter(int listId) {
  if (m_bLoading) return;
  const struct {
    int id;
    InventoryFilter by;
  } kFilters[] = {{kProcList, InventoryFilter::Processor},
                  {kOsList, InventoryFilter::Os},
                  {kRamList, InventoryFilter::Ram},
                  {kStorageList, InventoryFilter::Storage}};
  for (const auto& f : kFilters) {
    if (f.id != listId) continue;
    CListCtrl* list = static_cast<CListCtrl*>(GetDlgItem(listId));
    const int mark = list ? list->GetSelectionMark() : -1;
    // A missing list gives a mark of -1, which returns before the list is used.
    if (mark < 0 || mark >= list->GetItemCount()) return;
    FilterInventoryRows(m_lstInventory, f.by, Cell(*list, mark, 1), m_stats);
    RefreshNote();
    m_bFiltered = TRUE;
    ShowReportView();
  }
}

void CHWInventory::OnStatsDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (pNMHDR) ApplyFilter(static_cast<int>(pNMHDR->idFrom));
}

// ---- notes

void CHWInventory::ShowNote(int row) {
  // The note band always names the row's host. A host that cannot name a file shows an empty note
  // and time.
  if (row < 0 || row >= m_lstInventory.GetItemCount()) return;
  const std::string host = Cell(m_lstInventory, row, 1);
  SetDlgItemText(kNotePc, host.c_str());
  std::string note, time;
  if (IsUsableHostFileName(host)) {
    const std::string ini = HostNoteIni(host);
    // Notes are read up to 511 characters and stamps up to 63, matching what OnSaveNote writes.
    note = Profile("COMMENT", "NOTE", "", 511, ini);
    time = Profile("COMMENT", "NOTE_TIME", "", 63, ini);
  }
  SetDlgItemText(kNote, note.c_str());
  SetDlgItemText(kNoteTime, time.c_str());
}

void CHWInventory::RefreshNote() {
  // Save writes to the marked row: the band never names a PC that is gone.
  const int mark = m_lstInventory.GetSelectionMark();
  CString shown;
  GetDlgItemText(kNotePc, shown);
  if (mark >= 0 && mark < m_lstInventory.GetItemCount()) {
    // The band is reloaded only when the marked row's host differs from the one shown; with no
    // marked row, the band is cleared.
    if (Cell(m_lstInventory, mark, 1) != static_cast<const char*>(shown)) ShowNote(mark);
    return;
  }
  for (int id : {kNotePc, kNote, kNoteTime}) SetDlgItemText(id, "");
}

void CHWInventory::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  ShowNote(m_lstInventory.GetSelectionMark());
}

void CHWInventory::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  // Acts only when a row becomes selected, not on deselection or on other state changes.
  if (nm && (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
    ShowNote(nm->iItem);
}

void CHWInventory::OnSaveNote() {
  if (m_bLoading) return;
  const int row = m_lstInventory.GetSelectionMark();
  if (row < 0 || row >= m_lstInventory.GetItemCount()) {
    HubMessageBox(1, 1, "Please select the PC for which you want to add note");
    return;
  }
  std::string note;
  char line[512];
  // Edit lines are appended one after another until 511 characters are reached.
  for (int i = 0, n = m_edtNote.GetLineCount(); i < n && note.size() < 511; ++i) {
    const int got = m_edtNote.GetLine(i, line, 511);
    // The returned length is clamped to 0 to 511 before appending.
    note.append(line, std::max(0, std::min(got, 511)));
  }
  if (note.size() > 511) note.resize(511);
  if (note.empty()) {
    HubMessageBox(1, 1, "Please enter note");
    return;
  }
  const std::string host = Cell(m_lstInventory, row, 1);
  char text[600];
  if (!IsUsableHostFileName(host)) {
    WriteLog(("Inventory: no note file for host :" + host).c_str());
    snprintf(text, sizeof text, "Note cannot be saved for PC - %s", host.c_str());
    HubMessageBox(1, 1, text);
    return;
  }
  const std::string stamp = NowStamp();
  const std::string ini = HostNoteIni(host);
  const std::pair<const char*, const char*> keys[] = {{"NOTE", note.c_str()}, {"NOTE_TIME", stamp.c_str()}};
  // NOTE and NOTE_TIME are written together in one call to the host's file.
  if (!corvane::WritePrivateProfileKeys(ini.c_str(), "COMMENT", keys, 2)) {
    WriteLog(("Error in writing :" + ini).c_str());
    // The note would vanish with the dialog: say it was not kept.
    snprintf(text, sizeof text, "Note cannot be saved for PC - %s", host.c_str());
    HubMessageBox(1, 1, text);
    return;
  }
  // Image 0 and the flag "1" in column 18 mark the row as noted, which is the same flag that
  // sorting and the row menu read.
  m_lstInventory.SetItem(row, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
  m_lstInventory.SetItemText(row, 18, "1");
  SetDlgItemText(kNoteTime, stamp.c_str());
  snprintf(text, sizeof text, "Note saved for PC - %s", host.c_str());
  HubMessageBox(11, 1, text);
}

void CHWInventory::OnRemoveNote() {
  const int row = m_lstInventory.GetSelectionMark();
  if (m_bLoading || row < 0 || row >= m_lstInventory.GetItemCount()) return;
  // Only a Yes answer goes on to delete the note.
  if (HubMessageBox(6, 3, "Do you want to remove note?") != IDYES) return;
  const std::string host = Cell(m_lstInventory, row, 1);
  if (!IsUsableHostFileName(host)) {
    WriteLog(("Inventory: no note file for host :" + host).c_str());
    return;
  }
  const std::string ini = HostNoteIni(host);
  // A null value deletes the key.
  if (!WritePrivateProfileStringA("COMMENT", "NOTE", nullptr, ini.c_str()) ||
      !WritePrivateProfileStringA("COMMENT", "NOTE_TIME", nullptr, ini.c_str())) {
    // The note is still there: the row keeps showing it.
    WriteLog(("Error in writing :" + ini).c_str());
    return;
  }
  SetDlgItemText(kNote, "");
  SetDlgItemText(kNoteTime, "");
  // Image 1 and the flag "0" return the row to the no-note state.
  m_lstInventory.SetItem(row, 0, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
  m_lstInventory.SetItemText(row, 18, "0");
}

// ---- row menu and launchers

void CHWInventory::OnListRClick(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const int mark = m_lstInventory.GetSelectionMark();
  if (m_bLoading || mark < 0 || mark >= m_lstInventory.GetItemCount()) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_MENU_INVENTORY)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  const UINT ids[] = {ID_REMOVE_NOTE, ID_SHOW_HARDWARE_CHANGE, ID_DISK_DRIVE_INFORMATION, ID_PASSWORD_MANAGEMENT,
                      ID_SET_COMMON_USER_PASSWORD};
  // The pictures live until the menu is gone.
  CBitmap pictures[std::size(ids)];
  // An item with no bitmap resource, or whose bitmap fails to load, stays without a picture.
  for (size_t i = 0; i < std::size(ids); ++i) {
    const int bitmap = corvane::ui::MenuItemBitmapResource(IDR_MENU_INVENTORY, ids[i]);
    if (bitmap && pictures[i].LoadBitmap(bitmap))
      popup->SetMenuItemBitmaps(ids[i], MF_BYCOMMAND, &pictures[i], &pictures[i]);
  }
  // "Remove note" is offered only for noted rows. "Show hardware change" is dropped when column 3
  // is "-".
  if (Cell(m_lstInventory, mark, 18) == "0") popup->RemoveMenu(ID_REMOVE_NOTE, MF_BYCOMMAND);
  if (Cell(m_lstInventory, mark, 3) == "-") popup->RemoveMenu(ID_SHOW_HARDWARE_CHANGE, MF_BYCOMMAND);
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  // The chosen command goes to the matching ON_COMMAND handler.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CHWInventory::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // Pre-paint asks for per-item notifications. Each row whose column 20 is "Yes", which
  // OnPasswordManagement sets, then gets the password background.
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    if (Cell(m_lstInventory, static_cast<int>(cd->nmcd.dwItemSpec), 20) == "Yes") cd->clrTextBk = kPasswordRowBack;
    *pResult = CDRF_NEWFONT;
  }
}

void CHWInventory::OpenChangeReportTool(const char* params) {
  // The tool is taken from the install folder; params may be null.
  const std::string tool = InstallFolderFile("VEVIDAri.exe");
  ShellExecuteA(nullptr, "open", tool.c_str(), params, nullptr, SW_SHOWNORMAL);
}

void CHWInventory::OnChangeReport() {
  if (m_bLoading) return;
  // The current group is written to "PollingSet.ini" before the tool starts.
  SaveGroup();
  OpenChangeReportTool(nullptr);
}

void CHWInventory::OnShowHardwareChange() {
  const int row = m_lstInventory.GetSelectionMark();
  if (m_bLoading || row < 0 || row >= m_lstInventory.GetItemCount()) return;
  // The agent's PC name reaches the tool as one argument.
  OpenChangeReportTool(QuoteArgument(Cell(m_lstInventory, row, 1)).c_str());
}

void CHWInventory::OnDiskDriveInformation() {
  const int row = m_lstInventory.GetSelectionMark();
  if (m_bLoading || row < 0 || row >= m_lstInventory.GetItemCount()) return;
  // Passes the name from column 1 and the IP from column 2. A FALSE result, meaning no key number,
  // goes unreported.
  ShowDiskInfoForPcName(Cell(m_lstInventory, row, 1).c_str(), Cell(m_lstInventory, row, 2).c_str());
}

void CHWInventory::OnHwiSetting() {
  if (m_bLoading) return;
  SaveGroup();
  CTrackHW dlg;
  dlg.DoModal();
}

void CHWInventory::OnPasswordManagement() {
  const int row = m_lstInventory.GetSelectionMark();
  if (m_bLoading || row < 0 || row >= m_lstInventory.GetItemCount()) return;
  PasswordManagement dlg;
  // Passes the key number from column 19, the IP from column 2 and the name from column 1. The row
  // is marked "Yes" in column 20 once the dialog closes, whatever its outcome.
  snprintf(dlg.m_szKeyNo, sizeof dlg.m_szKeyNo, "%s", Cell(m_lstInventory, row, 19).c_str());
  snprintf(dlg.m_szIp, sizeof dlg.m_szIp, "%s", Cell(m_lstInventory, row, 2).c_str());
  snprintf(dlg.m_szPcName, sizeof dlg.m_szPcName, "%s", Cell(m_lstInventory, row, 1).c_str());
  dlg.DoModal();
  m_lstInventory.SetItemText(row, 20, "Yes");
}

void CHWInventory::OnCommonUserPassword() {
  if (m_bLoading) return;
  CCommonPassword dlg;
  // Each PC is passed as "key$#$ip$#$name", using the same divider as the password history.
  for (int row = 0, n = m_lstInventory.GetItemCount(); row < n; ++row)
    dlg.m_arrPcs.push_back(Cell(m_lstInventory, row, 19) + "$#$" + Cell(m_lstInventory, row, 2) + "$#$" +
                           Cell(m_lstInventory, row, 1));
  dlg.DoModal();
}

void CHWInventory::OnFaq() {
  if (m_bLoading) return;
  const std::string address = std::string(kProductHelpLink) + kFaqAddress;
  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CHWInventory::OnLowSpace() {
  const std::string ini = std::string(g_pMainDlg->m_szDataFolder) + "\\TQLowSpace.ini";
  // The checkbox state is stored right away as "1" or "0"; a failed write is only logged.
  if (!WritePrivateProfileStringA("LDS", "LDSPOPup", m_chkLowSpace.GetCheck() == BST_CHECKED ? "1" : "0", ini.c_str()))
    WriteLog(("Error in writing :" + ini).c_str());
}

void CHWInventory::OnExport() {
  if (m_bLoading) return;
  // Success is announced only when the whole file was put in place.
  if (WriteInventoryReport(m_lstInventory, GroupText().c_str(), false))
    HubMessageBox(11, 1, "Report saved on desktop.");
}

// ---- look

void CHWInventory::OnPaint() {
  CPaintDC dc(this);
  // When the skin did not load, nothing is drawn over the default background.
  if (!m_bmpSkin.GetSafeHandle()) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&m_bmpSkin);
  CRect rc;
  GetClientRect(&rc);
  dc.StretchBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, kSkinWidth, kSkinHeight, SRCCOPY);
  mem.SelectObject(old);
}

HBRUSH CHWInventory::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // Static and button texts are drawn transparently over a hollow brush so the skin shows through.
  // The dialog itself gets the white brush created in OnInitDialog and deleted in the destructor.
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_BTN) {
    // Texts stand on the skin.
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (id == kChangeReport || id == kFaq || id == kFaqStatic) dc->SetTextColor(kLinkText);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  }
  if (ctlColor == CTLCOLOR_DLG) return m_hbrWhite;
  return brush;
}

BOOL CHWInventory::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  const int id = wnd && wnd != this ? wnd->GetDlgCtrlID() : 0;
  // The hand cursor is shown over the link texts and the export button, but only when the main
  // dialog has one loaded.
  if ((id == kChangeReport || id == kFaq || id == kExport) && g_pMainDlg && g_pMainDlg->m_hHandCursor) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}

void RunHardwareInventoryPage() {
  CHWInventory dlg;
  dlg.DoModal();
}
