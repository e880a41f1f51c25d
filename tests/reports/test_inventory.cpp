// Hardware inventory loading: the rows, the totals, the statistics file,
// the bucketing rules and the filters.
#include "reports/inventory.h"

#include <gtest/gtest.h>

#include "mainwindow/corvanedlg.h"
#include "platform/profile.h"
#include "tests/services/push_hub.h"

using namespace corvane::test;

namespace {

using Strings = std::vector<std::string>;
const std::string kData = kDataDir;
const std::string kGraph = std::string(kInstallDir) + "HWIGraph.ini";

struct Pc {
  std::string key, host, group, ram, processor, storage, os;
  // The default declares one disk but writes no [Disk1] section.
  std::string disks = "HDDCount=1\r\n";
  std::string extra;  // more sections of the .hwi
};

class Inventory : public ::testing::Test {
 protected:
  PushHub hub;
  // This is a reference into hub.dlg. It is valid only because hub is declared first and so is
  // constructed before list is bound.
  CListCtrl& list = hub.dlg.m_lstPrinters;  // any windowless list serves

  // Columns must exist before any Load fills rows, because Column() reads cells by index. The
  // graph lists the Processor buckets i3, i5 and Core in that order and the OS buckets Windows 10
  // and Windows 11; the statistics and filter tests depend on exactly these buckets.
  void SetUp() override {
    InsertInventoryColumns(list);
    hub.root.writeFile(kGraph, "[Processor]\r\nCount=3\r\n1=i3\r\n2=i5\r\n3=Core\r\n[OS]\r\nCount=2\r\n1=Windows 10\r\n"
                               "2=Windows 11\r\n");
  }
  void Add(const Pc& pc) {
    hub.root.writeFile(kData + "\\ClientUPDH\\" + pc.key + ".ini",
                       "[Status]\r\n" + (pc.host.empty() ? std::string() : "Host=" + pc.host + "\r\n") +
                           "IP=127.0.5." + pc.key.substr(10) + "\r\nGroupName=" + pc.group + "\r\n");
    // The [HWInfo] keys come first, then the disk text, then extra, so the extra sections always
    // follow the disk sections.
    hub.root.writeFile(kData + "\\TQNewReports\\" + pc.key + ".hwi",
                       "[HWInfo]\r\nPhysicalMemory=" + pc.ram + "\r\nProcessorName=" + pc.processor +
                           "\r\nTotalHDDSize=" + pc.storage + "\r\nOSName=" + pc.os + "\r\n" + pc.disks + pc.extra);
  }
  Strings Column(int col) {
    Strings cells;
    for (int r = 0; r < list.GetItemCount(); ++r) cells.push_back(std::string(list.GetItemText(r, col)));
    return cells;
  }
  // What the same counts leave when written one increment at a time.
  std::string ByIncrements(const std::vector<std::pair<std::string, std::string>>& steps) {
    // The expected file is produced through the same profile API calls, so section order, key
    // order and number text come out byte for byte as that API writes them.
    const std::string path = kData + "\\expected.ini";
    for (const auto& [section, key] : steps) {
      // Other_ sections hold the raw value with 1 rather than a running count, so writing the same
      // value again still leaves 1.
      if (section.rfind("Other_", 0) == 0) {
        WritePrivateProfileStringA(section.c_str(), key.c_str(), "1", path.c_str());
        continue;
      }
      // A missing key reads as 0, so the first increment writes 1.
      const int n = GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, path.c_str()) + 1;
      WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(n).c_str(), path.c_str());
    }
    return hub.read(path);
  }
};

