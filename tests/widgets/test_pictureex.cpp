// Animated picture: the GIF block walk, frames and their timing, the
// animation thread and its stop.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QWidget>

#include "ui/app.h"
#include "ui/testing.h"
#include "widgets/pictureex.h"

namespace {

using Clock = std::chrono::steady_clock;

// Palette of the hand-made GIFs: 0 black, 1 red, 2 green, 3 blue.
constexpr COLORREF kRed = RGB(255, 0, 0);
// Palette entries 2 and 3 as the hand-made frames decode to them.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Appends v as two bytes, low byte first, as GIF stores every 16-bit field: 260 becomes 0x04 0x01.
void Le16(std::string& s, unsigned v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}

// Splits data into sub-blocks of at most 255 bytes, each led by its length, then writes the
// zero-length terminator: 300 bytes become a 255-byte block, a 45-byte block and a 0, 303 bytes in
// all.
void SubBlocks(std::string& s, const std::string& data) {
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    s.push_back(char(n));
    s += data.substr(i, n);
  }
  s.push_back(0);
}

// LZW with a clear code before every second pixel, so codes stay 3 bits.
std::string Lzw(int pixels, int index) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  // Packs 3-bit codes least significant bit first and writes each byte out as soon as it fills.
  auto put = [&](unsigned code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      out.push_back(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (int i = 0; i < pixels; ++i) {
    // With minimum code size 2, code 4 is clear and 5 is end; a clear before every pair allows at
    // most one table entry, 6, so the code width never reaches 4 bits.
    if (i % 2 == 0) put(4);
    put(unsigned(index));
  }
  // End of information, then any partial byte is flushed: two pixels give codes 4, 1, 1, 5, twelve
  // bits in two bytes.
  put(5);
  if (bits > 0) out.push_back(char(acc & 0xFF));
  return out;
}

struct FrameSpec {
  bool control;  // has a graphic control block
  // In hundredths of a second, which FrameWaitMs turns into milliseconds.
  unsigned delay;
  // Written into bits 2 to 4 of the control block's packed byte.
  int disposal;
  int left, top, w, h;
  int colour;  // palette index filling the frame
};

// 6-byte signature, screen size, packed byte, background index 0 and aspect 0, then a 12-byte
// table: 25 bytes in all.
std::string Header(int w, int h) {
  std::string s = "GIF89a";
  Le16(s, unsigned(w));
  Le16(s, unsigned(h));
  s.push_back(char(0x81));  // global table of 4 colours
  s.push_back(0);
  s.push_back(0);
  const unsigned char pal[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  s.append(reinterpret_cast<const char*>(pal), sizeof(pal));
  return s;
}

// An optional 8-byte graphic control block, the 10-byte image descriptor, the minimum code size
// and the LZW data in sub-blocks.
std::string Frame(const FrameSpec& f) {
  std::string s;
  if (f.control) {
    s += "\x21\xF9\x04";
    s.push_back(char(f.disposal << 2));
    Le16(s, f.delay);
    // Transparent index and block terminator; the packed byte never sets the transparency flag.
    s.push_back(0);
    s.push_back(0);
  }
  s.push_back(0x2C);
  Le16(s, unsigned(f.left));
  Le16(s, unsigned(f.top));
  Le16(s, unsigned(f.w));
  Le16(s, unsigned(f.h));
  // No local table and no interlace, so the frame uses the global palette.
  s.push_back(0);
  // Minimum code size 2, matching the 4-colour table and the codes that Lzw emits.
  s.push_back(2);
  SubBlocks(s, Lzw(f.w * f.h, f.colour));
  return s;
}

std::string Comment(const std::string& text) {
  std::string s = "\x21\xFE";
  SubBlocks(s, text);
  return s;
}

// Application extension: introducer, label, 11-byte identifier, a 3-byte sub-block with loop count
// 0 and a terminator, 19 bytes; the length is given because of the embedded zeros.
std::string Looping() { return std::string("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19); }

// Header, then before (extensions ahead of the first frame), the frames in order and the 0x3B
// trailer.
std::string MakeGif(int w, int h, const std::vector<FrameSpec>& frames, const std::string& before = "") {
  std::string s = Header(w, h) + before;
  for (const auto& f : frames) s += Frame(f);
  s.push_back(0x3B);
  return s;
}

// Reads a frame bitmap by selecting it into a memory DC, then puts the DC's previous object back.
COLORREF PixelOf(HBITMAP bm, int x, int y) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bm));
  COLORREF c = dc.GetPixel(x, y);
  dc.SelectObject(old);
  return c;
}

// Polls every 5 ms until the deadline, then tests once more so a condition met during the last
// sleep still counts.
bool WaitFor(const std::function<bool()>& cond, int ms = 3000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

class PictureExTest : public ::testing::Test {
 protected:
  void SetUp() override { corvane::ui::EnsureApplication(); }
  BOOL LoadBytes(CPictureEx& p, const std::string& bytes) { return p.Load(bytes.data(), bytes.size()); }
};

// ---- block walk ------------------------------------------------------------

TEST(GifBlockWalk, BlockTypesAndLengths) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t offset;
    CPictureEx::GIFBlockType type;
    // Whole block length in bytes: 0 for a recognised block that is cut short, -1 where no block
    // is recognised.
    int len;
  };
  const std::string app = Looping();
  // The lengths add up part by part: the image case is a 10-byte descriptor, the code size byte, a
  // 2-byte sub-block with its length byte and the terminator, 15; a local-table flag of 0x80 adds
  // 2 x 3 bytes for 20, and 0x87 asks for 256 x 3 bytes, past the end.
  const Case cases[] = {
      {"graphic control", std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8), 0, CPictureEx::BLOCK_CONTROLEXT, 8},
      {"comment", std::string("\x21\xFE\x03" "abc" "\x00", 7), 0, CPictureEx::BLOCK_COMMEXT, 7},
      {"comment of two sub-blocks", std::string("\x21\xFE\x02" "ab" "\x01" "c" "\x00", 8), 0,
       CPictureEx::BLOCK_COMMEXT, 8},
      {"comment cut inside a sub-block", std::string("\x21\xFE\x05" "ab", 5), 0, CPictureEx::BLOCK_COMMEXT, 0},
      {"comment without terminator", std::string("\x21\xFE\x01" "a", 4), 0, CPictureEx::BLOCK_COMMEXT, 0},
      {"application", app, 0, CPictureEx::BLOCK_APPEXT, 19},
      {"application cut", app.substr(0, 16), 0, CPictureEx::BLOCK_APPEXT, 0},
      {"plain text", std::string("\x21\x01\x0C" "123456789012" "\x02" "hi" "\x00", 19), 0,
       CPictureEx::BLOCK_PLAINTEXT, 19},
      {"image", std::string("\x2C\0\0\0\0\x02\0\x01\0\x00\x02\x02\x44\x01\x00", 15), 0, CPictureEx::BLOCK_IMAGE,
       15},
      {"image with local table", std::string("\x2C\0\0\0\0\x01\0\x01\0\x80" "RGBrgb" "\x02\x01\x44\x00", 20), 0,
       CPictureEx::BLOCK_IMAGE, 20},
      {"image cut before its packed byte", std::string("\x2C\0\0\0", 4), 0, CPictureEx::BLOCK_IMAGE, 0},
      {"image whose local table runs past the end", std::string("\x2C\0\0\0\0\x01\0\x01\0\x87\x02", 11), 0,
       CPictureEx::BLOCK_IMAGE, 0},
      {"trailer", "\x3B", 0, CPictureEx::BLOCK_TRAILER, 1},
      {"block at an offset", std::string("xx\x3B", 3), 2, CPictureEx::BLOCK_TRAILER, 1},
      {"unknown byte", std::string("\x00", 1), 0, CPictureEx::BLOCK_UNKNOWN, -1},
      {"unknown extension", std::string("\x21\x99\x00", 3), 0, CPictureEx::BLOCK_UNKNOWN, -1},
      {"introducer at the end", "\x21", 0, CPictureEx::BLOCK_UNKNOWN, -1},
      {"offset past the end", "\x3B", 5, CPictureEx::BLOCK_UNKNOWN, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BYTE* data = reinterpret_cast<const BYTE*>(c.bytes.data());
    // Type and length are asked of the same bytes and offset, so both must agree on where a block
    // is cut.
    EXPECT_EQ(CPictureEx::GetNextBlock(data, c.bytes.size(), c.offset), c.type);
    EXPECT_EQ(CPictureEx::GetNextBlockLen(data, c.bytes.size(), c.offset), c.len);
  }
}

