// The hardware inventory page: set-up, the loader thread and every end of
// the page during a load, group changes, sorts, notes, the row menu, both
// exports, the password history, the launchers and the headless mail run.
#include "reports/hwinventory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "services/listsort.h"
#include "services/unattended.h"
#include "settings/hwtracking.h"
#include "tests/support/http_server.h"
#include "platform/profile.h"
#include "resources/menus.h"
#include "settings/clientpwd.h"
#include "settings/commonpwd.h"
#include "settings/crypto.h"
#include "tests/services/push_hub.h"
#include "tests/support/shell_record.h"
#include "tests/support/test_clock.h"
#include "ui/testing.h"

using namespace corvane::test;
using namespace corvane::res;
namespace uitest = corvane::ui::test;

namespace {

using Strings = std::vector<std::string>;
const std::string kData = kDataDir;
const std::string kDesktop = "C:\\Users\\Public\\Desktop\\";
// Header of the export made from the open page: eighteen columns, ending with the license key and
// the BIOS serial number. It is compared byte for byte, together with the row text that follows
// it.
const std::string kInteractiveHeader =
    "Sr.,PC Name,IP,Change Date,Logged In User,RAM,Processor Name,Hard Disk Count,Manufacturer,Hard Disk Drive "
    "Info,Hard Disk Drive 2,Lancard Info,Model,OS Name,OS Version,OS Key,License Key,BIOS Serial Number\r\n";
// Header of the headless export: fourteen columns, without the change date, second disk, license
// key and serial number. The exact spacing is part of the comparison.
const std::string kHeadlessHeader =
    "Sr.,PC Name,IP,Logged In User,RAM,Processor Name,Hard Disk Count,Manufacturer,Hard Disk Drive Info ,Lancard "
    "Info,Model,OS Name,OS Version,OS Key\r\n";

// One agent as Add writes it. Tests fill the fields by position (key, host, group, RAM, processor,
// change date, info, extra), so their order must stay as it is. A change date of "-" writes no
// HWChangeDate line.
struct Pc {
  std::string key, host, group = "Sales", ram = "8 GB", processor = "Intel i5", changed = "-";
  std::string info;   // more [HWInfo] lines
  std::string extra;  // more .hwi sections
};

// The hub supplies the file root, the scripted message boxes and the main dialog. The shell record
// notes each shell launch as a "verb|file|params" line under the same root.
class HwInventory : public ::testing::Test {
 protected:
  PushHub hub;
  ShellRecord shell{hub.root.root()};

  // The chart file lists two processors and one OS for the pie buckets. The group list holds "@#$"
  // between two names, and the combo leaves that entry out.
  void SetUp() override {
    hub.root.writeFile(std::string(kInstallDir) + "HWIGraph.ini",
                       "[Processor]\r\nCount=2\r\n1=i3\r\n2=i5\r\n[OS]\r\nCount=1\r\n1=Windows 10\r\n");
    hub.root.writeFile(kData + "\\Group\\GroupList.ini", "[Groups]\r\ncount=3\r\n1=Sales\r\n2=@#$\r\n3=Admin\r\n");
  }
  // Clears the modal hook so that a test which stopped early cannot leave a callback for the next
  // test's dialog.
  void TearDown() override { uitest::OnNextModal(nullptr); }

  // Writes the agent's status file and its hardware file. pc.info goes inside [HWInfo] before the
  // disk section, and pc.extra is appended after it.
  void Add(const Pc& pc) {
    std::string status = "[Status]\r\n";
    if (!pc.host.empty()) status += "Host=" + pc.host + "\r\n";
    status += "IP=127.0.6." + std::to_string(std::stoi(pc.key.substr(9)) % 250) + "\r\nGroupName=" + pc.group + "\r\n";
    if (pc.changed != "-") status += "HWChangeDate=" + pc.changed + "\r\n";
    hub.root.writeFile(kData + "\\ClientUPDH\\" + pc.key + ".ini", status);
    hub.root.writeFile(kData + "\\TQNewReports\\" + pc.key + ".hwi",
                       "[HWInfo]\r\nPhysicalMemory=" + pc.ram + "\r\nProcessorName=" + pc.processor +
                           "\r\nTotalHDDSize=500 GB\r\nOSName=Windows 10 Pro\r\nHDDCount=1\r\n" + pc.info + "[Disk1]\r\nName=SSD\r\n"
                           "Size=500 GB\r\n" + pc.extra);
  }
  // "KEY" plus nine zero-padded digits, twelve characters in all, so Key(7) is "KEY000000007". The
  // buffer fits any i below 10^9.
  static std::string Key(int i) {
    char key[16];
    snprintf(key, sizeof key, "KEY%09d", i);
    return key;
  }

  // Runs the page; act runs inside once it is up (after the first load
  // when wait is set). A page still open afterwards is closed with Esc.
  INT_PTR Run(CHWInventory& dlg, const std::function<void(CHWInventory&)>& act, bool wait = true) {
    bool ran = false;
    // The hook is set before DoModal because DoModal blocks. The callback runs once the page is
    // up, and act runs inside the page's own message loop.
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      if (wait) {
        ASSERT_TRUE(dlg.WaitForLoad(20000));
      }
      act(dlg);
      // Esc is pressed only when act left the page open, so that DoModal returns. A page that act
      // already ended is not touched again.
      if (dlg.IsWindow() && dlg.IsWindowVisible()) uitest::PressKey(&dlg, VK_ESCAPE);
    });
    const INT_PTR r = dlg.DoModal();
    // Cleared right after the dialog so the hook cannot fire for a later dialog in the same test.
    uitest::OnNextModal(nullptr);
    // A false flag means the page ended before the hook ran, so act never checked anything.
    EXPECT_TRUE(ran);
    return r;
  }
  // Reads one column top to bottom. An empty list gives an empty vector, which tests compare
  // against Strings{}.
  static Strings Column(const CListCtrl& list, int col) {
    Strings cells;
    for (int r = 0; r < list.GetItemCount(); ++r) cells.push_back(std::string(list.GetItemText(r, col)));
    return cells;
  }
  // The row's image index. The tests expect 0 for a row whose note mark (column 18) is "1" and 1
  // otherwise.
  static int Image(const CListCtrl& list, int row) {
    LVITEM item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  }
  // Finds a row by its host in column 1. It returns -1 when the host is absent, and callers assert
  // against that.
  static int RowOf(const CListCtrl& list, const std::string& host) {
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (std::string(list.GetItemText(r, 1)) == host) return r;
    return -1;
  }
  // An id of 0 reads the dialog's caption instead of a control, which the history view uses.
  static std::string Text(CWnd& dlg, int id) {
    CString s;
    if (id) dlg.GetDlgItemText(id, s);
    else dlg.GetWindowText(s);
    return static_cast<const char*>(s);
  }
  // The "<missing>" default tells a key that is absent from one whose value is empty.
  std::string Value(const char* section, const char* key, const std::string& path) {
    char buf[600];
    GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, path.c_str());
    return buf;
  }
};

