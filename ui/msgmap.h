// Messages, notification codes and message maps of the class library.
// A message map is a static table per class mapping (message, notification
// code, control id) to a member handler; dispatch walks the class's table,
// then its base class's, and so on.
#pragma once

#include "platform/types.h"
#include "ui/types.h"

#define afx_msg

// Window messages the program sends, posts or receives.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NOTIFY 0x004E
#define WM_SETICON 0x0080
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLOR 0x0019
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_USER 0x0400
#define WM_APP 0x8000

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BM_SETIMAGE 0x00F7
#define STM_SETIMAGE 0x0172
#define ICON_SMALL 0
#define ICON_BIG 1

#define HTCLIENT 1
#define HTCAPTION 2

#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#define VK_F5 0x74
#define VK_F11 0x7A

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDC_STATIC (-1)
#define ID_HELP 0xE146

// Control notification codes (WM_COMMAND high word).
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// WM_NOTIFY codes (negative, carried as UINT).
#define NM_CLICK ((UINT)-2)
#define NM_DBLCLK ((UINT)-3)
#define NM_RETURN ((UINT)-4)
#define NM_RCLICK ((UINT)-5)
#define NM_RDBLCLK ((UINT)-6)
#define NM_SETFOCUS ((UINT)-7)
#define NM_KILLFOCUS ((UINT)-8)
#define NM_CUSTOMDRAW ((UINT)-12)
#define LVN_ITEMCHANGING ((UINT)-100)
#define LVN_ITEMCHANGED ((UINT)-101)
#define LVN_COLUMNCLICK ((UINT)-108)
#define LVN_KEYDOWN ((UINT)-155)
#define HDN_ITEMCHANGING ((UINT)-300)
#define HDN_ITEMCHANGED ((UINT)-301)
#define HDN_ITEMCLICK ((UINT)-302)
#define HDN_DIVIDERDBLCLICK ((UINT)-305)
#define HDN_BEGINTRACK ((UINT)-306)
#define HDN_BEGINTRACKA HDN_BEGINTRACK
#define HDN_ENDTRACK ((UINT)-307)
#define HDN_ENDTRACKA HDN_ENDTRACK
#define HDN_TRACK ((UINT)-308)
#define TCN_SELCHANGE ((UINT)-551)
#define TCN_SELCHANGING ((UINT)-552)
#define TVN_SELCHANGED ((UINT)-402)
#define TVN_ITEMEXPANDING ((UINT)-405)
#define DTN_DATETIMECHANGE ((UINT)-759)
#define IPN_FIELDCHANGED ((UINT)-860)

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

// Same prefix as NMLISTVIEW, as on the original platform.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct NMHEADER {
  NMHDR hdr;
  int iItem;
  int iButton;
  void* pitem;
};
typedef NMHEADER* LPNMHEADER;
typedef NMHEADER NMHEADERA;

#define MAKELONG(a, b) ((LONG)(((WORD)((a) & 0xffff)) | ((DWORD)((WORD)((b) & 0xffff))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define LOWORD(l) ((WORD)(((DWORD)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xffff))

typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef POINT* LPPOINT;

class CCmdTarget;
class CWnd;

namespace corvane::ui {
// How a map entry's handler is called.
enum MapSig {
  kSigEnd = 0,
  kSigVoid,       // void Fn()                       ON_COMMAND, ON_BN_CLICKED, ...
  kSigRange,      // void Fn(UINT id)                ON_COMMAND_RANGE, ON_CONTROL_RANGE
  kSigNotify,     // void Fn(NMHDR*, LRESULT*)       ON_NOTIFY
  kSigNotifyRange,// void Fn(UINT id, NMHDR*, LRESULT*) ON_NOTIFY_RANGE
  kSigMessage,    // LRESULT Fn(WPARAM, LPARAM)      ON_MESSAGE
  kSigPaint,      // marker: the class paints itself  ON_WM_PAINT
};
}  // namespace corvane::ui