TEST(GifBlockWalk, EmptySubBlockRunIsItsTerminator) {
  const BYTE run[] = {0x00};
  // A lone terminator is a run of one byte; no bytes at all give 0.
  EXPECT_EQ(CPictureEx::GetSubBlocksLen(run, 1, 0), 1);
  EXPECT_EQ(CPictureEx::GetSubBlocksLen(run, 0, 0), 0);
}

TEST(GifBlockWalk, FrameWaits) {
  struct Case {
    UINT delay;
    DWORD ms;
  };
  // Hundredths become milliseconds times ten, delays under 5 wait 100 ms, and 0xFFFFFFFF times 10
  // kept in 32 bits gives 2^32 - 10 = 4294967286.
  const Case cases[] = {{0, 100}, {4, 100}, {5, 50}, {8, 80}, {100, 1000}, {0xFFFFFFFFu, 4294967286u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    EXPECT_EQ(CPictureEx::FrameWaitMs(c.delay), c.ms);
  }
  // The wait for a frame without a control block is finite, so a waiting thread still wakes.
  EXPECT_NE(CPictureEx::FrameWaitMs(CPictureEx::kNoDelay), INFINITE);
}

// ---- loading ---------------------------------------------------------------

TEST_F(PictureExTest, FramesKeepDelaysDisposalsAndPlacement) {
  // Three frames after a looping extension and a comment: red over the whole screen, green 2 x 1
  // at (1, 2), and blue 1 x 1 at (3, 3) with no control block.
  const std::string gif = MakeGif(4, 4,
                                  {{true, 2, 2, 0, 0, 4, 4, 1},
                                   {true, 10, 3, 1, 2, 2, 1, 2},
                                   {false, 0, 0, 3, 3, 1, 1, 3}},
                                  Looping() + Comment("made by hand"));
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, gif));
  EXPECT_TRUE(pic.IsGIF());
  EXPECT_TRUE(pic.IsPrepared());
  EXPECT_EQ(pic.GetSize().cx, 4);
  EXPECT_EQ(pic.GetSize().cy, 4);
  // After a GIF load the background reads as the button face colour, not palette entry 0.
  EXPECT_EQ(pic.GetBkColor(), GetSysColor(COLOR_BTNFACE));
  ASSERT_EQ(pic.GetFrameCount(), 3u);

  struct Want {
    UINT delay, disposal;
    int left, top, w, h;
    COLORREF colour;
  };
  // The frame without a control block reports kNoDelay and disposal 0.
  const Want want[] = {{2, 2, 0, 0, 4, 4, kRed}, {10, 3, 1, 2, 2, 1, kGreen}, {CPictureEx::kNoDelay, 0, 3, 3, 1, 1, kBlue}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& f = pic.GetFrame(i);
    EXPECT_EQ(f.m_nDelay, want[i].delay);
    EXPECT_EQ(f.m_nDisposal, want[i].disposal);
    EXPECT_EQ(f.m_nLeft, want[i].left);
    EXPECT_EQ(f.m_nTop, want[i].top);
    EXPECT_EQ(f.m_nWidth, want[i].w);
    EXPECT_EQ(f.m_nHeight, want[i].h);
    // Decoded frame-sized, whatever its place on the screen.
    BITMAP bm{};
    // Each frame is decoded at its own size, so the green frame is a 2 x 1 bitmap even though it
    // is placed at (1, 2).
    ASSERT_NE(GetObject(f.m_hBitmap, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, want[i].w);
    EXPECT_EQ(bm.bmHeight, want[i].h);
    EXPECT_EQ(PixelOf(f.m_hBitmap, 0, 0), want[i].colour);
  }
}

