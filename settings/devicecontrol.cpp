/*
 * Sends the USB-drive and mobile-device levels to clients. Each list is enabled only while its box
 * is ticked, and ValidateSettings refuses a ticked list with no selection, or no tick at all.
 * WriteSettings sends each ticked level both to the agent and to the console's mirror file, where
 * PresetFromMirror reads it back at the next opening.
 */
#include "settings/devicecontrol.h"

#include <cstdio>

#include "services/agentchannel.h"
#include "platform/profile.h"

namespace {

constexpr int kUsbCheck = 1046;
constexpr int kMobileCheck = 1313;
constexpr int kUsbList = 1032;
constexpr int kMobileList = 1033;

// These repeat the literal control numbers of the constants above, so changing a control's number
// means changing it here too.
constexpr int kColourIds[] = {1046, 1313, 1136};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1032, 1033, 1046, 1313};

// A stored level: 0 and 2 as they are, anything else read and write.
int LevelIndex(int stored) { return stored == 0 || stored == 2 ? stored : 1; }

}  // namespace

CDeviceControl::CDeviceControl(CWnd* pParent)
    : CSettingsFrame(IDD, 0, "General Settings", SaveShape::Refusable, pParent, 1045,
                     FrameOptions{.countLineAnyCount = true}) {}

BEGIN_MESSAGE_MAP(CDeviceControl, CSettingsFrame)
  ON_BN_CLICKED(kUsbCheck, OnUsbCheck)
  ON_BN_CLICKED(kMobileCheck, OnMobileCheck)
END_MESSAGE_MAP()

void CDeviceControl::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kUsbList, m_cmbUsb);
  DDX_Control(pDX, kMobileList, m_cmbMobile);
}

void CDeviceControl::InitControls() {
  m_cmbUsb.EnableWindow(FALSE);
  m_cmbMobile.EnableWindow(FALSE);
}

void CDeviceControl::PresetFromMirror(const char* mirrorFile) {
  // A missing key reads as -1 and so presets item 1. Stored values 0 and 2 keep their item, and
  // any other number, such as 5, also lands on 1. The lists stay disabled until their box is
  // ticked.
  m_cmbUsb.SetCurSel(LevelIndex(static_cast<int>(GetPrivateProfileIntA("General", "USBRemovableDriveStatus", -1, mirrorFile))));
  m_cmbMobile.SetCurSel(LevelIndex(static_cast<int>(GetPrivateProfileIntA("General", "MobDevStatus", -1, mirrorFile))));
}

void CDeviceControl::PresetDefaults() {
  m_cmbUsb.SetCurSel(0);
  m_cmbMobile.SetCurSel(0);
}

void CDeviceControl::OnUsbCheck() { m_cmbUsb.EnableWindow(IsDlgButtonChecked(kUsbCheck) == BST_CHECKED); }
void CDeviceControl::OnMobileCheck() { m_cmbMobile.EnableWindow(IsDlgButtonChecked(kMobileCheck) == BST_CHECKED); }

BOOL CDeviceControl::ValidateSettings() {
  const bool usb = IsDlgButtonChecked(kUsbCheck) == BST_CHECKED;
  const bool mobile = IsDlgButtonChecked(kMobileCheck) == BST_CHECKED;
  if (usb && m_cmbUsb.GetCurSel() < 0) {
    HubMessageBox(1, 1, "Please select USB setting");
    m_cmbUsb.SetFocus();
    return FALSE;
  }
  if (mobile && m_cmbMobile.GetCurSel() < 0) {
    HubMessageBox(1, 1, "Please select Mobile Devices setting");
    m_cmbMobile.SetFocus();
    return FALSE;
  }
  if (!usb && !mobile) {
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  return TRUE;
}

void CDeviceControl::WriteSettings(CSettingsContext& ctx) {
  char level[16];
  if (IsDlgButtonChecked(kUsbCheck) == BST_CHECKED) {
    // The number sent is the selected item's index, so the list items must stay in the order 0
    // disabled, 1 read and write, 2 read only.
    snprintf(level, sizeof level, "%d", m_cmbUsb.GetCurSel());
    ctx.WriteSetting("data", "USBRemovableDriveStatus", level);
    ctx.WriteMirror("General", "USBRemovableDriveStatus", level);
  }
  if (IsDlgButtonChecked(kMobileCheck) == BST_CHECKED) {
    // The agent and the console's copy name this key differently.
    snprintf(level, sizeof level, "%d", m_cmbMobile.GetCurSel());
    ctx.WriteSetting("data", "MOB-DEVICE", level);
    ctx.WriteMirror("General", "MobDevStatus", level);
  }
}

std::span<const int> CDeviceControl::ColourControls() const { return kColourIds; }
std::span<const int> CDeviceControl::CursorControls() const { return kCursorIds; }
