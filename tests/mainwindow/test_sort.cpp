// Sorting the client list: comparisons per column class, the in-place
// re-sort of the rows, the header arrows, and rows refreshed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "services/clientlist.h"
#include "services/listsort.h"
#include "mainwindow/views.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

// ---- comparisons

TEST(CompareIpText, EqualIsZeroAndTheSmallerFirstIsOne) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"127.0.0.9", "127.0.0.10", 1},  {"127.0.0.10", "127.0.0.9", -1}, {"127.0.0.1", "127.0.0.1", 0},
      {"127.1.0.0", "127.0.255.255", -1}, {"127.0.0", "127.0.0.0", 0},   {"-", "127.0.0.1", 1},
      {"127.0.2.1", "127.0.10.1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareIpText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

struct OrderCase {
  int col;
  const char* a;
  const char* b;
  // -1 when a sorts first ascending, 0 when equal, 1 when b sorts first.
  int ascending;  // sign of a against b, ascending
};

// Builds both keys with the column's kind and compares them. Descending must give exactly the
// negated result.
int Order(int col, const char* a, const char* b, bool descending) {
  const ClientSortKind kind = ClientColumnSortKind(col);
  return CompareClientSortKeys(kind, MakeClientSortKey(kind, a), MakeClientSortKey(kind, b), descending);
}

// Dates and times compare by value: "05-Jan 2026" after "04-Feb 2025", 12:30 AM before 01:00 AM.
// "-" or empty sorts after any real value and equals the other. Sizes scale by 1024: 1.5 GB is
// 1536 MB, so it comes after 1500 MB, and a bare "2048" equals "2 KB". Yet "-2 KB" is below 0, and
// "nan" reads as 0.
TEST(ClientSortKeys, OrderPerColumnClass) {
  const OrderCase cases[] = {
      // IP, number by number
      {1, "127.0.0.9", "127.0.0.10", -1},
      {1, "127.0.0.10", "127.0.0.10", 0},
      // text without regard to case
      {2, "alpha", "BETA", -1},
      {2, "Gamma", "gamma", 0},
      {8, "Windows 10", "windows 7", -1},
      // integers, not texts
      {10, "9", "10", -1},
      {47, "100", "20", 1},
      // column 0 goes by column 22 (the caller passes that cell)
      {0, "0", "2", -1},
      // update dates "%02d-%s %d"
      {4, "05-Jan 2026", "04-Feb 2025", 1},
      {4, "05-Jan 2026", "05-jan 2026", 0},
      {4, "-", "01-Jan 2000", 1},
      {4, "", "01-Jan 2000", 1},
      {4, "-", "", 0},
      // connect times: 12 AM is midnight, 12 PM noon
      {5, "03-Mar 12:30 AM", "03-Mar 01:00 AM", -1},
      {5, "03-Mar 12:30 PM", "03-Mar 01:00 PM", -1},
      {5, "03-Mar 11:59 AM", "03-Mar 12:00 PM", -1},
      {5, "-", "03-Mar 01:00 PM", 1},
      // scan dates year/month/day hour:minute AM|PM
      {9, "2026/03/04 12:15 AM", "2026/03/04 01:00 AM", -1},
      {9, "2026/03/04 12:15 PM", "2026/03/04 11:00 AM", 1},
      {9, "2026/03/04 01:00 PM", "2026/03/04 12:59 PM", 1},
      {9, "2025/12/31 11:00 PM", "2026/01/01 12:00 AM", -1},
      {9, "", "2026/01/01 12:00 AM", 1},
      // expiry dates day/month/year
      {18, "31/12/2025", "01/01/2026", -1},
      {18, "-", "01/01/2026", 1},
      // sizes
      {26, "900 KB", "1 MB", -1},
      {34, "1.5 GB", "1500 MB", 1},
      {44, "2048", "2 KB", 0},
      {34, "-", "1 KB", 1},
      {34, "", "-", 0},
      // read as the leading decimal number: none is 0, never "not a number"
      {26, "nan", "1 KB", -1},
      {26, "nan", "0", 0},
      {26, "NAN KB", "inf", 0},
      {26, "0x10", "1", -1},
      {26, "1e3 KB", "1 KB", 0},
      {26, "-2 KB", "nan", -1},
      {26, " 12.5", "12.25", 1},
      // integers as atoi reads them: clamped to the int range, none is 0
      {10, "99999999999999999999", "5", 1},
      {10, "99999999999999999999", "2147483647", 0},
      {10, "-99999999999999999999", "-2147483648", 0},
      {10, "x12", "0", 0},
      {10, " 7 files", "8", -1},
      {1, "127.0.0.99999999999999999999", "127.0.0.2147483647", 0},
      // not sortable
      {7, "01/01/2026 10:00 AM", "01/01/2020 10:00 AM", 0},
      {22, "0", "2", 0},
  };
  // Each case runs both ways. Equal keys must stay 0 when descending.
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Order(c.col, c.a, c.b, false), c.ascending) << "col " << c.col << ": " << c.a << " vs " << c.b;
    EXPECT_EQ(Order(c.col, c.a, c.b, true), -c.ascending) << "desc col " << c.col << ": " << c.a << " vs " << c.b;
  }
}

