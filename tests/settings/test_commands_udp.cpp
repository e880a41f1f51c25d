// The commands dialog: its controls, every order's keys in the settings
// file and the console's copy, the database rows with their ids, refusals
// before anything is written, the closing wordings, one notice per PC and a
// close asked for while the send runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/profile.h"
#include "settings/commands.h"
#include "settings/commandsdb.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "ui/testing.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;
namespace uitest = corvane::ui::test;

namespace {

// The three keys name separate PCs, so each PC gets its own settings file and console copy.
constexpr const char* kKeyA = "KEYAAAAAAA01";
constexpr const char* kKeyB = "KEYBBBBBBB02";
constexpr const char* kKeyC = "KEYCCCCCCC03";
// This is returned by Value when a key is absent, so a check can tell an absent key apart from an
// empty value.
constexpr const char* kMissing = "<missing>";

std::string Value(const char* section, const char* key, const std::string& winPath) {
  // 65536 bytes hold the pending Process value at 594, which is over 5000 characters plus the
  // appended order, without cutting it off.
  std::vector<char> buf(1 << 16);
  GetPrivateProfileStringA(section, key, kMissing, buf.data(), static_cast<DWORD>(buf.size()), winPath.c_str());
  return buf.data();
}

class Commands : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;
  std::string dbPath = std::string(corvane::test::kDataDir) + "\\TQCommands.DB";

  int addRow(const char* key, const char* ip, const char* host, bool checked = true) {
    // The hub adds the row with its key, IP and check state; column 2 then gets the host name,
    // which the dialog stores as PCName.
    int row = hub.addRow(key, ip, checked);
    hub.dlg.m_lstClients.SetItemText(row, 2, host);
    return row;
  }

  // Runs the dialog as the opener does; act runs inside it. Waits for a
  // send to end and the dialog to close; a dialog left open is cancelled.
  INT_PTR Run(CCommands& dlg, const std::function<void(CCommands&)>& act) {
    // The count line and the set of PCs are taken from the checked rows, so the checked count is
    // brought up to date before the dialog opens.
    hub.dlg.UpdateCheckedCount();
    bool ran = false;
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      // A dialog left open is cancelled only when it is not sending, so a send still running is
      // never cut short by the harness.
      if (dlg.IsWindow() && dlg.IsWindowVisible() && !dlg.IsSending()) dlg.EndDialog(IDCANCEL);
    });
    INT_PTR result = dlg.DoModal();
    // The hook is cleared so that the next DoModal in the same test is not driven by this act.
    uitest::OnNextModal(nullptr);
    EXPECT_TRUE(ran);
    return result;
  }
  // Polls every 10 ms; the default 20000 ms allows 2000 tries. It returns true as soon as the
  // window is destroyed or hidden.
  static bool WaitClosed(CCommands& d, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (!d.IsWindow() || !d.IsWindowVisible()) return true;
      uitest::Pump(10);
    }
    return false;
  }
  // Acts, clicks Save and waits for the dialog to close.
  INT_PTR Send(const std::function<void(CCommands&)>& act) {
    CCommands dlg;
    return Run(dlg, [&](CCommands& d) {
      act(d);
      ASSERT_TRUE(uitest::Click(&d, IDOK));
      EXPECT_TRUE(WaitClosed(d));
    });
  }
  // Reads rows read-only. A missing or unreadable database, or SQL that fails to prepare, such as
  // a query on a table that does not exist, gives an empty result rather than failing the test
  // here.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(corvane::MapPath(dbPath).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          const unsigned char* t = sqlite3_column_text(st, i);
          // NULL columns come back as "<null>", which keeps them distinct from empty text in the
          // expected rows.
          row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
        rows.push_back(row);
      }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  std::vector<corvane::test::AgentDatagram> Datagrams(size_t expected) {
    // Waits up to 3 s for the expected count, then 300 ms more for one extra. A surplus datagram
    // therefore shows up in the size checks instead of being missed.
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    return agent.datagrams();
  }
};

