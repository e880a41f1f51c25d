/*
 * Shows the process list of one remote PC, read from the answer file that the agent writes for
 * this PC's key. OnInitDialog sends a list order at once, repeats it every 20 s on kListTimer, and
 * checks the answer's size and write time every 4 s on kWatchTimer. When either changes, LoadList
 * rebuilds the rows, re-applies the last sort, reselects the remembered PID and rewrites the
 * blocked-process file that CBlockedProcesses reads. Right-click, the Delete key and the column
 * headers lead to kill orders, file properties and sorting.
 */
#include "remote/taskmgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/listhelpers.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "remote/fileprops.h"
#include "remote/waiter.h"
#include "resources/menus.h"
#include "ui/resload.h"

// Direction the next click on each column sorts in (true = ascending). SortByColumn inverts the
// entry after each click, so clicks on one column alternate; being global, it keeps that state
// from one opening of the dialog to the next.
bool g_bTaskSortAscending[kProcessColumns] = {true, true, true, true, true, true,
                                              true, true, true, true, true};

namespace {

// Milliseconds LoadList waits before it reads the answer.
constexpr DWORD kSettleMs = 2000;
// An answer younger than this many seconds shows "[Online]", an older one "[Offline]".
constexpr ULONGLONG kOnlineSeconds = 120;
// COLORREF values are laid out 0x00BBGGRR.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kOnline = 0x008000;
constexpr COLORREF kOffline = 0x6464FF;
constexpr COLORREF kLink = 0xFF0000;

// Titles and pixel widths by column index. The Type column has width 0, so it stays hidden but
// OffersEndProcess can still read it.
const struct {
  const char* title;
  int width;
} kColumns[kProcessColumns] = {
    {"Image Name", 140},   {"PID", 70},          {"User Name", 110},   {"Process Path", 270},
    {"Command Line", 150}, {"Memory Usage", 110}, {"Company Name", 125}, {"Description", 120},
    {"Type", 0},           {"Date Modified", 110}, {"Date Created", 110},
};

// Joins the two 32-bit halves into one count of 100 ns units.
ULONGLONG Ticks(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Current UTC time in the same 100 ns units as a file's write time, so subtracting the two gives
// the answer's age.
ULONGLONG NowTicks() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  return Ticks(ft);
}

// LoadList writes this file and CBlockedProcesses reads it.
std::string BlockedFile() { return std::string(g_pMainDlg->m_szDataFolder) + "\\BlockedProcesses.txt"; }

// Number from the leading digits that atoll reads, so "4120 K" gives 4120 and text without leading
// digits gives 0.
long long LeadingNumber(const std::string& s) { return atoll(s.c_str()); }

// Last-write time and size of the answer, opened with all sharing allowed
// (the agent may be writing it); FALSE when it cannot be opened.
bool LookAtAnswer(const std::string& path, FILETIME* write, ULONGLONG* size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  GetFileTime(file, nullptr, nullptr, write);
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  *size = (static_cast<ULONGLONG>(high) << 32) | low;
  return true;
}

}  // namespace

// ---- blocked processes

void CBlockedProcesses::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_lstProcesses);
}

BOOL CBlockedProcesses::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstProcesses.InsertColumn(0, "Process", LVCFMT_LEFT, 130);
  std::string text;
  // A missing or unreadable file leaves the list empty.
  if (ReadWholeFile(BlockedFile().c_str(), &text)) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      m_lstProcesses.InsertItem(m_lstProcesses.GetItemCount(), line.c_str());
      // Moves past the newline. After a last line with no newline, pos becomes size + 1 and the
      // loop stops.
      pos = end + 1;
    }
  }
  return TRUE;
}

HBRUSH CBlockedProcesses::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // Only the dialog background is painted white; controls keep the default brush.
  return ctlColor == CTLCOLOR_DLG ? g_pMainDlg->m_hbrWhite : brush;
}

// ---- task manager

CTaskManager::CTaskManager(const CRemotePc& pc, CWnd* pParent) : CDialog(IDD, pParent), m_pc(pc) {}

