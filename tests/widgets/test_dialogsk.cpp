// Skinned dialog base: how the skin fills the client area, owning the
// bitmap, and dragging by the client area.
#include <gtest/gtest.h>

#include <vector>

#include "ui/app.h"
#include "ui/testing.h"
#include "widgets/dialogsk.h"

namespace {

using corvane::ui::test::Pump;

// Identifier that kDialog is registered under in SetUp; every CDialogSK below is constructed and
// created from it.
constexpr int kDialogId = 9202;
// Painted over each test surface before DrawSkin, so a probe that still reads it shows the skin
// left that pixel alone; no SkinPixel can match it, since every SkinPixel has blue 200.
constexpr COLORREF kSentinel = RGB(1, 2, 3);

const DlgTemplate kDialog = {kDialogId, "Skinned", WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 160, 100,
                             "MS Shell Dlg", 8, nullptr, 0};

// Every pixel of the 4 x 3 skin has its own colour.
COLORREF SkinPixel(int x, int y) { return RGB(40 * x + 10, 60 * y + 10, 200); }

// Builds a fresh 4 x 3 skin whose pixel (x, y) is SkinPixel(x, y) and returns its raw handle,
// which the caller then owns and passes to SetBitmap.
HBITMAP MakeSkin() {
  std::vector<DWORD> bits;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const COLORREF c = SkinPixel(x, y);
      // COLORREF keeps red in its low byte, but a 32-bit row wants 0x00RRGGBB, so SkinPixel(1, 2)
      // = RGB(50, 130, 200) is stored as 0x003282C8.
      bits.push_back((DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c));
    }
  CBitmap bm;
  bm.CreateBitmap(4, 3, 1, 32, bits.data());
  // Detaching keeps the CBitmap destructor from deleting the handle that is being returned.
  return static_cast<HBITMAP>(bm.Detach());
}

class DialogSKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::ui::EnsureApplication();
    corvane::ui::RegisterDialogTemplate(&kDialog);
  }
};

TEST_F(DialogSKTest, DrawStylesFillTheClientArea) {
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  struct Case {
    const char* name;
    int style, cx, cy;
    std::vector<Probe> probes;
  };
  // Tiling starts a row at each y below cy - 4: with cy 11, rows start at 0, 3 and 6, and pixel
  // (9, 4) falls in the column starting at 8 and the row starting at 3, so it shows skin pixel (1,
  // 1).
  const Case cases[] = {
      {"normal: one copy at the origin", 0, 10, 8,
       {{0, 0, SkinPixel(0, 0)}, {3, 2, SkinPixel(3, 2)}, {4, 0, kSentinel}, {0, 3, kSentinel}}},
      {"4 draws as normal", 4, 10, 8, {{1, 1, SkinPixel(1, 1)}, {5, 5, kSentinel}}},
      {"tiles: rows while y < cy - 4", 1, 10, 11,
       {{0, 0, SkinPixel(0, 0)},
        {9, 4, SkinPixel(1, 1)},   // last column, cut at the edge
        {5, 6, SkinPixel(1, 0)},   // last row starts at 6 < 7
        {6, 8, SkinPixel(2, 2)},
        {5, 9, kSentinel}}},        // no row at 9
      {"tiles: height 5 gives one row", 1, 10, 5, {{0, 0, SkinPixel(0, 0)}, {0, 3, kSentinel}}},
      {"tiles: height 4 draws nothing", 1, 10, 4, {{0, 0, kSentinel}, {5, 2, kSentinel}}},
      {"centred", 2, 10, 9,
       {{3, 3, SkinPixel(0, 0)}, {6, 5, SkinPixel(3, 2)}, {2, 3, kSentinel}, {7, 5, kSentinel}, {3, 6, kSentinel}}},
      {"stretched (default)", 3, 8, 6,
       {{0, 0, SkinPixel(0, 0)}, {3, 1, SkinPixel(1, 0)}, {4, 3, SkinPixel(2, 1)}, {7, 5, SkinPixel(3, 2)}}},
      {"other styles draw nothing", 7, 8, 6, {{0, 0, kSentinel}, {7, 5, kSentinel}}},
  };
  // Centred on 10 x 9, the skin sits at ((10 - 4) / 2, (9 - 3) / 2) = (3, 3); stretched over 8 x
  // 6, each skin pixel doubles, so (4, 3) reads skin pixel (2, 1).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDialogSK dlg(kDialogId, nullptr);
    // Checked before SetStyle, so each case starts from the constructor's default style.
    EXPECT_EQ(dlg.GetStyle(), CDialogSK::kStyleStretch);
    ASSERT_TRUE(dlg.SetBitmap(MakeSkin()));
    dlg.SetStyle(c.style);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateBitmap(c.cx, c.cy, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&surface);
    dc.FillSolidRect(0, 0, c.cx, c.cy, kSentinel);
    // The size is passed explicitly because the dialog is never created here, so DrawSkin draws
    // with no window behind it.
    dlg.DrawSkin(&dc, c.cx, c.cy);
    for (const auto& p : c.probes) {
      SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
      EXPECT_EQ(dc.GetPixel(p.x, p.y), p.colour);
    }
    // Selecting the old bitmap back frees the surface from the DC before both go out of scope.
    dc.SelectObject(old);
  }
}

