/*
 * Fills the update dialog from a mirror file, keeps its controls enabled or shown to match the
 * choices, checks the entries and writes them for each PC. The overrides share one set of control
 * members: InitControls and PresetFromMirror set them up, the click and selection handlers call
 * the Apply*Rule helpers, ValidateSettings refuses incomplete entries, and WriteSettings runs once
 * per CSettingsContext. Every value goes to its own section of the agent's settings and always to
 * section "UPDATE" of the mirror, the section PresetFromMirror reads back. The list indexes below
 * must match the order of the entries in each list.
 */
#include "settings/updatesettings.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "platform/profile.h"
#include "platform/timeutil.h"
#include "settings/schedule.h"

namespace {

constexpr int kSourceCheck = 1082, kFrom = 1084, kProxy = 1086, kUser = 1088, kPassword = 1090;
constexpr int kProxyIp = 1092, kPort = 1094, kPath = 1107;
constexpr int kScanMemCheck = 1095, kScanMem = 1096;
constexpr int kScheduleCheck = 1098, kStatus = 1100, kType = 1102;
constexpr int kDailyHour = 1109, kIntervalHours = 1104, kMinute = 1105, kMarker = 1108;

// Positions of the entries in the From, Proxy and Type lists; the code compares GetCurSel results
// against them.
constexpr int kInternet = 0, kLan = 1;
constexpr int kDirect = 0, kAuto = 1, kManual = 2;
constexpr int kDaily = 0, kInterval = 1;

// Mirror copies all land in "UPDATE", while the agent's file splits source keys and schedule keys
// between two sections.
constexpr const char* kCopySection = "UPDATE";
constexpr const char* kSourceSection = "UPDATESETTING";
constexpr const char* kScheduleSection = "DATA";

constexpr int kColourIds[] = {1082, 1095, 1098, 1083, 1085, 1087, 1089, 1091, 1093, 1106, 1099, 1101, 1103};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1082, 1095, 1098};

}  // namespace

CUpdateSettings::CUpdateSettings(CWnd* pParent)
    : CSettingsFrame(IDD, 0, "Update Settings", SaveShape::Refusable, pParent, 1077) {}

BEGIN_MESSAGE_MAP(CUpdateSettings, CSettingsFrame)
  ON_BN_CLICKED(kSourceCheck, OnUpdateSettingCheck)
  ON_CBN_SELCHANGE(kFrom, OnSelchangeUpdateFrom)
  ON_CBN_SELCHANGE(kProxy, OnSelchangeProxy)
  ON_BN_CLICKED(kScanMemCheck, OnScanMemoryCheck)
  ON_BN_CLICKED(kScheduleCheck, OnUpdateScheduleCheck)
  ON_CBN_SELCHANGE(kStatus, OnSelchangeScheduleStatus)
  ON_CBN_SELCHANGE(kType, OnSelchangeScheduleType)
END_MESSAGE_MAP()

void CUpdateSettings::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kFrom, m_cmbFrom);
  DDX_Control(pDX, kProxy, m_cmbProxy);
  DDX_Control(pDX, kUser, m_editUser);
  DDX_Control(pDX, kPassword, m_editPassword);
  DDX_Control(pDX, kProxyIp, m_ipProxy);
  DDX_Control(pDX, kPort, m_editPort);
  DDX_Control(pDX, kPath, m_editPath);
  DDX_Control(pDX, kScanMem, m_cmbScanMem);
  DDX_Control(pDX, kStatus, m_cmbStatus);
  DDX_Control(pDX, kType, m_cmbType);
  DDX_Control(pDX, kDailyHour, m_cmbDailyHour);
  DDX_Control(pDX, kIntervalHours, m_cmbIntervalHours);
  DDX_Control(pDX, kMinute, m_cmbMinute);
  DDX_Control(pDX, kMarker, m_cmbMarker);
}

void CUpdateSettings::InitControls() {
  // "ProxyServer" holds "255.255.255.255:" and the port within 31.
  m_editPort.SetLimitText(5);
  // 259 characters leave room for the terminator in the 260-byte buffers that ValidateSettings and
  // WriteSettings read into.
  m_editPath.SetLimitText(259);
}

