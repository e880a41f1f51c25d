// Update settings: source, proxy and schedule keys, the server PC left out,
// refusals before any write, pre-set and read-back of every schedule.
#include "platform/timeutil.h"
#include "settings/updatesettings.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Casts the control with this id to a combo box without any check, so the id must name a combo
// box.
CComboBox* List(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }

// The dialog with the main window's server line given by the test.
class CUpdateUnderTest : public CUpdateSettings {
 public:
  // Text returned by ServerLine; it is empty unless a test sets it.
  std::string serverLine;

 protected:
  // Replaces the main window's server line with serverLine, so each test controls which PC counts
  // as the server.
  CString ServerLine() const override { return CString(serverLine.c_str()); }
};

// Fixture for the update dialog; it adds nothing to SettingsDialogTest.
class UpdateSettings : public SettingsDialogTest {};

TEST_F(UpdateSettings, SaveToTwoPcs) {
  PinnedClock clock(2026, 1, 1, 0, 10, 5);
  AddContractRows();
  CUpdateUnderTest dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  // Ticking source 1082 leaves both the source list 1084 and the proxy list 1086
                  // at index 0.
                  ASSERT_TRUE(uitest::Click(&d, 1082));
                  EXPECT_EQ(List(d, 1084)->GetCurSel(), 0);
                  EXPECT_EQ(List(d, 1086)->GetCurSel(), 0);
                  // Proxy index 2 is manual, which enables user, password, IP and port (see
                  // EnablingCascades).
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1086, 2));
                  ASSERT_TRUE(uitest::TypeText(&d, 1088, "proxy user"));
                  // The '$' in the password is not escaped: ProxyUserPass joins user and password
                  // with '$', giving "proxy user$p$w".
                  ASSERT_TRUE(uitest::TypeText(&d, 1090, "p$w"));
                  ASSERT_TRUE(uitest::TypeIpAddress(&d, 1092, "127.0.0.1"));
                  ASSERT_TRUE(uitest::TypeText(&d, 1094, "8080"));
                  // Scan memory 1095 is ticked with list 1096 at index 1, which writes
                  // ScanMem=FALSE.
                  ASSERT_TRUE(uitest::Click(&d, 1095));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1096, 1));
                  // Schedule with type 1102 at 0 (Daily), hour 1109 at index 11, minute 30 and
                  // marker 1. These appear as "12:30 PM". The third field holds the day before the
                  // pinned date, at the chosen time.
                  ASSERT_TRUE(uitest::Click(&d, 1098));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1102, 0));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1109, 11));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1105, 30));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1108, 1));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  EXPECT_EQ(Stamp(), "2026-01-01 00:10:05");
  const char* schedule = "Daily,12:30 PM,31/12/2025 12:30 PM,Y";
  // Internet source writes UpdLANPath=FTP; the proxy keys come first, in this order.
  const std::string source =
      "UseProxy=TRUE\r\nProxyUserPass=proxy user$p$w\r\nUserProxy=TRUE\r\nProxyServer=127.0.0.1:8080\r\n"
      "UpdLANPath=FTP\r\nScanMem=FALSE\r\n";
  const std::string sched = "UpdateScheduleONOFF=ON\r\nUpdateSchedule=" + std::string(schedule) + "\r\n";
  const std::string copy = "[UPDATE]\r\n" + source + sched;
  // The first two PCs get the schedule keys in their data section and the source keys under
  // UPDATESETTING. The last two get everything in an [UPDATE] copy followed by only the stamp in
  // [data].
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + sched + "LastSettingTime={T}\r\n[UPDATESETTING]\r\n" +
                     source,
                 "[UPDATESETTING]\r\n" + source + "[DATA]\r\n" + sched + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n" + copy + "[data]\r\nLastSettingTime={T}\r\n",
                 copy + "[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

