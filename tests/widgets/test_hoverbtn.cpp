// Hover button: which frame of the strip is drawn, sizing to one frame,
// hover tracking and the tooltip.
#include <gtest/gtest.h>

#include <QImage>

#include "ui/gdi_qt.h"
#include "ui/resload.h"
#include "ui/app.h"
#include "ui/testing.h"
#include "widgets/hoverbtn.h"

namespace {

using corvane::ui::test::Pump;

// Registered in SetUp as a 31 x 5 strip: red, green and blue frames of 10 columns each, plus a
// white 31st column that a 10-wide frame never shows.
constexpr int kStripId = 9301;   // 31 x 5: frames of 10, one stray column
constexpr int kDialogId = 9201;
constexpr int kButtonId = 1001;
// The three frame colours as they are painted into the strip.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
// Render's surface before drawing, read back wherever the button drew nothing.
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Owner-draw button placed at (10, 10) with size 40 x 30 in the template; LoadBitmaps later
// shrinks it to one frame.
const DlgItem kItems[] = {
    {kButtonId, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 10, 10, 40, 30},
};
const DlgTemplate kDialog = {kDialogId, "Buttons", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 120, 80,
                             "MS Shell Dlg", 8, kItems, 1};

class HoverBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::ui::EnsureApplication();
    QImage strip(31, 5, QImage::Format_RGB32);
    for (int x = 0; x < 31; ++x) {
      const QRgb c = x < 10 ? qRgb(255, 0, 0) : x < 20 ? qRgb(0, 255, 0) : x < 30 ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
      for (int y = 0; y < 5; ++y) strip.setPixel(x, y, c);
    }
    // Each test finds the strip under kStripId, and TearDown clears the registration so it does
    // not outlive the test.
    corvane::ui::RegisterImageForTesting(corvane::ui::ResKind::Bitmap, kStripId, strip);
    corvane::ui::RegisterDialogTemplate(&kDialog);
  }
  void TearDown() override { corvane::ui::ClearResourcesForTesting(); }

  // Draws btn as its owner-draw pass would into a 12 x 5 black surface and
  // returns the pixels at x = 5 (inside the frame) and x = 10 (beyond it).
  std::pair<COLORREF, COLORREF> Render(CHoverBtn& btn, UINT itemState) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateBitmap(12, 5, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&surface);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = itemState;
    dis.hDC = dc.GetSafeHdc();
    // The item rectangle is 12 wide, two more than a frame, so the pixel at x = 10 tells whether
    // the button drew past one frame.
    dis.rcItem = RECT{0, 0, 12, 5};
    btn.DrawItem(&dis);
    std::pair<COLORREF, COLORREF> px{dc.GetPixel(5, 2), dc.GetPixel(10, 2)};
    dc.SelectObject(old);
    return px;
  }
};

// Pressed shows the second (green) frame even while hovered; hover alone shows the third (blue);
// anything else, focus included, shows the first (red).
TEST_F(HoverBtnTest, FrameFollowsStatePressedWinsOverHover) {
  CHoverBtn btn;
  ASSERT_TRUE(btn.LoadBitmaps(kStripId));
  struct Case {
    const char* name;
    bool hover;
    UINT state;
    COLORREF colour;
  };
  const Case cases[] = {
      {"normal", false, 0, kRed},
      {"focused only", false, ODS_FOCUS, kRed},
      {"pressed", false, ODS_SELECTED, kGreen},
      {"hovered", true, 0, kBlue},
      {"hovered and pressed", true, ODS_SELECTED | ODS_FOCUS, kGreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Called directly, with no window, to set or clear the hover state; the same button carries
    // that state from case to case, so every case sets it.
    if (c.hover) btn.OnMouseHover(0, CPoint(1, 1));
    else btn.OnMouseLeave();
    const auto px = Render(btn, c.state);
    EXPECT_EQ(px.first, c.colour);
    EXPECT_EQ(px.second, kBlack);  // one frame wide, no more
  }
}

TEST_F(HoverBtnTest, UnloadedButtonDrawsNothing) {
  CHoverBtn btn;
  EXPECT_EQ(Render(btn, 0).first, kBlack);
  EXPECT_TRUE(btn.LoadBitmaps(9999));  // callers ignore the result
  // The missing strip still returns TRUE but leaves the frame width at 0, so even the pressed
  // state draws nothing.
  EXPECT_EQ(btn.GetFrameWidth(), 0);
  EXPECT_EQ(Render(btn, ODS_SELECTED).first, kBlack);
}

TEST_F(HoverBtnTest, LoadBitmapsSizesTheButtonToOneFrame) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(kDialogId, nullptr));
  CHoverBtn btn;
  ASSERT_TRUE(btn.SubclassDlgItem(kButtonId, &dlg));
  CRect before;
  btn.GetWindowRect(&before);

  ASSERT_TRUE(btn.LoadBitmaps(kStripId));
  EXPECT_EQ(btn.GetFrameWidth(), 10);  // 31 / 3, rounded down
  EXPECT_EQ(btn.GetFrameHeight(), 5);
  CRect client, after;
  btn.GetClientRect(&client);
  btn.GetWindowRect(&after);
  // The client size must equal one frame, 10 x 5 pixels, whatever size the template gave.
  EXPECT_EQ(client.Width(), 10);
  EXPECT_EQ(client.Height(), 5);
  EXPECT_EQ(after.TopLeft().x, before.TopLeft().x);  // not moved
  EXPECT_EQ(after.TopLeft().y, before.TopLeft().y);

  // A strip that is not there leaves the button as it is.
  btn.LoadBitmaps(9999);
  // After the failed load the button keeps the size taken from the earlier strip.
  btn.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 10);
  dlg.DestroyWindow();
}

