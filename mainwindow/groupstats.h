// The group statistics dialog: every live group with the PC counts of the
// last unattended report export ("Group\GroupStats.ini"), sortable by
// column and exported to the desktop.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

// One row: group name, total, expired, not updated, OK (texts as read;
// "-" where the statistics hold nothing for the group).
struct GroupStatRow {
  std::string name, total, expired, notUpdated, ok;  // 63, 31, 31, 31, 31
};

// The rows of the live groups of a data folder, in the group list's order.
std::vector<GroupStatRow> ReadGroupStatistics(const char* dataFolder);
// Sorts rows by column (1..3 by their numbers, ascending or descending;
// 0 and 4 keep the order). Stable: equal rows keep their order.
void SortGroupStatRows(std::vector<GroupStatRow>& rows, int column, BOOL ascending);

// Sort state: the column sorted last and one direction flag per column.
extern int g_nGroupStatSortColumn;
extern BOOL g_bGroupStatAscending[5];

class CGroupStatistics : public CDialog {
 public:
  enum { IDD = 216 };
  explicit CGroupStatistics(CWnd* pParent = nullptr);

  CListCtrl m_lstStats;   // 1168
  CHoverBtn m_btnExport;  // 1138

  void LoadGroupStatistics();
  void SortGroupStatistics(int column);
  // The desktop CSV, "Corvane Group Details.CSV".
  static std::string ExportPath();

  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);  // 1168
  afx_msg void OnExport();                                      // 1138
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
