// Acting on controls as a user would, for tests. Mouse and key events enter
// at the top-level window at a point, through the window system's way in,
// so Qt applies modality (a window disabled by a modal run takes nothing),
// routes a click to what lies under the point and moves the focus as for a
// person; a click activates its window first, as a window manager does. A
// window that is not shown takes no input: the calls then return FALSE.
#pragma once

#include "ui/filedlg.h"
#include "ui/listctrl.h"
#include "ui/menu.h"
#include "ui/wnd.h"

namespace corvane::ui::test {
// Clicks the control id of dlg (button, check box, radio, SS_NOTIFY static).
// FALSE when no such control, or it is hidden or disabled.
bool Click(CWnd* dlg, int id);
// Picks item index of a combo box as the user does from the drop-down.
bool SelectComboItem(CWnd* dlg, int id, int index);
// Types text key by key into an edit (or the first field of an address
// control), replacing its selection or else after its text (as after a
// click past the end): one EN_CHANGE per character. "\b" is Backspace, a
// line break is Enter.
bool TypeText(CWnd* dlg, int id, const char* text);
// Types into the four fields of an IP address control, one text per field
// separated by dots ("127.0..1" leaves the third field blank): each field
// is clicked, emptied and typed into.
bool TypeIpAddress(CWnd* dlg, int id, const char* fields);
// Presses a key (VK_RETURN, VK_ESCAPE, VK_F11, VK_APPS, ...) in dlg with the
// focus on control focusId (0: wherever the focus is in dlg's window).
bool PressKey(CWnd* dlg, UINT vk, int focusId = 0);
// Toggles the check box of a list row with the mouse.
bool ClickListCheckbox(CListCtrl* list, int row);
// Clicks / double-clicks / right-clicks a list cell (selects the row).
bool ClickListItem(CListCtrl* list, int row, int col = 0);
bool DoubleClickListItem(CListCtrl* list, int row, int col = 0);
bool RightClickListItem(CListCtrl* list, int row, int col = 0);
bool ClickListHeader(CListCtrl* list, int col);
// Starts dragging the divider right of column col; TRUE when the drag was allowed.
bool DragListHeaderDivider(CListCtrl* list, int col, int dx);
// Uses a scroll bar as the mouse does: SB_LINEUP/DOWN, SB_PAGEUP/DOWN,
// SB_TOP/BOTTOM, SB_THUMBTRACK (drags the thumb to pos and holds it) or
// SB_THUMBPOSITION (drags to pos and lets go). FALSE when no bar.
bool Scroll(CScrollBar* bar, UINT code, int pos = 0);
// Mouse messages to a window (client coordinates), through its Qt widget.
bool MouseMove(CWnd* wnd, CPoint pt);
bool MouseLeave(CWnd* wnd);
bool MouseDown(CWnd* wnd, CPoint pt);
bool MouseUp(CWnd* wnd, CPoint pt);
// Clicks at pt of wnd's client area as the mouse does: the click lands on
// the topmost visible child there that takes the mouse (a static without
// SS_NOTIFY lets it through), or on wnd. FALSE when pt is outside wnd.
bool ClickPoint(CWnd* wnd, CPoint pt);
bool RightClickPoint(CWnd* wnd, CPoint pt);
// Closes a top-level window by its close box (WM_CLOSE); FALSE when a modal
// run disables it.
bool CloseWindow(CWnd* wnd);
// Renders a window into a 32-bit image; returns the pixel (COLORREF) at pt.
COLORREF GrabPixel(CWnd* wnd, CPoint pt);
// Runs queued GUI work (repaints, queued calls) for up to ms milliseconds.
void Pump(int ms = 0);
// Runs fn once the next modal dialog's event loop is running (e.g. to
// click its buttons); fn gets the dialog.
void OnNextModal(std::function<void(CWnd* dlg)> fn);

// Menus: in tests no menu is shown; TrackPopupMenu records what it would
// show and takes the answer from here (none: dismissed, as by Escape).
// fn sees the menu and returns the command to choose (0: none). A choice
// of a grayed, disabled or absent command chooses nothing, as a click on
// it would. The WM_COMMAND is posted: Pump() delivers it.
void OnNextMenu(std::function<UINT(const PoppedMenu& menu)> fn);
void PickMenuItem(UINT commandId);  // the next menu chooses commandId
// Menus shown so far, oldest first.
std::vector<PoppedMenu> PoppedMenus();
void ClearPoppedMenus();

// File and folder choosers: each takes the next queued answer, a Windows
// path ("C:\\QK\\a.txt"); nullptr answers Cancel; with nothing queued the
// chooser is cancelled. The answer then meets the chooser's own checks
// (must exist, overwrite prompt through the message boxes, inside the
// machine root).
void QueueChooserAnswer(const char* winPath);
// Choosers asked for so far, oldest first.
std::vector<ChooserShown> ShownChoosers();
void ClearChoosers();  // forgets both the shown ones and unused answers
}  // namespace corvane::ui::test
