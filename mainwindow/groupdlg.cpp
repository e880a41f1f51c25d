// The set-group dialog and the main window's group filter over the groups
// of services/groups.
#include "mainwindow/groupdlg.h"

#include <cstdio>
#include <cstring>

#include "mainwindow/corvanedlg.h"
#include "mainwindow/views.h"
#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/groups.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/strings.h"

namespace {

// Control ids of the set-group dialog. The ids are matched by the message map, DoDataExchange and
// the colour and cursor lists below.
constexpr int kAssignCombo = 1157, kAssignButton = 1158, kMultipleCheck = 1166, kKeysEdit = 1167;
constexpr int kNameEdit = 1161, kCreateButton = 1162, kDeleteCombo = 1164, kDeleteButton = 1165;
// Controls drawn on white by OnCtlColor.
constexpr int kColourIds[] = {1156, 1159, 1160, 1163, 1166};
// Controls that show the hand cursor in OnSetCursor.
constexpr int kCursorIds[] = {1150, 1157, 1158, 1162, 1164, 1165, 1166};
// Width of the client list's group column while the all-groups item (index 1) is selected. At
// other times the width is 0, which hides the column.
constexpr int kGroupNameWidth = 110;

// Linear search for id in a fixed id list.
template <size_t N>
bool Listed(const int (&ids)[N], int id) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// Gives an empty folder when there is no main dialog, so the paths built from it are then
// relative.
const char* DataFolder() { return g_pMainDlg ? g_pMainDlg->m_szDataFolder : ""; }

// The log line is cut to fit its 1200-byte buffer.
void LogPair(const char* what, const char* path) {
  char line[1200];
  std::snprintf(line, sizeof line, "%s %s", what, path);
  WriteLog(line);
}

// Item index of text in combo (exact, case-sensitive), or -1.
int FindExact(const CComboBox& combo, const char* text) {
  for (int i = 0, n = combo.GetCount(); i < n; ++i) {
    CString item;
    combo.GetLBText(i, item);
    if (std::strcmp(item, text) == 0) return i;
  }
  return -1;
}

}  // namespace

// ---- the set-group dialog

CGroup::CGroup(CWnd* pParent) : CDialog(IDD, pParent) {}

// All four buttons route to the handlers below. The check box toggles whether the keys edit is
// usable.
BEGIN_MESSAGE_MAP(CGroup, CDialog)
  ON_BN_CLICKED(kAssignButton, OnAssign)
  ON_BN_CLICKED(kCreateButton, OnCreate)
  ON_BN_CLICKED(kDeleteButton, OnDelete)
  ON_BN_CLICKED(kMultipleCheck, OnMultipleKeysCheck)
END_MESSAGE_MAP()

void CGroup::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kAssignCombo, m_cmbAssign);
  DDX_Control(pDX, kDeleteCombo, m_cmbDelete);
  DDX_Control(pDX, kMultipleCheck, m_chkMultiple);
  DDX_Control(pDX, kKeysEdit, m_editKeys);
  DDX_Control(pDX, kNameEdit, m_editName);
  DDX_Control(pDX, kAssignButton, m_btnAssign);
  DDX_Control(pDX, kCreateButton, m_btnCreate);
  DDX_Control(pDX, kDeleteButton, m_btnDelete);
}

// Index 0 of both combos is a placeholder, which is why the handlers reject a selection below 1.
// The group names follow in the order ReadGroupNames returns them.
BOOL CGroup::OnInitDialog() {
  CDialog::OnInitDialog();
  m_cmbAssign.AddString("<Select Group>");
  m_cmbDelete.AddString("<Select Group>");
  m_cmbAssign.SetCurSel(0);
  m_cmbDelete.SetCurSel(0);
  m_btnAssign.LoadBitmaps(231);
  m_btnCreate.LoadBitmaps(232);
  m_btnDelete.LoadBitmaps(233);
  for (const std::string& name : ReadGroupNames(DataFolder())) {
    m_cmbAssign.AddString(name.c_str());
    m_cmbDelete.AddString(name.c_str());
  }
  return TRUE;
}

// Listed controls and the dialog background get the main dialog's white brush. Without a main
// dialog they fall back to the default brush.
HBRUSH CGroup::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  HBRUSH white = g_pMainDlg ? g_pMainDlg->m_hbrWhite : brush;
  if (wnd && wnd != this && Listed(kColourIds, wnd->GetDlgCtrlID())) {
    dc->SetBkColor(0xFFFFFF);
    return white;
  }
  return ctlColor == CTLCOLOR_DLG ? white : brush;
}

