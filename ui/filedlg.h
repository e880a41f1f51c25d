// File and folder choosers over the toolkit's dialogs. They take and give
// Windows paths ("C:\QK\x.txt"), mapped onto the machine root; a choice
// outside the machine root is refused (the chooser ends as cancelled, with
// CommDlgExtendedError() = FNERR_INVALIDFILENAME). In tests nothing is
// shown: each chooser takes the next answer queued with
// corvane::ui::test::QueueChooserAnswer, or is cancelled when none is queued.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/cstring.h"
#include "ui/wnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_ENABLESIZING 0x00800000

#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_DIALOGFAILURE 0xFFFF

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;     // pairs "name\0pattern\0", ended by "\0"
  DWORD nFilterIndex;     // 1-based
  LPSTR lpstrFile;        // in: initial name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;   // out: the chosen name (may be NULL)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;

// FALSE on cancel or failure (CommDlgExtendedError tells which: 0 = cancel).
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
DWORD CommDlgExtendedError();
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA

class CFileDialog {
 public:
  // filter: MFC form, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
  explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  virtual INT_PTR DoModal();  // IDOK or IDCANCEL
  CString GetPathName() const;   // "C:\QK\a.txt"
  CString GetFileName() const;   // "a.txt"
  CString GetFileExt() const;    // "txt"
  CString GetFileTitle() const;  // "a"
  CString GetFolderPath() const; // "C:\QK"

  OPENFILENAMEA m_ofn{};

 private:
  BOOL open_;
  std::string filter_;  // NUL-separated pairs, as OPENFILENAME wants them
  std::string defExt_;
  char file_[4096] = {};
};

// Folder chooser.
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

struct SHITEMID {
  unsigned short cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef int(CALLBACK* BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;  // out: the chosen folder's name (MAX_PATH bytes)
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;      // not called
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;

// The chosen folder as an item list the caller frees with CoTaskMemFree;
// NULL when cancelled.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi);
// The Windows path of an item list from SHBrowseForFolderA (MAX_PATH bytes).
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* p);
#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA

namespace corvane::ui {
// A chooser as it was asked for, for tests.
struct ChooserShown {
  enum Kind { Open, Save, Folder } kind = Open;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // (name, pattern)
  std::string initialDir;   // Windows path as given
  std::string fileName;     // initial name
  DWORD flags = 0;
};
}  // namespace corvane::ui