TEST_F(DialogSKTest, SetBitmapOwnsTheSkin) {
  CDialogSK dlg(kDialogId, nullptr);
  EXPECT_NE(g_pfnSetLayeredWindowAttributes, nullptr);
  HBITMAP first = MakeSkin();
  ASSERT_TRUE(dlg.SetBitmap(first));
  EXPECT_EQ(dlg.GetBitmapWidth(), 4);
  EXPECT_EQ(dlg.GetBitmapHeight(), 3);

  // Replacing the skin deletes the old bitmap.
  ASSERT_TRUE(dlg.SetBitmap(MakeSkin()));
  BITMAP bm{};
  // GetObject returns 0 for a handle that no longer names a GDI object, which shows the first skin
  // was deleted when it was replaced.
  EXPECT_EQ(GetObject(first, sizeof(bm), &bm), 0);

  // NULL removes the skin and succeeds.
  EXPECT_TRUE(dlg.SetBitmap(nullptr));
  EXPECT_EQ(dlg.GetBitmap(), nullptr);

  // A handle that is no bitmap is refused and leaves no skin.
  HBITMAP bogus = reinterpret_cast<HBITMAP>(CreateSolidBrush(RGB(1, 1, 1)));
  EXPECT_FALSE(dlg.SetBitmap(bogus));
  EXPECT_EQ(dlg.GetBitmap(), nullptr);
}

TEST_F(DialogSKTest, WindowShowsTheSkinAndItsNormalBackgroundWithout) {
  CDialogSK dlg(kDialogId, nullptr);
  ASSERT_TRUE(dlg.Create(kDialogId, nullptr));
  dlg.ShowWindow(SW_SHOW);
  Pump(20);
  CRect rc;
  dlg.GetClientRect(&rc);
  ASSERT_GT(rc.Width(), 8);
  ASSERT_GT(rc.Height(), 8);
  const CPoint nearOrigin(1, 1), nearEnd(rc.Width() - 2, rc.Height() - 2);
  // Pixel of the client area with no skin, kept to compare against once the skin is removed again.
  const COLORREF plain = corvane::ui::test::GrabPixel(&dlg, nearOrigin);

  dlg.SetBitmap(MakeSkin());
  Pump(20);
  // Under the default stretch, pixels one in from opposite corners land on the first and the last
  // skin pixel.
  EXPECT_EQ(corvane::ui::test::GrabPixel(&dlg, nearOrigin), SkinPixel(0, 0));
  EXPECT_EQ(corvane::ui::test::GrabPixel(&dlg, nearEnd), SkinPixel(3, 2));

  // Resizing keeps the skin stretched over the whole client area.
  dlg.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  Pump(20);
  dlg.GetClientRect(&rc);
  // Read at the new client size, so this passes only if the skin is stretched again after the
  // resize.
  EXPECT_EQ(corvane::ui::test::GrabPixel(&dlg, CPoint(rc.Width() - 2, rc.Height() - 2)), SkinPixel(3, 2));

  EXPECT_TRUE(dlg.SetBitmap(nullptr));
  Pump(20);
  EXPECT_EQ(corvane::ui::test::GrabPixel(&dlg, nearOrigin), plain);
  dlg.DestroyWindow();
}

TEST_F(DialogSKTest, PressInTheClientAreaDragsTheWindow) {
  struct Case {
    const char* name;
    BOOL easyMove;
    bool moves;
  };
  // Each case builds its own dialog, and EnableEasyMove is called before Create.
  const Case cases[] = {{"easy move", TRUE, true}, {"easy move off", FALSE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDialogSK dlg(kDialogId, nullptr);
    dlg.EnableEasyMove(c.easyMove);
    ASSERT_TRUE(dlg.Create(kDialogId, nullptr));
    dlg.MoveWindow(100, 100, 200, 150);
    dlg.ShowWindow(SW_SHOW);
    Pump(20);
    CRect before;
    dlg.GetWindowRect(&before);
    // A press at (20, 20), a move to (60, 50) and a release make a drag of 40 x 30 in client
    // coordinates.
    corvane::ui::test::MouseDown(&dlg, CPoint(20, 20));
    Pump(20);
    corvane::ui::test::MouseMove(&dlg, CPoint(60, 50));
    Pump(20);
    corvane::ui::test::MouseUp(&dlg, CPoint(60, 50));
    Pump(20);
    CRect after;
    dlg.GetWindowRect(&after);
    // Only the top-left corner is compared; a change in either coordinate counts as a move.
    EXPECT_EQ(after.left != before.left || after.top != before.top, c.moves);
    dlg.DestroyWindow();
  }
}

}  // namespace
