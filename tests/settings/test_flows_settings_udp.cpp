// The settings dialogs as a user reaches them from the running console: a
// row ticked in the client list, the dialog chosen in the settings chooser
// (or by its button), set by clicks, choices and typing, saved; what
// reaches the PC's settings file and the wire. Escape closes each unsaved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "remote/clientlog.h"
#include "reports/hwinventory.h"
#include "resources/menus.h"
#include "settings/clientpwd.h"
#include "tests/mainwindow/flow_fixture.h"
#include "tests/support/fake_agent.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kKey = "KEYSETPC0001";
constexpr const char* kIp = "127.0.11.1";
constexpr const char* kShortly = "Settings will apply shortly";

using Act = std::function<void(CDialog&)>;

Act Clicks(std::vector<int> ids) {
  return [ids](CDialog& d) {
    for (int id : ids) ASSERT_TRUE(uitest::Click(&d, id)) << id;
  };
}
Act Pick(int id, int index) {
  return [=](CDialog& d) { ASSERT_TRUE(uitest::SelectComboItem(&d, id, index)); };
}
Act Type(int id, const char* text) {
  return [=](CDialog& d) { ASSERT_TRUE(uitest::TypeText(&d, id, text)); };
}
Act Steps(std::vector<Act> steps) {
  return [steps](CDialog& d) {
    for (const Act& s : steps) {
      s(d);
      if (::testing::Test::HasFatalFailure()) return;
    }
  };
}

std::string Ini(const std::string& file, const char* section, const char* key) {
  char buf[512];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, file.c_str());
  return buf;
}
std::string SettingsValue(const char* section, const char* key) {
  return Ini(std::string(kInstallDir) + "QKUPDATE\\CMSET\\" + kKey + ".bin", section, key);
}

class SettingsFlows : public FlowTest {
 protected:
  SettingsFlows() { Client(kKey, kIp, "PC-SET"); }

  // Ticks the PC's row by its check box, as the user does.
  void TickRow() {
    const int row = RowOf(kKey);
    ASSERT_GE(row, 0);
    if (!dlg.m_lstClients.GetCheck(row)) ASSERT_TRUE(uitest::ClickListCheckbox(&dlg.m_lstClients, row));
    ASSERT_TRUE(dlg.m_lstClients.GetCheck(row));
  }

  std::vector<std::string> Wire(size_t expected) {
    agent.waitFor(expected, 5000);
    agent.waitFor(expected + 1, 300);
    std::vector<std::string> out;
    for (const auto& g : agent.datagrams()) out.push_back(g.to + " " + g.bytes);
    return out;
  }

  FakeAgent agent;
};

struct SettingsFlow {
  const char* name;
  int entry;   // of the settings chooser (1286); 0: opened by `button`
  int button;  // a main-window button, shown by the Shield view
  Act act;     // what the user sets before saving
  int save;    // the dialog's save button
  const char* section;
  const char* key;
  const char* value;  // in the PC's settings file after the save
  const char* said;   // the last message
  bool keysIgnored = false;  // Enter and Escape do nothing: its close box closes it
};

