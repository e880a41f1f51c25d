// Lock-down mode settings: the switch into both files, the copy written
// before the settings file's stamps, and the pre-set from the copy.
#include "settings/ldmsetting.h"
#include "tests/settings/dialog_fixture.h"

#include <QImage>
#include <QWidget>

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

class Ldm : public SettingsDialogTest {};

TEST_F(Ldm, SaveToTwoPcs) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  LDMSetting dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 2 machines");
                  EXPECT_EQ(d.IsDlgButtonChecked(1201), 1u);
                  ASSERT_TRUE(uitest::Click(&d, 1202));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\nLDM=OFF\r\nLastSettingTime={T}\r\n",
                 "[data]\r\nLDM=OFF\r\nLOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[LDM]\r\nStatus=OFF\r\n[data]\r\nLastSettingTime={T}\r\n",
                 "[LDM]\r\nStatus=OFF\r\n[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("LDM Settings"), std::string::npos);
}

TEST_F(Ldm, PresetFromTheCopyAndSentBack) {
  const struct {
    const char* copy;
    bool enabled;
  } cases[] = {
      {nullptr, true},
      {"[LDM]\r\nStatus=ON\r\n", true},
      {"[LDM]\r\nStatus=OFF\r\n", false},
      {"[LDM]\r\nStatus=off\r\n", false},
      {"[LDM]\r\nStatus=garbage\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    LDMSetting dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 1 machine");
      EXPECT_EQ(d.IsDlgButtonChecked(1201), c.enabled ? 1u : 0u);
      EXPECT_EQ(d.IsDlgButtonChecked(1202), c.enabled ? 0u : 1u);
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    const char* value = c.enabled ? "ON" : "OFF";
    EXPECT_EQ(Value("data", "LDM", PushHub::settingsFile(kKeyA)), value);
    EXPECT_EQ(Value("LDM", "Status", PushHub::lastSettingsFile(kKeyA)), value);
  }
}

// Nothing checked: no file, no datagram, yet the closing message.
TEST_F(Ldm, NoCheckedRowStillCloses) {
  hub.addRow(kKeyA, kIpA, false);
  LDMSetting dlg;
  EXPECT_EQ(Run(dlg, [&](CDialog& d) { ASSERT_TRUE(uitest::Click(&d, IDOK)); }), IDOK);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_TRUE(Datagrams(0).empty());
}

// The dialog as it shows: its picture and icon drawn, and the radio labels
// on the group box's own background, no boxes of another colour round them.
TEST_F(Ldm, PictureIconAndLabelsOnTheGroupBox) {
  hub.addRow(kKeyA, kIpA);
  hub.dlg.m_hbrWhite = CreateSolidBrush(0xFFFFFF);  // made by the main window's set-up
  LDMSetting dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_NE(d.GetIcon(FALSE), nullptr);
    const QImage shot = d.GetQWidget()->grab().toImage();
    auto rectOf = [&](int id) {
      CRect rc;
      d.GetDlgItem(id)->GetWindowRect(&rc);
      d.ScreenToClient(&rc);
      return rc;
    };
    // The lock picture beside the choice: inked, on white.
    const CRect pic = corvane::ui::DialogUnitsToPixels(CRect(17, 22, 38, 42), "Verdana", 8);
    int inked = 0;
    for (int y = pic.top; y < pic.bottom; ++y)
      for (int x = pic.left; x < pic.right; ++x) inked += qGray(shot.pixel(x, y)) < 160;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(shot.pixel(pic.left + 1, pic.top + 1), qRgb(255, 255, 255));
    // Inside the group box, a free spot and the empty ends of both labels
    // share one background.
    const CRect box = rectOf(1156);
    const QRgb inside = shot.pixel(box.right - 8, box.bottom - 8);
    for (int id : {1201, 1202}) {
      const CRect rb = rectOf(id);
      EXPECT_EQ(shot.pixel(rb.right - 3, rb.CenterPoint().y), inside) << id;
    }
  });
}

}  // namespace
