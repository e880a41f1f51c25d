// Dialog templates held as data, as a resource script would hold them.
// Positions and sizes are in dialog units; the dialog's font gives the
// conversion: the base unit is avgCharWidth x charHeight of the font, 6 x 13
// pixels for an 8-point font on the original, scaled linearly with the point
// size. The faces of the templates are absent on the host and the fallback
// we draw with is wider, so the width unit is measured on the font we draw
// with, as Windows measures the dialog's own font: every text then keeps the
// room the original gave it.
#pragma once

#include "platform/types.h"
#include "ui/types.h"
#include "ui/wnd.h"

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Buttons
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_BITMAP 0x00000080L
#define BS_ICON 0x00000040L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002

// Statics
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L

// Edits
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

// Combo boxes
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_STANDARD 0x00A00003L

// List views
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Progress, tabs, trees, date pickers
#define PBS_SMOOTH 0x01
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_TIMEFORMAT 0x0009

struct DlgItem {
  int id;
  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", "ComboBoxEx32", "SysListView32",
  // "SysIPAddress32", "msctls_progress32", "SysTabControl32",
  // "SysDateTimePick32", "SysTreeView32", "LISTBOX"
  const char* className;
  const char* text;  // for SS_BITMAP statics: "#<bitmap id>" or empty
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  // Initial items of a combo box or list box (the resource script's
  // initialisation data), ended by nullptr; added as AddString would, so a
  // sorted control sorts them. NULL: none.
  const char* const* initItems = nullptr;
};

struct DlgTemplate {
  int id;
  const char* caption;
  DWORD style;
  short x, y, cx, cy;  // dialog units
  const char* fontFace;
  int pointSize;
  const DlgItem* items;
  int count;
};

namespace corvane::ui {
// Later registrations of the same id replace earlier ones.
void RegisterDialogTemplate(const DlgTemplate* tmpl);
const DlgTemplate* FindDialogTemplate(int id);

// Dialog-unit base of a template's font, in pixels.
CSize DialogBaseUnits(const char* fontFace, int pointSize);
// Dialog units to pixels (MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8)).
CRect DialogUnitsToPixels(const CRect& dlu, const char* fontFace, int pointSize);
}  // namespace corvane::ui

namespace corvane::res {
// Registers every dialog template of the program (resources library).
void InstallResources();
}  // namespace corvane::res