BEGIN_MESSAGE_MAP(CTaskManager, CDialog)
  ON_NOTIFY(LVN_COLUMNCLICK, CTaskManager::kList, OnColumnClick)
  ON_NOTIFY(NM_CLICK, CTaskManager::kList, OnListClick)
  ON_NOTIFY(NM_RCLICK, CTaskManager::kList, OnListRClick)
  ON_NOTIFY(LVN_ITEMCHANGED, CTaskManager::kList, OnItemChanged)
  ON_STN_CLICKED(CTaskManager::kBlocked, OnBlockedClick)
  ON_COMMAND(corvane::res::ID_PROCESS_END, OnMenuEndProcess)
  ON_COMMAND(corvane::res::ID_PROCESS_PROPERTIES, OnMenuProperties)
END_MESSAGE_MAP()

void CTaskManager::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_lstProcesses);
}

std::string CTaskManager::AnswerPath() const {
  char path[1024];
  // Answer file of the process-list request for this PC's key, built into a 1024-byte buffer.
  FormatAnswerFile(RemoteRequest::ProcessList, m_pc.keyNo, path, sizeof path);
  return path;
}

// Text of one list cell as a std::string, so callers can compare and concatenate it.
std::string CTaskManager::Cell(int row, int col) const {
  return static_cast<const char*>(m_lstProcesses.GetItemText(row, col));
}

BOOL CTaskManager::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstProcesses.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  for (int c = 0; c < kProcessColumns; ++c)
    m_lstProcesses.InsertColumn(c, kColumns[c].title, LVCFMT_LEFT, kColumns[c].width);
  // Removes the previous PC's blocked list, so the Blocked dialog shows nothing stale before the
  // first LoadList writes it.
  DeleteFileA(BlockedFile().c_str());
  char title[160];
  snprintf(title, sizeof title, "Task Manager : %s (%s)", m_pc.host, m_pc.ip);
  SetWindowText(title);
  if (HICON icon = corvane::ui::LoadIconById(266)) SetIcon(icon, FALSE);
  // Orders a fresh list now; kListTimer repeats the order every 20 s, and kWatchTimer notices the
  // new answer when it lands.
  ClientFileRequest(m_pc, RemoteRequest::ProcessList, "LIST$$-1L");
  SetTimer(kListTimer, 20000);
  SetTimer(kWatchTimer, 4000);
  // Loads whatever answer already exists, which may be older than the order just sent.
  LoadList();
  SetHeaderSortArrow(FALSE, &m_lstProcesses, 5);
  return TRUE;
}

void CTaskManager::OnTimer(UINT_PTR id) {
  if (id == kListTimer) ClientFileRequest(m_pc, RemoteRequest::ProcessList, "LIST$$-1L");
  else if (id == kWatchTimer) Watch();
  else CDialog::OnTimer(id);
}

void CTaskManager::ShowAge(const SYSTEMTIME& t, ULONGLONG ageSeconds) {
  char text[96];
  // Day first, then month. For example, an answer written 90 s ago gives "... [Online]" because 90
  // < 120; OnCtlColor picks the text colour by looking for that tag.
  snprintf(text, sizeof text, "%02d/%02d/%d %02d:%02d:%02d %s", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
           t.wSecond, ageSeconds < kOnlineSeconds ? "[Online]" : "[Offline]");
  SetDlgItemText(kAge, text);
}