TEST_F(SettingsFlows, EachDialogSavesToTheTickedPcAndEscapeCloses) {
  root.writeFile("C:\\Setup\\Tool.exe", "MZ-v1");
  const SettingsFlow flows[] = {
      {"shield", 1, 0, Steps({Clicks({1052}), Type(1053, "se cret")}), IDOK, "data", "ShieldPassword", "se cret",
       kShortly},
      {"device control", 2, 0, Steps({Clicks({1046, 1313}), Pick(1033, 2)}), IDOK, "data", "MOB-DEVICE", "2",
       kShortly},
      {"reports", 3, 0, Steps({Clicks({1080}), Pick(1081, 2)}), IDOK, "data", "HWInfoReport", "OFF", kShortly},
      {"commands", 4, 0, Clicks({1121}), IDOK, "data", "Updatenow", "TRUE", "Commands sent for 1 machine successfully"},
      {"lan monitor", 5, 0, Steps({Pick(1060, 2), Type(1062, ".BAT,.PIF,.CMD")}), IDOK, "data", "LanMon",
       "ON,2,.BAT|.PIF|.CMD", kShortly},
      {"update", 6, 0, Clicks({1095}), IDOK, "UPDATESETTING", "ScanMem", "TRUE", kShortly},
      {"scan", 7, 0, Steps({Clicks({1064}), Pick(1066, 1)}), IDOK, "data", "ScanScheduleONOFF", "OFF", kShortly},
      {"advertise blocker", 8, 0, Clicks({1201}), IDOK, "data", "AddBlock", "1", kShortly},
      {"web shield", 9, 0, Steps({Clicks({1200, 1201}), Pick(1280, 2)}), IDOK, "data", "VantrelRptIntr", "60",
       kShortly},
      {"backup", 10, 0, Steps({Type(1219, ".pdf"), Clicks({1220, 1226})}), IDOK, "BKPSETTING", "AutoHVDataBkp",
       "OFF", kShortly},
      {"install software", 11, 0, Steps({Type(1342, "C:\\Setup\\Tool.exe"), Pick(1195, 1)}), IDOK, "data",
       "RunEXE", "Tool.exe$-$SYSTEM", kShortly},
      {"client log", 12, 0, Clicks({CClientLog::kFetchCheck}), IDOK, "data", "FetchLog", "1$Fenmore.log", kShortly},
      {"lock-down", 13, 0, Clicks({1202}), IDOK, "data", "LDM", "OFF", kShortly},
      {"os protection", 0, 1425, Steps({Clicks({1313, 1314, 1316}), Pick(1427, 0)}), IDOK, "data", "OSProtection",
       "1$101$A", kShortly},
      {"smb1 sharing", 0, 1401, Steps({Clicks({1313}), Pick(1399, 1)}), 1396, "data", "SMB1", "OFF", kShortly, true},
  };
  Inside([&](CCorvaneDlg& main) {
    for (const SettingsFlow& f : flows) {
      SCOPED_TRACE(f.name);
      auto open = [&] {
        if (!f.entry && g_nCurrentView != 3) ASSERT_TRUE(uitest::Click(&main, 1008));
        TickRow();
        if (f.entry) ASSERT_TRUE(uitest::SelectComboItem(&main, 1286, f.entry));
        else ASSERT_TRUE(uitest::Click(&main, f.button));
      };
      // Escape (or the close box): closed, nothing written or sent.
      agent.clear();
      EXPECT_TRUE(InModal(open, [&](CDialog& d) {
        EXPECT_EQ(Escape(d), !f.keysIgnored);
        if (f.keysIgnored) {
          ASSERT_TRUE(uitest::CloseWindow(&d));
          EXPECT_TRUE(PumpUntil([&] { return !d.IsWindow() || !d.IsWindowVisible(); }));
        }
      }));
      EXPECT_EQ(SettingsValue(f.section, f.key), "<missing>");

      script.clear();
      EXPECT_TRUE(InModal(open, [&](CDialog& d) {
        f.act(d);
        if (HasFatalFailure()) return;
        // Enter saves where Save is the default button.
        if (f.save == IDOK) ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN));
        else ASSERT_TRUE(uitest::Click(&d, f.save));
        // The commands and SMB1 pushes close their dialogs from their threads.
        EXPECT_TRUE(PumpUntil([&] { return !d.IsWindow() || !d.IsWindowVisible(); }));
      }));
      EXPECT_EQ(SettingsValue(f.section, f.key), f.value);
      EXPECT_EQ(Wire(1), std::vector<std::string>{std::string(kIp) + " GSUI"});
      const std::vector<std::string> said = script.texts();
      EXPECT_EQ(said.empty() ? "" : said.back(), f.said) << ::testing::PrintToString(said);
      EXPECT_FALSE(main.m_lstClients.GetCheck(RowOf(kKey)));  // the push clears the tick
      std::remove(root.hostPath(std::string(kInstallDir) + "QKUPDATE\\CMSET\\" + kKey + ".bin").c_str());
    }
  });
}

