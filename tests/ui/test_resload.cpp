// Resources by numeric id: registered test images stand in for the
// generated resource files.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <string>

#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/resload.h"

namespace {

using corvane::ui::ResKind;

class ResLoad : public testing::Test {
 protected:
  // QImage and the pixel tests need a QGuiApplication; argc and argv are static because the
  // application keeps references to them, and one instance is reused by every later suite.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_resload";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
  // Clearing after each test keeps ids such as 147 registered in one test from satisfying
  // another's missing-resource checks.
  void TearDown() override { corvane::ui::ClearResourcesForTesting(); }

  // Every pixel except (0,0) has alpha 0, yet its colour is set, so a blit can show whether alpha
  // was dropped.
  static QImage Strip(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30, 0));  // fully transparent: a bitmap drops alpha
    img.setPixel(0, 0, qRgb(255, 0, 0));
    return img;
  }
};

TEST_F(ResLoad, BitmapByIdHasItsSize) {
  corvane::ui::RegisterImageForTesting(ResKind::Bitmap, 147, Strip(61, 20));

  // The handle belongs to the caller and is released with DeleteObject below.
  HBITMAP h = corvane::ui::LoadBitmapById(147);
  ASSERT_NE(h, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(h, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 61);
  EXPECT_EQ(bm.bmHeight, 20);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_TRUE(DeleteObject(h));

  // The three-frame button idiom: frames are width / 3, rounded down.
  CBitmap strip;
  ASSERT_TRUE(strip.LoadBitmap(147));
  ASSERT_TRUE(strip.GetBitmap(&bm));
  // 61 / 3 is 20 by integer division; the last column belongs to no frame.
  EXPECT_EQ(bm.bmWidth / 3, 20);

  // Bitmaps are opaque surfaces: blitting one shows its colours, not alpha.
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&strip);
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(255, 0, 0));
  // The fill's colour shows in full although its alpha was 0.
  EXPECT_EQ(mem.GetPixel(1, 0), RGB(10, 20, 30));
  mem.SelectObject(old);

  // A null instance with MAKEINTRESOURCEA(147) reaches the same registered image; ImageOf exposes
  // the QImage behind the handle.
  HANDLE viaImage = LoadImageA(nullptr, MAKEINTRESOURCEA(147), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
  ASSERT_NE(viaImage, nullptr);
  EXPECT_EQ(corvane::ui::ImageOf(static_cast<HBITMAP>(viaImage))->size(), QSize(61, 20));
  EXPECT_TRUE(DeleteObject(viaImage));
}

TEST_F(ResLoad, MissingResourcesGiveNullAndError1814) {
  struct Case {
    const char* what;
    bool (*load)();
  } cases[] = {
      {"bitmap", [] { return corvane::ui::LoadBitmapById(4242) != nullptr; }},
      {"icon", [] { return corvane::ui::LoadIconById(4242) != nullptr; }},
      {"cursor", [] { return corvane::ui::LoadCursorById(4242) != nullptr; }},
      {"raw", [] { std::string s; return corvane::ui::LoadResourceBytes("IDR_GIF", 4242, &s); }},
      {"image", [] { return LoadImageA(nullptr, MAKEINTRESOURCEA(4242), IMAGE_ICON, 0, 0, 0) != nullptr; }},
      {"named", [] { return LoadImageA(nullptr, "SKIN", IMAGE_BITMAP, 0, 0, 0) != nullptr; }},
      {"CBitmap", [] { CBitmap b; return b.LoadBitmap(4242) != FALSE; }},
  };
  for (const Case& k : cases) {
    // Cleared before each case, so a code left by an earlier case cannot pass the check.
    SetLastError(0);
    EXPECT_FALSE(k.load()) << k.what;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)) << k.what;
  }
}

TEST_F(ResLoad, RawBytesAreReturnedUnchanged) {
  // The explicit length of 10 keeps the embedded NUL, which would otherwise end the string after
  // six bytes.
  std::string gif("GIF89a\0\x01\x02\xff", 10);
  corvane::ui::RegisterRawForTesting("IDR_GIF", 203, gif);
  // Prefilled, so the check shows the output is replaced rather than appended to.
  std::string out = "stale";
  ASSERT_TRUE(corvane::ui::LoadResourceBytes("IDR_GIF", 203, &out));
  EXPECT_EQ(out, gif);
  // Another type with the same id is another resource.
  EXPECT_FALSE(corvane::ui::LoadResourceBytes("IDR_PNG", 203, &out));
}

TEST_F(ResLoad, IconsAndCursors) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  corvane::ui::RegisterImageForTesting(ResKind::Icon, 128, icon);
  corvane::ui::RegisterImageForTesting(ResKind::Cursor, 129, icon);

  // An arbitrary non-null instance still finds the icon registered as 128.
  HICON h = LoadIconA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(128));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(corvane::ui::PixmapOf(h).size(), QSize(16, 16));
  EXPECT_FALSE(DeleteObject(h));  // icons are destroyed with DestroyIcon
  EXPECT_TRUE(DestroyIcon(h));

  HCURSOR c = corvane::ui::LoadCursorById(129);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(corvane::ui::CursorOf(c).shape(), Qt::BitmapCursor);
  EXPECT_TRUE(DestroyCursor(c));

  // System cursors by the Win32 ids, shared and never destroyed.
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  EXPECT_EQ(corvane::ui::CursorOf(hand).shape(), Qt::PointingHandCursor);
  // Loading the same system cursor again gives back the same handle.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), hand);
  EXPECT_EQ(corvane::ui::CursorOf(LoadCursorA(nullptr, IDC_WAIT)).shape(), Qt::WaitCursor);
  EXPECT_EQ(corvane::ui::CursorOf(nullptr).shape(), Qt::ArrowCursor);
}

}  // namespace
