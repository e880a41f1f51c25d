/*
 * OS protection dialog. It always opens with the defaults, since PresetFromMirror only calls
 * PresetDefaults. The enable box governs whether the three scope boxes can be changed. Value packs
 * the enable box, the scopes in kScopes order and the mode text into one string, and WriteSettings
 * writes that string to both the mirror and the agent's settings.
 */
#include "settings/osprotection.h"

#include <cstring>

namespace {

constexpr int kEnableProtection = 1313;
// The order here is the order of the three scope digits in the value.
constexpr int kScopes[] = {1314, 1315, 1316};
constexpr int kMode = 1427;

constexpr int kColourIds[] = {-1, 1136, 1313, 1314, 1315, 1316, 1427};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1313, 1314, 1315, 1316, 1427};

}  // namespace

COSProtection::COSProtection(CWnd* pParent)
    : CSettingsFrame(IDD, 354, "Add Blocker Settings", SaveShape::NoValidation, pParent) {}

BEGIN_MESSAGE_MAP(COSProtection, CSettingsFrame)
  ON_BN_CLICKED(kEnableProtection, OnBnClickedEnableProtection)
END_MESSAGE_MAP()

void COSProtection::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kMode, m_cmbMode);
}

// The enable box is made clickable, but its check mark is left as it is. The scopes are disabled
// and mode item 1 is selected.
void COSProtection::PresetDefaults() {
  GetDlgItem(kEnableProtection)->EnableWindow(TRUE);
  for (int id : kScopes) GetDlgItem(id)->EnableWindow(FALSE);
  m_cmbMode.SetCurSel(1);
}

void COSProtection::OnBnClickedEnableProtection() {
  // The scopes keep their marks while disabled: they are sent as shown.
  const BOOL on = IsDlgButtonChecked(kEnableProtection) == BST_CHECKED;
  for (int id : kScopes) GetDlgItem(id)->EnableWindow(on);
}

std::string COSProtection::Value() {
  // Example: protection on, the first and third scopes ticked and "Action Mode" shown gives
  // "1$101$A". Any other mode text gives "1$101" with no mode part.
  std::string value = IsDlgButtonChecked(kEnableProtection) == BST_CHECKED ? "1$" : "0$";
  for (int id : kScopes) value += IsDlgButtonChecked(id) == BST_CHECKED ? '1' : '0';
  // The mode can be typed: only the two items' exact texts name a mode.
  CString mode;
  m_cmbMode.GetWindowText(mode);
  if (strcmp(mode, "Action Mode") == 0) value += "$A";
  else if (strcmp(mode, "Log Only Mode") == 0) value += "$L";
  return value;
}

void COSProtection::WriteSettings(CSettingsContext& ctx) {
  const std::string value = Value();
  // The mirror is written first, then the agent's settings, each under section "data".
  ctx.WriteMirror("data", "OSProtection", value.c_str());
  ctx.WriteSetting("data", "OSProtection", value.c_str());
}

std::span<const int> COSProtection::ColourControls() const { return kColourIds; }
std::span<const int> COSProtection::CursorControls() const { return kCursorIds; }
