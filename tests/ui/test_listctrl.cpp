// The list control: its row store (any thread), its view and the
// notifications the user's clicks send.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QFont>
#include <cmath>

#include "ui/afxwin.h"
#include "ui/qtbridge.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
// The same id is used in the template, in the ON_NOTIFY entries and in DoDataExchange.
const int kList = 1013;
const DlgItem kItems[] = {
    {kList, "SysListView32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 5, 5, 390, 200},
};
const DlgTemplate kTemplate = {9101, "Lists", WS_POPUP | WS_VISIBLE, 0, 0, 400, 210, "Verdana", 8, kItems, 1};

class CListDlg : public CDialog {
 public:
  CListDlg() : CDialog(9101) {}
  CListCtrl m_list;
  // Each LVN_ITEMCHANGED payload is copied by value into the vector; the handler does not keep the
  // pointer.
  std::vector<NMLISTVIEW> changes;
  std::vector<std::pair<UINT, int>> clicks;  // code, row
  std::vector<int> columnClicks;
  std::vector<int> tracks;
  // DDX_Control binds m_list to the template's list control when the dialog is created, so list()
  // works right after Create.
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kList, m_list); }
  void OnChanged(NMHDR* h, LRESULT*) { changes.push_back(*reinterpret_cast<NMLISTVIEW*>(h)); }
  void OnClick(NMHDR* h, LRESULT*) { clicks.push_back({h->code, reinterpret_cast<NMITEMACTIVATE*>(h)->iItem}); }
  void OnColumn(NMHDR* h, LRESULT*) { columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(h)->iSubItem); }
  // Records which column began a drag, then sets *r nonzero to refuse it when the column is hidden
  // (width 0) or is column 1. The map entry uses id 0 rather than kList.
  void OnBeginTrack(NMHDR* h, LRESULT* r) {
    int col = reinterpret_cast<NMHEADER*>(h)->iItem;
    tracks.push_back(col);
    *r = m_list.GetColumnWidth(col) == 0 || col == 1;  // column 1 is pinned
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListDlg, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, kList, OnChanged)
  ON_NOTIFY(NM_CLICK, kList, OnClick)
  ON_NOTIFY(NM_DBLCLK, kList, OnClick)
  ON_NOTIFY(NM_RCLICK, kList, OnClick)
  ON_NOTIFY(LVN_COLUMNCLICK, kList, OnColumn)
  ON_NOTIFY(HDN_BEGINTRACK, 0, OnBeginTrack)
END_MESSAGE_MAP()

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
    ASSERT_TRUE(dlg.Create(9101));
    // Check boxes must be on for the SetCheck, GetCheck and ClickListCheckbox steps in later
    // tests.
    list().SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                            LVS_EX_LABELTIP);
  }
  CListCtrl& list() { return dlg.m_list; }
  CListDlg dlg;
};

TEST_F(ListTest, HoldsFiftySevenColumnsAndHiddenOnes) {
  for (int c = 0; c < 57; ++c) {
    CString h;
    h.Format("Col %d", c);
    EXPECT_EQ(list().InsertColumn(c, h, LVCFMT_LEFT, 80), c);
  }
  EXPECT_EQ(list().GetHeaderCtrl()->GetItemCount(), 57);
  list().SetColumnWidth(2, 121);
  // Width 0 hides column 30 from view, but its cells stay stored and readable.
  list().SetColumnWidth(30, 0);
  EXPECT_EQ(list().GetColumnWidth(2), 121);
  EXPECT_EQ(list().GetColumnWidth(30), 0);
  EXPECT_EQ(list().InsertItem(0, "127.0.0.1"), 0);
  for (int c = 1; c < 57; ++c) {
    CString v;
    v.Format("cell %d", c);
    list().SetItemText(0, c, v);
  }
  EXPECT_STREQ(list().GetItemText(0, 56), "cell 56");
  EXPECT_STREQ(list().GetItemText(0, 30), "cell 30");  // hidden, still there
  test::Pump();
  // The user cannot drag a hidden column open, and the refusal is the handler's.
  EXPECT_FALSE(test::ClickListHeader(&list(), 30));
  EXPECT_TRUE(test::ClickListHeader(&list(), 3));
  EXPECT_EQ(dlg.columnClicks, std::vector<int>{3});
  // Deleting a column shifts later cells left.
  ASSERT_TRUE(list().DeleteColumn(1));
  EXPECT_EQ(list().GetHeaderCtrl()->GetItemCount(), 56);
  EXPECT_STREQ(list().GetItemText(0, 1), "cell 2");
  EXPECT_STREQ(list().GetItemText(0, 0), "127.0.0.1");
}