TEST(ClientSortKeys, SortableColumns) {
  for (int col = 0; col < kClientColumnCount; ++col) {
    // Ten columns are not sortable: 6, 7, 11, 19 to 24, and 28.
    const bool notSortable = col == 6 || col == 7 || col == 11 || (col >= 19 && col <= 24) || col == 28;
    EXPECT_EQ(IsSortableClientColumn(col), !notSortable) << col;
  }
}

// ---- the rows

// A list of rows whose every cell names its key, so that a cell in the
// wrong row shows.
void AddRow(CListCtrl& list, const std::string& key, const std::string& ip, const std::string& host,
            const std::string& mark) {
  // Image 7 matches no mark, so a sort that fails to reset the image shows. Each cell holds
  // "key#col", and the check is set so a sort that fails to clear it shows.
  const int row = list.InsertItem(list.GetItemCount(), "x", 7);
  for (int col = 1; col < kClientColumnCount; ++col) list.SetItemText(row, col, (key + "#" + std::to_string(col)).c_str());
  list.SetItemText(row, kColIp, ip.c_str());
  list.SetItemText(row, kColHost, host.c_str());
  list.SetItemText(row, kColKey, key.c_str());
  list.SetItemText(row, kColIcon, mark.c_str());
  list.SetCheck(row, TRUE);
}

class SortRows : public ::testing::Test {
 protected:
  SortRows() {
    for (int col = 0; col < kClientColumnCount; ++col) list.InsertColumn(col, kClientColumns[col].header);
  }
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, col).GetString());
    return out;
  }
  CListCtrl list;
};

TEST_F(SortRows, RowsMoveWholeRenumberedWithImagesAndNoChecks) {
  const std::string longOs(70, 'w');
  AddRow(list, "KEY000000003", "127.0.0.10", "Cedar", "2");
  AddRow(list, "KEY000000001", "127.0.0.9", "alder", "0");
  AddRow(list, "KEY000000002", "127.0.0.200", "Birch", "1");
  list.SetItemText(0, kColOs, longOs.c_str());

  // By IP numbers, .9 < .10 < .200, which gives KEY...1, KEY...3, KEY...2. Serial numbers are
  // rewritten as 1 to 3.
  SortClientRows(list, kColIp, false);
  EXPECT_EQ(Column(kColKey), (std::vector<std::string>{"KEY000000001", "KEY000000003", "KEY000000002"}));
  EXPECT_EQ(Column(kColSrNo), (std::vector<std::string>{"1", "2", "3"}));
  for (int i = 0; i < 3; ++i) {
    const std::string key = list.GetItemText(i, kColKey).GetString();
    for (int col = 4; col < kClientColumnCount; ++col) {
      // These two cells were overwritten after AddRow, so they do not hold "key#col".
      if (col == kColIcon || col == kColOs) continue;
      EXPECT_EQ(list.GetItemText(i, col).GetString(), key + "#" + std::to_string(col));
    }
    LVITEM it{};
    it.mask = LVIF_IMAGE;
    it.iItem = i;
    ASSERT_TRUE(list.GetItem(&it));
    // After a sort each row's image comes from its column-22 mark.
    EXPECT_EQ(it.iImage, std::atoi(list.GetItemText(i, kColIcon))) << i;
    EXPECT_FALSE(list.GetCheck(i)) << i;
  }
  // Every cell comes back whole, however long.
  EXPECT_EQ(list.GetItemText(1, kColOs).GetString(), longOs);

  SortClientRows(list, kColHost, true);
  // Descending and case-blind, so "alder" comes last.
  EXPECT_EQ(Column(kColHost), (std::vector<std::string>{"Cedar", "Birch", "alder"}));
  SortClientRows(list, kColSrNo, false);  // by the mark of column 22
  EXPECT_EQ(Column(kColIcon), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(SortRows, EqualKeysKeepTheirOrderBothWays) {
  // Enough rows that an unstable sort would show.
  constexpr int kRows = 40;
  std::vector<std::string> keys, odd, even;
  for (int i = 0; i < kRows; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "KEY%09d", i);
    keys.push_back(key);
    (i % 2 ? odd : even).push_back(key);
    // Every host is "same". Odd rows get .2 and even rows get .1, so a descending IP sort puts all
    // odd rows first, each group in its first order.
    AddRow(list, key, i % 2 ? "127.0.0.2" : "127.0.0.1", "same", "2");
  }
  SortClientRows(list, kColHost, false);
  EXPECT_EQ(Column(kColKey), keys);
  SortClientRows(list, kColHost, true);
  EXPECT_EQ(Column(kColKey), keys);
  SortClientRows(list, kColIp, true);
  std::vector<std::string> expected = odd;
  expected.insert(expected.end(), even.begin(), even.end());
  EXPECT_EQ(Column(kColKey), expected);
  // Not sortable: the order stays, the rows are still renumbered.
  list.SetItemText(0, kColSrNo, "99");
  // Column 0's text was changed to 99, so the rewrite back to "1" shows even though the rows do
  // not move.
  SortClientRows(list, kColInfoDate, false);
  EXPECT_EQ(Column(kColKey), expected);
  EXPECT_EQ(Column(kColSrNo)[0], "1");
}

TEST_F(SortRows, LongCellsSortByTheirWholeText) {
  // Texts that differ only at their end, around and past 255 bytes.
  std::vector<std::string> hosts;
  for (size_t len : {254u, 255u, 256u, 400u})
    for (char last : {'b', 'a'}) hosts.push_back(std::string(len - 1, 'p') + last);
  for (size_t i = 0; i < hosts.size(); ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "KEY%09zu", i);
    AddRow(list, key, "127.0.0.1", hosts[i].c_str(), "2");
  }
  SortClientRows(list, kColHost, false);
  std::vector<std::string> sorted = hosts;
  // All hosts are lowercase, so byte order is the same as the case-blind order expected.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Column(kColHost), sorted);
}