void CTaskManager::LoadList() {
  WriteLog("In Load Tasks");
  const std::string path = AnswerPath();
  // Goes through the remote waiter, so a test can skip the pause. With the real waiter, this call
  // blocks the dialog for kSettleMs.
  RemoteWait(kSettleMs);
  FILETIME write = {};
  // Also stores the size into m_nLastSize, so the next Watch compares against this load and does
  // not reload the same answer.
  if (!LookAtAnswer(path, &write, &m_nLastSize)) {
    WriteLog("file not available");
    return;
  }
  m_nLastWrite = Ticks(write);

  std::string text;
  ReadWholeFile(path.c_str(), &text);
  m_lstProcesses.DeleteAllItems();
  FILETIME local;
  SYSTEMTIME st;
  FileTimeToLocalFileTime(&write, &local);
  FileTimeToSystemTime(&local, &st);
  const ULONGLONG now = NowTicks();
  // Age in seconds, because 10,000,000 ticks make one second. If the local clock is behind the
  // file's time, the age is taken as 0 rather than letting the unsigned subtraction wrap.
  ShowAge(st, now > Ticks(write) ? (now - Ticks(write)) / 10000000ULL : 0);

  ProcessList list;
  ParseProcessList(text, &list);
  for (const ProcessRow& r : list.rows) {
    CString cells[kProcessColumns];
    for (int c = 0; c < kProcessColumns; ++c) cells[c] = r.cells[c].c_str();
    // Cell 0 becomes the item; the other columns are set as subitems starting at index 1.
    const int row = m_lstProcesses.InsertItem(m_lstProcesses.GetItemCount(), cells[0]);
    m_lstProcesses.SetRowTexts(row, cells + 1, kProcessColumns - 1, 1);
  }
  // The whole file is rewritten on each load ("wt"), so it always matches the latest answer.
  if (FILE* out = corvane::WinFopen(BlockedFile().c_str(), "wt")) {
    for (const std::string& name : list.blocked) fprintf(out, "%s\n", name.c_str());
    fclose(out);
  }
  if (list.badTail) WriteLog("Wrong prl file format");
  char line[64];
  snprintf(line, sizeof line, "Processess : %d", m_lstProcesses.GetItemCount());
  SetDlgItemText(kCount, line);
  snprintf(line, sizeof line, "Blocked Processes : %d", static_cast<int>(list.blocked.size()));
  SetDlgItemText(kBlocked, line);
  // Re-applies the user's last sort with flip = false, which keeps its direction instead of
  // inverting it.
  if (m_bSorted) SortByColumn(m_nSortColumn, false);
  // Selects the first row whose PID matches the remembered one, case-insensitively, so the user's
  // pick survives a reload. Nothing is selected when no PID is remembered or the process is gone.
  for (int row = 0; row < m_lstProcesses.GetItemCount(); ++row) {
    if (!m_strPid.empty() && _stricmp(Cell(row, kColPid).c_str(), m_strPid.c_str()) == 0) {
      m_lstProcesses.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_lstProcesses.SetSelectionMark(row);
      m_lstProcesses.EnsureVisible(row, FALSE);
      break;
    }
  }
}

void CTaskManager::Watch() {
  const std::string path = AnswerPath();
  FILETIME write = {};
  ULONGLONG size = 0;
  if (!LookAtAnswer(path, &write, &size)) {
    WriteLog("prl Watch failed");
    return;
  }
  FILETIME local;
  SYSTEMTIME st = {};
  FileTimeToLocalFileTime(&write, &local);
  // Rejects a time that will not convert or whose year falls outside 1970 to 3000, before it
  // reaches the age text.
  if (!FileTimeToSystemTime(&local, &st) || st.wYear < 1970 || st.wYear > 3000) {
    WriteLog("prl file date invalid");
    return;
  }
  const ULONGLONG now = NowTicks();
  ShowAge(st, now > Ticks(write) ? (now - Ticks(write)) / 10000000ULL : 0);
  // A rewrite of the same size is still news: the time tells.
  if (size != m_nLastSize || Ticks(write) != m_nLastWrite) {
    WriteLog("prl modified");
    LoadList();
  }
  // The baseline moves on every successful tick, after any reload.
  m_nLastSize = size;
  m_nLastWrite = Ticks(write);
}

