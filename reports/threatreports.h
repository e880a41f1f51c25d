// The threat report viewer: the scan (OFFLINE) or shield (ONLINE) reports of
// one PC of the main list, the latest few as bars, one of them as a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/barchart.h"
#include "widgets/dialogsk.h"
#include "widgets/hoverbtn.h"

namespace corvane::reports {

// One row of a threat report: the line's fields split at "|", empty fields
// dropped. FALSE for a line without "|" (no row). Only a line end (CR, LF)
// at the very end is removed; each field is cut to 63, 255 and 1023 bytes.
struct ThreatRow {
  std::string time, virus, path;
};
bool ParseThreatRow(std::string_view line, ThreatRow* out);

// The lines of a report text: split at LF, a trailing CR dropped, a last
// line without line end kept.
std::vector<std::string_view> ThreatReportLines(std::string_view text);

}  // namespace corvane::reports

class CReports : public CDialogSK {
 public:
  explicit CReports(CWnd* pParent = nullptr);
  ~CReports() override;

  static constexpr int kTemplate = 130;
  static constexpr int kMaxDates = 7;
  static constexpr COLORREF kOfflineColour = 0x4EB689;
  static constexpr COLORREF kOnlineColour = 0x468EF0;

  CListCtrl m_lstReport;   // 1019
  CComboBox m_cmbType;     // 1020
  CComboBox m_cmbDate;     // 1023
  CHoverBtn m_btnPrev;     // 1042 "<<"
  CHoverBtn m_btnNext;     // 1043 ">>"
  CHoverBtn m_btnClose;    // 1018
  CBarChart m_chart;
  int m_nReportType = 0;   // 0 Offline, 1 Online
  int m_nLoads = 0;        // how often the PC's reports were loaded

  // The PC at the main list's selection mark.
  void ShowPc();
  void LoadPcReports();
  void LoadReportList();
  // "%s\TQREPORTS\%s\ONLINE\%s.onr" or the OFFLINE ".ofr" of a date.
  CString ReportPath(LPCSTR date) const;

  afx_msg void OnTypeChange();      // CBN_SELCHANGE 1020
  afx_msg void OnDateChange();      // CBN_SELCHANGE 1023
  afx_msg void OnViewInNotepad();   // click on 1035
  afx_msg void OnPrevious();        // 1042, left arrow
  afx_msg void OnNext();            // 1043, right arrow
  afx_msg void OnCloseButton();     // 1018
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  CString KeyOfMarkedPc() const;
  void MoveMark(int delta);

  HBRUSH m_hbrWhite = nullptr;
  HCURSOR m_hHand = nullptr;
  CFont m_fontSmall;  // Verdana 13
  CFont m_fontLarge;  // Verdana 15

  DECLARE_MESSAGE_MAP()
};