TEST_F(PictureExTest, WalkStopsAtDamage) {
  const std::string two = MakeGif(4, 4, {{true, 5, 1, 0, 0, 4, 4, 1}, {true, 5, 1, 0, 0, 4, 4, 2}});
  // Offset of the second frame: the 25-byte header plus the first frame's 31 bytes (8 control, 10
  // descriptor, 1 code size, 12 of sub-blocks), so 56.
  const size_t secondFrame = Header(4, 4).size() + Frame({true, 5, 1, 0, 0, 4, 4, 1}).size();
  struct Case {
    const char* name;
    std::string bytes;
    BOOL loads;
    BOOL still;  // shown as one picture, no frames
  };
  // Damage after one whole frame still loads and shows that frame as a still picture; damage
  // before any whole frame fails; the frame list stays empty either way.
  const Case cases[] = {
      {"unknown block after the first frame",
       two.substr(0, secondFrame) + std::string("\x99", 1) + two.substr(secondFrame), TRUE, TRUE},
      {"cut inside the second frame", two.substr(0, secondFrame + 12), TRUE, TRUE},
      {"cut inside the first frame", two.substr(0, secondFrame - 3), FALSE, FALSE},
      {"no picture at all", Header(4, 4) + "\x3B", FALSE, FALSE},
      {"global table cut", two.substr(0, 17), FALSE, FALSE},
      {"header cut", two.substr(0, 12), FALSE, FALSE},
      {"signature only", "GIF", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPictureEx pic;
    EXPECT_EQ(LoadBytes(pic, c.bytes), c.loads);
    EXPECT_EQ(pic.IsPrepared(), c.loads);
    EXPECT_EQ(pic.GetFrameCount(), 0u);
    if (c.still) {
      EXPECT_TRUE(pic.Draw());
      EXPECT_FALSE(pic.IsThreadRunning());
      // The surviving first frame is red.
      EXPECT_EQ(pic.GetSurfacePixel(1, 1), kRed);
    } else {
      EXPECT_FALSE(pic.Draw());
    }
  }
}

TEST_F(PictureExTest, BusyAnimationResource) {
  CPictureEx pic;
  // With no arguments it loads the built-in busy picture: 12 frames of 64 x 64, each 8 hundredths,
  // so 80 ms apart.
  ASSERT_TRUE(pic.LoadFromResource());
  EXPECT_TRUE(pic.IsGIF());
  EXPECT_EQ(pic.GetSize().cx, 64);
  EXPECT_EQ(pic.GetSize().cy, 64);
  ASSERT_EQ(pic.GetFrameCount(), 12u);
  for (size_t i = 0; i < pic.GetFrameCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pic.GetFrame(i).m_nDelay, 8u);
    EXPECT_EQ(pic.GetFrame(i).m_nWidth, 64);
    EXPECT_EQ(pic.GetFrame(i).m_nHeight, 64);
  }
}

