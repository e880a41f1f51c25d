/*
 * Maps the advertise-blocker switch onto two radio buttons for the settings frame. The overrides
 * pre-set the buttons from the console's mirror file, or to on by default. On save they write the
 * same "1" or "0" to the agent's "data" section and to the mirror's "ADD_BLOCK" section.
 */
#include "settings/addblock.h"

#include "platform/profile.h"

namespace {

constexpr int kEnableProtection = 1201;
constexpr int kDisableProtection = 1202;
constexpr int kHiddenSetting = 1203;

constexpr int kColourIds[] = {1156, 1201, 1202, 1203, 1204};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1201, 1202, 1203};

}  // namespace

CAddURLBlocker::CAddURLBlocker(CWnd* pParent)
    : CSettingsFrame(IDD, 276, "Add Blocker Settings", SaveShape::NoValidation, pParent) {}

BEGIN_MESSAGE_MAP(CAddURLBlocker, CSettingsFrame)
  ON_BN_CLICKED(kHiddenSetting, OnHiddenSettingCheck)
END_MESSAGE_MAP()

void CAddURLBlocker::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kEnableProtection, m_rdoEnable);
  DDX_Control(pDX, kDisableProtection, m_rdoDisable);
}

void CAddURLBlocker::CheckProtection(BOOL enable) {
  m_rdoEnable.SetCheck(enable ? BST_CHECKED : BST_UNCHECKED);
  m_rdoDisable.SetCheck(enable ? BST_UNCHECKED : BST_CHECKED);
}

void CAddURLBlocker::PresetFromMirror(const char* mirrorFile) {
  // A missing key reads as 1 and so checks Enable; any other stored value, such as 0 or 2, checks
  // Disable.
  CheckProtection(GetPrivateProfileIntA("ADD_BLOCK", "BLOCK_STATUS", 1, mirrorFile) == 1);
}

void CAddURLBlocker::PresetDefaults() { CheckProtection(TRUE); }

void CAddURLBlocker::WriteSettings(CSettingsContext& ctx) {
  // Anything but a checked Enable, including neither button checked, is written as "0".
  const char* value = m_rdoEnable.GetCheck() == BST_CHECKED ? "1" : "0";
  ctx.WriteSetting("data", "AddBlock", value);
  ctx.WriteMirror("ADD_BLOCK", "BLOCK_STATUS", value);
}

std::span<const int> CAddURLBlocker::ColourControls() const { return kColourIds; }
std::span<const int> CAddURLBlocker::CursorControls() const { return kCursorIds; }
