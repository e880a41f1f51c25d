// The table-backed local time conversion against plain mktime, across
// zones with offset changes at night, at midnight and by half an hour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/timeutil.h"

namespace {

time_t Plain(int y, int mo, int d, int h, int mi, int s) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

struct Moment {
  int y, mo, d, h, mi, s;
};

bool ReadsAs(time_t t, const Moment& m) {
  struct tm l;
  return localtime_r(&t, &l) && l.tm_year == m.y - 1900 && l.tm_mon == m.mo - 1 && l.tm_mday == m.d &&
         l.tm_hour == m.h && l.tm_min == m.mi && l.tm_sec == m.s;
}

// Every quarter hour of the days around each zone's changes, plus the
// seconds at the edges, compared with mktime; the table is asked twice so
// the second answer comes from it.
// Returns how many times were met twice (a repeated hour).
int ExpectSameAsMktime(const char* zone, const Moment* days, size_t n) {
  ZoneScope scope(zone);
  int ambiguous = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      for (int dd = -1; dd <= 1; ++dd) {
        for (int minute = 0; minute < 24 * 60; minute += 15) {
          for (int s : {0, 59}) {
            const Moment m{days[i].y, days[i].mo, days[i].d + dd, minute / 60, minute % 60, s};
            if (m.d < 1) continue;
            const time_t got = corvane::LocalMakeTime(m.y, m.mo, m.d, m.h, m.mi, m.s);
            const time_t want = Plain(m.y, m.mo, m.d, m.h, m.mi, m.s);
            if (got == want) continue;
            // A repeated hour: mktime itself answers either instant,
            // depending on its calls before. Both must read as asked.
            EXPECT_TRUE(ReadsAs(got, m) && ReadsAs(want, m))
                << zone << " " << m.y << "-" << m.mo << "-" << m.d << " " << m.h << ":" << m.mi << ":" << m.s
                << " pass " << pass << ": " << got << " vs " << want;
            ++ambiguous;
          }
        }
      }
    }
  }
  return ambiguous;
}

TEST(LocalMakeTime, SameAsMktimeAcrossOffsetChanges) {
  const Moment ny[] = {{2026, 3, 8}, {2026, 11, 1}, {2026, 7, 15}, {2000, 4, 2}, {1999, 10, 31}};
  ExpectSameAsMktime("America/New_York", ny, std::size(ny));
  const Moment london[] = {{2026, 3, 29}, {2026, 10, 25}, {2026, 1, 1}};
  ExpectSameAsMktime("Europe/London", london, std::size(london));
  // Changes at midnight: the day starts at 01:00 or has two midnights.
  const Moment havana[] = {{2026, 3, 8}, {2026, 11, 1}, {2015, 3, 8}, {2015, 11, 1}};
  ExpectSameAsMktime("America/Havana", havana, std::size(havana));
  // A half-hour change.
  const Moment howe[] = {{2026, 4, 5}, {2026, 10, 4}};
  ExpectSameAsMktime("Australia/Lord_Howe", howe, std::size(howe));
  const Moment kolkata[] = {{2026, 12, 12}, {1970, 1, 2}, {2038, 1, 19}, {2099, 12, 31}};
  ExpectSameAsMktime("Asia/Kolkata", kolkata, std::size(kolkata));
}

TEST(LocalMakeTime, DaysPastTheMonthEndRollOverAsMktimeDoes) {
  ZoneScope scope("America/New_York");
  const Moment cases[] = {{2026, 2, 31, 10, 0, 0}, {2024, 2, 30, 0, 0, 0}, {2026, 4, 31, 23, 59, 59},
                          {2026, 12, 31, 23, 59, 59}, {2026, 2, 29, 2, 30, 0}};
  for (const Moment& m : cases)
    EXPECT_EQ(corvane::LocalMakeTime(m.y, m.mo, m.d, m.h, m.mi, m.s), Plain(m.y, m.mo, m.d, m.h, m.mi, m.s))
        << m.y << "-" << m.mo << "-" << m.d;
}

TEST(LocalMakeTime, ZoneChangeIsSeenAtOnce) {
  // A day answered from the table in one zone must not be reused in another.
  time_t inKolkata, inLondon;
  {
    ZoneScope scope("Asia/Kolkata");
    inKolkata = corvane::LocalMakeTime(2026, 6, 1, 12, 0, 0);
    EXPECT_EQ(inKolkata, Plain(2026, 6, 1, 12, 0, 0));
  }
  {
    ZoneScope scope("Europe/London");
    inLondon = corvane::LocalMakeTime(2026, 6, 1, 12, 0, 0);
    EXPECT_EQ(inLondon, Plain(2026, 6, 1, 12, 0, 0));
  }
  EXPECT_EQ(inLondon - inKolkata, 4 * 3600 + 1800);
}

}  // namespace
