/*
 * Implements the Windows file-open, file-save and folder-browse calls over the toolkit's
 * QFileDialog. GetOpenFileNameA and GetSaveFileNameA pass through RunFileName, which turns the
 * OPENFILENAMEA into a ChooserShown request. Choose records every request in ShownChoosers, takes
 * the next queued answer if there is one, and otherwise shows the real dialog on the GUI thread.
 * It then normalises the Windows path, keeps it inside the machine root's drive folders and
 * applies the flag checks. CFileDialog wraps the same calls, SHBrowseForFolderA packs a chosen
 * folder into a one-item id list that SHGetPathFromIDListA reads back, and each thread keeps its
 * own last error.
 */
#include "ui/filedlg.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/path.h"
#include "ui/app.h"
#include "ui/msgbox.h"
#include "ui/qtbridge.h"

namespace corvane::ui {
// Guards both ChooserAnswers and ShownChoosers; Choose holds it while it records a request and
// pops an answer.
std::mutex& ChooserMutex() {
  static std::mutex m;
  return m;
}
// Scripted answers, consumed front first by Choose; a nullopt entry is answered as a cancel.
std::deque<std::optional<std::string>>& ChooserAnswers() {
  static std::deque<std::optional<std::string>> q;
  return q;
}
// Every request is appended, whether it is answered from the queue or shown; nothing here clears
// it.
std::vector<ChooserShown>& ShownChoosers() {
  static std::vector<ChooserShown> v;
  return v;
}
}  // namespace corvane::ui

using namespace corvane::ui;

