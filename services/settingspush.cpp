#include "services/settingspush.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/timeutil.h"

namespace {

constexpr int kAckColumn = 22;
constexpr int kIpColumn = 1;
constexpr int kKeyColumn = 3;

void LogWriteFailure(const char* path) {
  char line[320];
  snprintf(line, sizeof(line), "Failed to write settings to :%s", path);
  WriteLog(line);
}

BOOL WriteLogged(const char* section, const char* key, const char* value, const char* path) {
  if (WritePrivateProfileStringA(section, key, value, path)) return TRUE;
  LogWriteFailure(path);
  return FALSE;
}

BOOL Fits(int written, size_t size) { return written >= 0 && static_cast<size_t>(written) < size; }

void CopyCell(CListCtrl& list, int row, int col, char* out, int size) {
  out[0] = '\0';
  list.GetItemText(row, col, out, size);
  out[size - 1] = '\0';
}

}  // namespace

void FormatSettingTimeStamp(char* out, size_t size) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  snprintf(out, size, "%d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
           st.wSecond);
}

BOOL FormatClientSettingsFile(char* out, size_t size, const char* keyNo) {
  return Fits(snprintf(out, size, "%s\\QKUPDATE\\CMSET\\%s.bin", g_pMainDlg->m_szInstallFolder, keyNo), size);
}

BOOL FormatLastSettingsFile(char* out, size_t size, const char* keyNo) {
  return Fits(snprintf(out, size, "%s\\TQLastSettings\\%s.bin", g_pMainDlg->m_szDataFolder, keyNo), size);
}

BOOL FormatSettingsStampIni(char* out, size_t size) {
  return Fits(snprintf(out, size, "%s\\CMSET.ini", g_pMainDlg->m_szDataFolder), size);
}

BOOL IsUsableKeyNo(const char* keyNo) {
  if (keyNo == nullptr || strlen(keyNo) != 12) return FALSE;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(keyNo); *c; ++c) {
    if (*c < 0x20 || *c == 0x7F || strchr("\\/:*?\"<>|", *c) != nullptr) return FALSE;
  }
  // "." and ".." cannot be 12 long, but a name of dots and blanks only is
  // trimmed away by Windows: refuse it too.
  return strspn(keyNo, ". ") != 12;
}

std::string ReadWholeSetting(const char* file, const char* section, const char* key, const char* def) {
  std::vector<char> buf(1024);
  for (;;) {
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), file);
    if (n + 1 < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

const char* NextLocalToggle(const char* clientSettingsFile) {
  // The section name list answers "is the file there" from the same look
  // the profile cache takes anyway (a first push meets only new files).
  char names[4];
  GetPrivateProfileStringA(nullptr, nullptr, "", names, sizeof(names), clientSettingsFile);
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return "1";
    default: break;
  }
  switch (GetPrivateProfileIntA("data", "LOCAL", 0, clientSettingsFile)) {
    case 0: return "2";
    case 1: return "1";
    default: return "0";
  }
}

void CSettingsTarget::AddHeld(std::vector<Held>& held, std::span<const SettingsSection> sections) {
  for (const SettingsSection& s : sections) held.push_back(Held{&s, {}, {}, {}, true});
}

void CSettingsTarget::AddKey(std::vector<Held>& held, const char* section, const char* key, const char* value) {
  held.push_back(Held{nullptr, section ? section : "", key ? key : "", value ? value : "", value != nullptr});
}

BOOL CSettingsTarget::WriteOut(const char* file, std::vector<Held>& held) {
  if (held.empty()) return TRUE;
  BOOL ok;
  if (held.size() == 1 && !held[0].whole) {
    const Held& h = held[0];
    ok = WritePrivateProfileStringA(h.section.c_str(), h.key.c_str(), h.hasValue ? h.value.c_str() : nullptr, file);
  } else {
    std::vector<corvane::ProfileEdit> edits;
    edits.reserve(held.size());
    for (const Held& h : held)
      edits.push_back(h.whole ? corvane::ProfileEdit::Section(h.whole->name, h.whole->body)
                              : corvane::ProfileEdit::Key(h.section.c_str(), h.key.c_str(),
                                                          h.hasValue ? h.value.c_str() : nullptr));
    ok = corvane::WritePrivateProfileEdits(file, edits.data(), edits.size());
  }
  // The log reads as it did with a write per section and per key.
  if (!ok)
    for (size_t i = 0; i < held.size(); ++i) LogWriteFailure(file);
  held.clear();
  return ok;
}