TEST_F(ListTest, HeaderDragAskesTheParentFirst) {
  list().InsertColumn(0, "A", LVCFMT_LEFT, 80);
  list().InsertColumn(1, "B", LVCFMT_LEFT, 80);
  list().InsertColumn(2, "C", LVCFMT_LEFT, 80);
  test::Pump();
  EXPECT_FALSE(test::DragListHeaderDivider(&list(), 1, 30));  // refused by the handler
  EXPECT_EQ(list().GetColumnWidth(1), 80);
  EXPECT_TRUE(test::DragListHeaderDivider(&list(), 0, 30));
  // 30 pixels more on screen; the program's width counts the original's
  // pixels, narrower by the font's scale.
  const double scale = corvane::ui::TextWidthScale(list().GetQWidget()->font());
  // The on-screen start width is lround(80 * scale); the drag adds 30 screen pixels; dividing by
  // scale converts back. For example, with scale 1.25: (100 + 30) / 1.25 = 104. The tolerance of 1
  // absorbs rounding.
  EXPECT_NEAR(list().GetColumnWidth(0), (std::lround(80 * scale) + 30) / scale, 1.0);
  // Both drags reach the handler, the refused one on column 1 first, so a refusal still records
  // the column.
  EXPECT_EQ(dlg.tracks, (std::vector<int>{1, 0}));
}

