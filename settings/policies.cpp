/*
 * Application-control policies, kept in the registry's 32-bit view under kAppPolicyKey. Each
 * policy is a subkey whose "PC_LIST" subkey maps client keys to assignment dates, and
 * "Changed_Pol" lists policies whose PCs must get the policy again. Each client's assignment lives
 * in section "Status" of its "ClientUPDH\<key>.ini". ApplyPolicyToCheckedRows and
 * PushChangedPoliciesToClients update that file and PC_LIST, then push a "policy" order through
 * CSettingsPush. RequestAppControlReports pushes a report request to the filtered group. Each
 * pushing function ends with push.Complete after its last client, except where it returns before
 * reaching it.
 */
#include "settings/policies.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/companions.h"
#include "services/hub.h"
#include "services/groups.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "settings/settingsframe.h"

const char* const kAppPolicyKey = "SOFTWARE\\Mirelund\\Halvorn\\App_Pol";

namespace {

// Column of the client list holding the IP address.
constexpr int kIpColumn = 1;
// Column of the client list holding the client key.
constexpr int kKeyColumn = 3;
constexpr int kPolicyCombo = 1302;
constexpr const char* kNoPolicy = "No Policy";
constexpr const char* kChangedPol = "Changed_Pol";
constexpr const char* kPcList = "PC_LIST";
// Every open and create in this file uses the 32-bit view, so each one reaches the same keys.
constexpr REGSAM kView = KEY_WOW64_32KEY;
// The fixed size of each PC_LIST value.
constexpr DWORD kDateBytes = 32;

// Example: policy "Office" gives kAppPolicyKey + "\Office\PC_LIST".
std::string PcListPath(const char* policy) { return std::string(kAppPolicyKey) + "\\" + policy + "\\" + kPcList; }

std::string StatusFile(const char* key) {
  return std::string(g_pMainDlg->m_szDataFolder) + "\\ClientUPDH\\" + key + ".ini";
}

// A key number that failed to be one is logged and skipped, never put in a
// path.
bool UsableOrLogged(const char* key, const char* where) {
  if (IsUsableKeyNo(key)) return true;
  char line[160];
  // The key is capped at 40 characters so the line fits in 160 bytes.
  snprintf(line, sizeof line, "Skipped key number that cannot name a file (%s): %.40s", where, key);
  WriteLog(line);
  return false;
}

// The assignment into the status file in one write: the policy (when
// given), its date, and the agent's applied mark removed.
// FALSE (logged) when the status file could not be written.
BOOL SetAssignment(const char* key, const std::string& date, const char* policy = nullptr) {
  const std::string status = StatusFile(key);
  const std::pair<const char*, const char*> all[] = {
      {"AppConPolicy", policy}, {"AppConPolicyAssign", date.c_str()}, {"AppConPolApply", nullptr}};
  // Without a policy, the pointer starts at the second pair and the count drops to 2, so only the
  // date and the applied mark are written.
  const auto* keys = policy ? all : all + 1;
  if (corvane::WritePrivateProfileKeys(status.c_str(), "Status", keys, policy ? 3 : 2)) return TRUE;
  WriteLog(("Policy assignment write failed :" + status).c_str());
  return FALSE;
}

void WritePolicyOrder(CSettingsTarget& t, const char* policy) {
  const std::pair<const char*, const char*> keys[] = {{"ISLOCAL", "1"}, {"PolicyName", policy}};
  // Written into the agent's "policy" section.
  t.WriteSettings("policy", keys, 2);
}

// The assigned PC's value: the date, padded with zero bytes to 32.
void SetPcListValue(HKEY pcList, const char* key, const std::string& date) {
  // Zero-filled and always written as 32 bytes. A date longer than 31 characters is cut to fit,
  // and a failed write is only logged.
  char data[kDateBytes] = {};
  snprintf(data, sizeof data, "%s", date.c_str());
  const LSTATUS rc = RegSetValueExA(pcList, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), kDateBytes);
  if (rc != ERROR_SUCCESS) {
    char line[96];
    snprintf(line, sizeof line, "PC_LIST value not set for %.16s : %d", key, static_cast<int>(rc));
    WriteLog(line);
  }
}

