/*
 * LAN monitor dialog that turns two lists and an extension edit into one "LanMon" value.
 * PresetFromMirror parses the console's copy back into the controls. The change handlers keep the
 * type list and the edit enabled only where they apply. ValidateSettings checks the extension list
 * only for the custom type. WriteSettings writes the same string from Value to both the agent's
 * settings and the mirror.
 */
#include "settings/lanmon.h"

#include <cstring>
#include <string>

#include "services/agentchannel.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace {

constexpr int kStatus = 1058;
constexpr int kType = 1060;
constexpr int kExtensions = 1062;
// The type list's index of the custom choice, the only one that carries an extension list.
constexpr int kCustom = 2;

constexpr int kColourIds[] = {1057, 1059, 1061, 1063};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1058, 1060};

void Replace(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

}  // namespace

CLanmonSetting::CLanmonSetting(CWnd* pParent)
    : CSettingsFrame(IDD, 283, "Lanmon Settings", SaveShape::Refusable, pParent, 1056) {}

BEGIN_MESSAGE_MAP(CLanmonSetting, CSettingsFrame)
  ON_CBN_SELCHANGE(kStatus, OnStatusChange)
  ON_CBN_SELCHANGE(kType, OnTypeChange)
END_MESSAGE_MAP()

void CLanmonSetting::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kStatus, m_cmbStatus);
  DDX_Control(pDX, kType, m_cmbType);
  DDX_Control(pDX, kExtensions, m_edtExtensions);
}

void CLanmonSetting::PresetDefaults() {
  m_cmbType.SetCurSel(0);
  m_cmbType.EnableWindow(TRUE);
  m_cmbStatus.SetCurSel(0);
}

void CLanmonSetting::PresetFromMirror(const char* mirrorFile) {
  m_cmbType.SetCurSel(0);
  char value[256];
  // A missing value reads as "-". It has no comma, so it leaves monitoring on with the first type
  // selected.
  GetPrivateProfileStringA("LanMon", "LanMon", "-", value, sizeof value, mirrorFile);
  // For "OFF" only the status list changes. The type list keeps whatever enabled state it already
  // had.
  if (_stricmp(value, "OFF") == 0) {
    m_cmbStatus.SetCurSel(1);
    return;
  }
  m_cmbStatus.SetCurSel(0);
  m_cmbType.EnableWindow(TRUE);
  const char* comma = strchr(value, ',');
  if (!comma) return;
  // The type is the single character after the first comma. Anything outside '0' to '2' leaves
  // type 0 selected.
  const char type = comma[1];
  if (type < '0' || type > '2') return;
  m_cmbType.SetCurSel(type - '0');
  if (type != '2') return;
  const char* list = strchr(comma + 1, ',');
  // Example: "ON,2,doc|xls" fills the edit with "doc,xls". With no second comma the edit is
  // emptied but still enabled.
  std::string extensions = list ? list + 1 : "";
  Replace(extensions, '|', ',');
  m_edtExtensions.SetWindowText(extensions.c_str());
  m_edtExtensions.EnableWindow(TRUE);
}

void CLanmonSetting::OnStatusChange() {
  const BOOL on = m_cmbStatus.GetCurSel() == 0;
  m_cmbType.EnableWindow(on);
  // Turning monitoring on resets the type to 0, so the extension edit ends up disabled.
  if (on) m_cmbType.SetCurSel(0);
  // The list belongs to "Custom" alone: never left open under another type.
  m_edtExtensions.EnableWindow(on && m_cmbType.GetCurSel() == kCustom);
}

void CLanmonSetting::OnTypeChange() { m_edtExtensions.EnableWindow(m_cmbType.GetCurSel() == kCustom); }

const char* CLanmonSetting::ExtensionsRefusal(const char* extensions) {
  // Empty text is refused first, so a blank list is never reported as containing a space.
  if (!*extensions) return "Please enter file extensions you want monitor";
  if (strchr(extensions, ' ')) return "Space is not allowed";
  return nullptr;
}

BOOL CLanmonSetting::ValidateSettings() {
  // Nothing is checked when monitoring is off or the type is not custom.
  if (m_cmbStatus.GetCurSel() == 1 || m_cmbType.GetCurSel() != kCustom) return TRUE;
  char text[512];
  // GetWindowText truncates to the 512-byte buffer.
  m_edtExtensions.GetWindowText(text, sizeof text);
  if (const char* refusal = ExtensionsRefusal(text)) {
    HubMessageBox(1, 1, refusal);
    m_edtExtensions.SetWindowText("");
    m_edtExtensions.SetFocus();
    return FALSE;
  }
  return TRUE;
}

std::string CLanmonSetting::Value() {
  if (m_cmbStatus.GetCurSel() == 1) return "OFF";
  switch (m_cmbType.GetCurSel()) {
    case kCustom: {
      char text[512];
      m_edtExtensions.GetWindowText(text, sizeof text);
      std::string list = text;
      // Example: "doc,xls" is sent as "ON,2,doc|xls". No type selected (-1) falls to "ON,0".
      Replace(list, ',', '|');
      return "ON,2," + list;
    }
    case 1:
      return "ON,1";
    default:
      return "ON,0";
  }
}

void CLanmonSetting::WriteSettings(CSettingsContext& ctx) {
  const std::string value = Value();
  ctx.WriteSetting("data", "LanMon", value.c_str());
  ctx.WriteMirror("LanMon", "LanMon", value.c_str());
}

std::span<const int> CLanmonSetting::ColourControls() const { return kColourIds; }
std::span<const int> CLanmonSetting::CursorControls() const { return kCursorIds; }