// Without a main dialog, or over any control not in kCursorIds, the default cursor handling
// applies.
BOOL CGroup::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (g_pMainDlg && wnd && wnd != this && Listed(kCursorIds, wnd->GetDlgCtrlID())) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}

// The keys edit is usable only while the check box is checked.
void CGroup::OnMultipleKeysCheck() { m_editKeys.EnableWindow(m_chkMultiple.GetCheck() == BST_CHECKED); }

// The logged key is cut to 63 characters.
BOOL CGroup::AssignKey(const char* key, const char* group, const char* groupId) {
  char line[64];
  std::snprintf(line, sizeof line, "%s", key);
  WriteLog(line);
  // A key that belongs to no PC gets no status file: it would show as a
  // client and draw later pushes.
  char status[1100];
  std::snprintf(status, sizeof status, "%s\\ClientUPDH\\%s.ini", DataFolder(), key);
  if (!PathFileExistsA(status)) {
    LogPair("Skipped key without a PC :", key);
    return FALSE;
  }
  BOOL ok = TRUE;
  char member[1100];
  // A stored name that is no valid group name (edited in by hand) keeps its
  // entry and status writes, but its member file could be another file of
  // the folder: it is left alone.
  if (IsValidGroupName(group) && FormatGroupMemberIni(member, sizeof member, DataFolder(), group)) {
    // The member file's entry count plus one gives the new entry's number. A stored COUNT of 3
    // writes the key under "4" and then sets COUNT to "4".
    const int n = corvane::BoundedProfileCount("DATA", "COUNT", "", member) + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    // The entry first: a COUNT never points past what was written.
    if (!WritePrivateProfileStringA("DATA", number, key, member) ||
        !WritePrivateProfileStringA("DATA", "COUNT", number, member)) {
      LogPair("Group member write failed :", member);
      ok = FALSE;
    }
  } else {
    // The member file is skipped, but the status file below is still written.
    LogPair("Group member file skipped for group :", group);
  }
  // Both status writes run even when the member write failed. The result is FALSE if any write
  // failed.
  if (!WritePrivateProfileStringA("Status", "GroupID", groupId, status) ||
      !WritePrivateProfileStringA("Status", "GroupName", group, status)) {
    LogPair("Group status write failed :", status);
    ok = FALSE;
  }
  return ok;
}

namespace {

// A group that did not reach every PC's files is not reported as assigned.
// TRUE when there were failures (and they were shown).
bool ReportAssignFailures(int failed) {
  // Zero failures shows nothing, and the caller shows its success message instead.
  if (failed == 0) return false;
  char text[96];
  std::snprintf(text, sizeof text, "Group could not be assigned for %d PC(s)", failed);
  HubMessageBox(3, 1, text);
  return true;
}

}  // namespace