// TRUE when the value is gone; a failed delete is logged.
bool LogDeleteFailure(LSTATUS rc, const char* keyName, const char* value) {
  // A value that was already missing counts as gone.
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return true;
  char line[160];
  snprintf(line, sizeof line, "Registry value not deleted %.64s\\%.16s : %d", keyName, value, static_cast<int>(rc));
  WriteLog(line);
  return false;
}

// The assignment date of the push's own moment.
std::string AssignmentDateOf(const CSettingsPush& push) {
  CSettingsTarget none;
  // An empty target exists only to reach Moment(), so the date comes from the push's own stamp.
  return FormatAssignmentDate(CSettingsContext(none, push.Stamp()).Moment());
}

// One PC of a group-wide push (no row): LOCAL and the stamps, then the
// keys; the notice only to an address.
void PushToClient(CSettingsPush& push, const char* key, const char* ip,
                  const std::function<void(CSettingsTarget&)>& write) {
  CSettingsTarget target;
  // A client whose push cannot begin is skipped without a log line here. Finish's result is not
  // passed back to the caller.
  if (!push.Begin(target, key, ip)) return;
  push.WriteStamps(target);
  write(target);
  push.Finish(target, _stricmp(ip, "-") != 0);
}

}  // namespace

bool IsValidPolicyName(const char* name) {
  const size_t n = strlen(name);
  // 1 to 63 characters, which fits the 64-byte name buffers used below. Example: "My Pol" passes;
  // " Pol", "a:b" and "pc_list" fail.
  if (n == 0 || n > 63) return false;
  if (strpbrk(name, "|><\"?*:/\\")) return false;
  if (name[0] == ' ' || name[n - 1] == ' ') return false;
  return _stricmp(name, kChangedPol) != 0 && _stricmp(name, kPcList) != 0;
}

std::string FormatAssignmentDate(const SYSTEMTIME& st) {
  // 12-hour clock: wHour 13 with wMinute 5 gives "01:05 PM", wHour 12 stays "12 PM", and wHour 0
  // shows as "00 AM".
  const int hour = st.wHour > 12 ? st.wHour - 12 : st.wHour;
  char text[40];
  snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d %s", st.wYear, st.wMonth, st.wDay, hour, st.wMinute,
           st.wHour >= 12 ? "PM" : "AM");
  return text;
}

// Returns how many checked rows failed: a status file that was not written, or a push that began
// but did not finish.
int ApplyPolicyToCheckedRows(const char* chosen) {
  int failed = 0;
  CHub* hub = g_pMainDlg;
  const char* installFolder = hub->m_szInstallFolder;
  const char* dataFolder = hub->m_szDataFolder;
  const std::string policy = chosen;
  CSettingsPush push;
  const std::string date = AssignmentDateOf(push);
  const std::string policyFile = std::string(installFolder) + "\\QKUPDATE\\APPPOL\\" + policy + ".ini";
  // "No Policy" is always pushed. Any other name is pushed only when it is valid and its policy
  // file exists in the update share, and otherwise only the status file and the registry change.
  const bool pushed = _stricmp(policy.c_str(), kNoPolicy) == 0 ||
                      (IsValidPolicyName(policy.c_str()) && PathFileExistsA(policyFile.c_str()));
  HKEY newList = nullptr;
  // Without a PC_LIST key for the new policy, newList stays null and no PC_LIST value is set.
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, PcListPath(policy.c_str()).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView,
                &newList);
  {
    // One registry save for the whole Apply.
    corvane::RegistryScope batch;
    CListCtrl& list = hub->m_lstClients;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (!list.GetCheck(row)) continue;
      char key[32] = {}, ip[32] = {};
      list.GetItemText(row, kKeyColumn, key, sizeof key);
      list.GetItemText(row, kIpColumn, ip, sizeof ip);
      if (!UsableOrLogged(key, "policy apply")) continue;
      const std::string status = StatusFile(key);
      char old[64];
      // "-" means the PC had no policy before.
      GetPrivateProfileStringA("Status", "AppConPolicy", "-", old, sizeof old, status.c_str());
      // An old name that could reach another key is not followed.
      if (_stricmp(old, "-") != 0 && !strchr(old, '\\')) {
        HKEY oldList = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PcListPath(old).c_str(), 0, KEY_SET_VALUE | kView, &oldList) ==
            ERROR_SUCCESS) {
          // The key leaves the old policy's PC_LIST. When old and new are the same, the value is
          // set again further down.
          LogDeleteFailure(RegDeleteValueA(oldList, key), old, key);
          RegCloseKey(oldList);
        }
      }
      bool written = SetAssignment(key, date, policy.c_str());
      if (pushed) {
        CSettingsTarget target;
        target.row = row;
        // A push that cannot begin leaves written as it was, so the row counts as failed only if
        // the status write failed.
        if (push.Begin(target, key, ip)) {
          push.WriteStamps(target);
          WritePolicyOrder(target, policy.c_str());
          // Only a PC whose settings file was written is shown as sent.
          if (push.Finish(target)) ResetPushedRow(row);
          else written = false;
        }
      }
      if (!written) ++failed;
      // Set even when the status file or the push failed.
      if (newList) SetPcListValue(newList, key, date);
      ClientRow refreshed;
      // The row is rebuilt from the status file just written.
      ReadAppControlPolicyStatus(dataFolder, key, refreshed);
      WriteClientRow(list, row, refreshed);
    }
    if (newList) RegCloseKey(newList);
  }
  push.Complete();
  return failed;
}

