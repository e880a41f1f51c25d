/*
 * Hardware-tracking dialog, and the push of its switch to the agents. OnInitDialog fixes the path
 * of "PollingSet.ini" in the data folder and loads the "TrackHW" section into the controls. OnSave
 * writes each key back, checking the addresses along the way, then calls PushHardwareTracking,
 * which stamps every matching client's settings file through one CSettingsPush. OnSendNow stores
 * the addresses and runs the replaceable s_runInventoryMail hook. m_szPollingIni must be set
 * before any load or save, because every read and write goes through it.
 */
#include "settings/hwtracking.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "services/unattended.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/settingsframe.h"

// By default the hook opens the hub's hardware inventory page. Assigning another callable changes
// what Send Now runs, and an empty one makes Send Now skip both the mode change and the run.
std::function<void()> CTrackHW::s_runInventoryMail = [] { g_pMainDlg->OpenHardwareInventoryPage(); };

namespace {

// Built afresh on each call from the hub's data folder.
std::string PollingIni() { return std::string(g_pMainDlg->m_szDataFolder) + "\\PollingSet.ini"; }

// The machine-wide value is used only when it is non-empty. The per-user value is taken even when
// empty. The result is empty when neither read succeeds.
std::string InstallationMail() {
  char value[64] = {0};
  DWORD size = sizeof value;
  // strnlen caps the copy at the buffer's 64 bytes, because a value that fills the buffer has no
  // terminator inside it.
  if (SHGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Config", "InstallationEmailID", nullptr, value,
                  &size) == ERROR_SUCCESS &&
      value[0])
    return std::string(value, strnlen(value, sizeof value));
  // Cleared so that nothing left from the first read shows through a shorter second value.
  memset(value, 0, sizeof value);
  size = sizeof value;
  if (SHGetValueA(HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\KESTRELGUARD\\Config",
                  "InstallationEmailID", nullptr, value, &size) == ERROR_SUCCESS)
    return std::string(value, strnlen(value, sizeof value));
  return std::string();
}

// A stored "TrackHW" value whole, however long: an address too long for
// the edit is shown as it is and refused, not cut.
std::string ReadTrackValue(const char* key, const char* ini) {
  // GetPrivateProfileStringA returns size - 1 when it truncates, so a result only counts as whole
  // when n + 1 < size. Example: a 127-character value in 128 bytes returns 127, and 128 < 128
  // fails, so the buffer doubles to 256. The second read returns 127, 128 < 256 holds, and the
  // string is trimmed to 127.
  std::string value(128, '\0');
  for (;;) {
    const DWORD n = GetPrivateProfileStringA("TrackHW", key, "", value.data(), static_cast<DWORD>(value.size()), ini);
    if (n + 1 < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(value.size() * 2);
  }
}

// Length is checked first, so an address of 64 characters or more is refused even when it is
// otherwise usable.
bool IsTrackingAddress(const char* address) {
  return strlen(address) <= static_cast<size_t>(kMaxMailAddress) && IsUsableMailAddress(address);
}

}  // namespace

// Null, empty, or lacking either "@" or "." is refused before IsPlainFormValue sees the text.
BOOL IsUsableMailAddress(const char* address) {
  if (!address || !*address || !strchr(address, '@') || !strchr(address, '.')) return FALSE;
  return IsPlainFormValue(address);
}

// The group filter is read from the inventory's "HWIGroup" section, with "-" when it is missing.
// With no status file in "ClientUPDH" at all, nothing is pushed and the call reports success.
BOOL PushHardwareTracking(BOOL on) {
  const std::string ini = PollingIni();
  char group[256];
  GetPrivateProfileStringA("HWIGroup", "LastSelGroup", "-", group, sizeof group, ini.c_str());
  CSettingsPush push(false);
  const char* value = on ? "1" : "0";
  const std::string pattern = std::string(g_pMainDlg->m_szDataFolder) + "\\ClientUPDH\\*.ini";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern.c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return TRUE;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string title = fd.cFileName;
    const size_t dot = title.rfind('.');
    // The title is the file name without its last extension. Only a 12-character title is taken as
    // a client key.
    if (dot != std::string::npos) title.resize(dot);
    const std::string status = std::string(g_pMainDlg->m_szDataFolder) + "\\ClientUPDH\\" + fd.cFileName;
    char clientGroup[256], ip[32];
    GetPrivateProfileStringA("status", "GroupName", "-", clientGroup, sizeof clientGroup, status.c_str());
    // "All Groups" lets every client through, and otherwise the group names must match without
    // regard to case. Profile section names also ignore case, so "status" and "Status" read the
    // same section.
    if (_stricmp(group, "All Groups") != 0 && _stricmp(group, clientGroup) != 0) continue;
    if (title.size() != 12) continue;
    GetPrivateProfileStringA("Status", "IP", "-", ip, sizeof ip, status.c_str());
    CSettingsTarget target;
    // A client whose push cannot begin is skipped, and the loop goes on to the next one.
    if (!push.Begin(target, title.c_str(), ip)) continue;
    // All four keys go into section "data" in one write. LOCAL and the stamp come from the target
    // and the push.
    const std::pair<const char*, const char*> keys[] = {
        {"LOCAL", target.localToggle}, {"LastSettingTime", push.Stamp()}, {"HWInfoReport", "ON"}, {"TrackHW", value}};
    target.WriteSettings("data", keys, std::size(keys));
    push.Finish(target);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  push.Complete();
  // Success depends only on the push's failure count after Complete.
  return push.Failed() == 0;
}