// A 3 x 2 24-bit bitmap file: top row red, bottom row blue.
std::string SmallBmp() {
  // A 14-byte file header and a 40-byte info header put the pixels at 54; rows of 9 bytes pad to
  // 12, so the file is 54 + 24 = 78 bytes.
  std::string s = "BM";
  auto le32 = [&](unsigned v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  };
  const unsigned row = 12;  // 9 bytes padded to 4
  le32(54 + row * 2);
  le32(0);
  le32(54);
  le32(40);
  // 3 wide and 2 high; a positive height stores the bottom row first.
  le32(3);
  le32(2);
  // One plane, 24 bits a pixel, no compression and 24 bytes of pixels.
  Le16(s, 1);
  Le16(s, 24);
  le32(0);
  le32(row * 2);
  // Resolution in pixels per metre, then zero palette counts.
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  const char blue[] = {'\xFF', 0, 0}, red[] = {0, 0, '\xFF'};  // BGR, bottom row first
  for (const char* px : {blue, red}) {
    for (int x = 0; x < 3; ++x) s.append(px, 3);
    // Pads each 9-byte row to 12.
    s.append(3, '\0');
  }
  return s;
}

TEST_F(PictureExTest, OtherPicturesAreShownStill) {
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, SmallBmp()));
  EXPECT_FALSE(pic.IsGIF());
  EXPECT_EQ(pic.GetSize().cx, 3);
  EXPECT_EQ(pic.GetSize().cy, 2);
  EXPECT_TRUE(pic.Draw());
  EXPECT_FALSE(pic.IsThreadRunning());
  EXPECT_EQ(pic.GetSurfacePixel(2, 0), kRed);
  EXPECT_EQ(pic.GetSurfacePixel(2, 1), kBlue);

  // A failed load leaves nothing prepared, so the earlier bitmap no longer draws.
  EXPECT_FALSE(LoadBytes(pic, "not a picture"));
  EXPECT_FALSE(pic.IsPrepared());
  EXPECT_FALSE(pic.Draw());
  // A null pointer with a non-zero size is refused.
  EXPECT_FALSE(pic.Load(nullptr, 10));
}

