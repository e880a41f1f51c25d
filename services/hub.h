// The hub: the one object every dialog and worker reaches through
// g_pMainDlg. This is the narrow view of it that the floors below the main
// window see: the data and installation folders, the client list and its
// checked count, the shared look, the report type and inventory-mail mode,
// and the few calls they make back. The main window implements it.
#pragma once

#include <vector>

#include "platform/types.h"
#include "ui/afxwin.h"

// Message-box function of the messaging module.
typedef int (*PFN_SETMESSAGEBOX)(int kind, int buttons, const char* text);
// Web-data module upload.
typedef void (*PFN_SENDWEBDATA)(const char* host, const char* path, char* body, char* reply);

struct ScanRecord;

class CHub {
 public:
  virtual ~CHub() = default;

  PFN_SETMESSAGEBOX m_pfnSetMessageBox = nullptr;
  char m_szDataFolder[1024] = {0};
  char m_szInstallFolder[1024] = {0};
  CFont m_fontLink;
  PFN_SENDWEBDATA m_pfnSendWebdata = nullptr;
  int m_nCheckedCount = 0;
  int m_nReportType = 0;
  HBRUSH m_hbrWhite = nullptr;
  HCURSOR m_hHandCursor = nullptr;
  int m_nInventoryMailMode = 0;

  CListCtrl m_lstClients;  // 1013

  // Counts the checked rows into m_nCheckedCount; "Select All" is ticked
  // exactly when every row is checked.
  virtual void UpdateCheckedCount() = 0;
  // The hub's window: whether it exists, and the text of one of its items.
  virtual BOOL IsWindow() const = 0;
  virtual int GetDlgItemText(int id, CString& out) const = 0;
  // The discovery walk found unprotected PCs: their button shows so. FALSE
  // when there is no button to show it on.
  virtual BOOL ShowUnprotectedPcsFound() = 0;
  // Runs the hardware-inventory page modally (its mail mode set before).
  virtual void OpenHardwareInventoryPage() = 0;
  // The LAN scan's panel: the busy picture and waiting text while a scanner
  // runs (only while the panel is on show), the list back when it has
  // ended; and the rows of one subnet's result.
  virtual void ShowLanScanRunning(BOOL running) = 0;
  virtual void AddLanScanRows(const std::vector<ScanRecord>& records) = 0;
};

// Set by the main window while it lives (tests set their own).
extern CHub* g_pMainDlg;