// Assigns the chosen group either to keys pasted into the edit or to the PCs checked in the main
// client list. Each key goes through AssignKey, and any failures are counted and reported. The
// main list is refilled afterwards in both cases.
void CGroup::OnAssign() {
  const int sel = m_cmbAssign.GetCurSel();
  if (sel < 1) {
    HubMessageBox(1, 1, "Please select group to assign");
    return;
  }
  CString group;
  m_cmbAssign.GetLBText(sel, group);
  char groupId[16] = "";
  // A group not found in the list (entry 0) leaves groupId empty, so an empty GroupID is written
  // to each status file.
  if (const int entry = FindGroupEntry(DataFolder(), group)) std::snprintf(groupId, sizeof groupId, "%d", entry);

  if (m_chkMultiple.GetCheck() == BST_CHECKED) {
    WriteLog("Assign Group to multiple Keys");
    CString text;
    m_editKeys.GetWindowText(text);
    std::vector<std::string> skipped;
    // Lines that ParsePastedKeys rejects are only logged, each cut to 64 characters.
    const std::vector<std::string> keys = ParsePastedKeys(text, &skipped);
    for (const std::string& line : skipped) {
      char log[96];
      std::snprintf(log, sizeof log, "Skipped pasted key :%.64s", line.c_str());
      WriteLog(log);
    }
    if (keys.empty()) {
      HubMessageBox(5, 1, "Please paste keys you want to assign group");
      return;
    }
    int failed = 0;
    for (const std::string& key : keys) failed += AssignKey(key.c_str(), group, groupId) ? 0 : 1;
    // The edit is cleared even when some keys failed.
    m_editKeys.SetWindowText("");
    if (!ReportAssignFailures(failed)) HubMessageBox(11, 1, "Group assigned for entered keys");
  } else {
    CHub* hub = g_pMainDlg;
    if (!hub) return;
    // The checked count is refreshed before it is tested, so it reflects the boxes as they are
    // now.
    hub->UpdateCheckedCount();
    if (hub->m_nCheckedCount == 0) {
      HubMessageBox(1, 1, "Please select PCs you want to assign group");
      return;
    }
    WriteLog("Assign Group to Selected Keys");
    CListCtrl& list = hub->m_lstClients;
    int failed = 0;
    for (int row = 0, n = list.GetItemCount(); row < n; ++row) {
      if (!list.GetCheck(row)) continue;
      char key[16];
      // The key column is read into 16 bytes, and keys that IsUsableKeyNo rejects are skipped
      // without counting as failures.
      list.GetItemText(row, kColKey, key, sizeof key);
      if (!IsUsableKeyNo(key)) {
        LogPair("Skipped PC with invalid key number :", key);
        continue;
      }
      failed += AssignKey(key, group, groupId) ? 0 : 1;
    }
    if (!ReportAssignFailures(failed)) HubMessageBox(11, 1, "Group assigned for selected PCs");
  }
  // Refills the client list so the group column and the counters reflect the new assignments.
  if (CCorvaneDlg* dlg = MainWindow()) dlg->RefillClientListForGroup();
}

// The name is read into 128 bytes, so longer input is cut.
void CGroup::OnCreate() {
  char name[128] = {0};
  m_editName.GetWindowText(name, sizeof name);
  if (name[0] == '\0') {
    HubMessageBox(1, 1, "Please enter group name to create");
    return;
  }
  if (!IsValidGroupName(name)) {
    HubMessageBox(1, 1, "Please enter valid group name");
    return;
  }
  // The duplicate check is case-insensitive and covers every item of the assign combo, the
  // placeholder included.
  for (int i = 0, n = m_cmbAssign.GetCount(); i < n; ++i) {
    CString item;
    m_cmbAssign.GetLBText(i, item);
    if (_stricmp(item, name) == 0) {
      HubMessageBox(3, 1, "This group is already exist");
      return;
    }
  }
  char list[1100];
  if (!FormatGroupListIni(list, sizeof list, DataFolder())) return;
  // The next entry number works as in AssignKey: the stored count plus one.
  const int n = corvane::BoundedProfileCount(kGroupsSection, "count", "", list) + 1;
  char number[16];
  std::snprintf(number, sizeof number, "%d", n);
  // The name first: a count never points at an entry that was not written.
  if (!WritePrivateProfileStringA(kGroupsSection, number, name, list) ||
      !WritePrivateProfileStringA(kGroupsSection, "count", number, list)) {
    LogPair("Group list write failed :", list);
    return;
  }
  // Both dialog combos and the main window's filter get the new name appended at the end. The
  // filter gets it through InsertItem at its current item count.
  m_cmbAssign.AddString(name);
  m_cmbDelete.AddString(name);
  if (CCorvaneDlg* dlg = MainWindow()) {
    COMBOBOXEXITEM item = {};
    item.mask = CBEIF_TEXT;
    item.iItem = dlg->m_cmbGroup.GetCount();
    item.pszText = name;
    dlg->m_cmbGroup.InsertItem(&item);
  }
  HubMessageBox(11, 1, "New Group created");
}

