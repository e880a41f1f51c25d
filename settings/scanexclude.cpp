/*
 * Provides the exclusion store helpers and the CScanExclude editor. FormatExclusionStore names the
 * file. ReadExclusionList turns a section's numbered entries into an ordered list.
 * ExclusionSectionBody renumbers a list into the body a section write takes. The editor loads its
 * mode's section into a check-box list view in OnInitDialog and keeps the store name in m_szStore.
 * OnSave writes the whole section back in one call. Add refuses a path that covers an entry
 * already listed, Remove deletes the checked rows, and the dialog closes only after a successful
 * write.
 */
#include "settings/scanexclude.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "ui/filedlg.h"

namespace {

constexpr int kPathEdit = 1342;
constexpr int kBrowse = 1343;
constexpr int kAdd = 1374;
constexpr int kPaths = 1375;
constexpr int kCount = 1376;
constexpr int kRemove = 1377;
constexpr int kSave = 1378;
// Same limit as the edit control and the cap on read entries: 511 characters plus NUL.
constexpr int kPathBytes = 512;

constexpr int kColourIds[] = {1136, 1371, 1376};
constexpr int kCursorIds[] = {IDCANCEL, 1343, 1374, 1377, 1378};

constexpr const char* kTitles[] = {"Files Excluded From Online Protection", "Folders Excluded From Online Protection",
                                   "Files Excluded From Scanner", "Folders Excluded From Scanner"};

// A drive-letter path below the root: "C:\x".
bool IsUsablePath(const char* path) { return strlen(path) > 3 && path[1] == ':' && path[2] == '\\'; }

// Whether listed covers path: the same path, or one below it (a listed
// folder inside the folder being added). Whole names only: "C:\Prog" does
// not cover "C:\Program Files".
bool Covers(const char* path, const char* listed) {
  // A closing backslash names the same folder.
  size_t n = strlen(path);
  while (n > 3 && path[n - 1] == '\\') --n;
  // Example: path "C:\Data\" is trimmed to n=7, "C:\Data". A listed "C:\data\Old" matches its
  // first 7 characters case-insensitively and has '\\' at index 7, so it is covered. A listed
  // "C:\Database" has 'b' there, so it is not. A root "C:\" keeps n=3 and its backslash.
  if (_strnicmp(listed, path, n) != 0) return false;
  // Ending or a separator right after the match means a whole name matched, not a longer name that
  // shares the same start.
  return listed[n] == '\0' || listed[n] == '\\';
}

}  // namespace

const char* ExclusionSection(int mode) {
  static constexpr const char* kSections[] = {"File", "Folder", "Exclude", "ExFolder"};
  // Any mode outside 0..3 falls back to "File", the section of the first list.
  return mode >= 0 && mode < 4 ? kSections[mode] : kSections[0];
}

BOOL FormatExclusionStore(char* out, size_t size) {
  out[0] = '\0';
  // Zero or one checked row: the key number of the first checked row names that PC's last-settings
  // file. Either helper failing gives FALSE.
  if (g_pMainDlg->m_nCheckedCount < 2) {
    char key[16];
    return CSettingsFrame::FirstCheckedKeyNo(key, sizeof key) && FormatLastSettingsFile(out, size, key);
  }
  const int n = snprintf(out, size, "%s\\TQScanExclude.ini", g_pMainDlg->m_szDataFolder);
  // FALSE when snprintf reports an error or the path did not fit in size bytes.
  return n > 0 && static_cast<size_t>(n) < size;
}

BOOL ExclusionStoreReadable(const char* storeFile) {
  char names[4];
  // The names are not used. The tiny buffer only lets the call run so its last error can be
  // judged: success or a buffer too small mean the file was read, file or path not found mean no
  // store yet.
  GetPrivateProfileSectionNamesA(names, sizeof names, storeFile);
  switch (GetLastError()) {
    case ERROR_SUCCESS:
    case ERROR_MORE_DATA:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return TRUE;
    default: return FALSE;
  }
}