TEST_F(HwInventory, SetUpBuildsListsComboAndCharts) {
  Add({"KEY000000001", "PC-A"});
  Add({"KEY000000002", "PC-B", "Admin", "768 MB", "AMD Ryzen"});
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // Column 21 exists only if the page built the full column set, so the count is checked first.
    ASSERT_EQ(d.m_lstInventory.GetColumnCount(), kInventoryColumnCount);
    LVCOLUMN col = {};
    char heading[64];
    col.mask = LVCF_TEXT;
    col.pszText = heading;
    col.cchTextMax = sizeof heading;
    d.m_lstInventory.GetColumn(21, &col);
    EXPECT_STREQ(heading, "Serial Number");
    EXPECT_EQ(d.m_lstHistory.GetColumnCount(), 9);
    EXPECT_EQ(d.m_lstOs.GetColumnWidth(1), 152);
    Strings groups;
    for (int i = 0; i < d.m_cmbGroup.GetCount(); ++i) {
      CString s;
      d.m_cmbGroup.GetLBText(i, s);
      groups.push_back(static_cast<const char*>(s));
    }
    // The combo puts "All Groups" first and drops "@#$" from the group list. Item 2 is therefore
    // "Admin", which later tests rely on.
    EXPECT_EQ(groups, (Strings{"All Groups", "Sales", "Admin"}));
    EXPECT_EQ(d.m_cmbGroup.GetCurSel(), 0);
    // Each of the four pies is created as a child window with control id 1 and a tilt of 20.
    for (CPieChartWnd* chart : {&d.m_chartProcessor, &d.m_chartOs, &d.m_chartStorage, &d.m_chartRam}) {
      ASSERT_TRUE(chart->m_hWnd != nullptr);
      EXPECT_EQ(chart->GetDlgCtrlID(), 1);
      EXPECT_FLOAT_EQ(chart->GetTiltAngle(), 20.0f);
    }
    EXPECT_EQ(std::string(d.m_chartOs.GetTitle()), "Operating Systems");
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-A", "PC-B"}));
    // Totals count the rows of the finished load, here one per agent file.
    EXPECT_EQ(d.Totals().rows, 2);
    // Charts and statistics lists come from the load's counts.
    EXPECT_EQ(d.m_chartProcessor.GetSliceCount(), 2);  // i5, Other
    // 768 MB falls into the "1 GB" bucket, while 8 GB keeps its own bucket. Each bucket holds one
    // PC.
    EXPECT_EQ(Column(d.m_lstRam, 1), (Strings{"8 GB", "1 GB"}));
    EXPECT_EQ(Column(d.m_lstRam, 2), (Strings{"1", "1"}));
    EXPECT_EQ(d.m_chkLowSpace.GetCheck(), BST_CHECKED);  // no TQLowSpace.ini: default 1
    // The page opens on the list view: the FAQ text and the charts are hidden.
    EXPECT_FALSE(d.GetDlgItem(CHWInventory::kFaqStatic)->IsWindowVisible());
    EXPECT_TRUE(d.m_lstInventory.IsWindowVisible());
    EXPECT_FALSE(d.m_chartRam.IsWindowVisible());
  });
  // The notes folder is created by the page even when no note exists yet.
  EXPECT_TRUE(hub.root.exists(kData + "\\HOSTS"));
}

// Every end of the page stops the loader between files and joins it: no
// row arrives after the page is gone.
TEST_F(HwInventory, EveryEndDuringALoadJoinsTheLoader) {
  // Two thousand agents make a load long enough for each of the four endings to land during it.
  for (int i = 1; i <= 2000; ++i) Add({Key(i), "PC-" + std::to_string(i)});
  // Another writer holds the status files past the first twenty: each costs
  // the loader the read-lock wait, so the load is surely under way when the
  // page ends, however the machine schedules the two threads.
  std::vector<int> held;
  // The exclusive locks are taken before any page opens and are kept through all four runs.
  for (int i = 21; i <= 120; ++i) {
    const int fd = open(hub.root.hostPath(kData + "\\ClientUPDH\\" + Key(i) + ".ini").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    held.push_back(fd);
  }
  // Four ways to end the page: Esc, the close control, Enter and a direct EndDialog. Each is tried
  // on a fresh page while a load runs.
  const struct {
    const char* how;
    std::function<void(CHWInventory&)> end;
  } ends[] = {
      {"Esc", [](CHWInventory& d) { uitest::PressKey(&d, VK_ESCAPE); }},
      {"Close", [](CHWInventory& d) { uitest::CloseWindow(&d); }},
      {"Enter", [](CHWInventory& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }},
      {"EndDialog", [](CHWInventory& d) { d.EndDialog(IDCANCEL); }},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.how);
    corvane::ProfileCacheClear();  // every load reads the files again
    CHWInventory dlg;
    // Records that the load was still running when the ending came. Without this the row checks
    // below would prove nothing.
    bool loading = false;
    Run(
        dlg,
        [&](CHWInventory& d) {
          // Some rows in: the loader is between files.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (d.m_lstInventory.GetItemCount() < 20 && std::chrono::steady_clock::now() < until) uitest::Pump(1);
          loading = d.IsLoading();
          if (loading) {
            EXPECT_FALSE(uitest::Click(&d, CHWInventory::kExport));  // disabled during a load
            EXPECT_FALSE(uitest::Click(&d, CHWInventory::kHwiSetting));
            uitest::ClickListHeader(&d.m_lstInventory, 1);  // no sort under the loader
            EXPECT_FALSE(d.SortFlag(1));
          }
          e.end(d);
        },
        false);
    // Read after DoModal has returned, once the page has ended.
    const int rows = dlg.m_lstInventory.GetItemCount();
    // Fewer than all rows shows that the ending stopped the loader part way.
    EXPECT_LT(rows, 2000);  // stopped between files
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // No row appears during the pause, which shows the loader had finished rather than still
    // running behind the closed page.
    EXPECT_EQ(dlg.m_lstInventory.GetItemCount(), rows);
    EXPECT_TRUE(loading);
  }
  // Released only after every ending has been tried, so each run meets the same locks.
  for (int fd : held) close(fd);
}