// ---- playing -----------------------------------------------------------------

TEST_F(PictureExTest, DrawPlaysFramesOnItsThreadAndStopJoins) {
  // Delays below 5 hundredths play at 100 ms a frame.
  const std::string gif = MakeGif(2, 2, {{true, 1, 1, 0, 0, 2, 2, 1}, {true, 1, 1, 0, 0, 2, 2, 2}});
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, gif));
  EXPECT_FALSE(pic.Draw());  // an animation reports FALSE
  // Draw returns with the animation started on its own thread.
  EXPECT_TRUE(pic.IsThreadRunning());
  EXPECT_TRUE(WaitFor([&] { return pic.IsAnimating(); }));
  EXPECT_TRUE(WaitFor([&] { return pic.GetSurfacePixel(0, 0) == kRed; }));
  // Delay 1 plays at 100 ms a frame, so frame 1 turns green well within the 3 s wait, and frame 0
  // comes back after it.
  EXPECT_TRUE(WaitFor([&] { return pic.GetCurrentFrame() == 1 && pic.GetSurfacePixel(0, 0) == kGreen; }));
  EXPECT_TRUE(WaitFor([&] { return pic.GetCurrentFrame() == 0; }));  // loops

  const auto t0 = Clock::now();
  // Stop is timed because it must end the thread in the middle of a wait and join it well within a
  // second.
  pic.Stop();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  EXPECT_LT(ms, 1000);
  EXPECT_FALSE(pic.IsThreadRunning());
  EXPECT_FALSE(pic.IsAnimating());
  EXPECT_EQ(pic.GetFrameCount(), 2u);  // Stop keeps the frames: Draw plays again
  // The frames are still loaded, so a second Draw starts a new thread.
  EXPECT_FALSE(pic.Draw());
  EXPECT_TRUE(WaitFor([&] { return pic.IsAnimating(); }));
}

