// Drawing in GDI terms: exact pixels where the program relies on them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ui/gdi.h"
#include "ui/gdi_qt.h"

namespace {

// Builds a QGuiApplication only if none exists yet. argc and argv are static because Qt keeps
// referring to them while the application lives.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_gdi";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A memory context over a fresh bitmap, filled with a background colour.
struct Canvas {
  CDC dc;
  CBitmap bmp;
  // The bitmap the context held before the canvas bitmap was selected; it is put back on
  // destruction, so bmp is no longer selected when it is destroyed.
  CBitmap* old = nullptr;
  int w, h;
  // The order matters: the bitmap is created compatible with the new context, and it is filled
  // only after it has been selected, since the fill draws into whatever is selected.
  Canvas(int width, int height, COLORREF bg = kWhite) : w(width), h(height) {
    EnsureApp();
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, bg);
  }
  ~Canvas() { dc.SelectObject(old); }
  // Outside the surface or the clip, the answer is CLR_INVALID, not a colour.
  COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
  // One character per pixel, rows joined by '|'; colours not in the legend
  // show as '?'.
  std::string Art(const std::map<COLORREF, char>& legend) const {
    // The output is row-major. For example, a 2x2 canvas with one red pixel at (1,0) gives
    // ".r|..".
    std::string s;
    for (int y = 0; y < h; ++y) {
      if (y) s += '|';
      for (int x = 0; x < w; ++x) {
        auto it = legend.find(at(x, y));
        s += it == legend.end() ? '?' : it->second;
      }
    }
    return s;
  }
};

const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}};

// COLORREF keeps red in its low byte while a QImage pixel keeps blue there, so a swap on
// conversion would turn red into blue. Column 2 is past the 2-pixel-wide canvas.
TEST(GdiColour, RedStaysRedOnTheWayToQt) {
  Canvas c(2, 1);
  c.dc.SetPixel(0, 0, kRed);
  c.dc.FillSolidRect(1, 0, 1, 1, kBlue);
  QImage* img = corvane::ui::ImageOf(c.bmp);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(QColor(img->pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img->pixel(1, 0)), QColor(0, 0, 255));
  EXPECT_EQ(c.at(0, 0), kRed);
  EXPECT_EQ(c.at(1, 0), kBlue);
  EXPECT_EQ(c.at(2, 0), CLR_INVALID);
}

// Rectangle {1,1,4,3} fills columns 1 to 3 and rows 1 to 2, a 3x2 block. {3,2,9,9} is cut to
// columns 3 to 4 and rows 2 to 3.
TEST(GdiFill, RectanglesExcludeRightAndBottom) {
  struct Case {
    RECT rc;
    const char* art;
  } cases[] = {
      {{1, 1, 4, 3}, ".....|.rrr.|.rrr.|....."},
      {{0, 0, 5, 4}, "rrrrr|rrrrr|rrrrr|rrrrr"},
      {{2, 1, 2, 3}, ".....|.....|.....|....."},  // empty: nothing
      {{4, 3, 1, 1}, ".....|.....|.....|....."},  // inverted: nothing
      {{3, 2, 9, 9}, ".....|.....|...rr|...rr"},  // runs off the surface
  };
  for (const Case& k : cases) {
    Canvas c(5, 4);
    CBrush red(kRed);
    c.dc.FillRect(&k.rc, &red);
    EXPECT_EQ(c.Art(kLegend), k.art) << k.rc.left << "," << k.rc.top << "," << k.rc.right << "," << k.rc.bottom;
  }
}

// For the rectangle 1,1,5,5 on a 6x5 canvas, the ring covers columns 1 to 4 and rows 1 to 4; the
// bottom edge is the last row.
TEST(GdiFill, FrameRectIsAOnePixelRingInside) {
  Canvas c(6, 5);
  CBrush black(kBlack);
  CRect rc(1, 1, 5, 5);
  c.dc.FrameRect(&rc, &black);
  EXPECT_EQ(c.Art(kLegend), "......|.####.|.#..#.|.#..#.|.####.");
}

