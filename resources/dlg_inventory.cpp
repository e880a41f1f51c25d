// Templates of the client passwords and the inventory: hardware inventory
// (228), hardware tracking (306), login password of one PC (350), common
// user password (369).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kVis = WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX | kVis;
constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | kVis;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kVis;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | kVis;

// Login password of one PC (350): the PC's lines, its users, the new
// password with its show button, a comment and the error line; below the
// skin's title band, which holds the close box.
const DlgItem kPasswordItems[] = {
    {1000, "BUTTON", "X", kPush, 0, 322, 2, 14, 12},
    {1404, "STATIC", "", kLabel, 0, 10, 24, 160, 10},
    {1410, "STATIC", "", kLabel, 0, 10, 36, 160, 10},
    {1411, "STATIC", "", kLabel, 0, 176, 36, 160, 10},
    {1405, "SysListView32", "", kReport | LVS_SINGLESEL, 0, 10, 50, 319, 96},
    {IDC_STATIC, "STATIC", "New Password :", kLabel, 0, 10, 154, 60, 10},
    {1406, "EDIT", "", kEdit | ES_PASSWORD, 0, 74, 152, 120, 13},
    {1409, "BUTTON", "V", kPush, 0, 196, 152, 14, 13},
    {IDC_STATIC, "STATIC", "Comment :", kLabel, 0, 10, 172, 60, 10},
    {1413, "EDIT", "", kEdit, 0, 74, 170, 255, 13},
    {1416, "STATIC", "", kLabel, 0, 10, 188, 319, 10},
    {IDOK, "BUTTON", "Set Password", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 206, 198, 66, 16},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 276, 198, 56, 16},
};

// Common user password (369): the shared user, the PCs that have it, the
// new password and a comment.
const DlgItem kCommonPasswordItems[] = {
    {1422, "BUTTON", "X", kPush, 0, 330, 2, 14, 12},
    {IDC_STATIC, "STATIC", "Select Common User:", kLabel, 0, 10, 26, 80, 10},
    {1399, "COMBOBOX", "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | kVis, 0, 94, 24, 120, 100},
    {1405, "SysListView32", "", kReport, 0, 10, 44, 333, 150},
    {IDC_STATIC, "STATIC", "New Password :", kLabel, 0, 10, 204, 60, 10},
    {1406, "EDIT", "", kEdit | ES_PASSWORD, 0, 74, 202, 120, 13},
    {1396, "BUTTON", "v", kPush, 0, 196, 202, 14, 13},
    {IDC_STATIC, "STATIC", "Comment :", kLabel, 0, 10, 222, 60, 10},
    {1407, "EDIT", "", kEdit, 0, 74, 220, 269, 13},
    {1416, "STATIC", "", kLabel, 0, 10, 238, 333, 10},
    {IDOK, "BUTTON", "Set Password", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 220, 250, 66, 16},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 290, 250, 56, 16},
};

// Hardware tracking (306): the switches, the mail addresses and frequency,
// "Send Now" with the time of the last mail.
const char* const kFrequencies[] = {"Weekly", "15 Days", "Monthly", nullptr};
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kVis;
const DlgItem kTrackHwItems[] = {
    {1313, "BUTTON", "Track Hardware Changes", kCheck, 0, 10, 10, 200, 10},
    {1328, "BUTTON", "Notify changes instantly to mail", kCheck, 0, 22, 24, 200, 10},
    {1319, "BUTTON", "Automatically Send Full Hardware Inventory Report to mail", kCheck, 0, 10, 40, 240, 10},
    {IDC_STATIC, "STATIC", "Mail Id :", kLabel, 0, 22, 58, 40, 10},
    {1322, "EDIT", "", kEdit, 0, 66, 56, 150, 13},
    {IDC_STATIC, "STATIC", "CC      :", kLabel, 0, 22, 76, 40, 10},
    {1324, "EDIT", "", kEdit, 0, 66, 74, 150, 13},
    {1314, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVis, 0, 66, 92, 80, 60, kFrequencies},
    {1325, "BUTTON", "Send Now", kPush, 0, 160, 90, 56, 16},
    {1327, "STATIC", "", kLabel, 0, 22, 112, 200, 10},
    {IDOK, "BUTTON", "Save", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 124, 130, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 186, 130, 56, 16},
};

