/*
 * Shows per-group PC counts taken from "Group\GroupStats.ini" in the data folder, one section per
 * group name. ReadGroupStatistics builds the rows and LoadGroupStatistics puts them in the list.
 * Sorting reads the rows back from the list, flips that column's entry in the global direction
 * flags, sorts, and rebuilds the list. OnExport writes the list as it currently stands to a CSV
 * file on the common desktop.
 */
#include "mainwindow/groupstats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/agentchannel.h"
#include "mainwindow/corvanedlg.h"
#include "services/groups.h"
#include "services/listexport.h"
#include "services/listhelpers.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "ui/resload.h"

// The sort state is global, so it carries over from one opening of the dialog to the next.
int g_nGroupStatSortColumn = 1;
BOOL g_bGroupStatAscending[5] = {FALSE, FALSE, FALSE, FALSE, FALSE};

namespace {

const struct {
  const char* heading;
  int width;
} kColumns[] = {
    {"Group Name", 140}, {"Total PC Count", 110}, {"Expired", 80}, {"Not Updated", 110}, {"Ok PCs", 80},
};

// A missing key gives "-", and values are cut to 31 characters.
std::string ReadCount(const char* section, const char* key, const char* ini) {
  char value[32];
  GetPrivateProfileStringA(section, key, "-", value, sizeof value, ini);
  return value;
}

// Column 0 and any column outside 1..4 give the name.
const std::string& Field(const GroupStatRow& r, int column) {
  switch (column) {
    case 1: return r.total;
    case 2: return r.expired;
    case 3: return r.notUpdated;
    case 4: return r.ok;
    default: return r.name;
  }
}

}  // namespace

std::vector<GroupStatRow> ReadGroupStatistics(const char* dataFolder) {
  std::vector<GroupStatRow> rows;
  char ini[1100];
  std::snprintf(ini, sizeof ini, "%s\\Group\\GroupStats.ini", dataFolder);
  for (const std::string& name : ReadGroupNames(dataFolder)) {
    GroupStatRow r;
    // Row fields are cut to the same limits as the header's (63 and 31), so the rows match those
    // rebuilt from the list.
    r.name = name.substr(0, 63);
    r.total = ReadCount(name.c_str(), "TotalPC", ini);
    r.ok = ReadCount(name.c_str(), "OKPCs", ini);
    r.notUpdated = ReadCount(name.c_str(), "UpdateProblems", ini);
    r.expired = ReadCount(name.c_str(), "ExpiredPC", ini);
    rows.push_back(std::move(r));
  }
  return rows;
}

void SortGroupStatRows(std::vector<GroupStatRow>& rows, int column, BOOL ascending) {
  if (column < 1 || column > 3) return;  // names and OK counts have no order
  std::stable_sort(rows.begin(), rows.end(), [&](const GroupStatRow& a, const GroupStatRow& b) {
    // A "-" or any non-numeric text counts as 0 under atoi, so groups without statistics sort as
    // zero.
    const int x = std::atoi(Field(a, column).c_str()), y = std::atoi(Field(b, column).c_str());
    return ascending ? x < y : x > y;
  });
}

BEGIN_MESSAGE_MAP(CGroupStatistics, CDialog)
  ON_NOTIFY(LVN_COLUMNCLICK, 1168, OnColumnClick)
  ON_BN_CLICKED(1138, OnExport)
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CGroupStatistics::CGroupStatistics(CWnd* pParent) : CDialog(IDD, pParent) {}

void CGroupStatistics::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1168, m_lstStats);
  DDX_Control(pDX, 1138, m_btnExport);
}

BOOL CGroupStatistics::OnInitDialog() {
  CDialog::OnInitDialog();
  HICON icon = corvane::ui::LoadIconById(291);
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);
  m_lstStats.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The five columns come from kColumns in order.
  for (int i = 0; i < 5; ++i) m_lstStats.InsertColumn(i, kColumns[i].heading, LVCFMT_LEFT, kColumns[i].width);
  m_btnExport.LoadBitmaps(235);
  LoadGroupStatistics();
  // The flag is set to FALSE so that SortGroupStatistics flips it, making the first view ascending
  // by total PC count.
  g_bGroupStatAscending[1] = FALSE;
  SortGroupStatistics(1);
  return TRUE;
}