TEST(GdiShapes, RectangleOutlineInsideWithBrushInterior) {
  Canvas c(7, 6);
  CPen pen(PS_SOLID, 1, kBlack);
  CBrush red(kRed);
  c.dc.SelectObject(&pen);
  c.dc.SelectObject(&red);
  // The outline covers columns 1 to 5 and rows 1 to 4, and the brush fills only the 3x2 inside.
  c.dc.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(c.Art(kLegend), ".......|.#####.|.#rrr#.|.#rrr#.|.#####.|.......");
}

TEST(GdiShapes, RectangleWithoutPenFillsOneLess) {
  Canvas c(6, 5);
  CBrush red(kRed);
  c.dc.SelectStockObject(NULL_PEN);
  c.dc.SelectObject(&red);
  // FillRect of 1,1,5,4 would cover columns 1 to 4 and rows 1 to 3. Without a pen, the fill stops
  // one pixel earlier on the right and bottom: columns 1 to 3 and rows 1 to 2.
  c.dc.Rectangle(1, 1, 5, 4);
  EXPECT_EQ(c.Art(kLegend), "......|.rrr..|.rrr..|......|......");
}

TEST(GdiShapes, HollowBrushLeavesInterior) {
  Canvas c(5, 5);
  c.dc.SelectStockObject(BLACK_PEN);
  c.dc.SelectStockObject(HOLLOW_BRUSH);
  c.dc.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(c.Art(kLegend), "#####|#...#|#...#|#...#|#####");
}

TEST(GdiShapes, EllipseAndPieStayInsideTheirRectangle) {
  Canvas c(12, 12);
  CBrush red(kRed);
  c.dc.SelectObject(&red);
  // Ellipse 1,1,11,11 must leave column 11 and row 11 untouched, since right and bottom are
  // excluded as for rectangles.
  c.dc.Ellipse(1, 1, 11, 11);
  EXPECT_EQ(c.at(6, 6), kRed);
  EXPECT_EQ(c.at(1, 1), kWhite);  // corner outside the curve
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(c.at(11, i), kWhite);
    EXPECT_EQ(c.at(i, 11), kWhite);
  }

  // Counter-clockwise from the right radial to the top one: the upper-right quarter.
  Canvas p(22, 22);
  p.dc.SelectObject(&red);
  p.dc.SelectStockObject(NULL_PEN);
  // The radials end at (20,10), the middle of the right side, and at (10,0), the middle of the
  // top. One sample point per quadrant shows that only the upper-right quarter is filled.
  p.dc.Pie(0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(p.at(15, 5), kRed);
  EXPECT_EQ(p.at(5, 5), kWhite);
  EXPECT_EQ(p.at(15, 15), kWhite);
  EXPECT_EQ(p.at(5, 15), kWhite);
}

// The number of pixels drawn equals max(|dx|,|dy|): the start pixel is drawn and the end pixel is
// not. So 0,0 to 6,6 draws 6 pixels, and 2,2 to 2,2 draws none.
TEST(GdiLines, LineToLeavesTheEndPixel) {
  struct Case {
    POINT from, to;
  } cases[] = {
      {{1, 3}, {6, 3}},  // right
      {{6, 3}, {1, 3}},  // left
      {{3, 0}, {3, 6}},  // down
      {{3, 6}, {3, 0}},  // up
      {{0, 0}, {6, 6}},  // diagonal
      {{6, 1}, {1, 4}},  // shallow slope, backwards
      {{2, 2}, {2, 2}},  // no length: nothing
  };
  for (const Case& k : cases) {
    // A fresh canvas for each case keeps the counts of earlier lines out.
    Canvas c(7, 7);
    CPen pen(PS_SOLID, 1, kBlack);
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(k.from);
    c.dc.LineTo(k.to);
    int drawn = 0;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) drawn += c.at(x, y) == kBlack;
    int len = std::max(std::abs(k.to.x - k.from.x), std::abs(k.to.y - k.from.y));
    SCOPED_TRACE(testing::Message() << k.from.x << "," << k.from.y << " -> " << k.to.x << "," << k.to.y);
    EXPECT_EQ(drawn, len);
    EXPECT_EQ(c.at(k.to.x, k.to.y), kWhite);
    if (len) {
      EXPECT_EQ(c.at(k.from.x, k.from.y), kBlack);
    }
    // The current position moves to the end point, even for a line of no length.
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(k.to.x, k.to.y));
  }
}

