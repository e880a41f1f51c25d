// Report collection settings: only ticked reports are sent, the OS-files
// switch with the application-control report, pre-set from the copy.
#include "settings/reportssettings.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Adds nothing to SettingsDialogTest; the tests below use its hub, its Run and Text helpers and
// its contract checks as they stand.
class ReportsSettings : public SettingsDialogTest {};

// Reads the shown choice of a combo box; GetCurSel gives -1 when nothing is picked, and then the
// empty CString comes back as an empty string rather than a failed lookup.
std::string Sel(CDialog& d, int id) {
  auto* list = static_cast<CComboBox*>(d.GetDlgItem(id));
  CString text;
  if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), text);
  return text.GetString();
}

TEST_F(ReportsSettings, SaveToTwoPcs) {
  // The pinned clock fixes the stamp, so a leap day two seconds before midnight must come back
  // unchanged as 2024-02-29 23:59:58.
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CReportsSettings dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1077), "Settings will be applied to 2 machines");
                  EXPECT_EQ(Sel(d, 1083), "ON");
                  for (int id : {1081, 1085, 1087, 1089}) EXPECT_EQ(Sel(d, id), "ONCE") << id;
                  EXPECT_EQ(d.IsDlgButtonChecked(1313), 1u);
                  // Ticking 1080 and picking item 2 of 1081 sends HWInfoReport=OFF; ticking 1082
                  // sends ApConReport with its preset ON, and unticking 1313 turns
                  // apconwr_ignoreOS to OFF.
                  ASSERT_TRUE(uitest::Click(&d, 1080));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1081, 2));
                  ASSERT_TRUE(uitest::Click(&d, 1082));
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  ASSERT_TRUE(uitest::Click(&d, 1088));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  // The ignoreOS key is written before ApConReport; the unticked reports 1084 and 1086 send no
  // BrowlogRpt or ModVRpt.
  const std::string keys = "HWInfoReport=OFF\r\napconwr_ignoreOS=OFF\r\nApConReport=ON\r\nInstalledSoftwares=ONCE\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  // In the settings files the keys join [data] beside the existing LOCAL and Foreign keys; in the
  // copies they go under [REPORTS], and an unrelated [Other] section survives.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + keys + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + keys + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[REPORTS]\r\n" + keys + "[data]\r\nLastSettingTime={T}\r\n",
                 "[REPORTS]\r\n" + keys + "[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Reports Settings"), std::string::npos);
}

TEST_F(ReportsSettings, OnlyTickedReportsAreSent) {
  // ticked box, then the keys that reach the settings file, in order
  const struct {
    int tick;
    const char* keys;
  } cases[] = {
      {1080, "HWInfoReport=ONCE\r\n"},
      {1082, "apconwr_ignoreOS=ON\r\nApConReport=ON\r\n"},
      {1084, "BrowlogRpt=ONCE\r\n"},
      {1086, "ModVRpt=ONCE\r\n"},
      {1088, "InstalledSoftwares=ONCE\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tick);
    // Each case starts from fresh rows and empty files for A, so its copy holds only the keys of
    // the one box it ticks; 1082 brings two keys because ignoreOS travels with the
    // application-control report.
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.root.writeFile(PushHub::settingsFile(kKeyA), "");
    hub.root.writeFile(PushHub::lastSettingsFile(kKeyA), "");
    hub.addRow(kKeyA, kIpA);
    hub.addRow(kKeyB, kIpB);
    CReportsSettings dlg;
    Run(dlg, [&](CDialog& d) {
      ASSERT_TRUE(uitest::Click(&d, c.tick));
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    // The stamp is read back from A's settings file, since no clock is pinned here.
    const std::string t = Value("data", "LastSettingTime", PushHub::settingsFile(kKeyA));
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyA)),
              "[REPORTS]\r\n" + std::string(c.keys) + "[data]\r\nLastSettingTime=" + t + "\r\n");
  }
}

// A lower-case on, a padded OFFXXXXXXXXX and a garbage ignoreOS value are not taken: those lists
// fall back to ONCE, and ignoreOS stays checked when its key is absent but not for OFF or garbage.
TEST_F(ReportsSettings, PresetFromTheCopy) {
  const struct {
    const char* copy;
    const char* values;  // 1081 1083 1085 1087 1089
    bool ignoreOs;
  } cases[] = {
      {nullptr, "ONCE ONCE ONCE ONCE ONCE", true},
      {"[REPORTS]\r\nHWInfoReport=ON\r\nApConReport=OFF\r\nBrowlogRpt=OFF\r\nModVRpt=ONCE\r\nInstalledSoftwares=on\r\n"
       "apconwr_ignoreOS=OFF\r\n",
       "ON OFF OFF ONCE ONCE", false},
      {"[REPORTS]\r\nBrowlogRpt=OFFXXXXXXXXX\r\napconwr_ignoreOS=garbage\r\n", "ONCE ONCE ONCE ONCE ONCE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CReportsSettings dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(Text(&d, 1077), "Settings will be applied to 1 machine");
      std::string shown;
      for (int id : {1081, 1083, 1085, 1087, 1089}) shown += (shown.empty() ? "" : " ") + Sel(d, id);
      EXPECT_EQ(shown, c.values);
      EXPECT_EQ(d.IsDlgButtonChecked(1313), c.ignoreOs ? 1u : 0u);
      // Whatever the copy holds, these five tick boxes open cleared and 1313 opens disabled.
      for (int id : {1080, 1082, 1084, 1086, 1088}) EXPECT_EQ(d.IsDlgButtonChecked(id), 0u) << id;
      EXPECT_FALSE(d.GetDlgItem(1313)->IsWindowEnabled());
    });
  }
}

TEST_F(ReportsSettings, TicksEnableTheirLists) {
  hub.addRow(kKeyA, kIpA);
  CReportsSettings dlg;
  Run(dlg, [&](CDialog& d) {
    for (auto [check, list] : {std::pair{1080, 1081}, {1084, 1085}, {1086, 1087}, {1088, 1089}}) {
      ASSERT_TRUE(uitest::Click(&d, check));
      EXPECT_TRUE(d.GetDlgItem(list)->IsWindowEnabled()) << list;
      ASSERT_TRUE(uitest::Click(&d, check));
      EXPECT_FALSE(d.GetDlgItem(list)->IsWindowEnabled()) << list;
    }
    // 1082 governs two controls at once: its list 1083 and the ignoreOS box 1313.
    ASSERT_TRUE(uitest::Click(&d, 1082));
    EXPECT_TRUE(d.GetDlgItem(1083)->IsWindowEnabled());
    EXPECT_TRUE(d.GetDlgItem(1313)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, 1082));
    EXPECT_FALSE(d.GetDlgItem(1083)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(1313)->IsWindowEnabled());
  });
}

TEST_F(ReportsSettings, NothingTickedIsRefused) {
  // With no box ticked, Save is refused with this message and no control is named for focus.
  ExpectRefusal<CReportsSettings>([](CDialog&) {}, "Please select atleast one setting to apply", 0);
}

}  // namespace
