// The status-file readers: acknowledgement marks, date texts and the
// columns derived from a status file and the report files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/statuswatcher.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/timeutil.h"
#include "tests/support/machine_root.h"
#include "tests/support/test_clock.h"

namespace {

using corvane::test::LocalTime;
using corvane::test::MachineRoot;

// Checks the readers that turn a client's status and report files into list columns, along with
// the date texts they show. Each test creates a MachineRoot first, and every path is built under
// kData with P, so the readers see only what the test writes. Table tests give each case its own
// file name, so a case never reads a file left by an earlier one. Results are read back from a
// ClientRow: row.has tells whether a column was written at all, and Get gives its text.
constexpr const char* kData = "C:\\ProgramData\\Halvorn";
constexpr const char* kKey = "ABCDEF123456";

std::string P(const std::string& rel) { return std::string(kData) + "\\" + rel; }

// Image 2 means nothing is pending: there is no file, no LastSettingTime, or an acknowledgement at
// or after the push. Times are compared as full date and time, so 23:00 one day against 01:00 the
// next still counts as later. Image 1 means the push has no acknowledgement, an earlier one, or
// one that cannot be read as a time.
TEST(ReadLastSettingsAck, AroundTheSecond) {
  MachineRoot m;
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    int image;
  } cases[] = {
      {"no file", nullptr, 2},
      {"nothing sent", "[data]\r\nLastSettingsAckDate=2026-03-01 10:00:00\r\n", 2},
      {"sent, no ack", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\n", 1},
      {"ack same second", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\nLastSettingsAckDate=2026-03-01 10:00:00\r\n", 2},
      {"ack one second later", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\nLastSettingsAckDate=2026-03-01 10:00:01\r\n", 2},
      {"ack one second earlier", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\nLastSettingsAckDate=2026-03-01 09:59:59\r\n", 1},
      {"ack a day later, earlier hour", "[data]\r\nLastSettingTime=2026-03-01 23:00:00\r\nLastSettingsAckDate=2026-03-02 01:00:00\r\n", 2},
      {"ack of the previous push", "[data]\r\nLastSettingTime=2026-03-02 08:00:00\r\nLastSettingsAckDate=2026-03-01 18:00:00\r\n", 1},
      {"garbled ack", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\nLastSettingsAckDate=soon\r\n", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = P("TQLastSettings\\K" + std::to_string(n++) + ".bin");
    if (c.text) m.writeFile(path, c.text);
    EXPECT_EQ(ReadLastSettingsAck(path.c_str()), c.image) << c.name;
  }
}

// The midnight hour shows as 00 AM, not 12. Noon shows as 12 PM, 13:05 becomes 01 PM, and the 42
// seconds are dropped.
TEST(ClientDates, InfoDateTwelveHourClock) {
  struct Case {
    int h, min;
    const char* shown;
  } cases[] = {
      {0, 7, "05/03/2026 00:07 AM"},  {9, 30, "05/03/2026 09:30 AM"}, {11, 59, "05/03/2026 11:59 AM"},
      {12, 0, "05/03/2026 12:00 PM"}, {12, 45, "05/03/2026 12:45 PM"}, {13, 5, "05/03/2026 01:05 PM"},
      {23, 59, "05/03/2026 11:59 PM"},
  };
  for (const Case& c : cases) {
    FILETIME ft = corvane::FileTimeFromUnix(LocalTime(2026, 3, 5, c.h, c.min, 42));
    EXPECT_STREQ(FormatInfoDate(ft), c.shown) << c.h << ":" << c.min;
  }
}

// A value that is not a date, such as 'Never', keeps its text and sets day to -1. A partial date
// or month 13 gives '-'. Connect times keep only the day, month name, hours and minutes, and a
// one-digit day is padded. Anything that does not parse gives '-'.
TEST(ClientDates, UpdateAndConnectTexts) {
  time_t day = 0;
  EXPECT_STREQ(FormatUpdateDate("2026/3/7", &day), "07-Mar 2026");
  EXPECT_EQ(day, LocalTime(2026, 3, 7));
  EXPECT_STREQ(FormatUpdateDate("2026/03", &day), "-");
  EXPECT_STREQ(FormatUpdateDate("Never", &day), "Never");
  EXPECT_EQ(day, -1);
  EXPECT_STREQ(FormatUpdateDate("2026/13/07", &day), "-") << "month checked before its name is looked up";
  EXPECT_EQ(day, -1);

  struct Case {
    const char* stored;
    const char* shown;
  } connects[] = {
      {"07/03/2026 09:05:33 AM", "07-Mar 09:05 AM"},
      {"7/12/2026 12:00:00 PM", "07-Dec 12:00 PM"},
      {"-", "-"},
      {"07/13/2026 09:05:33 AM", "-"},
      {"garbage", "-"},
  };
  for (const auto& c : connects) EXPECT_STREQ(FormatConnectTime(c.stored), c.shown) << c.stored;

  // A month name matches only when it is exactly three letters long; case does not matter.
  EXPECT_EQ(MonthFromName("jan"), 1);
  EXPECT_EQ(MonthFromName("DEC"), 12);
  EXPECT_EQ(MonthFromName("Ja"), 0);
  EXPECT_EQ(MonthFromName("January"), 0);
}

// One status file per case; each checks the columns it is about.
TEST(ClientStatus, DerivedColumns) {
  // A missing file gives every column a default, so each status file needs only the keys its case
  // is about. The default drive list ends in a comma, and so does the odd-value case; the
  // all-false case gives '-,-,-' without it.
  MachineRoot m;
  // Shield is ON only when ShieldService reads 'on' in any case and the driver value counts as on
  // ('Drv_ON_1' does); either OFF gives OFF. A USB value of OFF in any case shows as Disable;
  // other values show as written. The scan result keeps the text before its first comma.
  struct Case {
    const char* name;
    // With the schedule ON, its value is cut before the second comma ('Interval, 02:00, 1, 0'
    // gives 'Interval, 02:00'), or before the only comma ('Daily, 10:00' gives 'Daily'). A missing
    // value, or a switch that is neither ON nor OFF, shows the default.
    const char* stat;
    // Any webprot other than 0 turns the web shield ON and shows the webprotM flags: the first is
    // scanning, the second blocking, the third anti-phishing and the fifth AddGen. Without
    // webprotM they read OFF, ON, ON, ON. With the web shield off they all show '-', but AdBlock
    // is read either way. Mobile devices show Disable when both deny values are 1, Read Only for
    // 0/1 and for 2/2, and Read Write when the file is missing.
    std::vector<std::pair<int, const char*>> cells;
  } cases[] = {
      {"defaults of a missing file", nullptr,
       {{kColCurrentUpdate, "-"}, {kColThreatsCleaned, "0"}, {kColShield, "OFF"}, {kColUsb, "-"},
        {kColUpdateSchedule, "Interval, 00:12"}, {kColWebShield, "OFF"}, {kColWebScanning, "-"},
        {kColAddGen, "-"}, {kColAdBlock, "OFF"}, {kColMobileDevices, "Read Write"},
        {kColOsProtection, "-"}, {kColDrivesProtected, "-,-,-,"}, {kColOsProtectionMode, "-"}}},
      {"shield on needs both", "[Status]\nShieldService=on\nShieldDriver=Drv_ON_1\n", {{kColShield, "ON"}}},
      {"shield driver off", "[Status]\nShieldService=ON\nShieldDriver=OFF\n", {{kColShield, "OFF"}}},
      {"shield service off", "[Status]\nShieldService=OFF\nShieldDriver=ON\n", {{kColShield, "OFF"}}},
      {"usb off shows Disable", "[Status]\nUSBRemovableDriveStatus=oFF\n", {{kColUsb, "Disable"}}},
      {"usb other as read", "[Status]\nUSBRemovableDriveStatus=Read Only\n", {{kColUsb, "Read Only"}}},
      {"scan result cut at comma", "[Status]\nScanPCResult=Completed,3,4\n", {{kColScanResult, "Completed"}}},
      {"schedule on", "[UPDATE]\nUpdateScheduleONOFF=ON\nUpdateSchedule=Interval, 02:00, 1, 0\n",
       {{kColUpdateSchedule, "Interval, 02:00"}}},
      {"schedule on without value", "[UPDATE]\nUpdateScheduleONOFF=ON\n", {{kColUpdateSchedule, "Interval, 00:12"}}},
      {"schedule on, one comma", "[UPDATE]\nUpdateScheduleONOFF=ON\nUpdateSchedule=Daily, 10:00\n",
       {{kColUpdateSchedule, "Daily"}}},
      {"schedule off", "[UPDATE]\nUpdateScheduleONOFF=OFF\nUpdateSchedule=Interval, 02:00, 1, 0\n",
       {{kColUpdateSchedule, "OFF"}}},
      {"schedule odd", "[UPDATE]\nUpdateScheduleONOFF=maybe\n", {{kColUpdateSchedule, "Interval, 00:12"}}},
      {"web shield on, flags", "[Status]\nwebprot=1\nwebprotM=0,1,1,0,1\nAdBlock=1\n",
       {{kColWebShield, "ON"}, {kColWebScanning, "OFF"}, {kColBlockDangerous, "ON"}, {kColAntiPhishing, "ON"},
        {kColAddGen, "ON"}, {kColAdBlock, "ON"}}},
      {"web shield on, other flags", "[Status]\nwebprot=2\nwebprotM=1,0,0,1,0\n",
       {{kColWebScanning, "ON"}, {kColBlockDangerous, "OFF"}, {kColAntiPhishing, "OFF"}, {kColAddGen, "OFF"}}},
      {"web shield on, default flags", "[Status]\nwebprot=1\n",
       {{kColWebScanning, "OFF"}, {kColBlockDangerous, "ON"}, {kColAntiPhishing, "ON"}, {kColAddGen, "ON"}}},
      {"web flags too short", "[Status]\nwebprot=1\nwebprotM=0,0\n",
       {{kColWebScanning, "OFF"}, {kColBlockDangerous, "OFF"}, {kColAntiPhishing, "ON"}, {kColAddGen, "OFF"}}},
      {"web shield off hides flags", "[Status]\nwebprot=0\nwebprotM=1,1,1,1,1\nAdBlock=1\n",
       {{kColWebShield, "OFF"}, {kColWebScanning, "-"}, {kColBlockDangerous, "-"}, {kColAntiPhishing, "-"},
        {kColAddGen, "-"}, {kColAdBlock, "ON"}}},
      {"mobile disable", "[Status]\nDeny_read=1\nDeny_Write=1\n", {{kColMobileDevices, "Disable"}}},
      {"mobile read only", "[Status]\nDeny_read=0\nDeny_Write=1\n", {{kColMobileDevices, "Read Only"}}},
      {"mobile odd value", "[Status]\nDeny_read=2\nDeny_Write=2\n", {{kColMobileDevices, "Read Only"}}},
      {"os protection all on",
       "[OSProtection]\nOSProtect=true\nRootFiles=true\nuserprof=true\nalluserprof=true\nOSProtectAud=true\n",
       {{kColOsProtection, "ON"}, {kColDrivesProtected, "C Drive,USER Directory,All User Directory"},
        {kColOsProtectionMode, "Action Mode"}}},
      {"os protection all off",
       "[OSProtection]\nOSProtect=false\nRootFiles=false\nuserprof=false\nalluserprof=false\nOSProtectAud=false\n",
       {{kColOsProtection, "OFF"}, {kColDrivesProtected, "-,-,-"}, {kColOsProtectionMode, "Logging Mode"}}},
      {"os protection odd", "[OSProtection]\nOSProtect=partial\nalluserprof=yes\nOSProtectAud=x\n",
       {{kColOsProtection, "partial"}, {kColDrivesProtected, "-,-,-,"}, {kColOsProtectionMode, "-"}}},
      {"update date", "[Status]\nUpdateDate=2025/12/31\nExpiryDate=31/12/2027\n",
       {{kColCurrentUpdate, "31-Dec 2025"}, {kColExpiry, "31/12/2027"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = P("TQSTATUS\\C" + std::to_string(n++) + ".stat");
    if (c.stat) m.writeFile(path, c.stat);
    // OS protection: true for every key gives ON, the three drive names and Action Mode. False for
    // every key gives OFF, '-,-,-' and Logging Mode. Any other value is shown as written for the
    // switch and gives '-' for the mode.
    ClientRow row;
    // Passing true also asks for the OS protection columns; the watcher test below passes false.
    ReadStatFileColumns(path.c_str(), row, true);
    for (const auto& [col, text] : c.cells) {
      // has must be set as well as the text matching, so a column that was never written fails
      // here even when its expected text is empty.
      EXPECT_TRUE(row.has[col]) << c.name << " col " << col;
      EXPECT_STREQ(row.Get(col), text) << c.name << " col " << col;
    }
  }
}

// With false, the reader writes none of the OS protection columns and neither the OK nor the icon
// column, even though the file holds OS protection keys.
TEST(ClientStatus, WatcherLeavesOsProtectionAlone) {
  MachineRoot m;
  std::string path = P("TQSTATUS\\X.stat");
  m.writeFile(path, "[OSProtection]\nOSProtect=true\n");
  ClientRow row;
  ReadStatFileColumns(path.c_str(), row, false);
  EXPECT_FALSE(row.has[kColOsProtection]);
  EXPECT_FALSE(row.has[kColDrivesProtected]);
  EXPECT_FALSE(row.has[kColOsProtectionMode]);
  EXPECT_FALSE(row.has[kColOk]);
  EXPECT_FALSE(row.has[kColIcon]);
}

TEST(ClientStatus, ReportFiles) {
  MachineRoot m;
  ClientRow row;
  // No .vul sections: four zeros.
  m.writeFile(P("TQNEWREPORTS\\" + std::string(kKey) + ".vul"), "[Other]\ncount=9\n");
  // Without Critical, Important or Moderate sections, each count and the total read 0.
  ReadVulnerabilityCounts(kData, kKey, row);
  for (int c : {kColVulCritical, kColVulImportant, kColVulModerate, kColVulTotal}) EXPECT_STREQ(row.Get(c), "0");
  m.writeFile(P("TQNEWREPORTS\\" + std::string(kKey) + ".vul"),
              "[Critical]\ncount=2\n[Important]\ncount=5\n[Moderate]\ncount=x\n");
  // A count that is not a number is shown as written but adds nothing to the total: 2 + 5 gives 7.
  ReadVulnerabilityCounts(kData, kKey, row);
  EXPECT_STREQ(row.Get(kColVulCritical), "2");
  EXPECT_STREQ(row.Get(kColVulModerate), "x");
  EXPECT_STREQ(row.Get(kColVulTotal), "7");

  // Backup: the set of the current month gives files and size.
  m.writeFile(P("TQNewReports\\" + std::string(kKey) + ".bkp"),
              "[BKPSETTING]\nBkpPath=D:\\Bkp\nCURRENT_MONTH=Mar\nBackupDriveFreeSpace=10 GB\n"
              "LAST_AUTO_BKP_TIME=05/03/2026 11:30:00\nAutoHVDataBkp=off\n"
              "[monthly_bkpsets_last3]\n1=Feb, 10, 2 MB\n2=mar, 321, 45 MB\n3=Mar, 1, 1 MB\n");
  // CURRENT_MONTH picks the first of the last three sets whose month matches in any case: '2=mar,
  // 321, 45 MB' wins over '3=Mar, 1, 1 MB'. The file count and size come from the fields after the
  // month, without leading blanks. The last automatic backup time is cut to twelve characters. The
  // result is 0 when a set matched.
  EXPECT_EQ(ReadBackupStatus(kData, kKey, row), 0);
  EXPECT_STREQ(row.Get(kColBackupPath), "D:\\Bkp");
  EXPECT_STREQ(row.Get(kColBackupFiles), "321");
  EXPECT_STREQ(row.Get(kColBackupSize), "45 MB");
  EXPECT_STREQ(row.Get(kColLastAutoBackup), "05/03/2026 1");
  EXPECT_STREQ(row.Get(kColAutoBackup), "off");
  EXPECT_STREQ(row.Get(kColBackupTotal), "-");
  // No matching set; no file at all means automatic backup ON.
  m.writeFile(P("TQNewReports\\" + std::string(kKey) + ".bkp"),
              "[BKPSETTING]\nCURRENT_MONTH=Apr\n[monthly_bkpsets_last3]\n1=Feb, 10, 2 MB\n");
  // With no set for the month, both counts read 0 and the result is 1, the same result a missing
  // .bkp file gives.
  EXPECT_EQ(ReadBackupStatus(kData, kKey, row), 1);
  EXPECT_STREQ(row.Get(kColBackupFiles), "0");
  EXPECT_STREQ(row.Get(kColBackupSize), "0");
  EXPECT_EQ(ReadBackupStatus(kData, "NOSUCHKEY123", row), 1);
}

TEST(ClientStatus, PolicyColumnsAndGroupOnlyWhenItsFileExists) {
  // A group file named by the full 70 characters exists, so only the cut to 64 bytes makes that
  // case show no group.
  const std::string long70(70, 'g');
  const struct {
    const char* name;
    std::string status;  // [Status] body of the ClientUPDH file
    std::string groupFile;  // group file to create, "" for none
    const char* policy;
    const char* group;  // nullptr: column 39 left alone
  } cases[] = {
      {"group with its file", "GroupName=Accounts\nAppConPolicy=Office\n", "Accounts", "Office", "Accounts"},
      {"group whose file is gone", "GroupName=Sales\n", "", "N/A", nullptr},
      {"no group at all", "", "", "N/A", nullptr},
      // "-" is the no-value mark, never a group name: a file of that name
      // makes no group.
      {"group named - with its file", "GroupName=-\n", "-", "N/A", nullptr},
      {"no group, but a group file named -", "", "-", "N/A", nullptr},
      // The name is read into 64 bytes: its cut form names no group file.
      {"group name longer than its buffer", "GroupName=" + long70 + "\n", long70, "N/A", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRoot m;
    // The ClientUPDH ini is written in every case, so 'no group' means a missing GroupName key,
    // not a missing file.
    m.writeFile(P("ClientUPDH\\" + std::string(kKey) + ".ini"), "[Status]\n" + c.status);
    if (!c.groupFile.empty()) m.writeFile(P("Group\\" + c.groupFile + ".ini"), "[x]\n");
    ClientRow row;
    // Policy falls back to N/A without AppConPolicy; the assigned and applied columns stay '-' in
    // every case.
    ReadAppControlPolicyStatus(kData, kKey, row);
    EXPECT_STREQ(row.Get(kColPolicy), c.policy);
    EXPECT_STREQ(row.Get(kColPolicyAssigned), "-");
    EXPECT_STREQ(row.Get(kColPolicyApplied), "-");
    // The group column is written only when Group\<name>.ini exists; otherwise it is left
    // untouched rather than blanked.
    EXPECT_EQ(row.has[kColGroup], c.group != nullptr);
    if (c.group) {
      EXPECT_STREQ(row.Get(kColGroup), c.group);
    }
  }
}

// One GroupFileCheck serves the whole pass: a repeated name gets the same answer each time, and
// '-' is never a group.
TEST(ClientStatus, GroupChecksSharedOverOnePassAnswerPerName) {
  MachineRoot m;
  m.writeFile(P("Group\\Accounts.ini"), "[x]\n");
  GroupFileCheck groups(kData);
  const struct {
    const char* group;
    bool shown;
  } rows[] = {{"Accounts", true}, {"Sales", false}, {"-", false}, {"Accounts", true}, {"Sales", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.group);
    m.writeFile(P("ClientUPDH\\" + std::string(kKey) + ".ini"), std::string("[Status]\nGroupName=") + r.group + "\n");
    ClientRow row;
    // This overload takes the Status section already read from the ini, plus the checker shared
    // across rows.
    ReadAppControlPolicyStatus(kData, corvane::ProfileSection(P("ClientUPDH\\" + std::string(kKey) + ".ini").c_str(), "Status"), row,
                               &groups);
    EXPECT_EQ(row.has[kColGroup], r.shown);
    if (r.shown) {
      EXPECT_STREQ(row.Get(kColGroup), r.group);
    }
  }
  // The next pass looks again.
  m.writeFile(P("Group\\Sales.ini"), "[x]\n");
  // A new GroupFileCheck sees a group file created after the earlier checker was made.
  EXPECT_TRUE(GroupFileCheck(kData).Exists("Sales"));
  EXPECT_TRUE(GroupFileCheck(kData).Exists("ACCOUNTS"));  // file names match without regard to case
}

// "Today" is the program's clock's day, pinned in tests, and moves with it
// even within one real second.
TEST(ClientStatus, TodayFollowsThePinnedClock) {
  // TodayDayText gives day_month_year joined by underscores. Advancing the pinned clock by 1000
  // from 23:59:59 crosses into the next day, and set jumps to a date in another year.
  corvane::test::PinnedClock clock(2026, 3, 4, 23, 59, 59);
  EXPECT_EQ(TodayDayText().str(), "04_03_2026");
  clock.advance(1000);
  EXPECT_EQ(TodayDayText().str(), "05_03_2026");
  clock.set(LocalTime(2025, 12, 31, 12, 0));
  EXPECT_EQ(TodayDayText().str(), "31_12_2025");
}

TEST(ClientStatus, TrafficRecord) {
  MachineRoot m;
  // Today in the same day_month_year form used for the .tdl file name and the .nic Date key.
  const std::string today = TodayDayText().str();
  const std::string dir = P("TQREPORTS\\" + std::string(kKey) + "\\TQVantrel\\");
  ClientRow row;
  // Absent file: empty usage; monitor state from the .nic file.
  m.writeFile(P("TQNEWREPORTS\\" + std::string(kKey) + ".nic"), "[Status]\nONOFF=ON\nDate=" + today + "\n");
  // Without today's .tdl file the usage is empty. The monitor shows ON because ONOFF is ON and
  // Date is today.
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColNetUsage), "");
  EXPECT_STREQ(row.Get(kColTrafficMonitor), "ON");

  // Every byte around the count is set, and the count's low bytes are not
  // zero: a wrong offset, byte order or a record left from an earlier read
  // all show.
  std::string rec(192, '\xEE');
  // 3 * 1024^3 / 2 + 42 is 1,610,612,778 bytes, which shows as 1.50 GB in units of 1024^3. Its
  // lowest byte is 0x2A.
  const unsigned long long bytes = 3ull * 1024 * 1024 * 1024 / 2 + 42;  // 1.50 GB
  // The count is stored low byte first at offset 160 of the 192-byte record.
  for (int i = 0; i < 8; ++i) rec[160 + i] = static_cast<char>(bytes >> (8 * i));
  m.writeFile(dir + today + ".tdl", rec);
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColNetUsage), "1.50 GB");

  // A short record reads as far as it goes over zeros: 0x2A and 0x01 of the
  // count's bytes, the rest zero.
  rec[161] = '\x01';
  // The two bytes kept give 0x2A + 0x01 * 256 = 298.
  m.writeFile(dir + today + ".tdl", std::string(rec.data(), 162));
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColNetUsage), "298 bytes");
  // A record that ends where the count begins reads as zero bytes.
  m.writeFile(dir + today + ".tdl", std::string(rec.data(), 160));
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColNetUsage), "0 bytes");

  // Monitor off, or on for another day.
  m.writeFile(P("TQNEWREPORTS\\" + std::string(kKey) + ".nic"), "[Status]\nONOFF=OFF\nDate=" + today + "\n");
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColTrafficMonitor), "OFF");
  // A .nic file dated another day turns the monitor OFF even with ONOFF=ON.
  m.writeFile(P("TQNEWREPORTS\\" + std::string(kKey) + ".nic"), "[Status]\nONOFF=ON\nDate=01_01_2001\n");
  ReadTrafficMonitorStatus(kData, kKey, today.c_str(), row);
  EXPECT_STREQ(row.Get(kColTrafficMonitor), "OFF");
  // Another day than today leaves the monitor column alone.
  ClientRow other;
  // When the day asked for is not today, the monitor column is not written, but the usage column
  // still is.
  ReadTrafficMonitorStatus(kData, kKey, "01_01_2001", other);
  EXPECT_FALSE(other.has[kColTrafficMonitor]);
  EXPECT_TRUE(other.has[kColNetUsage]);
}

