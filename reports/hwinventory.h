// The hardware inventory page (dialog 228): the inventory list of one group
// loaded on a worker thread, four pie charts and four statistics lists that
// narrow the list to a bucket, notes per PC, the CSV export to the desktop,
// the password-change history and the launchers of the PC tools. With the
// main window's inventory mail mode set it runs without a window: load,
// export, mail, done.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/thread.h"
#include "reports/inventory.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"
#include "widgets/piechart.h"

// Whether a click on the header of column col sorts the inventory.
bool IsSortableInventoryColumn(int col);
// Order of two cells of column col (column 18's note mark for column 0)
// while the column's flag is 0: negative when a goes first, 0 for a tie.
// Flag 1 is the exact reverse.
int CompareInventoryCells(int col, const char* a, const char* b);
// Sorts the rows by col in one stable step, renumbers column 0 from 1 and
// sets each row's image from its note mark (0 with a note, 1 without).
void SortInventoryRows(CListCtrl& list, int col, BOOL flag);

// One line of the password history "master.pwd" as the history list shows
// it, split at "$#$": the stamp, the key number (12 bytes, whatever they
// hold), then the PC name up to the address that a password follows, the
// user name from the right and the comment between.
struct PasswordHistoryEntry {
  std::string date, keyNo, pcName, ip, password, comment, user;
};
PasswordHistoryEntry ParsePasswordHistoryLine(const std::string& line);

// The CSV of the inventory list: "%s\Hardware Inventory Report - %s.CSV" on
// the common desktop; headless selects the 14-column layout of the mail.
std::string InventoryReportPath(const char* group);
BOOL WriteInventoryReport(const CListCtrl& list, const char* group, bool headless);

class CHWInventory : public CDialog {
 public:
  enum { IDD = 228 };
  static constexpr int kList = 1213, kGroupLabel = 1214, kGroup = 1215, kExport = 1138, kNoteLabel = 1231,
                       kNote = 1232, kSaveNote = 1233, kNotePc = 1316, kNoteTime = 1237, kChangeReport = 1318,
                       kHwiSetting = 1329, kGraphView = 1331, kReportView = 1332, kLowSpace = 1313,
                       kFaqStatic = 1412, kFaq = 1414, kHistory = 1396, kHistoryList = 1405, kHistoryBack = 1342,
                       kTitle = 1230;
  // Per chart: graph button, report button, statistics list.
  static constexpr int kProcGraph = 1333, kProcReport = 1334, kProcList = 1335;
  static constexpr int kOsGraph = 1337, kOsReport = 1338, kOsList = 1336;
  static constexpr int kStorageGraph = 1341, kStorageReport = 1343, kStorageList = 1339;
  static constexpr int kRamGraph = 1344, kRamReport = 1345, kRamList = 1340;

  explicit CHWInventory(CWnd* pParent = nullptr);
  ~CHWInventory() override;

  CImageList m_imgRows;  // before the lists: it outlives them
  CListCtrl m_lstInventory, m_lstProcessor, m_lstOs, m_lstStorage, m_lstRam, m_lstHistory;
  CComboBox m_cmbGroup;
  CEdit m_edtNote;
  CButton m_chkLowSpace;
  CHoverBtn m_btnExport, m_btnClose;
  CPieChartWnd m_chartProcessor, m_chartOs, m_chartStorage, m_chartRam;
  CToolTipCtrl m_tips;

  // Read access for the page's owners and tests.
  BOOL IsLoading() const { return m_bLoading; }
  BOOL IsFiltered() const { return m_bFiltered; }
  const InventoryTotals& Totals() const { return m_totals; }
  const InventoryStats& Stats() const { return m_stats; }
  BOOL SortFlag(int col) const { return col >= 0 && col < kInventoryColumnCount ? m_bSortFlag[col] : FALSE; }
  // Waits (pumping the GUI) until the running load has ended and its
  // results are shown; FALSE when ms passed first.
  BOOL WaitForLoad(DWORD ms);

  void SortInventory(int col);
  void ApplyFilter(int listId);
  enum class Page { Report, Graph, History };
  void ShowPage(Page page);
  void ShowReportView() { ShowPage(Page::Report); }
  void ShowGraphView() { ShowPage(Page::Graph); }
  // The history page, its list read anew from "master.pwd".
  void ShowHistoryView();
  void ShowChart(int chartIndex, bool graph);
  void ShowNote(int row);
  // The note band after rows went: the marked row's note, or empty.
  void RefreshNote();

  afx_msg void OnGroupChange();
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnStatsDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSaveNote();
  afx_msg void OnRemoveNote();
  afx_msg void OnShowHardwareChange();
  afx_msg void OnDiskDriveInformation();
  afx_msg void OnPasswordManagement();
  afx_msg void OnCommonUserPassword();
  afx_msg void OnExport();
  afx_msg void OnChangeReport();
  afx_msg void OnHwiSetting();
  afx_msg void OnFaq();
  afx_msg void OnLowSpace();
  afx_msg void OnGraphView() { ShowGraphView(); }
  afx_msg void OnReportView() { ShowReportView(); }
  afx_msg void OnHistory() { ShowHistoryView(); }
  afx_msg void OnChartButton(UINT id);
  afx_msg void OnPaint() override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  afx_msg void OnDestroy() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Every end joins the loader first.
  void OnOK() override;
  void OnCancel() override;

 private:
  struct LoadResult;
  void StartLoader();
  void StopLoader();
  void OnLoadDone(int generation, const std::shared_ptr<LoadResult>& result);
  void ShowLoadResults();
  void SetLoading(BOOL loading);
  void RunHeadless();
  void SaveGroup();
  std::string GroupText() const;
  void Layout(int cx, int cy);
  void OpenChangeReportTool(const char* params);
  CPieChartWnd* Chart(int index);
  CListCtrl* StatsList(int index);

  int m_nLastGroupSel = 0;
  BOOL m_bFiltered = FALSE;
  BOOL m_bLoading = FALSE;
  BOOL m_bSortFlag[kInventoryColumnCount] = {};
  int m_nSortColumn = -1;
  InventoryTotals m_totals;
  InventoryStats m_stats;
  std::string m_strGraphIni, m_strGraphStatIni;
  CBitmap m_bmpSkin;
  HBRUSH m_hbrWhite = nullptr;
  CFont m_fontLink, m_fontTitle;

  // The loader: each run has a stop flag of its own and a number, so a
  // result posted by a run that was replaced is dropped.
  corvane::Worker m_worker;
  std::shared_ptr<std::atomic<bool>> m_stop;
  int m_nGeneration = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

  DECLARE_MESSAGE_MAP()
};

// Runs the page modally, or headless in mail mode (the main window's
// m_nInventoryMailMode not 0), which ends with the mode back at 0.
void RunHardwareInventoryPage();