namespace {
// Per thread, so CommDlgExtendedError reports the calling thread's last chooser. Choose and
// RunFileName reset it to 0, so FALSE with 0 means cancelled.
thread_local DWORD t_commDlgError = 0;


// Only the letter and colon are checked: "C:" and "c:x" both qualify.
bool IsDrivePath(const std::string& p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// The host path lies in a drive folder of the machine root, also after
// following links.
bool InsideRoot(const std::string& host) {
  // canonicalFilePath is empty when the root does not exist; the cleaned path still gives a prefix
  // to compare against.
  QString root = QFileInfo(Q(corvane::MachineRoot())).canonicalFilePath();
  if (root.isEmpty()) root = QDir::cleanPath(Q(corvane::MachineRoot()));
  // The nearest existing folder decides where links lead.
  QFileInfo fi(Q(host));
  QString probe = QDir::cleanPath(fi.absoluteFilePath());
  QString tail;
  // Walks up to an existing folder, e.g. "/m/drive_c/new/a.txt" with "new" absent gives probe
  // "/m/drive_c" and tail "/new/a.txt".
  while (!QFileInfo::exists(probe) && probe.contains('/')) {
    int cut = probe.lastIndexOf('/');
    tail.prepend(probe.mid(cut));
    probe = probe.left(cut);
  }
  QString real = QFileInfo(probe).canonicalFilePath();
  if (real.isEmpty()) return false;
  real += tail;
  const QString drives = root + "/drive_";
  // With root "/m", "/m/drive_c" and "/m/drive_c/x" pass, while "/m/drive_cd" fails because the
  // character after the letter is not '/'.
  if (!real.startsWith(drives) || real.size() < drives.size() + 1) return false;
  return real.size() == drives.size() + 1 || real[drives.size() + 1] == '/';
}

// Splits on either separator: "C:\QK\a.txt" gives "a.txt"; a string without one is returned whole.
std::string FileNameOf(const std::string& win) {
  size_t cut = win.find_last_of("\\/");
  return cut == std::string::npos ? win : win.substr(cut + 1);
}
std::string FolderOf(const std::string& win) {
  size_t cut = win.find_last_of("\\/");
  if (cut == std::string::npos) return std::string();
  // "C:\x.txt" cuts at index 2, so the folder keeps its backslash as "C:\" instead of becoming
  // "C:".
  if (cut == 2 && IsDrivePath(win)) return win.substr(0, 3);
  return win.substr(0, cut);
}

// "name\0pattern\0...\0" -> pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR f) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!f) return out;
  // Stops at the empty name that ends the list; a name with no pattern after it ends parsing and
  // is dropped.
  while (*f) {
    std::string name = f;
    f += name.size() + 1;
    if (!*f) break;
    std::string pattern = f;
    f += pattern.size() + 1;
    out.emplace_back(name, pattern);
  }
  return out;
}

// A Windows pattern list as the toolkit reads it: "*.*" matches every name
// on Windows, dotted or not, and ";" separates patterns.
QString QtPatterns(const std::string& pattern) {
  QStringList out;
  // "*.txt; *.*" becomes "*.txt *".
  for (QString p : Q(pattern).split(';', Qt::SkipEmptyParts)) {
    p = p.trimmed();
    out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  return out.join(' ');
}

// The "Look in" list and the places beside the files name the folders by
// their Windows paths; places outside the machine root's drives are not
// offered. Both lists hold each place's address in the role after the
// user's first.
class WindowsLabels : public QObject {
 public:
  // The filter on the view lets Relabel run again whenever the popup is shown.
  WindowsLabels(QObject* parent, QAbstractItemModel* model, QListView* view)
      : QObject(parent), model_(model), view_(view) {
    if (view_) view_->installEventFilter(this);
    // The toolkit names the places afresh whenever the folder changes.
    QObject::connect(model, &QAbstractItemModel::dataChanged, this, [this] { Relabel(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Relabel(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] { Relabel(); });
    Relabel();
  }
  void Relabel() {
    // setData below emits dataChanged, which is connected back to Relabel; the flag stops that
    // re-entry.
    if (relabelling_) return;
    relabelling_ = true;
    for (int i = 0; i < model_->rowCount(); ++i) {
      const QModelIndex at = model_->index(i, 0);
      // Role UserRole + 1 holds the place's URL; entries without a local URL fall back to display
      // text that is itself a host path.
      const QUrl url = at.data(Qt::UserRole + 1).toUrl();
      QString host = url.isLocalFile() ? url.toLocalFile() : QString();
      const QString text = at.data(Qt::DisplayRole).toString();
      if (host.isEmpty() && text.startsWith('/')) host = text;
      const bool inside = !host.isEmpty() && InsideRoot(A(host));
      if (inside) {
        const QString win = Q(corvane::UnmapPath(A(host)));
        if (text != win) model_->setData(at, win, Qt::DisplayRole);
      }
      // Rows stay visible only when inside the root or already labelled with a drive path, such as
      // a row relabelled on an earlier pass.
      if (view_) view_->setRowHidden(i, !inside && !IsDrivePath(A(text)));
    }
    relabelling_ = false;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The "Look in" list is filled afresh each time it opens.
    if (e->type() == QEvent::Show) Relabel();
    // Returning false lets the Show event reach the view as usual.
    return false;
  }

 private:
  QAbstractItemModel* model_;
  QListView* view_;
  bool relabelling_ = false;
};

}  // namespace

namespace corvane::ui {
// The toolkit's chooser, set up as asked (not shown).
std::unique_ptr<QFileDialog> MakeChooserDialog(const ChooserShown& req, HWND owner, int filterIndex) {
  CWnd* w = CWnd::FromHandle(owner);
  // Without an owning CWnd the chooser has no parent widget.
  auto dlg = std::make_unique<QFileDialog>(w ? w->GetQWidget() : nullptr, Q(req.title));
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setOption(QFileDialog::DontConfirmOverwrite);  // asked below, in Windows words
  // The filter's name already holds its patterns, as Windows shows it.
  dlg->setOption(QFileDialog::HideNameFilterDetails);
  QString dir = req.initialDir.empty() ? QString() : Q(corvane::MapPath(req.initialDir));
  // A missing or non-folder initial directory falls back to the mapped "C:\".
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = Q(corvane::MapPath("C:\\"));
  dlg->setDirectory(dir);
  QList<QUrl> drives;
  // The sidebar offers each existing drive_a to drive_z folder under the machine root.
  for (char d = 'a'; d <= 'z'; ++d) {
    const QString drive = Q(corvane::MachineRoot()) + "/drive_" + QChar(d);
    if (QFileInfo(drive).isDir()) drives << QUrl::fromLocalFile(drive);
  }
  dlg->setSidebarUrls(drives);
  if (req.kind == ChooserShown::Folder) {
    dlg->setFileMode(QFileDialog::Directory);
    dlg->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dlg->setAcceptMode(req.kind == ChooserShown::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open without OFN_FILEMUSTEXIST uses AnyFile so a new name can be typed; existence is checked
    // later in Choose.
    dlg->setFileMode(req.kind == ChooserShown::Save         ? QFileDialog::AnyFile
                     : (req.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& f : req.filters) filters << Q(f.first) + " (" + QtPatterns(f.second) + ")";
    if (!filters.isEmpty()) {
      dlg->setNameFilters(filters);
      // nFilterIndex is 1-based; 0 or an index past the list leaves the toolkit's default filter.
      if (filterIndex >= 1 && filterIndex <= filters.size()) dlg->selectNameFilter(filters[filterIndex - 1]);
    }
    // Only the name part is preselected; the folder comes from initialDir.
    if (!req.fileName.empty()) dlg->selectFile(Q(FileNameOf(req.fileName)));
  }
  QFileDialog* raw = dlg.get();
  // Entering a folder outside the root's drives sends the dialog back to "C:\".
  QObject::connect(raw, &QFileDialog::directoryEntered, raw, [raw](const QString& folder) {
    if (!InsideRoot(A(folder))) raw->setDirectory(Q(corvane::MapPath("C:\\")));
  });
  // Found by the object names of the non-native dialog's widgets; if either is absent, that list
  // is left unlabelled. Each WindowsLabels is parented to the dialog and deleted with it.
  if (auto* lookIn = raw->findChild<QComboBox*>(QStringLiteral("lookInCombo")))
    new WindowsLabels(raw, lookIn->model(), qobject_cast<QListView*>(lookIn->view()));
  if (auto* places = raw->findChild<QListView*>(QStringLiteral("sidebar")))
    new WindowsLabels(raw, places->model(), places);
  return dlg;
}
}  // namespace corvane::ui

namespace {
// Shows the real dialog; the chosen host path, or nullopt.
std::optional<std::string> RunQtDialog(const ChooserShown& req, HWND owner, int filterIndex) {
  std::unique_ptr<QFileDialog> dlg = MakeChooserDialog(req, owner, filterIndex);
  // A rejected dialog or an empty selection counts as a cancel.
  if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return std::nullopt;
  return A(dlg->selectedFiles().first());
}

// Asks for a path as the chooser would; the chosen Windows path, or
// nullopt when cancelled or refused (t_commDlgError tells which).
std::optional<std::string> Choose(const ChooserShown& req, HWND owner, int filterIndex, const char* defExt) {
  t_commDlgError = 0;
  EnsureApplication();
  std::optional<std::string> answer;
  bool scripted = false;
  {
    std::lock_guard<std::mutex> lock(ChooserMutex());
    // The request is recorded before the answer is chosen, so tests see it even when it is
    // cancelled.
    ShownChoosers().push_back(req);
    if (!ChooserAnswers().empty()) {
      answer = ChooserAnswers().front();
      ChooserAnswers().pop_front();
      scripted = true;
    }
  }
  std::string win;
  if (scripted) {
    // Queued answers must already be Windows drive paths; anything else is refused as an invalid
    // name.
    if (!answer) return std::nullopt;
    if (!IsDrivePath(*answer)) {
      t_commDlgError = FNERR_INVALIDFILENAME;
      return std::nullopt;
    }
    win = *answer;
  } else {
    // With no queued answer, unattended runs cancel with error 0 instead of showing a dialog.
    if (Unattended()) return std::nullopt;
    std::optional<std::string> host = OnGui([&] { return RunQtDialog(req, owner, filterIndex); });
    if (!host) return std::nullopt;
    win = corvane::UnmapPath(*host);
    if (!IsDrivePath(win)) {
      t_commDlgError = FNERR_INVALIDFILENAME;
      return std::nullopt;
    }
  }
  // The file's own spelling where it exists, one separator, no dot parts.
  std::string host = corvane::MapPath(win);
  // Checking the mapped host path catches choices that leave the drive folders through ".." or
  // links.
  if (!InsideRoot(host)) {
    t_commDlgError = FNERR_INVALIDFILENAME;
    return std::nullopt;
  }
  win = corvane::UnmapPath(host);
  QFileInfo fi(Q(host));
  const char* caption = req.title.empty() ? nullptr : req.title.c_str();
  if (req.kind == ChooserShown::Folder) {
    // Folder choosers cancel, with error 0, on anything but an existing folder.
    if (!fi.isDir()) return std::nullopt;  // only existing folders can be chosen
    return win;
  }
  // Only Save appends the default extension, and only to names with no dot: "C:\QK\report" with
  // "txt" becomes "C:\QK\report.txt". fi is then re-read for the new name.
  if (req.kind == ChooserShown::Save && defExt && *defExt && FileNameOf(win).find('.') == std::string::npos) {
    win += std::string(".") + defExt;
    fi = QFileInfo(Q(corvane::MapPath(win)));
  }
  // A folder chosen where a file is wanted cancels.
  if (fi.isDir()) return std::nullopt;
  const std::string folder = FolderOf(win);
  // A path with no separator has no folder to check and counts as existing.
  bool folderExists = folder.empty() || QFileInfo(Q(corvane::MapPath(folder))).isDir();
  // Save always needs the folder; Open needs it only with OFN_PATHMUSTEXIST.
  if (((req.flags & OFN_PATHMUSTEXIST) || req.kind == ChooserShown::Save) && !folderExists) {
    MessageBoxA(owner, (win + "\nPath does not exist.\nCheck the path and try again.").c_str(), caption,
                MB_OK | MB_ICONWARNING);
    return std::nullopt;
  }
  if (req.kind == ChooserShown::Open && (req.flags & OFN_FILEMUSTEXIST) && !fi.isFile()) {
    MessageBoxA(owner, (win + "\nFile not found.\nCheck the file name and try again.").c_str(), caption,
                MB_OK | MB_ICONWARNING);
    return std::nullopt;
  }
  if (req.kind == ChooserShown::Save && (req.flags & OFN_OVERWRITEPROMPT) && fi.exists()) {
    // Any answer but Yes cancels with error 0.
    if (MessageBoxA(owner, (FileNameOf(win) + " already exists.\nDo you want to replace it?").c_str(), caption,
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return std::nullopt;
  }
  return win;
}

BOOL RunFileName(LPOPENFILENAMEA ofn, bool save) {
  t_commDlgError = 0;
  // Without a file buffer there is nowhere to write the result.
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_commDlgError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  ChooserShown req;
  req.kind = save ? ChooserShown::Save : ChooserShown::Open;
  req.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  req.filters = ParseFilter(ofn->lpstrFilter);
  req.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // strnlen bounds the read to nMaxFile, so an unterminated buffer is not read past its end.
  req.fileName = std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  // With no initial directory, the folder of a drive-path initial name is used.
  if (req.initialDir.empty() && IsDrivePath(req.fileName)) req.initialDir = FolderOf(req.fileName);
  req.flags = ofn->Flags;
  std::optional<std::string> got = Choose(req, ofn->hwndOwner, static_cast<int>(ofn->nFilterIndex), ofn->lpstrDefExt);
  if (!got) return FALSE;
  const std::string& path = *got;
  // The path and its NUL must fit: a 300-character path in a 260-byte buffer stores 301 as an
  // unsigned short in the first two bytes.
  if (path.size() + 1 > ofn->nMaxFile) {
    // The first two bytes tell the size needed, as the common dialogs do.
    if (ofn->nMaxFile >= 2) {
      unsigned short need = static_cast<unsigned short>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    t_commDlgError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  const std::string name = FileNameOf(path);
  // For "C:\QK\a.txt" (11 bytes, name 5), nFileOffset is 6 and nFileExtension is 6 + 1 + 1 = 8,
  // the "t" of "txt"; with no dot it points at the terminating NUL.
  ofn->nFileOffset = static_cast<WORD>(path.size() - name.size());
  size_t dot = name.find_last_of('.');
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : ofn->nFileOffset + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    // The title is cut to nMaxFileTitle - 1 bytes and always terminated.
    size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return TRUE;
}
}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileName(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileName(ofn, true); }
DWORD CommDlgExtendedError() { return t_commDlgError; }

// ---------------------------------------------------------------- CFileDialog

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : open_(openFileDialog) {
  // MFC's '|' separators become NULs; the two extra NULs end the list even when the filter lacks
  // its trailing "||". m_ofn points into filter_, so the pointer is valid while this object lives.
  if (filter) {
    filter_ = filter;
    for (char& c : filter_)
      if (c == '|') c = '\0';
    filter_.push_back('\0');  // pairs end with an empty name
    filter_.push_back('\0');
  }
  if (defExt) defExt_ = defExt;
  if (fileName) {
    // file_ starts zeroed, so a name cut to 4095 bytes stays terminated.
    size_t n = std::min(std::strlen(fileName), sizeof file_ - 1);
    std::memcpy(file_, fileName, n);
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = file_;
  m_ofn.nMaxFile = sizeof file_;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = defExt ? defExt_.c_str() : nullptr;
}

INT_PTR CFileDialog::DoModal() {
  BOOL ok = open_ ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  // Every failure maps to IDCANCEL; CommDlgExtendedError tells a cancel from an error.
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }
CString CFileDialog::GetFileName() const { return CString(FileNameOf(GetPathName().GetString()).c_str()); }
CString CFileDialog::GetFileExt() const {
  std::string n = FileNameOf(GetPathName().GetString());
  size_t dot = n.find_last_of('.');
  return CString(dot == std::string::npos ? "" : n.substr(dot + 1).c_str());
}
CString CFileDialog::GetFileTitle() const {
  std::string n = FileNameOf(GetPathName().GetString());
  size_t dot = n.find_last_of('.');
  // With no dot, substr(0, npos) returns the whole name.
  return CString(n.substr(0, dot).c_str());
}
CString CFileDialog::GetFolderPath() const { return CString(FolderOf(GetPathName().GetString()).c_str()); }

// ---------------------------------------------------------------- folders

void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
// CoTaskMemAlloc asks malloc for at least one byte, so a zero-size request still gets its own
// block to free here.
void CoTaskMemFree(void* p) { std::free(p); }

namespace {
// Our item lists hold one item: a marker and the Windows path.
const char kPidlMark[4] = {'C', 'V', 'P', '\0'};
}  // namespace

// The block is the 16-bit size cb (counting itself), the 4-byte marker, the NUL-terminated path,
// then a zero 16-bit size: "C:\QK" gives cb = 2 + 4 + 6 = 12 and a 14-byte block.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi) {
  if (!bi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ChooserShown req;
  req.kind = ChooserShown::Folder;
  req.title = bi->lpszTitle ? bi->lpszTitle : "";
  req.flags = bi->ulFlags;
  std::optional<std::string> got = Choose(req, bi->hwndOwner, 0, nullptr);
  if (!got) return nullptr;
  const std::string& path = *got;
  size_t cb = sizeof(unsigned short) + sizeof kPidlMark + path.size() + 1;
  // cb must fit the 16-bit size field.
  if (cb > 0xFFFF) return nullptr;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(cb + sizeof(unsigned short)));
  unsigned short cb16 = static_cast<unsigned short>(cb);
  std::memcpy(block, &cb16, sizeof cb16);
  std::memcpy(block + sizeof cb16, kPidlMark, sizeof kPidlMark);
  std::memcpy(block + sizeof cb16 + sizeof kPidlMark, path.c_str(), path.size() + 1);
  unsigned short end = 0;  // the list ends with an empty item
  std::memcpy(block + cb, &end, sizeof end);
  if (bi->pszDisplayName) {
    std::string name = FileNameOf(path);
    // A drive root such as "C:\" has an empty name, so its full path is shown.
    if (name.empty()) name = path;  // a drive root shows its path
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(bi->pszDisplayName, name.data(), n);
    bi->pszDisplayName[n] = '\0';
  }
  return reinterpret_cast<LPITEMIDLIST>(block);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
  if (!pidl || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* block = reinterpret_cast<const BYTE*>(pidl);
  unsigned short cb;
  std::memcpy(&cb, block, sizeof cb);
  const size_t head = sizeof cb + sizeof kPidlMark;
  // Rejects lists without the marker, with no room for a path, or whose item does not end in NUL,
  // so strlen stays inside the item.
  if (cb <= head || std::memcmp(block + sizeof cb, kPidlMark, sizeof kPidlMark) != 0 || block[cb - 1] != '\0') {
    path[0] = '\0';
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const char* p = reinterpret_cast<const char*>(block + head);
  size_t n = std::strlen(p);
  // The caller's buffer is MAX_PATH bytes, NUL included.
  if (n >= MAX_PATH) {
    path[0] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(path, p, n + 1);
  return TRUE;
}