// Scan exclusions: from the scan settings' file counter, a path typed and
// added, the list saved; the counter shows it; Escape leaves the settings.
TEST_F(SettingsFlows, ScanExclusionsEditedFromTheScanSettings) {
  Inside([&](CCorvaneDlg& main) {
    TickRow();
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::SelectComboItem(&main, 1286, 7)); }, [&](CDialog& scan) {
      ASSERT_TRUE(uitest::Click(&scan, 1314));
      const bool edited = InModal([&] { ASSERT_TRUE(uitest::Click(&scan, 1374)); }, [&](CDialog& d) {
        ASSERT_TRUE(uitest::TypeText(&d, 1342, "C:\\Tools\\tool.exe"));
        ASSERT_TRUE(uitest::Click(&d, 1374));
        EXPECT_EQ(Column(List(d, 1375), 0), std::vector<std::string>{"C:\\Tools\\tool.exe"});
        ASSERT_TRUE(uitest::Click(&d, 1378));
        uitest::Pump();
      });
      EXPECT_TRUE(edited);
      EXPECT_EQ(Text(scan, 1374), "01");
      EXPECT_TRUE(Escape(scan));
    });
    EXPECT_TRUE(ran);
  });
  // One PC ticked: the list is kept in its console copy.
  EXPECT_EQ(Ini(std::string(kDataDir) + "\\TQLastSettings\\" + kKey + ".bin", "Exclude", "1"),
            "C:\\Tools\\tool.exe");
  EXPECT_TRUE(Wire(0).empty());
}

// Client login password: the inventory's row menu opens the PC's users;
// a user clicked, the password and comment typed, "Set Password", yes.
TEST_F(SettingsFlows, ClientPasswordFromTheInventoryRowMenu) {
  root.writeFile(std::string(kDataDir) + "\\TQNewReports\\" + kKey + ".hwi",
                 "[HWInfo]\r\nPhysicalMemory=8 GB\r\n[USERS]\r\ncount=2\r\nCurrent Login=alice\r\n"
                 "User1=Administrator$$Admin$$Enabled$$2024-01-01 10:00\r\n"
                 "User2=alice$$Standard$$Enabled$$2024-02-02 11:00\r\n");
  Inside([&](CCorvaneDlg& main) {
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1045)); }, [&](CDialog& d) {
      auto& page = static_cast<CHWInventory&>(d);
      ASSERT_TRUE(page.WaitForLoad(20000));
      const int row = RowWith(page.m_lstInventory, 1, "PC-SET");
      ASSERT_GE(row, 0) << ::testing::PrintToString(Column(page.m_lstInventory, 1));
      ASSERT_TRUE(uitest::ClickListItem(&page.m_lstInventory, row, 1));
      const bool set = InModal(
          [&] {
            uitest::PickMenuItem(corvane::res::ID_PASSWORD_MANAGEMENT);
            ASSERT_TRUE(uitest::RightClickListItem(&page.m_lstInventory, row, 1));
            uitest::Pump();
          },
          [&](CDialog& pwd) {
            auto& users = static_cast<PasswordManagement&>(pwd);
            const int alice = RowWith(users.m_lstUsers, 1, "alice");
            ASSERT_GE(alice, 0) << ::testing::PrintToString(Column(users.m_lstUsers, 1));
            ASSERT_TRUE(uitest::ClickListItem(&users.m_lstUsers, alice, 1));
            ASSERT_TRUE(uitest::TypeText(&pwd, PasswordManagement::kPassword, "n3w!pass"));
            ASSERT_TRUE(uitest::TypeText(&pwd, PasswordManagement::kComment, "rotated"));
            ASSERT_TRUE(uitest::Click(&pwd, IDOK));
            EXPECT_TRUE(Escape(pwd));
          });
      EXPECT_TRUE(set);
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(SettingsValue("SETPASSWORD", "CHANGEP"), "alice$n3w!pass");
  EXPECT_EQ(Wire(1), std::vector<std::string>{std::string(kIp) + " GSUI"});
  ASSERT_FALSE(script.texts().empty());
  EXPECT_EQ(script.texts().back(), "New Password will apply shortly");
}

// Application control: its view, a ticked row, "No Policy" chosen, Apply.
TEST_F(SettingsFlows, PolicyAppliedFromTheApplicationControlView) {
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::Click(&main, 1049));
    TickRow();
    const int item = main.m_cmbPolicy.FindStringExact(-1, "No Policy");
    ASSERT_GE(item, 0);
    ASSERT_TRUE(uitest::SelectComboItem(&main, 1302, item));
    ASSERT_TRUE(uitest::Click(&main, 1303));
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{"Policy applied to selected PCs."});
  EXPECT_EQ(SettingsValue("policy", "PolicyName"), "No Policy");
  EXPECT_EQ(Wire(1), std::vector<std::string>{std::string(kIp) + " GSUI"});
}

}  // namespace
