// FillClientList over a small data folder: key check, short rows, the
// duplicate-host rule and the dashboard counters against the final rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/groups.h"
#include "platform/profile.h"
#include "platform/timeutil.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/fleet.h"
#include "tests/support/test_clock.h"
#include "tests/support/transcript.h"
#include "ui/app.h"

namespace {

using corvane::test::ClientListDialog;

constexpr time_t kDay = 86400;

struct Stat {
  bool shieldOn = true;
  int fast = 0;
  bool apconOn = true;
  const char* scan = "Completed,0";
  int webprot = 1;
  int expiryDays = 400;  // from now
  int updateAgeDays = 1;
  const char* webSecure = "OFF";
  int blocked = 0;             // ShieldScanTotalCount
  bool autoBackupOff = false;  // the backup report says AutoHVDataBkp=OFF
};

std::string Ymd(time_t t, const char* fmt) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}
std::string Dmy(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

// The dashboard counters after a fill, compared as one record.
struct Counters {
  int total = 0, shieldOff = 0, appControlOff = 0, webShieldOff = 0, threatsCleaned = 0, oldUpdates = 0,
      scanAborted = 0, expiringSoon = 0, autoBackupOff = 0, threatsBlocked = 0;
  bool operator==(const Counters&) const = default;
};
void PrintTo(const Counters& c, std::ostream* os) {
  *os << "{total " << c.total << ", shield off " << c.shieldOff << ", app control off " << c.appControlOff
      << ", web shield off " << c.webShieldOff << ", cleaned " << c.threatsCleaned << ", old updates "
      << c.oldUpdates << ", aborted " << c.scanAborted << ", expiring " << c.expiringSoon << ", backup off "
      << c.autoBackupOff << ", blocked " << c.threatsBlocked << "}";
}
Counters CountersOf(const CCorvaneDlg& g) {
  return {g.m_nTotalPcs,       g.m_nShieldOff,  g.m_nAppControlOff, g.m_nWebShieldOff,  g.m_nThreatsCleaned,
          g.m_nOldUpdates,     g.m_nScanAborted, g.m_nExpiringSoon,  g.m_nAutoBackupOff, g.m_nThreatsBlocked};
}

class FillTest : public ::testing::Test {
 protected:
  ClientListDialog d;
  const time_t now = time(nullptr);

  void Client(const std::string& key, const char* host, time_t mtime, const std::string& extra = "") {
    std::string text = "[Status]\nIP=127.0.0.9\n";
    if (host) text += std::string("Host=") + host + "\n";
    d.machine().writeFile(d.data("ClientUPDH\\" + key + ".ini"), text + extra, mtime);
  }
  void StatFile(const std::string& key, const Stat& s) {
    std::string t = "[Status]\n";
    t += "UpdateDate=" + Ymd(now - s.updateAgeDays * kDay, "%d/%d/%d") + "\n";
    t += "ExpiryDate=" + Dmy(now + s.expiryDays * kDay) + "\n";
    t += "FastScanTotalCount=" + std::to_string(s.fast) + "\n";
    t += std::string("ShieldService=") + (s.shieldOn ? "ON" : "OFF") + "\nShieldDriver=ON\n";
    t += std::string("ApconService=") + (s.apconOn ? "ON" : "OFF") + "\n";
    t += std::string("ScanPCResult=") + s.scan + "\n";
    t += "webprot=" + std::to_string(s.webprot) + "\n";
    t += std::string("WebSecureStatus=") + s.webSecure + "\n";
    t += "ShieldScanTotalCount=" + std::to_string(s.blocked) + "\n";
    d.machine().writeFile(d.data("TQSTATUS\\" + key + ".stat"), t);
    if (s.autoBackupOff)
      d.machine().writeFile(d.data("TQNewReports\\" + key + ".bkp"), "[BKPSETTING]\nAutoHVDataBkp=OFF\n");
  }
  int Row(const std::string& key) { return FindClientRowByKey(d.list(), key.c_str()); }
  std::string Cell(const std::string& key, int col) {
    int r = Row(key);
    return r < 0 ? "<no row>" : d.list().GetItemText(r, col).str();
  }
  bool HasStatus(const std::string& key) { return d.machine().exists(d.data("ClientUPDH\\" + key + ".ini")); }
  bool Logged(const std::string& line) {
    auto lines = d.logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(FillTest, EmptyListFindsNothing) {
  EXPECT_EQ(FindClientRowByKey(d.list(), "ABCDEF123456"), -1);
  d.dlg().FillClientList();
  EXPECT_EQ(d.list().GetItemCount(), 0);
  EXPECT_EQ(d.dlg().m_nTotalPcs, 0);
}

TEST_F(FillTest, BadKeyLengthIsDeletedAndLogged) {
  Client("SHORTKEY", "H1", now - 3600);
  Client("ABCDEF1234567", "H2", now - 3600);  // 13 characters
  Client("ABCDEF123456", "H3", now - 3600, "LastUPDTime=01/02/2026\n");
  d.dlg().FillClientList();
  EXPECT_EQ(d.list().GetItemCount(), 1);
  EXPECT_EQ(Row("ABCDEF123456"), 0);
  EXPECT_FALSE(HasStatus("SHORTKEY"));
  EXPECT_FALSE(HasStatus("ABCDEF1234567"));
  EXPECT_TRUE(Logged(d.data("ClientUPDH\\SHORTKEY.ini")));
  auto lines = d.logLines();
  EXPECT_EQ(lines.front(), "In Fill");
  EXPECT_EQ(lines.back(), "Out Fill");
}

TEST_F(FillTest, ShortRowNamesThePcOnly) {
  d.machine().writeFile(d.data("ClientUPDH\\SHORTROW0001.ini"), "[Status]\nIP=127.0.3.4\nHost=LAB-7\n",
                        corvane::test::LocalTime(2026, 2, 3, 12, 5));
  // Only the expiry date of the status file belongs to a short row.
  d.machine().writeFile(d.data("TQSTATUS\\SHORTROW0001.stat"), "[Status]\nExpiryDate=01/01/2030\nOsName=Win\n");
  d.dlg().FillClientList();
  ASSERT_EQ(d.list().GetItemCount(), 1);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  ASSERT_TRUE(d.list().GetItem(&item));
  EXPECT_EQ(item.iImage, 1);
  const std::pair<int, const char*> filled[] = {
      {kColSrNo, "1"}, {kColIp, "127.0.3.4"}, {kColHost, "LAB-7"}, {kColKey, "SHORTROW0001"},
      {kColInfoDate, "03/02/2026 12:05 PM"}, {kColExpiry, "01/01/2030"}, {kColIcon, "1"}};
  for (auto [col, text] : filled) EXPECT_EQ(Cell("SHORTROW0001", col), text) << col;
  for (int c = 0; c < kClientColumnCount; ++c)
    if (std::none_of(std::begin(filled), std::end(filled), [c](auto& f) { return f.first == c; })) {
      EXPECT_EQ(Cell("SHORTROW0001", c), "") << c;
    }
  // A short row adds to no counter.
  EXPECT_EQ(d.dlg().m_nShieldOff + d.dlg().m_nAppControlOff + d.dlg().m_nWebShieldOff, 0);
  EXPECT_EQ(d.dlg().m_nTotalPcs, 1);
}

TEST_F(FillTest, FullRowColumns) {
  const time_t info = corvane::test::LocalTime(2026, 1, 10, 0, 30);
  Client("FULLROW00001", "ACCT-1", info, "GroupName=Accounts\nAppConPolicy=Office\n");
  d.machine().writeFile(d.data("Group\\Accounts.ini"), "[Group]\n");
  d.machine().writeFile(d.data("ClientUPD\\127.0.0.9.ini"), "[Status]\nTime=09/01/2026 07:04:59 PM\nCount=4\n");
  d.machine().writeFile(d.data("TQSTATUS\\FULLROW00001.stat"),
                        "[Status]\nUpdateDate=2026/1/9\nOsName=Windows 11\nWebSecureStatus=ON\n");
  d.machine().writeFile(d.data("TQLastSettings\\FULLROW00001.bin"), "[data]\nLastSettingTime=2026-01-09 10:00:00\n");
  d.dlg().FillClientList();
  const std::pair<int, const char*> cells[] = {
      {kColSrNo, "1"}, {kColCurrentUpdate, "09-Jan 2026"}, {kColClientConnect, "09-Jan 07:04 PM"},
      {kColDailyConnect, "4"}, {kColInfoDate, "10/01/2026 00:30 AM"}, {kColOs, "Windows 11"},
      {kColOk, "Y"}, {kColIcon, "1"}, {kColGroup, "Accounts"}, {kColPolicy, "Office"},
      {kColPolicyAssigned, "-"}, {kColAutoBackup, "ON"}, {kColSmb1, "ON"}, {kColVulTotal, "0"}};
  for (auto [col, text] : cells) EXPECT_EQ(Cell("FULLROW00001", col), text) << col;
  EXPECT_TRUE(d.dlg().m_bWebControlSeen);
}

// The age rule of the "OK" column counts from the program's clock, pinned in
// tests: the same status file is fresh or old by the pinned day alone.
TEST_F(FillTest, OkColumnAgesByTheProgramClock) {
  const time_t info = corvane::test::LocalTime(2026, 1, 10, 12, 0);
  Client("AGEDROW00001", "AGED-1", info);
  d.machine().writeFile(d.data("TQSTATUS\\AGEDROW00001.stat"), "[Status]\nUpdateDate=2026/1/9\n");
  const std::pair<time_t, const char*> cases[] = {
      {corvane::test::LocalTime(2026, 1, 12, 12, 0), "N"},
      {corvane::test::LocalTime(2026, 1, 16, 11, 59), "N"},
      {corvane::test::LocalTime(2026, 1, 16, 12, 0), "Y"},
      {corvane::test::LocalTime(2026, 1, 20, 12, 0), "Y"}};
  for (auto [at, ok] : cases) {
    corvane::test::PinnedClock clock(at);
    d.dlg().FillClientList();
    EXPECT_EQ(Cell("AGEDROW00001", kColOk), ok) << at;
  }
}

// The fill lists the traffic and console-copy folders once instead of
// looking for each client's entry: entries spelled in another case are
// still found, missing ones read as missing.
TEST_F(FillTest, TrafficRecordAndConsoleCopyFoundWhateverTheirCase) {
  const std::string day = TodayDayText().str();
  std::string rec(192, '\0');
  rec[160] = '\x2A';
  const char* keys[] = {"TRAFFIC00001", "TRAFFIC00002", "TRAFFIC00003"};
  for (const char* k : keys) {
    Client(k, k, now - 3600);
    StatFile(k, {});
  }
  d.machine().writeFile(d.data("TQREPORTS\\TRAFFIC00001\\TQVantrel\\" + day + ".tdl"), rec);
  d.machine().writeFile(d.data("tqreports\\traffic00002\\tqvantrel\\" + day + ".TDL"), rec + "");
  d.machine().writeFile(d.data("TQLastSettings\\TRAFFIC00001.bin"), "[data]\nLastSettingTime=2026-01-01 10:00:00\n");
  d.machine().writeFile(d.data("TQLastSettings\\traffic00002.BIN"), "[data]\nLastSettingTime=2026-01-01 10:00:00\n");
  d.dlg().FillClientList();
  EXPECT_EQ(Cell("TRAFFIC00001", kColNetUsage), "42 bytes");
  EXPECT_EQ(Cell("TRAFFIC00002", kColNetUsage), "42 bytes");
  EXPECT_EQ(Cell("TRAFFIC00003", kColNetUsage), "");
  EXPECT_EQ(Cell("TRAFFIC00001", kColIcon), "1");
  EXPECT_EQ(Cell("TRAFFIC00002", kColIcon), "1");
  EXPECT_EQ(Cell("TRAFFIC00003", kColIcon), "2");
}

TEST_F(FillTest, UnreadableLastUpdateTimeBecomesToday) {
  Client("MONTH13KEY01", "H", now - 60, "LastUPDTime=05/13/2025\n");
  Client("GOODDATEKEY1", "H2", now - 60, "LastUPDTime=5/6/2026\n");
  d.dlg().FillClientList();
  SYSTEMTIME st;
  GetLocalTime(&st);
  char today[32], shown[32];
  std::snprintf(today, sizeof today, "%02d/%02d/%d", st.wDay, st.wMonth, st.wYear);
  std::snprintf(shown, sizeof shown, "%02d-%s %d", st.wDay, MonthName(st.wMonth), st.wYear);
  char back[64];
  GetPrivateProfileStringA("Status", "LastUPDTime", "", back, sizeof back,
                           d.data("ClientUPDH\\MONTH13KEY01.ini").c_str());
  EXPECT_STREQ(back, today);
  EXPECT_EQ(Cell("MONTH13KEY01", kColCurrentUpdate), shown);
  EXPECT_EQ(Cell("GOODDATEKEY1", kColCurrentUpdate), "05-Jun 2026");
  EXPECT_EQ(d.dlg().m_nOldUpdates, 1) << "only the 2026-06-05 date can be old; today's is not";
}

// The status file cannot take today's date: the row still shows it, and the
// failed write is logged.
TEST_F(FillTest, UnwritableLastUpdateTimeIsLogged) {
  Client("MONTH13KEY01", "H", now - 60, "LastUPDTime=05/13/2025\n");
  const std::string status = d.data("ClientUPDH\\MONTH13KEY01.ini");
  // Read through a link that leads out of the machine root: never written.
  char outside[] = "/tmp/corvane-status-XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  const std::string host = d.machine().hostPath(status), target = std::string(outside) + "/status.ini";
  std::filesystem::copy_file(host, target);
  std::filesystem::remove(host);
  std::filesystem::create_symlink(target, host);
  d.dlg().FillClientList();
  EXPECT_NE(Cell("MONTH13KEY01", kColCurrentUpdate), "<no row>");
  EXPECT_TRUE(Logged("Error in writing :" + status));
  std::filesystem::remove_all(outside);
}

// The duplicate-host rule in one folder: each pair shows one case, and the
// counters must come out as the sum over the rows that remain.
TEST_F(FillTest, DuplicateHostsAndCounters) {
  const time_t minute = (now - 5 * 3600) / 60 * 60;
  // Same host 2 hours apart: the later replaces the earlier. The earlier
  // row adds to every counter; none of that may survive.
  Client("AAAAAAAAAA01", "ALPHA", minute);
  StatFile("AAAAAAAAAA01", {.shieldOn = false, .fast = 5, .apconOn = false, .scan = "Aborted by user,2",
                            .webprot = 0, .expiryDays = 10, .updateAgeDays = 20});
  d.machine().writeFile(d.data("TQNewReports\\AAAAAAAAAA01.bkp"), "[BKPSETTING]\nAutoHVDataBkp=OFF\n");
  Client("AAAAAAAAAA02", "alpha", minute + 2 * 3600);
  StatFile("AAAAAAAAAA02", {});
  // 30 seconds apart: both stay.
  Client("BBBBBBBBBB01", "BETA", minute);
  StatFile("BBBBBBBBBB01", {.shieldOn = false});
  Client("BBBBBBBBBB02", "BETA", minute + 30);
  StatFile("BBBBBBBBBB02", {.fast = 3, .updateAgeDays = 30});
  // Two days older than the row shown: dropped and its file deleted.
  Client("CCCCCCCCCC01", "GAMMA", minute);
  StatFile("CCCCCCCCCC01", {.webprot = 0});
  Client("CCCCCCCCCC02", "GAMMA", minute - 2 * kDay);
  StatFile("CCCCCCCCCC02", {.shieldOn = false, .fast = 9});
  // Less than a day older than the row shown: both stay.
  Client("FFFFFFFFFF01", "EPSILON", minute);
  StatFile("FFFFFFFFFF01", {});
  Client("FFFFFFFFFF02", "EPSILON", minute - 20 * 3600);
  StatFile("FFFFFFFFFF02", {});
  // Missing hosts never pair, whatever their dates.
  const std::string upd = "LastUPDTime=" + Dmy(now) + "\n";
  Client("DDDDDDDDDD01", "-", minute, upd);
  Client("DDDDDDDDDD02", "-", minute + 3 * 3600, upd);
  Client("DDDDDDDDDD03", nullptr, minute - 3 * kDay, upd);
  Client("DDDDDDDDDD04", "", minute - 4 * kDay, upd);

  d.dlg().FillClientList();

  EXPECT_EQ(Row("AAAAAAAAAA01"), -1);
  EXPECT_FALSE(HasStatus("AAAAAAAAAA01"));
  EXPECT_TRUE(Logged("Expired:"));
  EXPECT_TRUE(Logged(d.data("CLIENTUPDH\\AAAAAAAAAA01.ini")));
  EXPECT_EQ(Row("AAAAAAAAAA02"), 0) << "the replacement takes the old row's place";
  EXPECT_EQ(Cell("AAAAAAAAAA02", kColSrNo), "1");

  EXPECT_GE(Row("BBBBBBBBBB01"), 0);
  EXPECT_GE(Row("BBBBBBBBBB02"), 0);
  EXPECT_TRUE(HasStatus("BBBBBBBBBB01"));

  EXPECT_GE(Row("CCCCCCCCCC01"), 0);
  EXPECT_EQ(Row("CCCCCCCCCC02"), -1);
  EXPECT_FALSE(HasStatus("CCCCCCCCCC02"));
  auto lines = d.logLines();
  auto at = std::find(lines.begin(), lines.end(), "expired key :");
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), "CCCCCCCCCC02");

  for (const char* k : {"DDDDDDDDDD01", "DDDDDDDDDD02", "DDDDDDDDDD03", "DDDDDDDDDD04", "FFFFFFFFFF01",
                        "FFFFFFFFFF02"}) {
    EXPECT_GE(Row(k), 0) << k;
    EXPECT_TRUE(HasStatus(k)) << k;
  }

  // Rows: A02, B01, B02, C01, F01, F02 and the four host-less PCs (no
  // status file: shield, application control and web shield count as off).
  EXPECT_EQ(CountersOf(d.dlg()), (Counters{.total = 10, .shieldOff = 1 + 4, .appControlOff = 4, .webShieldOff = 1 + 4,
                                      .threatsCleaned = 1, .oldUpdates = 1}));
}

// Each counter rule on its own: one PC per case, each differing from a
// healthy PC in one value; the counters must equal the cases that count.
TEST_F(FillTest, EachCounterRule) {
  const struct {
    const char* key;
    Stat stat;
  } pcs[] = {
      {"HEALTHY00001", {}},
      {"EXPIRING0001", {.expiryDays = 10}},
      {"EXPIRED00001", {.expiryDays = -5}},  // already past counts too
      {"NOTEXPIRING1", {.expiryDays = 45}},
      {"ABORTED00001", {.scan = "Aborted by user,2"}},
      {"ABORTLATE001", {.scan = "Completed,Aborted"}},  // past the shown part
      {"ABORTCASE001", {.scan = "aborted,1"}},          // "Abort" is case-sensitive
      {"BACKUPOFF001", {.autoBackupOff = true}},
      {"BLOCKED00001", {.blocked = 3}},
      {"CLEANED00001", {.fast = 2}},
      {"OLDUPDATE001", {.updateAgeDays = 20}},
      {"SHIELDOFF001", {.shieldOn = false}},
      {"APCONOFF0001", {.apconOn = false}},
      {"WEBOFF000001", {.webprot = 0}},
  };
  int i = 0;
  for (const auto& pc : pcs) {
    Client(pc.key, ("HOST" + std::to_string(i++)).c_str(), now - 3600);
    StatFile(pc.key, pc.stat);
  }
  d.dlg().FillClientList();
  EXPECT_EQ(CountersOf(d.dlg()),
            (Counters{.total = static_cast<int>(std::size(pcs)), .shieldOff = 1, .appControlOff = 1, .webShieldOff = 1,
                      .threatsCleaned = 1, .oldUpdates = 1, .scanAborted = 2, .expiringSoon = 2, .autoBackupOff = 1,
                      .threatsBlocked = 1}));
  EXPECT_EQ(Cell("ABORTLATE001", kColScanResult), "Completed");
}

// A replaced row takes off the share it was counted with, also where its
// cells no longer show why it counted.
TEST_F(FillTest, ReplacedRowTakesOffTheShareItWasCountedWith) {
  const time_t minute = (now - 5 * 3600) / 60 * 60;
  Client("LATEABORT001", "DELTA", minute);
  StatFile("LATEABORT001", {.scan = "Completed,Aborted", .blocked = 4, .autoBackupOff = true});
  Client("LATEABORT002", "DELTA", minute + 3600);
  StatFile("LATEABORT002", {});
  d.dlg().FillClientList();
  EXPECT_EQ(Row("LATEABORT001"), -1);
  EXPECT_EQ(CountersOf(d.dlg()), Counters{.total = 1});
}

// Host cells are compared as 64-byte buffers: names too long for one never
// pair, neither with each other nor with their own first 63 characters.
TEST_F(FillTest, OverLongHostNamesNeverPair) {
  const time_t minute = (now - 5 * 3600) / 60 * 60;
  const std::string longHost(70, 'e'), cutHost(63, 'e');
  const struct {
    const char* key;
    std::string host;
    time_t written;
  } records[] = {
      {"EEEEEEEEEE01", longHost, minute},
      {"EEEEEEEEEE02", longHost, minute + 2 * 3600},     // would replace
      {"EEEEEEEEEE03", longHost, minute - 3 * kDay},     // would be dropped
      {"EEEEEEEEEE04", cutHost, minute + 4 * 3600},      // only the cut equals
      {"EEEEEEEEEE05", std::string(64, 'f'), minute},
      {"EEEEEEEEEE06", std::string(64, 'f'), minute + 3600},
  };
  for (const auto& r : records) {
    Client(r.key, r.host.c_str(), r.written);
    StatFile(r.key, {});
  }
  d.dlg().FillClientList();
  for (const auto& r : records) {
    EXPECT_GE(Row(r.key), 0) << r.key;
    EXPECT_TRUE(HasStatus(r.key)) << r.key;
  }
  EXPECT_EQ(d.dlg().m_nTotalPcs, 6);
  EXPECT_FALSE(Logged("Expired:"));
  EXPECT_FALSE(Logged("expired key :"));
}

// Over a generated fleet the counters equal what the final rows show.
TEST_F(FillTest, FleetCountersMatchRows) {
  corvane::test::FleetOptions o;
  o.clients = 120;
  o.seed = 7;
  auto fleet = corvane::test::WriteFleet(o);
  d.dlg().FillClientList();
  CListCtrl& l = d.list();
  const int n = l.GetItemCount();
  int dropped = 0, shortRows = 0;
  for (auto& c : fleet.clients) dropped += c.duplicateOlder;
  for (auto& c : fleet.clients) shortRows += c.shortRow;
  EXPECT_EQ(n, static_cast<int>(fleet.clients.size()) - dropped);
  int shield = 0, web = 0, cleaned = 0, shortSeen = 0;
  for (int r = 0; r < n; ++r) {
    if (l.GetItemText(r, kColCurrentUpdate).IsEmpty()) {
      ++shortSeen;
      continue;
    }
    shield += l.GetItemText(r, kColShield) == "OFF";
    web += l.GetItemText(r, kColWebShield) == "OFF";
    cleaned += std::atoi(l.GetItemText(r, kColThreatsCleaned)) > 0;
  }
  EXPECT_EQ(shortSeen, shortRows);
  EXPECT_EQ(d.dlg().m_nTotalPcs, n);
  EXPECT_EQ(d.dlg().m_nShieldOff, shield);
  EXPECT_EQ(d.dlg().m_nWebShieldOff, web);
  EXPECT_EQ(d.dlg().m_nThreatsCleaned, cleaned);
  for (auto& c : fleet.clients) {
    if (c.duplicateOlder) {
      EXPECT_EQ(Row(c.key), -1) << c.key;
    }
  }
}

// The group filter of combo 1288 in the running main window; the unattended
// run ("/S", any case) lists every client whatever the choice.
TEST(FillGroupFilter, ChoiceOfTheComboAndTheUnattendedRun) {
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script(root.root());
  const std::string data = corvane::test::kDataDir;
  const struct {
    const char* key;
    const char* group;  // nullptr: none
  } pcs[] = {{"GROUPED00001", "Accounts"}, {"GROUPED00002", "accounts"}, {"GONEGROUP001", "Sales"},
             {"NOGROUP00001", nullptr}};
  CWinApp app;  // holds the command line the fill looks at
  CCorvaneDlg dlg;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    root.writeFile(data + "\\Group\\Accounts.ini", "[Group]\n");  // "Sales" has no file: deleted
    for (const auto& pc : pcs)
      root.writeFile(data + "\\ClientUPDH\\" + pc.key + ".ini",
                     std::string("[Status]\nIP=127.0.0.7\nHost=") + pc.key + "\n" +
                         (pc.group ? std::string("GroupName=") + pc.group + "\n" : ""));
    d.m_cmbGroup.ResetContent();  // the set-up filled it from the (empty) group list
    for (const char* item : {"[Select Group]", "<All Groups>", "<No Group>", "Accounts"}) d.m_cmbGroup.AddString(item);
    auto shown = [&](int sel, const char* args) {
      d.m_cmbGroup.SetCurSel(sel);
      char prog[] = "corvane";
      char arg[8] = "";
      std::snprintf(arg, sizeof arg, "%s", args ? args : "");
      char* argv[] = {prog, arg};
      app.SetCommandLine(args ? 2 : 1, argv);
      d.FillClientList();
      app.SetCommandLine(1, argv);
      std::string keys;
      for (const auto& pc : pcs)
        if (FindClientRowByKey(d.m_lstClients, pc.key) >= 0) keys += std::string(keys.empty() ? "" : " ") + pc.key;
      return keys;
    };
    const std::string all = "GROUPED00001 GROUPED00002 GONEGROUP001 NOGROUP00001";
    EXPECT_EQ(shown(0, nullptr), all);
    EXPECT_EQ(shown(1, nullptr), all);
    EXPECT_EQ(shown(2, nullptr), "GONEGROUP001 NOGROUP00001");
    EXPECT_EQ(shown(3, nullptr), "GROUPED00001 GROUPED00002");
    EXPECT_EQ(shown(3, "/S"), all);
    EXPECT_EQ(shown(2, "/s"), all);
    EXPECT_EQ(shown(3, "/S2"), "GROUPED00001 GROUPED00002");
  });
}

