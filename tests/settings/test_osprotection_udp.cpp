// OS protection settings: the value built from the controls, written to
// both files' "data" sections, the defaults always shown.
#include "settings/osprotection.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

class OsProtection : public SettingsDialogTest {};

TEST_F(OsProtection, SaveToTwoPcs) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  COSProtection dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 2 machines");
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  ASSERT_TRUE(uitest::Click(&d, 1314));
                  ASSERT_TRUE(uitest::Click(&d, 1316));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1427, 0));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  // The value has three fields joined by "$": the 1313 box as 0 or 1, one digit each for 1314,
  // 1315 and 1316 in that order, and a mode letter. List item 0 yields "A".
  const std::string key = "OSProtection=1$101$A\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  // All four files carry the value in their [data] sections. Unlike LanMon and LDM, the copies get
  // no section of their own.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + key + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + key + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[data]\r\n" + key + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + key + "LastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Add Blocker Settings"), std::string::npos);
}

// With no checked row, no settings file is written, yet the closing message still appears and the
// dialog returns IDOK.
TEST_F(OsProtection, NoCheckedRowStillSaysItAndCloses) {
  hub.addRow(kKeyA, kIpA, false);
  COSProtection dlg;
  EXPECT_EQ(Run(dlg, [&](CDialog& d) { ASSERT_TRUE(uitest::Click(&d, IDOK)); }), IDOK);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
}

// Every case preloads a copy of "1$111$A". The expected values start from "0$000$L", so the dialog
// ignores the copy.
TEST_F(OsProtection, Values) {
  // clicks in order (0: none), a typed mode (nullptr: the list's choice),
  // the value sent
  const struct {
    std::vector<int> clicks;
    const char* typed;
    const char* value;
  } cases[] = {
      {{}, nullptr, "0$000$L"},
      {{1313}, nullptr, "1$000$L"},
      {{1313, 1315, 1313}, nullptr, "0$010$L"},  // scopes sent as marked, disabled or not
      {{1313, 1314, 1315, 1316}, nullptr, "1$111$L"},
      {{1313}, "Block Mode", "1$000"},
      {{1313}, "action mode", "1$000"},
      {{1313}, "Action Mode", "1$000$A"},
  };
  // The mode letter comes from the combo's text. "Action Mode" gives "A", while "action mode" and
  // "Block Mode" leave off the third field and its "$"; the match is case-sensitive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    OnePcWithCopy("[data]\r\nOSProtection=1$111$A\r\n");
    COSProtection dlg;
    Run(dlg, [&](CDialog& d) {
      for (int id : c.clicks) ASSERT_TRUE(uitest::Click(&d, id));
      if (c.typed) {
        // The combo's text is cleared so the typed mode replaces the list's choice instead of
        // adding to it.
        d.SetDlgItemText(1427, "");
        ASSERT_TRUE(uitest::TypeText(&d, 1427, c.typed));
      }
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    EXPECT_EQ(Value("data", "OSProtection", PushHub::settingsFile(kKeyA)), c.value);
    EXPECT_EQ(Value("data", "OSProtection", PushHub::lastSettingsFile(kKeyA)), c.value);
  }
}

// Even with a copy saying "1$111$A", the dialog opens unchecked with the log-only text. The three
// scope boxes stay disabled until 1313 is checked.
TEST_F(OsProtection, OpensWithItsDefaultsAndSwitchesTheScopes) {
  OnePcWithCopy("[data]\r\nOSProtection=1$111$A\r\n");
  COSProtection dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 1 machine");
    EXPECT_EQ(d.IsDlgButtonChecked(1313), 0u);
    EXPECT_EQ(Text(&d, 1427), "Log Only Mode");
    for (int id : {1314, 1315, 1316}) {
      EXPECT_EQ(d.IsDlgButtonChecked(id), 0u) << id;
      EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    ASSERT_TRUE(uitest::Click(&d, 1313));
    for (int id : {1314, 1315, 1316}) EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
  });
}

}  // namespace