void CGroupStatistics::LoadGroupStatistics() {
  const char* data = g_pMainDlg ? g_pMainDlg->m_szDataFolder : "";
  for (const GroupStatRow& r : ReadGroupStatistics(data)) {
    const int row = m_lstStats.InsertItem(m_lstStats.GetItemCount(), r.name.c_str());
    m_lstStats.SetItemText(row, 1, r.total.c_str());
    m_lstStats.SetItemText(row, 2, r.expired.c_str());
    m_lstStats.SetItemText(row, 3, r.notUpdated.c_str());
    m_lstStats.SetItemText(row, 4, r.ok.c_str());
  }
}

// Indexes 0..4 of g_bGroupStatAscending are valid, so other columns are ignored.
void CGroupStatistics::SortGroupStatistics(int column) {
  if (column < 0 || column > 4) return;
  std::vector<GroupStatRow> rows;
  for (int i = 0, n = m_lstStats.GetItemCount(); i < n; ++i) {
    GroupStatRow r;
    r.name = m_lstStats.GetItemText(i, 0).Left(63).GetString();
    r.total = m_lstStats.GetItemText(i, 1).Left(31).GetString();
    r.expired = m_lstStats.GetItemText(i, 2).Left(31).GetString();
    r.notUpdated = m_lstStats.GetItemText(i, 3).Left(31).GetString();
    r.ok = m_lstStats.GetItemText(i, 4).Left(31).GetString();
    rows.push_back(std::move(r));
  }
  // The flag is flipped on each click even for columns 0 and 4, which SortGroupStatRows leaves in
  // their current order. With all flags starting FALSE, a first click sorts a column ascending.
  g_bGroupStatAscending[column] = !g_bGroupStatAscending[column];
  g_nGroupStatSortColumn = column;
  m_lstStats.DeleteAllItems();
  SortGroupStatRows(rows, column, g_bGroupStatAscending[column]);
  for (const GroupStatRow& r : rows) {
    const int row = m_lstStats.InsertItem(m_lstStats.GetItemCount(), r.name.c_str());
    for (int c = 1; c < 5; ++c) m_lstStats.SetItemText(row, c, Field(r, c).c_str());
  }
  // The arrow reads as the main list's: 146 after an ascending sort, 145
  // after a descending one.
  SetHeaderSortArrow(!g_bGroupStatAscending[column], &m_lstStats, column);
}

void CGroupStatistics::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* lv = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  m_lstStats.EnableWindow(FALSE);
  // The list is disabled while it is rebuilt and enabled again afterwards.
  SortGroupStatistics(lv->iSubItem);
  m_lstStats.EnableWindow(TRUE);
  *pResult = 0;
}

std::string CGroupStatistics::ExportPath() {
  char desktop[MAX_PATH] = {0};
  // Asks for the all-users desktop, creating it if needed.
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
  return std::string(desktop) + "\\Corvane Group Details.CSV";
}

void CGroupStatistics::OnExport() {
  const std::string path = ExportPath();
  // Written aside and put in place whole: a failed write leaves the last
  // export as it was.
  const std::string temp = path + ".tmp";
  FILE* f = corvane::WinFopen(temp.c_str(), "wt");
  if (!f) return;
  // The header text must match the column order below.
  bool ok = std::fputs("Group Name,Total PC Count,Expired,Not Updated,Ok PCs\n", f) >= 0;
  for (int i = 0, n = m_lstStats.GetItemCount(); ok && i < n; ++i) {
    std::string line = CsvField(m_lstStats.GetItemText(i, 0).Left(63).GetString());
    // Each cell goes through CsvField, cut to the same limits as the rows.
    for (int c = 1; c < 5; ++c) line += "," + CsvField(m_lstStats.GetItemText(i, c).Left(31).GetString());
    ok = std::fprintf(f, "%s\n", line.c_str()) > 0;
  }
  // fclose runs even after a failed write, and a failed close also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  // On any failure the temporary file is removed and the failure is only logged, with no message
  // box.
  if (!ok || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temp.c_str());
    WriteLog(("Group statistics export failed : " + path).c_str());
    return;
  }
  HubMessageBox(11, 1, "Report saved on desktop");
}

BOOL CGroupStatistics::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Only the export button gets the hand cursor, and only when the main dialog has one.
  if (wnd && wnd != this && wnd->GetDlgCtrlID() == 1138 && g_pMainDlg && g_pMainDlg->m_hHandCursor) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