// Deleting a group overwrites its entry in the group list with kDeletedGroup rather than removing
// the entry. This keeps the other groups' entry numbers and the count unchanged.
void CGroup::OnDelete() {
  const int sel = m_cmbDelete.GetCurSel();
  if (sel < 1) {
    HubMessageBox(1, 1, "Please select group to delete");
    return;
  }
  CString group;
  m_cmbDelete.GetLBText(sel, group);
  const int entry = FindGroupEntry(DataFolder(), group);
  // A name with no entry in the list is ignored silently.
  if (entry == 0) return;
  char list[1100], number[16];
  if (!FormatGroupListIni(list, sizeof list, DataFolder())) return;
  std::snprintf(number, sizeof number, "%d", entry);
  if (!WritePrivateProfileStringA(kGroupsSection, number, kDeletedGroup, list)) {
    LogPair("Group list write failed :", list);
    return;
  }
  // Each combo is searched by exact text, because the index of the name can differ between the
  // combos.
  int at = FindExact(m_cmbAssign, group);
  if (at >= 0) m_cmbAssign.DeleteString(at);
  at = FindExact(m_cmbDelete, group);
  if (at >= 0) m_cmbDelete.DeleteString(at);
  if (CCorvaneDlg* dlg = MainWindow()) {
    CComboBoxEx& main = dlg->m_cmbGroup;
    at = FindExact(main, group);
    if (at >= 0) main.DeleteItem(at);
    // The main filter falls back to its first item, the placeholder.
    main.SetCurSel(0);
  }
  char member[1100];
  // Only a valid name's member file is its own: a hand-made "GroupList"
  // would take the whole group list with it.
  if (IsValidGroupName(group) && FormatGroupMemberIni(member, sizeof member, DataFolder(), group))
    DeleteFileA(member);
  else
    LogPair("Group member file kept for group :", group);
  m_cmbDelete.SetCurSel(0);
  HubMessageBox(11, 1, "Selected Group Deleted");
}

// Blocks until the dialog closes.
void RunSetGroupDialog() {
  CGroup dlg;
  dlg.DoModal();
}

// ---- the main window's group filter

void CCorvaneDlg::FillGroupFilter() {
  // Three fixed items come first, so group names start at index 3. The filter then reselects the
  // last saved choice, or item 0 when that choice is missing or no longer listed.
  m_cmbGroup.ResetContent();
  for (const char* text : {kSelectGroupItem, kAllGroupsItem, kNoGroupItem}) m_cmbGroup.AddString(text);
  for (const std::string& name : ReadGroupNames(m_szDataFolder)) m_cmbGroup.AddString(name.c_str());
  char list[1100], last[256] = {0};
  if (FormatGroupListIni(list, sizeof list, m_szDataFolder))
    GetPrivateProfileStringA(kGroupsSection, "LastSelGrp", kDeletedGroup, last, sizeof last, list);
  const int at = FindExact(m_cmbGroup, last);
  m_cmbGroup.SetCurSel(at >= 0 ? at : 0);
}

void CCorvaneDlg::OnGroupComboChange() {
  // The placeholder (0) and no selection (-1) do not refill the list.
  if (m_cmbGroup.GetCurSel() <= 0) return;
  RefillClientListForGroup();
}

void CCorvaneDlg::RefillClientListForGroup() {
  const int sel = m_cmbGroup.GetCurSel();
  // The group column is shown only for the all-groups item.
  m_lstClients.SetColumnWidth(kColGroup, sel == 1 ? kGroupNameWidth : 0);
  m_lstClients.SetFocus();
  // The low-disk count comes from the server line, not from the rows.
  m_nTotalPcs = m_nOldUpdates = m_nShieldOff = m_nAppControlOff = m_nScanAborted = 0;
  m_nThreatsCleaned = m_nThreatsBlocked = m_nExpiringSoon = m_nAutoBackupOff = m_nWebShieldOff = 0;
  PauseStatusWatcher();
  FillClientList();
  ResumeStatusWatcher();

  CString chosen;
  // With no selection, chosen stays empty, and an empty LastSelGrp is saved.
  if (sel >= 0) m_cmbGroup.GetLBText(sel, chosen);
  char list[1100];
  if (FormatGroupListIni(list, sizeof list, m_szDataFolder) &&
      !WritePrivateProfileStringA(kGroupsSection, "LastSelGrp", chosen, list))
    LogPair("Group list write failed :", list);

  // Flipped here and back by the re-sort: the order keeps its direction.
  const int col = g_nSortColumn < kClientColumnCount ? g_nSortColumn : 0;
  m_lstClients.EnableWindow(FALSE);
  g_bSortDescending[col] = g_bSortDescending[col] ? 0 : 1;
  ResortClientList();
  m_lstClients.EnableWindow(TRUE);

  // Redraws the badges and the chart from the recounted counters.
  ShowDashboardChart();
  m_lstClients.SetFocus();
}
