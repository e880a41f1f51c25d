/*
 * Fills the main window's header texts, its server line and low-disk count, and makes sure a
 * default application-policy registry key exists. The Format helpers write into the caller's
 * buffer and return FALSE for a missing value, so ShowHeaderLines then leaves a control's template
 * text in place. ShowServerInfo reads the console's status file and falls back to this machine's
 * own name and address. The member wrappers let the dialog's set-up steps call these free
 * functions, and the chooser section builds the settings and reports combo boxes from fixed item
 * tables.
 */
#include "mainwindow/headerlines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "mainwindow/corvanedlg.h"
#include "services/log.h"
#include "services/productconfig.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/timeutil.h"
#include "platform/winsock.h"

namespace {

constexpr const char* kPolicyRoot = "SOFTWARE\\Mirelund\\Halvorn\\App_Pol";

// Shared body of the header formatters: a null or empty value, or no buffer, returns FALSE with
// out untouched, so the caller keeps the control's text; snprintf cuts a long value and terminates
// it.
BOOL FormatIfSet(char* out, size_t size, const char* format, const char* value) {
  if (!value || !*value || !out || size == 0) return FALSE;
  std::snprintf(out, size, format, value);
  return TRUE;
}

// "<computer name> : <first address>" of this machine; empty when the
// sockets library or the name look-up fails.
void FormatOwnMachineLine(char* out, size_t size) {
  // Emptied first so every early return leaves an empty line rather than stale bytes.
  out[0] = '\0';
  char name[64] = {0};
  // In: the buffer size; out on success: the name's length without its terminator.
  DWORD len = sizeof name;
  if (!GetComputerNameA(name, &len)) return;
  WSADATA wsa;
  // The name look-up needs Winsock started; a failed start returns before WSACleanup, since there
  // is nothing to balance.
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
  if (hostent* host = gethostbyname(name)) {
    if (host->h_addr_list && host->h_addr_list[0]) {
      in_addr addr;
      // Only the first address of the host's list is shown.
      std::memcpy(&addr, host->h_addr_list[0], sizeof addr);
      std::snprintf(out, size, "%s : %s", name, inet_ntoa(addr));
    }
  }
  // Reached whether or not the look-up found the host, balancing the successful WSAStartup.
  WSACleanup();
}

}  // namespace

const char* BackupStatusFile() {
  static constexpr const char* kOnD = "D:\\KDSBackup\\DIVIRERI.ini";
  // Both results are string literals, so the pointer stays valid; the C: path is returned even
  // when that file is missing too.
  return PathFileExistsA(kOnD) ? kOnD : "C:\\KDSBackup\\DIVIRERI.ini";
}

BOOL FormatWelcomeLine(char* out, size_t size, const char* companyName) {
  return FormatIfSet(out, size, "Welcome, %s", companyName);
}

BOOL FormatBackupLine(char* out, size_t size, const char* lastBackup) {
  return FormatIfSet(out, size, "Dunmark Backup : %s", lastBackup);
}

BOOL FormatCorporateIdLine(char* out, size_t size, const char* corporateId) {
  return FormatIfSet(out, size, "Corporate ID : %s", corporateId);
}

void FormatServerLine(char* out, size_t size, const char* host, const char* ip) {
  if (!out || size == 0) return;
  if (host && *host) std::snprintf(out, size, "%s : %s", host, ip);
  else std::snprintf(out, size, "Server IP : %s", ip);
}

void ShowHeaderLines(CCorvaneDlg* dlg) {
  std::string value;
  char line[256];
  // Company name read up to 256 bytes and cut to what the line was made
  // for. The corporate ID is read into 32 bytes: a longer one fails the read
  // and leaves the line as it stands (a cut ID would name another company).
  if (ReadConfigString("CompanyName", value, 256) && FormatWelcomeLine(line, 256, value.c_str()))
    dlg->SetDlgItemText(1136, line);

  char lastBackup[32] = {0};
  // An absent file or key yields the empty default, which FormatBackupLine rejects, so control
  // 1051 keeps its text.
  GetPrivateProfileStringA("BKPDetails", "LASTBACKUP", "", lastBackup, sizeof lastBackup, BackupStatusFile());
  if (FormatBackupLine(line, 64, lastBackup)) dlg->SetDlgItemText(1051, line);

  value.clear();
  if (ReadConfigString("CorporateID", value, 32, true) && FormatCorporateIdLine(line, 64, value.c_str()))
    dlg->SetDlgItemText(1127, line);
}

