/*
 * Web shield dialog: seven check boxes written as "1" or "0" plus a report-interval list written
 * as its text. The shield box gates the other controls through EnableSubSettings, and
 * EnableInterval ties the interval list to both the shield and traffic monitoring boxes.
 * PresetFromMirror reads section "WebShield" of the mirror and falls back to fixed defaults when
 * the shield key is absent. WriteSettings writes every key to section "data" of the agent's
 * settings and then to "WebShield" of the mirror.
 */
#include "settings/webshield.h"

#include <cstdio>
#include <iterator>

#include "platform/profile.h"

namespace {

constexpr int kEnableWebShield = 1196;
constexpr int kWebScan = 1197;
constexpr int kBlockDangerous = 1198;
constexpr int kAntiPhishing = 1199;
constexpr int kEnableLog = 1200;
constexpr int kTrafficMonitoring = 1201;
constexpr int kAddwareGen = 1202;
constexpr int kInterval = 1280;

constexpr const char* kSection = "WebShield";

// Keys in the order they are written, with their check box.
constexpr struct {
  const char* key;
  int id;
} kSwitches[] = {
    {"EnableWebShield", kEnableWebShield}, {"BlockDangerousSites", kBlockDangerous},
    {"EnableAntiPhishing", kAntiPhishing},  {"EnableLog", kEnableLog},
    {"EnableWebScan", kWebScan},            {"Vantrel", kTrafficMonitoring},
    {"AddGen", kAddwareGen},
};

constexpr int kColourIds[] = {1196, 1197, 1198, 1199, 1200, 1201, 1202, 1294};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1196, 1197, 1198, 1199, 1200, 1201, 1202, 1280};

}  // namespace

CWebShield::CWebShield(CWnd* pParent)
    : CSettingsFrame(IDD, 290, "Web Schield Settings", SaveShape::NoValidation, pParent, 1045,
                     FrameOptions{.stampsFirst = true}) {}

BEGIN_MESSAGE_MAP(CWebShield, CSettingsFrame)
  ON_BN_CLICKED(kEnableWebShield, OnEnableWebShield)
  ON_BN_CLICKED(kTrafficMonitoring, OnTrafficMonitoring)
END_MESSAGE_MAP()

void CWebShield::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kInterval, m_cmbInterval);
}

void CWebShield::EnableSubSettings(BOOL enable) {
  // Leaves the shield box itself enabled so it can switch the others back on.
  for (int id : {kWebScan, kBlockDangerous, kAntiPhishing, kEnableLog, kTrafficMonitoring, kAddwareGen, kInterval})
    GetDlgItem(id)->EnableWindow(enable);
}

void CWebShield::PresetDefaults() {
  // Ticks three boxes, one fewer than the fallback in PresetFromMirror, which also ticks AddGen.
  for (int id : {kEnableWebShield, kAntiPhishing, kBlockDangerous}) CheckDlgButton(id, BST_CHECKED);
  m_cmbInterval.SetCurSel(0);
  EnableInterval();
}

// The interval belongs to traffic monitoring: usable only while it is ticked
// under a ticked shield.
void CWebShield::EnableInterval() {
  m_cmbInterval.EnableWindow(IsDlgButtonChecked(kEnableWebShield) == BST_CHECKED &&
                             IsDlgButtonChecked(kTrafficMonitoring) == BST_CHECKED);
}

void CWebShield::PresetFromMirror(const char* mirrorFile) {
  // A default of -1 marks a key that was never written.
  const int shield = static_cast<int>(GetPrivateProfileIntA(kSection, "EnableWebShield", -1, mirrorFile));
  if (shield == 1) {
    CheckDlgButton(kEnableWebShield, BST_CHECKED);
  } else if (shield == 0) {
    // With 0 the box stays unticked and the other controls are disabled, but their values are
    // still read below.
    EnableSubSettings(FALSE);
  } else {
    // Never sent: the product's own defaults.
    for (int id : {kEnableWebShield, kAntiPhishing, kBlockDangerous, kAddwareGen}) CheckDlgButton(id, BST_CHECKED);
    m_cmbInterval.SetCurSel(0);
    EnableInterval();
    return;
  }
  // These are the five switches other than the shield and Vantrel; Vantrel is read separately
  // below. Only the value 1 ticks a box.
  for (const auto& s : {kSwitches[1], kSwitches[2], kSwitches[3], kSwitches[4], kSwitches[6]})
    CheckDlgButton(s.id, GetPrivateProfileIntA(kSection, s.key, 0, mirrorFile) == 1 ? BST_CHECKED : BST_UNCHECKED);
  char interval[16];
  // Uses 15 when the key is absent. With no exact match FindStringExact gives -1, which clears the
  // selection, and WriteSettings then falls back to entry 0.
  snprintf(interval, sizeof interval, "%d", static_cast<int>(GetPrivateProfileIntA(kSection, "VantrelRptIntr", 15, mirrorFile)));
  m_cmbInterval.SetCurSel(m_cmbInterval.FindStringExact(-1, interval));
  const bool traffic = GetPrivateProfileIntA(kSection, "Vantrel", 0, mirrorFile) == 1;
  CheckDlgButton(kTrafficMonitoring, traffic ? BST_CHECKED : BST_UNCHECKED);
  EnableInterval();
}

void CWebShield::OnEnableWebShield() {
  const BOOL on = IsDlgButtonChecked(kEnableWebShield) == BST_CHECKED;
  EnableSubSettings(on);
  EnableInterval();
}

void CWebShield::OnTrafficMonitoring() { EnableInterval(); }

void CWebShield::WriteSettings(CSettingsContext& ctx) {
  // Ensures a valid index for GetLBText; with no selection, entry 0 is sent and stays selected.
  if (m_cmbInterval.GetCurSel() < 0) m_cmbInterval.SetCurSel(0);
  CString interval;
  m_cmbInterval.GetLBText(m_cmbInterval.GetCurSel(), interval);
  auto value = [&](int id) { return IsDlgButtonChecked(id) == BST_CHECKED ? "1" : "0"; };
  // All agent-file writes come first, then all mirror writes, each in kSwitches order.
  for (const auto& s : kSwitches) ctx.WriteSetting("data", s.key, value(s.id));
  ctx.WriteSetting("data", "VantrelRptIntr", interval);
  for (const auto& s : kSwitches) ctx.WriteMirror(kSection, s.key, value(s.id));
  ctx.WriteMirror(kSection, "VantrelRptIntr", interval);
}

std::span<const int> CWebShield::ColourControls() const { return kColourIds; }
std::span<const int> CWebShield::CursorControls() const { return kCursorIds; }
