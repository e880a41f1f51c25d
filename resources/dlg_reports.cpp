// Templates of the commands dialog (193) and the report viewer (195).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDropOff = kDrop | WS_DISABLED;
constexpr DWORD kEditOff = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_DISABLED;

// Commands (193): check boxes on the left, what each order needs beside
// it. The web-control order's parameter (1394, 1395) sits under its
// command as the process name sits under the process command.
const DlgItem kCommandsItems[] = {
    {1111, "BUTTON", "Corporate Web Control", kCheck, 0, 10, 10, 110, 10},
    {1112, "STATIC", "Command         :", kLabel, 0, 125, 11, 62, 10},
    {1113, "COMBOBOX", "", kDropOff, 0, 190, 8, 110, 60},
    {1394, "STATIC", "Parameter       :", kLabel, 0, 125, 27, 62, 10},
    {1395, "EDIT", "", kEditOff, 0, 190, 24, 110, 13},
    {1116, "BUTTON", "Running Processes", kCheck, 0, 10, 46, 110, 10},
    {1117, "STATIC", "Command          :", kLabel, 0, 125, 47, 62, 10},
    {1118, "COMBOBOX", "", kDropOff, 0, 190, 44, 110, 80},
    {1119, "STATIC", "Process Name   :", kLabel, 0, 125, 63, 62, 10},
    {1120, "EDIT", "", kEditOff, 0, 190, 60, 110, 13},
    {1313, "BUTTON", "Power Off", kCheck, 0, 10, 82, 110, 10},
    {1338, "STATIC", "Type                 :", kLabel, 0, 125, 83, 62, 10},
    {1314, "COMBOBOX", "", kDropOff, 0, 190, 80, 110, 60},
    {1339, "STATIC", "Delay (Sec)       :", kLabel, 0, 125, 99, 62, 10},
    {1315, "COMBOBOX", "", kDropOff, 0, 190, 96, 110, 120},
    {1121, "BUTTON", "Update Now", kCheck, 0, 10, 118, 110, 10},
    {1122, "BUTTON", "Scan Now", kCheck, 0, 10, 134, 110, 10},
    {1383, "BUTTON", "Silent Scan", kCheck | WS_DISABLED, 0, 125, 134, 110, 10},
    {1365, "BUTTON", "Backup Now", kCheck, 0, 10, 150, 110, 10},
    {1366, "BUTTON", "Antivirus", kCheck, 0, 10, 166, 110, 10},
    {1367, "COMBOBOX", "", kDropOff, 0, 125, 164, 60, 60},
    {1380, "STATIC", "For :", SS_LEFT, 0, 190, 167, 20, 10},
    {1379, "COMBOBOX", "", (kDropOff & ~WS_VISIBLE), 0, 212, 164, 88, 80},
    {1388, "BUTTON", "Auto Shares (C$, D$,..) :", kCheck, 0, 10, 184, 110, 10},
    {1390, "COMBOBOX", "", kDropOff, 0, 125, 182, 60, 60},
    {1389, "BUTTON", "Set Update Server          :", kCheck, 0, 10, 200, 110, 10},
    {1391, "COMBOBOX", "", kDropOff, 0, 125, 198, 60, 60},
    {1077, "STATIC", "", kLabel, 0, 10, 218, 200, 10},
    {1133, "STATIC", "", kLabel, 0, 10, 232, 140, 10},
    // The busy picture takes its animation's size (64 px square) from here:
    // beside the status line, above Save and Close, clear of both.
    {1146, "STATIC", "", SS_LEFT, 0, 152, 230, 16, 16},
    {IDOK, "BUTTON", "Save", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 186, 274, 56, 16},
    {IDCANCEL, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 246, 274, 56, 16},
};

// Report viewer (195): the PC and the report type on top with the steps
// between PCs, the report's date or state, the list, and the software
// list's own buttons below it.
const char* const kReportTypes[] = {"Browlog",           "Module Viewer",        "Lanmon",
                                    "Installed Software ", "Application Control", "Hardware Information",
                                    "Data Backup",       "Memory Scan",          "Registry Backup",
                                    nullptr};

constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;

const DlgItem kReportsItems[] = {
    {1125, "STATIC", "PC Name : ", kLabel, 0, 7, 9, 40, 10},
    {1130, "COMBOBOX", "", kDrop, 0, 48, 6, 120, 150},
    {1132, "STATIC", "Report Type :", kLabel, 0, 180, 9, 50, 10},
    {1131, "COMBOBOX", "", kDrop, 0, 232, 6, 110, 150, kReportTypes},
    {1042, "BUTTON", "Prev", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 352, 4, 56, 16},
    {1043, "BUTTON", "Next", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 412, 4, 56, 16},
    {1137, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 7, 24, 160, 150},
    {1122, "STATIC", "", kLabel, 0, 7, 26, 400, 10},
    {1126, "STATIC", "", kLabel, 0, 7, 40, 546, 10},
    {1019, "SysListView32", "", kList | WS_VISIBLE, 0, 7, 54, 546, 246},
    {1128, "SysListView32", "", kList, 0, 7, 54, 100, 50},
    {1129, "SysListView32", "", kList, 0, 7, 54, 100, 50},
    {1138, "BUTTON", "Export", BS_PUSHBUTTON | WS_TABSTOP, 0, 426, 304, 67, 25},
    {1040, "BUTTON", "Refresh", BS_PUSHBUTTON | WS_TABSTOP, 0, 497, 308, 56, 16},
};

}  // namespace

extern const DlgTemplate kReportsTemplate;
const DlgTemplate kReportsTemplate = {
    195, "Reports :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 560, 334, "Verdana", 8, kReportsItems, sizeof kReportsItems / sizeof kReportsItems[0]};

extern const DlgTemplate kCommandsTemplate;
const DlgTemplate kCommandsTemplate = {
    193, "Commands", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 310, 296, "Verdana", 8, kCommandsItems, sizeof kCommandsItems / sizeof kCommandsItems[0]};

}  // namespace corvane::res