TEST_F(Inventory, RowHasItsColumnsAndTotals) {
  Add({"KEYAAAAAAA01", "PC-A", "Sales", "7.9 GB", "Intel Core i5-8400", "500 GB", "Windows 10 Pro",
       "HDDCount=2\r\n[Disk1]\r\nName=SSD\r\nSize=256 GB\r\n[Disk2]\r\nName=HDD\r\nSize=1 TB\r\n",
       "[USERS]\r\nCurrent Login=alice\r\nOS Product Key=ABC\r\n[Network Cards]\r\n1=eth0\r\n2=wlan0\r\n3=N/A\r\n"});
  hub.root.writeFile(kData + "\\ClientUPDH\\KEYAAAAAAA01.ini",
                     "[Status]\r\nHost=PC-A\r\nIP=127.0.5.1\r\nHWChangeDate=2024-01-01\r\nGroupName=Sales\r\n");
  // With count=2 the row shows the text after "$" in USER2, which is the last entry counted. The
  // login column comes from [USERS] instead.
  hub.root.writeFile(kData + "\\TQNewReports\\KEYAAAAAAA01.pas", "[STATUS]\r\ncount=2\r\nUSER1=x$old\r\nUSER2=CORP\\Administrator$2024-02-02 10:00:00\r\n");
  hub.root.writeFile(kData + "\\TQSTATUS\\KEYAAAAAAA01.stat", "[STATUS]\r\nBIOSSerialNum=SN42\r\n");
  hub.root.writeFile(kData + "\\HOSTS\\PC-A.ini", "[COMMENT]\r\nNOTE=spare desk\r\n");
  CInventoryLoader loader("All Groups");
  ASSERT_TRUE(loader.Load(list));
  ASSERT_EQ(list.GetItemCount(), 1);
  // The entries are in column order. The "N/A" network card is left out of the cards cell.
  const Strings expect = {"1",     "PC-A",   "127.0.5.1", "2024-01-01", "alice", "2024-02-02 10:00:00",
                          "7.9 GB", "Intel Core i5-8400", "2", "N/A", "SSD: 256 GB, HDD: 1 TB", "256 GB",
                          "1 TB",  "eth0, wlan0", "N/A", "Windows 10 Pro", "N/A", "ABC", "1", "KEYAAAAAAA01", "", "SN42"};
  for (int c = 0; c < kInventoryColumnCount; ++c) EXPECT_EQ(Column(c)[0], expect[c]) << c;
  EXPECT_EQ(loader.Totals().rows, 1);
  EXPECT_EQ(loader.Totals().disks, 2);
  // Only eth0 and wlan0 are counted; the "N/A" card adds nothing.
  EXPECT_EQ(loader.Totals().cards, 2);
}

TEST_F(Inventory, RowIconSaysWhetherThePcHasANote) {
  Add({"KEYAAAAAAA01", "PC-A", "G", "4 GB", "i5", "500 GB", "Windows 10"});
  Add({"KEYAAAAAAA02", "PC-B", "G", "4 GB", "i5", "500 GB", "Windows 10"});
  hub.root.writeFile(kData + "\\HOSTS\\PC-A.ini", "[COMMENT]\r\nNOTE=spare desk\r\n");
  ASSERT_TRUE(CInventoryLoader("All Groups").Load(list));
  ASSERT_EQ(list.GetItemCount(), 2);
  // Column 18 is "1" when a HOSTS note file exists for the row's host.
  EXPECT_EQ(Column(18), (Strings{"1", "0"}));
  for (int r = 0; r < 2; ++r) {
    LVITEM it{};
    it.mask = LVIF_IMAGE;
    it.iItem = r;
    ASSERT_TRUE(list.GetItem(&it));
    EXPECT_EQ(it.iImage, r) << r;  // 0: a note, 1: none
  }
}

