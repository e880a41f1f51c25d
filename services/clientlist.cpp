/*
 * Holds the client list's 57 column headers and widths, finds rows by key, writes a ClientRow's
 * set cells and computes a row's dashboard share. ClientRowShare reads the shown update and expiry
 * texts through ShownUpdateDay and ExpiryDay. Both turn into a day start through CheckedLocalTime
 * and are compared with the caller's now in whole days of 86400 seconds.
 */
#include "services/clientlist.h"

#include <cstdlib>
#include <cstring>

#include "services/hub.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "ui/listctrl.h"

// Indexed by ClientColumn, so entry c must stay the header of enum value c. The three width-0
// columns are inserted but take no space.
const ClientColumnInfo kClientColumns[kClientColumnCount] = {
    {"Sr. No.", 65},
    {"Client IP", 120},
    {"Host Name", 120},
    {"Key No.", 129},
    {"Current Update", 123},
    {"Client Connect", 135},
    {"Daily Connect", 0},
    {"Info Date", 140},
    {"Operating System", 230},
    {"Last Scan", 138},
    {"Threats Cleaned", 135},
    {"Removable Scan Count", 148},
    {"Threats Blocked", 120},
    {"Shield", 60},
    {"App Control", 110},
    {"ScanPC Result", 120},
    {"USB Drive Status", 120},
    {"Scanning Schedule", 183},
    {"Expiry Date", 105},
    {"Web Control", 100},
    {"OK", 0},
    {"Update Schedule", 180},
    {"Icon", 0},
    {"Backup Path", 135},
    {"Month", 60},
    {"Files", 60},
    {"Size", 65},
    {"Backup Drive Free Space", 160},
    {"Backup Drive Total Space", 160},
    {"Last Auto Backup", 120},
    {"Auto Data Backup", 120},
    {"Web Shield", 70},
    {"Web Scanning", 80},
    {"Traffic Monitor", 100},
    {"Net Usage", 110},
    {"Block Dangerous Sites", 150},
    {"Anti-Phishing", 80},
    {"Advt Block", 80},
    {"AddGen", 70},
    {"Group Name", 110},
    {"Policy Name", 100},
    {"Assigned Date", 140},
    {"Policy Applied", 155},
    {"Last Registry Backup", 155},
    {"Registry Backup Size", 155},
    {"Mobile Devices", 120},
    {"Critical/Urgent", 150},
    {"Important", 100},
    {"Moderate", 100},
    {"Total", 900},
    {"SMB1(Sharing)", 100},
    {"MAC ID", 150},
    {"LAN Card Count", 150},
    {"LDM", 50},
    {"OS Protection", 110},
    {"Drives Protected", 150},
    {"OS Protection Mode", 130},
};

void InsertClientColumns(CListCtrl& list) {
  for (int c = 0; c < kClientColumnCount; ++c)
    list.InsertColumn(c, kClientColumns[c].header, LVCFMT_LEFT, kClientColumns[c].width);
  // Runs after all insertions, so the host column ends at 121 pixels whatever its table entry
  // says.
  list.SetColumnWidth(kColHost, 121);
}

// A linear scan from row 0, so with duplicate keys the first row wins. A null key or an empty list
// gives -1.
int FindClientRowByKey(const CListCtrl& list, const char* key) {
  if (!key) return -1;
  const int n = list.GetItemCount();
  char cell[32];
  for (int i = 0; i < n; ++i) {
    cell[0] = '\0';
    list.GetItemText(i, kColKey, cell, sizeof cell);
    if (_stricmp(cell, key) == 0) return i;
  }
  return -1;
}

int FindClientRowByKey(const char* key) {
  if (!g_pMainDlg) return -1;
  return FindClientRowByKey(g_pMainDlg->m_lstClients, key);
}

