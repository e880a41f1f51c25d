// Hardware-tracking settings: the stored settings, the address fallbacks
// and checks, Save's writes and the push to the last chosen group.
#include "settings/hwtracking.h"

#include "platform/registry.h"
#include "tests/settings/dialog_fixture.h"
#include "ui/resload.h"
#include "widgets/hoverbtn.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

const std::string kIni = std::string(kDataDir) + "\\PollingSet.ini";
// Per-client status file under ClientUPDH, named by the key; the group test writes each client's
// GroupName and IP there.
std::string Status(const std::string& title) { return std::string(kDataDir) + "\\ClientUPDH\\" + title + ".ini"; }

// Creates the key if it is missing and sets its InstallationEmailID string; the size counts the
// terminating NUL. A failed ASSERT returns only from this helper.
void SetRegText(HKEY root, const char* key, const char* value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExA(k, "InstallationEmailID", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(k);
}

// Built fresh for each test; tests that open the dialog more than once construct their own
// CTrackHW.
class TrackHw : public SettingsDialogTest {
 protected:
  CTrackHW dlg;
};

using Strings = std::vector<std::string>;

TEST_F(TrackHw, LoadsStoredSettings) {
  hub.root.writeFile(kIni, "[TrackHW]\r\nOnOff=1\r\nInstMail=1\r\nTrackingMail=2\r\nTrackMail=a@b.c\r\n"
                           "TrackMailCC=c@d.e\r\nTrackingMailFreq=2\r\nTrackMailSent=2024-01-01 10:00:00\r\n");
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(d.IsDlgButtonChecked(CTrackHW::kTrack), BST_CHECKED);
    EXPECT_EQ(d.IsDlgButtonChecked(CTrackHW::kInstant), BST_CHECKED);
    EXPECT_TRUE(d.GetDlgItem(CTrackHW::kInstant)->IsWindowEnabled());
    // TrackingMail=2 leaves the auto-mail box unchecked: only the value 1 ticks it.
    EXPECT_EQ(d.IsDlgButtonChecked(CTrackHW::kAutoMail), BST_UNCHECKED);  // only 1 is on
    EXPECT_EQ(Text(&d, CTrackHW::kMail), "a@b.c");
    EXPECT_EQ(Text(&d, CTrackHW::kCc), "c@d.e");
    EXPECT_EQ(Text(&d, CTrackHW::kFreq), "Monthly");
    EXPECT_EQ(Text(&d, CTrackHW::kLastSent), "Last Sent :2024-01-01 10:00:00");
    // Unticking tracking disables the instant-mail box that was enabled while tracking was on.
    ASSERT_TRUE(uitest::Click(&d, CTrackHW::kTrack));
    EXPECT_FALSE(d.GetDlgItem(CTrackHW::kInstant)->IsWindowEnabled());
  });
}

// The address shown is the one in kIni if present, else the HKLM value, else the HKCU value; each
// step adds a source that should win over the previous.
TEST_F(TrackHw, AddressFallsBackToTheRegistry) {
  const char* lm = "SOFTWARE\\Mirelund\\Halvorn\\Config";
  const char* cu = "Software\\VB and VBA Program Settings\\KESTRELGUARD\\Config";
  SetRegText(HKEY_CURRENT_USER, cu, "user@corp.example");
  {
    CTrackHW first;
    Run(first, [&](CDialog& d) {
      EXPECT_EQ(Text(&d, CTrackHW::kMail), "user@corp.example");
      // No TrackMailSent in the file shows "Never".
      EXPECT_EQ(Text(&d, CTrackHW::kLastSent), "Last Sent :Never");
    });
  }
  SetRegText(HKEY_LOCAL_MACHINE, lm, "install@corp.example");
  {
    CTrackHW second;
    Run(second, [&](CDialog& d) { EXPECT_EQ(Text(&d, CTrackHW::kMail), "install@corp.example"); });
  }
  hub.root.writeFile(kIni, "[TrackHW]\r\nTrackMail=own@corp.example\r\n");
  Run(dlg, [&](CDialog& d) { EXPECT_EQ(Text(&d, CTrackHW::kMail), "own@corp.example"); });
}

