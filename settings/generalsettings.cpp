/*
 * Sends general client settings to the agent: application control, the shield service and its
 * password, optimisation, privacy cleaning and web reports. Each setting has a box that enables
 * its control, and only ticked settings are validated and written. WriteSettings sends the
 * selected item's text under one key to the agent's "data" and to the "General" section of the
 * mirror file. PresetFromMirror reads that section back at the next opening.
 */
#include "settings/generalsettings.h"

#include <cstring>

#include "services/agentchannel.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace {

constexpr int kAppControlCheck = 1048, kAppControlList = 1049;
constexpr int kShieldCheck = 1050, kShieldList = 1051;
constexpr int kPasswordCheck = 1052, kPasswordAction = 1135, kPasswordEdit = 1053;
constexpr int kOptimizeCheck = 1054, kOptimizeList = 1055;
constexpr int kPrivacyCheck = 1392, kPrivacyList = 1058;
constexpr int kWebReportCheck = 1056, kWebReportList = 1057;

constexpr const char* kSection = "General";
constexpr int kPasswordBytes = 256;

constexpr int kColourIds[] = {1048, 1050, 1052, 1054, 1056, 1089, 1136, 1392};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1033, 1046, 1048, 1050, 1052, 1054, 1055, 1056, 1057, 1058, 1313, 1392};

// "7 Days" and "15 Days" (any case) select their item, anything else "ONCE".
int PeriodIndex(const char* stored) {
  if (_stricmp(stored, "7 Days") == 0) return 1;
  if (_stricmp(stored, "15 Days") == 0) return 2;
  return 0;
}

}  // namespace

CGeneralSettings::CGeneralSettings(CWnd* pParent)
    : CSettingsFrame(IDD, 290, "General Settings", SaveShape::Refusable, pParent) {}

BEGIN_MESSAGE_MAP(CGeneralSettings, CSettingsFrame)
  ON_BN_CLICKED(kAppControlCheck, OnAppControlCheck)
  ON_BN_CLICKED(kShieldCheck, OnShieldServiceCheck)
  ON_BN_CLICKED(kPasswordCheck, OnPasswordCheck)
  ON_CBN_SELCHANGE(kPasswordAction, OnPasswordAction)
  ON_BN_CLICKED(kOptimizeCheck, OnOptimizeCheck)
  ON_BN_CLICKED(kPrivacyCheck, OnPrivacyCheck)
  ON_BN_CLICKED(kWebReportCheck, OnWebReportCheck)
  ON_BN_CLICKED(1046, OnDeviceCheck)
  ON_BN_CLICKED(1313, OnDeviceCheck)
END_MESSAGE_MAP()

void CGeneralSettings::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kAppControlList, m_cmbAppControl);
  DDX_Control(pDX, kShieldList, m_cmbShield);
  DDX_Control(pDX, kPasswordAction, m_cmbPasswordAction);
  DDX_Control(pDX, kPasswordEdit, m_editPassword);
  DDX_Control(pDX, kOptimizeList, m_cmbOptimize);
  DDX_Control(pDX, kPrivacyList, m_cmbPrivacy);
  DDX_Control(pDX, kWebReportList, m_cmbWebReport);
}

void CGeneralSettings::InitControls() {
  // Limits typing to 255 characters, so the text and its terminator fit the kPasswordBytes buffer
  // that WriteSettings reads it into.
  m_editPassword.SetLimitText(kPasswordBytes - 1);
  m_cmbOptimize.SetCurSel(0);
}

void CGeneralSettings::PresetFromMirror(const char* mirrorFile) {
  // Eight bytes fit "15 Days" and its terminator exactly. A missing key gives "-", which presets
  // item 0, except SendWebRpt, whose missing key counts as "ON". Unlike PeriodIndex, the "OFF" and
  // "ON" tests are case-sensitive.
  char value[8];
  GetPrivateProfileStringA(kSection, "AppConSvc", "-", value, sizeof value, mirrorFile);
  m_cmbAppControl.SetCurSel(strcmp(value, "OFF") == 0 ? 1 : 0);
  GetPrivateProfileStringA(kSection, "QuelmProtectSvc", "-", value, sizeof value, mirrorFile);
  m_cmbShield.SetCurSel(strcmp(value, "OFF") == 0 ? 1 : 0);
  GetPrivateProfileStringA(kSection, "Optimize", "-", value, sizeof value, mirrorFile);
  m_cmbOptimize.SetCurSel(PeriodIndex(value));
  GetPrivateProfileStringA(kSection, "PrivacyControl", "-", value, sizeof value, mirrorFile);
  m_cmbPrivacy.SetCurSel(PeriodIndex(value));
  GetPrivateProfileStringA(kSection, "SendWebRpt", "ON", value, sizeof value, mirrorFile);
  m_cmbWebReport.SetCurSel(strcmp(value, "ON") == 0 ? 0 : 1);
  // The shield password is never shown again.
  DisableLists();
}

