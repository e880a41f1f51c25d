// The status-folder watcher: every notice reloads its row, the columns it
// refreshes and those it leaves, ".stat" names, overflow, pause at the safe
// point, stop and join.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "services/clientlist.h"
#include "services/statuswatcher.h"
#include "tests/support/fleet.h"

namespace {

using corvane::test::ClientListDialog;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class WatcherTest : public ::testing::Test {
 protected:
  ClientListDialog d;
  const char* keys[3] = {"KEYAAAAAAAAA", "KEYBBBBBBBBB", "KEYCCCCCCCCC"};

  void SetUp() override {
    for (const char* k : keys) {
      d.machine().writeFile(d.data(std::string("ClientUPDH\\") + k + ".ini"),
                            std::string("[Status]\nIP=127.0.0.5\nHost=") + k + "\nLastUPDTime=01/02/2026\n");
      WriteStat(k, 0);
    }
    d.dlg().FillClientList();
    ASSERT_EQ(d.list().GetItemCount(), 3);
  }
  void WriteStat(const std::string& key, int threats, const char* name = nullptr) {
    d.machine().writeFile(d.data("TQSTATUS\\" + (name ? std::string(name) : key + ".stat")),
                          "[Status]\nFastScanTotalCount=" + std::to_string(threats) + "\n");
  }
  std::string Threats(const std::string& key) {
    return d.list().GetItemText(FindClientRowByKey(d.list(), key.c_str()), kColThreatsCleaned).str();
  }
  CStatusWatcher& W() { return *g_pStatusWatcherThread; }
  void Start() {
    d.dlg().StartStatusWatcher();
    ASSERT_NE(g_pStatusWatcherThread, nullptr);
    ASSERT_TRUE(W().IsRunning());
  }
  // Writes and waits until the watcher has handled one more name.
  void Notice(const std::string& key, int threats) {
    unsigned long before = W().Handled();
    WriteStat(key, threats);
    ASSERT_TRUE(WaitFor([&] { return W().Handled() > before; })) << key;
  }
};

TEST_F(WatcherTest, StatNameReachesItsRow) {
  Start();
  Notice(keys[1], 7);
  EXPECT_EQ(Threats(keys[1]), "7");
  EXPECT_EQ(Threats(keys[0]), "0");
  // The acknowledgement mark follows the console copy.
  d.machine().writeFile(d.data(std::string("TQLastSettings\\") + keys[1] + ".bin"),
                        "[data]\nLastSettingTime=2026-01-01 10:00:00\n");
  Notice(keys[1], 8);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = FindClientRowByKey(d.list(), keys[1]);
  d.list().GetItem(&item);
  EXPECT_EQ(item.iImage, 1);
  EXPECT_EQ(d.list().GetItemText(item.iItem, kColIcon), "1");
}

// Our folder watch reports one notice per completed write: a second notice
// of one name in a row is a second rewrite and must show.
TEST_F(WatcherTest, EveryNoticeReloadsItsRow) {
  Start();
  for (int threats : {1, 2, 3}) {
    Notice(keys[0], threats);
    EXPECT_EQ(Threats(keys[0]), std::to_string(threats));
  }
  Notice(keys[2], 5);
  Notice(keys[0], 6);
  EXPECT_EQ(Threats(keys[0]), "6");
  EXPECT_EQ(Threats(keys[2]), "5");
  EXPECT_EQ(W().Reloads(), 5u);
  // The acknowledgement refresh logs each name as it was notified.
  auto lines = d.logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(keys[0]) + ".stat"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(keys[0])), 0);
}

