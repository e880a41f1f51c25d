// Discovery of PCs without the product: a worker walks the network
// neighbourhood once per run and lists unknown computers in "NonHV.ini";
// the dialogs show that list.
#pragma once

#include <atomic>
#include <string>

#include "platform/netenum.h"
#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/dialogsk.h"
#include "widgets/hoverbtn.h"

// FALSE for "tsclient"; TRUE when no entry 1..count of the found-PC file has
// a name part equal to name (without regard to case).
BOOL IsNewUnprotectedName(const char* name, int count, const char* nonHvIni);
// Recursive walk under container (NULL: the top); stops between entries
// when stop is set.
void EnumerateNetworkComputers(LPNETRESOURCEA container, const char* dataFolder, const std::atomic<bool>& stop);

// Starts the walk (once), and asks it to stop and joins it (at close).
void StartDiscoveryThread(const char* dataFolder);
void StopDiscoveryThread();
// Waits for a running walk to end (tests).
void JoinDiscoveryThread();
// Bitmap the "N" button was given by the end of the walk (0: none yet).
extern std::atomic<int> g_nNonProtectedBitmap;
// Set by the discovery thread once its walk has ended and read by the user
// interface thread.
extern std::atomic<BOOL> g_bUnprotectedScanDone;

class CNonHV : public CDialogSK {
 public:
  enum { IDD = 142 };
  explicit CNonHV(CWnd* pParent = nullptr);
  ~CNonHV() override;
  CListCtrl m_lstPcs;   // 1029
  CHoverBtn m_btnClose; // 1000
  void LoadUnprotectedPcs(const char* path);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnCloseButton();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  HBRUSH m_hbrWhite = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CNonKDSPCs : public CDialog {
 public:
  enum { IDD = 323 };
  explicit CNonKDSPCs(CWnd* pParent = nullptr);
  ~CNonKDSPCs() override;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  HBRUSH m_hbrWhite = nullptr;
  DECLARE_MESSAGE_MAP()
};