TEST_F(PictureExTest, FrameWithoutControlBlockRestsUntilStopped) {
  // Frame 0 has delay 0, so it waits 100 ms; frame 1 has no control block, so it waits kNoDelay.
  const std::string gif = MakeGif(2, 2, {{true, 0, 1, 0, 0, 2, 2, 1}, {false, 0, 0, 1, 1, 1, 1, 2}});
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, gif));
  pic.Draw();
  ASSERT_TRUE(WaitFor([&] { return pic.GetCurrentFrame() == 1 && pic.GetSurfacePixel(1, 1) == kGreen; }));
  // 300 ms is three ordinary frame waits; the animation still being on frame 1 shows it has not
  // looped.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pic.GetCurrentFrame(), 1u);
  EXPECT_TRUE(pic.IsAnimating());

  const auto t0 = Clock::now();
  pic.Stop();
  // Stop must cut the kNoDelay wait short and return before kStopTimeoutMs.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count(),
            long(CPictureEx::kStopTimeoutMs));
  EXPECT_FALSE(pic.IsThreadRunning());
}

TEST_F(PictureExTest, DisposalRestoresOrClearsTheFrameArea) {
  // Frame 0 puts red over all 4 x 4 and it stays; frame 1 puts green over 2 x 2, which is undone
  // back to red; frame 2 puts blue at (2, 2), which is cleared to the background; frame 3 puts
  // green at (3, 0) and rests.
  const std::string gif = MakeGif(4, 4,
                                  {{true, 5, 1, 0, 0, 4, 4, 1},    // red, left in place
                                   {true, 5, 3, 0, 0, 2, 2, 2},    // green, then what was under it
                                   {true, 5, 2, 2, 2, 2, 2, 3},    // blue, then background
                                   {false, 0, 0, 3, 0, 1, 1, 2}});  // rests
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, gif));
  pic.Draw();
  // Waiting for frame 3's pixel makes sure all three earlier disposals have run.
  ASSERT_TRUE(WaitFor([&] { return pic.GetCurrentFrame() == 3 && pic.GetSurfacePixel(3, 0) == kGreen; }));
  EXPECT_EQ(pic.GetSurfacePixel(0, 0), kRed);
  EXPECT_EQ(pic.GetSurfacePixel(1, 1), kRed);
  // (2, 2) and (3, 3) lay under the blue frame and were cleared; (1, 2) lay outside it and kept
  // its red.
  EXPECT_EQ(pic.GetSurfacePixel(2, 2), pic.GetBkColor());
  EXPECT_EQ(pic.GetSurfacePixel(3, 3), pic.GetBkColor());
  EXPECT_EQ(pic.GetSurfacePixel(1, 2), kRed);
  pic.Stop();
}

TEST_F(PictureExTest, UnLoadAndReloadStopTheAnimation) {
  const std::string gif = MakeGif(2, 2, {{true, 1, 1, 0, 0, 2, 2, 1}, {true, 1, 1, 0, 0, 2, 2, 2}});
  CPictureEx pic;
  ASSERT_TRUE(LoadBytes(pic, gif));
  pic.Draw();
  ASSERT_TRUE(WaitFor([&] { return pic.IsAnimating(); }));

  // A second picture replaces the running animation.
  ASSERT_TRUE(LoadBytes(pic, SmallBmp()));
  // Loading over a playing GIF stops and joins its thread first.
  EXPECT_FALSE(pic.IsThreadRunning());
  EXPECT_FALSE(pic.IsAnimating());
  EXPECT_EQ(pic.GetFrameCount(), 0u);
  EXPECT_FALSE(pic.IsGIF());

  ASSERT_TRUE(LoadBytes(pic, gif));
  pic.Draw();
  ASSERT_TRUE(WaitFor([&] { return pic.GetCurrentFrame() == 1; }));
  pic.UnLoad();
  EXPECT_FALSE(pic.IsThreadRunning());
  EXPECT_FALSE(pic.IsGIF());
  EXPECT_FALSE(pic.IsPrepared());
  EXPECT_EQ(pic.GetFrameCount(), 0u);
  EXPECT_EQ(pic.GetSize().cx, 0);
  EXPECT_EQ(pic.GetSize().cy, 0);
  // After UnLoad the background reads white, not the button face colour that a GIF load sets.
  EXPECT_EQ(pic.GetBkColor(), COLORREF(0xFFFFFF));
  EXPECT_EQ(pic.GetCurrentFrame(), 0u);
  // No surface remains, so reading a pixel gives CLR_INVALID.
  EXPECT_EQ(pic.GetSurfacePixel(0, 0), CLR_INVALID);
  EXPECT_FALSE(pic.Draw());
}