BEGIN_MESSAGE_MAP(CTrackHW, CDialog)
  ON_BN_CLICKED(CTrackHW::kTrack, OnTrackHardwareChanges)
  ON_BN_CLICKED(CTrackHW::kSendNow, OnSendNow)
END_MESSAGE_MAP()

void CTrackHW::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTrack, m_chkTrack);
  DDX_Control(pDX, kInstant, m_chkInstant);
  DDX_Control(pDX, kAutoMail, m_chkAutoMail);
  DDX_Control(pDX, kMail, m_editMail);
  DDX_Control(pDX, kCc, m_editCc);
  DDX_Control(pDX, kFreq, m_cmbFreq);
  DDX_Control(pDX, IDOK, m_btnSave);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, kSendNow, m_btnSendNow);
}

BOOL CTrackHW::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnSave.LoadBitmaps(199);
  m_btnCancel.LoadBitmaps(198);
  m_btnSendNow.LoadBitmaps(309);
  // Copied before LoadTrackingSettings, which reads from this path. snprintf truncates at the
  // buffer's 1400 bytes.
  snprintf(m_szPollingIni, sizeof m_szPollingIni, "%s", PollingIni().c_str());
  // The edits stop at the same 63 characters that IsTrackingAddress accepts.
  m_editMail.SetLimitText(kMaxMailAddress);
  m_editCc.SetLimitText(kMaxMailAddress);
  LoadTrackingSettings();
  return TRUE;
}

void CTrackHW::LoadTrackingSettings() {
  const char* s = "TrackHW";
  // "OnOff" counts only when it is exactly 1, while "InstMail" counts for any non-zero value. The
  // instant box is enabled only while tracking is ticked.
  m_chkTrack.SetCheck(GetPrivateProfileIntA(s, "OnOff", 0, m_szPollingIni) == 1 ? BST_CHECKED : BST_UNCHECKED);
  m_chkInstant.SetCheck(GetPrivateProfileIntA(s, "InstMail", 0, m_szPollingIni) ? BST_CHECKED : BST_UNCHECKED);
  m_chkInstant.EnableWindow(m_chkTrack.GetCheck() == BST_CHECKED);
  m_chkAutoMail.SetCheck(GetPrivateProfileIntA(s, "TrackingMail", 0, m_szPollingIni) == 1 ? BST_CHECKED
                                                                                           : BST_UNCHECKED);
  const std::string mail = ReadTrackValue("TrackMail", m_szPollingIni);
  // With no stored address, the address recorded at installation is shown instead.
  SetDlgItemText(kMail, !mail.empty() ? mail.c_str() : InstallationMail().c_str());
  SetDlgItemText(kCc, ReadTrackValue("TrackMailCC", m_szPollingIni).c_str());
  // The stored number is used as the list index. A missing key gives index 0.
  m_cmbFreq.SetCurSel(GetPrivateProfileIntA(s, "TrackingMailFreq", 0, m_szPollingIni));
  ShowLastSent();
}

void CTrackHW::ShowLastSent() {
  char sent[64], line[96];
  // "Never" is shown until a send has been recorded.
  GetPrivateProfileStringA("TrackHW", "TrackMailSent", "Never", sent, sizeof sent, m_szPollingIni);
  snprintf(line, sizeof line, "Last Sent :%s", sent);
  SetDlgItemText(kLastSent, line);
}

void CTrackHW::OnTrackHardwareChanges() { m_chkInstant.EnableWindow(m_chkTrack.GetCheck() == BST_CHECKED); }

HBRUSH CTrackHW::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // The dialog background and static texts are painted white with the hub's shared white brush.
  // Other controls keep the default brush.
  if (ctlColor == CTLCOLOR_DLG || ctlColor == CTLCOLOR_STATIC) {
    dc->SetBkColor(0xFFFFFF);
    return g_pMainDlg->m_hbrWhite;
  }
  return brush;
}