TEST_F(HoverBtnTest, MouseHoverAndLeaveChangeTheFrameOnScreen) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(kDialogId, nullptr));
  dlg.ShowWindow(SW_SHOW);
  CHoverBtn btn;
  ASSERT_TRUE(btn.SubclassDlgItem(kButtonId, &dlg));
  btn.LoadBitmaps(kStripId);
  Pump(20);
  EXPECT_EQ(corvane::ui::test::GrabPixel(&btn, CPoint(5, 2)), kRed);

  // The move arms hover tracking; after the pump the button is both tracking and hovering, and it
  // shows the blue frame.
  corvane::ui::test::MouseMove(&btn, CPoint(3, 3));
  Pump(50);
  EXPECT_TRUE(btn.IsTracking());
  EXPECT_TRUE(btn.IsHovering());
  EXPECT_EQ(corvane::ui::test::GrabPixel(&btn, CPoint(5, 2)), kBlue);

  corvane::ui::test::MouseLeave(&btn);
  Pump(20);
  EXPECT_FALSE(btn.IsHovering());
  EXPECT_FALSE(btn.IsTracking());  // the next move arms it again
  EXPECT_EQ(corvane::ui::test::GrabPixel(&btn, CPoint(5, 2)), kRed);
  dlg.DestroyWindow();
}

TEST_F(HoverBtnTest, ToolTipGetsOneToolAndFollowsTheText) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(kDialogId, nullptr));
  CHoverBtn btn;
  ASSERT_TRUE(btn.SubclassDlgItem(kButtonId, &dlg));
  CString first("Take remote desktop"), second("Scan the selected PCs");
  // Three calls, the last two with the same text, must still leave a single tool, id 1, whose text
  // is the last one set.
  btn.SetToolTipText(first);
  btn.SetToolTipText(second);
  btn.SetToolTipText(second);
  ASSERT_NE(btn.GetToolTip(), nullptr);
  EXPECT_EQ(btn.GetToolTip()->GetToolCount(), 1);
  EXPECT_TRUE(btn.GetToolTip()->IsActive());
  CString text;
  btn.GetToolTip()->GetText(text, &btn, 1);
  EXPECT_STREQ(text, "Scan the selected PCs");

  btn.SetToolTipText(nullptr);  // no text object: nothing changes
  btn.GetToolTip()->GetText(text, &btn, 1);
  EXPECT_STREQ(text, "Scan the selected PCs");
  dlg.DestroyWindow();
}

TEST_F(HoverBtnTest, MessagesReachTheToolTipCreatedOnDemand) {
  CHoverBtn btn;
  // No tooltip exists before the first message.
  EXPECT_EQ(btn.GetToolTip(), nullptr);
  MSG msg{};
  msg.message = WM_MOUSEMOVE;
  // Only the message field is set; forwarding the message creates the tooltip, which stays
  // inactive with no tool until some text is set.
  btn.PreTranslateMessage(&msg);
  ASSERT_NE(btn.GetToolTip(), nullptr);
  EXPECT_FALSE(btn.GetToolTip()->IsActive());  // no text yet
  EXPECT_EQ(btn.GetToolTip()->GetToolCount(), 0);
}

}  // namespace