void CGeneralSettings::PresetDefaults() {
  for (CComboBox* list : {&m_cmbOptimize, &m_cmbPrivacy, &m_cmbShield, &m_cmbAppControl, &m_cmbWebReport})
    list->SetCurSel(0);
  DisableLists();
}

// Neither the web report list nor the password action list is disabled here.
void CGeneralSettings::DisableLists() {
  for (CWnd* w : {static_cast<CWnd*>(&m_cmbOptimize), static_cast<CWnd*>(&m_cmbPrivacy),
                  static_cast<CWnd*>(&m_cmbShield), static_cast<CWnd*>(&m_cmbAppControl),
                  static_cast<CWnd*>(&m_editPassword)})
    w->EnableWindow(FALSE);
}

void CGeneralSettings::OnAppControlCheck() { m_cmbAppControl.EnableWindow(Ticked(kAppControlCheck)); }
void CGeneralSettings::OnShieldServiceCheck() { m_cmbShield.EnableWindow(Ticked(kShieldCheck)); }
void CGeneralSettings::OnOptimizeCheck() { m_cmbOptimize.EnableWindow(Ticked(kOptimizeCheck)); }
void CGeneralSettings::OnPrivacyCheck() { m_cmbPrivacy.EnableWindow(Ticked(kPrivacyCheck)); }
void CGeneralSettings::OnWebReportCheck() { m_cmbWebReport.EnableWindow(Ticked(kWebReportCheck)); }

void CGeneralSettings::OnPasswordCheck() {
  const bool on = Ticked(kPasswordCheck);
  // Ticking always resets the action to item 0, the one that takes a typed password, so the edit
  // is enabled with it; unticking disables both. OnPasswordAction then keeps the edit enabled only
  // while item 0 is chosen.
  if (on) m_cmbPasswordAction.SetCurSel(0);
  m_cmbPasswordAction.EnableWindow(on);
  m_editPassword.EnableWindow(on);
}

void CGeneralSettings::OnPasswordAction() { m_editPassword.EnableWindow(m_cmbPasswordAction.GetCurSel() == 0); }

BOOL CGeneralSettings::ValidateSettings() {
  const struct {
    int check;
    CComboBox* list;
    const char* refusal;
  } lists[] = {
      {kAppControlCheck, &m_cmbAppControl, "Please select AppCon setting"},
      {kShieldCheck, &m_cmbShield, "Please select Online setting"},
      {kPasswordCheck, nullptr, nullptr},
      {kOptimizeCheck, &m_cmbOptimize, "Please select Optimze setting"},
      {kPrivacyCheck, &m_cmbPrivacy, "Please select privacy/cache cleaner setting"},
      {kWebReportCheck, &m_cmbWebReport, "Please select Send Web Report setting"},
  };
  bool chosen = false;
  // Rows are checked in table order, and the first ticked row that fails gives its refusal and
  // takes focus. The password row has no list: it refuses only when item 0 is chosen and the edit
  // is empty. Any ticked box, the password's included, counts as a choice.
  for (const auto& l : lists) {
    if (!Ticked(l.check)) continue;
    chosen = true;
    if (l.list == nullptr) {
      if (m_cmbPasswordAction.GetCurSel() == 0 && m_editPassword.GetWindowTextLength() == 0) {
        HubMessageBox(1, 1, "Please enter shield password");
        m_editPassword.SetFocus();
        return FALSE;
      }
    } else if (l.list->GetCurSel() < 0) {
      HubMessageBox(1, 1, l.refusal);
      l.list->SetFocus();
      return FALSE;
    }
  }
  if (!chosen) {
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  return TRUE;
}

void CGeneralSettings::WriteSettings(CSettingsContext& ctx) {
  auto write = [&](const char* key, const char* value) {
    ctx.WriteSetting("data", key, value);
    ctx.WriteMirror(kSection, key, value);
  };
  // Reads the selected item's text; ValidateSettings has already refused a ticked list with no
  // selection.
  auto item = [](CComboBox& list) {
    CString text;
    list.GetLBText(list.GetCurSel(), text);
    return text;
  };
  if (Ticked(kAppControlCheck)) write("AppConSvc", item(m_cmbAppControl));
  if (Ticked(kShieldCheck)) write("QuelmProtectSvc", item(m_cmbShield));
  if (Ticked(kPasswordCheck)) {
    // Item 0 sends the typed password. Any other item sends a fixed value under the key "SheildP"
    // as spelled, and no password.
    if (m_cmbPasswordAction.GetCurSel() == 0) {
      char password[kPasswordBytes];
      m_editPassword.GetWindowText(password, sizeof password);
      write("ShieldPassword", password);
    } else {
      write("SheildP", "$AJS$");
    }
  }
  if (Ticked(kOptimizeCheck)) write("Optimize", item(m_cmbOptimize));
  if (Ticked(kPrivacyCheck)) write("PrivacyControl", item(m_cmbPrivacy));
  if (Ticked(kWebReportCheck)) write("SendWebRpt", item(m_cmbWebReport));
}

std::span<const int> CGeneralSettings::ColourControls() const { return kColourIds; }
std::span<const int> CGeneralSettings::CursorControls() const { return kCursorIds; }
