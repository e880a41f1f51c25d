/*
 * Searches list controls by text and narrows the client list to an IP range. FindRowByText scans
 * rows under a row lock, and SearchListByText drives it from a search edit, moving a single
 * selection from hit to hit and offering to start again from the top. For the address filter,
 * IpFieldsOfControl turns the IP control's reading into fields and BuildIpFilterPattern makes a
 * prefix or whole-address pattern. OnSearchByIp then reloads the group's rows and deletes those
 * IpPassesFilter rejects.
 */
#include "mainwindow/listsearch.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "mainwindow/corvanedlg.h"
#include "platform/strings.h"
#include "ui/listctrl.h"

namespace {
constexpr int kSearchButton = 1026;
constexpr const char* kBlankAddressText = "Please enter IP address to search";
}  // namespace

int FindRowByText(const CListCtrl& list, int start, const char* text, std::initializer_list<int> columns) {
  // Empty text would match every cell, so it finds nothing instead.
  if (!text || !*text) return -1;
  CListCtrl::RowLock lock(list);
  const int n = list.GetItemCount();
  // Cells are read into 256 bytes; text past that is cut and cannot match.
  char cell[256];
  // A negative start scans from the first row.
  for (int row = start < 0 ? 0 : start; row < n; ++row) {
    for (int col : columns) {
      list.GetItemText(row, col, cell, sizeof cell);
      if (StrStrIA(cell, text)) return row;
    }
  }
  return -1;
}

int FindClientRowByText(const CListCtrl& list, int start, const char* text) {
  return FindRowByText(list, start, text, {kColIp, kColHost, kColKey});
}

void SearchListByText(CListCtrl& list, CEdit& edit, const char* cue, std::initializer_list<int> columns) {
  // The text is read once: the question takes the focus, and the edit's
  // focus rules then put the cue back or empty it before the repeat.
  char text[256] = {0};
  edit.GetWindowText(text, sizeof text);
  // Empty text, or text containing the cue, counts as no search.
  if (text[0] == '\0' || StrStrIA(text, cue)) return;
  for (;;) {
    const int mark = list.GetSelectionMark();
    // E.g. a mark on row 4 resumes at row 5, so repeated searches step through the hits.
    const int row = FindRowByText(list, mark >= 0 ? mark + 1 : 0, text, columns);
    if (row >= 0) {
      // One selected row: the hit takes the selection from any other.
      list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      list.SetSelectionMark(row);
      list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      list.EnsureVisible(row, TRUE);
      return;
    }
    // Any answer but yes ends the search; yes loops with the same text.
    if (HubMessageBox(6, 3, "No item found. Search again ?") != IDYES) return;
    list.SetSelectionMark(-1);  // again from the first row
  }
}

void RestoreSearchCue(CEdit& edit, int buttonId, const char* cue) {
  CWnd* focus = CWnd::GetFocus();
  // Focus moving to the search button keeps the typed text for that button's search.
  if (focus && focus->GetDlgCtrlID() == buttonId) return;
  edit.SetWindowText(cue);
}

int BuildIpFilterPattern(const int fields[4], char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  int used = 0;
  while (used < 4 && fields[used] >= 0) ++used;
  // A field filled after a blank one: the address means nothing as typed.
  for (int i = used; i < 4; ++i)
    if (fields[i] >= 0) return 0;
  // E.g. {10, 0, -1, -1} gives used 2 and "10.0."; {10, -1, 5, -1} returned 0 above; a blank first
  // field leaves used 0 and takes the default case.
  switch (used) {
    case 1: std::snprintf(out, size, "%d.", fields[0]); break;
    case 2: std::snprintf(out, size, "%d.%d.", fields[0], fields[1]); break;
    case 3: std::snprintf(out, size, "%d.%d.%d.", fields[0], fields[1], fields[2]); break;
    case 4: std::snprintf(out, size, "%d.%d.%d.%d", fields[0], fields[1], fields[2], fields[3]); break;
    default: return 0;
  }
  return used;
}

void IpFieldsOfControl(int filled, const BYTE values[4], int fields[4]) {
  // The number of zero-reading fields that are filled: the filled count minus the non-zero fields.
  int zerosFilled = filled;
  for (int i = 0; i < 4; ++i)
    if (values[i] != 0) --zerosFilled;
  for (int i = 0; i < 4; ++i) {
    if (values[i] != 0) fields[i] = values[i];
    else fields[i] = zerosFilled-- > 0 ? 0 : -1;
  }
}

bool IpPassesFilter(const char* ip, const char* pattern, int fields) {
  if (!ip || !pattern) return false;
  if (fields >= 4) return std::strcmp(ip, pattern) == 0;
  return std::strncmp(ip, pattern, std::strlen(pattern)) == 0;
}

void CCorvaneDlg::OnSearch() { SearchListByText(m_lstClients, m_editSearch, kSearchCue, {kColIp, kColHost, kColKey}); }

void CCorvaneDlg::OnSearchSetFocus() { m_editSearch.SetWindowText(""); }

void CCorvaneDlg::OnSearchKillFocus() { RestoreSearchCue(m_editSearch, kSearchButton, kSearchCue); }

void CCorvaneDlg::OnSearchByIp() {
  BYTE f[4] = {0, 0, 0, 0};
  const int filled = m_ipFilter.GetAddress(f[0], f[1], f[2], f[3]);
  int fields[4];
  IpFieldsOfControl(filled, f, fields);
  char pattern[32];
  // An empty control or an unusable pattern gives used 0 and the prompt.
  const int used = filled > 0 ? BuildIpFilterPattern(fields, pattern, sizeof pattern) : 0;
  if (used == 0) {
    HubMessageBox(1, 1, kBlankAddressText);
    m_ipFilter.SetFocus();
    return;
  }
  m_lstClients.DeleteAllItems();
  // The whole group is loaded before filtering, so a narrower filter after a wider one still sees
  // every row.
  RefillClientListForGroup();
  // The rows keep their numbers: column 0 is not rewritten.
  for (int row = 0; row < m_lstClients.GetItemCount();) {
    char ip[32];
    m_lstClients.GetItemText(row, kColIp, ip, sizeof ip);
    // The index advances only for a kept row; a deletion moves the next row into the same index.
    if (IpPassesFilter(ip, pattern, used)) ++row;
    else m_lstClients.DeleteItem(row);
  }
}