TEST(GdiLines, NullPenDrawsNothingButMoves) {
  Canvas c(5, 5);
  c.dc.SelectStockObject(NULL_PEN);
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(4, 4);
  EXPECT_EQ(c.Art(kLegend), ".....|.....|.....|.....|.....");
  // The move happens even though the null pen leaves every pixel white.
  EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(4, 4));
}

TEST(GdiBlit, BitBltCopiesExactlyAndClipsTheSource) {
  Canvas src(3, 2);
  src.dc.SetPixel(0, 0, kRed);
  src.dc.SetPixel(2, 1, kBlue);
  src.dc.SetPixel(1, 0, kBlack);

  Canvas dst(6, 4);
  // The 3x2 source lands at (1,1): source row 0 "r#." becomes destination row 1 from column 1.
  ASSERT_TRUE(dst.dc.BitBlt(1, 1, 3, 2, &src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Art(kLegend), "......|.r#...|...b..|......");

  // A source rectangle reaching past the bitmap copies only what exists.
  Canvas dst2(6, 4, kBlack);
  // With source x 1, only source columns 1 to 2 and rows 0 to 1 exist. Destination (0,0) gets
  // black, (1,0) gets white and (1,1) gets blue; the rest keeps the black background.
  ASSERT_TRUE(dst2.dc.BitBlt(0, 0, 5, 4, &src.dc, 1, 0, SRCCOPY));
  EXPECT_EQ(dst2.Art(kLegend), "#.####|.b####|######|######");

  // Entirely outside: nothing to copy.
  EXPECT_FALSE(dst2.dc.BitBlt(0, 0, 2, 2, &src.dc, 10, 10, SRCCOPY));
}

TEST(GdiBlit, OverlappingBltOnOneContextReadsOldPixels) {
  Canvas c(5, 1);
  c.dc.SetPixel(0, 0, kRed);
  c.dc.SetPixel(1, 0, kBlue);
  // The source before the copy is red, blue, white. Copied one pixel right, it gives "rrb..". A
  // left-to-right copy in place would read its own output and give "rrr..".
  c.dc.BitBlt(1, 0, 3, 1, &c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.Art(kLegend), "rrb..");
}

// The operations act per channel. SRCAND: F0&3C = 30 and 0F&3C = 0C. SRCPAINT is OR and SRCINVERT
// is XOR, so equal colours XOR to black. NOTSRCCOPY inverts the source and ignores the
// destination.
TEST(GdiBlit, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF src, dst, want;
  } cases[] = {
      {SRCCOPY, RGB(0x12, 0x34, 0x56), RGB(0xFF, 0xFF, 0xFF), RGB(0x12, 0x34, 0x56)},
      {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x00), RGB(0x30, 0x0C, 0x00)},
      {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0x0C, 0x30, 0x01), RGB(0xFC, 0x3F, 0x01)},
      {SRCINVERT, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0xAA), RGB(0xF0, 0x00, 0xAA)},
      {SRCINVERT, RGB(0x55, 0x55, 0x55), RGB(0x55, 0x55, 0x55), RGB(0, 0, 0)},
      {NOTSRCCOPY, RGB(0x00, 0xFF, 0x0F), RGB(0x12, 0x12, 0x12), RGB(0xFF, 0x00, 0xF0)},
      {BLACKNESS, RGB(1, 2, 3), RGB(9, 9, 9), RGB(0, 0, 0)},
      {WHITENESS, RGB(1, 2, 3), RGB(9, 9, 9), RGB(255, 255, 255)},
  };
  for (const Case& k : cases) {
    Canvas s(1, 1, k.src), d(1, 1, k.dst);
    d.dc.BitBlt(0, 0, 1, 1, &s.dc, 0, 0, k.rop);
    EXPECT_EQ(d.at(0, 0), k.want) << std::hex << "rop " << k.rop;
    // The surface stays opaque: a second copy of it must show the same colour.
    Canvas again(1, 1, kBlue);
    again.dc.BitBlt(0, 0, 1, 1, &d.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(again.at(0, 0), k.want) << std::hex << "rop " << k.rop;
  }
}