// Besides the status file the watcher refreshes column 7 from the client's
// ClientUPDH file and columns 5 and 6 from its daily-connect file; the
// columns of the row's identity, "OK", and OS protection stay as the fill
// left them.
TEST_F(WatcherTest, RefreshesInfoDateAndConnectAndLeavesTheRest) {
  const std::string key = keys[1];
  const std::string statusIni = d.data("ClientUPDH\\" + key + ".ini");
  const std::string connect = d.data("ClientUPD\\127.0.0.5.ini");
  const int row = FindClientRowByKey(d.list(), key.c_str());
  const int kept[] = {kColSrNo, kColIp, kColHost, kColOk, kColOsProtection, kColDrivesProtected,
                      kColOsProtectionMode};
  for (int col : kept) d.list().SetItemText(row, col, ("fill " + std::to_string(col)).c_str());
  auto cell = [&](int col) { return d.list().GetItemText(FindClientRowByKey(d.list(), key.c_str()), col).str(); };
  auto writeStat = [&](int threats) {
    unsigned long before = W().Handled();
    d.machine().writeFile(d.data("TQSTATUS\\" + key + ".stat"),
                          "[Status]\nFastScanTotalCount=" + std::to_string(threats) +
                              "\n[OSProtection]\nOSProtect=true\nRootFiles=true\nOSProtectAud=true\n");
    ASSERT_TRUE(WaitFor([&] { return W().Handled() > before; }));
  };
  Start();

  d.machine().writeFile(statusIni, "[Status]\nIP=127.0.0.5\nHost=other\n",
                        corvane::test::LocalTime(2026, 3, 4, 13, 7));
  d.machine().writeFile(connect, "[Status]\nTime=02/03/2026 08:15:00 AM\nCount=9\n");
  writeStat(1);
  EXPECT_EQ(cell(kColInfoDate), "04/03/2026 01:07 PM");
  EXPECT_EQ(cell(kColClientConnect), "02-Mar 08:15 AM");
  EXPECT_EQ(cell(kColDailyConnect), "9");
  EXPECT_EQ(cell(kColKey), key);
  for (int col : kept) EXPECT_EQ(cell(col), "fill " + std::to_string(col)) << col;

  // A connect time of "-" keeps the shown time; the count still follows.
  d.machine().writeFile(connect, "[Status]\nTime=-\nCount=10\n");
  writeStat(2);
  EXPECT_EQ(cell(kColClientConnect), "02-Mar 08:15 AM");
  EXPECT_EQ(cell(kColDailyConnect), "10");

  // An IP of "-" reads no connect file at all.
  d.machine().writeFile(statusIni, "[Status]\nIP=-\n", corvane::test::LocalTime(2026, 3, 5, 0, 1));
  d.machine().writeFile(d.data("ClientUPD\\-.ini"), "[Status]\nTime=01/01/2026 01:01:00 PM\nCount=77\n");
  writeStat(3);
  EXPECT_EQ(cell(kColInfoDate), "05/03/2026 00:01 AM");
  EXPECT_EQ(cell(kColClientConnect), "02-Mar 08:15 AM");
  EXPECT_EQ(cell(kColDailyConnect), "10");

  // Without its ClientUPDH file the info date stays.
  std::filesystem::remove(d.machine().hostPath(statusIni));
  writeStat(4);
  EXPECT_EQ(cell(kColThreatsCleaned), "4");
  EXPECT_EQ(cell(kColInfoDate), "05/03/2026 00:01 AM");
  for (int col : kept) EXPECT_EQ(cell(col), "fill " + std::to_string(col)) << col;
}

TEST_F(WatcherTest, EveryNameOfABurstIsHandledInOrder) {
  Start();
  ASSERT_TRUE(W().Pause(2000));
  // Queued while parked: each one must reach its row.
  WriteStat(keys[0], 11);
  WriteStat(keys[1], 12);
  WriteStat(keys[2], 13);
  WriteStat("NOSUCHKEY999", 1);  // no row: nothing happens
  W().Resume();
  ASSERT_TRUE(WaitFor([&] { return W().Handled() >= 4; }));
  EXPECT_EQ(Threats(keys[0]), "11");
  EXPECT_EQ(Threats(keys[1]), "12");
  EXPECT_EQ(Threats(keys[2]), "13");
}

