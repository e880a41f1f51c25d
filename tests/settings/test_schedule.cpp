// Schedule texts of the scan and update settings: dates counted back in
// calendar days, the 12-hour clock, and reading every text back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/schedule.h"

namespace {

// Builds a SYSTEMTIME from a calendar date and a time with every other field zero, so wDayOfWeek
// starts at 0 and any weekday a test checks must come from the code under test; the default hour
// of 10:00 keeps most cases away from midnight.
SYSTEMTIME At(int y, int mo, int d, int h = 10, int mi = 0) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  return st;
}

// The date part is counted back from now in calendar days: one day for the daily type (1 March
// 2026 gives 28/02/2026), two for the alternate type (3 March 2026 gives 01/03/2026) and seven for
// the weekly type (1 January 2026 gives 25/12/2025), written DD/MM/YYYY with the chosen clock time
// rather than now's time.
TEST(Schedule, ScanTexts) {
  // now, type, day, hour, minute, marker -> text
  const struct {
    SYSTEMTIME now;
    int type;
    // Only the weekly cases pass a day, and only their text carries it, before the time.
    const char* day;
    const char* hour;
    const char* minute;
    const char* marker;
    const char* text;
  } cases[] = {
      {At(2026, 3, 3), kScanAlternate, "", "05", "30", "PM", "Daily,05:30 PM,01/03/2026 05:30 PM,Y"},
      {At(2026, 3, 1), kScanDaily, "", "12", "00", "AM", "Daily,12:00 AM,28/02/2026 12:00 AM,Y"},
      {At(2024, 3, 1), kScanDaily, "", "01", "05", "AM", "Daily,01:05 AM,29/02/2024 01:05 AM,Y"},
      {At(2024, 3, 2), kScanAlternate, "", "11", "59", "PM", "Daily,11:59 PM,29/02/2024 11:59 PM,Y"},
      {At(2026, 1, 1, 0, 10), kScanWeekly, "Monday", "09", "15", "AM",
       "Weekly,Monday 09:15 AM,25/12/2025 09:15 AM,Y"},
      {At(2026, 1, 2, 23, 59), kScanAlternate, "", "03", "45", "PM", "Daily,03:45 PM,31/12/2025 03:45 PM,Y"},
      // The morning after a 23-hour day: a day back is still yesterday.
      {At(2026, 3, 30, 0, 30), kScanDaily, "", "12", "30", "PM", "Daily,12:30 PM,29/03/2026 12:30 PM,Y"},
      {At(2026, 10, 26, 0, 10), kScanWeekly, "Sunday", "12", "30", "PM",
       "Weekly,Sunday 12:30 PM,19/10/2026 12:30 PM,Y"},
  };
  // The leap cases go back over 29 February 2024 from both 1 and 2 March, and the last case goes
  // back seven days from ten past midnight on 26 October 2026 and still lands on 19/10.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BuildScanSchedule(c.type, c.day, c.hour, c.minute, c.marker, c.now), c.text);
  }
}

// Round trip over every type, weekday, AM and PM and hour, with minutes in steps of 7 (0, 7, …
// 56).
TEST(Schedule, EveryScanTextReadsBack) {
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int type = 0; type < 3; ++type)
    for (int day = 0; day < 7; ++day)
      for (int hour = 0; hour < 12; ++hour)
        for (int minute = 0; minute < 60; minute += 7)
          for (int marker = 0; marker < 2; ++marker) {
            char h[4], m[4];
            // The text clock runs 01 to 12 while the parsed hour is an index, so hour 0 is written
            // "01" and must come back as 0.
            snprintf(h, sizeof h, "%02d", hour + 1);
            snprintf(m, sizeof m, "%02d", minute);
            const std::string text =
                BuildScanSchedule(type, days[day], h, m, marker ? "PM" : "AM", At(2026, 1, 1 + day));
            // The type is passed to the parser as its text, from ScanScheduleTypeText, next to the
            // schedule itself.
            const ScanScheduleFields f = ParseScanSchedule(text.c_str(), ScanScheduleTypeText(type));
            ASSERT_EQ(f.type, type) << text;
            // The day is only checked for the weekly type, since only its text holds one.
            if (type == kScanWeekly) {
              ASSERT_EQ(f.day, day) << text;
            }
            ASSERT_EQ(f.hour, hour) << text;
            ASSERT_EQ(f.minute, minute) << text;
            ASSERT_EQ(f.marker, marker) << text;
          }
}

