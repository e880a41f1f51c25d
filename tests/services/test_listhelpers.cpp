// Checked-row counter with the "Select All" box, the header sort arrow and
// the walker over NUL-separated lists.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "services/listhelpers.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"

namespace {

// The message script is built from the root's path, so root must stay declared before it.
class CheckedCount : public ::testing::Test {
 protected:
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script{root.root()};
  CCorvaneDlg dlg;
};

TEST_F(CheckedCount, CountsCheckedRowsAndTicksSelectAllOnlyWhenAllAre) {
  // Each case lists the rows' check boxes with the expected count and "Select All" state; an empty
  // list counts zero yet ticks the box.
  const struct {
    std::vector<bool> checks;
    int count;
    int selectAll;
  } cases[] = {
      {{}, 0, 1},  // an empty list counts as all checked
      {{true, true, true}, 3, 1},
      {{true, false, true}, 2, 0},
      {{false, false}, 0, 0},
  };
  // Counting the cases run proves the callback really ran inside the dialog, not only that no
  // expectation failed.
  int ran = 0;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    for (const auto& c : cases) {
      ++ran;
      d.m_lstClients.DeleteAllItems();
      d.m_btnSelectAll.SetCheck(c.selectAll ? 0 : 1);  // the opposite, to see it change
      // Inserting at 99, past the end, appends the row; the index returned is the one given the
      // check.
      for (bool check : c.checks) d.m_lstClients.SetCheck(d.m_lstClients.InsertItem(99, "x"), check);
      d.UpdateCheckedCount();
      EXPECT_EQ(d.m_nCheckedCount, c.count) << c.checks.size();
      EXPECT_EQ(d.m_btnSelectAll.GetCheck(), c.selectAll) << c.checks.size();
    }
  });
  EXPECT_EQ(ran, 4);
}

// Three rows with only the middle one checked: ticking the box must check all of them, clearing it
// must clear all of them.
TEST_F(CheckedCount, SelectAllBoxChecksAndClearsEveryRow) {
  std::vector<int> afterTick, afterClear;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.m_lstClients.DeleteAllItems();
    for (int i = 0; i < 3; ++i) d.m_lstClients.SetCheck(d.m_lstClients.InsertItem(i, "x"), i == 1);
    auto checks = [&] {
      std::vector<int> v;
      for (int i = 0; i < 3; ++i) v.push_back(d.m_lstClients.GetCheck(i));
      return v;
    };
    // A click as the user gives it; the handler itself when the view hides the box.
    auto toggle = [&](int want) {
      // When Click cannot reach control 1034, the check is set by hand and OnSelectAll run,
      // leaving the state a real click would.
      if (!corvane::ui::test::Click(&d, 1034)) {
        d.m_btnSelectAll.SetCheck(want);
        d.OnSelectAll();
      }
    };
    d.m_btnSelectAll.SetCheck(0);
    toggle(1);
    afterTick = checks();
    toggle(0);
    afterClear = checks();
  });
  EXPECT_EQ(afterTick, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(afterClear, (std::vector<int>{0, 0, 0}));
}

constexpr int kArrow = 0x1800;  // picture on the right of the column text

TEST(SortArrow, MovesToTheSortedColumnAndKeepsTextsAndAlignment) {
  CListCtrl list;
  // Neither a list without columns nor a null list may fail; these calls only have to return.
  SetHeaderSortArrow(TRUE, &list, 0);  // no header items: nothing to do
  SetHeaderSortArrow(TRUE, nullptr, 0);
  list.InsertColumn(0, "Sr. No.", LVCFMT_LEFT, 65);
  list.InsertColumn(1, "Client IP", LVCFMT_RIGHT, 120);
  list.InsertColumn(2, "Host Name", LVCFMT_CENTER, 120);
  auto column = [&](int col) {
    // The static buffer is copied into a std::string before returning, so later calls do not
    // change earlier results.
    static char text[256];
    LVCOLUMN c = {};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof(text);
    list.GetColumn(col, &c);
    return std::make_pair(std::string(text), c.fmt);
  };
  SetHeaderSortArrow(TRUE, &list, 1);
  // The low two bits hold the alignment; masking them off keeps only the picture bits of the first
  // arrow.
  const int firstArrow = column(1).second & ~3;
  // Moving the arrow to column 2 in the other direction must restore column 1 to plain right
  // alignment and keep every text.
  SetHeaderSortArrow(FALSE, &list, 2);
  EXPECT_EQ(column(0), std::make_pair(std::string("Sr. No."), LVCFMT_LEFT));
  EXPECT_EQ(column(1), std::make_pair(std::string("Client IP"), LVCFMT_RIGHT));
  EXPECT_EQ(column(2).first, "Host Name");
  EXPECT_EQ(column(2).second & 3, LVCFMT_CENTER);
  EXPECT_EQ(column(2).second & kArrow, kArrow);
  EXPECT_EQ(firstArrow & kArrow, kArrow);
  // The two directions are two different pictures.
  EXPECT_NE(column(2).second & ~3, firstArrow);
}

// The first call starts a walk on buffer and each later call with nullptr continues it; calls is
// the total number of calls, so at least one.
std::vector<std::string> Walk(const char* buffer, int calls) {
  std::vector<std::string> out{TokenizeNext(buffer).str()};
  while (--calls > 0) out.push_back(TokenizeNext(nullptr).str());
  return out;
}

TEST(TokenWalker, ReturnsEachStringThenEmptyForever) {
  // The array holds "a", "bc", then an empty string; past the end every call keeps returning
  // empty.
  static const char kBuf[] = "a\0bc\0\0";
  EXPECT_EQ(Walk(kBuf, 5), (std::vector<std::string>{"a", "bc", "", "", ""}));
  static const char kEmpty[] = "\0";
  EXPECT_EQ(Walk(kEmpty, 2), (std::vector<std::string>{"", ""}));
  // A new start restarts the walk.
  EXPECT_EQ(Walk(kBuf, 1), (std::vector<std::string>{"a"}));
}

TEST(TokenWalker, WalksOnTwoThreadsDoNotDisturbEachOther) {
  // "\000" is written out in full so the following digit is not read into the octal escape; "\02"
  // would be a single byte.
  static const char kMine[] = "1\0002\0003\0\0";
  static const char kTheirs[] = "x\0y\0z\0\0";
  // The barrier makes each continuation run after the other thread has moved its own walk, so a
  // walk position shared between threads would mix the two lists.
  std::barrier step(2);
  std::vector<std::string> mine, theirs;
  auto walk = [&](const char* buf, std::vector<std::string>& out) {
    out.push_back(TokenizeNext(buf).str());
    for (int i = 0; i < 3; ++i) {
      step.arrive_and_wait();  // the other thread has moved its walk too
      out.push_back(TokenizeNext(nullptr).str());
    }
  };
  std::thread other(walk, kTheirs, std::ref(theirs));
  walk(kMine, mine);
  other.join();
  EXPECT_EQ(mine, (std::vector<std::string>{"1", "2", "3", ""}));
  EXPECT_EQ(theirs, (std::vector<std::string>{"x", "y", "z", ""}));
}

}  // namespace