TEST_F(HwInventory, GroupChangeReloadsAndSavesTheGroup) {
  Add({"KEY000000001", "PC-A", "Sales"});
  Add({"KEY000000002", "PC-B", "Admin"});
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // Item 2 is "Admin", so only PC-B stays, and the choice is written to PollingSet.ini.
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 2));
    ASSERT_TRUE(d.WaitForLoad(5000));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-B"}));
    EXPECT_EQ(Value("HWIGroup", "LastSelGroup", kData + "\\PollingSet.ini"), "Admin");
    // The same group again: no reload.
    Add({"KEY000000003", "PC-C", "Admin"});
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 2));
    ASSERT_TRUE(d.WaitForLoad(5000));
    EXPECT_EQ(d.m_lstInventory.GetItemCount(), 1);
    // After a filter the same group reloads.
    d.ShowGraphView();
    // Row 0 of the RAM list is a bucket. Filtering by it goes back to the list view and marks the
    // page as filtered.
    d.m_lstRam.SetSelectionMark(0);
    d.ApplyFilter(CHWInventory::kRamList);
    EXPECT_TRUE(d.IsFiltered());
    EXPECT_TRUE(d.m_lstInventory.IsWindowVisible());
    // Once filtered, the same group does reload. PC-C then appears and the filter is cleared.
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 2));
    ASSERT_TRUE(d.WaitForLoad(5000));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-B", "PC-C"}));
    EXPECT_FALSE(d.IsFiltered());
  });
}

TEST_F(HwInventory, StatisticsRowNarrowsTheList) {
  Add({"KEY000000001", "PC-A", "Sales", "768 MB"});
  Add({"KEY000000002", "PC-B", "Sales", "16 GB"});
  Add({"KEY000000003", "PC-C", "Sales", "256 MB"});
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // The graph view shows the RAM chart and its list and hides the inventory.
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kGraphView));
    EXPECT_TRUE(d.m_chartRam.IsWindowVisible());
    EXPECT_TRUE(d.m_lstRam.IsWindowVisible());
    EXPECT_FALSE(d.m_lstInventory.IsWindowVisible());
    // The RAM report hides the chart and keeps the statistics list.
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kRamReport));
    EXPECT_FALSE(d.m_chartRam.IsWindowVisible());
    const int row = RowOf(d.m_lstRam, "1 GB");
    ASSERT_GE(row, 0);
    // Double-clicking the "1 GB" bucket keeps only PC-A (768 MB) and returns to the inventory. 16
    // GB and 256 MB fall outside that bucket.
    ASSERT_TRUE(uitest::DoubleClickListItem(&d.m_lstRam, row, 1));
    uitest::Pump(50);
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-A"}));
    EXPECT_TRUE(d.m_lstInventory.IsWindowVisible());
    EXPECT_FALSE(d.m_lstRam.IsWindowVisible());
  });
}

// The note band names the PC that Save writes to: a row that a filter or a
// group change took away leaves it empty, one that stays keeps it.
TEST_F(HwInventory, NoteBandNeverNamesARowThatWent) {
  Add({"KEY000000001", "PC-A", "Sales", "768 MB"});
  Add({"KEY000000002", "PC-B", "Sales", "16 GB"});
  Add({"KEY000000003", "PC-C", "Admin", "8 GB"});
  hub.root.writeFile(kData + "\\HOSTS\\PC-B.ini", "[COMMENT]\r\nNOTE=desk 4\r\nNOTE_TIME=01/02/2025 10:00\r\n");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // The band's three fields: the PC that Save writes to, the note text and the note time.
    auto band = [&] {
      return Strings{Text(d, CHWInventory::kNotePc), Text(d, CHWInventory::kNote), Text(d, CHWInventory::kNoteTime)};
    };
    // Each filter starts from the graph view again, because the previous filter left the page on
    // the list.
    auto filter = [&](const char* bucket) {
      ASSERT_TRUE(uitest::Click(&d, CHWInventory::kGraphView));
      ASSERT_TRUE(uitest::Click(&d, CHWInventory::kRamReport));
      const int row = RowOf(d.m_lstRam, bucket);
      ASSERT_GE(row, 0);
      ASSERT_TRUE(uitest::DoubleClickListItem(&d.m_lstRam, row, 1));
      uitest::Pump(50);
    };
    const Strings noted{"PC-B", "desk 4", "01/02/2025 10:00"};
    ASSERT_TRUE(uitest::ClickListItem(&d.m_lstInventory, RowOf(d.m_lstInventory, "PC-B"), 1));
    ASSERT_EQ(band(), noted);
    filter("16 GB");  // PC-B stays, now at another row
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-B"}));
    EXPECT_EQ(band(), noted);
    filter("8 GB");  // PC-B goes
    EXPECT_EQ(Column(d.m_lstInventory, 1), Strings{});
    // All three fields are emptied, so Save can no longer write to the PC that went.
    EXPECT_EQ(band(), (Strings{"", "", ""}));
    // With an empty band, Save prompts for a PC instead of writing to PC-B.
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
    EXPECT_EQ(hub.script.texts(), (Strings{"Please select the PC for which you want to add note"}));

    // All groups reload, which brings PC-B back so that it can be selected again before the group
    // change.
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 0));
    ASSERT_TRUE(d.WaitForLoad(5000));
    ASSERT_TRUE(uitest::ClickListItem(&d.m_lstInventory, RowOf(d.m_lstInventory, "PC-B"), 1));
    ASSERT_EQ(band(), noted);
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 2));  // Admin
    ASSERT_TRUE(d.WaitForLoad(5000));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-C"}));
    EXPECT_EQ(band(), (Strings{"", "", ""}));
  });
}

