#include "remote/dirbrowser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/companions.h"
#include "services/hub.h"
#include "services/listhelpers.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "remote/fileprops.h"
#include "resources/menus.h"
#include "ui/clipboard.h"
#include "ui/guithread.h"
#include "ui/resload.h"

namespace {

enum Column { kDirName, kDirType, kDirSize, kDirCreated, kDirModified, kDirAttributes, kColumns };
constexpr int kParentImage = 3;  // past the list's two icons: the ".." row shows none
constexpr DWORD kSettleMs = 2000;

const char* const kWaitTexts[] = {"Please wait, fetching directory list...",
                                  "Please wait, fetching directory Properties",
                                  "Please wait, fetching file Properties..."};
const char* const kFailTexts[] = {"Failed to get directory list", "Failed to get directory properties",
                                  "Failed to get file properties"};
const RemoteRequest kModeRequests[] = {RemoteRequest::Dir, RemoteRequest::DirProp, RemoteRequest::FileProp};

// Controls a running fetch disables.
constexpr int kInputIds[] = {CDirectoryBrowser::kPathEdit, CDirectoryBrowser::kDrive, CDirectoryBrowser::kList,
                             CDirectoryBrowser::kFilterEdit, CDirectoryBrowser::kFilterButton};

const char* FindNoCase(const std::string& hay, const char* needle) { return StrStrIA(hay.c_str(), needle); }

std::string CutAtLastBackslash(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace

// ---- log fetch naming

BOOL PlanLogFetch(const char* folderText, const char* file, LogFetchPlan* plan) {
  const std::string folder(folderText ? folderText : "");
  char digit;
  std::string part;
  if (const char* qk = FindNoCase(folder, "C:\\QK")) {
    digit = '1';
    part = qk + 5;
  } else if (const char* hv = FindNoCase(folder, "\\Halvorn"); hv && !FindNoCase(folder, "Program Files")) {
    digit = '2';
    part = hv + 8;
  } else if (hv) {
    digit = '3';
    // The product folder's name runs six characters past "\Halvorn"; a
    // shorter rest leaves no folder part.
    const size_t rest = strlen(hv + 8);
    part = rest > 6 ? std::string(hv + 8 + 6) : std::string();
  } else {
    digit = '3';
    part = folder;
  }
  plan->value = std::string(1, digit) + "$" + (part.empty() ? std::string(file) : part + "\\" + file);
  std::string flat = part;
  for (char& c : flat)
    if (c == '\\' || c == '/') c = '_';
  plan->answerName = std::string(1, digit) + "$" + (flat.empty() ? "" : flat + "_") + file;
  // The name must stay one file of the fetched-log folder.
  return IsListableName(plan->answerName) && IsListableName(file) ? TRUE : FALSE;
}

// ---- dialog

CDirectoryBrowser::CDirectoryBrowser(const CRemotePc& pc, CWnd* pParent) : CDialog(IDD, pParent), m_pc(pc) {}

CDirectoryBrowser::~CDirectoryBrowser() {
  *m_alive = false;
  StopWorker();
}

BEGIN_MESSAGE_MAP(CDirectoryBrowser, CDialog)
  ON_CBN_SELCHANGE(CDirectoryBrowser::kDrive, OnDriveChange)
  ON_NOTIFY(NM_DBLCLK, CDirectoryBrowser::kList, OnListDblClk)
  ON_NOTIFY(NM_RCLICK, CDirectoryBrowser::kList, OnListRClick)
  ON_NOTIFY(LVN_COLUMNCLICK, CDirectoryBrowser::kList, OnColumnClick)
  ON_BN_CLICKED(CDirectoryBrowser::kFilterButton, OnFilterButton)
  ON_EN_SETFOCUS(CDirectoryBrowser::kFilterEdit, OnFilterSetFocus)
  ON_EN_KILLFOCUS(CDirectoryBrowser::kFilterEdit, OnFilterKillFocus)
  ON_COMMAND(corvane::res::ID_DIR_PROPERTIES, OnMenuProperties)
  ON_COMMAND(corvane::res::ID_DIR_FETCH_LOG, OnMenuFetchLog)
  ON_COMMAND(corvane::res::ID_DIR_COPY_FILE_NAME, OnMenuCopyName)
END_MESSAGE_MAP()

void CDirectoryBrowser::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kDrive, m_cmbDrive);
  DDX_Control(pDX, kList, m_lstFiles);
  DDX_Control(pDX, kPathEdit, m_editPath);
  DDX_Control(pDX, kFilterEdit, m_editFilter);
  DDX_Control(pDX, kUsedBar, m_barUsed);
  DDX_Control(pDX, kBusy, m_picBusy);
}

