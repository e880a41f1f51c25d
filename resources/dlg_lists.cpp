// Templates of the client-list tools.
#include "resources/resources.h"

namespace corvane::res {
namespace {

// Set group (213): assign the checked or pasted PCs to a group, create a
// group, delete one. The three buttons are hover buttons drawn from strips.
const DlgItem kSetGroupItems[] = {
    {1156, "BUTTON", "Assign Group to selected PCs :", BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 246, 100},
    {1157, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 17, 21, 150, 100},
    {1158, "BUTTON", "Assign", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 180, 20, 60, 14},
    {1166, "BUTTON", "Add Multiple Keys :", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 17, 40, 100, 10},
    {1167, "EDIT", "",
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0,
     17, 53, 223, 47},
    {1159, "BUTTON", "Create New Group :", BS_GROUPBOX | WS_VISIBLE, 0, 7, 113, 246, 38},
    {1160, "STATIC", "Enter Group Name : ", SS_LEFT | WS_VISIBLE, 0, 17, 129, 72, 10},
    {1161, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 90, 127, 82, 13},
    {1162, "BUTTON", "Create", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 180, 126, 60, 14},
    {1163, "BUTTON", "Delete Group :", BS_GROUPBOX | WS_VISIBLE, 0, 7, 157, 246, 36},
    {1164, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 17, 172, 150, 100},
    {1165, "BUTTON", "Delete", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 180, 171, 60, 14},
};

}  // namespace

extern const DlgTemplate kSetGroupTemplate;
const DlgTemplate kSetGroupTemplate = {
    213, "Set Group :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 260, 200, "Verdana", 8, kSetGroupItems, sizeof kSetGroupItems / sizeof kSetGroupItems[0]};

}  // namespace corvane::res
