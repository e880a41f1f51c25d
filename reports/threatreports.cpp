/*
 * Shows the threat reports of one client PC: LoadPcReports takes up to seven report names of the
 * chosen type from that PC's folder under TQREPORTS and draws one bar per report. Each bar's
 * height is the report's row count. LoadReportList then fills the list with the chosen report's
 * rows, which ThreatReportLines and ParseThreatRow split apart. The PC is the row at the selection
 * mark of the main window's client list, and ShowPc rereads everything for it. A type change
 * reloads the chart and the list, while a date change reloads only the list.
 */
#include "reports/threatreports.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/sysdirs.h"
#include "services/reportfiles.h"
#include "ui/findwindow.h"
#include "ui/resload.h"

namespace corvane::reports {

// The returned views point into text, so the caller's buffer must outlive them. For example,
// "a\r\n\nb" gives "a", "" and "b", and a trailing LF adds no empty last line.
std::vector<std::string_view> ThreatReportLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = nl == std::string_view::npos ? text : text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// Each field goes through CutTo with its width. "12:00|Eicar|C:\x" fills all three fields, while
// "a|b" leaves path empty. Anything after a third bar is ignored.
bool ParseThreatRow(std::string_view line, ThreatRow* out) {
  *out = ThreatRow{};
  // The output is cleared first, so a line rejected here leaves empty fields rather than the
  // previous row.
  if (line.find('|') == std::string_view::npos) return false;
  std::string* fields[] = {&out->time, &out->virus, &out->path};
  const size_t widths[] = {63, 255, 1023};
  // Each bar ends a field: an empty field stays an empty cell, so the
  // path never lands under the virus name.
  for (int n = 0; n < 3; ++n) {
    const size_t bar = line.find('|');
    fields[n]->assign(CutTo(line.substr(0, bar), widths[n]));
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 1);
  }
  return true;
}

}  // namespace corvane::reports

namespace {

using corvane::reports::ParseThreatRow;
using corvane::reports::ThreatReportLines;
using corvane::reports::ThreatRow;

// The null entry ends the list for the fill loop in OnInitDialog.
const char* const kTypeItems[] = {"Offline", "Online", nullptr};

// A date name is joined into a path: one that holds path characters would
// reach another file.
bool IsPlainName(const char* name) { return name[0] && !std::strpbrk(name, "\\/:*?\"<>|"); }

}  // namespace

// Each control id is mapped to its handler, matching the ids bound in DoDataExchange.
BEGIN_MESSAGE_MAP(CReports, CDialogSK)
  ON_CBN_SELCHANGE(1020, OnTypeChange)
  ON_CBN_SELCHANGE(1023, OnDateChange)
  ON_STN_CLICKED(1035, OnViewInNotepad)
  ON_BN_CLICKED(1042, OnPrevious)
  ON_BN_CLICKED(1043, OnNext)
  ON_BN_CLICKED(1018, OnCloseButton)
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CReports::CReports(CWnd*) : CDialogSK(kTemplate, nullptr) {}

CReports::~CReports() {
  // The white brush returned by OnCtlColor is owned here and lives as long as the dialog.
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

void CReports::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, 1019, m_lstReport);
  DDX_Control(pDX, 1020, m_cmbType);
  DDX_Control(pDX, 1023, m_cmbDate);
  DDX_Control(pDX, 1042, m_btnPrev);
  DDX_Control(pDX, 1043, m_btnNext);
  DDX_Control(pDX, 1018, m_btnClose);
}

BOOL CReports::OnInitDialog() {
  CDialogSK::OnInitDialog();
  // The main window's hand cursor is reused when it exists, and otherwise it is loaded from
  // resource 129.
  m_hHand = g_pMainDlg ? g_pMainDlg->m_hHandCursor : nullptr;
  if (!m_hHand) m_hHand = corvane::ui::LoadCursorById(129);
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);

  m_lstReport.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_lstReport.InsertColumn(0, "File Name", LVCFMT_LEFT, 350);
  m_lstReport.InsertColumn(1, "Virus Name", LVCFMT_LEFT, 150);
  m_lstReport.InsertColumn(2, "Time", LVCFMT_LEFT, 72);

  m_fontSmall.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Verdana");
  m_fontLarge.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Verdana");
  if (CWnd* w = GetDlgItem(1035)) w->SetFont(&m_fontSmall);
  if (CWnd* w = GetDlgItem(1056)) w->SetFont(&m_fontLarge);

  m_btnPrev.LoadBitmaps(196);
  m_btnNext.LoadBitmaps(197);
  m_btnClose.LoadBitmaps(167);
  SetBitmap(corvane::ui::LoadBitmapById(153));

  // The combo is filled only when it is still empty, so no item is listed twice.
  if (m_cmbType.GetCount() == 0)
    for (const char* const* t = kTypeItems; *t; ++t) m_cmbType.AddString(*t);
  m_cmbType.SetCurSel(0);
  m_nReportType = 0;
  ShowPc();
  return TRUE;
}

