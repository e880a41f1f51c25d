// Clipboard text through the Win32 calls, and the global memory blocks they
// hand around.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ui/afxwin.h"

namespace {
HGLOBAL TextBlock(const char* text) {
  // The block holds the text and its terminating NUL, and is filled through a lock.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(mem), text, std::strlen(text) + 1);
  GlobalUnlock(mem);
  return mem;
}

std::string ReadText() {
  EXPECT_TRUE(OpenClipboard(nullptr));
  std::string out;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    // The text is copied before the unlock. With no CF_TEXT data, the result stays empty.
    out = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

TEST(ClipboardTest, TextGoesInAndComesBack) {
  corvane::ui::EnsureApplication();
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL mem = TextBlock("C:\\QK\\HVUPDCLI.Log");
  // On success, SetClipboardData returns the same handle it was given.
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
  // The block belongs to the clipboard now.
  EXPECT_EQ(GlobalFree(mem), mem);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(ReadText(), "C:\\QK\\HVUPDCLI.Log");

  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  CloseClipboard();
  // After EmptyClipboard with nothing set, ReadText finds no data and returns "".
  EXPECT_EQ(ReadText(), "");
}

TEST(ClipboardTest, AWindowOpensItToo) {
  corvane::ui::EnsureApplication();
  CWnd none;  // no window yet: the clipboard opens for the task, as with NULL
  ASSERT_TRUE(none.OpenClipboard());
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock("name.txt"));
  CloseClipboard();
  EXPECT_EQ(ReadText(), "name.txt");
}

TEST(ClipboardTest, RefusesWithoutOpeningOrWhileAnotherThreadHoldsIt) {
  corvane::ui::EnsureApplication();
  HGLOBAL mem = TextBlock("x");
  SetLastError(0);
  // Without an open clipboard, setting, emptying and closing all fail.
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL other = TRUE;
  DWORD err = 0;
  std::thread t([&] {
    // This thread already holds the clipboard, so the other thread's open fails with
    // ERROR_ACCESS_DENIED.
    other = OpenClipboard(nullptr);
    err = GetLastError();
  });
  t.join();
  EXPECT_FALSE(other);
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Only CF_TEXT is accepted here. CF_BITMAP fails with ERROR_NOT_SUPPORTED.
  EXPECT_EQ(SetClipboardData(CF_BITMAP, mem), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(&err)), nullptr);  // not a block
  CloseClipboard();
  // The block was never taken by the clipboard, so the test still owns it and frees it.
  GlobalFree(mem);
}

TEST(GlobalMemoryTest, LocksCountAndBadHandlesFail) {
  // GHND gives a moveable, zero-initialised block.
  HGLOBAL mem = GlobalAlloc(GHND, 16);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(mem));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[15], 0);  // zero-initialised
  // A second lock returns the same pointer and raises the lock count to 2.
  EXPECT_EQ(GlobalLock(mem), p);
  // GlobalUnlock returns TRUE while locks remain and FALSE once the count reaches zero, leaving
  // ERROR_SUCCESS. A further unlock then fails with ERROR_NOT_LOCKED.
  EXPECT_TRUE(GlobalUnlock(mem));   // still locked once
  EXPECT_FALSE(GlobalUnlock(mem));  // last lock gone
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  // GlobalFree returns null on success. After that, the handle locks to null and reports a size of
  // 0.
  EXPECT_EQ(GlobalFree(mem), nullptr);
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GlobalSize(mem), 0u);
}
}  // namespace
