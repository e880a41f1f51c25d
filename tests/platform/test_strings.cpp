/*
 * Tests the string, clock and machine-name helpers. It covers StrFormatByteSize64A's three-digit
 * truncation and unit steps, case-insensitive compare, search and conversion, agreement between
 * local and UTC time under the fixed test zone, tick counters across a sleep, and
 * GetComputerNameA's buffer-size rules. Each test stands alone and is driven by a case table where
 * that fits.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <string>

#include "platform/timeutil.h"

namespace {

TEST(StrFormatByteSize, ShowsThreeDigitsCutNotRounded) {
  struct Case {
    LONGLONG size;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 bytes"},
      {1, "1 bytes"},
      {532, "532 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {2047, "1.99 KB"},          // 1.999: cut, not 2.00
      {10239, "9.99 KB"},
      {10240, "10.0 KB"},
      {102399, "99.9 KB"},
      {102400, "100 KB"},
      {1048575, "1023 KB"},       // one byte short of a MB stays in KB
      {1048576, "1.00 MB"},
      {12897485, "12.3 MB"},
      {1073741824, "1.00 GB"},
      {1610612736, "1.50 GB"},
      {1099511627776LL, "1.00 TB"},
      {1125899906842624LL, "1.00 PB"},
      {1152921504606846976LL, "1.00 EB"},
      {9223372036854775807LL, "7.99 EB"},
  };
  for (const Case& c : cases) {
    // The prefilled "junk" would survive if nothing were written; the call must return the same
    // buffer.
    char buf[32] = "junk";
    EXPECT_EQ(buf, StrFormatByteSize64A(c.size, buf, sizeof buf)) << c.size;
    EXPECT_STREQ(c.text, buf) << c.size;
  }
  char small[5];
  // A 5-byte buffer holds four characters and the NUL, so "1.50 KB" is cut to "1.50".
  StrFormatByteSize64A(1536, small, sizeof small);
  EXPECT_STREQ("1.50", small);
  // A zero-size buffer yields nullptr.
  EXPECT_EQ(nullptr, StrFormatByteSize64A(1, small, 0));
}

TEST(CaseInsensitive, CompareAndSearch) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"ClientUPDH", "CLIENTUPDH", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1}, {"ab", "abc", -1},
      {"", "", 0},                     {"a_", "AB", -1},   // compared lower-cased: '_' < 'b'
  };
  // Only the sign of the comparison is checked; this maps any magnitude to -1, 0 or 1.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sign, sign(_stricmp(c.a, c.b))) << c.a << " / " << c.b;
    // The swapped order must give the opposite sign.
    EXPECT_EQ(-c.sign, sign(_stricmp(c.b, c.a))) << c.b << " / " << c.a;
  }
  // Only the first five characters are compared; at seven, the differing digit counts.
  EXPECT_EQ(0, _strnicmp("SETIP 1", "setip 2", 5));
  EXPECT_NE(0, _strnicmp("SETIP 1", "setip 2", 7));

  char text[] = "Mixed Case 12";
  // Both calls change the text in place and return it; digits and spaces are unchanged.
  EXPECT_STREQ("MIXED CASE 12", _strupr(text));
  EXPECT_STREQ("mixed case 12", _strlwr(text));

  const char* hay = "Path C:\\Program Files\\Halvorn";
  // "Path C:\" is 8 characters, so the match begins at hay + 8.
  EXPECT_EQ(hay + 8, StrStrIA(hay, "PROGRAM files"));
  // An empty needle matches at the start; a longer needle or an empty haystack gives nullptr.
  EXPECT_EQ(hay, StrStrIA(hay, ""));
  EXPECT_EQ(nullptr, StrStrIA(hay, "halvornx"));
  EXPECT_EQ(nullptr, StrStrIA("", "a"));
}

TEST(Clock, LocalAndSystemTimeAgreeWithTheZone) {
  // Tests run with TZ=Asia/Kolkata: local is UTC + 5:30, no summer time.
  SYSTEMTIME loc, utc;
  GetLocalTime(&loc);
  GetSystemTime(&utc);
  // Treats each SYSTEMTIME as UTC through timegm, so the difference in minutes is the zone offset:
  // 5:30 is 330.
  auto minutes = [](const SYSTEMTIME& s) {
    struct tm t = {};
    t.tm_year = s.wYear - 1900;
    t.tm_mon = s.wMonth - 1;
    t.tm_mday = s.wDay;
    t.tm_hour = s.wHour;
    t.tm_min = s.wMinute;
    return static_cast<long long>(timegm(&t)) / 60;
  };
  long long diff = minutes(loc) - minutes(utc);
  EXPECT_TRUE(diff == 330 || diff == 331) << diff;  // a minute may tick between
  EXPECT_LT(utc.wMilliseconds, 1000);
  EXPECT_GE(utc.wYear, 2024);
  // timegm at midnight of each date and gmtime_r give tm_wday (0 is Sunday), which must match
  // wDayOfWeek.
  for (const SYSTEMTIME* s : {&loc, &utc}) {
    struct tm t = {};
    t.tm_year = s->wYear - 1900;
    t.tm_mon = s->wMonth - 1;
    t.tm_mday = s->wDay;
    time_t at = timegm(&t);
    struct tm back;
    gmtime_r(&at, &back);
    EXPECT_EQ(back.tm_wday, s->wDayOfWeek);
  }
}

TEST(Clock, TickCountMovesWithSleep) {
  ULONGLONG t0 = GetTickCount64();
  DWORD s0 = GetTickCount();
  Sleep(50);
  ULONGLONG t1 = GetTickCount64();
  EXPECT_GE(t1 - t0, 50u);
  EXPECT_LT(t1 - t0, 1000u);
  // The unsigned subtraction stays right even if the 32-bit count wrapped during the sleep.
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - s0), 50u);
  // The 32-bit count is the low half of the 64-bit one.
  EXPECT_LE(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(t1)), 1000u);
  Sleep(0);
}

// The expected name is the host name cut at the first dot (the whole name if there is none), then
// cut to MAX_COMPUTERNAME_LENGTH and upper-cased.
TEST(ComputerName, UpperCaseHostAndBufferRules) {
  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  std::string want(host);
  want = want.substr(0, want.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  // On input n is the buffer size; on success it becomes the length without the NUL.
  DWORD n = sizeof buf;
  ASSERT_TRUE(GetComputerNameA(buf, &n));
  EXPECT_EQ(want, buf);
  EXPECT_EQ(want.size(), n);

  char tiny[2] = {'x', 'x'};
  n = sizeof tiny;
  // Only names of two or more characters overflow the two-byte buffer. On failure n becomes the
  // size needed with the NUL, and the error is ERROR_BUFFER_OVERFLOW.
  if (want.size() >= sizeof tiny) {
    SetLastError(0);
    EXPECT_FALSE(GetComputerNameA(tiny, &n));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BUFFER_OVERFLOW), GetLastError());
    EXPECT_EQ(want.size() + 1, n);
  }
  // Exactly the name without room for the NUL is still short.
  n = static_cast<DWORD>(want.size());
  EXPECT_FALSE(GetComputerNameA(buf, &n));
  EXPECT_EQ(want.size() + 1, n);
}

}  // namespace