// After each refusal the file holds OnOff=1 and InstMail=0, while TrackingMail and
// TrackingMailFreq keep the values written at the start of the case.
TEST_F(TrackHw, SaveRefusalsKeepTheFlags) {
  const struct {
    const char* mail;
    const char* cc;
    bool chooseFreq;
    const char* message;  // nullptr: saved
    const char* emptied;  // which edit is emptied: "mail", "cc" or ""
  } cases[] = {
      {"", "", true, "Please enter valid mail id...", "mail"},
      {"ab.c", "", true, "Please enter valid mail id...", "mail"},
      {"a@bc", "", true, "Please enter valid mail id...", "mail"},
      {"a&x=1@b.c", "", true, "Please enter valid mail id...", "mail"},
      {"a b@c.d", "", true, "Please enter valid mail id...", "mail"},
      {"a@b.c", "x%y@b.c", true, "Please enter valid mail id...", "cc"},
      {"a@b.c", "nocc", true, "Please enter valid mail id...", "cc"},
      {"a@b.c", "", false, "Please select mail sending frequency..", ""},
  };
  for (const auto& c : cases) {
    // Removed and rewritten so every case starts from the same two keys.
    std::remove(hub.root.hostPath(kIni).c_str());
    hub.root.writeFile(kIni, "[TrackHW]\r\nTrackingMail=1\r\nTrackingMailFreq=-1\r\n");
    CTrackHW one;
    // Taken before the run so exactly one new message per case can be checked.
    Strings before = hub.script.texts();
    Run(one, [&](CDialog& d) {
      d.SetDlgItemText(CTrackHW::kMail, c.mail);
      d.SetDlgItemText(CTrackHW::kCc, c.cc);
      ASSERT_TRUE(uitest::Click(&d, CTrackHW::kTrack));
      if (c.chooseFreq) {
        // Without a chosen frequency the list keeps the stored -1, which the last case expects to
        // be refused.
        ASSERT_TRUE(uitest::SelectComboItem(&d, CTrackHW::kFreq, 1));
      }
      ASSERT_TRUE(uitest::Click(&d, IDOK));
      EXPECT_EQ(Text(&d, CTrackHW::kMail), std::string(c.emptied) == "mail" ? "" : c.mail) << c.mail;
      EXPECT_EQ(Text(&d, CTrackHW::kCc), std::string(c.emptied) == "cc" ? "" : c.cc) << c.cc;
    });
    const Strings after = hub.script.texts();
    ASSERT_EQ(after.size(), before.size() + 1) << c.mail;
    EXPECT_EQ(after.back(), c.message);
    EXPECT_EQ(Value("TrackHW", "OnOff", kIni), "1") << c.mail;
    EXPECT_EQ(Value("TrackHW", "InstMail", kIni), "0");
    EXPECT_EQ(Value("TrackHW", "TrackingMail", kIni), "1");
    EXPECT_EQ(Value("TrackHW", "TrackingMailFreq", kIni), "-1");
  }
  // No refusal sends anything, across all cases.
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(TrackHw, SavePushesToTheLastChosenGroup) {
  // "SHORT" and the 13-character "KEYEEEEEEEE05" are in the Sales group but missing from every
  // expected push; the pushed keys all have 12 characters.
  const char* const kKeys[] = {"KEYAAAAAAA01", "KEYBBBBBBB02", "KEYCCCCCCC03", "KEYDDDDDDD04",
                               "SHORT",        "KEYEEEEEEEE05", "KEYFFFFFFF06"};
  // group chosen in the inventory, then which clients get the switch
  const struct {
    const char* group;
    Strings pushed;
  } cases[] = {
      {"sales", {"KEYAAAAAAA01", "KEYBBBBBBB02", "KEYFFFFFFF06"}},
      {"All Groups", {"KEYAAAAAAA01", "KEYBBBBBBB02", "KEYCCCCCCC03", "KEYDDDDDDD04", "KEYFFFFFFF06"}},
      {"Other", {}},
  };
  for (const auto& c : cases) {
    hub.root.writeFile(Status("KEYAAAAAAA01"), "[status]\r\nGroupName=Sales\r\nIP=127.0.12.1\r\n");
    hub.root.writeFile(Status("KEYBBBBBBB02"), "[status]\r\nGroupName=SALES\r\nIP=N/A\r\n");
    hub.root.writeFile(Status("KEYCCCCCCC03"), "[status]\r\nGroupName=Admin\r\nIP=127.0.12.3\r\n");
    hub.root.writeFile(Status("KEYDDDDDDD04"), "[status]\r\nIP=127.0.12.4\r\n");
    hub.root.writeFile(Status("SHORT"), "[status]\r\nGroupName=Sales\r\nIP=127.0.12.5\r\n");
    hub.root.writeFile(Status("KEYEEEEEEEE05"), "[status]\r\nGroupName=Sales\r\nIP=127.0.12.6\r\n");
    hub.root.writeFile(Status("KEYFFFFFFF06"), "[status]\r\nGroupName=Sales\r\n");  // IP reads "-"
    // Removes last case's files so that exists() below reveals only this case's pushes.
    for (const char* k : kKeys)
      std::remove(hub.root.hostPath(PushHub::settingsFile(k)).c_str());
    hub.root.writeFile(kIni, std::string("[HWIGroup]\r\nLastSelGroup=") + c.group + "\r\n");
    agent.clear();
    // Pinned so the LastSettingTime in each pushed file can be matched exactly.
    PinnedClock clock(2024, 7, 1, 8, 0, 0);
    CTrackHW one;
    Run(one, [&](CDialog& d) {
      d.SetDlgItemText(CTrackHW::kMail, "a@b.c");
      ASSERT_TRUE(uitest::Click(&d, CTrackHW::kTrack));
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    EXPECT_EQ(hub.script.texts().back(), "Hardware Tracking Setting saved ..");
    Strings got;
    for (const char* k : kKeys) {
      if (!hub.root.exists(PushHub::settingsFile(k))) continue;
      got.push_back(k);
      EXPECT_EQ(hub.read(PushHub::settingsFile(k)),
                "[data]\r\nLOCAL=1\r\nLastSettingTime=2024-07-01 08:00:00\r\nHWInfoReport=ON\r\nTrackHW=1\r\n")
          << k;
      // Only the PC's settings file is written; no console copy is made for it.
      EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(k)));
    }
    EXPECT_EQ(got, c.pushed) << c.group;
    // The PCs without an address are written but never notified.
    Strings sent;
    // Expected datagrams follow the pushed order; KEYBBBBBBB02 (IP "N/A") and KEYFFFFFFF06 (no IP)
    // get none.
    for (const std::string& k : c.pushed) {
      if (k == "KEYAAAAAAA01") sent.push_back("127.0.12.1 GSUI");
      if (k == "KEYCCCCCCC03") sent.push_back("127.0.12.3 GSUI");
      if (k == "KEYDDDDDDD04") sent.push_back("127.0.12.4 GSUI");
    }
    Strings seen;
    for (const auto& g : Datagrams(sent.size())) seen.push_back(g.to + " " + g.bytes);
    EXPECT_EQ(seen, sent) << c.group;
  }
}

TEST_F(TrackHw, SendNowChecksThenRunsTheMail) {
  hub.root.writeFile(kIni, "[TrackHW]\r\nTrackMail=Stored@Corp.example\r\n");
  int runs = 0;
  // The hook takes the place of the mail run: it checks mode 2 and writes a send time so the
  // dialog can be seen re-reading it.
  CTrackHW::s_runInventoryMail = [&] {
    ++runs;
    EXPECT_EQ(hub.dlg.m_nInventoryMailMode, 2);
    WritePrivateProfileStringA("TrackHW", "TrackMailSent", "2024-08-01 09:00:00", kIni.c_str());
  };
  Run(dlg, [&](CDialog& d) {
    // Differs from the stored address only in case; the stored spelling is unchanged afterwards.
    d.SetDlgItemText(CTrackHW::kMail, "stored@corp.example");  // the stored one, other case
    ASSERT_TRUE(uitest::Click(&d, CTrackHW::kSendNow));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Value("TrackHW", "TrackMail", kIni), "Stored@Corp.example");
    EXPECT_EQ(Text(&d, CTrackHW::kLastSent), "Last Sent :2024-08-01 09:00:00");
    // The "?" makes the address invalid: the mail does not run, the edit is emptied and the one
    // refusal message appears.
    d.SetDlgItemText(CTrackHW::kMail, "new?x@corp.example");
    ASSERT_TRUE(uitest::Click(&d, CTrackHW::kSendNow));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Text(&d, CTrackHW::kMail), "");
    d.SetDlgItemText(CTrackHW::kMail, "new@corp.example");
    d.SetDlgItemText(CTrackHW::kCc, "cc@corp.example");
    ASSERT_TRUE(uitest::Click(&d, CTrackHW::kSendNow));
    EXPECT_EQ(runs, 2);
  });
  // Reset so no later test calls a hook that captures this test's locals.
  CTrackHW::s_runInventoryMail = nullptr;
  EXPECT_EQ(Value("TrackHW", "TrackMail", kIni), "new@corp.example");
  EXPECT_EQ(Value("TrackHW", "TrackMailCC", kIni), "cc@corp.example");
  EXPECT_EQ(hub.script.texts(), (Strings{"Please enter valid mail id..."}));
  EXPECT_TRUE(Datagrams(0).empty());
}