std::vector<std::string> ReadExclusionList(const char* storeFile, const char* section) {
  std::vector<std::string> entries;
  // A missing or non-positive Count means an empty list, whatever numbered keys the section holds.
  const int count = static_cast<int>(GetPrivateProfileIntA(section, "Count", 0, storeFile));
  if (count <= 0) return entries;
  // One read of the whole section; the entries looked up by number.
  std::vector<char> body(1 << 16);
  DWORD got;
  // A truncated section read returns the buffer size minus 2, so the buffer grows fourfold until
  // the whole section fits, for example 65536 to 262144 bytes.
  while ((got = GetPrivateProfileSectionA(section, body.data(), static_cast<DWORD>(body.size()), storeFile)) ==
         body.size() - 2)
    body.resize(body.size() * 4);
  // By number as the file holds them: a Count far beyond its entries sizes
  // nothing.
  std::map<long, std::string> byNumber;
  // The section comes back as NUL-ended "key=value" lines with an extra NUL after the last one;
  // lines without '=' are skipped.
  for (const char* line = body.data(); *line; line += strlen(line) + 1) {
    const char* eq = strchr(line, '=');
    if (!eq) continue;
    std::string key(line, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    char* end = nullptr;
    const long n = strtol(key.c_str(), &end, 10);
    // Skips non-numeric keys such as "Count" itself (strtol stops at 'C', so *end is set), numbers
    // outside 1..Count, and repeats of a number (the first line wins).
    if (key.empty() || *end || n < 1 || n > count || byNumber.count(n)) continue;
    std::string value(eq + 1);
    const size_t b = value.find_first_not_of(" \t");
    value = b == std::string::npos ? std::string() : value.substr(b);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    // One pair of matching quotes is removed: "\"C:\\Temp\"" becomes C:\Temp.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Long values are cut to what the editor's edit control accepts.
    if (value.size() > kPathBytes - 1) value.resize(kPathBytes - 1);
    byNumber.emplace(n, std::move(value));
  }
  // The map yields entries in ascending number and empty values are dropped. With Count=3,
  // "1=C:\a" and "3=C:\b" become two entries.
  for (auto& [n, value] : byNumber)
    if (!value.empty()) entries.push_back(std::move(value));
  return entries;
}

std::string ExclusionSectionBody(const std::vector<std::string>& entries) {
  std::string body;
  for (size_t i = 0; i < entries.size(); ++i)
    body.append(std::to_string(i + 1)).append("=").append(entries[i]).push_back('\0');
  body.append("Count=").append(std::to_string(entries.size())).push_back('\0');
  // Count comes last, then the terminating NUL; an empty list gives "Count=0" followed by two
  // NULs.
  body.push_back('\0');
  return body;
}

CScanExclude::CScanExclude(int mode, CWnd* pParent) : CDialog(IDD, pParent), m_nMode(mode) {}

BEGIN_MESSAGE_MAP(CScanExclude, CDialog)
  ON_BN_CLICKED(kBrowse, OnBrowse)
  ON_BN_CLICKED(kAdd, OnAdd)
  ON_BN_CLICKED(kRemove, OnRemove)
  ON_BN_CLICKED(kSave, OnSave)
END_MESSAGE_MAP()

void CScanExclude::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPathEdit, m_editPath);
  DDX_Control(pDX, kPaths, m_lstPaths);
  DDX_Control(pDX, kBrowse, m_btnBrowse);
  DDX_Control(pDX, kAdd, m_btnAdd);
  DDX_Control(pDX, kRemove, m_btnRemove);
  DDX_Control(pDX, kSave, m_btnSave);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CScanExclude::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstPaths.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  m_lstPaths.InsertColumn(0, "Path", LVCFMT_LEFT, 450);
  m_btnBrowse.LoadBitmaps(317);
  m_btnAdd.LoadBitmaps(238);
  m_btnRemove.LoadBitmaps(239);
  m_btnSave.LoadBitmaps(199);
  m_btnCancel.LoadBitmaps(198);
  m_editPath.SetLimitText(kPathBytes - 1);
  // Any other mode keeps the dialog's own title.
  if (m_nMode >= 0 && m_nMode < 4) SetWindowText(kTitles[m_nMode]);
  // The same store the scan settings Save copies from: the first checked
  // row's copy with one PC.
  if (FormatExclusionStore(m_szStore, sizeof m_szStore)) {
    // When no store can be named, the list starts empty.
    for (const std::string& entry : ReadExclusionList(m_szStore, ExclusionSection(m_nMode)))
      m_lstPaths.InsertItem(m_lstPaths.GetItemCount(), entry.c_str());
  }
  ShowCount();
  return TRUE;
}