void CUpdateSettings::PresetFromMirror(const char* mirrorFile) {
  char path[260], useProxy[8], userProxy[8], server[64], userPass[256], scanMem[8], status[8], schedule[128];
  // GetPrivateProfileStringA truncates each value to its buffer. A missing path reads as "FTP",
  // which selects the internet source.
  GetPrivateProfileStringA(kCopySection, "UpdLANPath", "FTP", path, sizeof path, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "UseProxy", "FALSE", useProxy, sizeof useProxy, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "UserProxy", "FALSE", userProxy, sizeof userProxy, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "ProxyServer", "-", server, sizeof server, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "ProxyUserPass", "-", userPass, sizeof userPass, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "ScanMem", "-", scanMem, sizeof scanMem, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "UpdateScheduleONOFF", "ON", status, sizeof status, mirrorFile);
  GetPrivateProfileStringA(kCopySection, "UpdateSchedule", "-", schedule, sizeof schedule, mirrorFile);

  if (strcmp(path, "FTP") == 0) {
    m_cmbFrom.SetCurSel(kInternet);
    // UseProxy other than "TRUE" gives Direct. "TRUE" with UserProxy "TRUE" gives Manual, and
    // "TRUE" alone gives Auto, mirroring what WriteSettings writes.
    m_cmbProxy.SetCurSel(strcmp(useProxy, "TRUE") != 0 ? kDirect : strcmp(userProxy, "TRUE") == 0 ? kManual : kAuto);
  } else {
    m_cmbFrom.SetCurSel(kLan);
    m_editPath.SetWindowText(path);
  }
  unsigned a, b, c, d;
  char port[8];
  int used = 0;
  if (sscanf(server, "%3u.%3u.%3u.%3u:%5[0-9]%n", &a, &b, &c, &d, port, &used) == 5 && server[used] == '\0' &&
      a < 256 && b < 256 && c < 256 && d < 256) {
    m_ipProxy.SetAddress(static_cast<BYTE>(a), static_cast<BYTE>(b), static_cast<BYTE>(c), static_cast<BYTE>(d));
    m_editPort.SetWindowText(port);
  }
  // "-" means the key was never written. A value with no "$" leaves both edits as they were.
  if (strcmp(userPass, "-") != 0) {
    // The user name runs to the first "$"; the password is the rest.
    if (char* sep = strchr(userPass, '$')) {
      *sep = '\0';
      m_editUser.SetWindowText(userPass);
      m_editPassword.SetWindowText(sep + 1);
    }
  }
  // Any other ScanMem value leaves the list selection unchanged.
  if (strcmp(scanMem, "TRUE") == 0) m_cmbScanMem.SetCurSel(0);
  else if (strcmp(scanMem, "FALSE") == 0) m_cmbScanMem.SetCurSel(1);
  // Anything but "OFF", including the missing-key default "ON", selects entry 0.
  m_cmbStatus.SetCurSel(strcmp(status, "OFF") == 0 ? 1 : 0);
  const UpdateScheduleFields f = ParseUpdateSchedule(schedule);
  // A negative type from ParseUpdateSchedule leaves every schedule list unset.
  if (f.type >= 0) {
    m_cmbType.SetCurSel(f.type);
    (f.type == kDaily ? m_cmbDailyHour : m_cmbIntervalHours).SetCurSel(f.hour);
    m_cmbMinute.SetCurSel(f.minute);
    if (f.type == kDaily) m_cmbMarker.SetCurSel(f.marker);
  }
  // Only shows and hides the hour lists; enabling is left to the check box handlers.
  ApplyTypeRule();
}

// ---- enabling

void CUpdateSettings::ApplyProxyRule() {
  const bool internet = Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kInternet;
  const int proxy = m_cmbProxy.GetCurSel();
  // Manual needs an address and port; Auto and Manual both take credentials; Direct takes none.
  m_ipProxy.EnableWindow(internet && proxy == kManual);
  m_editPort.EnableWindow(internet && proxy == kManual);
  m_editUser.EnableWindow(internet && (proxy == kAuto || proxy == kManual));
  m_editPassword.EnableWindow(internet && (proxy == kAuto || proxy == kManual));
  // The path edit is open only for a ticked LAN source.
  m_editPath.EnableWindow(Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kLan);
}

void CUpdateSettings::ApplyFromRule() {
  m_cmbProxy.EnableWindow(Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kInternet);
  ApplyProxyRule();
}

void CUpdateSettings::OnUpdateSettingCheck() {
  const bool on = Ticked(kSourceCheck);
  m_cmbFrom.EnableWindow(on);
  // The first tick with nothing chosen yet defaults to internet with a direct connection.
  if (on && m_cmbFrom.GetCurSel() < 0) {
    m_cmbFrom.SetCurSel(kInternet);
    m_cmbProxy.SetCurSel(kDirect);
  }
  // Only enabling: what was pre-set or chosen stays.
  ApplyFromRule();
}