TEST_F(SortRows, PermuteRowsTakesOnlyAPermutation) {
  AddRow(list, "KEY000000000", "127.0.0.1", "a", "2");
  AddRow(list, "KEY000000001", "127.0.0.2", "b", "2");
  AddRow(list, "KEY000000002", "127.0.0.3", "c", "2");
  list.SetCheck(1, FALSE);
  list.SetSelectionMark(2);
  // A wrong length, a repeated index and an index out of range are each rejected, and the rows
  // stay as they were.
  EXPECT_FALSE(list.PermuteRows({0, 1}));
  EXPECT_FALSE(list.PermuteRows({0, 0, 1}));
  EXPECT_FALSE(list.PermuteRows({0, 1, 3}));
  EXPECT_EQ(Column(kColKey), (std::vector<std::string>{"KEY000000000", "KEY000000001", "KEY000000002"}));
  // New row i takes old row perm[i]. The check and the selection mark move with their row: old row
  // 1's missing check ends on row 2, and the mark goes from 2 to 0.
  ASSERT_TRUE(list.PermuteRows({2, 0, 1}));
  EXPECT_EQ(Column(kColKey), (std::vector<std::string>{"KEY000000002", "KEY000000000", "KEY000000001"}));
  EXPECT_FALSE(list.GetCheck(2));
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_EQ(list.GetSelectionMark(), 0);
}

