// Client report and group statistics: lines, order, counts and the files'
// bytes, from the main window's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/clientlist.h"
#include "services/clientreport.h"
#include "platform/profile.h"
#include "tests/support/fleet.h"
#include "tests/support/test_clock.h"

using corvane::test::ClientListDialog;
using corvane::test::PinnedClock;

namespace {

// Fills the main window's client list, runs ExportClientReport and compares the report file and
// the group statistics file byte for byte with expected text. Add gives each row its group through
// a ClientUPDH ini named by the row's key. SetUp writes an empty group list file before each test.
// PinnedClock fixes the current time, so the age and expiry marks come out the same on every run.
// The last test checks the calendar-day count that those marks rest on.
struct Row {
  const char* ip;
  const char* host;
  const char* key;
  const char* update;
  const char* expiry;
  const char* group;  // nullptr: no group
};

class ClientReportTest : public ::testing::Test {
 protected:
  // Every row gets the same connect time, daily count and info text, so only the varied fields
  // differ in the expected lines. A null group writes no ini, so that row has no group at all.
  void Add(const Row& r) {
    CListCtrl& list = env.list();
    const int i = list.InsertItem(list.GetItemCount(), "x");
    list.SetItemText(i, kColIp, r.ip);
    list.SetItemText(i, kColHost, r.host);
    list.SetItemText(i, kColKey, r.key);
    list.SetItemText(i, kColCurrentUpdate, r.update);
    list.SetItemText(i, kColClientConnect, "10:00");
    list.SetItemText(i, kColDailyConnect, "3");
    list.SetItemText(i, kColInfoDate, "info");
    list.SetItemText(i, kColExpiry, r.expiry);
    if (r.group)
      env.machine().writeFile(env.data(std::string("ClientUPDH\\") + r.key + ".ini"),
                              std::string("[Status]\r\nGroupName=") + r.group + "\r\n");
  }
  void SetUp() override { env.machine().writeFile(env.data("Group\\GroupList.ini"), ""); }
  ClientListDialog env;
};

TEST_F(ClientReportTest, LinesInUpdateOrderWithMarksAndGroupCounts) {
  // Mid-afternoon: an expiry tomorrow is less than a day of seconds away
  // and still not expired.
  PinnedClock clock(2026, 3, 15, 15, 0, 0);
  // Rows are ordered by update date: the row without one ("-") comes first, then oldest to newest.
  // '*' marks an update more than fifteen days old: 20 Feb is 23 days back and 27 Feb is 16. It
  // also marks an expiry on or before today (14/03, 15/03) or one that is no real date
  // (29/02/2026). The expiry 16/03 is nine hours away and stays unmarked, so expiry compares
  // dates, not seconds.
  const Row rows[] = {
      {"127.0.0.1", "PC-A", "KEY000000001", "10-Mar 2026", "14/03/2026", "Alpha"},  // expired yesterday
      {"127.0.0.2", "PC-B", "KEY000000002", "20-Feb 2026", "15/03/2026", "Alpha"},  // old update, expires today
      {"127.0.0.3", "PC-C", "KEY000000003", "-", "16/03/2026", "Beta"},             // no update date
      {"127.0.0.4", "PC-D", "KEY000000004", "12-Mar 2026", "01/01/2027", nullptr},  // no group
      {"127.0.0.5", "PC-E", "KEY000000005", "14-Mar 2026", "-", "beta"},            // same section, other case
      {"127.0.0.6", "PC-F", "KEY000000006", "27-Feb 2026", "29/02/2026", "Gamma"},  // 16 days; impossible expiry
  };
  for (const Row& r : rows) Add(r);
  ASSERT_TRUE(ExportClientReport(&env.dlg()));
  EXPECT_EQ(env.machine().readFile(env.data("client_report.log")),
            "1, 127.0.0.3, PC-C, KEY000000003, -, 10:00, 3, info, 16/03/2026, Beta\r\n"
            "2, 127.0.0.2, PC-B, KEY000000002, *2026/02/20, 10:00, 3, info, *15/03/2026, Alpha\r\n"
            "3, 127.0.0.6, PC-F, KEY000000006, *2026/02/27, 10:00, 3, info, *29/02/2026, Gamma\r\n"
            "4, 127.0.0.1, PC-A, KEY000000001, 2026/03/10, 10:00, 3, info, *14/03/2026, Alpha\r\n"
            "5, 127.0.0.4, PC-D, KEY000000004, 2026/03/12, 10:00, 3, info, 01/01/2027, @#$\r\n"
            "6, 127.0.0.5, PC-E, KEY000000005, 2026/03/14, 10:00, 3, info, -, beta\r\n");
  const std::string stats = env.machine().readFile(env.data("Group\\GroupStats.ini"));
  // Only counts above zero are written. An expired row counts as expired even when its update is
  // also old (PC-B, PC-F). 'beta' goes into the [Beta] section opened by the first Beta row. PC-D
  // adds nothing. Sections appear in the order their groups first occur in the report.
  EXPECT_EQ(stats,
            "[Beta]\r\nTotalPC=2\r\nUpdateProblems=1\r\nOKPCs=1\r\n"
            "[Alpha]\r\nTotalPC=2\r\nExpiredPC=2\r\n"
            "[Gamma]\r\nTotalPC=1\r\nExpiredPC=1\r\n");

  // The same bytes as one profile write per count in that order.
  const std::string ref = env.data("Group\\Reference.ini");
  // One write per count per grouped row, in report order. Row 2 writes 1s for Alpha, row 4 raises
  // Alpha to 2, and row 6's 'beta' raises Beta's total to 2.
  const char* const writes[][3] = {
      {"Beta", "TotalPC", "1"},   {"Beta", "UpdateProblems", "1"}, {"Alpha", "TotalPC", "1"},
      {"Alpha", "ExpiredPC", "1"}, {"Gamma", "TotalPC", "1"},       {"Gamma", "ExpiredPC", "1"},
      {"Alpha", "TotalPC", "2"},   {"Alpha", "ExpiredPC", "2"},     {"beta", "TotalPC", "2"},
      {"beta", "OKPCs", "1"},
  };
  for (const auto& w : writes) WritePrivateProfileStringA(w[0], w[1], w[2], ref.c_str());
  EXPECT_EQ(env.machine().readFile(ref), stats);
}

// An empty list still succeeds with an empty report, and the statistics from an earlier run are
// removed.
TEST_F(ClientReportTest, EmptyListWritesAnEmptyReportAndDropsOldStatistics) {
  env.machine().writeFile(env.data("Group\\GroupStats.ini"), "[Old]\r\nTotalPC=4\r\n");
  ASSERT_TRUE(ExportClientReport(&env.dlg()));
  EXPECT_EQ(env.machine().readFile(env.data("client_report.log")), "");
  EXPECT_FALSE(env.machine().exists(env.data("Group\\GroupStats.ini")));
}

// The report path is a folder, so the export returns false, and the earlier statistics file is
// removed all the same.
TEST_F(ClientReportTest, UnwritableReportFailsAndLeavesNoStatistics) {
  env.machine().writeFile(env.data("client_report.log\\blocker"), "");  // a folder in the file's place
  env.machine().writeFile(env.data("Group\\GroupStats.ini"), "[Old]\r\nTotalPC=4\r\n");
  Add({"127.0.0.1", "PC-A", "KEY000000001", "10-Mar 2026", "14/03/2026", "Alpha"});
  EXPECT_FALSE(ExportClientReport(&env.dlg()));
  EXPECT_FALSE(env.machine().exists(env.data("Group\\GroupStats.ini")));
}

TEST_F(ClientReportTest, UpdateIsOldOnlyPastFifteenWholeDays) {
  // Late in the day: fifteen days and some hours is still fifteen days.
  PinnedClock clock(2026, 3, 15, 23, 30, 0);
  // February 2026 has 28 days, so 28 Feb to 15 Mar is 15 days and stays unmarked. 27 Feb is 16
  // days, gets '*' and sorts first as the oldest.
  const Row rows[] = {
      {"127.0.0.1", "PC-A", "KEY000000001", "28-Feb 2026", "01/01/2027", "Alpha"},  // 15 days
      {"127.0.0.2", "PC-B", "KEY000000002", "27-Feb 2026", "01/01/2027", "Alpha"},  // 16 days
      {"127.0.0.3", "PC-C", "KEY000000003", "01-Mar 2026", "01/01/2027", "Alpha"},  // 14 days
  };
  for (const Row& r : rows) Add(r);
  ASSERT_TRUE(ExportClientReport(&env.dlg()));
  EXPECT_EQ(env.machine().readFile(env.data("client_report.log")),
            "1, 127.0.0.2, PC-B, KEY000000002, *2026/02/27, 10:00, 3, info, 01/01/2027, Alpha\r\n"
            "2, 127.0.0.1, PC-A, KEY000000001, 2026/02/28, 10:00, 3, info, 01/01/2027, Alpha\r\n"
            "3, 127.0.0.3, PC-C, KEY000000003, 2026/03/01, 10:00, 3, info, 01/01/2027, Alpha\r\n");
  // The old update counts as an update problem; the other two rows are OK.
  EXPECT_EQ(env.machine().readFile(env.data("Group\\GroupStats.ini")),
            "[Alpha]\r\nTotalPC=3\r\nUpdateProblems=1\r\nOKPCs=2\r\n");
}

// The count goes by whole dates. The 2024 leap day makes 28 Feb to 1 Mar two days, a year boundary
// is one day, and a later first date gives a negative count.
TEST(CalendarDays, CountDatesNotSeconds) {
  EXPECT_EQ(CalendarDaysBetween(2026, 3, 15, 2026, 3, 16), 1);
  EXPECT_EQ(CalendarDaysBetween(2026, 2, 28, 2026, 3, 1), 1);
  EXPECT_EQ(CalendarDaysBetween(2024, 2, 28, 2024, 3, 1), 2);
  EXPECT_EQ(CalendarDaysBetween(2025, 12, 31, 2026, 1, 1), 1);
  EXPECT_EQ(CalendarDaysBetween(2026, 3, 16, 2026, 3, 15), -1);
}

}  // namespace
