// Templates of the scan, shield, update, device control, web shield and
// data backup settings dialogs, and of the scan exclusion editor.
#include "resources/dlg_settings_common.h"

namespace corvane::res {
namespace {

using namespace settings_dlg;

// Initial items of the drop-down lists.
#define CORVANE_NUMBERS_00_TO_23                                                                                  \
  "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17", "18", \
      "19", "20", "21", "22", "23"
// Each list below is an array of C strings, and the trailing nullptr marks its end, since DlgItem
// holds no count for it. kList has no CBS_SORT, so a box keeps table order and a selected index
// maps straight back to a position here: in this list index 0 is "ON" and 1 is "OFF". One array
// can feed several boxes, as this one does for the shield, scan and update status lists.
const char* const kOnOff[] = {"ON", "OFF", nullptr};
// Shared by the Optimize (1055) and Privacy Control (1058) lists of the shield dialog. Index 0 is
// "ONCE", so "15 DAYS" sits at index 2. The values are text, so any day count has to be read from
// the string or mapped from the index.
const char* const kPeriods[] = {"ONCE", "7 DAYS", "15 DAYS", nullptr};
// Fills list 1135, which starts disabled in the shield template; index 0 is "SET" and 1 is
// "REMOVE".
const char* const kPasswordActions[] = {"SET", "REMOVE", nullptr};
// Used by both device-control boxes (1032, 1033) and by the hidden boxes with the same ids in the
// shield dialog, so one index means the same level in each: 0 "Disable", 1 "Read Write", 2 "Read
// Only".
const char* const kAccessLevels[] = {"Disable", "Read Write", "Read Only", nullptr};
// Report interval choices for list 1280 of the web shield dialog, held as text: choosing "30"
// gives index 1, and the number itself has to be parsed from the item string.
const char* const kIntervals[] = {"15", "30", "60", nullptr};
// Scan schedule types for list 1068, which starts disabled like the other schedule lists; index 0
// is "Daily" and 2 is "Weekly".
const char* const kScanTypes[] = {"Daily", "Alternate Day", "Weekly", nullptr};
// Starts at "01" and has no "00", so the index is the hour minus one: 7 o'clock is index 6 and 12
// is index 11. Used by the scan time box 1070 and the update time box 1109, each placed beside an
// AM/PM box.
const char* const kHours12[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", nullptr};
// Twenty-four entries from "00" to "23", so the index equals the hour, e.g. 18 at index 18. It
// fills update box 1104, which has the same place and size (90, 176, 32 x 90) as the 12-hour box
// 1109 but lacks WS_VISIBLE, so it starts hidden while 1109 shows.
const char* const kHours24[] = {CORVANE_NUMBERS_00_TO_23, nullptr};
// Reuses the 00 to 23 macro and appends 24 to 59, giving 60 entries in order, so the index equals
// the minute: "45" is at index 45. The macro is undefined right after this table, so it cannot be
// used further down.
const char* const kMinutes[] = {CORVANE_NUMBERS_00_TO_23, "24", "25", "26", "27", "28", "29", "30", "31", "32", "33",
                                "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47",
                                "48", "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", nullptr};
#undef CORVANE_NUMBERS_00_TO_23
// Index 0 is "AM" and 1 is "PM"; fills the boxes 1072 and 1108 that follow the 12-hour lists.
const char* const kMarkers[] = {"AM", "PM", nullptr};
// Seven days starting from Sunday, so Sunday is index 0 and Saturday index 6; fills day box 1081
// of the scan schedule.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", nullptr};
// Update source for box 1084: "Internet" at index 0, "LAN" at 1.
const char* const kSources[] = {"Internet", "LAN", nullptr};
// Proxy modes for box 1086: "Direct" 0, "Auto" 1, "Manual" 2. The user name, password, IP address
// and port fields beneath it all start disabled as well.
const char* const kProxies[] = {"Direct", "Auto", "Manual", nullptr};
// Choices of box 1096 beside "Scan Memory After Update"; index 0 is "Yes".
const char* const kYesNo[] = {"Yes", "No", nullptr};
// Index 0 "Daily", 1 "Interval"; fills box 1102 of the update schedule group.
const char* const kUpdateTypes[] = {"Daily", "Interval", nullptr};
// Day counts for box 1225 of the backup dialog, eight entries from "7" to "180". The box does not
// sort them, so "30" stays at index 2.
const char* const kBackupDays[] = {"7", "15", "30", "60", "90", "120", "150", "180", nullptr};

// Web shield (219).
const DlgItem kWebShieldItems[] = {
    {1196, "BUTTON", "Enable Web Shield", kCheck, 0, 12, 10, 150, 10},
    {1197, "BUTTON", "Web Scanning For Viruses", kCheck, 0, 28, 28, 150, 10},
    {1198, "BUTTON", "Block Dangerous Sites", kCheck, 0, 28, 44, 150, 10},
    {1199, "BUTTON", "Enable Anti Phishing", kCheck, 0, 28, 60, 150, 10},
    {1200, "BUTTON", "Enable Log", kCheck, 0, 28, 76, 150, 10},
    {1201, "BUTTON", "Enable Traffic Monitoring", kCheck, 0, 28, 92, 150, 10},
    {1294, "STATIC", "Report Interval :", kLabel, 0, 44, 110, 70, 10},
    {1280, "COMBOBOX", "", kList, 0, 118, 108, 50, 60, kIntervals},
    {1202, "BUTTON", "Addware-gen", kCheck, 0, 28, 128, 150, 10},
    {1045, "STATIC", "", kLabel, 0, 7, 148, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 164, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 164, 56, 16},
};

// Device control (339); no icon of its own.
const DlgItem kDeviceControlItems[] = {
    {1386, "STATIC", "#344", SS_BITMAP | WS_VISIBLE, 0, 10, 10, 21, 20},
    {1046, "BUTTON", "USB Removable Drives :", kCheck, 0, 36, 15, 104, 10},
    {1032, "COMBOBOX", "", kList, 0, 140, 13, 90, 60, kAccessLevels},
    {1387, "STATIC", "#345", SS_BITMAP | WS_VISIBLE, 0, 10, 38, 21, 20},
    {1313, "BUTTON", "Mobile Devices              :", kCheck, 0, 36, 43, 104, 10},
    {1033, "COMBOBOX", "", kList, 0, 140, 41, 90, 60, kAccessLevels},
    {1136, "STATIC", "(Setting will reflect after restart of client PC)", kLabel, 0, 36, 66, 200, 10},
    {1045, "STATIC", "", kLabel, 0, 7, 86, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 102, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 102, 56, 16},
};

// Shield settings (183). The device controls at the bottom stay hidden:
// device control has a dialog of its own.
const DlgItem kShieldItems[] = {
    {1048, "BUTTON", "Application Control Service :", kCheck, 0, 10, 12, 140, 10},
    {1049, "COMBOBOX", "", kList, 0, 160, 10, 80, 60, kOnOff},
    {1050, "BUTTON", "Online Protection / Shield Service :", kCheck, 0, 10, 30, 140, 10},
    {1051, "COMBOBOX", "", kList, 0, 160, 28, 80, 60, kOnOff},
    {1052, "BUTTON", "Shield Password :", kCheck, 0, 10, 48, 140, 10},
    {1135, "COMBOBOX", "", kList | WS_DISABLED, 0, 160, 46, 80, 60, kPasswordActions},
    {1089, "STATIC", "Password :", kLabel, 0, 26, 66, 60, 10},
    {1053, "EDIT", "", kEdit | ES_PASSWORD, 0, 160, 64, 80, 13},
    {1054, "BUTTON", "Optimize :", kCheck, 0, 10, 84, 140, 10},
    {1055, "COMBOBOX", "", kList, 0, 160, 82, 80, 60, kPeriods},
    {1392, "BUTTON", "Privacy Control && Cache Cleaner :  ", kCheck, 0, 10, 102, 140, 10},
    {1058, "COMBOBOX", "", kList, 0, 160, 100, 80, 60, kPeriods},
    {1056, "BUTTON", "Send Web Reports :", kCheck, 0, 10, 120, 140, 10},
    {1057, "COMBOBOX", "", kList | WS_DISABLED, 0, 160, 118, 80, 60, kOnOff},
    {1046, "BUTTON", "USB Removable Drives :", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 140, 140, 10},
    {1032, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 160, 138, 80, 60, kAccessLevels},
    {1313, "BUTTON", "Mobile Devices :", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 156, 140, 10},
    {1033, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 160, 154, 80, 60, kAccessLevels},
    {1136, "STATIC", "(Setting will reflect after restart of client PC)", SS_LEFT, 0, 10, 170, 200, 10},
    {1045, "STATIC", "", kLabel, 0, 7, 142, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 158, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 187, 158, 56, 16},
};

// Scan settings (187); the schedule and option lists start disabled, the
// extension list hidden, the counters disabled until their box is ticked.
constexpr DWORD kOff = WS_DISABLED;
// Style of the four exclusion counters (1370, 1372, 1374, 1376), which start as "00". SS_NOTIFY
// lets a static send STN_CLICKED to the dialog, but a disabled window gets no mouse input, so the
// counters report clicks only once they are enabled.
constexpr DWORD kCounter = SS_LEFT | SS_NOTIFY | WS_VISIBLE | WS_DISABLED;
// Table order is also tab and z order. WS_GROUP on the first radio 1074 opens the radio group and
// WS_GROUP on 1313 closes it, so the arrow keys move only among 1074 to 1076. The extension items
// 1061, 1078 and 1079 lack WS_VISIBLE and start hidden. Layout keeps a 7-unit margin: Close spans
// 207 to 263, and so does the status line from 7, in a 270-wide dialog.
const DlgItem kScanItems[] = {
    {1064, "BUTTON", "Scan Schedule :", kCheck, 0, 10, 10, 80, 10},
    {1065, "STATIC", "Status :", kLabel, 0, 26, 28, 40, 10},
    {1066, "COMBOBOX", "", kList | kOff, 0, 70, 26, 50, 60, kOnOff},
    {1383, "BUTTON", "Silent Scan", kCheck | kOff, 0, 140, 28, 80, 10},
    {1067, "STATIC", "Type :", kLabel, 0, 26, 46, 40, 10},
    {1068, "COMBOBOX", "", kList | kOff, 0, 70, 44, 70, 60, kScanTypes},
    {1069, "STATIC", "Time :", kLabel, 0, 26, 64, 40, 10},
    {1070, "COMBOBOX", "", kList | kOff, 0, 70, 62, 32, 90, kHours12},
    {1071, "COMBOBOX", "", kList | kOff, 0, 106, 62, 32, 90, kMinutes},
    {1072, "COMBOBOX", "", kList | kOff, 0, 142, 62, 32, 60, kMarkers},
    {1080, "STATIC", "Day :", kLabel, 0, 26, 82, 40, 10},
    {1081, "COMBOBOX", "", kList | kOff, 0, 70, 80, 70, 90, kDays},
    {1073, "BUTTON", "Scan Options :", kCheck, 0, 10, 102, 80, 10},
    {1074, "BUTTON", "Executable Files", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE | kOff, 0, 26, 118, 80, 10},
    {1075, "BUTTON", "All Files", BS_AUTORADIOBUTTON | WS_VISIBLE | kOff, 0, 110, 118, 60, 10},
    {1076, "BUTTON", "User Specified Extensions", BS_AUTORADIOBUTTON | WS_VISIBLE | kOff, 0, 26, 132, 120, 10},
    {1061, "STATIC", "List Of Extension :", SS_LEFT, 0, 26, 148, 70, 10},
    {1078, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 100, 146, 90, 13},
    {1079, "STATIC", "Eg.(.BAT.PIF.CMD)", SS_LEFT, 0, 194, 148, 70, 10},
    {1313, "BUTTON", "Online Shield :", kCheck | WS_GROUP, 0, 10, 168, 80, 10},
    {1369, "STATIC", "Exclude Files      :", kLabel, 0, 26, 184, 70, 10},
    {1370, "STATIC", "00", kCounter, 0, 100, 184, 20, 10},
    {1371, "STATIC", "Exclude Folders :", kLabel, 0, 130, 184, 70, 10},
    {1372, "STATIC", "00", kCounter, 0, 204, 184, 20, 10},
    {1314, "BUTTON", "Scanner         :", kCheck, 0, 10, 202, 80, 10},
    {1373, "STATIC", "Exclude Files      :", kLabel, 0, 26, 218, 70, 10},
    {1374, "STATIC", "00", kCounter, 0, 100, 218, 20, 10},
    {1375, "STATIC", "Exclude Folders :", kLabel, 0, 130, 218, 70, 10},
    {1376, "STATIC", "00", kCounter, 0, 204, 218, 20, 10},
    {1077, "STATIC", "", kLabel, 0, 7, 238, 256, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 145, 254, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 207, 254, 56, 16},
};

// Scan exclusion editor (334); its title is the list's.
const DlgItem kScanExcludeItems[] = {
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_DISABLED, 0, 0, 0, 10, 8},
    {1371, "STATIC", "Enter/Paste Path :", kLabel, 0, 10, 12, 70, 10},
    {1342, "EDIT", "", kEdit, 0, 82, 10, 180, 13},
    {1343, "BUTTON", "...", kButton, 0, 266, 9, 20, 15},
    {1374, "BUTTON", "Add", kButton, 0, 290, 9, 56, 16},
    {1375, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 336,
     150},
    {1376, "STATIC", "Count : 0", kLabel, 0, 10, 186, 80, 10},
    {1377, "BUTTON", "Remove", kButton, 0, 290, 184, 56, 16},
    {1136, "STATIC", "Note: You can copy path from client's \"Directory Browser\".", kLabel, 0, 10, 208, 240, 10},
    {1378, "BUTTON", "Save", kButton, 0, 228, 224, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 290, 224, 56, 16},
};

// Update settings (191); every group starts disabled until its box is
// ticked, the interval hours hidden until "Interval" is chosen.
const DlgItem kUpdateItems[] = {
    {1082, "BUTTON", "Update Setting", kCheck, 0, 10, 10, 100, 10},
    {1083, "STATIC", "Update From :", kLabel, 0, 26, 28, 60, 10},
    {1084, "COMBOBOX", "", kList | kOff, 0, 90, 26, 70, 60, kSources},
    {1085, "STATIC", "Proxy Server :", kLabel, 0, 26, 46, 60, 10},
    {1086, "COMBOBOX", "", kList | kOff, 0, 90, 44, 70, 60, kProxies},
    {1087, "STATIC", "User Name :", kLabel, 0, 26, 64, 60, 10},
    {1088, "EDIT", "", kEdit | kOff, 0, 90, 62, 70, 13},
    {1089, "STATIC", "Password :", kLabel, 0, 170, 64, 45, 10},
    {1090, "EDIT", "", kEdit | ES_PASSWORD | kOff, 0, 216, 62, 70, 13},
    {1091, "STATIC", "IP Address :", kLabel, 0, 26, 82, 60, 10},
    {1092, "SysIPAddress32", "", WS_TABSTOP | WS_VISIBLE | kOff, 0, 90, 80, 80, 13},
    {1093, "STATIC", "Port :", kLabel, 0, 180, 82, 30, 10},
    {1094, "EDIT", "", kEdit | ES_NUMBER | kOff, 0, 216, 80, 40, 13},
    {1106, "STATIC", "Network Path :", kLabel, 0, 26, 100, 60, 10},
    {1107, "EDIT", "", kEdit | kOff, 0, 90, 98, 196, 13},
    {1095, "BUTTON", "Scan Memory After Update", kCheck, 0, 10, 122, 122, 10},
    {1096, "COMBOBOX", "", kList | kOff, 0, 136, 120, 50, 60, kYesNo},
    {1098, "BUTTON", "Update Schedule Setting", kCheck, 0, 10, 142, 110, 10},
    {1099, "STATIC", "Status :", kLabel, 0, 26, 160, 60, 10},
    {1100, "COMBOBOX", "", kList | kOff, 0, 90, 158, 50, 60, kOnOff},
    {1101, "STATIC", "Type :", kLabel, 0, 150, 160, 30, 10},
    {1102, "COMBOBOX", "", kList | kOff, 0, 184, 158, 60, 60, kUpdateTypes},
    {1103, "STATIC", "Time :", kLabel, 0, 26, 178, 60, 10},
    {1109, "COMBOBOX", "", kList | kOff, 0, 90, 176, 32, 90, kHours12},
    {1104, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kOff, 0, 90, 176, 32, 90, kHours24},
    {1105, "COMBOBOX", "", kList | kOff, 0, 126, 176, 32, 90, kMinutes},
    {1108, "COMBOBOX", "", kList | kOff, 0, 162, 176, 32, 60, kMarkers},
    {1077, "STATIC", "", kLabel, 0, 7, 198, 280, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 169, 214, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 231, 214, 56, 16},
};

// Data backup settings (236).
const DlgItem kBackupItems[] = {
    {1156, "BUTTON", "File Extensions To Take Backup :", BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 236, 112},
    {1218, "SysListView32", "",
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 15,
     20, 100, 92},
    {1219, "EDIT", "", kEdit, 0, 125, 20, 60, 13},
    {1220, "BUTTON", "Add", kButton, 0, 125, 40, 56, 16},
    {1221, "BUTTON", "Remove", kButton, 0, 125, 60, 56, 16},
    {1227, "BUTTON", "Default", kButton, 0, 125, 80, 56, 16},
    {1222, "STATIC", "Maximum File Size Allowed (MB) :", kLabel, 0, 10, 128, 130, 10},
    {1223, "EDIT", "", kEdit, 0, 145, 126, 50, 13},
    {1224, "STATIC", "Files Modified Within (Days)      :", kLabel, 0, 10, 146, 130, 10},
    {1225, "COMBOBOX", "", kList, 0, 145, 144, 50, 90, kBackupDays},
    {1226, "BUTTON", "Auto Backup", kCheck, 0, 10, 164, 100, 10},
    {1045, "STATIC", "", kLabel, 0, 7, 180, 236, 10},
    {IDOK, "BUTTON", "Save", kButton | WS_GROUP, 0, 125, 196, 56, 16},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 187, 196, 56, 16},
};

}  // namespace