TEST(ClientStatus, SmallReaders) {
  MachineRoot m;
  std::string path = P("TQSTATUS\\S.stat");
  ClientRow row;
  // No status file exists yet, so these first three reads give only defaults.
  ReadClientSmb1Status(path.c_str(), row);
  ReadClientLanCards(path.c_str(), row);
  ReadClientLdmStatus(path.c_str(), row);
  EXPECT_STREQ(row.Get(kColSmb1), "ON");
  // The blank defaults come back empty: a default loses its trailing blanks.
  EXPECT_STREQ(row.Get(kColLanCards), "");
  EXPECT_STREQ(row.Get(kColLdm), "");
  // LCrdNos fills the LAN cards column and LCrdNames the MAC column. The LDM value comes from its
  // own [LDM] section.
  m.writeFile(path, "[Status]\nSMB1=OFF\nLCrdNos=123456789012\nLCrdNames=AA-BB\n[LDM]\nStatus=ON\n");
  ReadClientSmb1Status(path.c_str(), row);
  ReadClientLanCards(path.c_str(), row);
  ReadClientLdmStatus(path.c_str(), row);
  EXPECT_STREQ(row.Get(kColSmb1), "OFF");
  EXPECT_STREQ(row.Get(kColLanCards), "123456789") << "read into 10 bytes";
  EXPECT_STREQ(row.Get(kColMacId), "AA-BB");
  EXPECT_STREQ(row.Get(kColLdm), "ON");
}

// A .stat ending, in any case, is removed only when a name comes before it and nothing follows it;
// otherwise the name comes back whole.
TEST(StatusWatcherRules, NameToKey) {
  EXPECT_EQ(StatusNameToKey("ABCDEF123456.stat"), "ABCDEF123456");
  EXPECT_EQ(StatusNameToKey("ABCDEF123456.STAT"), "ABCDEF123456");
  EXPECT_EQ(StatusNameToKey("ABCDEF123456"), "ABCDEF123456");
  EXPECT_EQ(StatusNameToKey(".stat"), ".stat");
  EXPECT_EQ(StatusNameToKey("x.stat.tmp"), "x.stat.tmp");
}

}  // namespace