// With only scan memory ticked, each file gets ScanMem=TRUE (the list's default index 0) and the
// stamp, and nothing else.
TEST_F(UpdateSettings, OnlyScanMemoryAndAutoProxyKeys) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CUpdateUnderTest dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1095));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)),
            WithStamp("[UPDATESETTING]\r\nScanMem=TRUE\r\n[data]\r\nLOCAL=1\r\nLastSettingTime={T}\r\n", Stamp()));

  // Second dialog on row B alone. Auto proxy (index 1) keeps user and password enabled but
  // disables the IP box.
  hub.dlg.m_lstClients.DeleteAllItems();
  hub.addRow(kKeyB, kIpB);
  CUpdateUnderTest auto_;
  Run(auto_, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1082));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1086, 1));
    EXPECT_FALSE(d.GetDlgItem(1092)->IsWindowEnabled());
    EXPECT_TRUE(d.GetDlgItem(1088)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, 1098));
    // Status 1100 at index 1 turns the schedule OFF.
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1100, 1));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  const std::string b = PushHub::settingsFile(kKeyB);
  // An empty user and password still write "$". Auto proxy writes UserProxy=FALSE and no
  // ProxyServer. A schedule that is OFF writes no UpdateSchedule.
  EXPECT_EQ(Value("UPDATESETTING", "ProxyUserPass", b), "$");
  EXPECT_EQ(Value("UPDATESETTING", "UserProxy", b), "FALSE");
  EXPECT_EQ(Value("UPDATESETTING", "ProxyServer", b), "<missing>");
  EXPECT_EQ(Value("DATA", "UpdateScheduleONOFF", b), "OFF");
  EXPECT_EQ(Value("DATA", "UpdateSchedule", b), "<missing>");
}

TEST_F(UpdateSettings, ServerPcIsLeftOutAndTheOthersGoOn) {
  // server line, PCs checked -> rows written, messages
  const struct {
    const char* line;
    std::vector<std::pair<const char*, const char*>> rows;  // key, ip
    std::vector<bool> written;
    std::vector<std::string> messages;
  } cases[] = {
      {"Server : HOST (127.0.11.1)",
       {{kKeyA, "127.0.11.1"}, {kKeyB, "127.0.11.12"}},
       {false, true},
       {"Settings will apply shortly"}},
      {"Server : HOST (127.0.11.12)",
       {{kKeyA, "127.0.11.1"}, {kKeyB, "127.0.11.12"}},
       {true, false},
       {"Settings will apply shortly"}},
      {"Server : HOST (127.0.11.1)",
       {{kKeyA, "127.0.11.1"}},
       {false},
       {"You can't change update path for server PC"}},
      {"", {{kKeyA, "127.0.11.1"}}, {true}, {"Settings will apply shortly"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    hub.script.clear();
    hub.dlg.m_lstClients.DeleteAllItems();
    for (const auto& [key, ip] : c.rows) {
      // The old file is deleted so that exists() reflects only this run.
      std::remove(hub.root.hostPath(PushHub::settingsFile(key)).c_str());
      hub.addRow(key, ip);
    }
    CUpdateUnderTest dlg;
    dlg.serverLine = c.line;
    EXPECT_EQ(Run(dlg,
                  [&](CDialog& d) {
                    // LAN source with a network path typed in, plus scan memory, so that the file
                    // is written when a PC is not excluded.
                    ASSERT_TRUE(uitest::Click(&d, 1082));
                    ASSERT_TRUE(uitest::SelectComboItem(&d, 1084, 1));
                    d.SetDlgItemText(1107, "\\\\SERVER\\QKUPDATE");
                    ASSERT_TRUE(uitest::Click(&d, 1095));
                    ASSERT_TRUE(uitest::Click(&d, IDOK));
                  }),
              IDOK);
    // A PC named by the server line gets no file and stays checked; every other PC is written and
    // unchecked. When only the server PC is selected, the refusal text is shown, yet the dialog
    // still returns IDOK. An empty line excludes no one.
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const std::string file = PushHub::settingsFile(c.rows[i].first);
      EXPECT_EQ(hub.root.exists(file), c.written[i]) << i;
      if (c.written[i]) {
        EXPECT_EQ(Value("UPDATESETTING", "UpdLANPath", file), "\\\\SERVER\\QKUPDATE");
      }
      EXPECT_EQ(hub.dlg.m_lstClients.GetCheck(static_cast<int>(i)) != FALSE, !c.written[i]) << i;
    }
    EXPECT_EQ(hub.script.texts(), c.messages);
  }
}

TEST_F(UpdateSettings, ServerLineMatchesWholeAddresses) {
  const struct {
    const char* line;
    const char* ip;
    bool match;
  } cases[] = {
      {"Server : PC (127.0.0.1)", "127.0.0.1", true},   {"Server : PC (127.0.0.12)", "127.0.0.1", false},
      {"Server : PC (127.0.0.1)", "27.0.0.1", false},   {"127.0.0.1", "127.0.0.1", true},
      {"Server : PC (127.0.0.1)", "", false},           {"Server : - (-)", "-", false},
      {"a 127.0.0.12 b 127.0.0.1", "127.0.0.1", true},
  };
  // NamesAddress is static, so it is tested without a dialog.
  for (const auto& c : cases) EXPECT_EQ(CUpdateSettings::NamesAddress(c.line, c.ip), c.match) << c.line << " " << c.ip;
}

// Choosing LAN fills the path box and disables the proxy list. Going back to Internet empties the
// path, re-enables the proxy list and leaves it at Direct. Unticking disables the whole group.
TEST_F(UpdateSettings, LanFillsThisComputersShareAndInternetEmptiesIt) {
  hub.addRow(kKeyA, kIpA);
  CUpdateUnderTest dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1082));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1084, 1));
    char name[64];
    DWORD size = sizeof name;
    // The path is built from this machine's name, so the expected text comes from the same call.
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(Text(&d, 1107), "\\\\" + std::string(name) + "\\QKUPDATE");
    EXPECT_FALSE(d.GetDlgItem(1086)->IsWindowEnabled());
    EXPECT_TRUE(d.GetDlgItem(1107)->IsWindowEnabled());
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1084, 0));
    EXPECT_EQ(Text(&d, 1107), "");
    EXPECT_TRUE(d.GetDlgItem(1086)->IsWindowEnabled());
    EXPECT_EQ(List(d, 1086)->GetCurSel(), 0);
    ASSERT_TRUE(uitest::Click(&d, 1082));
    for (int id : {1084, 1086, 1088, 1090, 1092, 1094, 1107}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
  });
}

