// The pinned test clock: every clock call and the last-write time of the
// files the program writes follow it; released, the real clock is back and
// the tick count has not gone back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/profile.h"
#include "platform/testclock.h"
#include "platform/timeutil.h"
#include "tests/support/test_clock.h"

namespace fs = std::filesystem;

namespace {

class TestClock : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary root, with drive_c/QK prepared under it for the C:\QK files
  // the tests write.
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-clock-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    fs::create_directories(root_ + "/drive_c/QK");
  }
  void TearDown() override {
    // The clock is released before the files are removed, so the real clock comes back even after
    // a failed test.
    corvane::ReleaseTestClock();
    fs::remove_all(root_);
    unsetenv("CORVANE_ROOT");
  }

  // Reads the last-write time through a find handle and converts it to Unix seconds; it returns 0
  // after a failed lookup so the caller's comparison fails instead of crashing.
  static time_t WriteTime(const char* winPath) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(winPath, &fd);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << winPath;
    if (h == INVALID_HANDLE_VALUE) return 0;
    FindClose(h);
    return corvane::UnixFromFileTime(fd.ftLastWriteTime);
  }

  // Writes one file by each road of the file layer.
  static void WriteByEveryRoad(const char* local) {
    ASSERT_TRUE(WritePrivateProfileStringA("data", "LOCAL", local, "C:\\QK\\profile.ini"));
    HANDLE h = CreateFileA("C:\\QK\\handle.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &put, nullptr));
    CloseHandle(h);
    FILE* f = corvane::WinFopen("C:\\QK\\text.log", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    FILE* b = corvane::WinFopen("C:\\QK\\stream.bin", "wb");
    ASSERT_NE(b, nullptr);
    std::fwrite("\x01\r\n", 1, 3, b);
    std::fclose(b);
  }

  std::string root_;
};

// The files WriteByEveryRoad writes, in the same order.
const char* const kRoads[] = {"C:\\QK\\profile.ini", "C:\\QK\\handle.bin", "C:\\QK\\text.log",
                              "C:\\QK\\stream.bin"};

TEST_F(TestClock, PinnedClockDrivesEveryCallAndFileTime) {
  // 23:59:58.250 on a leap day in the test zone (UTC+5:30).
  const time_t pinned = corvane::LocalMakeTime(2024, 2, 29, 23, 59, 58);
  corvane::test::PinnedClock clock(pinned, 250);
  EXPECT_TRUE(corvane::TestClockPinned());

  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  EXPECT_EQ((std::to_string(local.wYear) + "-" + std::to_string(local.wMonth) + "-" + std::to_string(local.wDay) +
             " " + std::to_string(local.wHour) + ":" + std::to_string(local.wMinute) + ":" +
             std::to_string(local.wSecond) + "." + std::to_string(local.wMilliseconds) + " dow " +
             std::to_string(local.wDayOfWeek)),
            "2024-2-29 23:59:58.250 dow 4");
  EXPECT_EQ(utc.wHour, 18);
  EXPECT_EQ(utc.wMinute, 29);
  EXPECT_EQ(utc.wSecond, 58);
  EXPECT_EQ(corvane::TimeNow(), pinned);
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  const FILETIME expected = corvane::FileTimeFromUnix(pinned);
  const uint64_t got = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // FILETIME counts 100 ns units, so the 250 ms part adds 2,500,000 to the whole-second value.
  const uint64_t want = ((uint64_t(expected.dwHighDateTime) << 32) | expected.dwLowDateTime) + 2500000;
  EXPECT_EQ(got, want);

  // Standing still while real time passes.
  const ULONGLONG ticks = GetTickCount64();
  Sleep(30);
  // A pinned tick count stays where it is while 30 ms of real time pass.
  EXPECT_EQ(GetTickCount64(), ticks);
  GetLocalTime(&local);
  EXPECT_EQ(local.wSecond, 58);

  // Files written now carry the pinned time, whichever call wrote them.
  WriteByEveryRoad("1");
  for (const char* road : kRoads) EXPECT_EQ(WriteTime(road), pinned) << road;

  // Advanced: wall time and ticks move together, across midnight and month.
  clock.advance(2000);
  GetLocalTime(&local);
  EXPECT_EQ(local.wMonth, 3);
  EXPECT_EQ(local.wDay, 1);
  EXPECT_EQ(local.wHour, 0);
  EXPECT_EQ(local.wSecond, 0);
  EXPECT_EQ(local.wMilliseconds, 250);
  EXPECT_EQ(GetTickCount64(), ticks + 2000);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(ticks + 2000));
  WriteByEveryRoad("2");
  for (const char* road : kRoads) EXPECT_EQ(WriteTime(road), pinned + 2) << road;

  // A time set on purpose is not overwritten at close.
  HANDLE h = CreateFileA("C:\\QK\\handle.bin", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  WriteFile(h, "x", 1, &put, nullptr);
  const FILETIME old = corvane::FileTimeFromUnix(pinned - 86400);
  // An explicit last-write time one day (86400 s) back must outlast the close instead of being
  // replaced by the pinned time.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
  CloseHandle(h);
  EXPECT_EQ(WriteTime("C:\\QK\\handle.bin"), pinned - 86400);
}

TEST_F(TestClock, ReleasedClockIsRealAndTicksNeverGoBack) {
  ULONGLONG stood = 0;
  {
    // The pin ends when the clock leaves this scope, after the ticks were pushed 864,000,000 ms
    // past the real ones.
    corvane::test::PinnedClock clock(2001, 1, 1, 12);
    clock.advance(10LL * 86400 * 1000);  // ten days ahead of the real tick count
    stood = GetTickCount64();
  }
  EXPECT_FALSE(corvane::TestClockPinned());
  // Even when ahead of the real count, the ticks must not fall back once released.
  EXPECT_GE(GetTickCount64(), stood);
  const ULONGLONG after = GetTickCount64();
  Sleep(20);
  // 15 ms of the 20 ms sleep is required, which leaves slack for timer granularity.
  EXPECT_GE(GetTickCount64(), after + 15);  // running again

  const time_t real = std::time(nullptr);
  // The real clock must again agree with time() within 2 seconds, for file times as well.
  EXPECT_LE(std::llabs(static_cast<long long>(corvane::TimeNow() - real)), 2);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  struct tm now;
  localtime_r(&real, &now);
  EXPECT_EQ(local.wYear, now.tm_year + 1900);
  WriteByEveryRoad("3");
  for (const char* road : kRoads) EXPECT_LE(std::llabs(static_cast<long long>(WriteTime(road) - real)), 2) << road;
}

TEST_F(TestClock, NeverPinnedOutsideTests) {
  // getenv may return null, which is kept here as an empty string.
  const std::string saved = std::getenv("CORVANE_TEST") ? std::getenv("CORVANE_TEST") : "";
  for (const char* value : {"", "0"}) {
    SCOPED_TRACE(std::string("CORVANE_TEST='") + value + "'");
    if (*value)
      setenv("CORVANE_TEST", value, 1);
    else
      unsetenv("CORVANE_TEST");
    // With the variable unset or "0" the pin is refused, and advancing is a no-op that leaves time
    // real.
    EXPECT_FALSE(corvane::PinTestClock(1000000000));
    EXPECT_FALSE(corvane::TestClockPinned());
    corvane::AdvanceTestClock(5000);  // nothing to advance
    EXPECT_LE(std::llabs(static_cast<long long>(corvane::TimeNow() - std::time(nullptr))), 2);
  }
  setenv("CORVANE_TEST", saved.c_str(), 1);
}

}  // namespace