void CTaskManager::SortByColumn(int col, bool flip) {
  // Out-of-range columns are ignored, which also covers a -1 subitem.
  if (col < 0 || col >= kProcessColumns) return;
  // flip = true is a header click and uses the column's stored direction; flip = false re-applies
  // the last direction. For example, with column 1 still stored as true, a first click sorts
  // ascending and stores false, so the next click sorts descending.
  const bool ascending = flip ? g_bTaskSortAscending[col] : m_bLastAscending;
  m_lstProcesses.EnableWindow(FALSE);
  // Copies every row's texts out, sorts the copies, then rebuilds the list from them. The control
  // is disabled while this happens.
  std::vector<std::vector<CString>> rows(m_lstProcesses.GetItemCount());
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) m_lstProcesses.GetRowTexts(r, rows[r]);
  // A row shorter than col compares as empty text.
  auto text = [col](const std::vector<CString>& r) -> const char* {
    return col < static_cast<int>(r.size()) ? static_cast<const char*>(r[col]) : "";
  };
  auto less = [&](const std::vector<CString>& a, const std::vector<CString>& b) {
    switch (col) {
      case kColPid:
      // PID and memory compare as numbers, dates through ParseDateText, and all other columns as
      // case-insensitive text.
      case kColMemory: return LeadingNumber(text(a)) < LeadingNumber(text(b));
      case kColModified:
      case kColCreated: return ParseDateText(text(a)) < ParseDateText(text(b));
      default: return _stricmp(text(a), text(b)) < 0;
    }
  };
  // stable_sort keeps rows that compare equal in their previous order. Descending swaps the
  // comparator's arguments rather than reversing the result, so that stability holds in both
  // directions.
  if (ascending) std::stable_sort(rows.begin(), rows.end(), less);
  else std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  m_lstProcesses.DeleteAllItems();
  for (const std::vector<CString>& r : rows) {
    const int row = m_lstProcesses.InsertItem(m_lstProcesses.GetItemCount(), r.empty() ? "" : static_cast<const char*>(r[0]));
    if (r.size() > 1) m_lstProcesses.SetRowTexts(row, r.data() + 1, static_cast<int>(r.size()) - 1, 1);
  }
  SetHeaderSortArrow(ascending, &m_lstProcesses, col);
  m_bSorted = true;
  m_nSortColumn = col;
  m_bLastAscending = ascending;
  // Only a click inverts the stored direction; re-applying the sort after a reload does not.
  if (flip) g_bTaskSortAscending[col] = !ascending;
  m_lstProcesses.EnableWindow(TRUE);
}

void CTaskManager::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const int col = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
  // Command Line, Description and Type never sort.
  if (col != kColCommandLine && col != kColDescription && col != kColType) SortByColumn(col);
  if (pResult) *pResult = 0;
}

void CTaskManager::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const int row = m_lstProcesses.GetSelectionMark();
  // Remembers the clicked row's PID so LoadList can reselect it after a reload.
  if (row >= 0) m_strPid = Cell(row, kColPid);
  if (pResult) *pResult = 0;
}

void CTaskManager::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // Also covers keyboard moves: any row that becomes selected updates the remembered PID.
  if (nm->iItem >= 0 && (nm->uNewState & LVIS_SELECTED)) m_strPid = Cell(nm->iItem, kColPid);
  if (pResult) *pResult = 0;
}

BOOL CTaskManager::OffersEndProcess(int row) const {
  if (row < 0 || row >= m_lstProcesses.GetItemCount()) return FALSE;
  // Any type other than CRITICAL may be ended. A CRITICAL process may be ended only when its path
  // contains the folder text checked on the next line (case-insensitive).
  if (_stricmp(Cell(row, kColType).c_str(), "CRITICAL") != 0) return TRUE;
  return StrStrIA(Cell(row, kColPath).c_str(), "\\Halvorn") != nullptr;
}