// Save, Cancel and Send Now are hover buttons with the hand over them, as
// in every settings dialog; Cancel ends the dialog without writing.
TEST_F(TrackHw, ButtonsAreHoverButtonsWithTheHand) {
  // Loaded into the main dialog, whose hand cursor the buttons are expected to show.
  hub.dlg.m_hHandCursor = corvane::ui::LoadCursorById(129);
  bool open = true;
  const INT_PTR result = Run(dlg, [&](CDialog& d) {
    for (int id : {IDOK, IDCANCEL, static_cast<int>(CTrackHW::kSendNow)}) {
      SCOPED_TRACE(id);
      auto* button = dynamic_cast<CHoverBtn*>(d.GetDlgItem(id));
      ASSERT_NE(button, nullptr);
      EXPECT_GT(button->GetFrameWidth(), 0);  // its strip is loaded
      CRect rc;
      button->GetWindowRect(&rc);
      // The button is sized to one frame of its strip.
      EXPECT_EQ(rc.Width(), button->GetFrameWidth());
      EXPECT_TRUE(d.OnSetCursor(button, HTCLIENT, 0));
    }
    // Controls other than the three buttons leave the cursor alone.
    for (int id : {static_cast<int>(CTrackHW::kTrack), static_cast<int>(CTrackHW::kMail)})
      EXPECT_FALSE(d.OnSetCursor(d.GetDlgItem(id), HTCLIENT, 0)) << id;
    ASSERT_TRUE(uitest::Click(&d, IDCANCEL));
    // Pumping lets the Cancel click end the modal run.
    uitest::Pump(20);
  }, &open);
  EXPECT_FALSE(open);
  EXPECT_EQ(result, IDCANCEL);
  // Cancel never creates the settings file.
  EXPECT_FALSE(hub.root.exists(kIni));
}

}  // namespace
