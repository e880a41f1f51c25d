// Schedule texts the scan and update settings send to the agents, and
// their reading back into the dialogs' lists.
#pragma once

#include <string>

#include "platform/types.h"

// The calendar date days before now (the time of day is kept). Counted in
// calendar days, so a day of 23 or 25 hours never skips or repeats a date.
SYSTEMTIME DaysBefore(const SYSTEMTIME& now, int days);

// ---- scan schedule: "scanscheduletype" and "scanschedule"

enum ScanScheduleType { kScanDaily = 0, kScanAlternate = 1, kScanWeekly = 2 };

// type: the index of the type list; dayName only for weekly; hour, minute
// and marker as the lists show them ("05", "30", "PM"). The last-run date
// is now less one, two or seven days.
std::string BuildScanSchedule(int type, const char* dayName, const char* hour, const char* minute,
                              const char* marker, const SYSTEMTIME& now);
// "Daily", "Alternate" or "no" (weekly).
const char* ScanScheduleTypeText(int type);

// List indexes as the dialog selects them; -1 leaves a list unselected.
struct ScanScheduleFields {
  int type = -1;
  int day = -1;
  int hour = -1;
  int minute = -1;
  int marker = -1;
};
// From the stored texts; anything it cannot read stays -1.
ScanScheduleFields ParseScanSchedule(const char* schedule, const char* type);

// ---- update schedule: "UpdateSchedule"

// Daily at hour (1-12), minute and marker (0 AM, 1 PM), the last run the
// day before; or every hours:minute, counted from now.
std::string BuildUpdateDaily(int hour12, int minute, int marker, const SYSTEMTIME& now);
std::string BuildUpdateInterval(int hours, int minute, const SYSTEMTIME& now);

struct UpdateScheduleFields {
  int type = -1;    // 0 Daily, 1 Interval
  int hour = -1;    // Daily: index of "01".."12"; Interval: index of "00".."23"
  int minute = -1;  // index of "00".."59"
  int marker = -1;  // Daily: 0 AM, 1 PM
};
UpdateScheduleFields ParseUpdateSchedule(const char* schedule);