void ShowServerInfo(CCorvaneDlg* dlg) {
  char key[16];
  // Without the console's key number there is no status file to name, so neither the server line
  // nor the low-disk count changes.
  if (!GetConsoleKeyNo(key, sizeof key)) return;

  char path[sizeof dlg->m_szDataFolder + 64];
  // E.g. data folder C:\Data and key K7 give C:\Data\CLIENTUPDH\K7.ini.
  std::snprintf(path, sizeof path, "%s\\CLIENTUPDH\\%s.ini", dlg->m_szDataFolder, key);
  char ip[32] = {0};
  GetPrivateProfileStringA("Status", "IP", "", ip, sizeof ip, path);

  char text[64] = {0};
  // No IP recorded: the line shows this machine's own name and address instead, or stays empty
  // when that look-up fails.
  if (!ip[0]) {
    FormatOwnMachineLine(text, sizeof text);
  } else {
    char host[64] = {0};
    GetPrivateProfileStringA("Status", "Host", "", host, sizeof host, path);
    FormatServerLine(text, sizeof text, host, ip);
  }
  dlg->SetDlgItemText(1039, text);

  // path is reused for a second file in the same data folder.
  std::snprintf(path, sizeof path, "%s\\TQLowSpace.ini", dlg->m_szDataFolder);
  // A missing file or key reads as 0 low-disk PCs.
  dlg->m_nLowDiskPcs = static_cast<int>(GetPrivateProfileIntA("Assets", "LowDiskPCs", 0, path));
}

void EnsureDefaultAppPolicyKey() {
  // KEY_WOW64_32KEY puts all three keys in the 32-bit registry view, whatever the process's
  // bitness.
  const REGSAM access = KEY_WRITE | KEY_QUERY_VALUE | KEY_WOW64_32KEY;
  HKEY root = nullptr, policy = nullptr, pcList = nullptr;
  DWORD disposition = 0;
  // RegCreateKeyExA also opens a key that already exists, so repeated calls only create what is
  // missing.
  LSTATUS rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPolicyRoot, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &root, &disposition);
  if (rc == ERROR_SUCCESS)
    rc = RegCreateKeyExA(root, "No Policy", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &policy,
                         &disposition);
  // Logs a failure of either the root or "No Policy"; a failed "PC_LIST" goes unlogged.
  if (rc != ERROR_SUCCESS) {
    char text[32];
    // The 23-character text leaves room in 32 bytes for an error code of up to 8 characters.
    std::snprintf(text, sizeof text, "policy creation failed %d", static_cast<int>(rc));
    WriteLog(text);
  } else if (RegCreateKeyExA(policy, "PC_LIST", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &pcList,
                             &disposition) == ERROR_SUCCESS) {
    RegCloseKey(pcList);
  }
  // A handle is non-null only when its create succeeded, so steps never reached are not closed.
  if (policy) RegCloseKey(policy);
  if (root) RegCloseKey(root);
}

// ---- set-up steps of the main window

void CCorvaneDlg::FillChoosers() { FillReportsCombo(); }
// The :: qualifier reaches the free function; unqualified, the name would find this member and
// call itself.
void CCorvaneDlg::ShowHeaderLines() { ::ShowHeaderLines(this); }
void CCorvaneDlg::ShowServerLine() { ShowServerInfo(this); }
void CCorvaneDlg::EnsurePolicyRoot() { EnsureDefaultAppPolicyKey(); }

// ---- choosers

namespace {

// 13 entries, placed at indexes 1 to 13 after the "Select Settings" title.
const char* const kSettingsItems[] = {
    "General", "Device Control", "Reports", "Commands", "LAN Monitor", "Update", "Scan",
    "Advertise Blocker", "Web Shield", "Backup Setting", "Install Software", "Client Log", "LDM Setting",
};
// 12 entries, placed at indexes 1 to 12 after the "View Reports" title.
const char* const kReportsItems[] = {
    "Scan", "Browser IE Log", "Module Viewer", "LAN Monitor", "Installed Software", "Application Control",
    "Hardware Information", "Command Results", "Data Backup", "Memory Scan", "Registry Backup",
    "Windows Updates",
};

// A negative image inserts text only; otherwise the same image is set for the selected and
// unselected states, so the icon does not change on selection.
void InsertChooserItem(CComboBoxEx& combo, int index, const char* text, int image) {
  COMBOBOXEXITEM item = {};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  if (image >= 0) {
    item.mask |= CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iImage = item.iSelectedImage = image;
  }
  combo.InsertItem(&item);
}

}  // namespace

void CCorvaneDlg::FillSettingsCombo(BOOL onlyWindowsUpdates) {
  int count = m_cmbSettings.GetCount();
  // A full list (the title plus 13) is kept as it is, while the two-item Windows Updates form or
  // an empty box is rebuilt; a Windows Updates request always rebuilds.
  if (!onlyWindowsUpdates && count > 2) return;
  while (count-- > 0) m_cmbSettings.DeleteItem(0);
  InsertChooserItem(m_cmbSettings, 0, "Select Settings", 0);
  if (onlyWindowsUpdates) {
    InsertChooserItem(m_cmbSettings, 1, "Windows Updates", -1);
  } else {
    int at = 1;
    for (const char* text : kSettingsItems) InsertChooserItem(m_cmbSettings, at++, text, -1);
  }
  // A rebuilt chooser shows its title rather than an empty box.
  m_cmbSettings.SetCurSel(0);
}

void CCorvaneDlg::FillReportsCombo() {
  // The settings chooser is filled first, and only when not already full; the reports chooser is
  // emptied and rebuilt on every call.
  FillSettingsCombo(FALSE);
  m_cmbReports.ResetContent();
  InsertChooserItem(m_cmbReports, 0, "View Reports", 1);
  int at = 1;
  for (const char* text : kReportsItems) InsertChooserItem(m_cmbReports, at++, text, -1);
}