void CUpdateSettings::OnSelchangeUpdateFrom() {
  if (m_cmbFrom.GetCurSel() == kInternet) {
    // Moving to internet clears the path and resets the proxy to direct. Moving to LAN fills
    // \\<this computer>\QKUPDATE, for example \\CONSOLE1\QKUPDATE; if GetComputerNameA fails, the
    // path is left as it was.
    m_editPath.SetWindowText("");
    m_cmbProxy.SetCurSel(kDirect);
  } else {
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof name;
    if (GetComputerNameA(name, &size)) {
      char path[64];
      // The name is at most MAX_COMPUTERNAME_LENGTH characters plus 12 fixed ones, well within 64.
      snprintf(path, sizeof path, "\\\\%s\\QKUPDATE", name);
      m_editPath.SetWindowText(path);
    }
  }
  ApplyFromRule();
}

void CUpdateSettings::OnSelchangeProxy() { ApplyProxyRule(); }

void CUpdateSettings::OnScanMemoryCheck() {
  m_cmbScanMem.EnableWindow(Ticked(kScanMemCheck));
  // Ticking resets the choice to entry 0, which WriteSettings sends as "TRUE". Unticking only
  // disables.
  if (Ticked(kScanMemCheck)) m_cmbScanMem.SetCurSel(0);
}

void CUpdateSettings::ApplyTypeRule() {
  // Anything but interval, including no selection (-1), counts as daily, the same test that
  // ValidateSettings and WriteSettings use.
  const bool daily = m_cmbType.GetCurSel() != kInterval;
  m_cmbDailyHour.ShowWindow(daily ? SW_SHOW : SW_HIDE);
  m_cmbMarker.ShowWindow(daily ? SW_SHOW : SW_HIDE);
  m_cmbIntervalHours.ShowWindow(daily ? SW_HIDE : SW_SHOW);
}

void CUpdateSettings::ApplyStatusRule() {
  // "OFF" sends no schedule: its type and time cannot be chosen.
  const bool on = Ticked(kScheduleCheck) && m_cmbStatus.GetCurSel() == 0;
  m_cmbType.EnableWindow(on);
  for (CComboBox* list : {&m_cmbDailyHour, &m_cmbIntervalHours, &m_cmbMinute, &m_cmbMarker}) list->EnableWindow(on);
  ApplyTypeRule();
}

void CUpdateSettings::OnUpdateScheduleCheck() {
  const bool on = Ticked(kScheduleCheck);
  m_cmbStatus.EnableWindow(on);
  if (on && m_cmbStatus.GetCurSel() < 0) m_cmbStatus.SetCurSel(0);
  ApplyStatusRule();
}

void CUpdateSettings::OnSelchangeScheduleStatus() { ApplyStatusRule(); }
void CUpdateSettings::OnSelchangeScheduleType() { ApplyTypeRule(); }

// ---- Save

bool CUpdateSettings::NamesAddress(const char* serverLine, const char* ip) {
  const size_t n = strlen(ip);
  // An empty or "-" ip never matches, so such a PC is never skipped.
  if (n == 0 || strcmp(ip, "-") == 0) return false;
  auto partOfAddress = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  // The search resumes one character past each hit, so a later whole match is still found after a
  // partial one.
  for (const char* at = strstr(serverLine, ip); at; at = strstr(at + 1, ip)) {
    const bool startOk = at == serverLine || !partOfAddress(at[-1]);
    if (startOk && !partOfAddress(at[n])) return true;
  }
  return false;
}

CString CUpdateSettings::ServerLine() const {
  CString text;
  // When the main window is gone the line is empty, and NamesAddress then finds nothing.
  if (g_pMainDlg->IsWindow()) g_pMainDlg->GetDlgItemText(1039, text);
  return text;
}