BOOL CDirectoryBrowser::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstFiles.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  static const struct {
    const char* title;
    int width;
  } kCols[kColumns] = {{"Name", 192}, {"Type", 0},          {"Size", 80},
                       {"Date Created", 140}, {"Date Modified", 140}, {"Attributes(RASH)", 110}};
  for (int c = 0; c < kColumns; ++c) m_lstFiles.InsertColumn(c, kCols[c].title, LVCFMT_LEFT, kCols[c].width);
  m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
  for (int id : {253, 254})
    if (HICON icon = corvane::ui::LoadIconById(id)) m_images.Add(icon);
  m_lstFiles.SetImageList(&m_images, LVSIL_SMALL);
  m_editFilter.SetWindowText(kFilterCue);
  if (m_picBusy.LoadFromResource()) m_picBusy.Draw();

  char title[256];
  snprintf(title, sizeof title, "Directory Browser : %s (%s) - %s", m_pc.host, m_pc.ip, m_pc.os);
  SetWindowText(title);
  FillDrivesFromStatus();
  m_bBusy = FALSE;
  m_nMode = 0;
  m_barUsed.SetRange(0, 100);
  GetDlgItem(kRemovable)->ShowWindow(SW_HIDE);

  if (ShowCachedListing()) {
    ShowBusy(FALSE, "");
  } else {
    m_editPath.SetWindowText("C:");
    StartFetch("C:\\");
  }
  return TRUE;
}

void CDirectoryBrowser::FillDrivesFromStatus() {
  m_cmbDrive.ResetContent();
  const char* data = g_pMainDlg->m_szDataFolder;
  char file[1100], list[1024];
  snprintf(file, sizeof file, "%s\\TQSTATUS\\%s.stat", data, m_pc.keyNo);
  GetPrivateProfileStringA("status", "drivelist", "-", list, sizeof list, file);
  auto add = [&](std::string drive) {
    while (!drive.empty() && drive.front() == ' ') drive.erase(0, 1);
    if (drive.empty() || _stricmp(drive.c_str(), "A:") == 0 || _stricmp(drive.c_str(), "B:") == 0) return;
    if (_strnicmp(drive.c_str(), "A:\\", 3) == 0 || _strnicmp(drive.c_str(), "B:\\", 3) == 0) return;
    m_cmbDrive.AddString(drive.c_str());
  };
  if (strcmp(list, "-") != 0) {
    std::string all(list);
    size_t pos = 0;
    while (pos <= all.size()) {
      size_t comma = all.find(',', pos);
      if (comma == std::string::npos) comma = all.size();
      add(all.substr(pos, comma - pos));
      pos = comma + 1;
    }
  } else {
    snprintf(file, sizeof file, "%s\\TQNEWREPORTS\\%s.hwi", data, m_pc.keyNo);
    std::vector<char> section(32768);
    GetPrivateProfileSectionA("Disk1", section.data(), static_cast<DWORD>(section.size()), file);
    for (const char* e = section.data(); *e; e += strlen(e) + 1)
      if (e[0] && e[1] == ':') add(std::string(e, 2));
  }
  if (m_cmbDrive.GetCount() > 0) m_cmbDrive.SetCurSel(0);
}

std::string CDirectoryBrowser::PathText() const {
  CString s;
  m_editPath.GetWindowText(s);
  return static_cast<const char*>(s);
}

std::string CDirectoryBrowser::RowText(int row, int col) const {
  return static_cast<const char*>(m_lstFiles.GetItemText(row, col));
}

BOOL CDirectoryBrowser::IsParentRow(int row) const {
  return row >= 0 && row < m_lstFiles.GetItemCount() && RowText(row, kDirName) == ".." && RowText(row, kDirType) == "D";
}

std::string CDirectoryBrowser::ChildPath(const std::string& name) const {
  std::string base = m_strListPath;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  return base + "\\" + name;
}