void CTaskManager::OnListRClick(NMHDR* pNMHDR, LRESULT* pResult) {
  // Set first, so every early return still reports the notification as handled.
  if (pResult) *pResult = 0;
  const int row = m_lstProcesses.GetSelectionMark();
  if (row < 0 || row >= m_lstProcesses.GetItemCount()) return;
  CMenu menu;
  if (!menu.LoadMenu(corvane::res::IDR_MENU_TASK_MANAGER)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The menu resource always has End Process; it is removed here for rows that may not be ended.
  if (!OffersEndProcess(row)) popup->RemoveMenu(corvane::res::ID_PROCESS_END, MF_BYCOMMAND);
  POINT pt;
  GetCursorPos(&pt);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CTaskManager::SendKill(const std::string& pid) {
  // For example, PID "4120" sends "KILL$4120$-1L".
  const std::string value = "KILL$" + pid + "$-1L";
  ClientFileRequest(m_pc, RemoteRequest::ProcessKill, value.c_str());
}

void CTaskManager::OnMenuEndProcess() {
  const int row = m_lstProcesses.GetSelectionMark();
  if (row < 0 || row >= m_lstProcesses.GetItemCount()) return;
  // Sends without asking. The menu only offered this item when OffersEndProcess allowed it.
  SendKill(Cell(row, kColPid));
}

void CTaskManager::OnDeleteKey() {
  const int row = m_lstProcesses.GetSelectionMark();
  if (!OffersEndProcess(row)) return;
  char question[400];
  snprintf(question, sizeof question, "Do you want to end '%s'?", Cell(row, kColImage).c_str());
  // Sends the kill only when the message box returns 6.
  if (HubMessageBox(6, 3, question) == 6) SendKill(Cell(row, kColPid));
}

void CTaskManager::OnMenuProperties() {
  const int row = m_lstProcesses.GetSelectionMark();
  if (row < 0 || row >= m_lstProcesses.GetItemCount()) return;
  const std::string path = Cell(row, kColPath);
  // ">=" leaves room for the terminator; a path as long as the buffer is refused, not cut short.
  if (path.size() >= sizeof g_szFilePropPath) {
    WriteLog("Process path too long for properties");
    HubMessageBox(3, 1, "Failed to get file properties.");
    return;
  }
  snprintf(g_szFilePropPath, sizeof g_szFilePropPath, "%s", path.c_str());
  // The properties dialog opens only when the request is answered; every other outcome shows the
  // failure message.
  if (ClientFileRequest(m_pc, RemoteRequest::ProcessProp, path.c_str()) == RequestOutcome::Answered) {
    CFileProperties dlg(m_pc, this);
    dlg.DoModal();
  } else {
    HubMessageBox(3, 1, "Failed to get file properties.");
  }
}

void CTaskManager::OnBlockedClick() {
  CBlockedProcesses dlg(this);
  dlg.DoModal();
}

BOOL CTaskManager::PreTranslateMessage(MSG* pMsg) {
  // Delete is taken only while the list has focus. Returning TRUE keeps the key from reaching the
  // list.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && CWnd::GetFocus() == &m_lstProcesses) {
    OnDeleteKey();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CTaskManager::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  HBRUSH white = g_pMainDlg->m_hbrWhite;
  // The dialog itself and null windows get id 0, which matches none of the controls below.
  const int id = wnd && wnd != this ? wnd->GetDlgCtrlID() : 0;
  if (id == kAge) {
    CString text;
    wnd->GetWindowText(text);
    // The colour follows the tag that ShowAge wrote: kOnline for "[Online]", kOffline otherwise.
    dc->SetTextColor(strstr(text, "[Online]") ? kOnline : kOffline);
    dc->SetBkColor(kWhite);
    return white;
  }
  if (id == kBlocked) {
    // The blocked count is drawn in the link colour; OnSetCursor adds the hand cursor, and a click
    // opens the Blocked dialog.
    dc->SetTextColor(kLink);
    dc->SetBkColor(kWhite);
    return white;
  }
  if (id == kCount) {
    dc->SetBkColor(kWhite);
    return white;
  }
  return ctlColor == CTLCOLOR_DLG ? white : brush;
}

BOOL CTaskManager::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Hand cursor only over the blocked-count static.
  if (wnd && wnd != this && wnd->GetDlgCtrlID() == kBlocked) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
