// Templates of the console password (208, 209).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kPassword = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const DlgItem kSetPasswordItems[] = {
    {1089, "STATIC", "Enter Password     :", kLabel, 0, 12, 16, 70, 10},
    {1090, "EDIT", "", kPassword, 0, 86, 14, 110, 13},
    {1141, "STATIC", "Confirm Password :", kLabel, 0, 12, 36, 70, 10},
    {1142, "EDIT", "", kPassword, 0, 86, 34, 110, 13},
    {1143, "BUTTON", "Don't ask for password ", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 86, 54, 110, 10},
    {IDOK, "BUTTON", "&Save", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 86, 74, 50, 16},
    {IDCANCEL, "BUTTON", "&Cancel", kPush, 0, 146, 74, 50, 16},
};

const DlgItem kValidatePassItems[] = {
    {1144, "STATIC", "Enter Password :", kLabel, 0, 12, 16, 60, 10},
    {1145, "EDIT", "", kPassword, 0, 76, 14, 110, 13},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 136, 36, 50, 16},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 80, 36, 50, 16},
};

}  // namespace

extern const DlgTemplate kSetPasswordTemplate;
const DlgTemplate kSetPasswordTemplate = {
    208, "Dunmark", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 210, 98,
    "MS Shell Dlg", 8, kSetPasswordItems, sizeof kSetPasswordItems / sizeof kSetPasswordItems[0]};

extern const DlgTemplate kValidatePassTemplate;
const DlgTemplate kValidatePassTemplate = {
    209, "Halvorn Dunmark", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 198, 60,
    "MS Shell Dlg", 8, kValidatePassItems, sizeof kValidatePassItems / sizeof kValidatePassItems[0]};

}  // namespace corvane::res