// The key is read from the marked row's key column into a 32-byte buffer, so a longer key is cut.
CString CReports::KeyOfMarkedPc() const {
  if (!g_pMainDlg) return CString();
  CListCtrl& list = g_pMainDlg->m_lstClients;
  char key[32] = "";
  list.GetItemText(list.GetSelectionMark(), kColKey, key, sizeof key);
  return CString(key);
}

void CReports::ShowPc() {
  CString host;
  if (g_pMainDlg) {
    CListCtrl& list = g_pMainDlg->m_lstClients;
    host = list.GetItemText(list.GetSelectionMark(), kColHost);
  }
  CString line;
  line.Format("PC Name : %s", host.GetString());
  // PathSetDlgItemPathA fits the text into the label's width, shortening it if needed.
  PathSetDlgItemPathA(m_hWnd, 1056, line);
  LoadPcReports();
}

CString CReports::ReportPath(LPCSTR date) const {
  CString path;
  const char* data = g_pMainDlg ? g_pMainDlg->m_szDataFolder : "";
  const CString key = KeyOfMarkedPc();
  if (m_cmbType.GetCurSel() != 0)
    path.Format("%s\\TQREPORTS\\%s\\ONLINE\\%s.onr", data, key.GetString(), date);
  else
    path.Format("%s\\TQREPORTS\\%s\\OFFLINE\\%s.ofr", data, key.GetString(), date);
  return path;
}

void CReports::LoadPcReports() {
  // m_nLoads counts every reload, including each PC step and each type change.
  ++m_nLoads;
  m_cmbDate.ResetContent();

  CRect client;
  GetClientRect(&client);
  const CRect rc(20, 83, client.Width() - 20, client.Height() - 268);
  // If the chart cannot be made, the date combo stays empty (it was reset above) and the list is
  // not reloaded.
  if (m_chart.CreateOrEmpty(rc, this) == CBarChart::kFailed) {
    HubMessageBox(3, 1, "Unable to create the chart control");
    return;
  }
  m_chart.SetBKColor(0xF0FFFF);

  const bool online = m_nReportType != 0;
  const CString key = KeyOfMarkedPc();
  const char* data = g_pMainDlg ? g_pMainDlg->m_szDataFolder : "";
  CString folder;
  folder.Format("%s\\TQREPORTS\\%s\\%s", data, key.GetString(), online ? "ONLINE" : "OFFLINE");
  m_chart.SetTitle(online ? "Threats Blocked" : "Threats Cleaned");

  // The first seven found, each at the top: the combo lists them newest
  // found first.
  CString pattern = folder + "\\*.*";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern, &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Dot entries and folders are skipped. Because this is a do-while, the loop condition still
      // runs and the search moves on.
      if (fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      char name[MAX_PATH];
      std::snprintf(name, sizeof name, "%s", fd.cFileName);
      // Only the last extension is cut, so "a.b.onr" is listed as "a.b".
      if (char* dot = std::strrchr(name, '.')) *dot = 0;
      if (!IsPlainName(name)) {
        char line[MAX_PATH + 48];
        std::snprintf(line, sizeof line, "Threat report name skipped : %s", fd.cFileName);
        WriteLog(line);
        continue;
      }
      // Inserting at index 0 reverses the order: with files found as A, B, C the combo shows C, B,
      // A.
      m_cmbDate.InsertString(0, name);
    } while (m_cmbDate.GetCount() < kMaxDates && FindNextFileA(find, &fd));
    FindClose(find);
  }

  const char* ext = online ? ".onr" : ".ofr";
  // Walking from the last index to 0 adds the bars in the order the files were found.
  for (int i = m_cmbDate.GetCount() - 1; i >= 0; --i) {
    CString date;
    m_cmbDate.GetLBText(i, date);
    CString path;
    path.Format("%s\\%s%s", folder.GetString(), date.GetString(), ext);
    std::string text;
    double value = 0;
    if (corvane::reports::ReadWholeFile(path, &text)) {
      const size_t lines = ThreatReportLines(text).size();
      // The first line is a header and is not counted. "hdr\nx|y|z\n" gives two lines and a bar of
      // 1, and an unread file gives 0.
      value = lines > 0 ? static_cast<double>(lines - 1) : 0;
    }
    m_chart.AddBar(date, online ? kOnlineColour : kOfflineColour, FALSE, value);
  }
  m_cmbDate.SetCurSel(0);
  m_chart.Redraw();
  LoadReportList();
}

