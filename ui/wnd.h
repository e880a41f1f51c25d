// CWnd: a window of the class library. Every CWnd is backed by a Qt widget
// (only ui/*.cpp see it, through ui/qtbridge.h). An HWND is the CWnd* itself,
// so FromHandle(w->m_hWnd) == w. Methods may be called from any thread:
// off the GUI thread they run on it (blocking), Invalidate is queued.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/types.h"
#include "ui/cstring.h"
#include "ui/msgmap.h"
#include "ui/types.h"

class CDC;
class CFont;
class CBitmap;
class CWnd;
class QWidget;

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define LWA_COLORKEY 0x1
#define LWA_ALPHA 0x2

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP ((CWnd*)0)
#define HWND_TOPMOST ((CWnd*)-1)
#define HWND_NOTOPMOST ((CWnd*)-2)

// InvalidateRect / RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_UPDATENOW 0x0100

// OnCtlColor kinds
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// SystemParametersInfo / GetSystemMetrics
#define SPI_GETWORKAREA 0x0030
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// Owner draw
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x1
#define ODA_SELECT 0x2
#define ODA_FOCUS 0x4
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// TrackMouseEvent
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define HOVER_DEFAULT 0xFFFFFFFF

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;  // device context of the paint pass: CDC::FromHandle(hDC)
  RECT rcItem;
  uintptr_t itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCT;

// Window class styles (AfxRegisterWndClass).
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_SAVEBITS 0x0800
#define CS_DROPSHADOW 0x00020000

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L

class CScrollBar;