TEST(GdiBlit, StretchBltScalesBlocks) {
  Canvas src(2, 2);
  src.dc.SetPixel(0, 0, kRed);
  src.dc.SetPixel(1, 0, kBlue);
  src.dc.SetPixel(0, 1, kBlack);
  Canvas dst(8, 8);
  // A factor of 4: each source pixel becomes a 4x4 block, so the block edges fall between columns
  // 3 and 4 and between rows 3 and 4.
  ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 8, 8, &src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(dst.at(1, 1), kRed);
  EXPECT_EQ(dst.at(6, 1), kBlue);
  EXPECT_EQ(dst.at(1, 6), kBlack);
  EXPECT_EQ(dst.at(6, 6), kWhite);
  // Exact block edges when enlarging by a whole factor.
  EXPECT_EQ(dst.at(3, 3), kRed);
  EXPECT_EQ(dst.at(4, 3), kBlue);
  EXPECT_EQ(dst.at(3, 4), kBlack);
}

TEST(GdiBlit, StretchBltMirrorsOnNegativeWidth) {
  Canvas src(2, 1);
  src.dc.SetPixel(0, 0, kRed);
  src.dc.SetPixel(1, 0, kBlue);
  Canvas dst(2, 1);
  // The usual idiom: start at the last column and go left.
  dst.dc.StretchBlt(1, 0, -2, 1, &src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.Art(kLegend), "br");
  Canvas dst2(3, 1);
  // A source width of -2 from column 1 reads blue and then red; destination column 2 stays white.
  dst2.dc.StretchBlt(0, 0, 2, 1, &src.dc, 1, 0, -2, 1, SRCCOPY);
  EXPECT_EQ(dst2.Art(kLegend), "br.");
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour) {
  Canvas src(3, 1, RGB(0, 255, 0));
  src.dc.SetPixel(1, 0, kRed);
  Canvas dst(3, 1, kBlue);
  // Only green is skipped, so the red middle is copied and both ends keep the blue background.
  ASSERT_TRUE(dst.dc.TransparentBlt(0, 0, 3, 1, &src.dc, 0, 0, 3, 1, RGB(0, 255, 0)));
  EXPECT_EQ(dst.Art(kLegend), "brb");
}