// Each step's clicks and choices, then which controls can be used.
TEST_F(UpdateSettings, EnablingCascades) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  // Enabled ids are collected in this array's order, so each step's expected list must keep that
  // order.
  const int ids[] = {1084, 1086, 1088, 1090, 1092, 1094, 1107, 1096, 1100, 1102, 1109, 1104, 1105, 1108};
  using Act = std::function<bool(CDialog&)>;
  // click and pick build deferred actions so that each step can be listed as data.
  auto click = [](int id) -> Act { return [id](CDialog& d) { return uitest::Click(&d, id); }; };
  auto pick = [](int id, int index) -> Act {
    return [id, index](CDialog& d) { return uitest::SelectComboItem(&d, id, index); };
  };
  const struct {
    const char* what;
    Act act;
    std::vector<int> enabled;
  } steps[] = {
      {"fresh", [](CDialog&) { return true; }, {}},
      {"source ticked", click(1082), {1084, 1086}},
      {"Auto proxy", pick(1086, 1), {1084, 1086, 1088, 1090}},
      {"Manual proxy", pick(1086, 2), {1084, 1086, 1088, 1090, 1092, 1094}},
      {"Direct proxy", pick(1086, 0), {1084, 1086}},
      {"LAN", pick(1084, 1), {1084, 1107}},
      {"Internet again", pick(1084, 0), {1084, 1086}},
      {"Manual again", pick(1086, 2), {1084, 1086, 1088, 1090, 1092, 1094}},
      {"source unticked", click(1082), {}},
      {"source ticked again keeps Manual", click(1082), {1084, 1086, 1088, 1090, 1092, 1094}},
      {"scan memory ticked", click(1095), {1084, 1086, 1088, 1090, 1092, 1094, 1096}},
      {"schedule ticked", click(1098), {1084, 1086, 1088, 1090, 1092, 1094, 1096, 1100, 1102, 1109, 1104, 1105, 1108}},
      {"status OFF", pick(1100, 1), {1084, 1086, 1088, 1090, 1092, 1094, 1096, 1100}},
      {"schedule unticked", click(1098), {1084, 1086, 1088, 1090, 1092, 1094, 1096}},
      {"schedule ticked with OFF", click(1098), {1084, 1086, 1088, 1090, 1092, 1094, 1096, 1100}},
      {"status ON", pick(1100, 0), {1084, 1086, 1088, 1090, 1092, 1094, 1096, 1100, 1102, 1109, 1104, 1105, 1108}},
      {"scan memory unticked", click(1095), {1084, 1086, 1088, 1090, 1092, 1094, 1100, 1102, 1109, 1104, 1105, 1108}},
  };
  CUpdateUnderTest dlg;
  Run(dlg, [&](CDialog& d) {
    // Steps build on one another in the same dialog, so each expectation depends on every step
    // before it.
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(step.act(d));
      std::vector<int> enabled;
      for (int id : ids)
        if (d.GetDlgItem(id)->IsWindowEnabled()) enabled.push_back(id);
      EXPECT_EQ(enabled, step.enabled);
    }
    // Ticking chose nothing that had been chosen; empty lists got a choice.
    EXPECT_EQ(List(d, 1084)->GetCurSel(), 0);
    EXPECT_EQ(List(d, 1086)->GetCurSel(), 2);
    EXPECT_EQ(List(d, 1096)->GetCurSel(), 0);
    EXPECT_EQ(List(d, 1100)->GetCurSel(), 0);
  });
}

