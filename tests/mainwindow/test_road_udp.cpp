// The whole road of one settings request in the real main window, headless,
// acted as a user acts: set-up over a fleet, a list view, two rows checked,
// the advertise blocker saved for them, the agents notified, the agents and
// the update server answering, the watcher marking the rows, and the exit.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/clientlist.h"
#include "mainwindow/openers.h"
#include "services/statuswatcher.h"
#include "platform/profile.h"
#include "tests/mainwindow/combo_texts.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "tests/support/fleet.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::ComboTexts;
using corvane::test::FakeAgent;
using corvane::test::Fleet;
using corvane::test::FleetClient;
using corvane::test::FleetOptions;
using corvane::test::kInstallDir;
using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

constexpr int kUpdateViewButton = 1006;
constexpr int kSettingsChooser = 1286;
constexpr int kExitButton = 1000;
constexpr int kDisableProtection = 1202;

std::string Value(const char* section, const char* key, const std::string& winPath) {
  char buf[256];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, winPath.c_str());
  return buf;
}

// The files of the road, where the hub of the push tests keeps them.
std::string SettingsFile(const std::string& key) { return corvane::test::PushHub::settingsFile(key); }
std::string ConsoleCopy(const std::string& key) { return corvane::test::PushHub::lastSettingsFile(key); }
std::string StampIni() { return corvane::test::PushHub::stampIni(); }

// Thread ids of this process, to see the watcher's thread come and go.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(e.path().filename());
  return ids;
}

int Image(CListCtrl& list, int row) {
  LVITEM item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  list.GetItem(&item);
  return item.iImage;
}

// What an agent does after fetching its settings: a fresh status file.
void RewriteStat(const FleetOptions& options, const FleetClient& client, int threats) {
  std::ofstream out(corvane::test::FleetStatPath(options, client.key), std::ios::binary | std::ios::trunc);
  out << corvane::test::FleetStatText(client, time(nullptr), threats);
}

class Road : public ::testing::Test {
 protected:
  Road() {
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
    g_nCurrentView = 0;  // a console starts on Home
    // The update share of an installed product: the agents fetch from here.
    root.writeFile(std::string(kInstallDir) + "QKUPDATE\\CMSET\\.keep", "");
  }
  ~Road() override {
    // A failed assertion leaves the window without its exit: the watcher
    // must not outlive the window it writes to.
    dlg.StopStatusWatcher();
    corvane::ui::SetWorkAreaForTesting(CRect());
  }

  FakeAgent agent;
  MachineRoot root;
  MessageScript script{root.root()};
  FleetOptions options = [] {
    FleetOptions o;
    o.clients = 12;
    o.seed = 7;
    return o;
  }();
  Fleet fleet = corvane::test::WriteFleet(options);
  CCorvaneDlg dlg;
};