// The helpers build acts by value, so the lambdas stay valid after the temporaries that built them
// are gone. Then runs a first and b after it, so the controls are set up in the order the dialog
// needs.
std::function<void(CCommands&)> Clicks(std::vector<int> ids) {
  return [ids](CCommands& d) {
    for (int id : ids) ASSERT_TRUE(uitest::Click(&d, id)) << id;
  };
}
std::function<void(CCommands&)> Then(std::function<void(CCommands&)> a, std::function<void(CCommands&)> b) {
  return [a, b](CCommands& d) {
    a(d);
    b(d);
  };
}
std::function<void(CCommands&)> Pick(int id, int index) {
  return [id, index](CCommands& d) { ASSERT_TRUE(uitest::SelectComboItem(&d, id, index)) << id; };
}
std::function<void(CCommands&)> Type(int id, const char* text) {
  return [id, text](CCommands& d) { ASSERT_TRUE(uitest::TypeText(&d, id, text)) << id; };
}

// ---- the dialog itself

TEST_F(Commands, TitleCountLineAndControlHandlers) {
  addRow(kKeyA, "127.0.8.1", "pc-a");
  CCommands dlg;
  Run(dlg, [&](CCommands& d) {
    CString s;
    d.GetWindowText(s);
    EXPECT_STREQ(s.GetString(), "Commands:");
    d.GetDlgItemText(1077, s);
    EXPECT_STREQ(s.GetString(), "Commands will be sent to 1 machine");
    EXPECT_NE(d.GetIcon(FALSE), nullptr);
    auto enabled = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    auto visible = [&](int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; };
    auto sel = [&](int id) { return static_cast<CComboBox*>(d.GetDlgItem(id))->GetCurSel(); };
    // Every follow-on control starts disabled, and the two duration controls start hidden, until
    // their own tick or choice turns them on.
    for (int id : {1113, 1118, 1120, 1314, 1315, 1383, 1367, 1390, 1391, 1395}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(visible(1379));
    EXPECT_FALSE(visible(1380));
    EXPECT_EQ(sel(1315), 6);
    EXPECT_EQ(sel(1314), 0);
    EXPECT_EQ(sel(1367), 0);

    // Each tick enables the controls that belong to it and resets their choice to the first item.
    uitest::Click(&d, 1111);
    EXPECT_TRUE(enabled(1113));
    EXPECT_TRUE(enabled(1395));
    EXPECT_EQ(sel(1113), 0);
    uitest::Click(&d, 1116);
    EXPECT_TRUE(enabled(1118));
    EXPECT_EQ(sel(1118), 0);
    EXPECT_FALSE(enabled(1120));  // "LIST" needs no name
    uitest::SelectComboItem(&d, 1118, 1);
    EXPECT_TRUE(enabled(1120));
    uitest::Click(&d, 1116);
    EXPECT_FALSE(enabled(1118));
    EXPECT_FALSE(enabled(1120));
    uitest::Click(&d, 1313);
    EXPECT_TRUE(enabled(1314));
    EXPECT_TRUE(enabled(1315));
    uitest::Click(&d, 1366);
    uitest::SelectComboItem(&d, 1367, 1);
    EXPECT_TRUE(visible(1379));
    EXPECT_TRUE(visible(1380));
    uitest::SelectComboItem(&d, 1367, 0);
    EXPECT_FALSE(visible(1379));
    uitest::Click(&d, 1122);
    EXPECT_TRUE(enabled(1383));
    EXPECT_EQ(d.IsDlgButtonChecked(1383), 1u);
    uitest::Click(&d, 1122);
    EXPECT_FALSE(enabled(1383));
    EXPECT_EQ(d.IsDlgButtonChecked(1383), 1u);  // the tick stays
    uitest::Click(&d, 1388);
    EXPECT_EQ(sel(1390), 1);
    uitest::Click(&d, 1389);
    EXPECT_EQ(sel(1391), 0);
  });
}

// The busy picture, at the size of its animation, overlaps no control: not
// Save, Close, the status line nor the count line.
TEST_F(Commands, BusyPictureOverlapsNoControl) {
  addRow(kKeyA, "127.0.8.1", "pc-a");
  CCommands dlg;
  Run(dlg, [&](CCommands& d) {
    auto rectOf = [&](CWnd* w) {
      CRect rc;
      w->GetWindowRect(&rc);
      d.ScreenToClient(&rc);
      return rc;
    };
    const CRect busy = rectOf(d.GetDlgItem(1146));
    CRect client;
    d.GetClientRect(&client);
    // Overlap is strict: rectangles that only share an edge do not meet, so a.right equal to
    // b.left counts as no overlap.
    auto meets = [](const CRect& a, const CRect& b) {
      return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    EXPECT_TRUE(busy.left >= 0 && busy.top >= 0 && busy.right <= client.right && busy.bottom <= client.bottom);
    const DlgTemplate* t = corvane::ui::FindDialogTemplate(CCommands::IDD);
    ASSERT_NE(t, nullptr);
    // Every control in the dialog template is checked except the busy picture itself.
    for (int i = 0; i < t->count; ++i) {
      const int id = t->items[i].id;
      if (id == 1146) continue;
      CWnd* w = d.GetDlgItem(id);
      ASSERT_NE(w, nullptr) << id;
      EXPECT_FALSE(meets(busy, rectOf(w))) << id;
    }
  });
}

TEST_F(Commands, CountLineForSeveralPcs) {
  addRow(kKeyA, "127.0.8.1", "pc-a");
  addRow(kKeyB, "127.0.8.2", "pc-b");
  addRow(kKeyC, "127.0.8.3", "pc-c");
  CCommands dlg;
  Run(dlg, [&](CCommands& d) {
    CString s;
    d.GetDlgItemText(1077, s);
    EXPECT_STREQ(s.GetString(), "Commands will be sent to 3 machines");
  });
}

// ---- orders to keys

TEST_F(Commands, OrdersBecomeKeys) {
  struct Key {
    const char* key;
    const char* file;    // value in the settings file, nullptr: absent
    const char* mirror;  // value in the console's copy, nullptr: absent
  };
  struct Case {
    const char* name;
    std::function<void(CCommands&)> act;
    std::vector<Key> keys;
  };
  // Each case names the keys that must be present or absent in both files. Shutdown and restart
  // exclude each other, and ScannowSilent is written only to the settings file, not to the
  // console's copy.
  const Case cases[] = {
      {"update", Clicks({1121}), {{"Updatenow", "TRUE", "TRUE"}}},
      {"silent scan", Clicks({1122}), {{"Scannow", "TRUE", "TRUE"}, {"ScannowSilent", "TRUE", nullptr}}},
      {"loud scan", Clicks({1122, 1383}), {{"Scannow", "TRUE", "TRUE"}, {"ScannowSilent", "FALSE", nullptr}}},
      {"backup", Clicks({1365}), {{"BackupNow", "TRUE", "TRUE"}}},
      {"av on", Clicks({1366}), {{"AVEnableDisable", "START", "START"}}},
      {"av 10", Then(Clicks({1366}), Pick(1367, 1)), {{"AVEnableDisable", "STOP$10", "STOP$10"}}},
      {"av 30", Then(Then(Clicks({1366}), Pick(1367, 1)), Pick(1379, 1)), {{"AVEnableDisable", "STOP$30", "STOP$30"}}},
      {"av 60", Then(Then(Clicks({1366}), Pick(1367, 1)), Pick(1379, 2)), {{"AVEnableDisable", "STOP$60", "STOP$60"}}},
      {"av reboot", Then(Then(Clicks({1366}), Pick(1367, 1)), Pick(1379, 3)),
       {{"AVEnableDisable", "STOP$-1", "STOP$-1"}}},
      {"shutdown", Clicks({1313}), {{"ShutdownPC", "30", "30"}, {"RestartPC", nullptr, nullptr}}},
      {"restart", Then(Then(Clicks({1313}), Pick(1314, 1)), Pick(1315, 0)),
       {{"RestartPC", "0", "0"}, {"ShutdownPC", nullptr, nullptr}}},
      {"shares off", Clicks({1388}), {{"sharepro", "TURNOFFAS", "TURNOFFAS"}}},
      {"shares on", Then(Clicks({1388}), Pick(1390, 0)), {{"sharepro", "TURNONAS", "TURNONAS"}}},
      {"server on", Clicks({1389}), {{"Setupdsvr", "StartUSvr", "StartUSvr"}}},
      {"server off", Then(Clicks({1389}), Pick(1391, 1)), {{"Setupdsvr", "StopUSvr", "StopUSvr"}}},
      {"list", Clicks({1116}), {{"Process", "LIST$$1L", "LIST$$1L"}}},
      {"kill", Then(Then(Clicks({1116}), Pick(1118, 1)), Type(1120, "notepad.exe")),
       {{"Process", "KILL$notepad.exe$1L", "KILL$notepad.exe$1L"}}},
      {"block", Then(Then(Clicks({1116}), Pick(1118, 2)), Type(1120, "x.exe")),
       {{"Process", "BLOCK$x.exe$1L", "BLOCK$x.exe$1L"}}},
      {"unblock", Then(Then(Clicks({1116}), Pick(1118, 3)), Type(1120, "x.exe")),
       {{"Process", "UNBLOCK$x.exe$1L", "UNBLOCK$x.exe$1L"}}},
      {"web install", Then(Clicks({1111}), Type(1395, "policy-7")),
       {{"InstCWeb", "INSTALL$policy-7$1L", "INSTALL$policy-7$1L"}}},
      {"web remove", Then(Clicks({1111}), Pick(1113, 1)), {{"InstCWeb", "REMOVE$$1L", "REMOVE$$1L"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database each time, so every first order has id 1.
    std::remove(corvane::MapPath(dbPath).c_str());
    // The per-PC file and the console's copy are removed as well, so a key that must be absent
    // cannot be left over from an earlier case.
    for (const char* f : {"QKUPDATE\\CMSET\\KEYAAAAAAA01.bin"})
      std::remove(hub.root.hostPath(std::string(corvane::test::kInstallDir) + f).c_str());
    std::remove(hub.root.hostPath(PushHub::lastSettingsFile(kKeyA)).c_str());
    // The list is cleared so that each case sends to exactly one PC.
    hub.dlg.m_lstClients.DeleteAllItems();
    addRow(kKeyA, "127.0.9.1", "pc-a");
    // The numeric suffix of the Process and InstCWeb values, as in LIST$$1L, is the command's
    // database id, which is why the fresh database matters.
    Send(c.act);
    const std::string file = PushHub::settingsFile(kKeyA), copy = PushHub::lastSettingsFile(kKeyA);
    for (const Key& k : c.keys) {
      EXPECT_EQ(Value("data", k.key, file), k.file ? k.file : kMissing) << k.key;
      EXPECT_EQ(Value("Commands", k.key, copy), k.mirror ? k.mirror : kMissing) << k.key;
    }
    EXPECT_EQ(Value("data", "LOCAL", file), "1");
    const std::string stamp = Value("data", "LastSettingTime", file);
    // The stamp must be the same in the settings file, the console's copy and the stamp file, all
    // written by one order.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << stamp;
    EXPECT_EQ(Value("data", "LastSettingTime", copy), stamp);
    EXPECT_EQ(Value("downloaded-files", kKeyA, PushHub::stampIni()), stamp);
  }
  // The database rows of the last orders name the order and the PC.
  EXPECT_EQ(Rows("SELECT CmdID, CommandName, KeyNo, StatusId, StatusString, PCName FROM Commands"),
            (std::vector<std::vector<std::string>>{
                {"1", "Uninstall VevoVirUruvoda", kKeyA, "0", "<null>", "pc-a"}}));
}

TEST_F(Commands, ProcessOrderIsAppendedToAPendingOne) {
  // A pending order longer than 5000 characters must be kept whole, with the new order joined
  // after it by a comma.
  const std::string pending = "KILL$a.exe$5L," + std::string(5000, 'p');
  hub.root.writeFile(PushHub::settingsFile(kKeyA), "[data]\r\nLOCAL=0\r\nProcess=" + pending + "\r\n");
  addRow(kKeyA, "127.0.9.1", "pc-a");
  Send(Then(Then(Clicks({1116}), Pick(1118, 1)), Type(1120, "b.exe")));
  EXPECT_EQ(Value("data", "Process", PushHub::settingsFile(kKeyA)), pending + ",KILL$b.exe$1L");
  // The console's copy holds only the new order, not the pending one.
  EXPECT_EQ(Value("Commands", "Process", PushHub::lastSettingsFile(kKeyA)), "KILL$b.exe$1L");
  // With a pending file, LOCAL reads 2, where a fresh file reads 1.
  EXPECT_EQ(Value("data", "LOCAL", PushHub::settingsFile(kKeyA)), "2");
}

TEST_F(Commands, TwoPcsTwoIdsOneNoticeEach) {
  // A host name with apostrophes must reach the database unchanged. The unchecked kKeyC row sits
  // between the checked ones, so ids go by sent PCs, not by list rows.
  addRow(kKeyA, "127.0.10.1", "O'Brien's PC");
  addRow(kKeyC, "127.0.10.3", "pc-c", false);
  addRow(kKeyB, "127.0.10.2", "pc-b");
  Send(Clicks({1116, 1121}));
  EXPECT_EQ(Rows("SELECT CmdID, KeyNo, PCName FROM Commands ORDER BY CmdID"),
            (std::vector<std::vector<std::string>>{{"1", kKeyA, "O'Brien's PC"}, {"2", kKeyB, "pc-b"}}));
  EXPECT_EQ(Value("data", "Process", PushHub::settingsFile(kKeyA)), "LIST$$1L");
  // kKeyA gets id 1 and kKeyB gets id 2, which gives LIST$$1L and LIST$$2L.
  EXPECT_EQ(Value("data", "Process", PushHub::settingsFile(kKeyB)), "LIST$$2L");
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyC)));

  auto got = Datagrams(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].to, "127.0.10.1");
  EXPECT_EQ(got[1].to, "127.0.10.2");
  for (const auto& d : got) EXPECT_EQ(d.bytes, "GSUI");
  CListCtrl& list = hub.dlg.m_lstClients;
  // Each sent row is unticked, with image 0 and column 22 set to "0"; the skipped row keeps its 2
  // in both.
  for (int row : {0, 2}) {
    EXPECT_FALSE(list.GetCheck(row));
    EXPECT_EQ(hub.image(row), 0);
    EXPECT_STREQ(list.GetItemText(row, 22), "0");
  }
  EXPECT_FALSE(list.GetCheck(1));  // never checked, left alone
  EXPECT_EQ(hub.image(1), 2);
  EXPECT_STREQ(list.GetItemText(1, 22), "2");
  // One closing notice covers both PCs, however many PCs were sent to.
  EXPECT_EQ(hub.script.entries(),
            (std::vector<MessageEntry>{{"TQMSG", 11, 1, "Commands sent for 2 machines successfully", 1}}));
  const std::string log = hub.log();
  // The log must show the dialog's entry before its exit.
  EXPECT_LT(log.find("in Command Settings"), log.find("out Command Settings"));
}

TEST_F(Commands, OnePcSingularWording) {
  addRow(kKeyA, "127.0.10.1", "pc-a");
  Send(Clicks({1365}));
  EXPECT_EQ(hub.script.entries(),
            (std::vector<MessageEntry>{{"TQMSG", 11, 1, "Commands sent for 1 machine successfully", 1}}));
}

TEST_F(Commands, DatabaseFailureStillSendsTheRest) {
  // A text file in place of the database makes every database step fail. Process, which needs a
  // database id, is left out, while Updatenow is still written and the notices still go out.
  hub.root.writeFile(dbPath, "not a database, only text that sqlite refuses to read" + std::string(100, '.'));
  addRow(kKeyA, "127.0.11.1", "pc-a");
  addRow(kKeyB, "127.0.11.2", "pc-b");
  Send(Clicks({1116, 1121}));
  for (const char* key : {kKeyA, kKeyB}) {
    EXPECT_EQ(Value("data", "Process", PushHub::settingsFile(key)), kMissing);
    EXPECT_EQ(Value("data", "Updatenow", PushHub::settingsFile(key)), "TRUE");
  }
  EXPECT_EQ(Datagrams(2).size(), 2u);
  // The closing message counts the PCs whose commands failed against all PCs, and uses a different
  // type from the success notice at 628.
  EXPECT_EQ(hub.script.entries(),
            (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Commands could not be sent for 2 of 2 PC(s)", 1}}));
}

// ---- refusals: nothing for any PC, the dialog stays open

TEST_F(Commands, RefusalsWriteNothing) {
  const struct {
    const char* name;
    std::function<void(CCommands&)> act;
    const char* text;
    int focus;
  } cases[] = {
      {"nothing ticked", [](CCommands&) {}, "Please select atleast one setting to apply", 0},
      {"no process name", Then(Clicks({1121, 1116}), Pick(1118, 1)), "Please enter process name", 1120},
      {"dollar in name", Then(Then(Clicks({1116}), Pick(1118, 2)), Type(1120, "a$b.exe")),
       "Process name must not contain $ or ,", 1120},
      {"comma in name", Then(Then(Clicks({1116}), Pick(1118, 3)), Type(1120, "a,b.exe")),
       "Process name must not contain $ or ,", 1120},
      {"dollar in parameter", Then(Clicks({1111, 1121}), Type(1395, "x$y")), "Parameter must not contain $", 1395},
  };
  addRow(kKeyA, "127.0.12.1", "pc-a");
  addRow(kKeyB, "127.0.12.2", "pc-b");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script is cleared for each case, so the texts check sees only this case's single
    // message.
    hub.script.clear();
    CCommands dlg;
    bool open = false, saveEnabled = false;
    int focus = -1;
    Run(dlg, [&](CCommands& d) {
      c.act(d);
      ASSERT_TRUE(uitest::Click(&d, IDOK));
      // The pump lets the refusal message be shown and the focus move before the dialog's state is
      // read.
      uitest::Pump(50);
      open = d.IsWindowVisible() != FALSE;
      saveEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
      CWnd* f = CWnd::GetFocus();
      focus = f ? f->GetDlgCtrlID() : 0;
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(saveEnabled);
    // A focus of 0 marks a case where no field takes the focus, so nothing is checked.
    if (c.focus) {
      EXPECT_EQ(focus, c.focus);
    }
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{c.text}));
    for (const char* key : {kKeyA, kKeyB}) {
      EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(key)));
      EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(key)));
    }
    EXPECT_FALSE(hub.root.exists(PushHub::stampIni()));
    // A refusal must leave both rows ticked, so the user can fix the order and press Save again.
    EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(0));
    EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(1));
    // With no database created, Rows returns empty, which also proves no row was inserted.
    EXPECT_TRUE(Rows("SELECT * FROM Commands").empty());
  }
  EXPECT_TRUE(Datagrams(0).empty());
}

