// CListCtrl in report view. Rows live in the control's own store behind a
// lock: any thread may read and write rows; the view repaints on a queued
// signal coalesced per event-loop turn. A read never mixes cells of two rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/imagelist.h"
#include "ui/wnd.h"

#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008

#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
typedef LVITEM LVITEMA;
typedef LVITEM LV_ITEM;
typedef LVITEM* LPLVITEM;

struct LVCOLUMN {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
typedef LVCOLUMN LV_COLUMN;

struct LVFINDINFO {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};

typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

namespace corvane::ui {
class ListStore;  // the row store (ui/liststore.h)
}

// Header items: the list's columns seen from the header.
#define HDI_WIDTH 0x0001
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_SORTDOWN 0x0200  // drawn with bitmap 145
#define HDF_SORTUP 0x0400    // drawn with bitmap 146
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000

struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;  // HDF_BITMAP: drawn left of the text, or right with HDF_BITMAP_ON_RIGHT (not owned)
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
typedef HDITEMA HDITEM;
typedef HDITEMA* LPHDITEM;

// Custom draw of the list's rows (NM_CUSTOMDRAW to the parent).
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;  // the row
  UINT uItemState;
  LPARAM lItemlParam;
};
typedef NMCUSTOMDRAW* LPNMCUSTOMDRAW;

// Item stages: clrText and clrTextBk start as the list's text colours; the
// handler changes them for the row (or, after CDRF_NOTIFYSUBITEMDRAW, the
// cell of iSubItem). Selected rows keep the selection colours.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
};
typedef NMLVCUSTOMDRAW* LPNMLVCUSTOMDRAW;

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
  // HDI_TEXT, HDI_FORMAT, HDI_WIDTH, HDI_BITMAP of column pos. HDF_BITMAP
  // with hbm draws that bitmap; HDF_SORTUP / HDF_SORTDOWN draw the sort
  // arrow bitmaps 146 / 145 right of the text.
  BOOL GetItem(int pos, HDITEMA* item) const;
  BOOL SetItem(int pos, HDITEMA* item);

 private:
  friend class CListCtrl;
  class CListCtrl* list_ = nullptr;
};

class CListCtrl : public CWnd {
 public:
  CListCtrl();
  ~CListCtrl() override;

  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);

  DWORD SetExtendedStyle(DWORD exStyle);  // previous
  DWORD GetExtendedStyle() const;
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;

  // Columns. Width 0 hides a column; -1/-2 size it to its contents.
  int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int col, const LVCOLUMN* column);
  BOOL DeleteColumn(int col);
  BOOL SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  BOOL GetColumn(int col, LVCOLUMN* column) const;
  BOOL SetColumn(int col, const LVCOLUMN* column);
  CHeaderCtrl* GetHeaderCtrl();
  int GetColumnCount() const;

  // Rows. Indexes past the end append; returns the index, -1 on failure.
  int InsertItem(int row, LPCSTR text);
  int InsertItem(int row, LPCSTR text, int image);
  int InsertItem(const LVITEM* item);
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int row, int col, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
               LPARAM param);
  // With LVIF_TEXT copies into pszText (cchTextMax); LVIF_IMAGE, LVIF_PARAM, LVIF_STATE.
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItemText(int row, int col, LPCSTR text);
  CString GetItemText(int row, int col) const;
  int GetItemText(int row, int col, LPSTR buf, int len) const;  // bytes copied
  // Sets several cells of one row in one step (readers see all or none).
  BOOL SetRowTexts(int row, const CString* texts, int count, int firstCol = 0);
  // A new row whose cells 0..count-1 are texts, in one step: the row's index, -1 when count < 1.
  int InsertItemTexts(int row, const std::string* texts, int count);
  int InsertItemTexts(int row, const std::string_view* texts, int count);
  int GetItemCount() const;
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  BOOL SetCheck(int row, BOOL check = TRUE);
  BOOL GetCheck(int row) const;
  BOOL SetItemData(int row, DWORD_PTR data);
  DWORD_PTR GetItemData(int row) const;
  BOOL SetItemState(int row, UINT state, UINT mask);
  BOOL SetItemState(int row, LVITEM* item);
  UINT GetItemState(int row, UINT mask) const;
  int GetSelectionMark() const;
  int SetSelectionMark(int row);  // previous mark
  UINT GetSelectedCount() const;
  int GetNextItem(int start, int flags) const;
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL EnsureVisible(int row, BOOL partialOK);
  int FindItem(LVFINDINFO* info, int start = -1) const;
  // Sorts rows with the item data of two rows; stable.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  // Sorts rows with their indexes passed to compare (as LVM_SORTITEMSEX).
  BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data);
  // Puts the rows in a new order in one step: new row i is the old row
  // order[i]. Each row keeps its cells, image, check and state; the
  // selection mark follows its row. FALSE (nothing moved) unless order is a
  // permutation of every row.
  BOOL PermuteRows(const std::vector<int>& order);
  // Room for count rows in all, made before a large insert: the rows are
  // then never moved while it grows. Changes nothing shown.
  void SetItemCount(int count);
  BOOL SetItemCountEx(int count, DWORD flags = 0) { return TRUE; }
  BOOL RedrawItems(int first, int last);
  COLORREF SetBkColor(COLORREF c);
  COLORREF SetTextBkColor(COLORREF c);
  COLORREF SetTextColor(COLORREF c);
  // Row and column under a point of the client area; -1 when none.
  int HitTest(CPoint pt, UINT* flags = nullptr) const;
  int SubItemHitTest(CPoint pt, int* col) const;

  // Reads all cells of a row in one step (empty when the row is gone).
  BOOL GetRowTexts(int row, std::vector<CString>& out) const;

  // A worker's row write that must not land on another row: under the
  // store's lock, runs write(row) only when the cell (row, keyColumn) still
  // equals key (ASCII case ignored). False when the row is gone or holds
  // another key (rows moved since the index was found). write may call this
  // list's row functions only.
  BOOL UpdateRowIfKey(int row, int keyColumn, LPCSTR key, const std::function<void(int row)>& write);

  // Holds the rows still while alive: a thread reading several cells of one
  // row takes it so that no insert or delete from another thread moves the
  // row meanwhile. Make no call but this list's row functions while holding
  // it (others may wait for the GUI thread, which may wait for the rows).
  class RowLock {
   public:
    explicit RowLock(const CListCtrl& list);
    ~RowLock();
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

   private:
    std::shared_ptr<corvane::ui::ListStore> store_;
  };

  corvane::ui::ListStore* Store() const { return store_.get(); }
  const std::shared_ptr<corvane::ui::ListStore>& SharedStore() const { return store_; }
  void OnPeerAttached() override;

 private:
  std::shared_ptr<corvane::ui::ListStore> store_;
  CHeaderCtrl header_;
  CImageList* small_ = nullptr;
  CImageList* normal_ = nullptr;
  CImageList* state_ = nullptr;
};