// Hardware inventory (228): a page sized to the work area at run time,
// where its controls are laid out again; the pie charts are made then too.
// The header holds the page's title and buttons, the group row the filter
// and links; the inventory list with the note band below, or (graph view)
// the four chart quarters with their statistics lists, or the password
// history fill the rest.
const char* const kAllGroupsItem[] = {"All Groups", nullptr};
constexpr DWORD kLink = SS_LEFT | SS_NOTIFY | SS_NOPREFIX | kVis;
const DlgItem kInventoryItems[] = {
    {1230, "STATIC", "Hardware Inventory (Assets):", kLabel, 0, 8, 6, 200, 12},
    {IDCANCEL, "BUTTON", "", BS_OWNERDRAW | kVis, 0, 664, 4, 14, 14},
    {1331, "BUTTON", "Graph", kPush, 0, 400, 4, 50, 14},
    {1332, "BUTTON", "Report", kPush, 0, 454, 4, 50, 14},
    {1342, "BUTTON", "Report", BS_PUSHBUTTON | WS_TABSTOP, 0, 454, 4, 50, 14},
    {1396, "BUTTON", "PWD History", kPush, 0, 508, 4, 56, 14},
    {1329, "BUTTON", "HWI Setting", kPush, 0, 568, 4, 56, 14},
    {1138, "BUTTON", "Export", BS_OWNERDRAW | WS_TABSTOP | kVis, 0, 628, 4, 50, 14},
    {1214, "STATIC", "Group :", kLabel, 0, 8, 26, 30, 10},
    {1215, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVis, 0, 40, 24, 120, 120,
     kAllGroupsItem},
    {1318, "STATIC", "Hardware Change Report", kLink, 0, 180, 26, 100, 10},
    {1313, "BUTTON", "Low disk space notification", BS_AUTOCHECKBOX | WS_TABSTOP | kVis, 0, 300, 25, 130, 12},
    {1412, "STATIC", "FAQs", kLink, 0, 640, 26, 30, 10},
    {1414, "STATIC", "FAQs", kLink, 0, 640, 26, 30, 10},
    {1213, "SysListView32", "", kReport, 0, 8, 42, 664, 330},
    {1405, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 8, 42, 664, 400},
    {1231, "STATIC", "Note   :", kLabel, 0, 8, 378, 30, 10},
    {1316, "STATIC", "", kLabel, 0, 42, 378, 150, 10},
    {1237, "STATIC", "", kLabel, 0, 200, 378, 120, 10},
    {1232, "EDIT", "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kVis,
     0, 8, 390, 600, 40},
    {1233, "BUTTON", "Save", kPush, 0, 616, 390, 56, 14},
    {1333, "BUTTON", "Graph View", BS_PUSHBUTTON, 0, 8, 42, 50, 12},
    {1334, "BUTTON", "Report View", BS_PUSHBUTTON, 0, 60, 42, 50, 12},
    {1335, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER, 0, 180, 56, 150, 150},
    {1337, "BUTTON", "Graph View", BS_PUSHBUTTON, 0, 340, 42, 50, 12},
    {1338, "BUTTON", "Report View", BS_PUSHBUTTON, 0, 392, 42, 50, 12},
    {1336, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER, 0, 512, 56, 150, 150},
    {1341, "BUTTON", "Graph View", BS_PUSHBUTTON, 0, 8, 230, 50, 12},
    {1343, "BUTTON", "Report View", BS_PUSHBUTTON, 0, 60, 230, 50, 12},
    {1339, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER, 0, 180, 244, 150, 150},
    {1344, "BUTTON", "Graph View", BS_PUSHBUTTON, 0, 340, 230, 50, 12},
    {1345, "BUTTON", "Report View", BS_PUSHBUTTON, 0, 392, 230, 50, 12},
    {1340, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER, 0, 512, 244, 150, 150},
};

}  // namespace

extern const DlgTemplate kInventoryTemplate;
const DlgTemplate kInventoryTemplate = {
    228, "Hardware Inventory (Assets):", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0,
    680, 440, "Verdana", 8, kInventoryItems, sizeof kInventoryItems / sizeof kInventoryItems[0]};

extern const DlgTemplate kTrackHwTemplate;
const DlgTemplate kTrackHwTemplate = {
    306, "Track Hardware Changes :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 256, 152, "Verdana", 8, kTrackHwItems, sizeof kTrackHwItems / sizeof kTrackHwItems[0]};

extern const DlgTemplate kPasswordTemplate;
const DlgTemplate kPasswordTemplate = {
    350, "Password Management", WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 339, 220, "Verdana", 8, kPasswordItems, sizeof kPasswordItems / sizeof kPasswordItems[0]};

extern const DlgTemplate kCommonPasswordTemplate;
const DlgTemplate kCommonPasswordTemplate = {
    369, "Common User Password", WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 350, 272, "Verdana", 8, kCommonPasswordItems,
    sizeof kCommonPasswordItems / sizeof kCommonPasswordItems[0]};

}  // namespace corvane::res
