/*
 * Builds and reads the schedule texts of the scan and update settings. Each builder finds its
 * last-run date by turning now into a day count, stepping back and turning it into a date again,
 * then prints fixed-width fields. Each parser walks the text with strchr from separator to
 * separator, turning each piece into a list index through Number, and stops at the first missing
 * separator so the fields not yet reached stay -1.
 */
#include "settings/schedule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a civil date, and back.
long long DaysFromCivil(int y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the end of a year, so January and February
  // belong to the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of that March-based year: March gives (0+2)/5 = 0, January gives (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in one 400-year Gregorian cycle; subtracting 719468 makes
  // 1970-01-01 day zero.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// A whole number of at most digits digits at s, in [lo, hi]; -1 otherwise.
int Number(const char* s, size_t len, int lo, int hi) {
  // Only one or two digits are accepted, so an empty piece or "005" gives -1.
  if (len == 0 || len > 2) return -1;
  int v = 0;
  for (size_t i = 0; i < len; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v >= lo && v <= hi ? v : -1;
}

}  // namespace

SYSTEMTIME DaysBefore(const SYSTEMTIME& now, int days) {
  SYSTEMTIME out = now;
  int y;
  unsigned m, d;
  const long long z = DaysFromCivil(now.wYear, now.wMonth, now.wDay) - days;
  CivilFromDays(z, y, m, d);
  out.wYear = static_cast<WORD>(y);
  out.wMonth = static_cast<WORD>(m);
  out.wDay = static_cast<WORD>(d);
  // wDayOfWeek counts from Sunday as 0; adding 11 keeps a negative remainder positive: z = 0 gives
  // 4 (Thursday), z = -1 gives (-1+11)%7 = 3 (Wednesday).
  out.wDayOfWeek = static_cast<WORD>(((z % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return out;
}

const char* ScanScheduleTypeText(int type) {
  switch (type) {
    case kScanDaily: return "Daily";
    case kScanAlternate: return "Alternate";
    default: return "no";
  }
}

std::string BuildScanSchedule(int type, const char* dayName, const char* hour, const char* minute,
                              const char* marker, const SYSTEMTIME& now) {
  // Any type other than daily or alternate counts back seven days.
  const int period = type == kScanDaily ? 1 : type == kScanAlternate ? 2 : 7;
  const SYSTEMTIME last = DaysBefore(now, period);
  char text[256];
  // Only weekly carries the day name; daily and alternate share the "Daily," text and differ only
  // by the separate type text. Example: weekly, "Monday", "05", "30", "PM" gives "Weekly,Monday
  // 05:30 PM,<date seven days back> 05:30 PM,Y".
  if (type == kScanWeekly)
    snprintf(text, sizeof text, "Weekly,%s %s:%s %s,%02d/%02d/%d %s:%s %s,%s", dayName, hour, minute, marker,
             last.wDay, last.wMonth, last.wYear, hour, minute, marker, "Y");
  else
    snprintf(text, sizeof text, "Daily,%s:%s %s,%02d/%02d/%d %s:%s %s,%s", hour, minute, marker, last.wDay,
             last.wMonth, last.wYear, hour, minute, marker, "Y");
  return text;
}

ScanScheduleFields ParseScanSchedule(const char* schedule, const char* type) {
  ScanScheduleFields f;
  // An unmatched type text leaves type -1 while the time is still read.
  if (strcmp(type, "Daily") == 0) f.type = kScanDaily;
  else if (strcmp(type, "Alternate") == 0) f.type = kScanAlternate;
  else if (strcmp(type, "no") == 0) f.type = kScanWeekly;
  // Skips the leading word up to the first comma.
  const char* s = strchr(schedule, ',');
  if (!s) return f;
  ++s;
  if (f.type == kScanWeekly) {
    const char* blank = strchr(s, ' ');
    if (!blank) return f;
    f.day = 0;  // an unknown name falls back to the first day
    for (int i = 0; i < 7; ++i)
      if (strlen(kDayNames[i]) == static_cast<size_t>(blank - s) && strncmp(s, kDayNames[i], blank - s) == 0) f.day = i;
    s = blank + 1;
  }
  const char* colon = strchr(s, ':');
  if (!colon) return f;
  const int hour = Number(s, colon - s, 1, 12);
  // Hours 1..12 become indexes 0..11: "05" gives 4, "12" gives 11.
  f.hour = hour < 0 ? -1 : hour - 1;
  s = colon + 1;
  const char* blank = strchr(s, ' ');
  if (!blank) return f;
  f.minute = Number(s, blank - s, 0, 59);
  s = blank + 1;
  const char* comma = strchr(s, ',');
  if (!comma) return f;
  const size_t len = comma - s;
  // The marker must be exactly "AM" or "PM" before the comma, or it stays -1.
  if (len == 2 && strncmp(s, "AM", 2) == 0) f.marker = 0;
  else if (len == 2 && strncmp(s, "PM", 2) == 0) f.marker = 1;
  return f;
}

std::string BuildUpdateDaily(int hour12, int minute, int marker, const SYSTEMTIME& now) {
  const SYSTEMTIME last = DaysBefore(now, 1);
  // Any marker other than 0 prints PM.
  const char* m = marker == 0 ? "AM" : "PM";
  char text[128];
  snprintf(text, sizeof text, "Daily,%02d:%02d %s,%02d/%02d/%d %02d:%02d %s,Y", hour12, minute, m, last.wDay,
           last.wMonth, last.wYear, hour12, minute, m);
  return text;
}

std::string BuildUpdateInterval(int hours, int minute, const SYSTEMTIME& now) {
  // The 12-hour clock of the list's dates: 0 stays "00 AM", 12 is "12 PM".
  const bool pm = now.wHour >= 12;
  // wHour 0 prints 00 AM, 12 prints 12 PM, 13 prints 01 PM.
  const int hour = now.wHour > 12 ? now.wHour - 12 : now.wHour;
  char text[128];
  // Unlike the daily text, the last-run part is now itself, with its own time of day rather than
  // the schedule's.
  snprintf(text, sizeof text, "Interval,%02d:%02d,%02d/%02d/%d %02d:%02d %s,Y", hours, minute, now.wDay, now.wMonth,
           now.wYear, hour, now.wMinute, pm ? "PM" : "AM");
  return text;
}

UpdateScheduleFields ParseUpdateSchedule(const char* schedule) {
  UpdateScheduleFields f;
  const bool daily = strncmp(schedule, "Daily,", 6) == 0;
  const bool interval = strncmp(schedule, "Interval,", 9) == 0;
  if (!daily && !interval) return f;
  const char* s = schedule + (daily ? 6 : 9);
  // "hh:mm AM," or "hh:mm,"
  const char* colon = strchr(s, ':');
  if (!colon) return f;
  const int hour = daily ? Number(s, colon - s, 1, 12) : Number(s, colon - s, 0, 23);
  const char* end = colon + 1;
  while (*end >= '0' && *end <= '9') ++end;
  const int minute = Number(colon + 1, end - colon - 1, 0, 59);
  int marker = -1;
  if (daily) {
    if (strncmp(end, " AM,", 4) == 0) marker = 0;
    else if (strncmp(end, " PM,", 4) == 0) marker = 1;
  } else if (*end != ',') {
    return f;
  }
  // Nothing is filled in unless every part was read, so a half-valid text leaves all four fields
  // -1.
  if (hour < 0 || minute < 0 || (daily && marker < 0)) return f;
  f.type = daily ? 0 : 1;
  f.hour = daily ? hour - 1 : hour;
  f.minute = minute;
  f.marker = marker;
  return f;
}