// Handlers are called through small thunks made by the entry macros, so
// every handler keeps its own signature and class.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND, WM_NOTIFY or a message of ON_MESSAGE
  UINT nCode;     // notification code (WM_COMMAND: 0 for menus/BN_CLICKED)
  UINT nID;       // first control id
  UINT nLastID;   // last control id (== nID except ranges)
  int nSig;       // corvane::ui::MapSig
  void (*pfnVoid)(CCmdTarget*) = nullptr;
  void (*pfnRange)(CCmdTarget*, UINT) = nullptr;
  void (*pfnNotify)(CCmdTarget*, NMHDR*, LRESULT*) = nullptr;
  void (*pfnNotifyRange)(CCmdTarget*, UINT, NMHDR*, LRESULT*) = nullptr;
  LRESULT (*pfnMessage)(CCmdTarget*, WPARAM, LPARAM) = nullptr;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Root of everything that has a message map.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

  // WM_COMMAND-style dispatch: finds (message, code, id) in the maps, most
  // derived first; TRUE when a handler ran. Used for BN_CLICKED & co.
  BOOL DispatchCommand(UINT code, UINT id);
  // WM_NOTIFY dispatch; *pResult gets the handler's result (0 when none).
  BOOL DispatchNotify(NMHDR* hdr, LRESULT* pResult);
  // ON_MESSAGE dispatch.
  BOOL DispatchUserMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  // Finds the entry, walking base maps.
  const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();        \
  const AFX_MSGMAP* GetMessageMap() const override;    \
                                                       \
 public:

#define DECLARE_DYNAMIC(cls)
#define IMPLEMENT_DYNAMIC(cls, base)
#define DECLARE_DYNCREATE(cls)
#define IMPLEMENT_DYNCREATE(cls, base)

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    typedef baseClass TheBaseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                             \
      {0, 0, 0, 0, corvane::ui::kSigEnd}};                                   \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,           \
                                          &_messageEntries[0]};                       \
    return &messageMap;                                                               \
  }

#define ON_CONTROL(code, id, fn)                                                         \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), corvane::ui::kSigVoid,              \
   [](CCmdTarget* t) { static_cast<ThisClass*>(t)->fn(); }},
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)

#define ON_CONTROL_RANGE(code, id, idLast, fn)                                           \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), corvane::ui::kSigRange, nullptr, \
   [](CCmdTarget* t, UINT i) { static_cast<ThisClass*>(t)->fn(i); }},
#define ON_COMMAND_RANGE(id, idLast, fn) ON_CONTROL_RANGE(0, id, idLast, fn)

#define ON_NOTIFY(code, id, fn)                                                          \
  {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), corvane::ui::kSigNotify, nullptr,    \
   nullptr, [](CCmdTarget* t, NMHDR* h, LRESULT* r) { static_cast<ThisClass*>(t)->fn(h, r); }},
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                            \
  {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), corvane::ui::kSigNotifyRange,    \
   nullptr, nullptr, nullptr,                                                            \
   [](CCmdTarget* t, UINT i, NMHDR* h, LRESULT* r) { static_cast<ThisClass*>(t)->fn(i, h, r); }},

#define ON_MESSAGE(message, fn)                                                          \
  {(UINT)(message), 0, 0, 0, corvane::ui::kSigMessage, nullptr, nullptr, nullptr, nullptr, \
   [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return static_cast<ThisClass*>(t)->fn(w, l); }},

// A control class whose map holds ON_WM_PAINT paints itself: its OnPaint
// replaces the control's own drawing, as a subclassed control's WM_PAINT
// handler does.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, corvane::ui::kSigPaint},

// Window-message handlers are virtual functions of CWnd; these entries only
// keep the maps readable.
#define ON_WM_ERASEBKGND()
#define ON_WM_CTLCOLOR()
#define ON_WM_SETCURSOR()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_LBUTTONDBLCLK()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_MOUSEMOVE()
#define ON_WM_MOUSEHOVER()
#define ON_WM_MOUSELEAVE()
#define ON_WM_SIZE()
#define ON_WM_CLOSE()
#define ON_WM_DESTROY()
#define ON_WM_TIMER()
#define ON_WM_SYSCOMMAND()
#define ON_WM_QUERYDRAGICON()
#define ON_WM_SHOWWINDOW()
#define ON_WM_CONTEXTMENU()
#define ON_WM_DRAWITEM()
#define ON_WM_KEYDOWN()
#define ON_WM_CREATE()
#define ON_WM_VSCROLL()
#define ON_WM_HSCROLL()