TEST(GdiSelect, SelectObjectReturnsThePrevious) {
  Canvas c(4, 4);
  CPen p1(PS_SOLID, 1, kRed), p2(PS_DOT, 1, kBlue);
  // A fresh context starts with the stock black pen and the white brush. Selecting returns the
  // wrapper that was selected before, so the same pointers come back in turn.
  CPen* first = c.dc.SelectObject(&p1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSafeHandle(), GetStockObject(BLACK_PEN));
  EXPECT_EQ(c.dc.SelectObject(&p2), &p1);
  EXPECT_EQ(c.dc.SelectObject(first), &p2);

  CBrush b1(kRed);
  CBrush* firstBrush = c.dc.SelectObject(&b1);
  EXPECT_EQ(firstBrush->GetSafeHandle(), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(c.dc.SelectObject(firstBrush), &b1);

  CFont f;
  ASSERT_TRUE(f.CreatePointFont(90, "Tahoma"));
  CFont* firstFont = c.dc.SelectObject(&f);
  ASSERT_NE(firstFont, nullptr);
  EXPECT_EQ(c.dc.GetCurrentFont(), &f);
  EXPECT_EQ(c.dc.SelectObject(firstFont), &f);

  // The canvas bitmap comes back when another is selected.
  CBitmap other;
  other.CreateCompatibleBitmap(&c.dc, 2, 2);
  EXPECT_EQ(c.dc.SelectObject(&other), &c.bmp);
  EXPECT_EQ(c.dc.SelectObject(&c.bmp), &other);
}

TEST(GdiSelect, SelectedBitmapCannotBeDeletedOrSharedAndHandlesAreChecked) {
  Canvas a(2, 2);
  CDC second;
  second.CreateCompatibleDC(&a.dc);
  // A bitmap can be selected into only one context at a time, and while selected it cannot be
  // deleted.
  EXPECT_EQ(second.SelectObject(&a.bmp), nullptr);   // already in a
  EXPECT_FALSE(DeleteObject(a.bmp.GetSafeHandle()));  // still selected

  HBRUSH brush = CreateSolidBrush(kRed);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));  // already gone
  int notAHandle = 0;
  // The address of an int is not a GDI handle, so it is refused.
  EXPECT_FALSE(DeleteObject(&notAHandle));
  // Deleting a stock object reports success but leaves it in place and usable.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // harmless, stays usable
  EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))->GetSafeHandle(),
            GetStockObject(WHITE_BRUSH));
}

TEST(GdiSelect, FromHandleFindsTheAttachedObject) {
  EnsureApp();
  CBrush b(kRed);
  // An attached object is found as itself. A raw handle gets one wrapper on first lookup, and
  // later lookups return the same wrapper.
  EXPECT_EQ(CBrush::FromHandle(b), &b);
  HBRUSH raw = CreateSolidBrush(kBlue);
  CBrush* wrap = CBrush::FromHandle(raw);
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(wrap->GetSafeHandle(), raw);
  EXPECT_EQ(CBrush::FromHandle(raw), wrap);
  // Deleting through the wrapper frees the handle and the wrapper.
  EXPECT_TRUE(wrap->DeleteObject());
  EXPECT_EQ(CBrush::FromHandle(raw), nullptr);
}