// Each line expands to an extern declaration and a definition. The extern is needed because a
// const object at namespace scope otherwise has internal linkage and other files could not reach
// it. The item count comes from sizeof, so adding a row to a table needs no other change. Heights
// leave 7 units below the buttons: web shield Save ends at 164 + 16 = 180, and 180 + 7 = 187.
CORVANE_SETTINGS_TEMPLATE(kWebShieldTemplate, 219, "Web Shield Setting:", 250, 187, kWebShieldItems)
CORVANE_SETTINGS_TEMPLATE(kDeviceControlTemplate, 339, "Device Control", 250, 125, kDeviceControlItems)
CORVANE_SETTINGS_TEMPLATE(kShieldTemplate, 183, "Shield Settings :", 250, 181, kShieldItems)
CORVANE_SETTINGS_TEMPLATE(kScanTemplate, 187, "Scan Settings :", 270, 277, kScanItems)
CORVANE_SETTINGS_TEMPLATE(kScanExcludeTemplate, 334, "Scan Exclusions", 356, 247, kScanExcludeItems)
CORVANE_SETTINGS_TEMPLATE(kUpdateTemplate, 191, "Update Settings :", 294, 237, kUpdateItems)
CORVANE_SETTINGS_TEMPLATE(kBackupTemplate, 236, "Backup Setting :", 250, 219, kBackupItems)

}  // namespace corvane::res
