// Client report and group statistics of the unattended run.
#include "services/clientreport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/clientlist.h"
#include "services/hub.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/timeutil.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int y, int m, int d) {
  // Shifts January and February to the end of the previous year, so a leap day is the last day of
  // its year. Each era of 400 years holds 146097 days, and the last subtraction makes the epoch
  // day of the comment above come out as 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March: March maps to 0 and gives 0; April maps to 1 and gives
  // (153+2)/5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

bool DateInRange(int y, int m, int d) { return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31; }

struct Date {
  int y = 0, m = 0, d = 0;
};

// Column 4 as the list shows it: exactly "%02d-%s %d" in 11 characters.
bool ParseUpdateDate(const char* text, Date* out) {
  // Fixed positions: day in 0-1, '-' at 2, month name in 3-5, blank at 6 and a four-digit year in
  // 7-10.
  if (!text || std::strlen(text) != 11 || text[2] != '-' || text[6] != ' ') return false;
  char name[4] = {text[3], text[4], text[5], 0};
  const int month = MonthFromName(name);
  const int day = std::atoi(text);
  const int year = std::atoi(text + 7);
  if (month == 0 || !DateInRange(year, month, day)) return false;
  *out = {year, month, day};
  return true;
}

// Column 18: "day/month/year".
bool ParseExpiryDate(const char* text, Date* out) {
  // text must not be null. There is no length check here, and a missing number reads as 0 and
  // fails DateInRange.
  const char* s1 = std::strchr(text, '/');
  const char* s2 = s1 ? std::strchr(s1 + 1, '/') : nullptr;
  if (!s2) return false;
  const int day = std::atoi(text), month = std::atoi(s1 + 1), year = std::atoi(s2 + 1);
  if (!DateInRange(year, month, day)) return false;
  *out = {year, month, day};
  return true;
}

long UpdateDayNumber(const char* text) {
  Date d;
  // Undated rows get a value far below any real day number (the lowest year, 1900, already gives
  // -25567), so they sort first.
  if (!text[0] || std::strcmp(text, "-") == 0 || !ParseUpdateDate(text, &d)) return -1000000000L;
  return DaysFromCivil(d.y, d.m, d.d);
}

// Counts of one group, keys in the order they were first counted (as the
// per-key profile writes would have put them in the file).
struct GroupCount {
  std::string name;
  int total = 0;
  int counts[3] = {0, 0, 0};  // ExpiredPC, UpdateProblems, OKPCs
  int order[3] = {-1, -1, -1};
  int used = 0;
};
constexpr const char* kCountKeys[3] = {"ExpiredPC", "UpdateProblems", "OKPCs"};

// Example: a group whose first client was OK and whose second was expired gives "[name]",
// "TotalPC=2", "OKPCs=1", "ExpiredPC=1", each ending in CRLF.
std::string GroupStatsText(const std::vector<GroupCount>& groups) {
  std::string text;
  for (const GroupCount& g : groups) {
    text += "[" + g.name + "]\r\nTotalPC=" + std::to_string(g.total) + "\r\n";
    for (int i = 0; i < g.used; ++i)
      text += std::string(kCountKeys[g.order[i]]) + "=" + std::to_string(g.counts[g.order[i]]) + "\r\n";
  }
  return text;
}

void Copy(char* dst, size_t size, const CString& s) { std::snprintf(dst, size, "%s", s.GetString()); }

}  // namespace

int CalendarDaysBetween(int y1, int m1, int d1, int y2, int m2, int d2) {
  return static_cast<int>(DaysFromCivil(y2, m2, d2) - DaysFromCivil(y1, m1, d1));
}

// Equal day numbers give 0, so the stable sort in ExportClientReport keeps list order among them.
int CompareReportRows(const ReportRecord& a, const ReportRecord& b) {
  const long da = UpdateDayNumber(a.update), db = UpdateDayNumber(b.update);
  return da < db ? -1 : da > db ? 1 : 0;
}