// Ten W's at 24 pixels are far wider than the 30-pixel rectangle. More than 20 inked pixels inside
// prove that text was drawn, and none outside proves the cut.
TEST(GdiText, DrawTextIsClippedToItsRectangle) {
  Canvas c(80, 40);
  CFont f;
  f.CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 3, 2, 1, 2, "Verdana");
  c.dc.SelectObject(&f);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(kBlack);
  CRect rc(10, 10, 40, 25);
  c.dc.DrawText("WWWWWWWWWW", &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  int inside = 0, outside = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (c.at(x, y) == kWhite) continue;
      (rc.PtInRect(CPoint(x, y)) ? inside : outside)++;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST(GdiText, OpaqueBackgroundAndDefaultBlackText) {
  Canvas c(60, 30);
  c.dc.SetBkColor(kBlue);
  CRect rc(0, 0, 60, 30);
  // The default background mode is opaque: the background colour fills the text extent only, and
  // the default text colour is black.
  c.dc.DrawText("Hi", &rc, DT_SINGLELINE | DT_LEFT | DT_TOP);
  EXPECT_EQ(c.at(1, 1), kBlue);      // background behind the text
  EXPECT_EQ(c.at(59, 29), kWhite);   // not the whole rectangle
  bool black = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) black |= c.at(x, y) == kBlack;
  EXPECT_TRUE(black);
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing) {
  Canvas c(100, 100);
  CFont f;
  f.CreatePointFont(100, "Tahoma");
  c.dc.SelectObject(&f);
  CSize ext = c.dc.GetTextExtent("Client list");
  EXPECT_GT(ext.cx, 20);
  EXPECT_GT(ext.cy, 8);

  CRect rc(5, 5, 6, 6);
  // DT_CALCRECT resizes the rectangle from its top-left corner to the text extent and returns the
  // height. The all-white check at the end shows that nothing was drawn.
  int h = c.dc.DrawText("Client list", &rc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(rc.Width(), ext.cx);
  EXPECT_EQ(rc.Height(), ext.cy);
  EXPECT_EQ(h, ext.cy);

  // Word breaking keeps the width and grows downwards.
  CRect wrap(0, 0, ext.cx, 1);
  c.dc.DrawText("Client list Client list Client list", &wrap, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_LE(wrap.Width(), ext.cx);
  EXPECT_GE(wrap.Height(), 3 * ext.cy - 3);

  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(c.at(x, y), kWhite);
}

TEST(GdiText, TextOutPositionIsTheTopLeftOfTheCell) {
  Canvas c(60, 40);
  CFont f;
  f.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 3, 2, 1, 2, "Verdana");
  c.dc.SelectObject(&f);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.TextOut(5, 10, "HH");
  CSize ext = c.dc.GetTextExtent("HH");
  int top = -1, bottom = -1;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.at(x, y) != kWhite) {
        if (top < 0) top = y;
        bottom = y;
      }
  ASSERT_GE(top, 0);
  EXPECT_GE(top, 10);
  // The y given to TextOut is the top of the character cell, so all ink lies in rows 10 up to 10 +
  // cy.
  EXPECT_LT(bottom, 10 + ext.cy);
}