BOOL CUpdateSettings::ValidateSettings() {
  if (!Ticked(kSourceCheck) && !Ticked(kScanMemCheck) && !Ticked(kScheduleCheck)) {
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  if (Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kInternet && m_cmbProxy.GetCurSel() == kManual) {
    BYTE f0, f1, f2, f3;
    // GetAddress returns the number of non-blank fields, so all four must be filled.
    if (m_ipProxy.GetAddress(f0, f1, f2, f3) != 4) {
      HubMessageBox(1, 1, "Please enter IP address of proxy server");
      m_ipProxy.SetFocus();
      return FALSE;
    }
    if (m_editPort.GetWindowTextLength() == 0) {
      HubMessageBox(1, 1, "Please enter port number for proxy server");
      m_editPort.SetFocus();
      return FALSE;
    }
  }
  if (Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kLan) {
    char path[260];
    m_editPath.GetWindowText(path, sizeof path);
    if (path[0] == '\0') {
      HubMessageBox(1, 1, "Please enter network path");
      m_editPath.SetFocus();
      return FALSE;
    }
    if (path[0] != '\\') {
      HubMessageBox(1, 1, "Network path must start with \\\\");
      // A refused path is cleared and focused for retyping.
      m_editPath.SetWindowText("");
      m_editPath.SetFocus();
      return FALSE;
    }
  }
  // Any status but entry 1 ("OFF") needs a type and a complete time.
  if (Ticked(kScheduleCheck) && m_cmbStatus.GetCurSel() != 1) {
    if (m_cmbType.GetCurSel() < 0) {
      HubMessageBox(1, 1, "Please select time for schedule");
      m_cmbType.SetFocus();
      return FALSE;
    }
    const bool daily = m_cmbType.GetCurSel() != kInterval;
    // The null slot stands for the marker in interval mode, so no marker is required there.
    CComboBox* lists[] = {daily ? &m_cmbDailyHour : &m_cmbIntervalHours, &m_cmbMinute, daily ? &m_cmbMarker : nullptr};
    for (CComboBox* list : lists) {
      if (!list || list->GetCurSel() >= 0) continue;
      HubMessageBox(1, 1, "Please select time for schedule");
      list->SetFocus();
      return FALSE;
    }
  }
  return TRUE;
}

void CUpdateSettings::WriteSettings(CSettingsContext& ctx) {
  // The section argument applies only to the agent's file; the mirror copy always uses "UPDATE".
  auto write = [&](const char* section, const char* key, const char* value) {
    ctx.WriteSetting(section, key, value);
    ctx.WriteMirror(kCopySection, key, value);
  };
  // When this PC's address appears in the server line, the return skips every group for it,
  // including scan and schedule.
  if (Ticked(kSourceCheck) && m_cmbFrom.GetCurSel() == kLan &&
      NamesAddress(ServerLine(), ctx.Ip())) {
    // The server PC keeps its own update path; the others go on.
    if (g_pMainDlg->m_nCheckedCount == 1) HubMessageBox(3, 1, "You can't change update path for server PC");
    ctx.SkipPc();
    return;
  }
  if (Ticked(kSourceCheck)) {
    if (m_cmbFrom.GetCurSel() == kInternet) {
      const int proxy = m_cmbProxy.GetCurSel();
      if (proxy == kAuto || proxy == kManual) {
        write(kSourceSection, "UseProxy", "TRUE");
        char user[128], password[128], userPass[260];
        m_editUser.GetWindowText(user, sizeof user);
        m_editPassword.GetWindowText(password, sizeof password);
        // Stored as "user$password", which PresetFromMirror splits at the first "$". The 260-byte
        // buffer holds 127 + 1 + 127 characters.
        snprintf(userPass, sizeof userPass, "%s$%s", user, password);
        write(kSourceSection, "ProxyUserPass", userPass);
        // UserProxy tells Manual from Auto when PresetFromMirror reads it back.
        write(kSourceSection, "UserProxy", proxy == kManual ? "TRUE" : "FALSE");
        if (proxy == kManual) {
          BYTE f0, f1, f2, f3;
          m_ipProxy.GetAddress(f0, f1, f2, f3);
          char port[8], server[32];
          m_editPort.GetWindowText(port, sizeof port);
          // 15 address characters, ":" and 5 port digits fit in 32 bytes.
          snprintf(server, sizeof server, "%d.%d.%d.%d:%s", f0, f1, f2, f3, port);
          write(kSourceSection, "ProxyServer", server);
        }
      } else {
        write(kSourceSection, "UseProxy", "FALSE");
      }
      // The internet source is written as UpdLANPath "FTP", the value PresetFromMirror tests for.
      write(kSourceSection, "UpdLANPath", "FTP");
    } else {
      char path[260];
      m_editPath.GetWindowText(path, sizeof path);
      write(kSourceSection, "UpdLANPath", path);
    }
  }
  if (Ticked(kScanMemCheck)) write(kSourceSection, "ScanMem", m_cmbScanMem.GetCurSel() == 0 ? "TRUE" : "FALSE");
  if (Ticked(kScheduleCheck)) {
    // "OFF" writes only the switch; the return is harmless because the schedule is the last group.
    if (m_cmbStatus.GetCurSel() == 1) {
      write(kScheduleSection, "UpdateScheduleONOFF", "OFF");
      return;
    }
    write(kScheduleSection, "UpdateScheduleONOFF", "ON");
    const std::string schedule =
        m_cmbType.GetCurSel() == kInterval
            ? BuildUpdateInterval(m_cmbIntervalHours.GetCurSel(), m_cmbMinute.GetCurSel(), ctx.Moment())
            : BuildUpdateDaily(m_cmbDailyHour.GetCurSel() + 1, m_cmbMinute.GetCurSel(), m_cmbMarker.GetCurSel(),
                               ctx.Moment());
    write(kScheduleSection, "UpdateSchedule", schedule.c_str());
  }
}

std::span<const int> CUpdateSettings::ColourControls() const { return kColourIds; }
std::span<const int> CUpdateSettings::CursorControls() const { return kCursorIds; }