TEST_F(PictureExTest, DestroyingAPlayingControlJoinsItsThread) {
  // Two frames with disposals 2 and 3, so disposal work may be under way when the object is
  // destroyed.
  const std::string gif = MakeGif(2, 2, {{true, 1, 2, 0, 0, 2, 2, 1}, {true, 1, 3, 0, 0, 1, 1, 2}});
  for (int i = 0; i < 5; ++i) {
    auto pic = std::make_unique<CPictureEx>();
    ASSERT_TRUE(LoadBytes(*pic, gif));
    pic->Draw();
    ASSERT_TRUE(WaitFor([&] { return pic->IsAnimating(); }));
    // Sleeps of 0 to 80 ms land the destruction at different points of the 100 ms frame wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * i));
    // Destroying the playing control must stop and join its thread before the object is gone.
    pic.reset();
  }
}

// ---- bounds and teardown -----------------------------------------------------

// Bytes placed so that the first byte after them is an unreadable page: any
// read past the end faults at once instead of reading a neighbour's memory.
class GuardedBytes {
 public:
  // Maps enough whole pages for the bytes plus one more: with 4096-byte pages, 100 bytes give
  // ((100 + 4095) / 4096 + 1) x 4096 = 8192.
  explicit GuardedBytes(const std::string& bytes) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    span_ = ((bytes.size() + page_ - 1) / page_ + 1) * page_;
    base_ = static_cast<char*>(mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // On failure data() stays null, which each test asserts against.
    if (base_ == MAP_FAILED) {
      base_ = nullptr;
      return;
    }
    // The last page becomes unreadable.
    mprotect(base_ + span_ - page_, page_, PROT_NONE);
    // The bytes end right at the guard page: in the example, data starts at 8192 - 4096 - 100 =
    // 3996 and its last byte is at 4095.
    data_ = base_ + span_ - page_ - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  // Unmaps the whole span, guard page included.
  ~GuardedBytes() {
    if (base_) munmap(base_, span_);
  }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  size_t page_ = 0, span_ = 0, size_ = 0;
  char* base_ = nullptr;
  char* data_ = nullptr;
};

TEST_F(PictureExTest, DataIsNeverReadPastItsEnd) {
  // A background index far beyond a two-colour table, in a file that ends
  // right after its one frame.
  std::string smallTable = "GIF89a";
  Le16(smallTable, 2);
  Le16(smallTable, 2);
  // Packed byte 0x80: a global table with size field 0, so 2 entries and 6 bytes.
  smallTable.push_back(char(0x80));
  // Background index 200, far past those 2 entries; looking it up in the table would read beyond
  // its 6 bytes.
  smallTable.push_back(char(200));
  smallTable.push_back(0);
  smallTable.append("\x00\x00\x00\xFF\x00\x00", 6);
  // A lone 2 x 2 red frame without a control block, then the trailer as the very last byte.
  smallTable += Frame({false, 0, 0, 0, 0, 2, 2, 1});
  smallTable.push_back(0x3B);
  {
    GuardedBytes g(smallTable);
    ASSERT_NE(g.data(), nullptr);
    CPictureEx pic;
    EXPECT_TRUE(pic.Load(g.data(), g.size()));
    EXPECT_EQ(pic.GetFrameCount(), 0u);  // one frame: shown still
  }

  // Every cut of an animation with extensions before and between frames.
  const std::string gif = MakeGif(
      4, 4, {{true, 3, 2, 0, 0, 4, 4, 1}, {true, 3, 3, 1, 1, 2, 2, 2}, {false, 0, 0, 0, 0, 1, 1, 3}},
      Looping() + Comment("busy"));
  // Each prefix from 1 byte to the whole file is loaded; the result of Load is not checked, only
  // that no read crosses into the guard page.
  for (size_t n = 1; n <= gif.size(); ++n) {
    GuardedBytes g(gif.substr(0, n));
    ASSERT_NE(g.data(), nullptr);
    CPictureEx pic;
    pic.Load(g.data(), g.size());
  }
}

constexpr int kPictureDialogId = 9204;
// Static with id 100, placed at (4, 4) with size 20 x 20 in the template, which BusyDialog binds
// to m_pic.
const DlgItem kPictureItems[] = {{100, "STATIC", "", SS_LEFT | WS_VISIBLE, 0, 4, 4, 20, 20}};
const DlgTemplate kPictureDialog = {kPictureDialogId, "Busy", WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 80, 60,
                                    "MS Shell Dlg", 8, kPictureItems, 1};

class BusyDialog : public CDialog {
 public:
  BusyDialog() : CDialog(kPictureDialogId, nullptr) {}
  CPictureEx m_pic;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    // Binds m_pic to static 100 during the data exchange that runs when the dialog is created.
    DDX_Control(pDX, 100, m_pic);
  }
};

