// Controls of the class library. Program calls (SetCheck, SetCurSel,
// SetWindowText, ...) never fire notifications; user actions do.
#pragma once

#include <vector>

#include "ui/dlgtemplate.h"
#include "ui/wnd.h"

class CImageList;

#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define LB_ERR (-1)

class CButton : public CWnd {
 public:
  CButton();
  // Creates a button as a child of parent (pixels, parent client coordinates).
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  // BS_OWNERDRAW buttons: called for every paint with a CDC over the button.
  void DrawItem(LPDRAWITEMSTRUCT dis) override {}

 private:
  HBITMAP bitmap_ = nullptr;
};

// Owner-drawn button; a subclass loads and draws its own bitmaps.
class CBitmapButton : public CButton {
 public:
  CBitmapButton() = default;
  void SizeToContent() {}
  void PreSubclassWindow() override;  // makes the control owner-drawn
};

class CStatic : public CWnd {
 public:
  CStatic();
  BOOL Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id = 0xffff);
  // SS_BITMAP: shows the bitmap (not owned); returns the previous one.
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);

 private:
  HBITMAP bitmap_ = nullptr;
};

class CEdit : public CWnd {
 public:
  CEdit();
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  void SetLimitText(UINT max);
  void LimitText(UINT max) { SetLimitText(max); }
  UINT GetLimitText() const;
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;  // MAKELONG(start, end)
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
  void SetReadOnly(BOOL readOnly = TRUE);
  void SetPasswordChar(char ch);
  int GetLineCount() const;
  // Copies line nIndex (0-based) without a terminating NUL, as EM_GETLINE
  // does; returns the characters copied (0 for a line that does not exist).
  // The two-argument form takes the room from the buffer's first WORD.
  int GetLine(int nIndex, LPSTR buf) const;
  int GetLine(int nIndex, LPSTR buf, int maxLength) const;
  // Length of the line holding character nChar; -1: the caret's line.
  int LineLength(int nChar = -1) const;
  // Character index where line nLine starts (-1: the caret's line), -1 past the end.
  int LineIndex(int nLine = -1) const;
  int LineFromChar(int nChar = -1) const;
  void Clear();
};

class CComboBox : public CWnd {
 public:
  CComboBox();
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int AddString(LPCSTR text);  // index of the new item
  int InsertString(int index, LPCSTR text);  // -1 appends
  int DeleteString(UINT index);  // remaining count, CB_ERR on a bad index
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // CB_ERR when index is -1 or out of range
  int GetLBText(int index, LPSTR buf) const;  // length, CB_ERR
  void GetLBText(int index, CString& out) const;
  int GetLBTextLen(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  // Whole-text match ignoring case, searching after indexStart (-1: from the top).
  int FindStringExact(int indexStart, LPCSTR text) const;
  // Prefix match ignoring case.
  int FindString(int indexStart, LPCSTR text) const;
  int SelectString(int indexStart, LPCSTR text);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  int SetDroppedWidth(UINT width);
  void LimitText(int max);
};

#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020

struct COMBOBOXEXITEM {
  UINT mask;
  INT_PTR iItem;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
typedef COMBOBOXEXITEM* PCOMBOBOXEXITEM;
typedef const COMBOBOXEXITEM* PCCOMBOBOXEXITEM;

class CComboBoxEx : public CComboBox {
 public:
  CComboBoxEx() = default;
  int InsertItem(const COMBOBOXEXITEM* item);  // index, -1 on failure
  BOOL GetItem(COMBOBOXEXITEM* item) const;
  BOOL SetItem(const COMBOBOXEXITEM* item);
  int DeleteItem(int index);
  CImageList* SetImageList(CImageList* list);
  CImageList* GetImageList() const { return images_; }

 private:
  CImageList* images_ = nullptr;
};

class CIPAddressCtrl : public CWnd {
 public:
  CIPAddressCtrl();
  void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
  void SetAddress(DWORD address);  // f0 in the high byte
  // Number of non-blank fields.
  int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
  int GetAddress(DWORD& address) const;
  void ClearAddress();
  BOOL IsBlank() const;
  void SetFieldFocus(WORD field);
};

#define PBM_SETRANGE 0x0401
#define PBM_SETPOS 0x0402

class CProgressCtrl : public CWnd {
 public:
  CProgressCtrl();
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);  // previous position
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();