void CReports::LoadReportList() {
  m_lstReport.DeleteAllItems();
  const int sel = m_cmbDate.GetCurSel();
  if (sel < 0) return;
  CString date;
  m_cmbDate.GetLBText(sel, date);
  std::string text;
  // ReportPath follows the type combo, while LoadPcReports follows m_nReportType. OnTypeChange
  // keeps the two equal.
  if (!corvane::reports::ReadWholeFile(ReportPath(date), &text)) return;
  std::vector<std::string_view> lines = ThreatReportLines(text);
  // The loop starts at 1 to skip the header line, as the bar count does. Lines without a bar are
  // left out.
  for (size_t i = 1; i < lines.size(); ++i) {
    ThreatRow row;
    if (!ParseThreatRow(lines[i], &row)) continue;
    const int r = m_lstReport.InsertItem(m_lstReport.GetItemCount(), row.path.c_str());
    m_lstReport.SetItemText(r, 1, row.virus.c_str());
    m_lstReport.SetItemText(r, 2, row.time.c_str());
  }
}

void CReports::OnTypeChange() {
  const int sel = m_cmbType.GetCurSel();
  // Picking the same type again does not reload.
  if (sel == m_nReportType) return;
  m_nReportType = sel;
  LoadPcReports();
}

void CReports::OnDateChange() { LoadReportList(); }

void CReports::OnViewInNotepad() {
  const int sel = m_cmbDate.GetCurSel();
  if (sel < 0) return;
  CString date;
  m_cmbDate.GetLBText(sel, date);
  const CString path = ReportPath(date);
  CString title;
  title.Format(m_cmbType.GetCurSel() != 0 ? "%s.onr - Notepad" : "%s.ofr - Notepad", date.GetString());
  // If a Notepad window already shows this report by its title, it is raised instead of a second
  // one being opened.
  if (HWND hwnd = FindWindowA(nullptr, title)) {
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    return;
  }
  if (!PathFileExistsA(path)) return;
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  // Quoted: a data folder with blanks is still one argument.
  CString command;
  command.Format("%s\\system32\\notepad.exe \"%s\"", windows, path.GetString());
  WinExec(command, SW_SHOW);
}

void CReports::MoveMark(int delta) {
  if (!g_pMainDlg) return;
  CListCtrl& list = g_pMainDlg->m_lstClients;
  const int mark = list.GetSelectionMark();
  const int next = mark + delta;
  // The mark stays put at the first and last rows, so stepping past either end does nothing.
  if (next < 0 || next >= list.GetItemCount()) return;
  list.SetSelectionMark(next);
  ShowPc();
}

void CReports::OnPrevious() { MoveMark(-1); }
void CReports::OnNext() { MoveMark(+1); }
void CReports::OnCloseButton() { OnCancel(); }

BOOL CReports::PreTranslateMessage(MSG* pMsg) {
  // The arrow keys are taken before any control sees them, even while a combo has the focus.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT)) {
    MoveMark(pMsg->wParam == VK_LEFT ? -1 : +1);
    return TRUE;
  }
  return CDialogSK::PreTranslateMessage(pMsg);
}

HBRUSH CReports::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialogSK::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // The two field labels get a white background.
  if (id == 1021 || id == 1022) {
    pDC->SetBkColor(0xFFFFFF);
    return m_hbrWhite;
  }
  if (id == 1035 || id == 1056) {
    pDC->SetBkColor(0xFFFFFF);
    // A COLORREF holds 0x00BBGGRR, so 0xFF0000 draws the PC line and the Notepad link in blue.
    pDC->SetTextColor(0xFF0000);
    return m_hbrWhite;
  }
  return brush;
}

BOOL CReports::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The dialog's own surface gives 0, which matches no hand id.
  const int id = pWnd && pWnd != this ? pWnd->GetDlgCtrlID() : 0;
  for (int hand : {1018, 1020, 1023, 1035, 1042, 1043})
    if (id == hand) {
      SetCursor(m_hHand);
      return TRUE;
    }
  return CDialogSK::OnSetCursor(pWnd, nHitTest, message);
}
