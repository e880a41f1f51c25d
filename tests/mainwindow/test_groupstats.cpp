// Group statistics: the live groups with the counts of the last export,
// sorted by column and exported in the order shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "mainwindow/groupstats.h"
#include "tests/support/fleet.h"
#include "ui/testing.h"

using corvane::test::ClientListDialog;
namespace uitest = corvane::ui::test;

namespace {

class GroupStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.machine().writeFile(env.data("Group\\GroupList.ini"),
                            "[Groups]\r\ncount=6\r\n1=Alpha\r\n2=@#$\r\n3=Beta\r\n4=Gamma\r\n5=Delta\r\n6=Epsilon\r\n");
    env.machine().writeFile(env.data("Group\\GroupStats.ini"),
                            "[Alpha]\r\nTotalPC=5\r\nExpiredPC=1\r\nUpdateProblems=2\r\nOKPCs=2\r\n"
                            "[Beta]\r\nTotalPC=3\r\nExpiredPC=3\r\nUpdateProblems=0\r\nOKPCs=0\r\n"
                            "[Gamma]\r\nTotalPC=5\r\nExpiredPC=0\r\nUpdateProblems=4\r\nOKPCs=1\r\n"
                            "[Epsilon]\r\nTotalPC=abc\r\nExpiredPC=2\r\nUpdateProblems=x\r\nOKPCs=7\r\n"
                            "[@#$]\r\nTotalPC=9\r\n");
    for (BOOL& b : g_bGroupStatAscending) b = FALSE;
  }
  void TearDown() override {
    if (dlg.IsWindow()) dlg.DestroyWindow();
  }
  void Open() {
    ASSERT_TRUE(dlg.Create(CGroupStatistics::IDD));
    dlg.ShowWindow(SW_SHOW);
    uitest::Pump();
  }
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.m_lstStats.GetItemCount(); ++i) out.push_back(dlg.m_lstStats.GetItemText(i, col).GetString());
    return out;
  }
  using V = std::vector<std::string>;
  ClientListDialog env;
  CGroupStatistics dlg;
};

TEST_F(GroupStatsTest, LiveGroupsAscendingByTotalFirst) {
  Open();
  // No deleted entry; a group without a section shows "-"; the two
  // totals of 5 (and the two that read as 0) keep the list's order.
  EXPECT_EQ(Column(0), (V{"Delta", "Epsilon", "Beta", "Alpha", "Gamma"}));
  EXPECT_EQ(Column(1), (V{"-", "abc", "3", "5", "5"}));
  EXPECT_EQ(Column(2), (V{"-", "2", "3", "1", "0"}));
  EXPECT_EQ(Column(3), (V{"-", "x", "0", "2", "4"}));
  EXPECT_EQ(Column(4), (V{"-", "7", "0", "2", "1"}));
  EXPECT_EQ(g_nGroupStatSortColumn, 1);
  EXPECT_TRUE(g_bGroupStatAscending[1]);
}

TEST_F(GroupStatsTest, HeaderClicksSortAndNamesKeepTheOrder) {
  Open();
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 2));  // "Expired": ascending
  EXPECT_EQ(Column(0), (V{"Delta", "Gamma", "Alpha", "Epsilon", "Beta"}));
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 2));  // again: descending
  EXPECT_EQ(Column(0), (V{"Beta", "Epsilon", "Alpha", "Delta", "Gamma"}));
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 0));  // "Group Name": unchanged
  EXPECT_EQ(Column(0), (V{"Beta", "Epsilon", "Alpha", "Delta", "Gamma"}));
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 4));  // "Ok PCs": unchanged
  EXPECT_EQ(Column(0), (V{"Beta", "Epsilon", "Alpha", "Delta", "Gamma"}));
}

// The header arrow reads as the main list's for the same direction.
TEST_F(GroupStatsTest, HeaderArrowMatchesTheMainListsForEachDirection) {
  auto arrow = [&](int col) {
    LVCOLUMN c{};
    c.mask = LVCF_FMT;
    dlg.m_lstStats.GetColumn(col, &c);
    return (c.fmt & 0x0200) ? 145 : (c.fmt & 0x0400) ? 146 : 0;
  };
  // As the main list: 146 after an ascending sort, 145 after a descending one.
  Open();
  EXPECT_EQ(arrow(1), 146);  // opened ascending by total
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 2));
  EXPECT_EQ(Column(2).back(), "3");  // ascending
  EXPECT_EQ(arrow(2), 146);
  EXPECT_EQ(arrow(1), 0);
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 2));
  EXPECT_EQ(Column(2).front(), "3");  // descending
  EXPECT_EQ(arrow(2), 145);
}

TEST_F(GroupStatsTest, ExportWritesTheRowsInTheOrderShown) {
  Open();
  ASSERT_TRUE(uitest::ClickListHeader(&dlg.m_lstStats, 3));  // "Not Updated" ascending
  ASSERT_TRUE(uitest::Click(&dlg, 1138));
  const std::string csv = env.machine().readFile(CGroupStatistics::ExportPath());
  EXPECT_EQ(csv,
            "Group Name,Total PC Count,Expired,Not Updated,Ok PCs\r\n"
            "Delta,-,-,-,-\r\n"
            "Epsilon,abc,2,x,7\r\n"
            "Beta,3,3,0,0\r\n"
            "Alpha,5,1,2,2\r\n"
            "Gamma,5,0,4,1\r\n");
}

TEST(GroupStatRows, StableSortTable) {
  std::vector<GroupStatRow> rows = {
      {"a", "2", "1", "0", "9"}, {"b", "1", "1", "0", "8"}, {"c", "2", "0", "5", "7"}, {"d", "1", "1", "0", "6"}};
  auto names = [&] {
    std::string s;
    for (auto& r : rows) s += r.name;
    return s;
  };
  SortGroupStatRows(rows, 1, TRUE);
  EXPECT_EQ(names(), "bdac");
  SortGroupStatRows(rows, 2, FALSE);
  EXPECT_EQ(names(), "bdac");  // b, d, a tie above c and keep their order
  SortGroupStatRows(rows, 3, FALSE);
  EXPECT_EQ(names(), "cbda");
  SortGroupStatRows(rows, 0, TRUE);
  SortGroupStatRows(rows, 4, TRUE);
  EXPECT_EQ(names(), "cbda");

  // Many equal rows (beyond any small-range shortcut of a sort) stay put.
  std::vector<GroupStatRow> many;
  for (int i = 0; i < 64; ++i) many.push_back({std::to_string(i), i % 3 == 0 ? "1" : "2", "0", "0", "0"});
  SortGroupStatRows(many, 1, TRUE);
  std::vector<int> ones, twos;
  for (auto& r : many) (r.total == "1" ? ones : twos).push_back(std::stoi(r.name));
  EXPECT_TRUE(std::is_sorted(ones.begin(), ones.end()));
  EXPECT_TRUE(std::is_sorted(twos.begin(), twos.end()));
  EXPECT_EQ(many.front().total, "1");
}

}  // namespace