// Each listed PC adds one to its RAM, Processor, TotalStorage and OS buckets, in PC order.
// Processor takes the first graph bucket found: "Core i3 i5" goes to i3, and "Intel Core i5" goes
// to i5 even though Core is also listed, because i5 comes before Core. Text that fits no bucket
// counts under Other and is also recorded in Other_*.
TEST_F(Inventory, StatisticsFileEqualsTheIncrements) {
  Add({"KEYAAAAAAA01", "PC-A", "g", "768 MB", "Intel i3", "500 GB", "Windows 10 Pro"});
  Add({"KEYBBBBBBB02", "PC-B", "g", "256 MB", "AMD Ryzen", "1 TB", "Linux"});
  Add({"KEYCCCCCCC03", "PC-C", "g", "N/A", "Intel Core i5", "500 GB", "Windows 11"});
  Add({"KEYDDDDDDD04", "PC-D", "g", "16 GB", "Core i3 i5", "500 GB", "Windows 10"});
  Add({"KEYEEEEEEE05", "", "g", "1 GB", "x", "1 GB", "y"});  // no host: not listed, not counted
  CInventoryLoader loader("All Groups");
  ASSERT_TRUE(loader.Load(list));
  EXPECT_EQ(Column(1), (Strings{"PC-A", "PC-B", "PC-C", "PC-D"}));
  const std::string expect = ByIncrements({
      {"RAM", "1 GB"},         {"Processor", "i3"},       {"TotalStorage", "500 GB"}, {"OS", "Windows 10"},
      {"RAM", "512 MB"},       {"Processor", "Other"},    {"Other_Proc", "AMD Ryzen"}, {"TotalStorage", "1 TB"},
      {"OS", "Other"},         {"Other_OS", "Linux"},     {"RAM", "Other"},           {"Other_RAM", "N/A"},
      {"Processor", "i5"},     {"TotalStorage", "500 GB"}, {"OS", "Windows 11"},       {"RAM", "16 GB"},
      {"Processor", "i3"},     {"TotalStorage", "500 GB"}, {"OS", "Windows 10"},
  });
  EXPECT_EQ(hub.read(kData + "\\HWIGraphStat.ini"), expect);
  // No .tmp file may be left behind once the statistics file has been written.
  EXPECT_FALSE(hub.root.exists(kData + "\\HWIGraphStat.ini.tmp"));
}

TEST_F(Inventory, RamBuckets) {
  const std::pair<const char*, const char*> cases[] = {
      {"768 MB", "1 GB"}, {"500 mb", "1 GB"}, {"499 MB", "512 MB"}, {"256 MB", "512 MB"},
      {"7.9 GB", "8 GB"}, {"3.2 GB", "4 GB"}, {"16 GB", "16 GB"},  {"N/A", "N/A"},
  };
  // MB values of 500 or more round to 1 GB, and smaller ones to 512 MB; the unit is matched
  // case-insensitively. Fractional GB values round up, so 7.9 becomes 8 and 3.2 becomes 4. Text
  // that cannot be parsed is returned unchanged.
  for (const auto& [in, out] : cases) EXPECT_EQ(RamBucket(in), out) << in;
}

TEST_F(Inventory, GroupAndEmptyFolder) {
  CInventoryLoader empty("All Groups");
  // An empty data folder still loads successfully and leaves an empty statistics file.
  ASSERT_TRUE(empty.Load(list));
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(empty.Totals().rows, 0);
  EXPECT_EQ(hub.read(kData + "\\HWIGraphStat.ini"), "");
  Add({"KEYAAAAAAA01", "PC-A", "Sales", "1 GB", "i3", "1 GB", "w"});
  Add({"KEYBBBBBBB02", "PC-B", "Admin", "1 GB", "i3", "1 GB", "w"});
  // The group name matches case-insensitively: "SALES" selects the PC in "Sales".
  CInventoryLoader group("SALES");
  ASSERT_TRUE(group.Load(list));
  EXPECT_EQ(Column(1), (Strings{"PC-A"}));
}