void CScanExclude::ShowCount() {
  char text[32];
  // Two digits at least: 7 entries show as "Count : 07".
  snprintf(text, sizeof text, "Count : %02d", m_lstPaths.GetItemCount());
  SetDlgItemText(kCount, text);
}

void CScanExclude::OnBrowse() {
  char path[kPathBytes] = {0};
  // The file modes pick an existing file; the folder modes use the folder browser.
  if (m_nMode == kShieldFiles || m_nMode == kScannerFiles) {
    CFileDialog chooser(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "All Files (*.*)|*.*|", this);
    if (chooser.DoModal() != IDOK) return;
    snprintf(path, sizeof path, "%s", chooser.GetPathName().GetString());
  } else {
    BROWSEINFOA bi{};
    bi.hwndOwner = GetSafeHwnd();
    bi.lpszTitle = "Please select path to exclude..";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
    if (!chosen) return;
    char folder[MAX_PATH] = {0};
    const BOOL ok = SHGetPathFromIDListA(chosen, folder);
    // The item list is freed before the result is checked, so it is released on both paths.
    CoTaskMemFree(chosen);
    if (!ok) return;
    // A drive root as "C:" (Add then refuses it: a whole drive is no
    // exclusion).
    if (strlen(folder) == 3) folder[2] = '\0';
    snprintf(path, sizeof path, "%s", folder);
  }
  m_editPath.SetWindowText(path);
}

void CScanExclude::OnAdd() {
  char path[kPathBytes];
  m_editPath.GetWindowText(path, sizeof path);
  // Fewer than two characters cannot hold even "C:"; the edit keeps its text here.
  if (strlen(path) < 2) {
    HubMessageBox(1, 1, "Please enter path");
    return;
  }
  // A drive root or a path without a drive letter, such as "C:" from OnBrowse or "\\server\x",
  // falls to the invalid-path message.
  if (IsUsablePath(path)) {
    bool found = false;
    for (int i = 0; i < m_lstPaths.GetItemCount() && !found; ++i) {
      CString listed = m_lstPaths.GetItemText(i, 0);
      // Stops at the first listed entry that covers the new path.
      found = Covers(path, listed);
    }
    if (found) {
      HubMessageBox(1, 1, "This path is already added to exclude list");
    } else {
      m_lstPaths.InsertItem(m_lstPaths.GetItemCount(), path);
      ShowCount();
    }
  } else {
    HubMessageBox(1, 1, "Please enter valid path");
    m_editPath.SetFocus();
  }
  // Clears the edit after both an add and a refusal, so the text does not block OnSave's check.
  m_editPath.SetWindowText("");
}

void CScanExclude::OnRemove() {
  // Walks backward so deleting a row does not shift rows still to be visited.
  for (int i = m_lstPaths.GetItemCount() - 1; i >= 0; --i)
    if (m_lstPaths.GetCheck(i)) m_lstPaths.DeleteItem(i);
  ShowCount();
}

void CScanExclude::OnSave() {
  // Text still in the edit is a path not yet added; saving now would silently leave it out.
  if (m_editPath.GetWindowTextLength() > 0) {
    HubMessageBox(1, 1, "Please click on \"Add\" button first");
    return;
  }
  std::vector<std::string> entries;
  for (int i = 0; i < m_lstPaths.GetItemCount(); ++i) entries.emplace_back(m_lstPaths.GetItemText(i, 0).GetString());
  // A list that did not reach its store stays on screen: closing would
  // lose it without a word.
  if (!m_szStore[0] ||
      !WritePrivateProfileSectionA(ExclusionSection(m_nMode), ExclusionSectionBody(entries).c_str(), m_szStore)) {
    char line[320];
    snprintf(line, sizeof line, "Failed to save exclusion list :%s", m_szStore);
    WriteLog(line);
    HubMessageBox(3, 1, "Failed to save exclusion list");
    return;
  }
  // Reached only after the write succeeded; Cancel leaves the store unchanged.
  EndDialog(IDOK);
}

HBRUSH CScanExclude::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return SettingsCtlColor(*this, dc, wnd, ctlColor, 0, kColourIds, {});
}

BOOL CScanExclude::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Hovering a listed button shows the hand cursor; every other control keeps the default
  // handling.
  if (wnd && wnd != this && SettingsHandCursor(*this, wnd, kCursorIds)) return TRUE;
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