TEST_F(ListTest, ItemFieldsRoundTrip) {
  list().InsertColumn(0, "IP");
  list().InsertColumn(1, "Name");
  LVITEM it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  it.iItem = 5;  // past the end: appended
  it.pszText = const_cast<char*>("127.0.0.2");
  it.iImage = 2;
  it.lParam = 77;
  EXPECT_EQ(list().InsertItem(&it), 0);
  // This inserts at 0 and pushes the appended row down to row 1, which is why the cases expect
  // image 2 and param 77 on row 1.
  EXPECT_EQ(list().InsertItem(0, "127.0.0.1", 1), 0);
  struct Case {
    const char* what;
    int row;
    UINT mask;
    int sub;
    int image;
    LPARAM param;
  } cases[] = {
      {"row image and data", 1, LVIF_IMAGE | LVIF_PARAM, 0, 2, 77},
      {"inserted before", 0, LVIF_IMAGE | LVIF_PARAM, 0, 1, 0},
  };
  for (const auto& c : cases) {
    LVITEM g{};
    g.mask = c.mask;
    g.iItem = c.row;
    g.iSubItem = c.sub;
    ASSERT_TRUE(list().GetItem(&g)) << c.what;
    EXPECT_EQ(g.iImage, c.image) << c.what;
    EXPECT_EQ(g.lParam, c.param) << c.what;
  }
  // Sub-item image.
  LVITEM s{};
  s.mask = LVIF_IMAGE;
  s.iItem = 1;
  s.iSubItem = 1;
  s.iImage = 0;
  ASSERT_TRUE(list().SetItem(&s));
  // Setting -5 shows that GetItem overwrites iImage with the stored sub-item image 0.
  s.iImage = -5;
  ASSERT_TRUE(list().GetItem(&s));
  EXPECT_EQ(s.iImage, 0);
  // Text into a short buffer is cut and terminated.
  char buf[5];
  // A 5-byte buffer holds four characters plus the terminator, and the return value is the four
  // characters copied.
  EXPECT_EQ(list().GetItemText(1, 0, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "127.");
  // Row 9 does not exist, so reading gives empty text and writing fails.
  EXPECT_STREQ(list().GetItemText(9, 0), "");
  EXPECT_FALSE(list().SetItemText(9, 0, "x"));
  list().SetItemData(0, 1234);
  EXPECT_EQ(list().GetItemData(0), 1234u);
  list().SetCheck(1, TRUE);
  EXPECT_TRUE(list().GetCheck(1));
  EXPECT_FALSE(list().GetCheck(0));
  // A checked row stores state-image index 2; unchecked is index 1.
  EXPECT_EQ(list().GetItemState(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  // Deleting row 0 moves row 1 up, and its check state moves with it.
  EXPECT_TRUE(list().DeleteItem(0));
  EXPECT_STREQ(list().GetItemText(0, 0), "127.0.0.2");
  EXPECT_TRUE(list().GetCheck(0));
  EXPECT_TRUE(list().DeleteAllItems());
  EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(ListTest, SelectionByProgramAndByUser) {
  list().InsertColumn(0, "IP", LVCFMT_LEFT, 120);
  list().InsertColumn(1, "Name", LVCFMT_LEFT, 120);
  for (int i = 0; i < 5; ++i) {
    CString ip;
    ip.Format("127.0.0.%d", i + 1);
    list().InsertItem(i, ip);
  }
  // Selecting and focusing row 3 also moves the selection mark to 3.
  list().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  test::Pump();
  EXPECT_TRUE(dlg.changes.empty());  // program changes send nothing
  EXPECT_EQ(list().GetNextItem(-1, LVNI_SELECTED), 3);
  EXPECT_EQ(list().GetSelectionMark(), 3);
  // A user click on row 1 replaces the selection, so GetNextItem after row 1 finds nothing.
  ASSERT_TRUE(test::ClickListItem(&list(), 1, 1));
  test::Pump();
  EXPECT_EQ(list().GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list().GetNextItem(1, LVNI_SELECTED), -1);
  EXPECT_EQ(list().GetSelectionMark(), 1);
  ASSERT_FALSE(dlg.clicks.empty());
  EXPECT_EQ(dlg.clicks.back(), (std::pair<UINT, int>{NM_CLICK, 1}));
  ASSERT_TRUE(test::RightClickListItem(&list(), 2));
  EXPECT_EQ(dlg.clicks.back(), (std::pair<UINT, int>{NM_RCLICK, 2}));
  ASSERT_TRUE(test::DoubleClickListItem(&list(), 4));
  EXPECT_EQ(dlg.clicks.back(), (std::pair<UINT, int>{NM_DBLCLK, 4}));
}

TEST_F(ListTest, UserCheckboxSendsItemChangedProgramDoesNot) {
  list().InsertColumn(0, "IP", LVCFMT_LEFT, 120);
  list().InsertItem(0, "127.0.0.1");
  list().InsertItem(1, "127.0.0.2");
  list().SetItemData(1, 42);
  list().SetCheck(0, TRUE);
  test::Pump();
  EXPECT_TRUE(dlg.changes.empty());
  ASSERT_TRUE(test::ClickListCheckbox(&list(), 1));
  EXPECT_TRUE(list().GetCheck(1));
  // Only notifications whose new state carries state-image bits are kept, so any other item
  // changes from the click are ignored.
  std::vector<NMLISTVIEW> checks;
  for (auto& c : dlg.changes)
    if (c.uNewState & LVIS_STATEIMAGEMASK) checks.push_back(c);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].iItem, 1);
  // lParam in the notification carries the row's item data 42.
  EXPECT_EQ(checks[0].lParam, 42);
  EXPECT_EQ(checks[0].uOldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  EXPECT_EQ(checks[0].uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  ASSERT_TRUE(test::ClickListCheckbox(&list(), 1));
  EXPECT_FALSE(list().GetCheck(1));
}

TEST_F(ListTest, WorkerWritesWhileGuiReadsRowsStayWhole) {
  const int kCols = 57;
  for (int c = 0; c < kCols; ++c) list().InsertColumn(c, "c", LVCFMT_LEFT, 40);
  // Every cell names its row: "k<key>:<col>". A reader must never see two keys in one row.
  auto fill = [&](int row, int key) {
    // The row is written with one SetRowTexts call, so a reader sees either none of the new cells
    // or all of them.
    std::vector<CString> cells(kCols);
    for (int c = 0; c < kCols; ++c) cells[c].Format("k%d:%d", key, c);
    list().SetRowTexts(row, cells.data(), kCols);
  };
  std::atomic<bool> stop{false};
  std::atomic<int> writes{0};
  std::thread writer([&] {
    int key = 0;
    while (!stop) {
      int n = list().GetItemCount();
      // Deletes happen when the list exceeds 200 rows, or on every seventh key if rows exist; both
      // branches guarantee n > 0 for key % n. For example, key 6 with 4 rows deletes row 2.
      if (n > 200 || (key % 7 == 6 && n > 0)) {
        list().DeleteItem(key % n);
      } else {
        int at = key % 3 == 0 ? 0 : n;  // inserts in front shift every row
        CString k;
        k.Format("k%d:0", key);
        // InsertItem writes column 0 before fill writes the rest, so a reader may see a row with
        // empty later cells; the checks below skip empty cells for this reason.
        int row = list().InsertItem(at, k);
        fill(row, key);
      }
      ++key;
      ++writes;
    }
  });
  int bad = 0, reads = 0;
  // Read until enough rows were read while the worker made enough changes
  // (however long a loaded machine takes, within a generous deadline).
  constexpr int kReads = 1000, kWrites = 3000;
  // This is the baseline, so only writes made while reading count toward kWrites.
  const int writesBefore = writes;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto running = [&] {
    return (reads < kReads || writes - writesBefore < kWrites) && std::chrono::steady_clock::now() < until;
  };
  while (running()) {
    test::Pump(1);
    int n = list().GetItemCount();
    for (int r = 0; r < n; r += 7) {
      std::vector<CString> cells;
      // A row can vanish between GetItemCount and this call; GetRowTexts then returns false and
      // the row is skipped.
      if (!list().GetRowTexts(r, cells)) continue;
      ++reads;
      // The key is the text before ':' in column 0; for example, "k12:0" gives "k12".
      CString key = cells[0].Left(cells[0].Find(':'));
      for (int c = 1; c < static_cast<int>(cells.size()); ++c)
        if (!cells[c].IsEmpty() && cells[c].Left(cells[c].Find(':')) != key) ++bad;
      // Several calls under the row lock see one row too.
      CListCtrl::RowLock hold(list());
      // The count is checked again under the lock, because the worker may have removed rows since
      // the loop read n.
      if (r < list().GetItemCount()) {
        CString a = list().GetItemText(r, 0), b = list().GetItemText(r, kCols - 1);
        if (!b.IsEmpty() && a.Left(a.Find(':')) != b.Left(b.Find(':'))) ++bad;
      }
    }
  }
  // The worker is stopped and joined before the final Pump, so no writes race the assertions.
  stop = true;
  writer.join();
  test::Pump(20);
  EXPECT_GE(reads, kReads);
  EXPECT_GE(writes - writesBefore, kWrites);
  EXPECT_EQ(bad, 0);
}
// UpdateRowIfKey runs the callback with the row only if the row exists and its keyColumn cell
// equals the key, ignoring case, exactly rather than by prefix. It returns TRUE or FALSE to match.
TEST_F(ListTest, KeyCheckedWriteRunsOnlyOnTheRowStillHoldingTheKey) {
  list().InsertColumn(0, "key", LVCFMT_LEFT, 60);
  list().InsertColumn(1, "value", LVCFMT_LEFT, 60);
  list().InsertItem(0, "KEYA");
  list().InsertItem(1, "KeyB");
  struct Case {
    const char* name;
    int row, keyColumn;
    const char* key;
    bool runs;
  } cases[] = {
      {"same key", 0, 0, "KEYA", true},
      {"case ignored", 1, 0, "keyb", true},
      {"another row's key", 0, 0, "KEYB", false},
      {"key is a prefix of the cell", 0, 0, "KEY", false},
      {"cell is a prefix of the key", 0, 0, "KEYAX", false},
      {"row gone", 2, 0, "KEYA", false},
      {"negative row", -1, 0, "KEYA", false},
      {"empty key column", 0, 1, "", true},  // an empty cell equals an empty key
      {"no key", 0, 0, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -1 marks the callback as not run; a run records the row it was given.
    int ran = -1;
    EXPECT_EQ(list().UpdateRowIfKey(c.row, c.keyColumn, c.key, [&](int at) { ran = at; }), c.runs ? TRUE : FALSE);
    EXPECT_EQ(ran, c.runs ? c.row : -1);
  }
}

TEST_F(ListTest, KeyCheckedWritesNeverLandOnAMovedRow) {
  // A worker finds a row by key and writes it later; meanwhile the GUI
  // thread keeps moving rows. Every value must end up beside its own key.
  list().InsertColumn(0, "key", LVCFMT_LEFT, 60);
  list().InsertColumn(1, "value", LVCFMT_LEFT, 60);
  const int kRows = 40;
  for (int i = 0; i < kRows; ++i) {
    CString k;
    k.Format("K%02d", i);
    list().InsertItem(i, k);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> written{0}, dropped{0};
  std::thread writer([&] {
    // The worker looks up the key without a lock and then yields, so by the time it writes, the
    // row may have moved. UpdateRowIfKey rechecks the key, and a lookup that found nothing passes
    // row -1, which fails.
    for (unsigned n = 0; !stop; ++n) {
      CString key, value;
      key.Format("K%02u", n % kRows);
      value.Format("v-%s-%u", key.GetString(), n);
      int row = -1;
      for (int r = 0; r < list().GetItemCount() && row < 0; ++r)
        if (list().GetItemText(r, 0) == key) row = r;
      std::this_thread::yield();  // widen the gap between finding and writing
      // Writes one text starting at column 1, leaving the key in column 0 untouched.
      if (list().UpdateRowIfKey(row, 0, key, [&](int at) { list().SetRowTexts(at, &value, 1, 1); })) ++written;
      else ++dropped;
    }
  });
  unsigned seed = 12345;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  // The loop runs for at least 400 ms and keeps going until 200 writes have succeeded.
  while (std::chrono::steady_clock::now() < deadline || written < 200) {
    // Linear congruential step; from and to take different bit ranges of the seed.
    seed = seed * 1103515245u + 12345u;
    const int from = static_cast<int>((seed >> 8) % kRows), to = static_cast<int>((seed >> 20) % kRows);
    CListCtrl::RowLock hold(list());  // the move itself is one step for readers
    std::vector<CString> cells;
    list().GetRowTexts(from, cells);
    list().DeleteItem(from);
    // The row is reinserted with its key, then SetRowTexts restores every cell, including any
    // value already written.
    list().InsertItem(to, cells[0]);
    list().SetRowTexts(to, cells.data(), static_cast<int>(cells.size()));
  }
  stop = true;
  writer.join();
  test::Pump(5);
  // Each move deletes one row and inserts one, so the count stays at 40.
  ASSERT_EQ(list().GetItemCount(), kRows);
  int misplaced = 0, filled = 0;
  for (int r = 0; r < kRows; ++r) {
    const CString key = list().GetItemText(r, 0), value = list().GetItemText(r, 1);
    if (value.IsEmpty()) continue;
    ++filled;
    // The value must begin with "v-<key>-"; for example, row key K07 needs "v-K07-…".
    if (value.Find("v-" + key + "-") != 0) ++misplaced;
  }
  EXPECT_GT(written.load(), 0);
  EXPECT_GT(filled, 0);
  EXPECT_EQ(misplaced, 0);
}
}  // namespace

// Row writes in one step keep the cells around them: a middle range, a range
// past the last cell (the gap reads empty), and whole new rows at both ends.
TEST_F(ListTest, RowTextsInOneStepKeepNeighbouringCells) {
  for (int c = 0; c < 6; ++c) list().InsertColumn(c, "c", LVCFMT_LEFT, 40);
  const std::string first[] = {"a", "bb", "ccc", "", "e"};
  ASSERT_EQ(list().InsertItemTexts(0, first, 5), 0);
  const CString mid[] = {"XY", "", "Z"};
  // Three texts from column 1 overwrite columns 1 to 3, while "a" in column 0 and "e" in column 4
  // are kept.
  ASSERT_TRUE(list().SetRowTexts(0, mid, 3, 1));
  const std::string front[] = {"f0", "f1"};
  ASSERT_EQ(list().InsertItemTexts(0, front, 2), 0);
  const CString past[] = {"p"};
  // The new row has two cells; writing column 4 leaves columns 2 and 3 reading empty.
  ASSERT_TRUE(list().SetRowTexts(0, past, 1, 4));
  const std::string back[] = {"b0"};
  // Two rows exist here, so index 99 appends at row 2.
  ASSERT_EQ(list().InsertItemTexts(99, back, 1), 2);
  // With zero texts nothing is inserted and the result is -1.
  EXPECT_EQ(list().InsertItemTexts(0, back, 0), -1);
  // Views into a longer text: each cell is its view only.
  const std::string_view views[] = {std::string_view("v0xx", 2), {}, std::string_view("v2v3", 2)};
  // Inserting at 1 pushes the old rows 1 and 2 down to 2 and 3.
  ASSERT_EQ(list().InsertItemTexts(1, views, 3), 1);
  const std::vector<std::vector<std::string>> want = {{"f0", "f1", "", "", "p", ""},
                                                      {"v0", "", "v2", "", "", ""},
                                                      {"a", "XY", "", "Z", "e", ""},
                                                      {"b0", "", "", "", "", ""}};
  ASSERT_EQ(list().GetItemCount(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(std::string(list().GetItemText(r, c)), want[r][c]) << r << "," << c;
}

// Cell edits of every kind keep the row's other cells: a same-length
// rewrite, a shorter and a longer one, a cell past the last, a column put
// in or taken out with rows present, and room made for rows to come.
TEST_F(ListTest, CellEditsKeepEveryOtherCell) {
  for (int c = 0; c < 4; ++c) list().InsertColumn(c, "c", LVCFMT_LEFT, 40);
  const std::string cells[] = {"aa", "bbb", "c", ""};
  ASSERT_EQ(list().InsertItemTexts(0, cells, 4), 0);
  ASSERT_EQ(list().InsertItemTexts(1, cells, 2), 1);
  auto row = [&](int r) {
    std::vector<CString> got;
    list().GetRowTexts(r, got);
    return std::vector<std::string>(got.begin(), got.end());
  };
  using Texts = std::vector<std::string>;
  ASSERT_TRUE(list().SetItemText(0, 1, "XYZ"));
  EXPECT_EQ(row(0), (Texts{"aa", "XYZ", "c", ""}));
  ASSERT_TRUE(list().SetItemText(0, 0, "a"));
  ASSERT_TRUE(list().SetItemText(0, 2, "longer"));
  EXPECT_EQ(row(0), (Texts{"a", "XYZ", "longer", ""}));
  // Growing and shrinking again within the room of the last rewrite.
  ASSERT_TRUE(list().SetItemText(0, 1, "WXYZ"));
  EXPECT_EQ(row(0), (Texts{"a", "WXYZ", "longer", ""}));
  ASSERT_TRUE(list().SetItemText(0, 2, "long"));
  ASSERT_TRUE(list().SetItemText(0, 3, "d"));
  EXPECT_EQ(row(0), (Texts{"a", "WXYZ", "long", "d"}));
  ASSERT_TRUE(list().SetItemText(0, 1, "XYZ"));
  ASSERT_TRUE(list().SetItemText(0, 2, "longer"));
  ASSERT_TRUE(list().SetItemText(0, 3, ""));
  // Column 6 lies past the last cell (3), so columns 4 and 5 read empty.
  ASSERT_TRUE(list().SetItemText(0, 6, "far"));
  EXPECT_EQ(row(0), (Texts{"a", "XYZ", "longer", "", "", "", "far"}));
  // Row 1 had two cells; writing an empty column 3 still extends it to four cells.
  ASSERT_TRUE(list().SetItemText(1, 3, ""));  // an empty cell past the last
  EXPECT_EQ(row(1), (Texts{"aa", "bbb", "", ""}));
  // A new column 1 shifts every row's cells right, with an empty cell at 1.
  list().InsertColumn(1, "new", LVCFMT_LEFT, 40);
  EXPECT_EQ(row(0), (Texts{"a", "", "XYZ", "longer", "", "", "", "far"}));
  EXPECT_EQ(row(1), (Texts{"aa", "", "bbb", "", ""}));
  ASSERT_TRUE(list().DeleteColumn(0));
  EXPECT_EQ(row(0), (Texts{"", "XYZ", "longer", "", "", "", "far"}));
  EXPECT_EQ(row(1), (Texts{"", "bbb", "", ""}));
  // SetItemCount only makes room; the row count stays 2 and existing rows are unchanged.
  list().SetItemCount(1000);
  EXPECT_EQ(list().GetItemCount(), 2);
  EXPECT_EQ(row(1), (Texts{"", "bbb", "", ""}));
  // The one-cell row inserted at 0 moves the old row 1 to row 2.
  ASSERT_EQ(list().InsertItemTexts(0, cells, 1), 0);
  EXPECT_EQ(row(2), (Texts{"", "bbb", "", ""}));
  // A row filled cell by cell, some left out, one written over on the way.
  const int at = list().InsertItem(3, "first");
  Texts want = {"first"};
  for (int c = 1; c < 40; ++c) {
    // Columns where c % 7 == 3 (3, 10, 17, …) are never written and stay empty.
    if (c % 7 == 3) {
      want.push_back("");
      continue;
    }
    // The text is (c % 5) * 3 copies of 'a' + c % 26; for example, c = 4 gives twelve 'e's, and c
    // = 5 writes an empty text.
    const std::string text(static_cast<size_t>(c % 5) * 3, static_cast<char>('a' + c % 26));
    ASSERT_TRUE(list().SetItemText(at, c, text.c_str()));
    want.push_back(text);
    // Rewriting column 2 after later cells exist must leave columns 3 to 20 intact.
    if (c == 20) {
      ASSERT_TRUE(list().SetItemText(at, 2, "over"));
      want[2] = "over";
    }
  }
  EXPECT_EQ(row(at), want);
}