// The fill's filter by combo position and the shared rule the group-wide
// pushes apply to the combo's text must pick the same clients, for each
// choice and each group name an agent can write: also a group-list entry
// named like a fixed choice, and a group name longer than 127 characters.
TEST(FillGroupFilter, FillAndSharedRuleAgree) {
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script(root.root());
  const std::string data = corvane::test::kDataDir;
  const std::string longGroup(200, 'L');
  const struct {
    const char* key;
    std::string group;  // "(none)": no GroupName line
  } pcs[] = {{"GROUPED00001", "Accounts"},   {"GROUPED00002", "accounts"},  {"GONEGROUP001", "Sales"},
             {"NOGROUP00001", "(none)"},     {"DASHGROUP001", "-"},         {"EMPTYGROUP01", ""},
             {"PATHGROUP001", "..\\AllClients"}, {"LISTGROUP001", "GroupList"}, {"MARKGROUP001", "@#$"},
             {"ITEMGROUP001", "<No Group>"}, {"LONGGROUP001", longGroup}, {"CUTGROUP0001", longGroup.substr(0, 127)},
             {"ALLGROUP0001", "All Groups"}};
  const char* const choices[] = {"[Select Group]", "<All Groups>", "<No Group>", "Accounts", "ACCOUNTS",
                                 "Sales", "-", "..\\AllClients", "GroupList", "Nope", longGroup.c_str(),
                                 "<No Group>", "All Groups", "<All Groups>", "[Select Group]", "@#$"};
  CWinApp app;
  CCorvaneDlg dlg;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    root.writeFile(data + "\\Group\\Accounts.ini", "[Group]\n");
    root.writeFile(data + "\\Group\\" + longGroup + ".ini", "[Group]\n");
    root.writeFile(data + "\\AllClients.ini", "[Clients]\n");
    for (const auto& pc : pcs)
      root.writeFile(data + "\\ClientUPDH\\" + pc.key + ".ini",
                     std::string("[Status]\nIP=127.0.0.7\nHost=") + pc.key + "\n" +
                         (pc.group == "(none)" ? std::string() : "GroupName=" + pc.group + "\n"));
    d.m_cmbGroup.ResetContent();
    for (const char* item : choices) d.m_cmbGroup.AddString(item);
    for (int sel = 0; sel < static_cast<int>(std::size(choices)); ++sel) {
      d.m_cmbGroup.SetCurSel(sel);
      d.FillClientList();
      GroupFileCheck groups(d.m_szDataFolder);
      for (const auto& pc : pcs) {
        const std::string path = std::string(d.m_szDataFolder) + "\\ClientUPDH\\" + pc.key + ".ini";
        const std::string group = corvane::ProfileSection(path.c_str(), "Status").Get("GroupName", "-", 256);
        const bool shown = FindClientRowByKey(d.m_lstClients, pc.key) >= 0;
        EXPECT_EQ(shown, ClientInGroupFilter(choices[sel], group.c_str(), groups))
            << "choice \"" << choices[sel] << "\", group \"" << pc.group << "\"";
      }
    }
  });
}

}  // namespace
