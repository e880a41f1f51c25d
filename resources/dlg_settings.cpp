// Templates of the settings dialogs.
#include "resources/resources.h"

namespace corvane::res {
namespace {

// Advertise blocker (220). The check box 1203 is kept hidden and disabled
// at the top left; Save and Cancel are hover buttons sized by their strips.
const DlgItem kAddBlockItems[] = {
    {1203, "BUTTON", "Advertise Blocker Setting", BS_AUTOCHECKBOX | WS_DISABLED | WS_TABSTOP, 0, 0, 0, 10, 8},
    {1156, "BUTTON", "Advertise Blocker Setting", BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 236, 82},
    {1204, "STATIC", "Blocks the advertise rendered in the web pages", SS_LEFT | WS_VISIBLE, 0, 17, 22, 216, 10},
    {1201, "BUTTON", "Enable Protection", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 27, 42, 120, 10},
    {1202, "BUTTON", "Disable Protection", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 27, 60, 120, 10},
    {1045, "STATIC", "", SS_LEFT | WS_VISIBLE, 0, 7, 96, 236, 10},
    {IDOK, "BUTTON", "Save", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 125, 112, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 187, 112, 56, 16},
};

}  // namespace

extern const DlgTemplate kAddBlockTemplate;
const DlgTemplate kAddBlockTemplate = {
    220, "Advertise Blocker :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 250, 135, "Verdana", 8, kAddBlockItems, sizeof kAddBlockItems / sizeof kAddBlockItems[0]};

}  // namespace corvane::res