// Each case sets up a bad state, then expects the message and the control that gets focus.
TEST_F(UpdateSettings, RefusalsWriteNothingAndKeepTheDialogOpen) {
  const struct {
    std::function<void(CDialog&)> act;
    const char* message;
    int focus;
  } cases[] = {
      {[](CDialog&) {}, "Please select atleast one setting to apply", 0},
      {[](CDialog& d) {
         uitest::Click(&d, 1082);
         uitest::SelectComboItem(&d, 1086, 2);
       },
       "Please enter IP address of proxy server", 1092},
      {[](CDialog& d) {
         uitest::Click(&d, 1082);
         uitest::SelectComboItem(&d, 1086, 2);
         // An incomplete IP such as "127.0..1" is refused like an empty one, even when a port is
         // given.
         uitest::TypeIpAddress(&d, 1092, "127.0..1");
         uitest::TypeText(&d, 1094, "80");
       },
       "Please enter IP address of proxy server", 1092},
      {[](CDialog& d) {
         uitest::Click(&d, 1082);
         uitest::SelectComboItem(&d, 1086, 2);
         uitest::TypeIpAddress(&d, 1092, "127.0.0.1");
       },
       "Please enter port number for proxy server", 1094},
      {[](CDialog& d) {
         uitest::Click(&d, 1082);
         uitest::SelectComboItem(&d, 1084, 1);
         d.SetDlgItemText(1107, "");
       },
       "Please enter network path", 1107},
      {[](CDialog& d) {
         uitest::Click(&d, 1082);
         uitest::SelectComboItem(&d, 1084, 1);
         d.SetDlgItemText(1107, "C:\\share");
       },
       "Network path must start with \\\\", 1107},
      {[](CDialog& d) {
         // A Daily schedule with an hour but no minute sends focus to the minute list 1105. In the
         // next case, an Interval schedule with a minute but no hour sends focus to the hour list
         // 1104.
         uitest::Click(&d, 1098);
         uitest::SelectComboItem(&d, 1102, 0);
         uitest::SelectComboItem(&d, 1109, 1);
       },
       "Please select time for schedule", 1105},
      {[](CDialog& d) {
         uitest::Click(&d, 1098);
         uitest::SelectComboItem(&d, 1102, 1);
         uitest::SelectComboItem(&d, 1105, 1);
       },
       "Please select time for schedule", 1104},
  };
  // Shown once, not once per PC.
  for (const auto& c : cases) ExpectRefusal<CUpdateUnderTest>(c.act, c.message, c.focus);
}