 private:
  int step_ = 10;
};

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

class CTabCtrl : public CWnd {
 public:
  CTabCtrl();
  LONG InsertItem(int index, LPCSTR text);
  LONG InsertItem(int index, TCITEM* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // previous selection
  void AdjustRect(BOOL larger, LPRECT rc);
};

class CListBox : public CWnd {
 public:
  CListBox();
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetText(int index, LPSTR buf) const;
  void GetText(int index, CString& out) const;
  int GetTextLen(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  int FindStringExact(int indexStart, LPCSTR text) const;
};

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// A scroll bar control (SBS_VERT or SBS_HORZ). Its use goes to the parent's
// OnVScroll/OnHScroll; the position changes only when the program sets it.
// As on Windows, with a page size the position runs from nMin to
// nMax - nPage + 1 (GetScrollLimit).
class CScrollBar : public CWnd {
 public:
  CScrollBar();
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int GetScrollPos() const;
  int SetScrollPos(int pos, BOOL redraw = TRUE);  // previous position
  void GetScrollRange(int* minPos, int* maxPos) const;
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  int GetScrollLimit() const;
  void ShowScrollBar(BOOL show = TRUE);
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
};

// Shows a path in control id of dlg, shortened with "..." in the middle
// (then at the end of the file name) so that it fits the control's width.
void PathSetDlgItemPathA(HWND dlg, int id, LPCSTR path);
#define PathSetDlgItemPath PathSetDlgItemPathA

#define GDT_VALID 0
#define GDT_NONE 1
class CDateTimeCtrl : public CWnd {
 public:
  CDateTimeCtrl();
  BOOL SetTime(const SYSTEMTIME* time);
  DWORD GetTime(SYSTEMTIME* time) const;  // GDT_VALID
  BOOL SetFormat(LPCSTR format);
};

typedef struct TreeItem__* HTREEITEM;
#define TVI_ROOT ((HTREEITEM)(intptr_t)-0x10000)
#define TVI_FIRST ((HTREEITEM)(intptr_t)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(intptr_t)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(intptr_t)-0x0FFFD)
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_CARET 0x0009
#define TVE_EXPAND 0x0002
#define TVE_COLLAPSE 0x0001

class CTreeCtrl : public CWnd {
 public:
  CTreeCtrl();
  HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCSTR text);
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  BOOL SelectItem(HTREEITEM item);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  BOOL Expand(HTREEITEM item, UINT code);
  UINT GetCount() const;
  CImageList* SetImageList(CImageList* list, int which);
};

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_BALLOON 0x40
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// Tooltips over a window's tools. A tool covers a whole window, or a
// rectangle of it (ids other than 0 with AddTool(wnd, text, rect, id)).
class CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl();
  ~CToolTipCtrl() override;
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
  void GetText(CString& out, CWnd* wnd, UINT_PTR toolId = 0) const;
  int GetToolCount() const;
  void Activate(BOOL activate);
  BOOL IsActive() const { return active_; }
  // Mouse messages of the tool windows; shows the tip after the delay.
  void RelayEvent(MSG* msg);
  void SetDelayTime(UINT delayMs);
  void SetDelayTime(DWORD which, int ms);
  int SetMaxTipWidth(int width);
  void Pop();

 private:
  struct Tool {
    CWnd* wnd;
    UINT_PTR id;
    CRect rect;
    bool wholeWindow;
    CString text;
  };
  std::vector<Tool> tools_;
  bool active_ = true;
  DWORD style_ = 0;  // TTS_NOPREFIX shows '&' as given
  int initialDelay_ = 500;
  int autoPop_ = 5000;
  int maxWidth_ = -1;
  CWnd* parent_ = nullptr;
  friend class ToolTipAccess;
  const Tool* FindTool(CWnd* wnd, UINT_PTR id) const;
  void ApplyTip(CWnd* wnd, const CString& text, bool active) const;
};
