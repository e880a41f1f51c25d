#include "mainwindow/rowmenu.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "mainwindow/corvanedlg.h"
#include "services/groups.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "mainwindow/views.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "reports/diskinfo.h"
#include "resources/menus.h"
#include "ui/menu.h"

using namespace corvane::res;

namespace {

constexpr int kSeparatorPosition = 4;  // after "Remove PC"

void LogLine(const char* format, const char* a, const char* b = "") {
  char line[2200];
  std::snprintf(line, sizeof line, format, a, b);
  WriteLog(line);
}

// Runs act(key) for every checked row in order whose key number is usable
// as a file name; a row for which act returns true is deleted, and the walk
// goes on with the row that took its place. The rows are renumbered after.
template <class Act>
void ForEachCheckedPc(CListCtrl& list, Act act) {
  for (int row = 0; row < list.GetItemCount();) {
    char key[16] = {0};
    if (list.GetCheck(row)) list.GetItemText(row, kColKey, key, sizeof key);
    bool remove = false;
    if (key[0] && !IsUsableKeyNo(key)) LogLine("Skipped PC with invalid key number :%s", key);
    else if (key[0]) remove = act(key);
    if (remove) list.DeleteItem(row);
    else ++row;
  }
  RenumberClientRows(list);
}

}  // namespace

void RenumberClientRows(CListCtrl& list) {
  CListCtrl::RowLock lock(list);
  char number[16];
  for (int i = 0, n = list.GetItemCount(); i < n; ++i) {
    std::snprintf(number, sizeof number, "%d", i + 1);
    list.SetItemText(i, kColSrNo, number);
  }
}

void CCorvaneDlg::OnRClickClientList(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const int mark = m_lstClients.GetSelectionMark();
  if (mark == -1) return;
  SetForegroundWindow();
  CMenu menu;
  if (!menu.LoadMenu(IDR_MENU_CLIENT_ROW)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  POINT pt = {0, 0};
  GetCursorPos(&pt);

  // The pictures live until the menu is gone (the tracking below waits).
  const UINT ids[] = {ID_SET_GROUP,     ID_UNGROUP_PC,   ID_CHECK_CONNECTIVITY, ID_REMOVE_PC,      ID_DIRECTORY_BROWSER,
                      ID_TASK_MANAGER,  ID_TRAFFIC_MONITOR, ID_DISK_INFORMATION, ID_UPDATE_STATUS};
  CBitmap pictures[sizeof ids / sizeof ids[0]];
  for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
    const int bitmap = corvane::ui::MenuItemBitmapResource(IDR_MENU_CLIENT_ROW, ids[i]);
    if (bitmap && pictures[i].LoadBitmap(bitmap))
      popup->SetMenuItemBitmaps(ids[i], MF_BYCOMMAND, &pictures[i], &pictures[i]);
  }

  char traffic[8] = {0};
  m_lstClients.GetItemText(mark, kColTrafficMonitor, traffic, sizeof traffic);
  if (_stricmp(traffic, "OFF") == 0) popup->DeleteMenu(ID_TRAFFIC_MONITOR, MF_BYCOMMAND);
  if (g_nCurrentView == kViewWebShield) {
    for (UINT id : {ID_DISK_INFORMATION, ID_TASK_MANAGER, ID_DIRECTORY_BROWSER}) popup->DeleteMenu(id, MF_BYCOMMAND);
    popup->DeleteMenu(kSeparatorPosition, MF_BYPOSITION);
  }
  // Only a group on show has PCs to take out of it.
  if (m_cmbGroup.GetCurSel() < kFirstGroupItem) popup->DeleteMenu(ID_UNGROUP_PC, MF_BYCOMMAND);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CCorvaneDlg::OnRemovePc() {
  UpdateCheckedCount();
  if (m_nCheckedCount == 0) {
    HubMessageBox(1, 1, "Please select PCs you want to remove");
    return;
  }
  if (HubMessageBox(6, 3,
                    "Use this option to Remove any inactive or old PC or Key from the List.\nRemove Selected PCs ?") !=
      IDYES)
    return;
  char folder[sizeof m_szDataFolder + 32];
  std::snprintf(folder, sizeof folder, "%s\\TQDeletedPC", m_szDataFolder);
  if (!PathFileExistsA(folder)) CreateDirectoryA(folder, nullptr);

  ForEachCheckedPc(m_lstClients, [&](const char* key) {
    char status[sizeof m_szDataFolder + 48], moved[sizeof m_szDataFolder + 48];
    std::snprintf(status, sizeof status, "%s\\ClientUpdH\\%s.ini", m_szDataFolder, key);
    std::snprintf(moved, sizeof moved, "%s\\TQDeletedPC\\%s.ini", m_szDataFolder, key);

    char policy[64] = {0};
    GetPrivateProfileStringA("Status", "AppConPolicy", "No Policy", policy, sizeof policy, status);
    if (std::strchr(policy, '\\')) {
      // A "\" would reach into another key of the policy tree.
      LogLine("Policy name not usable as a key : %s", policy);
    } else {
      char subKey[160];
      std::snprintf(subKey, sizeof subKey, "SOFTWARE\\Mirelund\\Halvorn\\App_Pol\\%s\\PC_LIST", policy);
      HKEY hKey = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
        RegDeleteValueA(hKey, key);
        RegCloseKey(hKey);
      }
    }
    if (!MoveFileExA(status, moved, MOVEFILE_REPLACE_EXISTING)) {
      // The row stays: the PC is still known until its file is gone.
      LogLine("Remove PC failed : %s -> %s", status, moved);
      return false;
    }
    return true;
  });
}

void CCorvaneDlg::OnUngroupPc() {
  UpdateCheckedCount();
  if (m_nCheckedCount == 0) {
    HubMessageBox(1, 1, "Please select PCs you want to remove from group");
    return;
  }
  if (HubMessageBox(6, 3, "Do you want to ungroup selected PCs?") != IDYES) return;
  const bool groupShown = m_cmbGroup.GetCurSel() >= kFirstGroupItem;
  ForEachCheckedPc(m_lstClients, [&](const char* key) {
    char status[sizeof m_szDataFolder + 48];
    std::snprintf(status, sizeof status, "%s\\ClientUPDH\\%s.ini", m_szDataFolder, key);
    if (!WritePrivateProfileStringA("Status", "GroupID", nullptr, status) ||
        !WritePrivateProfileStringA("Status", "GroupName", nullptr, status)) {
      // Still in its group: the row stays.
      LogLine("Ungroup PC failed : %s", status);
      return false;
    }
    return groupShown;  // no longer in the group shown
  });
}

// The disk information page of the PC at the selection mark; without a row
// there is no PC to show.
void CCorvaneDlg::OnDiskInformation() {
  const int row = m_lstClients.GetSelectionMark();
  if (row < 0 || row >= m_lstClients.GetItemCount()) return;
  char name[64], ip[32], keyNo[16], backup[64];
  m_lstClients.GetItemText(row, 2, name, sizeof name);
  m_lstClients.GetItemText(row, 1, ip, sizeof ip);
  m_lstClients.GetItemText(row, 3, keyNo, sizeof keyNo);
  m_lstClients.GetItemText(row, 23, backup, sizeof backup);
  BuildDiskInfoPage(name, ip, keyNo, backup);
}
