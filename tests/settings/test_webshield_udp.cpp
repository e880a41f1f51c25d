// Web shield settings: the switches sent as shown, the stamps before the
// keys, pre-setting from the console's copy.
#include "settings/webshield.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

class WebShield : public SettingsDialogTest {};

TEST_F(WebShield, SaveToTwoPcs) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CWebShield dlg;
  // Defaults for two PCs: shield, anti phishing and dangerous sites on,
  // interval 15; the user adds logging and traffic monitoring at 60.
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  ASSERT_TRUE(uitest::Click(&d, 1200));
                  ASSERT_TRUE(uitest::Click(&d, 1201));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1280, 2));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  const std::string keys =
      "EnableWebShield=1\r\nBlockDangerousSites=1\r\nEnableAntiPhishing=1\r\nEnableLog=1\r\nEnableWebScan=0\r\n"
      "Vantrel=1\r\nAddGen=0\r\nVantrelRptIntr=60\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\nLastSettingTime={T}\r\n" + keys,
                 "[data]\r\nLOCAL=1\r\nLastSettingTime={T}\r\n" + keys,
                 "[Other]\r\nForeign=keep\r\n[data]\r\nLastSettingTime={T}\r\n[WebShield]\r\n" + keys,
                 "[data]\r\nLastSettingTime={T}\r\n[WebShield]\r\n" + keys);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Web Schield Settings"), std::string::npos);
}

TEST_F(WebShield, PresetFromTheCopy) {
  // copy, then expected: ticked boxes 1196..1202, interval text ("" none),
  // whether the sub-settings and the interval list are enabled
  const struct {
    const char* copy;
    const char* ticks;  // 1196 1197 1198 1199 1200 1201 1202 as 0/1
    const char* interval;
    bool subEnabled;
    bool intervalEnabled;
  } cases[] = {
      {nullptr, "1011001", "15", true, false},  // traffic monitoring unticked: no interval
      {"[WebShield]\r\nOther=1\r\n", "1011001", "15", true, false},
      {"[WebShield]\r\nEnableWebShield=1\r\nEnableWebScan=1\r\nEnableLog=1\r\nVantrel=1\r\nVantrelRptIntr=30\r\n",
       "1100110", "30", true, true},
      {"[WebShield]\r\nEnableWebShield=1\r\nVantrel=0\r\nVantrelRptIntr=60\r\n", "1000000", "60", true, false},
      {"[WebShield]\r\nEnableWebShield=1\r\nVantrelRptIntr=45\r\n", "1000000", "", true, false},
      {"[WebShield]\r\nEnableWebShield=0\r\nBlockDangerousSites=1\r\nAddGen=1\r\nVantrel=1\r\n", "0010011", "15",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CWebShield dlg;
    Run(dlg, [&](CDialog& d) {
      const int ids[] = {1196, 1197, 1198, 1199, 1200, 1201, 1202};
      for (int i = 0; i < 7; ++i) EXPECT_EQ(d.IsDlgButtonChecked(ids[i]), c.ticks[i] == '1' ? 1u : 0u) << ids[i];
      for (int i = 1; i < 7; ++i) EXPECT_EQ(d.GetDlgItem(ids[i])->IsWindowEnabled() != FALSE, c.subEnabled) << ids[i];
      CComboBox* list = static_cast<CComboBox*>(d.GetDlgItem(1280));
      CString text;
      if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), text);
      EXPECT_STREQ(text.GetString(), c.interval);
      EXPECT_EQ(list->IsWindowEnabled() != FALSE, c.intervalEnabled);
    });
  }
}

// An interval the list does not hold is sent as 15; unticking the shield
// sends every sub-setting as shown, disabled or not.
TEST_F(WebShield, UnlistedIntervalAndDisabledBoxesAreSentAsShown) {
  hub.root.writeFile(PushHub::lastSettingsFile(kKeyA),
                     "[WebShield]\r\nEnableWebShield=1\r\nEnableLog=1\r\nVantrelRptIntr=45\r\n");
  hub.addRow(kKeyA, kIpA);
  CWebShield dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1196));
    EXPECT_FALSE(d.GetDlgItem(1200)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  const std::string file = PushHub::settingsFile(kKeyA);
  EXPECT_EQ(Value("data", "EnableWebShield", file), "0");
  EXPECT_EQ(Value("data", "EnableLog", file), "1");
  EXPECT_EQ(Value("data", "VantrelRptIntr", file), "15");
  EXPECT_EQ(Value("WebShield", "VantrelRptIntr", PushHub::lastSettingsFile(kKeyA)), "15");
}

TEST_F(WebShield, ShieldTickEnablesTheSubSettings) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CWebShield dlg;
  Run(dlg, [&](CDialog& d) {
    CString title;
    d.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Web Shield Setting:");
    EXPECT_NE(d.GetIcon(FALSE), nullptr);
    // Several PCs: traffic monitoring starts unticked, and so its interval
    // is not to be chosen, as for one PC.
    EXPECT_EQ(d.IsDlgButtonChecked(1201), 0u);
    EXPECT_FALSE(d.GetDlgItem(1280)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, 1196));
    for (int id : {1197, 1198, 1199, 1200, 1201, 1202, 1280}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
    ASSERT_TRUE(uitest::Click(&d, 1196));
    for (int id : {1197, 1198, 1199, 1200, 1201, 1202}) EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_FALSE(d.GetDlgItem(1280)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, 1201));
    EXPECT_TRUE(d.GetDlgItem(1280)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, 1201));
    EXPECT_FALSE(d.GetDlgItem(1280)->IsWindowEnabled());
  });
  EXPECT_TRUE(Datagrams(0).empty());
}

}  // namespace