TEST_F(WatcherTest, OverflowRefreshesEveryRow) {
  Start();
  ASSERT_TRUE(W().Pause(2000));
  WriteStat(keys[0], 21);
  WriteStat(keys[1], 22);
  WriteStat(keys[2], 23);
  W().InjectOverflow();  // the queued names are lost
  W().Resume();
  ASSERT_TRUE(WaitFor([&] { return W().FullRefreshes() == 1; }));
  EXPECT_EQ(W().Handled(), 0u);
  EXPECT_EQ(Threats(keys[0]), "21");
  EXPECT_EQ(Threats(keys[1]), "22");
  EXPECT_EQ(Threats(keys[2]), "23");
}

TEST_F(WatcherTest, PauseHoldsRowsStill) {
  Start();
  ASSERT_TRUE(d.dlg().PauseStatusWatcher(2000));
  WriteStat(keys[0], 31);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Threats(keys[0]), "0") << "nothing moves while a re-sort holds the watcher";
  d.dlg().ResumeStatusWatcher();
  ASSERT_TRUE(WaitFor([&] { return Threats(keys[0]) == "31"; }));
}

TEST_F(WatcherTest, StopJoins) {
  Start();
  CStatusWatcher* w = g_pStatusWatcherThread;
  Notice(keys[0], 1);
  d.dlg().StopStatusWatcher();
  EXPECT_EQ(g_pStatusWatcherThread, nullptr);
  EXPECT_EQ(d.dlg().m_pStatusWatcher, nullptr);
  (void)w;  // deleted: the thread has ended before the object went
  WriteStat(keys[0], 41);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Threats(keys[0]), "1");

  // Stop while paused also ends it; a second stop is harmless.
  Start();
  ASSERT_TRUE(d.dlg().PauseStatusWatcher(2000));
  d.dlg().StopStatusWatcher();
  d.dlg().StopStatusWatcher();
  EXPECT_EQ(g_pStatusWatcherThread, nullptr);
}

TEST_F(WatcherTest, RefreshesLandOnTheirOwnRowsWhileRowsMove) {
  // A re-sort that did not park the watcher: rows move between finding a
  // client's row and writing its refreshed cells.
  for (int i = 0; i < 3; ++i) WriteStat(keys[i], 100 + i);
  CStatusWatcher w(&d.dlg());  // not started: its work runs on our thread
  std::atomic<bool> stop{false};
  std::atomic<unsigned> handled{0};
  std::thread worker([&] {
    for (unsigned n = 0; !stop; ++n) {
      w.HandleName(std::string(keys[n % 3]) + ".stat");
      ++handled;
    }
  });
  CListCtrl& list = d.list();
  unsigned seed = 7;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < deadline || handled < 150) {
    seed = seed * 1103515245u + 12345u;
    const int from = static_cast<int>((seed >> 8) % 3), to = static_cast<int>((seed >> 20) % 3);
    {
      CListCtrl::RowLock hold(list);
      std::vector<CString> cells;
      list.GetRowTexts(from, cells);
      list.DeleteItem(from);
      list.InsertItem(to, cells[0]);
      list.SetRowTexts(to, cells.data(), static_cast<int>(cells.size()));
    }
    std::this_thread::yield();
  }
  stop = true;
  worker.join();
  ASSERT_EQ(list.GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(Threats(keys[i]), std::to_string(100 + i));
  }
}

TEST(WatcherStart, MissingFolderLogsWatchFailed) {
  ClientListDialog d;
  d.dlg().StartStatusWatcher();
  ASSERT_NE(g_pStatusWatcherThread, nullptr);
  EXPECT_FALSE(g_pStatusWatcherThread->IsRunning());
  auto lines = d.logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Watch failed"), 1);
  d.dlg().StopStatusWatcher();
}

}  // namespace