BOOL CSettingsTarget::WriteSetting(const char* section, const char* key, const char* value) {
  AddKey(heldSettings_, section, key, value);
  return TRUE;
}

BOOL CSettingsTarget::WriteSettings(const char* section, const std::pair<const char*, const char*>* keys,
                                    size_t n) {
  for (size_t i = 0; i < n; ++i) AddKey(heldSettings_, section, keys[i].first, keys[i].second);
  return TRUE;
}

BOOL CSettingsTarget::WriteLastSetting(const char* section, const char* key, const char* value) {
  AddKey(heldLast_, section, key, value);
  return TRUE;
}

void CSettingsTarget::WriteHeld() {
  if (!WriteOut(settingsFile, heldSettings_)) settingsWriteFailed = true;
  if (settingsWriteFailed) {
    // The copy says what the PC was sent: it was sent nothing.
    heldLast_.clear();
    return;
  }
  WriteOut(lastSettingsFile, heldLast_);
}

CSettingsPush::CSettingsPush(bool writeLastSettings) : writeLastSettings_(writeLastSettings) {
  FormatSettingTimeStamp(stamp_, sizeof(stamp_));
  // A data folder too long for the path leaves stampIni_ empty: no write.
  if (!FormatSettingsStampIni(stampIni_, sizeof(stampIni_))) {
    LogWriteFailure(stampIni_);
    stampIni_[0] = '\0';
  }
}

BOOL CSettingsPush::Begin(CSettingsTarget& target, const char* keyNo, const char* ip) {
  snprintf(target.keyNo, sizeof(target.keyNo), "%s", keyNo ? keyNo : "");
  snprintf(target.ip, sizeof(target.ip), "%s", ip ? ip : "");
  target.settingsWriteFailed = false;
  // Checked before the copy: a longer key would be cut to a different name.
  if (!IsUsableKeyNo(keyNo)) {
    char line[128];
    snprintf(line, sizeof(line), "Skipped PC with invalid key number :%.64s", keyNo ? keyNo : "");
    WriteLog(line);
    ++attempted_;
    ++failed_;
    return FALSE;
  }
  if (!FormatClientSettingsFile(target.settingsFile, sizeof(target.settingsFile), target.keyNo) ||
      !FormatLastSettingsFile(target.lastSettingsFile, sizeof(target.lastSettingsFile), target.keyNo)) {
    LogWriteFailure(target.settingsFile);
    ++attempted_;
    ++failed_;
    return FALSE;
  }
  target.localToggle = NextLocalToggle(target.settingsFile);
  return TRUE;
}

void CSettingsPush::WriteStamps(CSettingsTarget& target) {
  const std::pair<const char*, const char*> keys[] = {{"LOCAL", target.localToggle}, {"LastSettingTime", stamp_}};
  target.WriteSettings("data", keys, std::size(keys));
  if (writeLastSettings_) target.WriteLastSetting("data", "LastSettingTime", stamp_);
}

BOOL CSettingsPush::Finish(CSettingsTarget& target, bool notify) {
  target.WriteHeld();
  ++attempted_;
  if (target.settingsWriteFailed) {
    ++failed_;
    return FALSE;
  }
  // Only a PC that really got its settings is stamped as pushed.
  stampKeys_.push_back(target.keyNo);
  if (notify) notices_.push_back(target.ip);
  return TRUE;
}

void CSettingsPush::Complete() {
  // Every PC's files are written by now; the stamp file takes all keys in
  // one write, then the notices go out in row order. Stamping and notifying
  // each PC in turn would rewrite the stamp file once per PC: this way a
  // push stays linear, and each PC's files and stamp are in place before
  // its notice.
  if (!stampKeys_.empty() && stampIni_[0]) WriteProfileKeys("downloaded-files", stampKeys_, stamp_, stampIni_);
  stampKeys_.clear();
  for (const std::string& ip : notices_) NotifyClientSettings(ip.c_str());
  notices_.clear();
}

BOOL CSettingsPush::PushTo(const char* keyNo, const char* ip, const SettingsWriter& writer, int row) {
  CSettingsTarget target;
  target.row = row;
  if (!Begin(target, keyNo, ip)) return FALSE;
  if (writer && !writer(target)) return FALSE;
  WriteStamps(target);
  BOOL written = Finish(target);
  Complete();
  return written;
}

void CSettingsPush::ReportOutcome(const char* successText) const {
  if (failed_ == 0) {
    HubMessageBox(5, 1, successText);
    return;
  }
  char text[128];
  snprintf(text, sizeof(text), "Settings could not be saved for %d of %d PC(s)", failed_, attempted_);
  HubMessageBox(3, 1, text);
}

