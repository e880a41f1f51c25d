/*
 * Lock-down mode dialog with two radio buttons. PresetFromMirror reads the console's copy and
 * PresetDefaults turns protection on. WriteSettings writes the same "ON" or "OFF" to the mirror
 * and then to the agent's settings, taking it from the enable button alone.
 */
#include "settings/ldmsetting.h"

#include "platform/profile.h"
#include "platform/strings.h"

namespace {

constexpr int kEnableProtection = 1201;
constexpr int kDisableProtection = 1202;

// Controls drawn with the frame's colours.
constexpr int kColourIds[] = {1156, 1201, 1202};
// Controls that show the hand cursor.
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1201, 1202};

}  // namespace

LDMSetting::LDMSetting(CWnd* pParent)
    : CSettingsFrame(IDD, 354, "LDM Settings", SaveShape::NoValidation, pParent) {}

void LDMSetting::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kEnableProtection, m_rdoEnable);
  DDX_Control(pDX, kDisableProtection, m_rdoDisable);
}

// Both buttons are set so that exactly one of them is checked.
void LDMSetting::CheckProtection(BOOL enable) {
  m_rdoEnable.SetCheck(enable ? BST_CHECKED : BST_UNCHECKED);
  m_rdoDisable.SetCheck(enable ? BST_UNCHECKED : BST_CHECKED);
}

void LDMSetting::PresetFromMirror(const char* mirrorFile) {
  char status[16];
  GetPrivateProfileStringA("LDM", "Status", "-", status, sizeof status, mirrorFile);
  // Only "OFF", in any case, turns protection off. A missing value reads as "-" and turns it on.
  CheckProtection(_stricmp(status, "OFF") != 0);
}

void LDMSetting::PresetDefaults() { CheckProtection(TRUE); }

void LDMSetting::WriteSettings(CSettingsContext& ctx) {
  // The disable button is not read: anything other than a checked enable button writes "OFF".
  const char* value = m_rdoEnable.GetCheck() == BST_CHECKED ? "ON" : "OFF";
  ctx.WriteMirror("LDM", "Status", value);
  ctx.WriteSetting("data", "LDM", value);
}

std::span<const int> LDMSetting::ColourControls() const { return kColourIds; }
std::span<const int> LDMSetting::CursorControls() const { return kCursorIds; }
