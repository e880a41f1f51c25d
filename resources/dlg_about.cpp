// Template of the About box (100).
#include "resources/resources.h"

namespace corvane::res {
namespace {

// The about box holds the icon resource #128, two text lines and the OK button with id 1.
// Positions and sizes are in dialog units.
const DlgItem kAboutItems[] = {
    {-1, "STATIC", "#128", SS_ICON | WS_VISIBLE, 0, 11, 14, 21, 20},
    {-1, "STATIC", "Halvorn Dunmark", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, 42, 14, 140, 8},
    {-1, "STATIC", "Administration console of Halvorn Antivirus", SS_LEFT | WS_VISIBLE, 0, 42, 26, 170, 8},
    {1, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 178, 42, 50, 14},
};

}  // namespace

// A namespace-scope const has internal linkage by default, so this declaration makes the template
// visible to other files.
extern const DlgTemplate kAboutTemplate;
const DlgTemplate kAboutTemplate = {
    100, "About Halvorn Dunmark", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    0, 0, 235, 62, "MS Shell Dlg", 8, kAboutItems, sizeof kAboutItems / sizeof kAboutItems[0]};

}  // namespace corvane::res
