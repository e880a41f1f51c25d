// The task manager of one client PC: its processes from the ".prl" answer,
// refreshed by a process-list order every 20 s and watched every 4 s; end a
// process, see its file's properties, and the blocked processes the answer
// ends with (copied to "BlockedProcesses.txt" in the data folder).
#pragma once

#include <string>

#include "remote/answers.h"
#include "remote/request.h"
#include "ui/afxwin.h"

class CBlockedProcesses : public CDialog {
 public:
  enum { IDD = 269 };
  static constexpr int kList = 1255;
  explicit CBlockedProcesses(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  BOOL OnInitDialog() override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  CListCtrl m_lstProcesses;
};

class CTaskManager : public CDialog {
 public:
  enum { IDD = 265 };
  static constexpr int kList = 1252, kCount = 1057, kBlocked = 1254, kAge = 1256;
  static constexpr UINT_PTR kListTimer = 1000, kWatchTimer = 2000;

  explicit CTaskManager(const CRemotePc& pc, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnTimer(UINT_PTR id) override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  // Reads the answer into the list (after the agent's settle time).
  void LoadList();
  // The watch tick: age text, and a reload when the answer changed.
  void Watch();
  void SortByColumn(int col, bool flip = true);
  // Whether "End Process" is offered for row (not for a CRITICAL process
  // outside the product's folder).
  BOOL OffersEndProcess(int row) const;
  void OnMenuEndProcess();
  void OnMenuProperties();
  // The Delete key on the list: the same rule, then a question.
  void OnDeleteKey();
  void OnBlockedClick();
  const std::string& RememberedPid() const { return m_strPid; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

  CListCtrl m_lstProcesses;

 private:
  void SendKill(const std::string& pid);
  void ShowAge(const SYSTEMTIME& local, ULONGLONG ageSeconds);
  std::string Cell(int row, int col) const;
  std::string AnswerPath() const;

  CRemotePc m_pc;
  std::string m_strPid;  // PID of the row the user last picked
  ULONGLONG m_nLastSize = 0;
  ULONGLONG m_nLastWrite = 0;
  bool m_bSorted = false;
  int m_nSortColumn = 5;
  bool m_bLastAscending = true;

  DECLARE_MESSAGE_MAP()
};

// Ascending flags per column of the task manager's sort, shared by every
// opening as the original kept them.
extern bool g_bTaskSortAscending[kProcessColumns];