void CDirectoryBrowser::SetInputsEnabled(BOOL enable) {
  for (int id : kInputIds)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

void CDirectoryBrowser::ShowBusy(BOOL show, const char* waitText) {
  m_picBusy.ShowWindow(show ? SW_SHOW : SW_HIDE);
  SetDlgItemText(kWaitText, waitText);
}

void CDirectoryBrowser::StopWorker() {
  if (m_stop) m_stop->Stop();
  m_worker.Join();
}

void CDirectoryBrowser::StartFetch(const char* pathText) {
  if (m_bBusy) {
    WriteLog("Another dir processing...");
    return;
  }
  const std::string path(pathText ? pathText : "");
  if (path.size() < 2 || path[1] != ':' || path.size() >= sizeof g_szFilePropPath) {
    WriteLog(path.substr(0, 600).c_str());
    HubMessageBox(1, 1, "Please enter valid path");
    m_editPath.SetWindowText("");
    WriteLog("Invalid Path");
    m_nMode = 0;
    return;
  }
  const int mode = m_nMode;
  m_nMode = 0;
  snprintf(g_szFilePropPath, sizeof g_szFilePropPath, "%s", path.c_str());
  m_bBusy = TRUE;
  SetInputsEnabled(FALSE);
  ShowBusy(TRUE, kWaitTexts[mode]);
  char line[600];
  snprintf(line, sizeof line, "Dir to fetch : %s", path.c_str());
  WriteLog(line);

  m_worker.Join();  // the previous run has ended (it posted its result last)
  m_stop = std::make_shared<CRemoteStop>();
  std::shared_ptr<CRemoteStop> stop = m_stop;
  std::shared_ptr<bool> alive = m_alive;
  const CRemotePc pc = m_pc;
  CDirectoryBrowser* self = this;
  m_worker.Start([=](corvane::WorkerContext&) -> DWORD {
    RequestOutcome outcome = ClientFileRequest(pc, kModeRequests[mode], path.c_str(), nullptr, stop.get());
    // Let the agent finish writing a listing before it is read.
    if (outcome == RequestOutcome::Answered && mode == 0 && !RemoteWait(kSettleMs, stop.get()))
      outcome = RequestOutcome::Stopped;
    if (outcome == RequestOutcome::Stopped) return 0;
    corvane::ui::PostToGuiThread([=] {
      if (*alive) self->FinishFetch(mode, outcome, path);
    });
    return 0;
  });
}

void CDirectoryBrowser::FinishFetch(int mode, RequestOutcome outcome, const std::string& path) {
  m_worker.Join();
  SetInputsEnabled(TRUE);
  ShowBusy(FALSE, "");
  m_bBusy = FALSE;
  if (outcome != RequestOutcome::Answered) {
    OnFetchFailed(mode, path);
    return;
  }
  char answer[1024];
  FormatAnswerFile(kModeRequests[mode], m_pc.keyNo, answer, sizeof answer);
  if (mode == 0) {
    ShowListing(answer, true, path);
  } else if (mode == 1) {
    ShowFolderProperties(answer);
  } else {
    CFileProperties dlg(m_pc, this);
    dlg.DoModal();
  }
}

void CDirectoryBrowser::OnFetchFailed(int mode, const std::string& path) {
  HubMessageBox(3, 1, kFailTexts[mode]);
  if (path.size() < 4) {
    m_editPath.SetWindowText("");
    m_cmbDrive.SetCurSel(-1);
  } else {
    m_editPath.SetWindowText(CutAtLastBackslash(path).c_str());
  }
}

void CDirectoryBrowser::ShowListing(const char* answer, bool fresh, const std::string& requested) {
  char line[1100];
  snprintf(line, sizeof line, "Process fetched dir list: %s", answer);
  WriteLog(line);
  DirListing l;
  ReadDirListing(answer, &l);

  if (!l.drives.empty()) {
    CString selected;
    if (m_cmbDrive.GetCurSel() >= 0) m_cmbDrive.GetLBText(m_cmbDrive.GetCurSel(), selected);
    m_cmbDrive.ResetContent();
    for (const std::string& d : l.drives) m_cmbDrive.AddString(d.c_str());
    // The status file names roots ("C:\"), the answer drives ("C:"): the
    // drive letter decides.
    for (int i = 0; i < m_cmbDrive.GetCount(); ++i) {
      CString s;
      m_cmbDrive.GetLBText(i, s);
      if (selected.GetLength() >= 2 && _strnicmp(s, selected, 2) == 0) m_cmbDrive.SetCurSel(i);
    }
  }
  // Nothing chosen before (no drive list at start): the drive on show.
  const std::string shown = fresh ? requested : l.path;
  if (m_cmbDrive.GetCurSel() < 0 && shown.size() >= 2)
    for (int i = 0; i < m_cmbDrive.GetCount(); ++i) {
      CString s;
      m_cmbDrive.GetLBText(i, s);
      if (s.GetLength() >= 2 && _strnicmp(s, shown.c_str(), 2) == 0) m_cmbDrive.SetCurSel(i);
    }
  SetDlgItemText(kRemovable, l.removable.c_str());
  GetDlgItem(kRemovable)->ShowWindow(l.removable.empty() ? SW_HIDE : SW_SHOW);
  const std::string path = fresh ? requested : l.path;
  std::string volume = l.volume + " (" + path.substr(0, 2) + ")";
  SetDlgItemText(kVolume, volume.c_str());
  SetDlgItemText(kSpace, SpaceText(l).c_str());
  m_barUsed.SetPos(l.usedPercent > 0 ? l.usedPercent : 0);
  if (!fresh) m_editPath.SetWindowText(l.path.c_str());

  if (l.status == "OK") {
    m_strListPath = path;
    m_entries = std::move(l.entries);
    m_bParentRow = path.size() > 3;
    FillRows();
    return;
  }
  if (l.status == "ERROR_ACCESS_DENIED") {
    HubMessageBox(3, 1, "Access is denied.");
    m_editPath.SetWindowText(CutAtLastBackslash(PathText()).c_str());
  } else if (l.status == "ERROR_PATH_NOT_FOUND") {
    HubMessageBox(3, 1, "Invalid Path");
    if (fresh && path.size() > 3) {
      const std::string parent = CutAtLastBackslash(path);
      m_editPath.SetWindowText(parent.c_str());
      StartFetch(parent.size() == 2 ? (parent + "\\").c_str() : parent.c_str());
    }
  } else {
    HubMessageBox(3, 1, l.status.c_str());
  }
}

void CDirectoryBrowser::FillRows() {
  m_lstFiles.DeleteAllItems();
  int row = 0;
  if (m_bParentRow) {
    m_lstFiles.InsertItem(row, "..", kParentImage);
    m_lstFiles.SetItemText(row++, kDirType, "D");
  }
  for (const DirEntry& e : m_entries) {
    const CString cells[kColumns - 1] = {CString(e.type), CString(e.size), CString(e.created), CString(e.modified),
                                         CString(e.attributes)};
    m_lstFiles.InsertItem(row, e.name.c_str(), e.type == "D" ? 0 : 1);
    m_lstFiles.SetRowTexts(row++, cells, kColumns - 1, 1);
  }
}

void CDirectoryBrowser::ShowFolderProperties(const char* answer) {
  DirProperties p;
  ReadDirProperties(answer, &p);
  ShowRemotePath(this, kPropPath, p.path.c_str());
  const int row = m_lstFiles.GetSelectionMark();
  const int entry = row - (m_bParentRow ? 1 : 0);
  if (row >= 0 && !IsParentRow(row) && entry >= 0 && entry < static_cast<int>(m_entries.size())) {
    m_entries[entry].size = p.size;
    m_lstFiles.SetItemText(row, kDirSize, p.size.c_str());
  }
  std::string summary = "Size = " + p.size + ", Files = " + p.files + ", Folders = " + p.folders;
  SetDlgItemText(kSummary, summary.c_str());
}

// ---- navigation

void CDirectoryBrowser::OnDriveChange() {
  const int sel = m_cmbDrive.GetCurSel();
  if (sel < 0) return;
  CString drive;
  m_cmbDrive.GetLBText(sel, drive);
  std::string path(drive);
  m_editPath.SetWindowText(path.c_str());
  if (path.size() == 2) path += "\\";
  StartFetch(path.c_str());
}

void CDirectoryBrowser::OpenRow(int row) {
  if (row < 0 || row >= m_lstFiles.GetItemCount()) return;
  if (IsParentRow(row)) {
    GoToParent();
    return;
  }
  if (RowText(row, kDirType) != "D") return;
  const std::string path = ChildPath(RowText(row, kDirName));
  m_editPath.SetWindowText(path.c_str());
  StartFetch(path.c_str());
}

void CDirectoryBrowser::GoToParent() {
  const std::string path = m_strListPath.empty() ? PathText() : m_strListPath;
  if (path.size() >= 4) {
    std::string parent = CutAtLastBackslash(path);
    m_editPath.SetWindowText(parent.c_str());
    if (parent.size() == 2) parent += "\\";
    StartFetch(parent.c_str());
    return;
  }
  // At a drive root: a list left with one row gets the cached listing back.
  if (m_lstFiles.GetItemCount() == 1) ShowCachedListing();
}

BOOL CDirectoryBrowser::ShowCachedListing() {
  char cached[1024];
  if (!FormatAnswerFile(RemoteRequest::Dir, m_pc.keyNo, cached, sizeof cached) || !PathFileExistsA(cached))
    return FALSE;
  ShowListing(cached, false, std::string());
  return TRUE;
}

void CDirectoryBrowser::OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  OpenRow(m_lstFiles.GetSelectionMark());
  if (pResult) *pResult = 0;
}