// CompareDateText reads day-month-year and also year-month-day with a time. "01-02" against
// "02-01" of the same year ranks later, because the day comes first. Text that is not a valid date
// from 1900 on ("-", a year before 1900, day 00 or 32, month 13, "garbage") ranks above every
// valid date, and two such texts tie at 0.
TEST(InventoryDates, CompareDateTextIsThreeWayAndReadsBothForms) {
  const struct {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"01-02-2024", "02-01-2024", 1},           {"31-12-2023", "01-01-2024", -1},
      {"05-05-2024", "05-05-2024", 0},           {"2024-02-01 10:00:00", "2024-02-01 09:59:59", 1},
      {"2024-02-01 10:00:00", "01-02-2024", 1},  {"-", "01-01-1900", 1},
      {"01-01-1899", "01-01-1900", 1},           {"00-01-2024", "-", 0},
      {"32-01-2024", "01-13-2024", 0},           {"garbage", "01-01-2024", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDateText(c.a, c.b), c.want) << c.a << " / " << c.b;
    // Every pair is also checked swapped, and must give the negated result.
    EXPECT_EQ(CompareDateText(c.b, c.a), -c.want) << c.b << " / " << c.a;
  }
}

TEST_F(HwInventory, SortsEveryColumnStableInBothDirections) {
  CListCtrl& list = hub.dlg.m_lstPrinters;  // any windowless list
  // The inventory columns are inserted so the sort can be tested on a list that has no page.
  InsertInventoryColumns(list);
  // Rows: host, note mark, IP, change date, password date, RAM, HDD count.
  const Strings rows[] = {
      {"b", "0", "127.0.0.10", "05-01-2024", "2024-01-05 10:00:00", "512 MB", "2"},
      {"A", "1", "127.0.0.9", "-", "-", "1.5 GB", "10"},
      {"c", "0", "127.0.1.1", "bad", "2023-12-31 23:00:00", "2 GB", "1"},
      {"d", "1", "127.0.0.9", "01-02-2024", "2024-02-01 09:00:00", "N/A", "N/A"},
  };
  // Refills the four rows before every sort, so each case starts from the same order. Every row
  // starts with image 1.
  auto fill = [&] {
    list.DeleteAllItems();
    for (const Strings& r : rows) {
      const int i = list.InsertItem(list.GetItemCount(), "x", 1);
      list.SetItemText(i, 1, r[0].c_str());
      list.SetItemText(i, 18, r[1].c_str());
      list.SetItemText(i, 2, r[2].c_str());
      list.SetItemText(i, 3, r[3].c_str());
      list.SetItemText(i, 5, r[4].c_str());
      list.SetItemText(i, 6, r[5].c_str());
      list.SetItemText(i, 8, r[6].c_str());
    }
  };
  const struct {
    int col;
    Strings flag0, flag1;
  } cases[] = {
      {0, {"A", "d", "b", "c"}, {"b", "c", "A", "d"}},
      {1, {"d", "c", "b", "A"}, {"A", "b", "c", "d"}},
      {2, {"A", "d", "b", "c"}, {"c", "b", "A", "d"}},
      {3, {"b", "d", "A", "c"}, {"A", "c", "d", "b"}},
      {5, {"c", "b", "d", "A"}, {"A", "d", "b", "c"}},
      {6, {"c", "A", "b", "d"}, {"d", "b", "A", "c"}},
      {8, {"A", "b", "c", "d"}, {"d", "c", "b", "A"}},
  };
  for (const auto& c : cases) {
    for (BOOL flag : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << "column " << c.col << " flag " << flag);
      fill();
      SortInventoryRows(list, c.col, flag);
      EXPECT_EQ(Column(list, 1), flag ? c.flag1 : c.flag0);
      // The Sr. column is renumbered 1 to 4 after every sort.
      EXPECT_EQ(Column(list, 0), (Strings{"1", "2", "3", "4"}));
      // The image follows the note mark after every move: 0 for "1".
      for (int r = 0; r < 4; ++r) EXPECT_EQ(Image(list, r), Column(list, 18)[r] == "1" ? 0 : 1);
    }
  }
  // Columns 9 and 12 are refused and 15 is accepted, so a header click on a refused column changes
  // nothing.
  EXPECT_FALSE(IsSortableInventoryColumn(9));
  EXPECT_FALSE(IsSortableInventoryColumn(12));
  EXPECT_TRUE(IsSortableInventoryColumn(15));
}

TEST_F(HwInventory, SrTwicePutsNotesFirstThenLast) {
  Add({"KEY000000001", "PC-A"});
  Add({"KEY000000002", "PC-B"});
  Add({"KEY000000003", "PC-C"});
  hub.root.writeFile(kData + "\\HOSTS\\PC-B.ini", "[COMMENT]\r\nNOTE=spare\r\n");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // The first Sr. click puts noted rows first (PC-B) and sets the flag. The second click puts
    // them last and renumbers the rows.
    ASSERT_TRUE(uitest::ClickListHeader(&d.m_lstInventory, 0));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-B", "PC-A", "PC-C"}));
    EXPECT_EQ(Image(d.m_lstInventory, 0), 0);
    EXPECT_TRUE(d.SortFlag(0));
    ASSERT_TRUE(uitest::ClickListHeader(&d.m_lstInventory, 0));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-A", "PC-C", "PC-B"}));
    EXPECT_EQ(Column(d.m_lstInventory, 0), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Image(d.m_lstInventory, 2), 0);
    // Not a sortable column: nothing moves, no flag changes.
    ASSERT_TRUE(uitest::ClickListHeader(&d.m_lstInventory, 9));
    EXPECT_EQ(Column(d.m_lstInventory, 1), (Strings{"PC-A", "PC-C", "PC-B"}));
    EXPECT_FALSE(d.SortFlag(9));
  });
}

