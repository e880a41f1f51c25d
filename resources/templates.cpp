// Dialog templates of the program, one table per template id, as a resource
// script would hold them. A new template is defined here and its address
// added to kTemplates.
#include "resources/resources.h"

namespace corvane::res {
extern const DlgTemplate kMainWindowTemplate;  // dlg_main.cpp
extern const DlgTemplate kHomePageTemplate;    // dlg_main.cpp
extern const DlgTemplate kAboutTemplate;       // dlg_about.cpp
extern const DlgTemplate kAddBlockTemplate;    // dlg_settings.cpp
extern const DlgTemplate kThreatReportsTemplate;    // dlg_charts.cpp
extern const DlgTemplate kGroupStatisticsTemplate;  // dlg_charts.cpp
extern const DlgTemplate kSetGroupTemplate;    // dlg_lists.cpp
extern const DlgTemplate kCommandsTemplate;    // dlg_reports.cpp
extern const DlgTemplate kReportsTemplate;     // dlg_reports.cpp
extern const DlgTemplate kFilePropTemplate;    // dlg_remote.cpp
extern const DlgTemplate kDirBrowserTemplate;  // dlg_remote.cpp
extern const DlgTemplate kTaskManagerTemplate; // dlg_remote.cpp
extern const DlgTemplate kBlockedTemplate;     // dlg_remote.cpp
extern const DlgTemplate kClientLogTemplate;   // dlg_remote.cpp
extern const DlgTemplate kWebShieldTemplate;   // dlg_settings1.cpp
extern const DlgTemplate kDeviceControlTemplate;  // dlg_settings1.cpp
extern const DlgTemplate kShieldTemplate;      // dlg_settings1.cpp
extern const DlgTemplate kScanTemplate;        // dlg_settings1.cpp
extern const DlgTemplate kScanExcludeTemplate;  // dlg_settings1.cpp
extern const DlgTemplate kUpdateTemplate;      // dlg_settings1.cpp
extern const DlgTemplate kBackupTemplate;      // dlg_settings1.cpp
extern const DlgTemplate kSetPasswordTemplate;   // dlg_unattended.cpp
extern const DlgTemplate kValidatePassTemplate;  // dlg_unattended.cpp
extern const DlgTemplate kNonHvTemplate;         // dlg_unattended.cpp
extern const DlgTemplate kNonKdsTemplate;        // dlg_unattended.cpp
extern const DlgTemplate kInventoryTemplate;   // dlg_inventory.cpp
extern const DlgTemplate kTrackHwTemplate;     // dlg_inventory.cpp
extern const DlgTemplate kPasswordTemplate;    // dlg_inventory.cpp
extern const DlgTemplate kCommonPasswordTemplate;  // dlg_inventory.cpp
extern const DlgTemplate kLanmonTemplate;  // dlg_settings2.cpp
extern const DlgTemplate kLdmTemplate;  // dlg_settings2.cpp
extern const DlgTemplate kReportsSettingsTemplate;  // dlg_settings2.cpp
extern const DlgTemplate kOsProtectionTemplate;  // dlg_settings2.cpp
extern const DlgTemplate kSmbTemplate;  // dlg_settings2.cpp
extern const DlgTemplate kInstallTemplate;  // dlg_settings2.cpp

namespace {

// Ends with a null so the list may be empty while templates are being added.
const DlgTemplate* const kTemplates[] = {
    &kMainWindowTemplate,
    &kHomePageTemplate,
    &kAboutTemplate,
    &kAddBlockTemplate,
    &kThreatReportsTemplate,
    &kGroupStatisticsTemplate,
    &kSetGroupTemplate,
    &kCommandsTemplate,
    &kReportsTemplate,
    &kFilePropTemplate,
    &kDirBrowserTemplate,
    &kTaskManagerTemplate,
    &kBlockedTemplate,
    &kClientLogTemplate,
    &kWebShieldTemplate,
    &kDeviceControlTemplate,
    &kShieldTemplate,
    &kScanTemplate,
    &kScanExcludeTemplate,
    &kUpdateTemplate,
    &kBackupTemplate,
    &kSetPasswordTemplate,
    &kValidatePassTemplate,
    &kNonHvTemplate,
    &kNonKdsTemplate,
    &kInventoryTemplate,
    &kTrackHwTemplate,
    &kPasswordTemplate,
    &kCommonPasswordTemplate,
    &kLanmonTemplate,
    &kLdmTemplate,
    &kReportsSettingsTemplate,
    &kOsProtectionTemplate,
    &kSmbTemplate,
    &kInstallTemplate,
    nullptr,
};

}  // namespace

std::span<const DlgTemplate* const> DialogTemplates() {
  return {kTemplates, sizeof kTemplates / sizeof kTemplates[0] - 1};
}

}  // namespace corvane::res
