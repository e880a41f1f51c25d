// The report files' readers, one table of cases per format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/reportfiles.h"
#include "tests/support/machine_root.h"

using namespace corvane::reports;
using corvane::test::MachineRoot;

namespace {

// Files written here and paths handed to the readers share this prefix, so MachineRoot and the
// reader resolve the same location.
const std::string kReports = std::string(corvane::test::kDataDir) + "\\TQNEWREPORTS\\";

// SplitReportLines ends a line at LF or CR LF, and a final line without a break still counts. A
// trailing break adds no empty line, and a lone CR is removed rather than splitting ("a\rb\n"
// gives "ab"). With dropTabs set, tab bytes are removed from each line.
TEST(ReportLines, LineEndsAndTabs) {
  const struct {
    const char* text;
    bool dropTabs;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", false, {"a", "b", "c"}},
      {"a\r\n\r\nb\r\n", false, {"a", "", "b"}},
      {"", false, {}},
      {"x\ty\r\n", false, {"x\ty"}},
      {"x\ty\r\n\t\n", true, {"xy", ""}},
      {"a\rb\n", false, {"ab"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitReportLines(c.text, c.dropTabs), c.lines) << c.text;
}

// ParseRegistryBackupLine splits at the first two commas only, so the size takes the rest, commas
// included ("12,5 MB"). Missing fields stay empty. The name is cut to 63 characters, and the date
// and size to 31 each.
TEST(RegistryBackup, Columns) {
  const std::string longName(80, 'n');
  const struct {
    std::string line, name, date, size;
  } cases[] = {
      {"HV1,2024-01-02,12 MB", "HV1", "2024-01-02", "12 MB"},
      {"HV1,2024-01-02,12,5 MB", "HV1", "2024-01-02", "12,5 MB"},  // the size is the rest
      {"only name", "only name", "", ""},
      {"name,date only", "name", "date only", ""},
      {longName + ",d,s", std::string(63, 'n'), "d", "s"},
      {"n," + std::string(40, 'd') + "," + std::string(40, 's'), "n", std::string(31, 'd'), std::string(31, 's')},
  };
  for (const auto& c : cases) {
    RegistryBackupRow r = ParseRegistryBackupLine(c.line);
    EXPECT_EQ(r.name, c.name) << c.line;
    EXPECT_EQ(r.date, c.date) << c.line;
    EXPECT_EQ(r.size, c.size) << c.line;
  }
}

// ReadBackupReport fills unset keys with defaults: maxSize "500", period "90", autoBackup "ON",
// and "-" for the start time and the sets. Each "[ExtBreakup]" entry of the form "ext=count|size"
// becomes one breakup row, however far past 512 bytes the section runs.
TEST(BackupFile, DefaultsAndWholeBreakup) {
  MachineRoot root;
  const std::string path = kReports + "KEY000000001.bkp";
  std::string text = "[BKPSETTING]\r\nBKPPATH=D:\\Backup\r\nBACKUPDONE=Y\r\n[ExtBreakup]\r\n";
  // Far more than 512 bytes of entries: every one must be read.
  for (int i = 0; i < 200; ++i) text += "ext" + std::to_string(i) + "=" + std::to_string(i) + "|" + std::to_string(i * 10) + " KB\r\n";
  text += "nobar=7\r\n";
  root.writeFile(path, text);
  BackupReport r = ReadBackupReport(path.c_str());
  EXPECT_EQ(r.path, "D:\\Backup");
  EXPECT_EQ(r.backupDone, "Y");
  EXPECT_EQ(r.maxSize, "500");
  EXPECT_EQ(r.period, "90");
  EXPECT_EQ(r.autoBackup, "ON");
  EXPECT_EQ(r.startTime, "-");
  EXPECT_EQ(r.sets[2], "-");
  // 201 rows are the 200 generated entries plus "nobar=7". That last entry has no bar, so the
  // whole value becomes the count and the size stays empty.
  ASSERT_EQ(r.breakup.size(), 201u);
  EXPECT_EQ(r.breakup[199].extension, "ext199");
  EXPECT_EQ(r.breakup[199].count, "199");
  EXPECT_EQ(r.breakup[199].size, "1990 KB");
  EXPECT_EQ(r.breakup[200].count, "7");
  EXPECT_EQ(r.breakup[200].size, "");

  // Widths: a long slot is cut at 7.
  root.writeFile(path, "[BKPSETTING]\r\nCURRENTSLOT=123456789\r\nMAX_SIZE=100\r\nPERIOD=30\r\nAutoHVDataBkp=OFF\r\n");
  r = ReadBackupReport(path.c_str());
  EXPECT_EQ(r.currentSlot, "1234567");
  EXPECT_EQ(r.maxSize, "100");
  EXPECT_EQ(r.period, "30");
  EXPECT_EQ(r.autoBackup, "OFF");
}

// ParsePartitionEntry returns TRUE for drive keys such as "C:" and FALSE for other keys or text
// without "=". The value splits on "#" into free, total and percent. Pieces that are absent leave
// total empty and percent 0.
TEST(HardwareFile, Partitions) {
  const struct {
    const char* entry;
    bool partition;
    const char *letter, *free, *total;
    int percent;
  } cases[] = {
      {"C:=20.5 GB#100 GB#20", true, "C:", "20.5 GB", "100 GB", 20},
      {"D:=1 TB#2 TB#50", true, "D:", "1 TB", "2 TB", 50},
      {"Name=WD Blue", false, "", "", "", 0},
      {"Size=465 GB", false, "", "", "", 0},
      {"E:=9 GB", true, "E:", "9 GB", "", 0},       // dividers missing
      {"F:=9 GB#10 GB", true, "F:", "9 GB", "10 GB", 0},
      {"noequals", false, "", "", "", 0},
  };
  for (const auto& c : cases) {
    HardwarePartition p;
    // The parser returns a TRUE/FALSE value rather than bool, so the expected flag is mapped to
    // match.
    ASSERT_EQ(ParsePartitionEntry(c.entry, &p), c.partition ? TRUE : FALSE) << c.entry;
    if (!c.partition) continue;
    EXPECT_EQ(p.letter, c.letter) << c.entry;
    EXPECT_EQ(p.free, c.free) << c.entry;
    EXPECT_EQ(p.total, c.total) << c.entry;
    EXPECT_EQ(p.freePercent, c.percent) << c.entry;
  }
}

// Each "UserN" value splits on "$$": the last part becomes lastLogin and the earlier parts go to
// parts, so a value without "$$" leaves parts empty. Disks come from "[DiskN]" sections up to the
// "[Disk drives]" Count. Network IP keys are matched without regard to case ("IP1", "ip2"), and
// "Mask" is not collected.
TEST(HardwareFile, UsersDisksCardsAndCounts) {
  MachineRoot root;
  const std::string path = kReports + "KEY000000001.hwi";
  std::string text =
      "[HWInfo]\r\nPhysicalMemory=8 GB\r\nHDDCount=1\r\n"
      "[USERS]\r\nCurrent Login=ann\r\ncount=3\r\nUser1=ann$$Admin$$Active$$2024-01-01\r\n"
      "User2=bob$$Guest\r\nUser3=plain\r\n"
      "[Disk drives]\r\nCount=2\r\n"
      "[Disk1]\r\nName=WD\r\nSize=1 TB\r\nC:=20.5 GB#100 GB#20\r\n";
  // A disk section far beyond 512 bytes: its last partition must show.
  text += "[Disk2]\r\nName=" + std::string(100, 'm') + "\r\n";
  // 'D' through 'Z' is 23 letters, so the second disk expects 23 partitions with "Z:" last. This
  // is well beyond 512 bytes of section text.
  for (char l = 'D'; l <= 'Z'; ++l) text += std::string(1, l) + ":=" + std::string(20, '1') + " GB#2 TB#1\r\n";
  text += "[Network Cards]\r\n1=Intel NIC\r\nIP1=127.0.0.5\r\nip2=127.0.0.6\r\nMask=x\r\n";
  root.writeFile(path, text);
  HardwareReport r = ReadHardwareReport(path.c_str());
  EXPECT_EQ(r.physicalMemory, "8 GB");
  // Keys absent from the file take the default string, which is "-" when no default is passed.
  EXPECT_EQ(r.model, "-");
  EXPECT_EQ(r.currentLogin, "ann");
  ASSERT_EQ(r.users.size(), 3u);
  EXPECT_EQ(r.users[0].parts, (std::vector<std::string>{"ann", "Admin", "Active"}));
  EXPECT_EQ(r.users[0].lastLogin, "2024-01-01");
  EXPECT_EQ(r.users[1].parts, (std::vector<std::string>{"bob"}));
  EXPECT_EQ(r.users[1].lastLogin, "Guest");
  EXPECT_TRUE(r.users[2].parts.empty());
  EXPECT_EQ(r.users[2].lastLogin, "plain");
  ASSERT_EQ(r.disks.size(), 2u);
  EXPECT_EQ(r.disks[0].section, "Disk1");
  ASSERT_EQ(r.disks[0].partitions.size(), 1u);
  EXPECT_EQ(r.disks[1].name, std::string(63, 'm'));
  ASSERT_EQ(r.disks[1].partitions.size(), 23u);
  EXPECT_EQ(r.disks[1].partitions.back().letter, "Z:");
  EXPECT_EQ(r.disks[1].partitions.back().free, std::string(20, '1') + " GB");
  EXPECT_EQ(r.networkCard1, "Intel NIC");
  EXPECT_EQ(r.ipAddresses, (std::vector<std::string>{"127.0.0.5", "127.0.0.6"}));

  // Counts stop at 1,000 however large the file says they are.
  root.writeFile(path, "[USERS]\r\ncount=4000000000\r\n[Disk drives]\r\nCount=99999\r\n");
  // The second argument replaces "-" as the default. With a count of 4000000000 users and 99999
  // disks, both lists stop at 1000 entries, and every user row falls back to "N/A".
  r = ReadHardwareReport(path.c_str(), "N/A");
  EXPECT_EQ(r.users.size(), 1000u);
  EXPECT_EQ(r.disks.size(), 1000u);
  EXPECT_EQ(r.users[0].lastLogin, "N/A");
  EXPECT_EQ(r.physicalMemory, "N/A");
}

// ParseModv takes the text before the first "$ENTER$" as the date. Each later piece ending in
// "$ENTER$" becomes a record of kModvFields comma-split fields. Extra commas shift fields right,
// and the last field keeps the remainder, cut at 63. A tail with no closing marker is dropped.
TEST(ModuleViewer, Records) {
  const struct {
    std::string text;
    std::string date;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"2024-05-01$ENTER$d,n,p,c,co,dm,pr,de,md5$ENTER$",
       "2024-05-01",
       {{"d", "n", "p", "c", "co", "dm", "pr", "de", "md5"}}},
      // A comma in the name shifts everything right; the last takes the rest.
      {"D$ENTER$d,na,me,p,c,co,dm,pr,de,md5$ENTER$",
       "D",
       {{"d", "na", "me", "p", "c", "co", "dm", "pr", "de,md5"}}},
      // Text after the last marker is ignored.
      {"D$ENTER$1,2,3,4,5,6,7,8,9$ENTER$tail,without,end", "D", {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
      // A record short of commas keeps what it has.
      {"D$ENTER$a,b$ENTER$", "D", {{"a", "b", "", "", "", "", "", "", ""}}},
      // The last field is cut at 63.
      {"D$ENTER$1,2,3,4,5,6,7,8," + std::string(70, 'x') + "$ENTER$",
       "D",
       {{"1", "2", "3", "4", "5", "6", "7", "8", std::string(63, 'x')}}},
      // No marker at all: nothing.
      {"no markers here", "", {}},
  };
  for (const auto& c : cases) {
    ModvReport r = ParseModv(c.text);
    EXPECT_EQ(r.date, c.date) << c.text;
    ASSERT_EQ(r.records.size(), c.records.size()) << c.text;
    // Records hold a fixed array, so only its first kModvFields entries are compared.
    for (size_t i = 0; i < r.records.size(); ++i)
      EXPECT_EQ(std::vector<std::string>(r.records[i].fields, r.records[i].fields + kModvFields), c.records[i]);
  }
}

// ParseLan reads the part before the first "$SEP$" as a heading plus "$ENT$"-separated items. The
// next two parts are yesterday and today, each a heading then records of the form
// "time$HV$file$HV$ip$ENT$". A part starting "No Report", or a part that is absent, sets noReport.
TEST(LanMonitor, Parts) {
  const std::string rec = "10:00$HV$a.doc$HV$127.0.0.9$ENT$";
  struct Case {
    std::string text;
    std::string heading;
    std::vector<std::string> items;
    bool yNo;
    std::string yHead;
    size_t yRecords;
    bool tNo;
    std::string tHead;
    size_t tRecords;
  };
  const Case cases[] = {
      {"LAN$ENT$C:\\$ENT$D:\\$ENT$$SEP$Mon$ENT$" + rec + rec + "$SEP$Tue$ENT$" + rec,
       "LAN", {"C:\\", "D:\\"}, false, "Mon", 2, false, "Tue", 1},
      {"LAN$ENT$x$ENT$$SEP$No Report$SEP$Tue$ENT$" + rec, "LAN", {"x"}, true, "", 0, false, "Tue", 1},
      {"LAN$ENT$x$ENT$$SEP$Mon$ENT$" + rec + "$SEP$No Report found", "LAN", {"x"}, false, "Mon", 1, true, "", 0},
      // No "$SEP$": the head alone, both days without report.
      {"LAN$ENT$x$ENT$", "LAN", {"x"}, true, "", 0, true, "", 0},
      // A record without its dividers ends the day.
      {"H$ENT$$SEP$Mon$ENT$" + rec + "broken$ENT$" + rec + "$SEP$", "H", {}, false, "Mon", 1, true, "", 0},
      {"", "", {}, true, "", 0, true, "", 0},
  };
  for (const Case& c : cases) {
    LanReport r = ParseLan(c.text);
    EXPECT_EQ(r.heading, c.heading) << c.text;
    EXPECT_EQ(r.items, c.items) << c.text;
    EXPECT_EQ(r.yesterday.noReport, c.yNo) << c.text;
    EXPECT_EQ(r.yesterday.heading, c.yHead) << c.text;
    EXPECT_EQ(r.yesterday.records.size(), c.yRecords) << c.text;
    EXPECT_EQ(r.today.noReport, c.tNo) << c.text;
    EXPECT_EQ(r.today.heading, c.tHead) << c.text;
    EXPECT_EQ(r.today.records.size(), c.tRecords) << c.text;
  }
  // Overlong fields are cut: a 2000-byte file name becomes 1023 bytes, and a 40-byte source IP
  // becomes 31.
  LanReport r = ParseLan("H$ENT$$SEP$Mon$ENT$10:00$HV$" + std::string(2000, 'f') + "$HV$" + std::string(40, '1') +
                         "$ENT$$SEP$No Report");
  ASSERT_EQ(r.yesterday.records.size(), 1u);
  EXPECT_EQ(r.yesterday.records[0].file.size(), 1023u);
  EXPECT_EQ(r.yesterday.records[0].sourceIp.size(), 31u);
}

// ParseInstalledSoftware starts after "AllSoft=" and ignores anything before it. Each
// "$ENT$"-ended record splits on "$HV$" into name, publisher, date and size. Short records pad
// with empties, and a record with no closing "$ENT$" yields nothing. The name is cut at 255 and
// the publisher at 127.
TEST(InstalledSoftware, Records) {
  const struct {
    std::string text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"junk$ENT$AllSoft=A$HV$P$HV$2024$HV$1 MB$ENT$B$HV$Q$HV$2023$HV$2 MB$ENT$",
       {{"A", "P", "2024", "1 MB"}, {"B", "Q", "2023", "2 MB"}}},
      {"no start marker A$HV$P$HV$D$HV$S$ENT$", {}},
      {"AllSoft=A$HV$P$ENT$", {{"A", "P", "", ""}}},
      {"AllSoft=A$HV$P$HV$D$HV$S", {}},  // no end marker: nothing more
      {"AllSoft=" + std::string(300, 'n') + "$HV$" + std::string(200, 'p') + "$HV$d$HV$s$ENT$",
       {{std::string(255, 'n'), std::string(127, 'p'), "d", "s"}}},
  };
  for (const auto& c : cases) {
    auto r = ParseInstalledSoftware(c.text);
    ASSERT_EQ(r.size(), c.records.size()) << c.text;
    for (size_t i = 0; i < r.size(); ++i)
      EXPECT_EQ((std::vector<std::string>{r[i].name, r[i].publisher, r[i].date, r[i].size}), c.records[i]);
  }
}

// UnescapeAppcon replaces "%25" before the other codes, so "%2520" turns into "%20" and then into
// a space. Matching is case-sensitive, so "%3f" is left as is, and "<x>" becomes "(x)".
TEST(ApplicationControl, UnescapeOrder) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"a%20b", "a b"},
      {"%2520", " "},        // "%25" first, then the "%20" it made
      {"%2526", "&"},
      {"50%25", "50%"},
      {"(r)(c)", "\xAE\xA9"},
      {"<x>", "(x)"},
      {"%3F%26", "?&"},
      {"%3f", "%3f"},        // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeAppcon(c.in), c.out) << c.in;
}

// ParseAppcon unescapes the text, then reads "$ENT$"-ended records after "txtRepData=", split on
// "$HV$". The first nine fields are shown directly. The tenth shown field is field 14 only when it
// contains "/": with fields(13) the date is field 14, while fields(14) makes field 14 "f14", which
// is left empty.
TEST(ApplicationControl, Records) {
  auto fields = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "f" + std::to_string(i) + "$HV$";
    return s;
  };
  const struct {
    std::string text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"head txtRepData=" + fields(13) + "01/02/2024$HV$$ENT$",
       {{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "01/02/2024"}}},
      // No "/" after field 13: the last date stays empty.
      {"txtRepData=" + fields(14) + "$ENT$", {{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", ""}}},
      // Short records keep what they have; a record without a divider is skipped.
      {"txtRepData=a$HV$b$HV$$ENT$plain$ENT$c$HV$$ENT$",
       {{"a", "b", "", "", "", "", "", "", "", ""}, {"c", "", "", "", "", "", "", "", "", ""}}},
      {"no data marker " + fields(14) + "$ENT$", {}},
      // Unescaped before parsing.
      {"txtRepData=C:%5Cx%20y$HV$Allow$HV$$ENT$", {{"C:%5Cx y", "Allow", "", "", "", "", "", "", "", ""}}},
  };
  for (const auto& c : cases) {
    auto r = ParseAppcon(c.text);
    ASSERT_EQ(r.size(), c.records.size()) << c.text;
    for (size_t i = 0; i < r.size(); ++i)
      EXPECT_EQ(std::vector<std::string>(r[i].fields, r[i].fields + kAppconShownFields), c.records[i]) << c.text;
  }
}

// ParseThreatReport skips the first line and counts every following line. Fields split on "|" with
// empty ones dropped, so "11:00||Trojan|C:\b.exe" still puts "Trojan" in virus. The line break is
// stripped from the path, and virus is cut at 255.
TEST(ThreatReports, Lines) {
  ThreatReport r = ParseThreatReport(
      "Header line\r\n10:00|Eicar|C:\\a.com\r\n11:00||Trojan|C:\\b.exe\r\n12:00|" + std::string(300, 'v') + "|p\n");
  EXPECT_EQ(r.count, 3);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].time, "10:00");
  EXPECT_EQ(r.lines[0].virus, "Eicar");
  EXPECT_EQ(r.lines[0].path, "C:\\a.com");  // no line end in the path
  EXPECT_EQ(r.lines[1].virus, "Trojan");   // the empty field is dropped
  EXPECT_EQ(r.lines[1].path, "C:\\b.exe");
  EXPECT_EQ(r.lines[2].virus.size(), 255u);
  EXPECT_EQ(ParseThreatReport("only header\r\n").count, 0);
  EXPECT_EQ(ParseThreatReport("").count, 0);
}

// ReadWholeFile returns false on a missing file and empties the output. It finds "A.brw" when
// asked for "a.BRW", and it keeps embedded NUL bytes.
TEST(ReportFiles, MissingFile) {
  MachineRoot root;
  std::string text = "x";
  EXPECT_FALSE(ReadWholeFile((kReports + "NOPE.brw").c_str(), &text));
  EXPECT_TRUE(text.empty());
  root.writeFile(kReports + "A.brw", std::string("a\0b", 3));
  EXPECT_TRUE(ReadWholeFile((kReports + "a.BRW").c_str(), &text));
  EXPECT_EQ(text, std::string("a\0b", 3));
}

}  // namespace
