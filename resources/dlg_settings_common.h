// What the settings dialogs' templates share: the dialog style, the control
// styles they use and the way a template is defined from its item table.
#pragma once

#include "resources/resources.h"

namespace corvane::res::settings_dlg {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

}  // namespace corvane::res::settings_dlg

// Defines template `name` (id, caption, size in dialog units) over an item
// table, in Verdana 8 as every settings dialog.
#define CORVANE_SETTINGS_TEMPLATE(name, id, caption, cx, cy, items)                                      \
  extern const DlgTemplate name;                                                                     \
  const DlgTemplate name = {id, caption, settings_dlg::kDialogStyle, 0, 0, cx, cy, "Verdana", 8, items, \
                            sizeof items / sizeof items[0]};
