// The client report ("client_report.log" of the data folder, uploaded by
// the unattended run) and the group statistics ("Group\GroupStats.ini")
// written from the client list.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class CHub;

// One row of the report: the list cells it needs, as zero-terminated texts.
struct ReportRecord {
  char ip[256];
  char host[256];
  char key[256];
  char update[256];
  char connect[256];
  char daily[64];
  char info[256];
  char expiry[64];
};

// Whole calendar days from one local date to another (b - a), counted by
// dates, not by elapsed seconds: a clock change never makes a day short.
int CalendarDaysBetween(int y1, int m1, int d1, int y2, int m2, int d2);

// Order of the report: by the update day of column 4 ("%02d-%s %d"),
// undated rows ("-", empty or unreadable) first. Negative, 0 or positive.
int CompareReportRows(const ReportRecord& a, const ReportRecord& b);

// Writes the report and the statistics for records in the given order;
// today is the local date the expiry and update rules count from. FALSE
// when the report file cannot be opened (the statistics stay deleted).
BOOL BuildClientReportFiles(const char* dataFolder, const std::vector<ReportRecord>& records, const SYSTEMTIME& today);

// The export of the main window's list (rows copied, sorted, written).
BOOL ExportClientReport(CHub* dlg);