namespace corvane::ui {
class WindowPeer;  // Qt side of a CWnd (ui/qtbridge.h)
}

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The live CWnd of a handle, or NULL (also for handles of other processes).
  static CWnd* FromHandle(HWND h);
  static CWnd* FromHandlePermanent(HWND h) { return FromHandle(h); }
  BOOL IsWindow() const;  // the window exists (created, not destroyed)
  BOOL DestroyWindow();

  // Makes the window: a child of parent (WS_CHILD; rect in parent client
  // coordinates, id its control id) or a pop-up owned by parent (rect in
  // screen coordinates; WS_EX_TOPMOST keeps it above other windows, a
  // WS_POPUP without caption takes no focus when shown). className: a
  // control class ("BUTTON", "SCROLLBAR", ...), a class of
  // AfxRegisterWndClass, or NULL for a plain window. OnCreate runs before
  // the window shows; -1 from it fails the creation. FALSE when this
  // object already has a window.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                HWND parent, HMENU idOrMenu, void* param = nullptr);
  // Insert-after markers of SetWindowPos (same meaning as HWND_TOP...).
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // The clipboard for this window (ui/clipboard.h). The form with a handle
  // lets member functions call the Win32 form unqualified.
  BOOL OpenClipboard();
  BOOL OpenClipboard(HWND owner);

  int GetDlgCtrlID() const;
  void SetDlgCtrlID(int id);
  // First created child with that id (as on the original platform), NULL if none.
  CWnd* GetDlgItem(int id) const;
  CWnd* GetParent() const;
  CWnd* GetTopLevelParent() const;

  void SetWindowText(LPCSTR text);
  void GetWindowText(CString& out) const;
  int GetWindowText(LPSTR buf, int maxCount) const;  // copies up to maxCount-1 bytes
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, LPCSTR text);
  int GetDlgItemText(int id, LPSTR buf, int maxCount) const;
  int GetDlgItemText(int id, CString& out) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  BOOL ShowWindow(int nCmdShow);  // previous visibility
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL EnableWindow(BOOL enable = TRUE);  // TRUE when it was disabled before
  BOOL IsWindowEnabled() const;
  // Top-level windows: screen coordinates; children: parent client coordinates.
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rc, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetClientRect(LPRECT rc) const;
  void GetWindowRect(LPRECT rc) const;  // screen coordinates
  void ScreenToClient(LPPOINT pt) const;
  void ScreenToClient(LPRECT rc) const;
  void ClientToScreen(LPPOINT pt) const;
  void ClientToScreen(LPRECT rc) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void BringWindowToTop();
  BOOL SetForegroundWindow();
  CWnd* SetFocus();
  static CWnd* GetFocus();

  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rc, BOOL erase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rc = nullptr, void* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);

  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Dispatched synchronously on the GUI thread: WM_CLOSE, WM_SETFONT,
  // WM_GETFONT, WM_SETICON, WM_SETTEXT, BM_SETCHECK, BM_GETCHECK, BM_CLICK,
  // STM_SETIMAGE, BM_SETIMAGE, WM_COMMAND, WM_NOTIFY, WM_SYSCOMMAND and any
  // message in an ON_MESSAGE map entry.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queued to the GUI thread. WM_NCLBUTTONDOWN with HTCAPTION starts a move
  // of the top-level window by the mouse.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  void SetFontHandle(HFONT font, BOOL redraw = TRUE);
  HFONT GetFontHandle() const;
  // Cursor shown while the mouse is over this window (NULL = default arrow).
  void SetWindowCursor(HCURSOR cursor);

  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void SetWindowRgnRoundRect(int w, int h, int ellipse);  // rounded window mask
  // The window shows only inside rgn (window coordinates), copied now; the
  // handle stays the caller's. NULL shows the whole window again.
  int SetWindowRgn(HRGN rgn, BOOL redraw);
  // Colour key: pixels of this colour become transparent (layered windows).
  BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
  BOOL TrackMouseEvent(DWORD flags, DWORD hoverMs = 1);

  // Binds this object to a child control of parent created by the parent's
  // dialog template, replacing the parent's own object for it.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // Handlers: override to handle the message. Defaults do the default
  // handling of the original platform.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void PreSubclassWindow() {}
  afx_msg virtual void OnPaint();
  afx_msg virtual BOOL OnEraseBkgnd(CDC* dc);
  afx_msg virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg virtual void OnLButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnLButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnMouseMove(UINT flags, CPoint point);
  afx_msg virtual void OnMouseHover(UINT flags, CPoint point);
  afx_msg virtual void OnMouseLeave();
  afx_msg virtual void OnSize(UINT type, int cx, int cy);
  afx_msg virtual void OnClose();
  afx_msg virtual void OnDestroy();
  afx_msg virtual void OnTimer(UINT_PTR id);
  afx_msg virtual void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg virtual void OnShowWindow(BOOL show, UINT status);
  afx_msg virtual void OnContextMenu(CWnd* wnd, CPoint pos);
  // WM_CREATE: 0 goes on, -1 fails the creation.
  afx_msg virtual int OnCreate(LPCREATESTRUCT cs);
  // A scroll bar control of this window was used: code SB_LINEUP ...
  // SB_ENDSCROLL; pos is the thumb position for SB_THUMBTRACK and
  // SB_THUMBPOSITION. The bar does not move by itself: the handler sets
  // its position.
  afx_msg virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg virtual HCURSOR OnQueryDragIcon() { return nullptr; }
  // Owner-drawn controls: the control's own DrawItem (CButton) is called;
  // a parent's OnDrawItem is not used by the program.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis) {}
  // WM_COMMAND from a child or a menu: dispatch through the message map.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // Called when this object took over a window (DDX_Control, SubclassDlgItem).
  virtual void OnPeerAttached() {}
  // Qt side; only ui/*.cpp use it.
  corvane::ui::WindowPeer* Peer() const { return peer_; }
  QWidget* GetQWidget() const;

 protected:
  // Takes the Qt side (the object becomes the owner of its events).
  void AttachPeer(corvane::ui::WindowPeer* peer);
  void DetachPeer();

  friend class corvane::ui::WindowPeer;
  corvane::ui::WindowPeer* peer_ = nullptr;
  CFont* font_ = nullptr;

  DECLARE_MESSAGE_MAP()
};

// Free Win32-style calls over windows. HWNDs from FindWindowA may belong to
// another process: ShowWindow and SetForegroundWindow then ask that process.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL SetForegroundWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
#define SendMessageA SendMessage
#define PostMessageA PostMessage
BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL GetClientRect(HWND hwnd, LPRECT rc);
BOOL GetWindowRect(HWND hwnd, LPRECT rc);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buf, int maxCount);
HWND GetDlgItem(HWND dlg, int id);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(LPPOINT pt);
BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);
int GetSystemMetrics(int index);
BOOL MessageBeep(UINT type);
// A window class for CWnd::Create: the cursor shown over the window and the
// brush its background is erased with. Returns the class name (kept for the
// life of the program; the same arguments give the same name).
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

namespace corvane::ui {
// Work area for SystemParametersInfoA(SPI_GETWORKAREA); an empty rect
// restores the screen's own.
void SetWorkAreaForTesting(const CRect& rc);
// Screen size for GetSystemMetrics(SM_CXSCREEN/SM_CYSCREEN); empty = real.
void SetScreenSizeForTesting(const CSize& sz);
}  // namespace corvane::ui