TEST(GdiText, PrefixAmpersands) {
  Canvas c(10, 10);
  CRect plain(0, 0, 1, 1), prefixed(0, 0, 1, 1), literal(0, 0, 1, 1);
  c.dc.DrawText("File", &plain, DT_CALCRECT | DT_SINGLELINE);
  // The ampersand marks a prefix and is not measured, unless DT_NOPREFIX keeps it as a visible
  // character.
  c.dc.DrawText("&File", &prefixed, DT_CALCRECT | DT_SINGLELINE);
  c.dc.DrawText("&File", &literal, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(prefixed.Width(), plain.Width());
  EXPECT_GT(literal.Width(), plain.Width());
}

TEST(GdiText, FontHeights) {
  EnsureApp();
  LOGFONTA lf{};
  std::strcpy(lf.lfFaceName, "Verdana");
  // A negative height is taken as the pixel size of the characters.
  lf.lfHeight = -20;
  EXPECT_EQ(corvane::ui::ToQFont(lf).pixelSize(), 20);
  // Positive heights are cell heights: the font's ascent + descent.
  lf.lfHeight = 20;
  QFontMetrics fm(corvane::ui::ToQFont(lf));
  EXPECT_NEAR(fm.ascent() + fm.descent(), 20, 1);
  EXPECT_EQ(corvane::ui::ToQFont(lf).families().value(0), QString("Verdana"));
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = 1;
  QFont bold = corvane::ui::ToQFont(lf);
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_TRUE(bold.underline());

  CFont pf;
  pf.CreatePointFont(90, "Tahoma");
  LOGFONTA back{};
  ASSERT_GT(pf.GetLogFont(&back), 0);
  // 90 tenths of a point, that is 9 points, comes back as height -12: 12 pixels at 96 per inch.
  EXPECT_EQ(back.lfHeight, -12);
  EXPECT_STREQ(back.lfFaceName, "Tahoma");
}

TEST(GdiClip, IntersectClipAndSaveRestore) {
  Canvas c(5, 4);
  // Saves the text colour and the clip, so the RestoreDC below undoes both.
  int saved = c.dc.SaveDC();
  c.dc.SetTextColor(kRed);
  c.dc.IntersectClipRect(1, 1, 3, 3);
  c.dc.FillSolidRect(0, 0, 5, 4, kBlack);
  CRect box;
  c.dc.GetClipBox(&box);
  // The clip box is the 2x2 area left by IntersectClipRect, so the black fill lands only at
  // columns 1 to 2 and rows 1 to 2.
  EXPECT_EQ(box, CRect(1, 1, 3, 3));
  EXPECT_EQ(c.at(0, 0), CLR_INVALID);  // outside the clip, as GDI answers
  ASSERT_TRUE(c.dc.RestoreDC(saved));
  EXPECT_EQ(c.Art(kLegend), ".....|.##..|.##..|.....");
  EXPECT_EQ(c.dc.GetTextColor(), kBlack);
  c.dc.FillSolidRect(4, 3, 1, 1, kRed);
  EXPECT_EQ(c.at(4, 3), kRed);
  // After one save has been restored, no saved state is left to go back to.
  EXPECT_FALSE(c.dc.RestoreDC(-1));  // nothing left to restore
}

TEST(GdiRegion, RectAndRoundRectRegions) {
  EnsureApp();
  CRgn rect;
  // The region includes its left and top edges and excludes its right and bottom edges, so (5,7)
  // is inside and (6,7) and (5,8) are not.
  rect.CreateRectRgn(2, 3, 6, 8);
  EXPECT_TRUE(rect.PtInRegion(2, 3));
  EXPECT_TRUE(rect.PtInRegion(5, 7));
  EXPECT_FALSE(rect.PtInRegion(6, 7));
  EXPECT_FALSE(rect.PtInRegion(5, 8));

  CRgn round;
  round.CreateRoundRectRgn(0, 0, 20, 10, 8, 8);
  CRect box;
  EXPECT_EQ(round.GetRgnBox(&box), COMPLEXREGION);
  // Like GDI, one pixel short on the right and bottom.
  EXPECT_EQ(box, CRect(0, 0, 19, 9));
  EXPECT_FALSE(round.PtInRegion(0, 0));  // corner cut
  EXPECT_TRUE(round.PtInRegion(10, 0));
  EXPECT_TRUE(round.PtInRegion(0, 5));

  CRgn both;
  both.CreateRectRgn(0, 0, 0, 0);
  // The rectangle 2,3,6,8 lies wholly inside the rounded rectangle, so their intersection is the
  // plain rectangle.
  EXPECT_EQ(both.CombineRgn(&rect, &round, RGN_AND), SIMPLEREGION);
  both.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(2, 3, 6, 8));

  Canvas c(6, 4);
  CRgn clip;
  clip.CreateRectRgn(0, 0, 2, 2);
  // The clip limits the first fill to 2x2; passing nullptr removes the clip, so the second fill
  // reaches the corner.
  c.dc.SelectClipRgn(&clip);
  c.dc.FillSolidRect(0, 0, 6, 4, kBlack);
  c.dc.SelectClipRgn(nullptr);
  c.dc.FillSolidRect(5, 3, 1, 1, kBlack);
  EXPECT_EQ(c.Art(kLegend), "##....|##....|......|.....#");
}

TEST(GdiSysColor, FixedValues) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xF0F0F0u);
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
  EXPECT_EQ(corvane::ui::BrushColorOf(GetSysColorBrush(COLOR_BTNFACE)), QColor(0xF0, 0xF0, 0xF0));
  // The null brush has no colour, which shows as an invalid QColor.
  EXPECT_FALSE(corvane::ui::BrushColorOf(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))).isValid());
}

struct FakeWnd {};  // stands for a window: only its address is used

