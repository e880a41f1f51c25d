// Device control settings: the two access levels, the mobile key's two
// names, refusal when nothing is ticked, pre-set and the count line.
#include "settings/devicecontrol.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

class DeviceControl : public SettingsDialogTest {};

TEST_F(DeviceControl, SaveToTwoPcs) {
  // A leap-day time, which Stamp() must return in full.
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CDeviceControl dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  // Label 1045 counts the PCs the settings go to: the two added by
                  // AddContractRows.
                  EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 2 machine(s)");
                  EXPECT_FALSE(d.GetDlgItem(1032)->IsWindowEnabled());
                  ASSERT_TRUE(uitest::Click(&d, 1046));
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  // Index 2 of combo 1033 is written as MOB-DEVICE=2 in the settings file and as
                  // MobDevStatus=2 in the [General] copy, the same value under two names.
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1033, 2));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  const std::string keys = "USBRemovableDriveStatus=0\r\nMOB-DEVICE=2\r\n";
  const std::string copy = "[General]\r\nUSBRemovableDriveStatus=0\r\nMobDevStatus=2\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + keys + "LastSettingTime={T}\r\n",
                 "[data]\r\n" + keys + "LOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n" + copy + "[data]\r\nLastSettingTime={T}\r\n",
                 copy + "[data]\r\nLastSettingTime={T}\r\n");
  // One message after the save, with no confirmation before it.
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("General Settings"), std::string::npos);
}

TEST_F(DeviceControl, OnlyTheTickedSettingIsSent) {
  hub.addRow(kKeyA, kIpA);
  CDeviceControl dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1313));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  // Only 1313 was ticked, so the USB key is not written at all. The mobile value 1 is the index a
  // single PC with no copy starts at, as in the first preset case.
  EXPECT_EQ(Value("data", "USBRemovableDriveStatus", PushHub::settingsFile(kKeyA)), "<missing>");
  EXPECT_EQ(Value("data", "MOB-DEVICE", PushHub::settingsFile(kKeyA)), "1");
  EXPECT_EQ(Value("General", "MobDevStatus", PushHub::lastSettingsFile(kKeyA)), "1");
}

TEST_F(DeviceControl, NothingTickedIsRefused) {
  AddContractRows();
  CDeviceControl dlg;
  bool open = false;
  // The dialog stays open after the refusal, and the PC's settings file keeps exactly its earlier
  // bytes.
  Run(dlg, [&](CDialog& d) { ASSERT_TRUE(uitest::Click(&d, IDOK)); }, &open);
  EXPECT_TRUE(open);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please select atleast one setting to apply"}));
  EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)), "[data]\r\nLOCAL=0\r\nForeign=keep\r\n");
  EXPECT_FALSE(hub.dlg.m_lstClients.GetCheck(1));
  hub.dlg.m_lstClients.SetCheck(1, TRUE);  // so that every row reads as untouched
  ExpectNothingPushed();
}

TEST_F(DeviceControl, PresetFromTheCopy) {
  // copy (nullptr: none), USB index, mobile index
  const struct {
    const char* copy;
    int usb, mobile;
  } cases[] = {
      {nullptr, 1, 1},
      {"[General]\r\nUSBRemovableDriveStatus=0\r\nMobDevStatus=2\r\n", 0, 2},
      {"[General]\r\nUSBRemovableDriveStatus=2\r\nMobDevStatus=0\r\n", 2, 0},
      {"[General]\r\nUSBRemovableDriveStatus=7\r\nMobDevStatus=-1\r\nMOB-DEVICE=0\r\n", 1, 1},
  };
  // Values outside the combos' range, 7 and -1, fall back to index 1 as if there were no copy.
  // MOB-DEVICE in the copy does not set the mobile combo. Both ticks start clear whatever the copy
  // holds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CDeviceControl dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1032))->GetCurSel(), c.usb);
      EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1033))->GetCurSel(), c.mobile);
      EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 1 machine(s)");
      EXPECT_EQ(d.IsDlgButtonChecked(1046), 0u);
      EXPECT_EQ(d.IsDlgButtonChecked(1313), 0u);
    });
  }
}

// Both copies hold 2, yet with two PCs both combos start at index 0.
TEST_F(DeviceControl, TwoPcsStartAtDisable) {
  for (const char* key : {kKeyA, kKeyB})
    hub.root.writeFile(PushHub::lastSettingsFile(key), "[General]\r\nUSBRemovableDriveStatus=2\r\nMobDevStatus=2\r\n");
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CDeviceControl dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1032))->GetCurSel(), 0);
    EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1033))->GetCurSel(), 0);
    // No small icon is set.
    EXPECT_EQ(d.GetIcon(FALSE), nullptr);
    EXPECT_EQ(Text(&d, 1136), "(Setting will reflect after restart of client PC)");
  });
}

}  // namespace
