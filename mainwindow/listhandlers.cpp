// The client list's sort by column and its export: the main window's
// handlers over services/listsort and services/listexport.
#include <cstdio>
#include <string>

#include "mainwindow/corvanedlg.h"
#include "mainwindow/views.h"
#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "services/listexport.h"
#include "services/listhelpers.h"
#include "services/listsort.h"
#include "services/log.h"
#include "platform/shell.h"

void CCorvaneDlg::ResortClientList() {
  m_btnSelectAll.SetCheck(0);
  // The watcher parks at its safe point. Should it not get there in time the
  // sort goes on all the same: rows are never absent and the watcher writes
  // by key, so a refresh racing the sort lands on its key's new row.
  PauseStatusWatcher();
  const int col = g_nSortColumn < kClientColumnCount ? g_nSortColumn : 0;
  SortClientRows(m_lstClients, col, g_bSortDescending[col] != 0);
  // The flag before the flip: 145 after a descending sort, 146 after an
  // ascending one.
  SetHeaderSortArrow(g_bSortDescending[col], &m_lstClients, col);
  g_bSortDescending[col] = g_bSortDescending[col] ? 0 : 1;
  ResumeStatusWatcher();
}

void CCorvaneDlg::OnColumnClickClientList(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (!nm || nm->iSubItem < 0 || nm->iSubItem >= kClientColumnCount) return;
  g_nSortColumn = static_cast<BYTE>(nm->iSubItem);
  if (!IsSortableClientColumn(nm->iSubItem)) return;
  m_lstClients.EnableWindow(FALSE);
  ResortClientList();
  m_lstClients.EnableWindow(TRUE);
}

void CCorvaneDlg::OnExportClientList() {
  char desktop[MAX_PATH] = {0};
  SHGetSpecialFolderPathA(m_hWnd, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
  const int sel = m_cmbGroup.GetCurSel();
  CString group;
  if (sel >= 0) m_cmbGroup.GetLBText(sel, group);
  const std::string path = ClientExportPath(desktop, sel, group);
  if (!WriteClientListCsv(m_lstClients, group, path.c_str())) {
    char line[MAX_PATH + 32];
    std::snprintf(line, sizeof line, "Export failed : %s", path.c_str());
    WriteLog(line);
    return;
  }
  HubMessageBox(5, 1, "Report saved on desktop            ");
}