BOOL BuildClientReportFiles(const char* dataFolder, const std::vector<ReportRecord>& records, const SYSTEMTIME& today) {
  std::string statsPath = std::string(dataFolder) + "\\Group\\GroupStats.ini";
  // Deleted before anything else, so a failed report open or a run with no grouped client leaves
  // no old statistics behind.
  DeleteFileA(statsPath.c_str());
  std::string reportPath = std::string(dataFolder) + "\\client_report.log";
  FILE* f = corvane::WinFopen(reportPath.c_str(), "wt+");
  if (!f) return FALSE;

  std::vector<GroupCount> groups;
  char profile[1024 + 64];
  char line[2400];
  for (size_t i = 0; i < records.size(); ++i) {
    const ReportRecord& r = records[i];
    Date d;
    bool expired = false;
    char expiry[80];
    std::snprintf(expiry, sizeof expiry, "%s", r.expiry);
    // Expired when the expiry day is today or earlier. An unreadable expiry is never expired and
    // is printed unchanged.
    if (ParseExpiryDate(r.expiry, &d) && CalendarDaysBetween(today.wYear, today.wMonth, today.wDay, d.y, d.m, d.d) <= 0) {
      expired = true;
      std::snprintf(expiry, sizeof expiry, "*%s", r.expiry);
    }
    // An unreadable update date stays an update problem and prints as "-". A readable one is a
    // problem only when it is more than 15 calendar days old, and it is reprinted as
    // year/month/day.
    bool updateProblem = true;
    bool oldUpdate = false;
    char update[32] = "-";
    if (ParseUpdateDate(r.update, &d)) {
      oldUpdate = CalendarDaysBetween(d.y, d.m, d.d, today.wYear, today.wMonth, today.wDay) > 15;
      updateProblem = oldUpdate;
      std::snprintf(update, sizeof update, "%d/%02d/%02d", d.y, d.m, d.d);
    }
    char group[64];
    std::snprintf(profile, sizeof profile, "%s\\ClientUPDH\\%s.ini", dataFolder, r.key);
    // The default marker comes back when the key or the profile is missing. Such a client is in no
    // group, but the marker is still printed as its group column.
    GetPrivateProfileStringA("Status", "GroupName", "@#$", group, sizeof group, profile);
    if (std::strcmp(group, "@#$") != 0) {
      // Section names compare without regard to case, as in the file.
      auto it = std::find_if(groups.begin(), groups.end(), [&](const GroupCount& g) { return _stricmp(g.name.c_str(), group) == 0; });
      if (it == groups.end()) {
        groups.push_back(GroupCount{});
        groups.back().name = group;
        it = groups.end() - 1;
      }
      ++it->total;
      // Expired wins over an update problem: an expired client with an old update counts only
      // under ExpiredPC.
      const int which = expired ? 0 : updateProblem ? 1 : 2;
      // The first count of a key records its position for GroupStatsText.
      if (it->counts[which]++ == 0) it->order[it->used++] = which;
    }
    // The star marks the old update, so it stands before the update date.
    std::snprintf(line, sizeof line,
                  oldUpdate ? "%d, %s, %s, %s, *%s, %s, %s, %s, %s, %s\n" : "%d, %s, %s, %s, %s, %s, %s, %s, %s, %s\n",
                  static_cast<int>(i + 1), r.ip, r.host, r.key, update, r.connect, r.daily, r.info, expiry, group);
    std::fputs(line, f);
  }
  std::fclose(f);

  if (!groups.empty()) {
    // Counted here and written once: the same bytes as one profile write per
    // count, without reading the file back for every client.
    const std::string text = GroupStatsText(groups);
    // A stats file that cannot be opened is skipped, and the result stays TRUE.
    if (FILE* g = corvane::WinFopen(statsPath.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), g);
      std::fclose(g);
    }
  }
  return TRUE;
}

BOOL ExportClientReport(CHub* dlg) {
  CListCtrl& list = dlg->m_lstClients;
  const int count = list.GetItemCount();
  // A negative item count is taken as none. Fields longer than their buffers are cut by Copy.
  std::vector<ReportRecord> records(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    ReportRecord& r = records[static_cast<size_t>(i)];
    Copy(r.ip, sizeof r.ip, list.GetItemText(i, kColIp));
    Copy(r.host, sizeof r.host, list.GetItemText(i, kColHost));
    Copy(r.key, sizeof r.key, list.GetItemText(i, kColKey));
    Copy(r.update, sizeof r.update, list.GetItemText(i, kColCurrentUpdate));
    Copy(r.connect, sizeof r.connect, list.GetItemText(i, kColClientConnect));
    Copy(r.daily, sizeof r.daily, list.GetItemText(i, kColDailyConnect));
    Copy(r.info, sizeof r.info, list.GetItemText(i, kColInfoDate));
    Copy(r.expiry, sizeof r.expiry, list.GetItemText(i, kColExpiry));
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const ReportRecord& a, const ReportRecord& b) { return CompareReportRows(a, b) < 0; });
  SYSTEMTIME today;
  GetLocalTime(&today);
  return BuildClientReportFiles(dlg->m_szDataFolder, records, today);
}
