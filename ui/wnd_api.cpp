/*
 * Maps Win32-style free calls that take an HWND onto the matching CWnd member, resolving the
 * handle with CWnd::FromHandle and answering FALSE, 0 or NULL when no live window owns it.
 * ShowWindow, SetForegroundWindow and IsWindow first test IsRemoteWindow and send those handles to
 * RaiseRemoteWindow instead. NotifyCommand and NotifyParent turn a control's events into OnCommand
 * and OnNotify calls on its parent. Cursor, screen and work-area queries read Qt on the GUI thread
 * through OnGui, and test values stored under g_testMutex take precedence.
 */
#include "ui/wnd.h"
#include "ui/wnd_internal.h"

// ---------------------------------------------------------------- notifications

namespace corvane::ui {
// Builds the WM_COMMAND pair: low word the control id, high word the code, lParam the control's
// HWND (NULL when the peer has no owning CWnd). Peers marked dying or without a parent send
// nothing.
void NotifyCommand(WindowPeer* ctrl, UINT code) {
  if (!ctrl || ctrl->dying) return;
  CWnd* parent = ctrl->Parent();
  if (!parent) return;
  parent->OnCommand(MAKEWPARAM(ctrl->id, code), reinterpret_cast<LPARAM>(ctrl->owner ? ctrl->owner->m_hWnd : nullptr));
}

// hdr is dereferenced unchecked, so callers pass a header. hwndFrom is filled only when left NULL,
// idFrom travels as wParam, and whatever the parent's OnNotify writes into r is returned (0 if it
// writes nothing).
LRESULT NotifyParent(WindowPeer* ctrl, NMHDR* hdr) {
  if (!ctrl || ctrl->dying) return 0;
  CWnd* parent = ctrl->Parent();
  if (!parent) return 0;
  if (!hdr->hwndFrom) hdr->hwndFrom = ctrl->owner ? ctrl->owner->m_hWnd : nullptr;
  LRESULT r = 0;
  parent->OnNotify(hdr->idFrom, reinterpret_cast<LPARAM>(hdr), &r);
  return r;
}
}  // namespace corvane::ui

// ---------------------------------------------------------------- free functions

