// The four exclusion lists of the client's shield and scanner, and their
// editor. With one PC checked the lists live in that PC's copy of its
// settings; with several in the console-wide "TQScanExclude.ini". The scan
// settings Save carries them to the PCs.
#pragma once

#include <string>
#include <vector>

#include "settings/settingsframe.h"

// Modes of the editor, one per list.
enum ExclusionMode { kShieldFiles = 0, kShieldFolders = 1, kScannerFiles = 2, kScannerFolders = 3 };

// The store section of a mode: "File", "Folder", "Exclude", "ExFolder".
const char* ExclusionSection(int mode);
// The store for the checked rows: the first checked PC's copy when fewer
// than two are checked, else the console-wide file. FALSE when no store
// can be named.
BOOL FormatExclusionStore(char* out, size_t size);
// Whether the store can be read: TRUE when it is missing (no lists yet) or
// readable; FALSE when it is there but cannot be read, so its lists are
// unknown and must not be replaced by empty ones.
BOOL ExclusionStoreReadable(const char* storeFile);
// Entries "1" to "Count" of a section, in order; numbers missing between
// are skipped.
std::vector<std::string> ReadExclusionList(const char* storeFile, const char* section);
// The section as the editor saves it: "1" to n, then "Count" (also "0"),
// as the body WritePrivateProfileSectionA takes (each entry ending in a
// NUL, then one more NUL).
std::string ExclusionSectionBody(const std::vector<std::string>& entries);

class CScanExclude : public CDialog {
 public:
  enum { IDD = 334 };
  explicit CScanExclude(int mode, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  // The hidden default button: Enter in the path edit closes nothing.
  afx_msg void OnOK() override {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnBrowse();  // 1343
  afx_msg void OnAdd();     // 1374
  afx_msg void OnRemove();  // 1377
  afx_msg void OnSave();    // 1378

  CEdit m_editPath;      // 1342
  CListCtrl m_lstPaths;  // 1375
  CHoverBtn m_btnBrowse, m_btnAdd, m_btnRemove, m_btnSave, m_btnCancel;

 private:
  void ShowCount();

  int m_nMode;
  char m_szStore[256] = {0};

  DECLARE_MESSAGE_MAP()
};