void RequestAppControlReports() {
  const char* data = g_pMainDlg->m_szDataFolder;
  char groupList[512], filter[256];
  // Without a group-list path nothing is sent. The filter defaults to kDeletedGroup when no group
  // was chosen.
  if (!FormatGroupListIni(groupList, sizeof groupList, data)) return;
  GetPrivateProfileStringA("Groups", "LastSelGrp", kDeletedGroup, filter, sizeof filter, groupList);
  CSettingsPush push(false);
  GroupFileCheck groups(data);
  const std::string folder = std::string(data) + "\\ClientUPDH\\";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "*.ini").c_str(), &fd);
  // With no status file at all the call returns before push.Complete.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string key = fd.cFileName;
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos) key.resize(dot);
    // Only 12-character file titles are taken as client keys.
    if (key.size() != 12) continue;
    if (!UsableOrLogged(key.c_str(), "report request")) continue;
    const std::string status = folder + fd.cFileName;
    corvane::ProfileSection section(status.c_str(), "Status");
    const std::string group = section.Get("GroupName", "-", 256);
    if (!ClientInGroupFilter(filter, group.c_str(), groups)) continue;
    const std::string ip = section.Get("IP", "-", 32);
    // The notice goes only to clients whose IP is not "-". Every matching client's settings file
    // still gets "ApConReport" = "ON".
    PushToClient(push, key.c_str(), ip.c_str(),
                 [](CSettingsTarget& t) { t.WriteSetting("data", "ApConReport", "ON"); });
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  push.Complete();
}

// Returns the subkey names under the policy root, skipping "Changed_Pol", "No Policy" and
// "PC_LIST". A name of 64 characters or more does not fit the buffer, fails enumeration and is
// skipped. If the root cannot be opened, the list is empty.
std::vector<std::string> ReadPolicyNames() {
  std::vector<std::string> names;
  HKEY root = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppPolicyKey, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | kView, &root) ==
      ERROR_SUCCESS) {
    DWORD count = 0;
    RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    for (DWORD i = 0; i < count; ++i) {
      char name[64];
      if (RegEnumKeyA(root, i, name, sizeof name) != ERROR_SUCCESS || !*name) continue;
      if (_stricmp(name, kChangedPol) == 0 || _stricmp(name, kNoPolicy) == 0 || _stricmp(name, kPcList) == 0)
        continue;
      names.push_back(name);
    }
    RegCloseKey(root);
  }
  return names;
}

BOOL EditPolicy(const char* chosen) {
  const std::string policy = chosen;
  if (_stricmp(policy.c_str(), kNoPolicy) == 0) {
    HubMessageBox(1, 1, "This policy can't be edited..");
    return FALSE;
  }
  HKEY pcList = nullptr;
  // An invalid name, or a policy with no PC_LIST key, skips the emptiness check and opens the
  // editor anyway.
  if (IsValidPolicyName(policy.c_str()) &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, PcListPath(policy.c_str()).c_str(), 0, KEY_QUERY_VALUE | kView, &pcList) ==
          ERROR_SUCCESS) {
    DWORD values = 0;
    RegQueryInfoKeyA(pcList, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(pcList);
    if (values == 0) {
      HubMessageBox(1, 1, "Please apply this policy to PCs before editing...");
      return FALSE;
    }
  }
  const std::string editor = CompanionPath("\\APPCON\\Quorvik.exe");
  // The policy name is passed to the editor, and the call waits for the editor to end.
  if (!RunProcessAndWait(editor.c_str(), policy.c_str())) {
    char line[64];
    snprintf(line, sizeof line, "Create Proc failed, policy editor : %d", static_cast<int>(GetLastError()));
    WriteLog(line);
    HubMessageBox(3, 1, "Failed to open policy editor");
    return FALSE;
  }
  return TRUE;
}

