// LAN monitor settings: the one compact value, its read-back from the
// console's copy, and the refusals of the typed extension list.
#include "settings/lanmon.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

class Lanmon : public SettingsDialogTest {};

// Returns the combo's selected index, or CB_ERR (-1) when nothing is selected.
int Sel(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id))->GetCurSel(); }
// Converts the Win32 BOOL to bool so it compares directly with the expected flags.
bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

TEST_F(Lanmon, SaveToTwoPcs) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CLanmonSetting dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1056), "Settings will be applied to 2 machines");
                  // With no console copy, status and type both start at index 0. The extension
                  // edit stays disabled until type 2 is chosen.
                  EXPECT_EQ(Sel(d, 1058), 0);
                  EXPECT_EQ(Sel(d, 1060), 0);
                  EXPECT_TRUE(Enabled(d, 1060));
                  EXPECT_FALSE(Enabled(d, 1062));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1060, 2));
                  EXPECT_TRUE(Enabled(d, 1062));
                  ASSERT_TRUE(uitest::TypeText(&d, 1062, ".BAT,.PIF,.CMD"));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  // The commas typed in the list are sent as "|". The value is "ON", the type index and then the
  // list.
  const std::string key = "LanMon=ON,2,.BAT|.PIF|.CMD\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  // In the settings files the value sits in [data]. In the console copies it sits in a [LanMon]
  // section written ahead of [data], and the second PC's copy is created fresh.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + key + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + key + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[LanMon]\r\n" + key + "[data]\r\nLastSettingTime={T}\r\n",
                 "[LanMon]\r\n" + key + "[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Lanmon Settings"), std::string::npos);
}

// Type -1 leaves the type combo untouched. Status index 1 sends "OFF" alone, with no type field
// even though the combo still has a selection.
TEST_F(Lanmon, ValueSentAndReadBack) {
  // status and type chosen, the value sent; a second dialog over the same
  // PC shows the same choice again.
  const struct {
    int status, type;
    const char* extensions;
    const char* value;
  } cases[] = {
      {1, -1, nullptr, "OFF"},
      {0, 0, nullptr, "ON,0"},
      {0, 1, nullptr, "ON,1"},
      {0, 2, ".EXE", "ON,2,.EXE"},
      {0, 2, ".BAT,.PIF,.CMD", "ON,2,.BAT|.PIF|.CMD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    OnePcWithCopy(nullptr);
    CLanmonSetting dlg;
    Run(dlg, [&](CDialog& d) {
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1058, c.status));
      if (c.type >= 0) {
        ASSERT_TRUE(uitest::SelectComboItem(&d, 1060, c.type));
      }
      if (c.extensions) {
        ASSERT_TRUE(uitest::TypeText(&d, 1062, c.extensions));
      }
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    EXPECT_EQ(Value("data", "LanMon", PushHub::settingsFile(kKeyA)), c.value);
    // The console copy holds the same value under its own section; the second dialog reads it back
    // from there.
    EXPECT_EQ(Value("LanMon", "LanMon", PushHub::lastSettingsFile(kKeyA)), c.value);
    // The row is checked again so the second dialog has its PC.
    hub.dlg.m_lstClients.SetCheck(0, TRUE);
    CLanmonSetting again;
    Run(again, [&](CDialog& d) {
      EXPECT_EQ(Sel(d, 1058), c.status);
      // The type combo is enabled only for status index 0, and the extension edit only for type 2.
      // The list comes back with commas, not "|".
      EXPECT_EQ(Enabled(d, 1060), c.status == 0);
      if (c.status == 0) {
        EXPECT_EQ(Sel(d, 1060), c.type);
      }
      EXPECT_EQ(Text(&d, 1062), c.extensions ? c.extensions : "");
      EXPECT_EQ(Enabled(d, 1062), c.extensions != nullptr);
    });
  }
}

// An unreadable copy falls back to index 0. "off" in lower case still selects status 1, an
// out-of-range type such as 9 falls back to 0, and "ON,2" with no list selects type 2 with an
// empty edit.
TEST_F(Lanmon, PresetFromOddCopies) {
  const struct {
    const char* copy;
    int status, type;
    const char* extensions;
  } cases[] = {
      {nullptr, 0, 0, ""},
      {"[LanMon]\r\nOther=1\r\n", 0, 0, ""},
      {"[LanMon]\r\nLanMon=off\r\n", 1, 0, ""},
      {"[LanMon]\r\nLanMon=ON\r\n", 0, 0, ""},
      {"[LanMon]\r\nLanMon=ON,9\r\n", 0, 0, ""},
      {"[LanMon]\r\nLanMon=ON,2\r\n", 0, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CLanmonSetting dlg;
    Run(dlg, [&](CDialog& d) {
      // With one PC the label uses the singular "machine".
      EXPECT_EQ(Text(&d, 1056), "Settings will be applied to 1 machine");
      EXPECT_EQ(Sel(d, 1058), c.status);
      EXPECT_EQ(Sel(d, 1060), c.type);
      EXPECT_EQ(Enabled(d, 1060), c.status == 0);
      EXPECT_EQ(Text(&d, 1062), c.extensions);
    });
  }
}

// The copy presets type 2 with a list, so the extension edit starts enabled.
TEST_F(Lanmon, StatusAndTypeSwitchTheirControls) {
  OnePcWithCopy("[LanMon]\r\nLanMon=ON,2,.BAT\r\n");
  CLanmonSetting dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_TRUE(Enabled(d, 1062));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1058, 1));
    EXPECT_FALSE(Enabled(d, 1060));
    EXPECT_FALSE(Enabled(d, 1062));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1058, 0));
    EXPECT_TRUE(Enabled(d, 1060));
    // Turning the status back on resets the type to index 0, not to the 2 loaded from the copy.
    // The extension edit therefore stays disabled.
    EXPECT_EQ(Sel(d, 1060), 0);
    EXPECT_FALSE(Enabled(d, 1062));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1060, 2));
    EXPECT_TRUE(Enabled(d, 1062));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1060, 1));
    EXPECT_FALSE(Enabled(d, 1062));
  });
}

// These refusals need type 2, the only type whose list is checked. A single space is refused for
// containing a space, not reported as an empty list.
TEST_F(Lanmon, CustomListRefusals) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "Please enter file extensions you want monitor"},
      {".BAT, .PIF", "Space is not allowed"},
      {" ", "Space is not allowed"},
  };
  for (const auto& c : cases) {
    ExpectRefusal<CLanmonSetting>(
        [&](CDialog& d) {
          ASSERT_TRUE(uitest::SelectComboItem(&d, 1060, 2));
          ASSERT_TRUE(uitest::TypeText(&d, 1062, c.typed));
        },
        c.message, 1062);
  }
}

}  // namespace