TEST_F(UpdateSettings, PresetFromTheCopyAndTickingOnlyEnables) {
  // copy; expected from, proxy, user, password, port, path, scanmem,
  // status, type, hour list (1109 or 1104), minute, marker
  const struct {
    const char* copy;
    int from, proxy;
    const char* user;
    const char* password;
    const char* port;
    const char* path;
    int scanMem, status, type, hour, minute, marker;
  } cases[] = {
      {nullptr, 0, 0, "", "", "", "", -1, 0, -1, -1, -1, -1},
      {"[UPDATE]\r\nUseProxy=TRUE\r\nUserProxy=TRUE\r\nProxyServer=127.0.0.9:3128\r\nProxyUserPass=me$x$y\r\n"
       "ScanMem=FALSE\r\nUpdateScheduleONOFF=OFF\r\nUpdateSchedule=Interval,05:45,01/01/2026 00:10 AM,Y\r\n",
       0, 2, "me", "x$y", "3128", "", 1, 1, 1, 5, 45, -1},
      {"[UPDATE]\r\nUpdLANPath=\\\\SRV\\QKUPDATE\r\nScanMem=TRUE\r\nUpdateSchedule=Daily,07:05 PM,x,Y\r\n", 1, -1, "", "",
       "", "\\\\SRV\\QKUPDATE", 0, 0, 0, 6, 5, 1},
      {"[UPDATE]\r\nUseProxy=TRUE\r\nProxyServer=garbage\r\nUpdateSchedule=Daily,13:05 PM,x,Y\r\n", 0, 1, "", "", "",
       "", -1, 0, -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CUpdateUnderTest dlg;
    Run(dlg, [&](CDialog& d) {
      // Values are checked once as pre-set, then again after ticking source and schedule. Ticking
      // only gives an unselected source list index 0; it changes nothing else.
      for (int tick : {0, 1}) {
        SCOPED_TRACE(tick ? "after ticking" : "pre-set");
        EXPECT_EQ(List(d, 1084)->GetCurSel(), tick && c.from < 0 ? 0 : c.from);
        EXPECT_EQ(List(d, 1086)->GetCurSel(), c.proxy);
        EXPECT_EQ(Text(&d, 1088), c.user);
        EXPECT_EQ(Text(&d, 1090), c.password);
        EXPECT_EQ(Text(&d, 1094), c.port);
        EXPECT_EQ(Text(&d, 1107), c.path);
        EXPECT_EQ(List(d, 1100)->GetCurSel(), c.status);
        EXPECT_EQ(List(d, 1102)->GetCurSel(), c.type);
        EXPECT_EQ(List(d, c.type == 1 ? 1104 : 1109)->GetCurSel(), c.hour);
        EXPECT_EQ(List(d, 1105)->GetCurSel(), c.minute);
        EXPECT_EQ(List(d, 1108)->GetCurSel(), c.marker);
        // The hour list 1104 is shown only for the Interval type.
        EXPECT_EQ(d.GetDlgItem(1104)->IsWindowVisible() != FALSE, c.type == 1);
        if (tick == 0) {
          EXPECT_EQ(List(d, 1096)->GetCurSel(), c.scanMem);
          ASSERT_TRUE(uitest::Click(&d, 1082));
          ASSERT_TRUE(uitest::Click(&d, 1098));
        }
      }
      EXPECT_EQ(d.GetDlgItem(1094)->IsWindowEnabled() != FALSE, c.proxy == 2);
      EXPECT_EQ(d.GetDlgItem(1107)->IsWindowEnabled() != FALSE, c.from == 1);
      // This dialog has no icon, unlike the web shield dialog.
      EXPECT_EQ(d.GetIcon(FALSE), nullptr);
    });
  }
}

// What the builders write reads back into the same lists.
TEST_F(UpdateSettings, SavedScheduleReadsBack) {
  const struct {
    int type, hour, minute, marker;
  } cases[] = {{0, 0, 0, 0}, {0, 11, 59, 1}, {1, 0, 10, -1}, {1, 23, 59, -1}, {1, 12, 30, -1}};
  for (const auto& c : cases) {
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kKeyA, kIpA);
    CUpdateUnderTest save;
    Run(save, [&](CDialog& d) {
      ASSERT_TRUE(uitest::Click(&d, 1098));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1102, c.type));
      ASSERT_TRUE(uitest::SelectComboItem(&d, c.type == 0 ? 1109 : 1104, c.hour));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1105, c.minute));
      if (c.type == 0) {
        ASSERT_TRUE(uitest::SelectComboItem(&d, 1108, c.marker));
      }
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    // The row is ticked again because saving unchecked it. The second dialog then pre-sets from
    // what the first one wrote.
    hub.dlg.m_lstClients.SetCheck(0, TRUE);
    CUpdateUnderTest load;
    Run(load, [&](CDialog& d) {
      EXPECT_EQ(List(d, 1102)->GetCurSel(), c.type);
      EXPECT_EQ(List(d, c.type == 0 ? 1109 : 1104)->GetCurSel(), c.hour);
      EXPECT_EQ(List(d, 1105)->GetCurSel(), c.minute);
      EXPECT_EQ(List(d, 1108)->GetCurSel(), c.marker);
    });
  }
}

}  // namespace