TEST_F(HwInventory, NotesSaveAndRemove) {
  // Pins the clock so that the note time written and shown is known exactly.
  PinnedClock clock(2025, 3, 7, 14, 5, 0);
  Add({"KEY000000001", "PC-A"});
  Add({"KEY000000002", "bad:host"});
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // No row: the prompt, nothing written.
    ASSERT_TRUE(uitest::TypeText(&d, CHWInventory::kNote, "spare desk"));
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
    EXPECT_EQ(hub.script.texts(), (Strings{"Please select the PC for which you want to add note"}));
    EXPECT_FALSE(hub.root.exists(kData + "\\HOSTS\\PC-A.ini"));
    hub.script.clear();

    const int a = RowOf(d.m_lstInventory, "PC-A");
    ASSERT_TRUE(uitest::ClickListItem(&d.m_lstInventory, a, 1));
    EXPECT_EQ(Text(d, CHWInventory::kNotePc), "PC-A");
    // With a PC chosen but the note empty, Save asks for a note and writes nothing.
    d.SetDlgItemText(CHWInventory::kNote, "");
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
    EXPECT_EQ(hub.script.texts(), (Strings{"Please enter note"}));
    hub.script.clear();
    ASSERT_TRUE(uitest::TypeText(&d, CHWInventory::kNote, "line one\r\nline two"));
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
    EXPECT_EQ(hub.script.texts(), (Strings{"Note saved for PC - PC-A"}));
    // The line break of the typed note is dropped, so the two lines are joined. The time is
    // written as day/month/year hour:minute from the pinned clock.
    EXPECT_EQ(hub.read(kData + "\\HOSTS\\PC-A.ini"),
              "[COMMENT]\r\nNOTE=line oneline two\r\nNOTE_TIME=07/03/2025 14:05\r\n");
    EXPECT_EQ(Text(d, CHWInventory::kNoteTime), "07/03/2025 14:05");
    // Saving sets the row's note mark to "1" and its image to 0 without a reload.
    EXPECT_EQ(std::string(d.m_lstInventory.GetItemText(a, 18)), "1");
    EXPECT_EQ(Image(d.m_lstInventory, a), 0);

    // The menu offers "Remove Note" now; No keeps the note, Yes removes it.
    uitest::ClearPoppedMenus();
    uitest::PickMenuItem(ID_REMOVE_NOTE);
    // No keeps the note file as it is. The Yes that follows removes both keys and clears the mark
    // and the image.
    hub.script.answers({IDNO});
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, a, 1));
    uitest::Pump(50);
    EXPECT_EQ(Value("COMMENT", "NOTE", kData + "\\HOSTS\\PC-A.ini"), "line oneline two");
    uitest::PickMenuItem(ID_REMOVE_NOTE);
    hub.script.answers({IDYES});
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, a, 1));
    uitest::Pump(50);
    EXPECT_EQ(Value("COMMENT", "NOTE", kData + "\\HOSTS\\PC-A.ini"), "<missing>");
    EXPECT_EQ(Value("COMMENT", "NOTE_TIME", kData + "\\HOSTS\\PC-A.ini"), "<missing>");
    EXPECT_EQ(std::string(d.m_lstInventory.GetItemText(a, 18)), "0");
    EXPECT_EQ(Image(d.m_lstInventory, a), 1);
    // After the removal the menu no longer offers "Remove Note".
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, a, 1));
    ASSERT_FALSE(uitest::PoppedMenus().empty());
    EXPECT_EQ(uitest::PoppedMenus().back().Find(ID_REMOVE_NOTE), -1);

    // A host that cannot be a file name gets no note file.
    hub.script.clear();
    const int bad = RowOf(d.m_lstInventory, "bad:host");
    ASSERT_TRUE(uitest::ClickListItem(&d.m_lstInventory, bad, 1));
    ASSERT_TRUE(uitest::TypeText(&d, CHWInventory::kNote, "x"));
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
    // A colon in the host cannot be part of a file name, so the page reports this, logs it and
    // leaves the mark at "0".
    EXPECT_EQ(hub.script.texts(), (Strings{"Note cannot be saved for PC - bad:host"}));
    EXPECT_EQ(std::string(d.m_lstInventory.GetItemText(bad, 18)), "0");
  });
  EXPECT_NE(hub.log().find("Inventory: no note file for host :bad:host"), std::string::npos);
  EXPECT_FALSE(hub.root.exists(kData + "\\HOSTS\\bad:host.ini"));
}

TEST_F(HwInventory, RowMenuItemsFollowTheRow) {
  // PC-A has a change date and a note file. PC-B has neither.
  Add({"KEY000000001", "PC-A", "Sales", "8 GB", "i5", "01-02-2024"});
  Add({"KEY000000002", "PC-B"});
  hub.root.writeFile(kData + "\\HOSTS\\PC-A.ini", "[COMMENT]\r\nNOTE=spare\r\n");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    uitest::ClearPoppedMenus();
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, RowOf(d.m_lstInventory, "PC-A"), 1));
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, RowOf(d.m_lstInventory, "PC-B"), 1));
    const auto menus = uitest::PoppedMenus();
    ASSERT_EQ(menus.size(), 2u);
    // A row with a note and a change date gets "Remove Note" and "Show Hardware Change" in front
    // of the three items that every row gets. PC-B gets only those three.
    EXPECT_EQ(menus[0].Ids(), (std::vector<UINT>{ID_REMOVE_NOTE, ID_SHOW_HARDWARE_CHANGE, ID_DISK_DRIVE_INFORMATION,
                                                 ID_PASSWORD_MANAGEMENT, ID_SET_COMMON_USER_PASSWORD}));
    // Each item of the full menu carries a bitmap.
    for (const auto& item : menus[0].items) EXPECT_TRUE(item.hasBitmap) << item.text;
    EXPECT_EQ(menus[1].Ids(),
              (std::vector<UINT>{ID_DISK_DRIVE_INFORMATION, ID_PASSWORD_MANAGEMENT, ID_SET_COMMON_USER_PASSWORD}));
  });
}

