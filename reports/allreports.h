// The per-PC report viewer: for the PC at the main list's selection mark,
// one of ten report types read from the agents' report files or the
// command database; steps to the previous or next PC, exports the installed
// software, and asks a PC to uninstall a program or resend its list.
#pragma once

#include <string>

#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

// The single-PC settings push: the PC whose status file names host (first
// match, case ignored) gets key = value in section "data" of its settings
// file, with LOCAL and the stamps, and a "GSUI". No match: nothing.
void SendClientSettingCommand(const char* key, const char* pcName, const char* value);

// host made fit for a file name: separators, drive colon, wildcards,
// quotes, angle brackets, bars and control characters become "_".
std::string SafeFileNamePart(const char* host);

// The network-wide software report into csvPath: every "*.ins" of the data
// folder whose PC has a host in its status file. Returns the number of rows
// written, -1 when the file could not be written whole (logged; an old
// file stays as it was).
int WriteNetworkSoftwareReport(const char* csvPath);

class CAllReports : public CDialog {
 public:
  enum { IDD = 195 };
  explicit CAllReports(CWnd* pParent = nullptr);
  ~CAllReports() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // Loads the report of type (1 to 10) for the current PC.
  void ShowReport(int type);

  afx_msg void OnPrev();            // 1042
  afx_msg void OnNext();            // 1043
  afx_msg void OnPcChange();        // 1130
  afx_msg void OnTypeChange();      // 1131
  afx_msg void OnAppconChange();    // 1137
  afx_msg void OnExport();          // 1138
  afx_msg void OnRefresh();         // 1040
  afx_msg void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);  // 1019
  afx_msg void OnUninstall();       // 32811

  // How long Refresh waits for the PC's new list (tests shorten it).
  DWORD m_dwRefreshWaitMs = 5000;

  CListCtrl m_lstReport;   // 1019
  CListCtrl m_lstSpare1;   // 1128
  CListCtrl m_lstSpare2;   // 1129
  CComboBox m_cmbPc;       // 1130
  CComboBox m_cmbType;     // 1131
  CComboBox m_cmbAppcon;   // 1137
  CStatic m_stcDate;       // 1122
  CStatic m_stcItems;      // 1126
  CHoverBtn m_btnPrev, m_btnNext, m_btnExport, m_btnRefresh;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  void ResetView();
  void Step(int delta);
  // Columns (heading, width); an empty heading list is the one-column
  // text report without header.
  void SetColumns(std::initializer_list<std::pair<const char*, int>> columns);
  void AddRow(std::initializer_list<std::string> cells);
  void AddLine(const std::string& line);
  // Key number of the PC at the main list's selection mark; FALSE when no
  // row is marked or its key cannot name a file.
  BOOL CurrentKey(char* out, size_t size) const;
  // The report file "%s\TQNEWREPORTS\<key><ext>", or "" (and "Report not
  // available" shown) when there is none.
  std::string ReportFile(const char* ext);
  void ShowReportDate(const std::string& path);

  void LoadLines(const char* ext, bool dropTabs);
  void LoadBrowserLog();
  void LoadModuleViewer();
  void LoadLanMonitor();
  void LoadInstalledSoftware();
  void LoadApplicationControl();
  void LoadAppconReport();
  void LoadHardware();
  void LoadCommandResults();
  void LoadDataBackup();
  void LoadMemoryScan();
  void LoadRegistryBackup();

  int m_nType = 1;
  BOOL m_bBusy = FALSE;
  CFont m_fontCourier;
  CFont m_fontSegoe;

  DECLARE_MESSAGE_MAP()
};
