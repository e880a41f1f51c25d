// Templates of the client passwords and the inventory: hardware tracking
// (306), login password of one PC (350), common user password (369).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kVis = WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX | kVis;
constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | kVis;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kVis;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | kVis;

// Login password of one PC (350): the PC's lines, its users, the new
// password with its show button, a comment and the error line.
const DlgItem kPasswordItems[] = {
    {1000, "BUTTON", "X", kPush, 0, 322, 2, 14, 12},
    {1404, "STATIC", "", kLabel, 0, 10, 18, 160, 10},
    {1410, "STATIC", "", kLabel, 0, 10, 30, 160, 10},
    {1411, "STATIC", "", kLabel, 0, 176, 30, 160, 10},
    {1405, "SysListView32", "", kReport | LVS_SINGLESEL, 0, 10, 44, 319, 96},
    {IDC_STATIC, "STATIC", "New Password :", kLabel, 0, 10, 148, 60, 10},
    {1406, "EDIT", "", kEdit | ES_PASSWORD, 0, 74, 146, 120, 13},
    {1409, "BUTTON", "V", kPush, 0, 196, 146, 14, 13},
    {IDC_STATIC, "STATIC", "Comment :", kLabel, 0, 10, 166, 60, 10},
    {1413, "EDIT", "", kEdit, 0, 74, 164, 255, 13},
    {1416, "STATIC", "", kLabel, 0, 10, 182, 319, 10},
    {IDOK, "BUTTON", "Set Password", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 214, 194, 60, 14},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 279, 194, 50, 14},
};

// Common user password (369): the shared user, the PCs that have it, the
// new password and a comment.
const DlgItem kCommonPasswordItems[] = {
    {1422, "BUTTON", "X", kPush, 0, 330, 2, 14, 12},
    {IDC_STATIC, "STATIC", "Select Common User:", kLabel, 0, 10, 20, 80, 10},
    {1399, "COMBOBOX", "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | kVis, 0, 94, 18, 120, 100},
    {1405, "SysListView32", "", kReport, 0, 10, 38, 333, 150},
    {IDC_STATIC, "STATIC", "New Password :", kLabel, 0, 10, 198, 60, 10},
    {1406, "EDIT", "", kEdit | ES_PASSWORD, 0, 74, 196, 120, 13},
    {1396, "BUTTON", "v", kPush, 0, 196, 196, 14, 13},
    {IDC_STATIC, "STATIC", "Comment :", kLabel, 0, 10, 216, 60, 10},
    {1407, "EDIT", "", kEdit, 0, 74, 214, 269, 13},
    {1416, "STATIC", "", kLabel, 0, 10, 232, 333, 10},
    {IDOK, "BUTTON", "Set Password", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 228, 246, 60, 14},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 293, 246, 50, 14},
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
    {1325, "BUTTON", "Send Now", kPush, 0, 152, 92, 64, 14},
    {1327, "STATIC", "", kLabel, 0, 22, 112, 200, 10},
    {IDOK, "BUTTON", "Save", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 140, 130, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 0, 196, 130, 50, 14},
};

}  // namespace

extern const DlgTemplate kTrackHwTemplate;
const DlgTemplate kTrackHwTemplate = {
    306, "Track Hardware Changes :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 256, 152, "Verdana", 8, kTrackHwItems, sizeof kTrackHwItems / sizeof kTrackHwItems[0]};

extern const DlgTemplate kPasswordTemplate;
const DlgTemplate kPasswordTemplate = {
    350, "Password Management", WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 339, 214, "Verdana", 8, kPasswordItems, sizeof kPasswordItems / sizeof kPasswordItems[0]};

extern const DlgTemplate kCommonPasswordTemplate;
const DlgTemplate kCommonPasswordTemplate = {
    369, "Common User Password", WS_POPUP | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 350, 266, "Verdana", 8, kCommonPasswordItems,
    sizeof kCommonPasswordItems / sizeof kCommonPasswordItems[0]};

}  // namespace corvane::res