BOOL CTrackHW::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  static constexpr int kHandIds[] = {IDOK, IDCANCEL, kSendNow};
  // The hand cursor is offered over Save, Cancel and Send Now only, and only when the hub has
  // loaded one.
  if (wnd && wnd != this && g_pMainDlg->m_hHandCursor && SettingsHandCursor(*this, wnd, kHandIds)) return TRUE;
  return CDialog::OnSetCursor(wnd, hitTest, message);
}

// The edit's text is left in *text whether it is accepted or refused. An empty CC passes only when
// mayBeEmpty is set.
BOOL CTrackHW::CheckAddressEdit(int id, CString* text, bool mayBeEmpty) {
  GetDlgItemText(id, *text);
  if ((mayBeEmpty && text->IsEmpty()) || IsTrackingAddress(*text)) return TRUE;
  HubMessageBox(1, 1, "Please enter valid mail id...");
  SetDlgItemText(id, "");
  GetDlgItem(id)->SetFocus();
  return FALSE;
}

void CTrackHW::OnSave() {
  const char* s = "TrackHW";
  // Each write's outcome counts: a setting that was not saved is not
  // reported as saved.
  bool ok = true;
  // A failed write is logged and marks the save as failed, but the remaining keys are still
  // written.
  auto write = [&](const char* key, const char* value) {
    if (WritePrivateProfileStringA(s, key, value, m_szPollingIni)) return;
    ok = false;
    WriteLog((std::string("Hardware tracking write failed :") + m_szPollingIni + " " + key).c_str());
  };
  // The three switches are written before the addresses are checked. A refused address returns
  // with them already stored and without pushing anything.
  write("OnOff", m_chkTrack.GetCheck() == BST_CHECKED ? "1" : "0");
  write("InstMail", m_chkInstant.GetCheck() == BST_CHECKED ? "1" : "0");
  write("TrackingMail", m_chkAutoMail.GetCheck() == BST_CHECKED ? "1" : "0");
  CString mail, cc;
  if (!CheckAddressEdit(kMail, &mail, false)) return;
  write("TrackMail", mail);
  if (!CheckAddressEdit(kCc, &cc, true)) return;
  write("TrackMailCC", cc);
  // No selection (-1) is refused only when automatic mail is ticked. Otherwise the stored
  // frequency is left as it was.
  const int freq = m_cmbFreq.GetCurSel();
  if (freq < 0 && m_chkAutoMail.GetCheck() == BST_CHECKED) {
    HubMessageBox(1, 1, "Please select mail sending frequency..");
    m_cmbFreq.SetFocus();
    return;
  }
  if (freq >= 0) {
    char text[16];
    snprintf(text, sizeof text, "%d", freq);
    write("TrackingMailFreq", text);
  }
  // The switch is pushed even when a file write failed, and a failed push alone also makes the
  // save report failure.
  if (!PushHardwareTracking(m_chkTrack.GetCheck() == BST_CHECKED)) ok = false;
  if (!ok) {
    HubMessageBox(3, 1, "Failed to save Hardware Tracking Setting");
    return;
  }
  HubMessageBox(11, 1, "Hardware Tracking Setting saved ..");
}

// An address is written only after it passes the check, so a refused one leaves the stored value
// as it was.
void CTrackHW::OnSendNow() {
  const std::string stored = ReadTrackValue("TrackMail", m_szPollingIni);
  CString mail;
  GetDlgItemText(kMail, mail);
  // An unchanged stored address is sent as it is; a typed one is checked.
  if (!(!stored.empty() && _stricmp(stored.c_str(), mail) == 0 && IsTrackingAddress(stored.c_str()))) {
    if (!CheckAddressEdit(kMail, &mail, false)) return;
    WritePrivateProfileStringA("TrackHW", "TrackMail", mail, m_szPollingIni);
  }
  CString cc;
  if (!CheckAddressEdit(kCc, &cc, true)) return;
  // An empty CC is accepted but not written, so the CC stored before stays in the file.
  if (!cc.IsEmpty()) WritePrivateProfileStringA("TrackHW", "TrackMailCC", cc, m_szPollingIni);
  if (s_runInventoryMail) {
    // The mode is set before the hook runs, so the inventory sees mode 2 when it starts.
    g_pMainDlg->m_nInventoryMailMode = 2;
    s_runInventoryMail();
  }
  // Refreshed so a send the inventory recorded in "TrackMailSent" shows at once.
  ShowLastSent();
}