void CDirectoryBrowser::OnOK() {
  CWnd* focus = CWnd::GetFocus();
  if (focus == &m_editFilter) {
    ApplyFilter();
    return;
  }
  if (focus == &m_lstFiles) {
    const int row = m_lstFiles.GetSelectionMark();
    if (row >= 0 && !IsParentRow(row) && RowText(row, kDirType) == "D") OpenRow(row);
    return;
  }
  std::string path = PathText();
  if (path.empty()) {
    HubMessageBox(1, 1, "Please enter directory path...");
    return;
  }
  for (char& c : path) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < m_cmbDrive.GetCount(); ++i) {
    CString drive;
    m_cmbDrive.GetLBText(i, drive);
    if (drive.GetLength() > 0 && drive[0] == path[0]) {
      m_cmbDrive.SetCurSel(i);
      m_editPath.SetWindowText(path.c_str());
      StartFetch(path.size() == 2 ? (path + "\\").c_str() : path.c_str());
      return;
    }
  }
  HubMessageBox(1, 1, "Please enter valid directory path...");
  m_editPath.SetFocus();
}

void CDirectoryBrowser::OnCancel() {
  *m_alive = false;
  StopWorker();
  m_bBusy = FALSE;
  WriteLog("Dir Browser exit");
  DestroyWindow();
}