// Each value name in "Changed_Pol" is a policy name. Every PC listed for that policy gets a new
// assignment date and the policy order again. If "Changed_Pol" cannot be opened, the call returns
// before push.Complete.
void PushChangedPoliciesToClients() {
  CSettingsPush push;
  const std::string date = AssignmentDateOf(push);
  {
    corvane::RegistryScope batch;
    HKEY changed = nullptr;
    const std::string changedPath = std::string(kAppPolicyKey) + "\\" + kChangedPol;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, changedPath.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView,
                      &changed) != ERROR_SUCCESS)
      return;
    DWORD count = 0;
    RegQueryInfoKeyA(changed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    for (DWORD i = 0; i < count; ++i) {
      char policy[64];
      DWORD len = sizeof policy;
      if (RegEnumValueA(changed, i, policy, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
      if (!IsValidPolicyName(policy)) {
        char line[128];
        snprintf(line, sizeof line, "Skipped changed policy that is no policy name: %.64s", policy);
        WriteLog(line);
        continue;
      }
      HKEY pcList = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PcListPath(policy).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView,
                        &pcList) != ERROR_SUCCESS)
        continue;
      DWORD n = 0;
      RegQueryInfoKeyA(pcList, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                       nullptr);
      // The next value moves into this index; a mark that stays keeps it.
      if (n > 0 && LogDeleteFailure(RegDeleteValueA(changed, policy), kChangedPol, policy)) {
        --i;
        --count;
      }
      for (DWORD j = 0; j < n; ++j) {
        // A 12-character key fits. A longer value name fails enumeration and is skipped.
        char key[16];
        DWORD keyLen = sizeof key;
        if (RegEnumValueA(pcList, j, key, &keyLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        if (!UsableOrLogged(key, "changed policy")) continue;
        char ip[32];
        const std::string status = StatusFile(key);
        // A key without a status file names no PC: none is made for it (it
        // would show as a client and draw later pushes).
        if (!PathFileExistsA(status.c_str())) {
          char line[96];
          snprintf(line, sizeof line, "Skipped key without a status file :%.40s", key);
          WriteLog(line);
          continue;
        }
        GetPrivateProfileStringA("Status", "IP", "-", ip, sizeof ip, status.c_str());
        // Only the date and the applied mark are written, since the policy name in the status file
        // stays as it is.
        SetAssignment(key, date);
        PushToClient(push, key, ip, [&](CSettingsTarget& t) { WritePolicyOrder(t, policy); });
      }
      RegCloseKey(pcList);
    }
    RegCloseKey(changed);
  }
  push.Complete();
}

BOOL CreatePolicy(const char* name) {
  HKEY root = nullptr, policy = nullptr, pcList = nullptr;
  DWORD disposition = 0;
  const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kView;
  // Created when an administrator or a cleaner removed it since start-up.
  LSTATUS rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppPolicyKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &root, &disposition);
  if (rc != ERROR_SUCCESS) {
    char line[40];
    snprintf(line, sizeof line, "App_Pol failed %d", static_cast<int>(rc));
    WriteLog(line);
    return FALSE;
  }
  rc = RegCreateKeyExA(root, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &policy, &disposition);
  if (rc != ERROR_SUCCESS) {
    char line[40];
    snprintf(line, sizeof line, "policy creation failed %d", static_cast<int>(rc));
    WriteLog(line);
    RegCloseKey(root);
    return FALSE;
  }
  // A failure to create PC_LIST is not reported, and the policy still counts as created.
  if (RegCreateKeyExA(policy, kPcList, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &pcList,
                      &disposition) == ERROR_SUCCESS)
    RegCloseKey(pcList);
  RegCloseKey(policy);
  RegCloseKey(root);
  return TRUE;
}