namespace {
CWnd* Local(HWND h) { return CWnd::FromHandle(h); }
}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
  // For SetForegroundWindow below, -1 is passed in place of a show command.
  if (IsRemoteWindow(hwnd)) return RaiseRemoteWindow(hwnd, cmd) ? TRUE : FALSE;
  CWnd* w = Local(hwnd);
  return w ? w->ShowWindow(cmd) : FALSE;
}
BOOL SetForegroundWindow(HWND hwnd) {
  if (IsRemoteWindow(hwnd)) return RaiseRemoteWindow(hwnd, -1) ? TRUE : FALSE;
  CWnd* w = Local(hwnd);
  return w ? w->SetForegroundWindow() : FALSE;
}
BOOL IsWindow(HWND hwnd) {
  // Any remote handle counts as a window without asking its process.
  if (IsRemoteWindow(hwnd)) return TRUE;
  CWnd* w = Local(hwnd);
  return w && w->IsWindow();
}
BOOL IsWindowVisible(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w && w->IsWindowVisible();
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWnd* w = Local(hwnd);
  return w ? w->EnableWindow(enable) : FALSE;
}
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = Local(hwnd);
  return w ? w->SendMessage(message, wParam, lParam) : 0;
}
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = Local(hwnd);
  return w ? w->PostMessage(message, wParam, lParam) : FALSE;
}
BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->InvalidateRect(rc, erase);
  return TRUE;
}
BOOL UpdateWindow(HWND hwnd) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->UpdateWindow();
  return TRUE;
}
BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->GetClientRect(rc);
  return TRUE;
}
BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->GetWindowRect(rc);
  return TRUE;
}
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->MoveWindow(x, y, cx, cy, repaint);
  return TRUE;
}
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->SetWindowText(text);
  return TRUE;
}
int GetWindowTextA(HWND hwnd, LPSTR buf, int maxCount) {
  CWnd* w = Local(hwnd);
  if (!w) {
    // The buffer is still terminated for an unknown handle, so callers read an empty string.
    if (buf && maxCount > 0) buf[0] = '\0';
    return 0;
  }
  return w->GetWindowText(buf, maxCount);
}
HWND GetDlgItem(HWND dlg, int id) {
  CWnd* w = Local(dlg);
  CWnd* c = w ? w->GetDlgItem(id) : nullptr;
  return c ? c->m_hWnd : nullptr;
}
LONG GetWindowLongA(HWND hwnd, int index) {
  CWnd* w = Local(hwnd);
  if (!w) return 0;
  // Only GWL_STYLE and GWL_EXSTYLE are answered; any other index reads 0, and SetWindowLongA then
  // changes nothing.
  return static_cast<LONG>(index == GWL_EXSTYLE ? w->GetExStyle() : index == GWL_STYLE ? w->GetStyle() : 0);
}
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  CWnd* w = Local(hwnd);
  if (!w) return 0;
  LONG prev = GetWindowLongA(hwnd, index);
  // The ex-style is replaced outright. For the style only differing bits move: prev
  // WS_CHILD|WS_VISIBLE (0x50000000) with value WS_CHILD (0x40000000) removes 0x10000000 and adds
  // 0.
  if (index == GWL_EXSTYLE) w->ModifyStyleEx(0xFFFFFFFFu, static_cast<DWORD>(value));
  else if (index == GWL_STYLE) w->ModifyStyle(static_cast<DWORD>(prev) & ~static_cast<DWORD>(value), static_cast<DWORD>(value) & ~static_cast<DWORD>(prev));
  return prev;
}
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  CWnd* w = Local(hwnd);
  return w ? w->SetLayeredWindowAttributes(key, alpha, flags) : FALSE;
}
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme) return FALSE;
  CWnd* w = Local(tme->hwndTrack);
  return w ? w->TrackMouseEvent(tme->dwFlags, tme->dwHoverTime) : FALSE;
}
HCURSOR SetCursor(HCURSOR cursor) {
  // The last cursor is kept in this static so the previous one can be returned. OnGui waits for
  // the lambda, so capturing by reference is enough; NULL unsets the target's cursor.
  static HCURSOR current = nullptr;
  HCURSOR prev = current;
  current = cursor;
  OnGui([&] {
    if (g_cursorTarget) {
      if (cursor) g_cursorTarget->setCursor(CursorOf(cursor));
      else g_cursorTarget->unsetCursor();
    }
  });
  return prev;
}
BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  QPoint p = OnGui([] { return QCursor::pos(); });
  pt->x = p.x();
  pt->y = p.y();
  return TRUE;
}

// Only SPI_GETWORKAREA with an output pointer succeeds. The lock is dropped before OnGui, so it is
// never held while waiting on the GUI thread; without a screen 1024x768 at the origin is reported.
BOOL SystemParametersInfoA(UINT action, UINT, void* pv, UINT) {
  if (action != SPI_GETWORKAREA || !pv) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_testMutex);
    if (!g_workArea.IsRectEmpty()) {
      *static_cast<RECT*>(pv) = g_workArea;
      return TRUE;
    }
  }
  QRect r = OnGui([] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  });
  *static_cast<RECT*>(pv) = FromQRect(r);
  return TRUE;
}

int GetSystemMetrics(int index) {
  {
    std::lock_guard<std::mutex> lock(g_testMutex);
    // The override needs cx > 0 and then serves both sizes: a test size of (800, 0) makes
    // SM_CYSCREEN answer 0.
    if (g_screenSize.cx > 0 && (index == SM_CXSCREEN || index == SM_CYSCREEN))
      return index == SM_CXSCREEN ? g_screenSize.cx : g_screenSize.cy;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      QRect r = OnGui([] {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry() : QRect(0, 0, 1024, 768);
      });
      return index == SM_CXSCREEN ? r.width() : r.height();
    }
    // Icon sizes are fixed; unlisted indexes give 0.
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

// Makes no sound and reports success.
BOOL MessageBeep(UINT) { return TRUE; }

namespace corvane::ui {
// An empty rect or a size with cx 0 restores the real values, by the checks above.
void SetWorkAreaForTesting(const CRect& rc) {
  std::lock_guard<std::mutex> lock(g_testMutex);
  g_workArea = rc;
}
void SetScreenSizeForTesting(const CSize& sz) {
  std::lock_guard<std::mutex> lock(g_testMutex);
  g_screenSize = sz;
}

}  // namespace corvane::ui