BOOL CDirectoryBrowser::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_BACK) {
    CWnd* focus = CWnd::GetFocus();
    // In an edit box Backspace edits.
    if (focus != &m_editPath && focus != &m_editFilter && (!focus || focus->GetParent() != &m_cmbDrive)) {
      if (!m_bBusy) GoToParent();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- sort and filter

void CDirectoryBrowser::SortByColumn(int col) {
  if (col < 0 || col >= kColumns) return;
  const bool ascending = m_bAscending[col];
  // Keys worked out once per row, not once per comparison.
  const size_t n = m_entries.size();
  std::vector<ULONGLONG> keys(n, 0);
  auto text = [col](const DirEntry& e) -> const std::string& {
    switch (col) {
      case kDirName: return e.name;
      case kDirType: return e.type;
      case kDirSize: return e.size;
      case kDirCreated: return e.created;
      case kDirModified: return e.modified;
      default: return e.attributes;
    }
  };
  const bool numeric = col == kDirSize || col == kDirCreated || col == kDirModified;
  if (numeric)
    for (size_t i = 0; i < n; ++i)
      keys[i] = col == kDirSize ? ParseSizeText(m_entries[i].size) : ParseDateText(text(m_entries[i]));
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto less = [&](size_t a, size_t b) {
    if (numeric) return keys[a] < keys[b];
    return _stricmp(text(m_entries[a]).c_str(), text(m_entries[b]).c_str()) < 0;
  };
  if (ascending) std::stable_sort(order.begin(), order.end(), less);
  else std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(b, a); });
  std::vector<DirEntry> sorted;
  sorted.reserve(n);
  for (size_t i : order) sorted.push_back(std::move(m_entries[i]));
  m_entries = std::move(sorted);
  FillRows();
  SetHeaderSortArrow(ascending, &m_lstFiles, col);
  m_bAscending[col] = !ascending;
}

void CDirectoryBrowser::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
  if (pResult) *pResult = 0;
}