// ---- a close while the send runs is ignored

TEST_F(Commands, CloseDuringTheSendIsIgnored) {
  addRow(kKeyA, "127.0.13.1", "pc-a");
  // The database is busy: the send sleeps in its retry until the test lets it.
  ASSERT_EQ(corvane::commands::PrepareCommandsDb(dbPath.c_str()), corvane::commands::UpkeepResult::Ready);
  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open(corvane::MapPath(dbPath).c_str(), &lock), SQLITE_OK);
  // While this exclusive transaction stays open, the send's database write meets a busy database
  // and calls the sleep hook.
  ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::mutex mu;
  std::condition_variable cv;
  bool sleeping = false, release = false;
  // The hook runs on the send's side. It flags that the send is sleeping and blocks until the test
  // sets release, and the mutex guards both flags between the two sides.
  corvane::commands::SetBusySleepForTests([&](DWORD) {
    std::unique_lock<std::mutex> hold(mu);
    sleeping = true;
    cv.notify_all();
    cv.wait(hold, [&] { return release; });
  });
  CCommands dlg;
  bool openWhileSending = false, closeDisabled = false;
  INT_PTR result = Run(dlg, [&](CCommands& d) {
    uitest::Click(&d, 1116);
    ASSERT_TRUE(uitest::Click(&d, IDOK));
    // Waits up to 500 pumps of 10 ms for the send to reach its retry. Pumping keeps the dialog's
    // messages moving meanwhile.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> hold(mu);
        if (sleeping) break;
      }
      uitest::Pump(10);
    }
    closeDisabled = !d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
    // Two ways of closing are tried, and neither may end the dialog while it is sending.
    uitest::CloseWindow(&d);
    d.SendMessage(WM_CLOSE);
    uitest::Pump(50);
    openWhileSending = d.IsWindowVisible() && d.IsSending();
    // The commit comes before the release, so the retry after the sleep finds the database free
    // and the send can finish.
    sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> hold(mu);
      release = true;
    }
    cv.notify_all();
    EXPECT_TRUE(WaitClosed(d));
  });
  // The hook is reset so that later tests get the real sleep.
  corvane::commands::SetBusySleepForTests(nullptr);
  sqlite3_close(lock);
  EXPECT_TRUE(closeDisabled);
  EXPECT_TRUE(openWhileSending);
  // The finished send closes the dialog with IDCANCEL, and the order is written with id 1 despite
  // the retry.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(Value("data", "Process", PushHub::settingsFile(kKeyA)), "LIST$$1L");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Commands sent for 1 machine successfully"}));
  EXPECT_EQ(Datagrams(1).size(), 1u);
}

}  // namespace
