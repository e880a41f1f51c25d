// SMB1 sharing: the push from the worker thread, the dialog closing itself
// afterwards, the refusal, the keys it eats and what it ignores mid-push.
#include "settings/smblansharing.h"

#include <condition_variable>
#include <mutex>

#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Fixture for the SMB1 dialog; it adds only a polling helper to SettingsDialogTest.
class SmbLanSharing : public SettingsDialogTest {
 protected:
  // Polls every 10 ms, pumping messages between checks, until the dialog is destroyed or hidden.
  // It returns false once ms has been used up: the default 20000 gives 2000 polls. It counts loop
  // steps, not wall time.
  static bool WaitClosed(CDialog& d, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (!d.IsWindow() || !d.IsWindowVisible()) return true;
      uitest::Pump(10);
    }
    return false;
  }
};

TEST_F(SmbLanSharing, OffToTwoPcsThenItClosesItself) {
  // The clock is pinned so that the Stamp() check below can expect this exact text.
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  CSmbLanSharing dlg;
  bool closed = false;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  // Before anything is ticked, choice list 1399 is disabled and the dialog has no
                  // OK button. Applying is done only through 1396.
                  EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 2 machines");
                  EXPECT_FALSE(d.GetDlgItem(1399)->IsWindowEnabled());
                  EXPECT_EQ(d.GetDlgItem(IDOK), nullptr);
                  // Ticking 1313 enables list 1399; index 1 is what writes SMB1=OFF in every
                  // expected file.
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1399, 1));
                  ASSERT_TRUE(uitest::Click(&d, 1396));
                  // The push runs on a worker thread and the dialog closes itself afterwards, so
                  // the test polls rather than expecting the close at once. That self-close yields
                  // IDCANCEL.
                  closed = WaitClosed(d);
                }),
            IDCANCEL);
  EXPECT_TRUE(closed);
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  // Every expected file gains SMB1=OFF and the stamp placeholder, while foreign keys and sections
  // already present are kept.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\nSMB1=OFF\r\nLastSettingTime={T}\r\n",
                 "[data]\r\nSMB1=OFF\r\nLOCAL=1\r\nLastSettingTime={T}\r\n",
                 "[Other]\r\nForeign=keep\r\n[data]\r\nSMB1=OFF\r\nLastSettingTime={T}\r\n",
                 "[data]\r\nSMB1=OFF\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  // Exactly one opening line must appear: a second search for "Start Smb1" from just past the
  // first match must fail. The closing line must come after it.
  const size_t start = hub.log().find("Start Smb1 Lan Sharing onoff");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(hub.log().find("Start Smb1", start + 1), std::string::npos) << hub.log();
  const size_t end = hub.log().find("END Smb1 Lan Sharing onoff");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
}

// Applying with 1313 unticked refuses with a message, keeps the dialog open and leaves the apply
// button enabled.
TEST_F(SmbLanSharing, RefusedWithoutTheTick) {
  AddContractRows();
  CSmbLanSharing dlg;
  bool open = false;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1396));
    uitest::Pump(100);
    EXPECT_TRUE(d.GetDlgItem(1396)->IsWindowEnabled());
  }, &open);
  EXPECT_TRUE(open);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please select setting to apply"}));
  // The opening line comes first; the refusal leaves no closing line.
  EXPECT_EQ(hub.log(), "Start Smb1 Lan Sharing onoff\r\n");
  // The file already on disk for kKeyA is left as it was.
  EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)), "[data]\r\nLOCAL=0\r\nForeign=keep\r\n");
  hub.dlg.m_lstClients.SetCheck(1, TRUE);  // so that every row reads as untouched
  ExpectNothingPushed();
}

// Enter on the apply button and Escape neither apply nor close. The key filter is then probed
// directly.
TEST_F(SmbLanSharing, EnterAndEscapeAreEatenMouseIsNot) {
  hub.addRow(kKeyA, kIpA);
  CSmbLanSharing dlg;
  bool open = false;
  Run(dlg, [&](CDialog& d) {
    // One PC still reads "machines".
    EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 1 machines");
    ASSERT_TRUE(uitest::Click(&d, 1313));
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1396));
    ASSERT_TRUE(uitest::PressKey(&d, VK_ESCAPE));
    uitest::Pump(100);
    EXPECT_TRUE(d.IsWindowVisible());
    auto& smb = static_cast<CSmbLanSharing&>(d);
    // PreTranslateMessage must swallow all six pairs of key down, key up or char with 13 or 27.
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
      for (WPARAM key : {WPARAM{13}, WPARAM{27}}) {
        MSG m{d.GetDlgItem(1396)->m_hWnd, message, key, 0};
        EXPECT_TRUE(smb.PreTranslateMessage(&m)) << message << " " << key;
      }
    }
    // A mouse message that carries 13 in wParam is let through, so the filter looks at the message
    // kind and not only the value. A plain 'A' key also passes.
    MSG mouse{d.GetDlgItem(1396)->m_hWnd, WM_LBUTTONDOWN, 13, 0};
    EXPECT_FALSE(smb.PreTranslateMessage(&mouse));
    MSG other{d.GetDlgItem(1396)->m_hWnd, WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(smb.PreTranslateMessage(&other));
  }, &open);
  EXPECT_TRUE(open);
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
}

TEST_F(SmbLanSharing, CloseAndSecondPressMidPushAreIgnored) {
  AddContractRows();
  std::mutex mu;
  std::condition_variable cv;
  bool holding = false, release = false;
  int pushes = 0;
  // The hook counts the push, raises holding, then blocks the worker until release is set. This
  // keeps the dialog in mid-push while the UI thread acts on it.
  CSmbLanSharing::SetApplyHookForTests([&] {
    std::unique_lock<std::mutex> hold(mu);
    ++pushes;
    holding = true;
    cv.notify_all();
    cv.wait(hold, [&] { return release; });
  });
  CSmbLanSharing dlg;
  bool applyDisabled = false, openMidPush = false, closed = false;
  INT_PTR result = Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1313));
    ASSERT_TRUE(uitest::Click(&d, 1396));
    // Waits up to 500 pumps of 10 ms for the hook to be entered. The mutex is held only to read
    // holding, so the worker is never kept waiting on the UI thread.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> hold(mu);
        if (holding) break;
      }
      uitest::Pump(10);
    }
    applyDisabled = !d.GetDlgItem(1396)->IsWindowEnabled();
    // Three ways of closing plus a second apply press, all sent while the push is held. None may
    // close the dialog or start a second push.
    uitest::CloseWindow(&d);
    d.SendMessage(WM_CLOSE);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1396, BN_CLICKED), 0);
    uitest::Pump(50);
    openMidPush = d.IsWindowVisible() && static_cast<CSmbLanSharing&>(d).IsApplying();
    {
      // release is set under the mutex before notifying, so the worker's wait predicate cannot
      // miss it.
      std::lock_guard<std::mutex> hold(mu);
      release = true;
    }
    cv.notify_all();
    closed = WaitClosed(d);
  });
  // The static hook is cleared so that later dialogs push without blocking.
  CSmbLanSharing::SetApplyHookForTests(nullptr);
  EXPECT_TRUE(applyDisabled);
  EXPECT_TRUE(openMidPush);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, IDCANCEL);
  // Only one push ran despite the second press. List 1399 was never touched, so SMB1 is written as
  // ON.
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(Value("data", "SMB1", PushHub::settingsFile(kKeyB)), "ON");
  EXPECT_EQ(Datagrams(2).size(), 2u);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

}  // namespace