void CDirectoryBrowser::ApplyFilter() {
  CString text;
  m_editFilter.GetWindowText(text);
  if (strcmp(text, kFilterCue) == 0 || text.IsEmpty()) return;
  // The ".." row stays: it is the way up.
  std::vector<DirEntry> kept;
  for (DirEntry& e : m_entries)
    if (StrStrIA(e.name.c_str(), text)) kept.push_back(std::move(e));
  m_entries = std::move(kept);
  FillRows();
}

void CDirectoryBrowser::OnFilterButton() { ApplyFilter(); }

void CDirectoryBrowser::OnFilterSetFocus() {
  CString text;
  m_editFilter.GetWindowText(text);
  if (strcmp(text, kFilterCue) == 0) m_editFilter.SetWindowText("");
}

void CDirectoryBrowser::OnFilterKillFocus() {
  if (m_editFilter.GetWindowTextLength() == 0) m_editFilter.SetWindowText(kFilterCue);
}

// ---- row menu

BOOL CDirectoryBrowser::OffersFetchLog(int row) const {
  if (row < 0 || IsParentRow(row) || RowText(row, kDirType) != "F") return FALSE;
  const std::string path = m_strListPath;
  return FindNoCase(path, "\\Halvorn") || FindNoCase(path, "C:\\QK");
}

void CDirectoryBrowser::OnListRClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const int row = m_lstFiles.GetSelectionMark();
  if (row < 0 || IsParentRow(row)) return;
  CMenu menu;
  if (!menu.LoadMenu(corvane::res::IDR_MENU_DIR_BROWSER)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  if (!OffersFetchLog(row)) popup->RemoveMenu(corvane::res::ID_DIR_FETCH_LOG, MF_BYCOMMAND);
  POINT pt;
  GetCursorPos(&pt);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CDirectoryBrowser::OnMenuProperties() {
  const int row = m_lstFiles.GetSelectionMark();
  if (row < 0 || IsParentRow(row)) return;
  m_nMode = RowText(row, kDirType) == "D" ? 1 : 2;
  StartFetch(ChildPath(RowText(row, kDirName)).c_str());
}

void CDirectoryBrowser::OnMenuCopyName() {
  const int row = m_lstFiles.GetSelectionMark();
  if (row < 0 || IsParentRow(row)) return;
  const std::string name = RowText(row, kDirName);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, name.size() + 1);
  if (!mem) return;
  if (char* text = static_cast<char*>(GlobalLock(mem))) {
    memcpy(text, name.c_str(), name.size() + 1);
    GlobalUnlock(mem);
  }
  if (!::OpenClipboard(m_hWnd)) {
    GlobalFree(mem);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

void CDirectoryBrowser::OnMenuFetchLog() {
  const int row = m_lstFiles.GetSelectionMark();
  if (row < 0 || IsParentRow(row)) return;
  LogFetchPlan plan;
  const std::string folder = PathText();
  const std::string name = RowText(row, kDirName);
  char answer[1024];
  const int n = snprintf(answer, sizeof answer, "%s\\FETCHED_LOG\\%s_", g_pMainDlg->m_szDataFolder, m_pc.keyNo);
  if (!PlanLogFetch(folder.c_str(), name.c_str(), &plan) || n < 0 ||
      static_cast<size_t>(n) + plan.answerName.size() >= sizeof answer) {
    char line[700];
    snprintf(line, sizeof line, "Fetched log name refused: %.600s", plan.answerName.c_str());
    WriteLog(line);
    HubMessageBox(3, 1, "Failed to get log");
    return;
  }
  strcat(answer, plan.answerName.c_str());
  SetInputsEnabled(FALSE);
  const RequestOutcome outcome = ClientFileRequest(m_pc, RemoteRequest::FetchLog, plan.value.c_str(), answer);
  SetInputsEnabled(TRUE);
  if (outcome != RequestOutcome::Answered) {
    HubMessageBox(3, 1, "Failed to get log");
    return;
  }
  char system[MAX_PATH];
  SHGetSpecialFolderPathA(nullptr, system, CSIDL_SYSTEM, FALSE);
  // The viewer gets the path as one argument, blanks and all.
  std::string command = std::string("\"") + system + "\\notepad.exe\" " + QuoteArgument(answer);
  WinExec(command.c_str(), SW_SHOWNORMAL);
}