// The report is never quoted (the web service reads the same file): commas
// of some columns are replaced; agents' texts that a spreadsheet would run
// get a leading apostrophe and control bytes become blanks; nothing else
// changes.
TEST_F(HwInventory, ExportWritesTheReportWithItsSubstitutions) {
  // In processor, manufacturer and model, commas become periods. In the network cards they become
  // semicolons, and the cards are joined with "; ". In the second case, texts that begin with "=",
  // "+", "-" or "@" get an apostrophe, and ESC and tab become blanks, so "Demo,<ESC>Inc" is
  // written as "Demo. Inc".
  const struct {
    Pc pc;
    std::string line;
  } cases[] = {
      {{"KEY000000001", "PC-A", "Sales", "8 GB", "Intel i5, 4 cores", "01-02-2024",
        "Manufacturer=Demo, Inc\r\nModel=M,1\r\nOSVersion=10.0\r\n",
        "[USERS]\r\nCurrent Login=alice\r\nOS Product Key=K-1\r\n[Network Cards]\r\n1=eth0\r\n2=wlan, fast\r\n"},
       "1,PC-A,127.0.6.1,01-02-2024,alice,8 GB,Intel i5. 4 cores,1,Demo. Inc,500 GB,N/A,eth0; wlan; fast,"
       "M.1,Windows 10 Pro,10.0,K-1,KEY000000001,SN1\r\n"},
      {{"KEY000000001", "=HYPERLINK(1)", "Sales", "8 GB", "-2+3, 4 cores", "01-02-2024",
        "Manufacturer=Demo,\x1bInc\r\nModel=@M,1\r\nOSVersion=10.0\r\n",
        "[USERS]\r\nCurrent Login=+alice\r\nOS Product Key=K-1\r\n[Network Cards]\r\n1=eth0\r\n2=wlan,\tfast\r\n"},
       "1,'=HYPERLINK(1),127.0.6.1,01-02-2024,'+alice,8 GB,'-2+3. 4 cores,1,Demo. Inc,500 GB,N/A,"
       "eth0; wlan; fast,'@M.1,Windows 10 Pro,10.0,K-1,KEY000000001,SN1\r\n"},
  };
  // The last column, the BIOS serial, comes from the agent's status file under TQSTATUS.
  hub.root.writeFile(kData + "\\TQSTATUS\\KEY000000001.stat", "[STATUS]\r\nBIOSSerialNum=SN1\r\n");
  for (const auto& c : cases) {
    // Both cases write the same key, so the second case replaces the first agent's files.
    Add(c.pc);
    CHWInventory dlg;
    Run(dlg, [&](CHWInventory& d) { ASSERT_TRUE(uitest::Click(&d, CHWInventory::kExport)); });
    // The file holds the header and one row, which shows each export rewrites the report instead
    // of appending to it.
    EXPECT_EQ(hub.read(kDesktop + "Hardware Inventory Report - All Groups.CSV"), kInteractiveHeader + c.line);
  }
  EXPECT_EQ(hub.script.texts(), (Strings{"Report saved on desktop.", "Report saved on desktop."}));
  // No temporary file is left beside the report after the export.
  EXPECT_FALSE(hub.root.exists(kDesktop + "Hardware Inventory Report - All Groups.CSV.tmp"));
}

// A report that cannot be put in place, or a group that cannot name a
// file: no message, nothing half-written.
TEST_F(HwInventory, ExportThatCannotBeWrittenSaysNothing) {
  Add({"KEY000000001", "PC-A"});
  // The only group's name holds a backslash, so it cannot name a report file.
  hub.root.writeFile(kData + "\\Group\\GroupList.ini", "[Groups]\r\ncount=1\r\n1=a\\b\r\n");
  const std::string blocked = kDesktop + "Hardware Inventory Report - All Groups.CSV";
  // A folder with the report's name blocks the All Groups export.
  hub.root.writeFile(blocked + "\\keep.txt", "a folder in the way");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kExport));
    // Item 1 is the group "a\b". Its export fails before any file is written and only logs.
    ASSERT_TRUE(uitest::SelectComboItem(&d, CHWInventory::kGroup, 1));
    ASSERT_TRUE(d.WaitForLoad(5000));
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kExport));
  });
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_FALSE(hub.root.exists(blocked + ".tmp"));
  EXPECT_TRUE(hub.root.exists(blocked + "\\keep.txt"));
  EXPECT_NE(hub.log().find("Inventory report: no file for group :a\\b"), std::string::npos);
}

// text as the password history stores it.
std::string Scrambled(const char* text) {
  char buf[64], work[64];
  // The text is copied into a 64-byte buffer. The scrambled form is read back from that same
  // buffer, with work as scratch space.
  snprintf(buf, sizeof buf, "%s", text);
  CCrypto().ScrambleString(buf, work);
  return std::string(buf);
}

// Fields are divided by "$#$". When an agent text holds the divider, it stays inside its own
// field: "PC$#$A" is one PC name and "a$#$b" is one comment. A line with only four fields leaves
// password, comment and user empty.
TEST(PasswordHistoryLine, DividersInAgentTextsStayInTheirFields) {
  const std::string pw = Scrambled("S3cret!");
  const std::string d = "2024-05-01 10:00:00$#$";
  const struct {
    std::string line;
    Strings fields;  // date, key, PC name, IP, password, comment, user
  } cases[] = {
      {d + "KEY000000001$#$PC-A$#$127.0.6.1$#$" + pw + "$#$first$#$alice",
       {"2024-05-01 10:00:00", "KEY000000001", "PC-A", "127.0.6.1", pw, "first", "alice"}},
      {d + "KEY000000001$#$PC$#$A$#$127.0.6.1$#$" + pw + "$#$first$#$alice",
       {"2024-05-01 10:00:00", "KEY000000001", "PC$#$A", "127.0.6.1", pw, "first", "alice"}},
      {d + "KEY$#$000001$#$PC-A$#$127.0.6.1$#$" + pw + "$#$first$#$alice",
       {"2024-05-01 10:00:00", "KEY$#$000001", "PC-A", "127.0.6.1", pw, "first", "alice"}},
      {d + "KEY$#$000001$#$PC$#$A$#$127.0.6.1$#$" + pw + "$#$a$#$b$#$alice",
       {"2024-05-01 10:00:00", "KEY$#$000001", "PC$#$A", "127.0.6.1", pw, "a$#$b", "alice"}},
      {d + "KEY000000001$#$x$#$1.2.3.4$#$y$#$127.0.6.1$#$" + pw + "$#$c$#$alice",
       {"2024-05-01 10:00:00", "KEY000000001", "x$#$1.2.3.4$#$y", "127.0.6.1", pw, "c", "alice"}},
      {d + "KEY000000001$#$PC-A$#$127.0.6.1$#$" + pw + "$#$a$#$b$#$alice",
       {"2024-05-01 10:00:00", "KEY000000001", "PC-A", "127.0.6.1", pw, "a$#$b", "alice"}},
      {d + "KEY000000001$#$PC-A$#$127.0.6.1", {"2024-05-01 10:00:00", "KEY000000001", "PC-A", "127.0.6.1", "", "", ""}},
  };
  for (const auto& c : cases) {
    const PasswordHistoryEntry e = ParsePasswordHistoryLine(c.line);
    EXPECT_EQ((Strings{e.date, e.keyNo, e.pcName, e.ip, e.password, e.comment, e.user}), c.fields) << c.line;
  }
}

