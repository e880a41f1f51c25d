/*
 * Runs the report collection panel from the kReports table. PresetDefaults or PresetFromMirror
 * picks each report's list entry; ticking a report enables its list, and ticking the
 * application-control report also enables the ignore-OS box. ValidateSettings stops at the first
 * ticked report with no entry chosen, or when nothing is ticked. WriteSettings writes the chosen
 * text of each ticked report to section "data" of the agent's settings and to "REPORTS" of the
 * console's copy. A row added to kReports is checked, preset and written by all three loops.
 */
#include "settings/reportssettings.h"

#include <cstring>

#include "services/agentchannel.h"
#include "platform/profile.h"

namespace {

// Same id as the second kReports row; WriteSettings compares r.check with it to know when to add
// the ignore-OS switch.
constexpr int kAppConCheck = 1082;
constexpr int kAppConList = 1083;
// Not in kReports: it has no list and is enabled by the application-control tick rather than a
// tick of its own.
constexpr int kIgnoreOs = 1313;

// The reports in the order they are checked and written.
constexpr struct {
  int check;
  int list;
  const char* key;
  const char* missing;  // warning when ticked without a value
} kReports[] = {
    {1080, 1081, "HWInfoReport", "Please select Hardware Information setting"},
    {1082, 1083, "ApConReport", "Please select AppCon Report setting"},
    {1084, 1085, "BrowlogRpt", "Please select Browlog Report setting"},
    {1086, 1087, "ModVRpt", "Please select Memory New Modules Report setting"},
    {1088, 1089, "InstalledSoftwares", "Please select Installed Software report setting"},
};

constexpr int kColourIds[] = {1080, 1082, 1084, 1086, 1088, 1313};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1080, 1082, 1084, 1086, 1088, 1313};

}  // namespace

CReportsSettings::CReportsSettings(CWnd* pParent)
    : CSettingsFrame(IDD, 275, "Reports Settings", SaveShape::Refusable, pParent, 1077) {}

BEGIN_MESSAGE_MAP(CReportsSettings, CSettingsFrame)
  ON_BN_CLICKED(1080, OnHardwareCheck)
  ON_BN_CLICKED(1082, OnAppConCheck)
  ON_BN_CLICKED(1084, OnBrowserLogCheck)
  ON_BN_CLICKED(1086, OnNewModulesCheck)
  ON_BN_CLICKED(1088, OnInstalledSwCheck)
END_MESSAGE_MAP()

void CReportsSettings::PresetDefaults() {
  // Index 1 is the entry PresetFromMirror chooses for "ON", matching what RequestAppControlReports
  // asks of clients.
  List(kAppConList)->SetCurSel(1);
  CheckDlgButton(kIgnoreOs, BST_CHECKED);
  // Index 0 is the entry PresetFromMirror falls back to for any stored value other than "ON" or
  // "OFF".
  for (int id : {1081, 1089, 1085, 1087}) List(id)->SetCurSel(0);
}

void CReportsSettings::PresetFromMirror(const char* mirrorFile) {
  for (const auto& r : kReports) {
    char value[8];
    GetPrivateProfileStringA("REPORTS", r.key, "-", value, sizeof value, mirrorFile);
    // "ON" gives 1, "OFF" gives 2, anything else gives 0, including the "-" default for a missing
    // key and any value cut short by the 8-byte buffer.
    List(r.list)->SetCurSel(strcmp(value, "ON") == 0 ? 1 : strcmp(value, "OFF") == 0 ? 2 : 0);
  }
  char ignore[8];
  // A copy without this key leaves the box checked.
  GetPrivateProfileStringA("REPORTS", "apconwr_ignoreOS", "ON", ignore, sizeof ignore, mirrorFile);
  CheckDlgButton(kIgnoreOs, strcmp(ignore, "ON") == 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CReportsSettings::EnableWithTick(int checkId, int listId) {
  // Works for any control id, so the ignore-OS box can be passed as listId.
  GetDlgItem(listId)->EnableWindow(IsDlgButtonChecked(checkId) == BST_CHECKED);
}

void CReportsSettings::OnHardwareCheck() { EnableWithTick(1080, 1081); }
void CReportsSettings::OnAppConCheck() {
  EnableWithTick(kAppConCheck, kAppConList);
  // The ignore-OS box is shown as part of the application-control report, so it follows the same
  // tick.
  EnableWithTick(kAppConCheck, kIgnoreOs);
}
void CReportsSettings::OnBrowserLogCheck() { EnableWithTick(1084, 1085); }
void CReportsSettings::OnNewModulesCheck() { EnableWithTick(1086, 1087); }
void CReportsSettings::OnInstalledSwCheck() { EnableWithTick(1088, 1089); }

BOOL CReportsSettings::ValidateSettings() {
  bool any = false;
  for (const auto& r : kReports) {
    if (IsDlgButtonChecked(r.check) != BST_CHECKED) continue;
    // GetCurSel is -1 when no entry is chosen; only the first such report in table order is
    // reported and focused.
    if (List(r.list)->GetCurSel() < 0) {
      HubMessageBox(1, 1, r.missing);
      GetDlgItem(r.list)->SetFocus();
      return FALSE;
    }
    any = true;
  }
  // A dialog with every report unticked has nothing to send.
  if (!any) {
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  return TRUE;
}

void CReportsSettings::WriteSettings(CSettingsContext& ctx) {
  // Each value goes to both places under the same key, so the agent's file and the console's copy
  // stay in step.
  auto write = [&](const char* key, const char* value) {
    ctx.WriteSetting("data", key, value);
    ctx.WriteMirror("REPORTS", key, value);
  };
  for (const auto& r : kReports) {
    if (IsDlgButtonChecked(r.check) != BST_CHECKED) continue;
    CString text;
    // Uses the current selection, which ValidateSettings requires for every ticked report.
    List(r.list)->GetLBText(List(r.list)->GetCurSel(), text);
    // The OS-files switch travels with the application-control report only.
    if (r.check == kAppConCheck) write("apconwr_ignoreOS", IsDlgButtonChecked(kIgnoreOs) == BST_CHECKED ? "ON" : "OFF");
    write(r.key, text);
  }
}

std::span<const int> CReportsSettings::ColourControls() const { return kColourIds; }
std::span<const int> CReportsSettings::CursorControls() const { return kCursorIds; }
