// Templates of the LAN monitor, lock-down mode, report collection, OS
// protection, SMB1 sharing and software installation dialogs.
#include "resources/dlg_settings_common.h"

namespace corvane::res {
namespace {

using namespace settings_dlg;

// This file's own ON/OFF list. Each array sits in its file's unnamed namespace, so it does not
// clash with the one in the other settings file. Index 0 is "ON". It feeds the LAN monitor status
// 1058 and the SMB box 1399, which starts disabled.
const char* const kOnOff[] = {"ON", "OFF", nullptr};
// Extension types for box 1060: "Applications" at 0, "All" at 1, "Custom" at 2. Both the box and
// the extension edit 1062 start disabled.
const char* const kExtensionTypes[] = {"Applications", "All", "Custom", nullptr};
// The order differs from kOnOff: here index 0 is "ONCE", 1 "ON" and 2 "OFF", so index 1 means ON
// here but OFF in kOnOff. All five report boxes (odd ids 1081 to 1089) use this list.
const char* const kReportValues[] = {"ONCE", "ON", "OFF", nullptr};
// Fills mode box 1427, which has CBS_SORT and CBS_DROPDOWN. The items are already in alphabetical
// order, so sorting keeps "Action Mode" at 0 and "Log Only Mode" at 1. A new entry would be placed
// by its text, not by its table position. CBS_DROPDOWN also lets the user type text that matches
// no item, which leaves no item selected.
const char* const kModes[] = {"Action Mode", "Log Only Mode", nullptr};
// Run-as choices for box 1195 of the install dialog: "User" at 0, "SYSTEM" at 1.
const char* const kRunAs[] = {"User", "SYSTEM", nullptr};

// LAN monitor (185).
const DlgItem kLanmonItems[] = {
    {1057, "STATIC", "Status :", kLabel, 0, 10, 12, 80, 10},
    {1058, "COMBOBOX", "", kList, 0, 96, 10, 60, 60, kOnOff},
    {1059, "STATIC", "Extension Type :", kLabel, 0, 10, 30, 80, 10},
    {1060, "COMBOBOX", "", kList | WS_DISABLED, 0, 96, 28, 80, 60, kExtensionTypes},
    {1061, "STATIC", "List Of Extensions :", kLabel, 0, 10, 48, 80, 10},
    {1062, "EDIT", "", kEdit | WS_DISABLED, 0, 96, 46, 144, 13},
    {1063, "STATIC", "Ex : .BAT,.PIF,.CMD", kLabel, 0, 96, 62, 144, 10},
    {1056, "STATIC", "", kLabel, 0, 7, 82, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 98, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 98, 56, 16},
};

// Lock-down mode (349).
const DlgItem kLdmItems[] = {
    {1156, "BUTTON", "Lock Down Mode Settings", BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 236, 62},
    {-1, "STATIC", "#353", SS_BITMAP | WS_VISIBLE, 0, 17, 22, 21, 20},
    {1201, "BUTTON", "Enable Protection", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 47, 24, 120, 10},
    {1202, "BUTTON", "Disable Protection", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 47, 44, 120, 10},
    {1045, "STATIC", "", kLabel, 0, 7, 76, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 92, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 187, 92, 56, 16},
};

// Report collection (189).
const DlgItem kReportsItems[] = {
    {1080, "BUTTON", "Hardware Information", kCheck, 0, 10, 12, 120, 10},
    {1081, "COMBOBOX", "", kList, 0, 140, 10, 60, 60, kReportValues},
    {1082, "BUTTON", "Application Control", kCheck, 0, 10, 30, 120, 10},
    {1083, "COMBOBOX", "", kList, 0, 140, 28, 60, 60, kReportValues},
    {1313, "BUTTON", "Ignore OS Files", kCheck | WS_DISABLED, 0, 26, 46, 110, 10},
    {1084, "BUTTON", "Browser IE Log ", kCheck, 0, 10, 64, 120, 10},
    {1085, "COMBOBOX", "", kList, 0, 140, 62, 60, 60, kReportValues},
    {1086, "BUTTON", "Memory New Modules ", kCheck, 0, 10, 82, 120, 10},
    {1087, "COMBOBOX", "", kList, 0, 140, 80, 60, 60, kReportValues},
    {1088, "BUTTON", "Installed Softwares", kCheck, 0, 10, 100, 120, 10},
    {1089, "COMBOBOX", "", kList, 0, 140, 98, 60, 60, kReportValues},
    {1077, "STATIC", "", kLabel, 0, 7, 120, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 136, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 136, 56, 16},
};

// OS protection (372): the mode list can be typed into and sorts its items.
const DlgItem kOsProtectionItems[] = {
    {1313, "BUTTON", "Enable Protection", kCheck, 0, 10, 10, 150, 10},
    {1314, "BUTTON", "Protect Root Drive ( e.g. C:\\ )", kCheck, 0, 26, 28, 200, 10},
    {1315, "BUTTON", "Protect User Profile Directory", kCheck, 0, 26, 44, 200, 10},
    {1316, "BUTTON", "Protect All Users Profile Directory", kCheck, 0, 26, 60, 200, 10},
    {-1, "STATIC", "Seletct Mode :", kLabel, 0, 10, 80, 60, 10},
    {1427, "COMBOBOX", "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 76, 78, 90, 60, kModes},
    {1136, "STATIC", "Note : Please Disable OS-Protection, Before doing Software or Driver Installation.", kLabel, 0,
     10, 98, 236, 20},
    {1045, "STATIC", "", kLabel, 0, 7, 124, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 140, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 140, 56, 16},
};

// SMB1 sharing (348): one Apply button, no Save or Cancel.
const DlgItem kSmbItems[] = {
    {1400, "STATIC", "Disable SMB to Prevent Against Wannacry Attacks", kLabel, 0, 10, 10, 236, 10},
    {1313, "BUTTON", "SMB 1 (Lan Sharing)", kCheck, 0, 10, 28, 100, 10},
    {1399, "COMBOBOX", "", kList | WS_DISABLED, 0, 120, 26, 60, 60, kOnOff},
    {1398, "STATIC", "SMB comes enable  by default on windows , which users advised to disable immediately.", kLabel,
     0, 10, 46, 236, 20},
    {1403, "STATIC", "Warning :", kLabel, 0, 10, 70, 50, 10},
    {1402, "STATIC", "Windows XP will not be able to access the Shared folders of PC", kLabel, 0, 62, 70, 184, 20},
    {1045, "STATIC", "", kLabel, 0, 7, 96, 236, 10},
    {1396, "BUTTON", "Apply", kButton | WS_GROUP, 0, 187, 112, 56, 16},
};

// Software installation (315).
const DlgItem kInstallItems[] = {
    {1341, "STATIC", "Enter File Path :", kLabel, 0, 10, 12, 70, 10},
    {1342, "EDIT", "", kEdit, 0, 84, 10, 140, 13},
    {1343, "BUTTON", "...", kButton, 0, 228, 10, 16, 13},
    {1192, "STATIC", "Command Line  :", kLabel, 0, 10, 30, 70, 10},
    {1193, "EDIT", "", kEdit, 0, 84, 28, 160, 13},
    {1194, "STATIC", "Run As              :", kLabel, 0, 10, 48, 70, 10},
    {1195, "COMBOBOX", "", kList, 0, 84, 46, 70, 60, kRunAs},
    {1045, "STATIC", "", kLabel, 0, 7, 68, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 84, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 187, 84, 56, 16},
};

}  // namespace

// Each macro line defines an extern const template with the shared style and Verdana 8, and counts
// its items with sizeof. Every dialog here is 250 units wide, and its last button ends at 187 + 56
// = 243, 7 units from the edge. Heights keep the same margin, e.g. the SMB dialog's Apply at y 112
// ends at 128, and 128 + 7 = 135.
CORVANE_SETTINGS_TEMPLATE(kLanmonTemplate, 185, "Lanmon Settings :", 250, 121, kLanmonItems)
CORVANE_SETTINGS_TEMPLATE(kLdmTemplate, 349, "LDM Setting", 250, 115, kLdmItems)
CORVANE_SETTINGS_TEMPLATE(kReportsSettingsTemplate, 189, "Reports Settings :", 250, 159, kReportsItems)
CORVANE_SETTINGS_TEMPLATE(kOsProtectionTemplate, 372, "OS Protection", 250, 163, kOsProtectionItems)
CORVANE_SETTINGS_TEMPLATE(kSmbTemplate, 348, "SMB1 Lan Sharing Settings", 250, 135, kSmbItems)
CORVANE_SETTINGS_TEMPLATE(kInstallTemplate, 315, "Install Software / Run Application :  ", 250, 107, kInstallItems)

}  // namespace corvane::res