// Each field is read on its own, and -1 marks one that could not be read: "00:30 PM" loses its
// hour but keeps minute 30 and PM, and "Alternate … 05:30 PM" gives hour index 4. "Weekly,Someday
// …" under the type text "no" still gives type 2, while "garbage" under "Daily" gives type 0 and
// nothing else.
TEST(Schedule, BrokenScanTextsLeaveListsUnselected) {
  // schedule, type -> type, day, hour, minute, marker
  const struct {
    const char* schedule;
    const char* type;
    ScanScheduleFields f;
  } cases[] = {
      {"Alternate,05:30 PM,15/01/2015 05:30 PM,Y", "Alternate", {1, -1, 4, 30, 1}},
      {"Daily,00:30 PM,x,Y", "Daily", {0, -1, -1, 30, 1}},
      {"Daily,13:61 XM,x,Y", "Daily", {0, -1, -1, -1, -1}},
      {"Weekly,Someday 01:00 AM,x,Y", "no", {2, 0, 0, 0, 0}},
      {"garbage", "Daily", {0, -1, -1, -1, -1}},
      {"", "other", {-1, -1, -1, -1, -1}},
      {"-", "-", {-1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schedule);
    const ScanScheduleFields f = ParseScanSchedule(c.schedule, c.type);
    EXPECT_EQ(f.type, c.f.type);
    EXPECT_EQ(f.day, c.f.day);
    EXPECT_EQ(f.hour, c.f.hour);
    EXPECT_EQ(f.minute, c.f.minute);
    EXPECT_EQ(f.marker, c.f.marker);
  }
}

// A daily update text keeps the given 1-12 hour and minute, with marker 1 as PM, and dates itself
// one calendar day back: 1 January 2025 gives 31/12/2024, and 00:30 on 30 March 2026 gives
// 29/03/2026.
TEST(Schedule, UpdateTexts) {
  EXPECT_EQ(BuildUpdateDaily(5, 30, 1, At(2026, 3, 1)), "Daily,05:30 PM,28/02/2026 05:30 PM,Y");
  EXPECT_EQ(BuildUpdateDaily(12, 0, 0, At(2025, 1, 1)), "Daily,12:00 AM,31/12/2024 12:00 AM,Y");
  EXPECT_EQ(BuildUpdateDaily(9, 5, 0, At(2026, 3, 30, 0, 30)), "Daily,09:05 AM,29/03/2026 09:05 AM,Y");
  // Interval: the moment itself on the 12-hour clock (0 stays 00 AM).
  const struct {
    int h, mi;
    const char* text;
  } clock[] = {
      {0, 10, "Interval,02:30,29/02/2024 00:10 AM,Y"},
      {12, 30, "Interval,02:30,29/02/2024 12:30 PM,Y"},
      {23, 59, "Interval,02:30,29/02/2024 11:59 PM,Y"},
      {11, 59, "Interval,02:30,29/02/2024 11:59 AM,Y"},
  };
  // The two numbers after "Interval," are the length (2 and 30 give "02:30"); the date is now's
  // own day, not a day back, and 23:59 is written 11:59 PM.
  for (const auto& c : clock) EXPECT_EQ(BuildUpdateInterval(2, 30, At(2024, 2, 29, c.h, c.mi)), c.text);
}

TEST(Schedule, EveryUpdateTextReadsBack) {
  for (int hour = 1; hour <= 12; ++hour)
    for (int minute = 0; minute < 60; ++minute)
      for (int marker = 0; marker < 2; ++marker) {
        const std::string text = BuildUpdateDaily(hour, minute, marker, At(2026, 5, 1, 13, 7));
        const UpdateScheduleFields f = ParseUpdateSchedule(text.c_str());
        ASSERT_EQ(f.type, 0) << text;
        // A daily hour of 1 to 12 comes back as index 0 to 11.
        ASSERT_EQ(f.hour, hour - 1) << text;
        ASSERT_EQ(f.minute, minute) << text;
        ASSERT_EQ(f.marker, marker) << text;
      }
  for (int hours = 0; hours < 24; ++hours)
    for (int minute = 0; minute < 60; ++minute) {
      const std::string text = BuildUpdateInterval(hours, minute, At(2026, 5, 1, hours, minute));
      const UpdateScheduleFields f = ParseUpdateSchedule(text.c_str());
      ASSERT_EQ(f.type, 1) << text;
      // An interval's hours come back unchanged, 0 to 23.
      ASSERT_EQ(f.hour, hours) << text;
      ASSERT_EQ(f.minute, minute) << text;
    }
  // Each text breaks one rule: no schedule, an empty time, a one-digit hour, hour 13 on the
  // 12-hour clock, 24 interval hours, minute 60, the weekly type (which update texts do not use)
  // and a marker other than AM or PM.
  for (const char* broken : {"-", "", "Daily,", "Daily,5:30,x", "Daily,13:00 PM,x", "Interval,24:00,x",
                             "Interval,02:60,x", "Weekly,01:00 AM,x", "Daily,01:00 XM,x"}) {
    EXPECT_EQ(ParseUpdateSchedule(broken).type, -1) << broken;
  }
}

// wDayOfWeek follows SYSTEMTIME, 0 for Sunday: 28 February 2026 is a Saturday, hence 6. 2000 is a
// leap year, so two days before 1 March is 28 February; 2100 is not, so one day before 1 March is
// 28 February.
TEST(Schedule, DaysBeforeCrossesMonthsYearsAndLeapDays) {
  const struct {
    SYSTEMTIME now;
    int days;
    int y, m, d, weekday;
  } cases[] = {
      {At(2026, 3, 1), 1, 2026, 2, 28, 6}, {At(2024, 3, 1), 1, 2024, 2, 29, 4},
      {At(2026, 1, 1), 7, 2025, 12, 25, 4}, {At(2000, 3, 1), 2, 2000, 2, 28, 1},
      {At(1900 + 200, 3, 1), 1, 2100, 2, 28, 0},
  };
  for (const auto& c : cases) {
    const SYSTEMTIME st = DaysBefore(c.now, c.days);
    EXPECT_EQ(st.wYear, c.y);
    EXPECT_EQ(st.wMonth, c.m);
    EXPECT_EQ(st.wDay, c.d);
    EXPECT_EQ(st.wDayOfWeek, c.weekday);
    // Going back whole days leaves the clock time as it was.
    EXPECT_EQ(st.wHour, c.now.wHour);
  }
}

}  // namespace