// Groups adjacent set cells into runs. With has set for columns 2, 3, 4 and 18, it makes two
// SetRowTexts calls: (text[2], count 3, at 2) and (text[18], count 1, at 18). Cells not set keep
// what the list already shows.
void WriteClientRow(CListCtrl& list, int index, const ClientRow& row) {
  int c = 0;
  while (c < kClientColumnCount) {
    if (!row.has[c]) {
      ++c;
      continue;
    }
    int end = c;
    while (end < kClientColumnCount && row.has[end]) ++end;
    list.SetRowTexts(index, &row.text[c], end - c, c);
    c = end;
  }
}

namespace {
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr time_t kDay = 86400;
}  // namespace

const char* MonthName(int month) { return (month >= 1 && month <= 12) ? kMonths[month - 1] : ""; }

int MonthFromName(const char* text) {
  if (!text) return 0;
  for (int m = 0; m < 12; ++m)
    if (_stricmp(text, kMonths[m]) == 0) return m + 1;
  return 0;
}

// Out-of-range parts are refused before LocalMakeTime sees them. Day 31 passes for every month.
time_t CheckedLocalTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return -1;
  return corvane::LocalMakeTime(year, month, day, hour, minute, second);
}

namespace {

// "%02d-%s %d" as the update column shows it -> start of that day, or -1.
time_t ShownUpdateDay(const char* text) {
  const char* dash = std::strchr(text, '-');
  const char* blank = dash ? std::strchr(dash, ' ') : nullptr;
  // The month name must be exactly the three characters between the first '-' and the next blank;
  // anything else gives -1.
  if (!dash || !blank || blank - dash - 1 != 3) return -1;
  char name[4];
  std::memcpy(name, dash + 1, 3);
  name[3] = '\0';
  int month = MonthFromName(name);
  if (!month) return -1;
  // atoi reads the day before the dash and the year after the blank. A missing number becomes 0
  // and fails the range check.
  return CheckedLocalTime(std::atoi(blank + 1), month, std::atoi(text));
}

// "day/month/year" of the expiry column -> that day, or -1 (the year must
// be after 2000).
time_t ExpiryDay(const char* text) {
  const char* s1 = std::strchr(text, '/');
  const char* s2 = s1 ? std::strchr(s1 + 1, '/') : nullptr;
  if (!s2) return -1;
  int year = std::atoi(s2 + 1);
  // Years up to 2000 are refused here, although CheckedLocalTime would take them.
  if (year <= 2000) return -1;
  return CheckedLocalTime(year, std::atoi(s1 + 1), std::atoi(text));
}

}  // namespace

unsigned ClientRowShare(const CString* cells, time_t now, bool scanAborted) {
  // An empty update cell means no bits at all, even when other cells would set some.
  if (cells[kColCurrentUpdate].IsEmpty()) return 0;  // short row
  unsigned share = 0;
  time_t day = ShownUpdateDay(cells[kColCurrentUpdate]);
  // Whole days come from truncating division: 15 days 23 hours gives 15 and no bit, while 16 days
  // gives the bit. An unreadable date sets no bit, but the other checks still run.
  if (day != -1 && (now - day) / kDay > 15) share |= kShareOldUpdate;
  if (std::atoi(cells[kColThreatsCleaned]) > 0) share |= kShareThreatsCleaned;
  if (std::atoi(cells[kColThreatsBlocked]) > 0) share |= kShareThreatsBlocked;
  // Shield and web shield set a bit only on an exact "OFF". App control and auto backup set one on
  // anything but "ON" in any case, empty included.
  if (std::strcmp(cells[kColShield], "OFF") == 0) share |= kShareShieldOff;
  if (_stricmp(cells[kColAppControl], "ON") != 0) share |= kShareAppControlOff;
  if (scanAborted) share |= kShareScanAborted;
  time_t expiry = ExpiryDay(cells[kColExpiry]);
  // A past expiry gives a negative count and sets the bit. Truncation toward zero means 30 days 23
  // hours ahead still counts as 30.
  if (expiry != -1 && (expiry - now) / kDay <= 30) share |= kShareExpiringSoon;
  if (_stricmp(cells[kColAutoBackup], "ON") != 0) share |= kShareAutoBackupOff;
  if (std::strcmp(cells[kColWebShield], "OFF") == 0) share |= kShareWebShieldOff;
  return share;
}
