// Shield settings: ticked settings only, the password pair, refusals before
// any write, pre-set from the console's copy.
#include "settings/generalsettings.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Adds nothing to SettingsDialogTest; each test uses that fixture's hub, whose client list,
// machine root and message script the checks below read.
class ShieldSettings : public SettingsDialogTest {};

// Casts the control to CComboBox unchecked, so the id must name a combo box; only
// PresetFromTheCopy uses it, to read the selected index.
CComboBox* List(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }

TEST_F(ShieldSettings, SaveToTwoPcs) {
  // The clock is pinned to one second so that Stamp() and every LastSettingTime can be compared as
  // exact strings.
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CGeneralSettings dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  // Ticks six setting boxes in turn; the streamed id names the box whose click
                  // failed.
                  for (int id : {1048, 1050, 1052, 1054, 1392, 1056}) ASSERT_TRUE(uitest::Click(&d, id)) << id;
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1051, 1));
                  ASSERT_TRUE(uitest::TypeText(&d, 1053, "se cret"));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1055, 2));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1058, 1));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1057, 1));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  // The lines every file is expected to hold, in written order; the four expected texts below
  // share them and differ only in section names, in keys kept from before (Foreign=keep, [Other])
  // and in where LOCAL goes.
  const std::string keys =
      "AppConSvc=ON\r\nQuelmProtectSvc=OFF\r\nShieldPassword=se cret\r\nOptimize=15 DAYS\r\nPrivacyControl=7 DAYS\r\n"
      "SendWebRpt=OFF\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + keys + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + keys + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[General]\r\n" + keys + "[data]\r\nLastSettingTime={T}\r\n",
                 "[General]\r\n" + keys + "[data]\r\nLastSettingTime={T}\r\n");
  // Exactly one message, the success text; any refusal or a second message fails the test.
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

// Any one ticked setting is enough to send; only it is written, and
// "REMOVE" leaves an earlier password where it is.
TEST_F(ShieldSettings, EachTickedSettingAloneIsSent) {
  // box ticked, key written, value
  const struct {
    int check;
    const char* key;
    const char* value;
  } cases[] = {
      {1048, "AppConSvc", "ON"},      {1050, "QuelmProtectSvc", "ON"}, {1054, "Optimize", "ONCE"},
      {1392, "PrivacyControl", "ONCE"}, {1056, "SendWebRpt", "ON"},
  };
  // Each case starts from an empty client list and no settings file for kKeyA, so the file read
  // below holds only what this save wrote.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    hub.dlg.m_lstClients.DeleteAllItems();
    std::remove(hub.root.hostPath(PushHub::settingsFile(kKeyA)).c_str());
    hub.addRow(kKeyA, kIpA);
    hub.addRow(kKeyB, kIpB);
    CGeneralSettings dlg;
    EXPECT_EQ(Run(dlg,
                  [&](CDialog& d) {
                    ASSERT_TRUE(uitest::Click(&d, c.check));
                    ASSERT_TRUE(uitest::Click(&d, IDOK));
                  }),
              IDOK);
    // The single ticked key comes first, then LOCAL=1 and the stamp; for 1054 the file reads
    // "[data]", "Optimize=ONCE", "LOCAL=1", then LastSettingTime.
    EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)),
              WithStamp("[data]\r\n" + std::string(c.key) + "=" + c.value + "\r\nLOCAL=1\r\nLastSettingTime={T}\r\n",
                        Stamp()));
  }
}

// The PC's file and the console copy both start with the password "old", in [data] and [General]
// respectively.
TEST_F(ShieldSettings, RemovePasswordKeepsTheEarlierOne) {
  const std::string old = "[data]\r\nShieldPassword=old\r\n";
  hub.root.writeFile(PushHub::settingsFile(kKeyA), old);
  hub.root.writeFile(PushHub::lastSettingsFile(kKeyA), "[General]\r\nShieldPassword=old\r\n");
  hub.addRow(kKeyA, kIpA);
  CGeneralSettings dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1052));
    // Ticking 1052 enables the password edit; index 1 of 1135 disables it again, so no password is
    // typed before the save.
    EXPECT_TRUE(d.GetDlgItem(1053)->IsWindowEnabled());
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1135, 1));
    EXPECT_FALSE(d.GetDlgItem(1053)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  // The same checks run on both files, each in the section it was written with.
  for (const std::string& file : {PushHub::settingsFile(kKeyA), PushHub::lastSettingsFile(kKeyA)}) {
    const char* section = file == PushHub::settingsFile(kKeyA) ? "data" : "General";
    EXPECT_EQ(Value(section, "ShieldPassword", file), "old");
    EXPECT_EQ(Value(section, "SheildP", file), "$AJS$");
  }
}

TEST_F(ShieldSettings, RefusalsWriteNothingAndKeepTheDialogOpen) {
  // With nothing ticked, the save is refused with the first message; in the second case 1048 is
  // ticked as well, so it is the empty password that is refused.
  ExpectRefusal<CGeneralSettings>([](CDialog&) {}, "Please select atleast one setting to apply", 0);
  ExpectRefusal<CGeneralSettings>(
      [](CDialog& d) {
        uitest::Click(&d, 1048);
        uitest::Click(&d, 1052);
      },
      "Please enter shield password", 1053);
}

TEST_F(ShieldSettings, PresetFromTheCopy) {
  // copy (nullptr: none); indexes of 1049, 1051, 1055, 1058, 1057
  const struct {
    const char* copy;
    int app, shield, optimize, privacy, report;
  } cases[] = {
      {nullptr, 0, 0, 0, 0, 0},
      {"[General]\r\nAppConSvc=OFF\r\nQuelmProtectSvc=OFF\r\nOptimize=15 DAYS\r\nPrivacyControl=7 days\r\n"
       "SendWebRpt=OFF\r\n",
       1, 1, 2, 1, 1},
      {"[General]\r\nAppConSvc=on\r\nQuelmProtectSvc=x\r\nOptimize=30 DAYS\r\nSendWebRpt=on\r\n", 0, 0, 0, 0, 1},
  };
  // OnePcWithCopy sets up one PC and the console copy from the case text, or none for nullptr.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CGeneralSettings dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(List(d, 1049)->GetCurSel(), c.app);
      EXPECT_EQ(List(d, 1051)->GetCurSel(), c.shield);
      EXPECT_EQ(List(d, 1055)->GetCurSel(), c.optimize);
      EXPECT_EQ(List(d, 1058)->GetCurSel(), c.privacy);
      EXPECT_EQ(List(d, 1057)->GetCurSel(), c.report);
      // Every choice list and both password controls start disabled whatever the copy holds, and
      // 1046 starts hidden.
      for (int id : {1049, 1051, 1055, 1058, 1057, 1135, 1053}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
      EXPECT_FALSE(d.GetDlgItem(1046)->IsWindowVisible());
    });
  }
}

}  // namespace