TEST_F(Inventory, BadInputStaysBounded) {
  // Counts far beyond the sections, a host that is no file name, a .pas
  // entry without "$".
  Add({"KEYAAAAAAA01", "..\\..\\evil", "g", "1 GB", "i3", "1 GB", "w", "HDDCount=2000000000\r\n[Disk1]\r\nSize=1 GB\r\n"});
  // The host contains path parts, so the row must not take its note from this file written inside
  // the data folder.
  hub.root.writeFile(kData + "\\evil.ini", "[COMMENT]\r\nNOTE=not mine\r\n");
  hub.root.writeFile(kData + "\\TQNewReports\\KEYAAAAAAA01.pas", "[STATUS]\r\ncount=1\r\nUSER1=nodollar\r\n");
  // A huge Processor count and a negative OS count must not hang or break the load.
  hub.root.writeFile(kGraph, "[Processor]\r\nCount=2000000000\r\n1=zz\r\n[OS]\r\nCount=-5\r\n");
  CInventoryLoader loader("All Groups");
  ASSERT_TRUE(loader.Load(list));
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(Column(18)[0], "0");  // no note read
  // A .pas entry without "$" shows "-" in the date column.
  EXPECT_EQ(Column(5)[0], "-");
  // The disk total stays bounded by the sections in the file rather than by HDDCount.
  EXPECT_LE(loader.Totals().disks, 4);
  std::atomic<bool> stop{true};
  CInventoryLoader stopped("All Groups");
  list.DeleteAllItems();
  // The stop flag is already set before Load starts, so Load returns false and adds no rows.
  EXPECT_FALSE(stopped.Load(list, &stop));
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(Inventory, DisksStopAtTheFilesSectionCount) {
  // HDDCount against the sections the .hwi really has ([HWInfo] always).
  const struct {
    const char* disks;  // HDDCount and disk sections
    const char* extra;  // other sections
    const char* cell;
    int total;
  } cases[] = {
      {"HDDCount=3\r\n[Disk1]\r\nName=A\r\nSize=1 GB\r\n[Disk2]\r\nName=B\r\nSize=2 GB\r\n", "",
       "A: 1 GB, B: 2 GB, N/A: N/A", 3},
      {"HDDCount=5\r\n[Disk1]\r\nName=A\r\nSize=1 GB\r\n[Disk2]\r\nName=B\r\nSize=2 GB\r\n", "",
       "A: 1 GB, B: 2 GB, N/A: N/A", 3},
      {"HDDCount=2000000000\r\n[Disk1]\r\nSize=1 GB\r\n", "", "N/A: 1 GB, N/A: N/A", 2},
      // sections without the keys read still count
      {"HDDCount=4\r\n[Disk1]\r\nKind=x\r\n", "[USERS]\r\nOther=1\r\n[Network Cards]\r\n1=eth0\r\n",
       "N/A: N/A, N/A: N/A, N/A: N/A, N/A: N/A", 4},
      {"HDDCount=4\r\n", "[USERS]\r\nCurrent Login=bob\r\n[Other]\r\n", "N/A: N/A, N/A: N/A, N/A: N/A", 3},
      {"HDDCount=3\r\n", "[USERS]\r\nCurrent Login=bob\r\n", "N/A: N/A, N/A: N/A", 2},
      {"HDDCount=3\r\n", "[Network Cards]\r\n1=eth0\r\n", "N/A: N/A, N/A: N/A", 2},
      {"HDDCount=0\r\n[Disk1]\r\nName=A\r\n", "", "", 0},
      {"[Disk1]\r\nName=A\r\n", "", "", 0},
  };
  for (const auto& c : cases) {
    // Each case rewrites the same key's files, so clearing the list keeps the checked row the only
    // one.
    list.DeleteAllItems();
    Add({"KEYAAAAAAA01", "PC-A", "g", "1 GB", "i3", "1 GB", "w", c.disks, c.extra});
    CInventoryLoader loader("All Groups");
    ASSERT_TRUE(loader.Load(list));
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(Column(10)[0], c.cell) << c.disks << c.extra;
    EXPECT_EQ(loader.Totals().disks, c.total) << c.disks << c.extra;
  }
}

TEST_F(Inventory, SerialShowsWhenTheStatusFileIsThere) {
  const struct {
    // The cases run in order on one file. Once written, the .stat file stays, so the case with no
    // file has to come first.
    const char* stat;  // nullptr: no file
    const char* cell;
  } cases[] = {
      {nullptr, ""},
      {"[STATUS]\r\nBIOSSerialNum=SN9\r\n", "SN9"},
      {"[STATUS]\r\nOther=1\r\n", "-"},
      {"", "-"},
  };
  const std::string stat = kData + "\\TQSTATUS\\KEYAAAAAAA01.stat";
  Add({"KEYAAAAAAA01", "PC-A", "g", "1 GB", "i3", "1 GB", "w"});
  for (const auto& c : cases) {
    if (c.stat) hub.root.writeFile(stat, c.stat);
    list.DeleteAllItems();
    CInventoryLoader loader("All Groups");
    ASSERT_TRUE(loader.Load(list));
    ASSERT_EQ(list.GetItemCount(), 1);
    // Column 21 is empty with no .stat file, and "-" when the file exists but has no
    // BIOSSerialNum.
    EXPECT_EQ(Column(21)[0], c.cell) << (c.stat ? c.stat : "none");
  }
}

TEST_F(Inventory, LogLinesInTheOrderOfThePcs) {
  Add({"KEYAAAAAAA01", "PC-A", "g", "1 GB", "i3", "500 GB", "w"});
  Add({"KEYBBBBBBB02", "bad:host", "g", "1 GB", "i3", "1 TB", "w"});
  Add({"KEYCCCCCCC03", "PC-C", "g", "1 GB", "i3", "2 TB", "w"});
  // The log is compared against its state before the load, so only the lines the load writes are
  // checked. The middle PC logs only its missing note, with no size line.
  const std::string before = hub.log();
  CInventoryLoader loader("All Groups");
  ASSERT_TRUE(loader.Load(list));
  EXPECT_EQ(hub.log(), before + "Total HDD Size :500 GB\r\nInventory: no note file for host :bad:host\r\n"
                                "Total HDD Size :1 TB\r\nTotal HDD Size :2 TB\r\n");
}

TEST_F(Inventory, FiltersKeepTheirBucket) {
  // The storage text "x" is given for every PC, so the storage buckets here come from the disk
  // sections.
  Add({"KEYAAAAAAA01", "PC-A", "g", "768 MB", "Intel i3", "x", "Windows 10 Pro", "HDDCount=2\r\n[Disk1]\r\nSize=500 GB\r\n[Disk2]\r\nSize=524 GB\r\n"});
  Add({"KEYBBBBBBB02", "PC-B", "g", "N/A", "AMD", "x", "Linux", "HDDCount=1\r\n[Disk1]\r\nSize=1 TB\r\n"});
  Add({"KEYCCCCCCC03", "PC-C", "g", "1 GB", "i5", "x", "Windows 11", "HDDCount=2\r\n[Disk1]\r\nSize=1 TB\r\n[Disk2]\r\nSize=1 GB\r\n"});
  const struct {
    InventoryFilter by;
    const char* bucket;
    Strings hosts;
  } cases[] = {
      {InventoryFilter::Processor, "I3", {"PC-A"}},
      {InventoryFilter::Processor, "Other", {"PC-B"}},
      {InventoryFilter::Os, "windows", {"PC-A", "PC-C"}},
      {InventoryFilter::Os, "Other", {"PC-B"}},
      {InventoryFilter::Ram, "1 gb", {"PC-A", "PC-C"}},
      {InventoryFilter::Ram, "Other", {"PC-B"}},
      {InventoryFilter::Storage, "1024 GB", {"PC-A", "PC-B"}},
      {InventoryFilter::Storage, "1 TB", {"PC-C"}},
  };
  for (const auto& c : cases) {
    list.DeleteAllItems();
    CInventoryLoader loader("All Groups");
    ASSERT_TRUE(loader.Load(list));
    // Filtering uses the loader's statistics, compares buckets case-insensitively, and numbers the
    // kept rows again from 1.
    FilterInventoryRows(list, c.by, c.bucket, loader.Stats());
    EXPECT_EQ(Column(1), c.hosts) << c.bucket;
    Strings numbers;
    for (size_t i = 1; i <= c.hosts.size(); ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(Column(0), numbers);
  }
  // 1 TB is shown as "1024 GB", while 1025 GB is shown as "1 TB". That is why PC-A and PC-B share
  // the "1024 GB" bucket and PC-C falls under "1 TB".
  EXPECT_EQ(RowStorageText("1 TB", "N/A"), "1024 GB");
  EXPECT_EQ(RowStorageText("2 TB", "N/A"), "2 TB");
  EXPECT_EQ(RowStorageText("1025 GB", ""), "1 TB");
  EXPECT_EQ(RowStorageText("1024 GB", ""), "1024 GB");
}

}  // namespace