TEST_F(HwInventory, PasswordHistoryListsDescrambledLines) {
  // The 700-character comment holds the divider, and the row must still show all of it.
  std::string comment(700, 'c');
  comment += "$#$tail";  // a comment holding the divider
  hub.root.writeFile(kData + "\\master.pwd",
                     "2024-05-01 10:00:00$#$KEY000000001$#$PC-A$#$127.0.6.1$#$" + Scrambled("Secret1") +
                         "$#$first$#$alice\n"
                         "2024-05-02 11:00:00$#$KEY000000002$#$PC-B$#$127.0.6.2$#$" + Scrambled("Pw2") + "$#$" +
                         comment + "$#$bob\n");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kHistory));
    // The history view changes the page's caption.
    EXPECT_EQ(Text(d, 0), "Password Changed History");
    EXPECT_FALSE(d.m_lstInventory.IsWindowVisible());
    EXPECT_TRUE(d.m_lstHistory.IsWindowVisible());
    ASSERT_EQ(d.m_lstHistory.GetItemCount(), 2);
    std::vector<CString> row;
    d.m_lstHistory.GetRowTexts(0, row);
    const Strings first(row.begin(), row.end());
    // Row order: Sr., date, key, PC, user, IP, the descrambled password, an empty column, then the
    // comment.
    EXPECT_EQ(first, (Strings{"1", "2024-05-01 10:00:00", "KEY000000001", "PC-A", "alice", "127.0.6.1", "Secret1",
                              "", "first"}));
    EXPECT_EQ(std::string(d.m_lstHistory.GetItemText(1, 4)), "bob");
    EXPECT_EQ(std::string(d.m_lstHistory.GetItemText(1, 6)), "Pw2");
    EXPECT_EQ(std::string(d.m_lstHistory.GetItemText(1, 8)), comment);
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kHistoryBack));
    EXPECT_TRUE(d.m_lstInventory.IsWindowVisible());
    EXPECT_FALSE(d.m_lstHistory.IsWindowVisible());
  });
  // Missing file: an empty history.
  std::remove(hub.root.hostPath(kData + "\\master.pwd").c_str());
  CHWInventory again;
  Run(again, [&](CHWInventory& d) {
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kHistory));
    EXPECT_EQ(d.m_lstHistory.GetItemCount(), 0);
  });
}

// The agent's PC name is one argument of the change-report tool, as
// Windows splits a command line; a plain name goes as it is.
TEST_F(HwInventory, ChangeReportGetsThePcNameAsOneArgument) {
  Add({"KEY000000001", "PC-A"});
  const struct {
    const char* name;
    const char* params;
  } cases[] = {
      {"PC-A", "PC-A"},
      {"PC A", "\"PC A\""},
      {"PC\" /evil", "\"PC\\\" /evil\""},
      {"a\\ b\\", "\"a\\ b\\\\\""},
  };
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    for (const auto& c : cases) {
      // Each case renames row 0 and calls the handler directly, so exactly one launch per case is
      // expected.
      d.m_lstInventory.SetItemText(0, 1, c.name);
      d.m_lstInventory.SetSelectionMark(0);
      d.OnShowHardwareChange();
    }
  });
  const Strings calls = shell.lines();
  // One shell line per case, in case order.
  ASSERT_EQ(calls.size(), std::size(cases));
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], std::string("open|C:\\Program Files\\Halvorn\\VEVIDAri.exe|") + cases[i].params);
}

TEST_F(HwInventory, LaunchersAndLowSpaceSwitch) {
  Add({"KEY000000001", "PC-A", "Sales", "8 GB", "i5", "01-02-2024"});
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    // The button starts the tool with no parameters. The row menu passes the row's PC name.
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kChangeReport));
    uitest::PickMenuItem(ID_SHOW_HARDWARE_CHANGE);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, 0, 1));
    uitest::Pump(50);
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kFaq));
    // The low-space box toggles LDSPOPup in TQLowSpace.ini: the first click writes 0 and the
    // second writes 1.
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kLowSpace));
    EXPECT_EQ(Value("LDS", "LDSPOPup", kData + "\\TQLowSpace.ini"), "0");
    ASSERT_TRUE(uitest::Click(&d, CHWInventory::kLowSpace));
    EXPECT_EQ(Value("LDS", "LDSPOPup", kData + "\\TQLowSpace.ini"), "1");
  });
  const Strings calls = shell.lines();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "open|C:\\Program Files\\Halvorn\\VEVIDAri.exe|");
  EXPECT_EQ(calls[1], "open|C:\\Program Files\\Halvorn\\VEVIDAri.exe|PC-A");
  // The FAQ control opens an https address through the shell.
  EXPECT_EQ(calls[2].rfind("open|https://", 0), 0u);
  // The selected group is written even though the group was never changed.
  EXPECT_EQ(Value("HWIGroup", "LastSelGroup", kData + "\\PollingSet.ini"), "All Groups");
}

TEST_F(HwInventory, LowSpaceSwitchReadsItsSetting) {
  hub.root.writeFile(kData + "\\TQLowSpace.ini", "[LDS]\r\nLDSPOPup=0\r\n");
  CHWInventory dlg;
  // A stored 0 leaves the box unchecked, whereas a missing file checks it.
  Run(dlg, [&](CHWInventory& d) { EXPECT_EQ(d.m_chkLowSpace.GetCheck(), BST_UNCHECKED); });
}

// Mail modes 1 (scheduled) and 2 ("Send Now"): the page loads on this
// thread, writes the 14-column report, puts the mode back and never shows.
TEST_F(HwInventory, HeadlessRunExportsAndEndsUnseen) {
  Add({"KEY000000001", "PC-A", "Sales", "8 GB", "Intel i5, 4 cores", "01-02-2024", "",
       "[Network Cards]\r\n1=eth0\r\n2=wlan, fast\r\n"});
  Add({"KEY000000002", "PC-B", "Admin"});
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const std::string csv = kDesktop + "Hardware Inventory Report - All Groups.csv";
    // Removes the previous mode's report so the read below sees only this run's file.
    std::remove(hub.root.hostPath(csv).c_str());
    // The page reads the mode from the main dialog when it starts, so the mode is set before
    // DoModal.
    hub.dlg.m_nInventoryMailMode = mode;
    bool shown = false;
    uitest::OnNextModal([&](CWnd*) { shown = true; });
    CHWInventory dlg;
    // DoModal returns 0 without the hook ever firing, which shows the page never appeared.
    EXPECT_EQ(dlg.DoModal(), 0);
    uitest::OnNextModal(nullptr);
    EXPECT_FALSE(shown);
    // The page puts the mode back to 0 itself, so a later interactive open shows normally.
    EXPECT_EQ(hub.dlg.m_nInventoryMailMode, 0);
    EXPECT_EQ(dlg.Totals().rows, 2);
    // Both groups are in the All Groups report. Fields the agent files lack are written as N/A,
    // and the same comma replacements apply as in the interactive export.
    EXPECT_EQ(hub.read(csv), kHeadlessHeader +
                                 "1,PC-A,127.0.6.1,N/A,8 GB,Intel i5. 4 cores,1,N/A,500 GB,eth0; wlan; fast,N/A,"
                                 "Windows 10 Pro,N/A,N/A\r\n"
                                 "2,PC-B,127.0.6.2,N/A,8 GB,Intel i5,1,N/A,500 GB,N/A,N/A,Windows 10 Pro,N/A,N/A\r\n");
  }
}

