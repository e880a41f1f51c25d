// Templates of the console password (208, 209) and of the PCs without the
// product (142, 323).
#include "resources/resources.h"

namespace corvane::res {
namespace {

// These style constants are local to this file. kPassword adds ES_PASSWORD to an ordinary bordered
// edit so that typed text is masked.
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kPassword = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Set-password dialog 208 has two masked edits, 1090 and 1142, for the password and its copy. Save
// is the default button, so Enter presses it. The & in "&Save" and "&Cancel" gives the Alt+S and
// Alt+C shortcuts.
const DlgItem kSetPasswordItems[] = {
    {1089, "STATIC", "Enter Password     :", kLabel, 0, 12, 16, 78, 10},
    {1090, "EDIT", "", kPassword, 0, 94, 14, 106, 13},
    {1141, "STATIC", "Confirm Password :", kLabel, 0, 12, 36, 78, 10},
    {1142, "EDIT", "", kPassword, 0, 94, 34, 106, 13},
    {1143, "BUTTON", "Don't ask for password ", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 94, 54, 106, 10},
    {IDOK, "BUTTON", "&Save", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 94, 74, 50, 16},
    {IDCANCEL, "BUTTON", "&Cancel", kPush, 0, 150, 74, 50, 16},
};

// Password prompt 209. OK is the default button; Cancel has no WS_VISIBLE, so it starts hidden.
const DlgItem kValidatePassItems[] = {
    {1144, "STATIC", "Enter Password :", kLabel, 0, 12, 16, 66, 10},
    {1145, "EDIT", "", kPassword, 0, 82, 14, 106, 13},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 136, 36, 50, 16},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 80, 36, 50, 16},
};

// Template 142 has no WS_CAPTION, so it has no title bar. The 14 x 14 "x" button spans 296 to 310,
// which ends flush with the list's right edge at 10 + 300.
const DlgItem kNonHvItems[] = {
    {1029, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 10, 24, 300, 170},
    {1000, "BUTTON", "x", kPush, 0, 296, 4, 14, 14},
};

// Template 323 has no push buttons. The list and the edit both run from 7 to 307 in a 314-wide
// dialog.
const DlgItem kNonKdsItems[] = {
    {1350, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 300, 150},
    {1136, "STATIC", "PCs found on the network that are not added in the console.", kLabel, 0, 7, 162, 300, 10},
    {1351, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 176, 300, 13},
};

}  // namespace

// extern gives the const template external linkage so other files can reach it; the same holds for
// the three templates below.
extern const DlgTemplate kNonHvTemplate;
const DlgTemplate kNonHvTemplate = {
    142, "", WS_POPUP | DS_SETFONT, 0, 0, 320, 202, "MS Shell Dlg", 8, kNonHvItems,
    sizeof kNonHvItems / sizeof kNonHvItems[0]};

extern const DlgTemplate kNonKdsTemplate;
const DlgTemplate kNonKdsTemplate = {
    323, "PCs not added in Dunmark : ", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 314,
    196, "MS Shell Dlg", 8, kNonKdsItems, sizeof kNonKdsItems / sizeof kNonKdsItems[0]};

extern const DlgTemplate kSetPasswordTemplate;
const DlgTemplate kSetPasswordTemplate = {
    208, "Dunmark", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 212, 98,
    "MS Shell Dlg", 8, kSetPasswordItems, sizeof kSetPasswordItems / sizeof kSetPasswordItems[0]};

extern const DlgTemplate kValidatePassTemplate;
const DlgTemplate kValidatePassTemplate = {
    209, "Halvorn Dunmark", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 198, 60,
    "MS Shell Dlg", 8, kValidatePassItems, sizeof kValidatePassItems / sizeof kValidatePassItems[0]};

}  // namespace corvane::res