TEST(GdiPaint, PaintDcDrawsWithTheWindowsPainter) {
  EnsureApp();
  // Used only as an address that keys the painter; no CWnd member is ever called on it.
  CWnd* wnd = reinterpret_cast<CWnd*>(new FakeWnd);
  QImage surface(4, 3, QImage::Format_RGB32);
  surface.fill(Qt::white);
  {
    QPainter painter(&surface);
    // For the scope's lifetime, a window's paint context draws through this painter; the check
    // after the scope shows the binding is gone.
    corvane::ui::PaintScope scope(wnd, &painter);
    CPaintDC dc(wnd);
    dc.FillSolidRect(1, 1, 2, 1, kRed);
    // The window's painter keeps its own state after the context is done.
    CPen pen(PS_SOLID, 1, kBlue);
    dc.SelectObject(&pen);
    // Selecting a pen into the context leaves the window's painter on its own pen, which is still
    // the default black.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
  }
  EXPECT_EQ(QColor(surface.pixel(1, 1)), QColor(Qt::red));
  EXPECT_EQ(QColor(surface.pixel(2, 1)), QColor(Qt::red));
  EXPECT_EQ(QColor(surface.pixel(3, 1)), QColor(Qt::white));
  EXPECT_EQ(corvane::ui::CurrentPainter(wnd), nullptr);

  // A worker's context during the paint never touches the GUI thread's painter.
  {
    QPainter painter(&surface);
    corvane::ui::PaintScope scope(wnd, &painter);
    std::thread worker([&] {
      // A context built on another thread does not draw with the GUI thread's painter, so the
      // surface stays white.
      CClientDC dc(wnd);
      dc.FillSolidRect(0, 0, 4, 3, kBlack);
      EXPECT_GT(dc.GetTextExtent("abc").cx, 0);
    });
    worker.join();
  }
  EXPECT_EQ(QColor(surface.pixel(0, 0)), QColor(Qt::white));

  // Outside a paint: nowhere to draw, but text still measures.
  CClientDC client(wnd);
  client.FillSolidRect(0, 0, 4, 3, kBlack);
  EXPECT_GT(client.GetTextExtent("abc").cx, 0);
  // With no painter bound, fills draw nowhere and pixels read as CLR_INVALID, while text still
  // gets a size.
  EXPECT_EQ(client.GetPixel(0, 0), CLR_INVALID);
  // Deleted as a FakeWnd, the type it was allocated as.
  delete reinterpret_cast<FakeWnd*>(wnd);
}

TEST(GdiPaint, PainterDcBlitsAMemoryBitmap) {
  // The skinned window's erase: stretch a memory bitmap over the client area.
  Canvas skin(2, 1);
  skin.dc.SetPixel(0, 0, kRed);
  skin.dc.SetPixel(1, 0, kBlue);
  QImage surface(10, 4, QImage::Format_RGB32);
  surface.fill(Qt::white);
  {
    QPainter painter(&surface);
    corvane::ui::CPainterDC dc(&painter);
    CDC mem;
    // Stretches a 2x1 bitmap over 10x4, so each source column becomes 5 pixels wide: x 2 is red
    // and x 7 is blue.
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&skin.bmp);
    EXPECT_EQ(old, nullptr);  // the skin is still selected into its canvas
    // The skin bitmap must first leave its canvas context before mem can select it.
    skin.dc.SelectObject(skin.old);
    old = mem.SelectObject(&skin.bmp);
    ASSERT_NE(old, nullptr);
    dc.StretchBlt(0, 0, 10, 4, &mem, 0, 0, 2, 1, SRCCOPY);
    mem.SelectObject(old);
    // Selects it back into the canvas, so the canvas destructor restores the original bitmap as it
    // does for any other canvas.
    skin.old = skin.dc.SelectObject(&skin.bmp);
  }
  EXPECT_EQ(QColor(surface.pixel(2, 2)), QColor(Qt::red));
  EXPECT_EQ(QColor(surface.pixel(7, 2)), QColor(Qt::blue));
}

}  // namespace