// "Send Now" of the tracking settings runs the page headless in mode 2 and
// the report reaches the (loopback) web service; the sent CSV is deleted.
TEST_F(HwInventory, SendNowMailsTheHeadlessReport) {
  PinnedClock clock(2025, 3, 7, 14, 5, 0);
  HttpServer server;
  // Every request gets this canned status and body.
  server.respond(200, "_HVAV_OK_#Sending Email Successfully!");
  // Points the web service host at the loopback server, so the mail request stays on this machine.
  SetConfigString(kWebServiceHostValue, server.hostPort().c_str());
  SetConfigString("CorporateID", "CORP-7");
  Add({"KEY000000001", "PC-A"});
  Add({"KEY000000002", "PC-B", "Admin"});
  CTrackHW track;
  bool ran = false;
  uitest::OnNextModal([&](CWnd* w) {
    ran = true;
    auto* d = static_cast<CDialog*>(w);
    d->SetDlgItemText(CTrackHW::kMail, "it@corp.test");
    // Send Now runs the headless page before the click returns. The last-sent text is already set
    // when it is checked.
    ASSERT_TRUE(uitest::Click(d, CTrackHW::kSendNow));
    EXPECT_EQ(Text(*d, CTrackHW::kLastSent), "Last Sent :07/03/2025 14:05");
    d->EndDialog(IDCANCEL);
  });
  track.DoModal();
  EXPECT_TRUE(ran);
  EXPECT_EQ(hub.dlg.m_nInventoryMailMode, 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The form body starts with the corporate id, the mail address and the totals. The report
  // follows URL-encoded, with its spaces written as %20.
  EXPECT_EQ(requests[0].body.rfind("CorpId=CORP-7&MailId=it@corp.test&ccId=&TotalPCs=2&TotalHDD=2&TotalLANCards=2"
                                   "&Report=Sr.,PC%20Name,IP,Logged%20In%20User,",
                                   0),
            0u)
      << requests[0].body;
  // Rows of the report are divided by "$ENT$" in the body.
  EXPECT_NE(requests[0].body.find("$ENT$2,PC-B,127.0.6.2,"), std::string::npos);
  EXPECT_EQ(hub.script.texts(), (Strings{"Hardware Tracking mail sent successfully"}));
  // The CSV written for the mail is deleted once it has been sent.
  EXPECT_FALSE(hub.root.exists(kDesktop + "Hardware Inventory Report - All Groups.csv"));
}

// The row tools get the row's key number, IP and name; the password dialog
// marks its row for the custom draw.
TEST_F(HwInventory, RowToolsTakeTheRowsData) {
  Add({"KEY000000001", "PC-A"});
  Add({"KEY000000002", "PC-B"});
  // Maps PC-B's name to its key for the row tools.
  hub.root.writeFile(kData + "\\AllClients.ini", "[Clients]\r\nPC-B=KEY000000002\r\n");
  CHWInventory dlg;
  Run(dlg, [&](CHWInventory& d) {
    const int b = RowOf(d.m_lstInventory, "PC-B");
    std::string seen;
    uitest::OnNextModal([&](CWnd* w) {
      auto* p = static_cast<PasswordManagement*>(w);
      // The password dialog receives the row's key number, IP and PC name before it is shown.
      seen = std::string(p->m_szKeyNo) + "|" + p->m_szIp + "|" + p->m_szPcName;
      p->EndDialog(IDCANCEL);
    });
    uitest::PickMenuItem(ID_PASSWORD_MANAGEMENT);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, b, 1));
    uitest::Pump(50);
    EXPECT_EQ(seen, "KEY000000002|127.0.6.2|PC-B");
    // After the password dialog, column 20 reads "Yes", and this is what the custom draw reads.
    EXPECT_EQ(std::string(d.m_lstInventory.GetItemText(b, 20)), "Yes");
    NMLVCUSTOMDRAW cd = {};
    cd.nmcd.hdr.idFrom = CHWInventory::kList;
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    LRESULT result = 0;
    // On the item prepaint stage, the marked row gets the 0xEDEDF1 background while the other row
    // keeps white.
    for (int row : {b, 1 - b}) {
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      cd.clrTextBk = 0xFFFFFF;
      d.OnCustomDraw(&cd.nmcd.hdr, &result);
      EXPECT_EQ(cd.clrTextBk, row == b ? 0xEDEDF1u : 0xFFFFFFu) << row;
    }

    std::vector<std::string> pcs;
    uitest::OnNextModal([&](CWnd* w) {
      auto* p = static_cast<CCommonPassword*>(w);
      pcs = p->m_arrPcs;
      p->EndDialog(IDCANCEL);
    });
    uitest::PickMenuItem(ID_SET_COMMON_USER_PASSWORD);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, b, 1));
    uitest::Pump(50);
    // The common-password dialog gets every row as key$#$IP$#$name, not just the row that was
    // clicked.
    EXPECT_EQ(pcs, (Strings{"KEY000000001$#$127.0.6.1$#$PC-A", "KEY000000002$#$127.0.6.2$#$PC-B"}));

    uitest::PickMenuItem(ID_DISK_DRIVE_INFORMATION);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstInventory, b, 1));
    uitest::Pump(50);
  });
  // Only the disk report goes through the shell. It opens the generated page, while the other two
  // tools are dialogs.
  EXPECT_EQ(shell.lines(), (Strings{"open|C:\\QK\\DiskInfo.htm|"}));
}

}  // namespace