BOOL WriteProfileKeys(const char* section, const std::vector<std::string>& keys, const char* value,
                      const char* path) {
  if (keys.empty()) return TRUE;
  if (keys.size() == 1) return WriteLogged(section, keys[0].c_str(), value, path);
  // The section as it stands, in a buffer grown until it fits.
  std::vector<char> old(1 << 16);
  DWORD got;
  while ((got = GetPrivateProfileSectionA(section, old.data(), static_cast<DWORD>(old.size()), path)) ==
         old.size() - 2)
    old.resize(old.size() * 4);

  auto upper = [](std::string_view text) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    std::string k = b == std::string_view::npos ? std::string() : std::string(text.substr(b, e - b + 1));
    for (char& c : k) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return k;
  };
  std::unordered_map<std::string, size_t> pending;  // key -> index in keys, not yet placed
  pending.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) pending.emplace(upper(keys[i]), i);

  std::string body;
  body.reserve(got + keys.size() * (keys[0].size() + strlen(value) + 2) + 1);
  for (const char* line = old.data(); *line; line += strlen(line) + 1) {
    std::string_view text(line);
    size_t eq = text.find('=');
    auto it = eq == std::string_view::npos ? pending.end() : pending.find(upper(text.substr(0, eq)));
    if (it != pending.end()) {
      // The first entry of a key is the one readers see: update it in place.
      body.append(text.substr(0, eq)).append("=").append(value);
      pending.erase(it);
    } else {
      body.append(text);
    }
    body.push_back('\0');
  }
  for (const std::string& key : keys) {
    if (pending.find(upper(key)) == pending.end()) continue;
    body.append(key).append("=").append(value).push_back('\0');
    pending.erase(upper(key));
  }
  body.push_back('\0');
  if (WritePrivateProfileSectionA(section, body.data(), path)) return TRUE;
  LogWriteFailure(path);
  return FALSE;
}

void ResetPushedRow(int row) {
  CListCtrl& list = g_pMainDlg->m_lstClients;
  list.SetItem(row, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
  list.SetItemText(row, kAckColumn, "0");
  list.SetCheck(row, FALSE);
}

void PushSettingsToCheckedClients(const char* caption, const SettingsWriter& writer, CDialog* dialog) {
  CSettingsPush push;
  WriteLog(caption ? caption : "");
  CListCtrl& list = g_pMainDlg->m_lstClients;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (!list.GetCheck(row)) continue;
    char keyNo[32], ip[32];
    CopyCell(list, row, kKeyColumn, keyNo, sizeof(keyNo));
    CopyCell(list, row, kIpColumn, ip, sizeof(ip));
    CSettingsTarget target;
    target.row = row;
    if (!push.Begin(target, keyNo, ip)) continue;
    if (writer && !writer(target)) continue;
    push.WriteStamps(target);
    // Only a PC whose file was written is shown as sent.
    if (push.Finish(target)) ResetPushedRow(row);
  }
  push.Complete();
  push.ReportOutcome("Settings will apply shortly");
  if (dialog) dialog->OnOK();
}

void PushCommandToCheckedClients(CSettingsPush& push, CListCtrl& list, const char* command, bool silent) {
  // All files first, the notices after (Complete() writes the stamps
  // between): an agent woken early finds every PC's command in place.
  std::vector<char> notify(list.GetItemCount(), 0);
  for (int row = 0; row < static_cast<int>(notify.size()); ++row) {
    if (!list.GetCheck(row)) continue;
    char keyNo[32], ip[32];
    CopyCell(list, row, kKeyColumn, keyNo, sizeof(keyNo));
    CopyCell(list, row, kIpColumn, ip, sizeof(ip));
    CSettingsTarget target;
    if (!push.Begin(target, keyNo, ip)) continue;
    push.WriteStamps(target);
    const std::pair<const char*, const char*> keys[] = {{command, "TRUE"}, {"ScannowSilent", "TRUE"}};
    target.WriteSettings("data", keys, silent ? 2 : 1);
    target.WriteLastSetting("Commands", command, "TRUE");
    notify[row] = push.Finish(target, false) ? 1 : 0;
  }
  push.Complete();
  for (int row = 0; row < static_cast<int>(notify.size()) && row < list.GetItemCount(); ++row) {
    // A PC whose file could not be written keeps its row as it was.
    if (!notify[row] || !list.GetCheck(row)) continue;
    ResetPushedRow(row);
    char ip[32];
    CopyCell(list, row, kIpColumn, ip, sizeof(ip));
    NotifyClientSettings(ip);
  }
}