TEST_F(SortRows, RowsRefreshedByKeyWhileSortsRepeatKeepTheirCells) {
  constexpr int kRows = 300;
  for (int i = 0; i < kRows; ++i) {
    char key[16], ip[32];
    std::snprintf(key, sizeof key, "KEY%09d", i);
    // Multipliers spread the IPs, so an IP sort moves most rows.
    std::snprintf(ip, sizeof ip, "127.0.%d.%d", (i * 7) % 256, (i * 13) % 256);
    // host mod 97 repeats, so host sorts have equal keys among the 300 rows.
    AddRow(list, key, ip, "host" + std::to_string((i * 31) % 97), "2");
    // Starts both cells as "key#-1", so a row never refreshed still passes the end checks.
    list.SetItemText(i, kColOs, (std::string(key) + "#-1").c_str());
    list.SetItemText(i, kColExpiry, (std::string(key) + "#-1").c_str());
  }
  std::atomic<bool> stop{false};
  std::atomic<long> writes{0};
  std::thread refresher([&] {
    for (int round = 0; !stop; ++round) {
      for (int i = 0; i < kRows && !stop; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "KEY%09d", i);
        const int row = FindClientRowByKey(list, key);
        if (row < 0) continue;
        const std::string fresh = std::string(key) + "#" + std::to_string(round);
        // A miss means the row moved: found again on the next round.
        if (list.UpdateRowIfKey(row, kColKey, key, [&](int r) {
              list.SetItemText(r, kColOs, fresh.c_str());
              list.SetItemText(r, kColExpiry, fresh.c_str());
            }))
          ++writes;
      }
    }
  });
  const int columns[] = {kColIp, kColHost, kColKey, kColOs, kColSrNo, kColExpiry};
  // At least 60 sorts, and on until the refresher has written rows meanwhile
  // (a loaded machine may start it late), within a generous deadline.
  constexpr long kWrites = 2 * kRows;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int sorts = 0;
  for (; sorts < 60 || (writes < kWrites && std::chrono::steady_clock::now() < until); ++sorts)
    SortClientRows(list, columns[sorts % 6], sorts % 4 == 1);
  stop = true;
  refresher.join();
  // At least 600 writes means the refresher really raced the sorts.
  EXPECT_GE(writes.load(), kWrites);
  ASSERT_EQ(list.GetItemCount(), kRows);
  for (int i = 0; i < kRows; ++i) {
    const std::string key = list.GetItemText(i, kColKey).GetString();
    const std::string os = list.GetItemText(i, kColOs).GetString();
    // Each OS cell must start with its own row's key, and the expiry cell must equal it. A write
    // that landed on a moved row, or only half a write, would break one of these.
    EXPECT_EQ(os.substr(0, key.size() + 1), key + "#") << "row " << i;
    EXPECT_EQ(list.GetItemText(i, kColExpiry).GetString(), os) << "row " << i;
    // An untouched cell must still hold the text AddRow gave it.
    EXPECT_EQ(list.GetItemText(i, kColBackupPath).GetString(), key + "#23") << "row " << i;
  }
}

// ---- the main window

class MainSort : public ::testing::Test {
 protected:
  MainSort() {
    // Reset for the same reason as in Search: these globals are shared across dialogs.
    g_nCurrentView = 0;
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
  }
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

// Maps the header format to a label: 145 for the 0x0200 bit, 146 for 0x0400, 0 for neither. An
// ascending sort shows 146.
int ArrowOf(CListCtrl& list, int col) {
  LVCOLUMN c{};
  c.mask = LVCF_FMT;
  list.GetColumn(col, &c);
  if (c.fmt & 0x0200) return 145;
  if (c.fmt & 0x0400) return 146;
  return 0;
}

TEST_F(MainSort, HeaderClickedTwiceSortsUpThenDownWithItsArrows) {
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1011));  // Consolidated: sorts by host once
    EXPECT_EQ(ArrowOf(d.m_lstClients, kColHost), 146);
    CListCtrl& list = d.m_lstClients;
    list.DeleteAllItems();
    AddRow(list, "KEY000000002", "127.0.0.10", "b", "2");
    AddRow(list, "KEY000000001", "127.0.0.9", "a", "1");
    // Forces the next IP header click to sort ascending.
    g_bSortDescending[kColIp] = 0;

    ASSERT_TRUE(uitest::ClickListHeader(&list, kColIp));
    EXPECT_EQ(g_nSortColumn, kColIp);
    // A header click sorts; it selects no row.
    EXPECT_EQ(list.GetSelectionMark(), -1);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(list.GetItemText(0, kColIp), "127.0.0.9");
    EXPECT_EQ(ArrowOf(list, kColIp), 146);
    EXPECT_EQ(ArrowOf(list, kColHost), 0);
    // The flag holds the direction of the next click. It is 1 after an ascending sort and 0 again
    // after a descending one.
    EXPECT_EQ(g_bSortDescending[kColIp], 1);
    // A header sort clears the row checks, as SortClientRows does.
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.IsWindowEnabled());

    ASSERT_TRUE(uitest::ClickListHeader(&list, kColIp));
    EXPECT_EQ(list.GetItemText(0, kColIp), "127.0.0.10");
    EXPECT_EQ(list.GetItemText(0, kColSrNo), "1");
    EXPECT_EQ(ArrowOf(list, kColIp), 145);
    EXPECT_EQ(g_bSortDescending[kColIp], 0);

    // "Info Date" is not sortable: only the column is kept for the next
    // re-sort, which puts the arrow there and leaves the order.
    ASSERT_TRUE(uitest::ClickListHeader(&list, kColInfoDate));
    // The column is stored, but the arrow and the row order stay as they were.
    EXPECT_EQ(g_nSortColumn, kColInfoDate);
    EXPECT_EQ(ArrowOf(list, kColIp), 145);
    EXPECT_EQ(list.GetItemText(0, kColIp), "127.0.0.10");
    ASSERT_TRUE(uitest::Click(&d, 1007));  // Scan view sorts by its own column
    EXPECT_EQ(g_nSortColumn, kColThreatsCleaned);
  });
}

}  // namespace
