// Geometry and handle types of the class library. Handles are opaque
// pointers to the library's own objects (ui/gdi.h defines what they are).
#pragma once

#include "platform/types.h"

// Declares a separate incomplete struct for each handle kind, so each handle is its own pointer
// type and one kind cannot be passed for another. The plain POINT, SIZE and RECT structs are
// wrapped by CPoint, CSize and CRect, which add no fields, only construction, comparison and
// geometry helpers, so a wrapper still works wherever its plain struct is expected.
struct HBRUSH__;
struct HPEN__;
struct HFONT__;
struct HBITMAP__;
struct HICON__;
struct HCURSOR__;
struct HDC__;
struct HRGN__;
struct HMENU__;
typedef HBRUSH__* HBRUSH;
typedef HPEN__* HPEN;
typedef HFONT__* HFONT;
typedef HBITMAP__* HBITMAP;
typedef HICON__* HICON;
typedef HCURSOR__* HCURSOR;
typedef HDC__* HDC;
typedef HRGN__* HRGN;
typedef HMENU__* HMENU;
// Being void*, HGDIOBJ takes any of the typed handles above implicitly, but turning it back into a
// typed handle needs a cast.
typedef void* HGDIOBJ;
typedef uintptr_t UINT_PTR;

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// GDI rectangle: right and bottom edges are excluded.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CPoint : public POINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int ax, int ay) { x = ax; y = ay; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
};

class CSize : public SIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int w, int h) { cx = w; cy = h; }
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  CRect(CPoint p, CSize s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division truncates toward zero: CRect(0,0,5,3) gives (2,1), and left -3 with right 0
  // gives x = -1, not -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Inverted rectangles count as empty too: CRect(10,0,5,5) is empty although Width() is -5.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Half-open edges: in CRect(0,0,10,10) the point (9,9) is inside and (10,5) is not.
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  // Positive values shrink each side, so width falls by 2*dx; InflateRect grows by passing the
  // negated amounts.
  void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
  void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  // Both conversions return this, so a call taking a RECT pointer writes straight into the CRect.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