// Bound to a dialog's static, the control shows its picture, not the
// static's text drawing.
TEST_F(PictureExTest, BoundStaticShowsThePicture) {
  corvane::ui::RegisterDialogTemplate(&kPictureDialog);
  BusyDialog dlg;
  ASSERT_TRUE(dlg.Create(kPictureDialogId, nullptr));
  ASSERT_TRUE(LoadBytes(dlg.m_pic, SmallBmp()));
  EXPECT_TRUE(dlg.m_pic.Draw());
  corvane::ui::test::Pump(20);
  // Grabs the control's own widget, not the dialog, so pixel (2, 0) is the picture's top-right
  // pixel.
  const QImage img = dlg.m_pic.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_GE(img.width(), 3);
  ASSERT_GE(img.height(), 2);
  // Masking drops the alpha byte; red is on top and blue below, as SmallBmp stores them.
  EXPECT_EQ(img.pixel(2, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
  dlg.DestroyWindow();
}

TEST_F(PictureExTest, DialogTornDownWhileTheAnimationDraws) {
  corvane::ui::RegisterDialogTemplate(&kPictureDialog);
  const std::string gif = MakeGif(2, 2, {{true, 1, 1, 0, 0, 2, 2, 1}, {true, 1, 1, 0, 0, 2, 2, 2}});
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto dlg = std::make_unique<BusyDialog>();
    ASSERT_TRUE(dlg->Create(kPictureDialogId, nullptr));
    ASSERT_TRUE(LoadBytes(dlg->m_pic, gif));
    dlg->m_pic.Draw();
    // The animation is past its first frame before the teardown starts.
    ASSERT_TRUE(WaitFor([&] { return dlg->m_pic.GetCurrentFrame() == 1; }));
    // Pumps of 0 to 60 ms change how many repaints are queued when the teardown starts.
    corvane::ui::test::Pump(20 * i);
    // Even iterations destroy the window first; odd ones let reset destroy the window and the
    // object together.
    if (i % 2 == 0) {
      // The window goes first: the thread keeps drawing into its own
      // surface and its repaints find no window.
      dlg->DestroyWindow();
      corvane::ui::test::Pump(10);
      const UINT at = dlg->m_pic.GetCurrentFrame();
      // Frames keep advancing after the window is gone.
      EXPECT_TRUE(WaitFor([&] { return dlg->m_pic.GetCurrentFrame() != at; }));
    }
    // Object and window go together; repaints queued before must not
    // reach the freed object.
    dlg.reset();
    // Lets any queued repaints be delivered after the object has been freed.
    corvane::ui::test::Pump(250);
  }
}

}  // namespace