TEST_F(Road, AdvertiseBlockerForTwoCheckedPcsUntilAcknowledged) {
  // Clients that show as rows of their own with full status.
  std::vector<FleetClient> shown;
  for (const FleetClient& c : fleet.clients)
    if (!c.shortRow && !c.duplicateOlder && c.host != "-") shown.push_back(c);
  ASSERT_GE(shown.size(), 3u);
  const FleetClient& a = shown[1];
  const FleetClient& b = shown[2];
  const FleetClient& late = shown[0];  // acknowledged too early: stays waiting

  // An earlier send to the third PC, acknowledged: it starts marked 2.
  root.writeFile(ConsoleCopy(late.key), "[data]\r\nLastSettingTime=2026-02-28 23:00:00\r\n"
                                        "LastSettingsAckDate=2026-02-28 23:00:05\r\n");

  std::set<std::string> beforeWatcher, watcherThreads;
  dlg.m_setupProbe = [&](int step) {
    if (step == 38) beforeWatcher = ThreadIds();
    if (step == 39)
      for (const std::string& id : ThreadIds())
        if (!beforeWatcher.count(id)) watcherThreads.insert(id);
  };

  bool exited = false;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_NE(g_pStatusWatcherThread, nullptr);
    ASSERT_TRUE(g_pStatusWatcherThread->IsRunning());
    ASSERT_FALSE(watcherThreads.empty());

    ASSERT_TRUE(uitest::Click(&d, kUpdateViewButton));
    ASSERT_EQ(g_nCurrentView, 1);
    // The view's sort may have moved rows: find them by key.
    const int rowA = FindClientRowByKey(list, a.key.c_str());
    const int rowB = FindClientRowByKey(list, b.key.c_str());
    const int rowLate = FindClientRowByKey(list, late.key.c_str());
    ASSERT_GE(rowA, 0);
    ASSERT_GE(rowB, 0);
    ASSERT_GE(rowLate, 0);
    ASSERT_STREQ(list.GetItemText(rowLate, kColIcon), "2");
    ASSERT_EQ(Image(list, rowLate), 2);
    for (int row = 0; row < list.GetItemCount(); ++row) ASSERT_FALSE(list.GetCheck(row)) << row;
    ASSERT_TRUE(uitest::ClickListCheckbox(&list, rowA));
    ASSERT_TRUE(uitest::ClickListCheckbox(&list, rowB));

    const std::vector<std::string> items = ComboTexts(d.m_cmbSettings);
    int blocker = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == "Advertise Blocker") blocker = static_cast<int>(i);
    ASSERT_GT(blocker, 0);

    bool ran = false;
    std::chrono::steady_clock::duration saveTook{};
    uitest::OnNextModal([&](CWnd* settings) {
      ran = true;
      EXPECT_TRUE(uitest::Click(settings, kDisableProtection));
      const auto t0 = std::chrono::steady_clock::now();
      EXPECT_TRUE(uitest::Click(settings, IDOK));
      saveTook = std::chrono::steady_clock::now() - t0;
      if (settings->IsWindow() && settings->IsWindowVisible()) {
        ADD_FAILURE() << "Save left the dialog open";
        static_cast<CDialog*>(settings)->EndDialog(IDCANCEL);
      }
    });
    ASSERT_TRUE(uitest::SelectComboItem(&d, kSettingsChooser, blocker));
    uitest::OnNextModal(nullptr);
    ASSERT_TRUE(ran);
    RecordProperty("save_ms", static_cast<int>(
                                  std::chrono::duration_cast<std::chrono::milliseconds>(saveTook).count()));
    EXPECT_EQ(d.m_cmbSettings.GetCurSel(), 0);

    // ---- what the push left
    const std::string stamp = Value("data", "LastSettingTime", SettingsFile(a.key));
    ASSERT_NE(stamp, "<missing>") << "said: " << ::testing::PrintToString(script.texts()) << "\nlog: "
                                  << (root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : "");
    for (const FleetClient* c : {&a, &b}) {
      SCOPED_TRACE(c->key);
      EXPECT_EQ(Value("data", "AddBlock", SettingsFile(c->key)), "0");
      EXPECT_EQ(Value("data", "LOCAL", SettingsFile(c->key)), "1");  // no file before: counts as 1
      EXPECT_EQ(Value("data", "LastSettingTime", SettingsFile(c->key)), stamp);
      EXPECT_EQ(Value("ADD_BLOCK", "BLOCK_STATUS", ConsoleCopy(c->key)), "0");
      EXPECT_EQ(Value("data", "LastSettingTime", ConsoleCopy(c->key)), stamp);
      EXPECT_EQ(Value("downloaded-files", c->key.c_str(), StampIni()), stamp);
      const int row = FindClientRowByKey(list, c->key.c_str());
      EXPECT_EQ(Image(list, row), 0);
      EXPECT_STREQ(list.GetItemText(row, kColIcon), "0");
      EXPECT_FALSE(list.GetCheck(row));
    }
    EXPECT_FALSE(root.exists(SettingsFile(late.key)));

    // Other programs on this machine may use the agent port too: only what
    // went to this fleet's addresses counts.
    std::set<std::string> fleetIps;
    for (const FleetClient& c : fleet.clients) fleetIps.insert(c.ip);
    auto toFleet = [&] {
      std::multiset<std::string> to;
      for (const auto& g : agent.datagrams())
        if (fleetIps.count(g.to)) {
          EXPECT_EQ(g.bytes, "GSUI") << g.to;
          to.insert(g.to);
        }
      return to;
    };
    const auto sendDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (toFleet().size() < 2 && std::chrono::steady_clock::now() < sendDeadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // strays
    const std::multiset<std::string> to = toFleet();
    EXPECT_EQ(to, (std::multiset<std::string>{a.ip, b.ip}));
    const std::vector<std::string> said = script.texts();
    EXPECT_EQ(said, (std::vector<std::string>{"Settings will apply shortly"}));

    // ---- the update server acknowledges, the agents report
    for (const FleetClient* c : {&a, &b})
      ASSERT_TRUE(WritePrivateProfileStringA("data", "LastSettingsAckDate", stamp.c_str(), ConsoleCopy(c->key).c_str()));
    // A later send to the third PC, acknowledged one second before it was
    // sent; the second before midnight of a month's end lies a day and a
    // month apart.
    root.writeFile(ConsoleCopy(late.key), "[data]\r\nLastSettingTime=2026-03-01 00:00:00\r\n"
                                          "LastSettingsAckDate=2026-02-28 23:59:59\r\n");
    for (const FleetClient* c : {&a, &b, &late}) RewriteStat(options, *c, 41);

    const int rows[] = {FindClientRowByKey(list, a.key.c_str()), FindClientRowByKey(list, b.key.c_str()),
                        FindClientRowByKey(list, late.key.c_str())};
    const char* want[] = {"2", "2", "1"};
    auto settled = [&] {
      for (int i = 0; i < 3; ++i)
        if (list.GetItemText(rows[i], kColIcon).str() != want[i] || Image(list, rows[i]) != want[i][0] - '0') return false;
      return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!settled() && std::chrono::steady_clock::now() < until) uitest::Pump(20);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(list.GetItemText(rows[i], kColKey).GetString());
      EXPECT_STREQ(list.GetItemText(rows[i], kColIcon), want[i]);
      EXPECT_EQ(Image(list, rows[i]), want[i][0] - '0');
    }
    // The reloaded rows show the agents' new status as well.
    EXPECT_STREQ(list.GetItemText(rows[0], kColThreatsCleaned), "41");

    ASSERT_TRUE(uitest::Click(&d, kExitButton));
    exited = !d.IsWindow() || !d.IsWindowVisible();
  });
  EXPECT_TRUE(exited);
  EXPECT_EQ(g_pStatusWatcherThread, nullptr);
  EXPECT_EQ(dlg.m_pStatusWatcher, nullptr);
  // The thread itself is gone, not only its object.
  const std::set<std::string> now = ThreadIds();
  for (const std::string& id : watcherThreads) EXPECT_EQ(now.count(id), 0u) << "thread " << id << " still runs";
}

}  // namespace
