// The tracking addresses hold at most 63 characters: the edits take no more
// by typing, a longer stored address shows whole and is refused, and no
// address is ever stored cut.
#include "settings/hwtracking.h"

#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

const std::string kIni = std::string(kDataDir) + "\\PollingSet.ini";
constexpr const char* kInvalid = "Please enter valid mail id...";

// An address of exactly n characters.
std::string Address(size_t n, char fill = 'a') { return std::string(n - 13, fill) + "@corp.example"; }

class TrackHwLimits : public SettingsDialogTest {};

TEST_F(TrackHwLimits, TypingStopsAtSixtyThreeAndSuchAnAddressIsStoredWhole) {
  const std::string typed = Address(70);
  int runs = 0;
  CTrackHW::s_runInventoryMail = [&] { ++runs; };
  {
    CTrackHW dlg;
    Run(dlg, [&](CDialog& d) {
      for (int id : {CTrackHW::kMail, CTrackHW::kCc}) {
        d.SetDlgItemText(id, "");
        d.GetDlgItem(id)->SetFocus();
        ASSERT_TRUE(uitest::TypeText(&d, id, typed.c_str()));
        EXPECT_EQ(Text(&d, id), typed.substr(0, 63)) << id;
      }
      // Cut by the edit, the text is no address; a whole one of 63 is.
      d.SetDlgItemText(CTrackHW::kMail, "");
      ASSERT_TRUE(uitest::TypeText(&d, CTrackHW::kMail, Address(63, 'm').c_str()));
      d.SetDlgItemText(CTrackHW::kCc, "");
      ASSERT_TRUE(uitest::TypeText(&d, CTrackHW::kCc, Address(63, 'c').c_str()));
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
  }
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Hardware Tracking Setting saved .."}));
  EXPECT_EQ(Value("TrackHW", "TrackMail", kIni), Address(63, 'm'));
  EXPECT_EQ(Value("TrackHW", "TrackMailCC", kIni), Address(63, 'c'));
  CTrackHW again;
  Run(again, [&](CDialog& d) {
    EXPECT_EQ(Text(&d, CTrackHW::kMail), Address(63, 'm'));
    EXPECT_EQ(Text(&d, CTrackHW::kCc), Address(63, 'c'));
    ASSERT_TRUE(uitest::Click(&d, CTrackHW::kSendNow));  // the stored one goes as it is
  });
  EXPECT_EQ(runs, 1);
  CTrackHW::s_runInventoryMail = nullptr;
}

// A stored address longer than 63 (written by hand, or by an older console)
// shows whole; Save and Send Now refuse it and leave the file as it was.
TEST_F(TrackHwLimits, LongerStoredAddressShowsWholeAndIsRefused) {
  const std::string mail64 = Address(64), mail65 = Address(65, 'b'), cc70 = Address(70, 'c');
  const struct {
    const char* what;
    std::string mail, cc;
    int button;
    int emptied;  // the edit the refusal empties
  } cases[] = {
      {"mail, Save", mail65, "", IDOK, CTrackHW::kMail},
      {"mail of 64, Send Now", mail64, "", CTrackHW::kSendNow, CTrackHW::kMail},
      {"cc, Save", Address(20), cc70, IDOK, CTrackHW::kCc},
      {"cc, Send Now", Address(20), cc70, CTrackHW::kSendNow, CTrackHW::kCc},
  };
  int runs = 0;
  CTrackHW::s_runInventoryMail = [&] { ++runs; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stored = "[TrackHW]\r\nTrackMail=" + c.mail + "\r\nTrackMailCC=" + c.cc + "\r\n";
    hub.root.writeFile(kIni, stored);
    hub.script.clear();
    CTrackHW dlg;
    bool open = false, focused = false;
    Run(dlg,
        [&](CDialog& d) {
          EXPECT_EQ(Text(&d, CTrackHW::kMail), c.mail);
          EXPECT_EQ(Text(&d, CTrackHW::kCc), c.cc);
          ASSERT_TRUE(uitest::Click(&d, c.button));
          EXPECT_EQ(Text(&d, c.emptied), "");
          focused = Focused(d, c.emptied);
        },
        &open);
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{kInvalid}));
    EXPECT_EQ(Value("TrackHW", "TrackMail", kIni), c.mail);
    EXPECT_EQ(Value("TrackHW", "TrackMailCC", kIni), c.cc);
  }
  EXPECT_EQ(runs, 0);
  CTrackHW::s_runInventoryMail = nullptr;
  EXPECT_TRUE(Datagrams(0).empty());
}

}  // namespace
