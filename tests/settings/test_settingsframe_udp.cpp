// The settings-dialog frame, run through its smallest member (the
// advertise blocker) and through a refusing dialog of the test's own:
// pre-setting, the machine-count line, Cancel, Save's push, refusals, and
// the colour and cursor handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "settings/addblock.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "ui/resload.h"
#include "ui/testing.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;
namespace uitest = corvane::ui::test;

namespace {

// Three well-formed keys; each row carries one, and PushHub maps it to that PC's settings file and
// its copy.
constexpr const char* kKeyA = "KEYAAAAAAA01";
constexpr const char* kKeyB = "KEYBBBBBBB02";
constexpr const char* kKeyC = "KEYCCCCCCC03";

// Reads one INI value, with "<missing>" as the default so an absent key can be told apart from an
// empty value; the 256-byte buffer cuts anything longer than 255 characters.
std::string Value(const char* section, const char* key, const std::string& winPath) {
  char buf[256];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, winPath.c_str());
  return buf;
}

std::string Text(CWnd* dlg, int id) {
  CString s;
  dlg->GetDlgItemText(id, s);
  return static_cast<const char*>(s);
}

// gtest builds the fixture anew for each test, so every test starts with its own agent, which
// collects the datagrams sent to it, and its own hub, whose dlg holds the client list, root the
// file tree and script the messages shown.
class Frame : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;

  // Runs dlg modally after counting the checked rows as the opener does;
  // act runs inside it. A dialog still open afterwards is cancelled.
  // Returns what DoModal returned.
  INT_PTR Run(CDialog& dlg, const std::function<void(CDialog&)>& act) {
    // The checked rows are counted just before DoModal, so the rows a test has just added are the
    // ones the dialog sees.
    hub.dlg.UpdateCheckedCount();
    bool ran = false;
    // The hook fires once the dialog is up; ran records that it fired, since a dialog that failed
    // to open would otherwise pass silently.
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      // act may already have closed the dialog with OK or Cancel; it is cancelled only if still
      // shown, so DoModal always returns.
      if (dlg.IsWindow() && dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
    });
    INT_PTR result = dlg.DoModal();
    // Cleared so a later DoModal is not caught by this lambda, which captures locals of this call.
    uitest::OnNextModal(nullptr);
    EXPECT_TRUE(ran);
    return result;
  }

  // Runs dlg and clicks the controls ids in order, as the user does.
  INT_PTR Clicks(CDialog& dlg, std::vector<int> ids) {
    return Run(dlg, [&](CDialog& d) {
      // An ASSERT inside the lambda only leaves the lambda, so a failed click skips the remaining
      // clicks and Run's cleanup then cancels the dialog.
      for (int id : ids) ASSERT_TRUE(uitest::Click(&d, id)) << id;
    });
  }

  // No file of the push exists and no row lost its check mark.
  void ExpectNothingPushed(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(key))) << key;
      EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(key))) << key;
    }
    EXPECT_FALSE(hub.root.exists(PushHub::stampIni()));
    // Every row of the client list must still be checked.
    for (int row = 0; row < hub.dlg.m_lstClients.GetItemCount(); ++row)
      EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(row)) << row;
    EXPECT_TRUE(Datagrams(0).empty());
  }

  // Datagrams that reached the agent, after a pause long enough for strays.
  std::vector<corvane::test::AgentDatagram> Datagrams(size_t expected) {
    // Waits up to 3 s for the expected count, then 300 ms more for one extra, so a stray datagram
    // shows up in the returned list.
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    return agent.datagrams();
  }
};

// ---- pre-set and the machine-count line

TEST_F(Frame, OnePcPresetsFromItsCopy) {
  // what the console's copy holds (nullptr: no copy), the radio checked
  const struct {
    const char* copy;
    bool enable;
  } cases[] = {
      {nullptr, true},
      {"[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n", true},
      {"[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n", false},
      {"[ADD_BLOCK]\r\nBLOCK_STATUS=2\r\n", false},
      {"[ADD_BLOCK]\r\nBLOCK_STATUS=abc\r\n", false},
      {"[ADD_BLOCK]\r\nOther=0\r\n", true},  // section without the key
  };
  // Only the checked row's copy decides: a missing copy or a missing key checks Enable, as does
  // BLOCK_STATUS=1, while 0, 2 and "abc" all check Disable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    // Rows are rebuilt for each case, with the unchecked row first so the checked PC is not row 0.
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kKeyB, "127.0.3.1", false);
    hub.addRow(kKeyA, "127.0.3.2", true);
    std::string copy = PushHub::lastSettingsFile(kKeyA);
    // A copy left by the previous case is removed, so nullptr really means there is no copy.
    if (c.copy) hub.root.writeFile(copy, c.copy);
    else if (hub.root.exists(copy)) std::remove(hub.root.hostPath(copy).c_str());
    // The unchecked row's copy says otherwise: only the checked one counts.
    hub.root.writeFile(PushHub::lastSettingsFile(kKeyB), c.enable ? "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n"
                                                                 : "[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n");
    CAddURLBlocker dlg;
    Run(dlg, [&](CDialog& d) {
      // With one checked PC the call returns true even when there is no copy.
      EXPECT_TRUE(dlg.PresetFromCopy());
      EXPECT_EQ(d.IsDlgButtonChecked(1201), c.enable ? 1u : 0u);
      EXPECT_EQ(d.IsDlgButtonChecked(1202), c.enable ? 0u : 1u);
      EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 1 machine");
    });
  }
}

// With two checked PCs the copies are not read: the call returns false and Enable stays checked,
// although both copies say 0.
TEST_F(Frame, TwoPcsNeverReadTheCopy) {
  hub.addRow(kKeyA, "127.0.3.1");
  hub.addRow(kKeyB, "127.0.3.2");
  for (const char* key : {kKeyA, kKeyB})
    hub.root.writeFile(PushHub::lastSettingsFile(key), "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n");
  CAddURLBlocker dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_FALSE(dlg.PresetFromCopy());
    EXPECT_EQ(d.IsDlgButtonChecked(1201), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(1202), 0u);
  });
}

TEST_F(Frame, CountLineWording) {
  const struct {
    int checked;
    const char* line;
  } cases[] = {
      {1, "Settings will be applied to 1 machine"},
      {2, "Settings will be applied to 2 machines"},
      {57, "Settings will be applied to 57 machines"},
  };
  for (const auto& c : cases) {
    hub.dlg.m_lstClients.DeleteAllItems();
    for (int i = 0; i < c.checked; ++i) {
      char key[16];
      // "KEY" plus nine digits makes twelve characters, the same length as the fixed keys.
      snprintf(key, sizeof key, "KEY%09d", i);
      hub.addRow(key, "127.0.4." + std::to_string(i + 1));
    }
    // The unchecked row must not be counted.
    hub.addRow("KEYUNCHECKED", "127.0.4.200", false);
    CAddURLBlocker dlg;
    Run(dlg, [&](CDialog& d) { EXPECT_EQ(Text(&d, 1045), c.line); });
  }
}

// A key that names no usable file falls back to the defaults, as two PCs do.
TEST_F(Frame, UnusableKeyInTheCheckedRowGivesTheDefaults) {
  hub.addRow("..\\x", "127.0.3.1");
  CAddURLBlocker dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_FALSE(dlg.PresetFromCopy());
    EXPECT_EQ(d.IsDlgButtonChecked(1201), 1u);
  });
}

// The dialog's own small icon, its title, and the hidden switch of its
// template that does nothing when clicked.
TEST_F(Frame, AdvertiseBlockerLooksAsItsTemplateSays) {
  hub.addRow(kKeyA, "127.0.3.1");
  CAddURLBlocker dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_NE(d.GetIcon(FALSE), nullptr);
    CString title;
    d.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Advertise Blocker :");
    // 1203 exists in the template but is shown neither visible nor enabled.
    CWnd* hidden = d.GetDlgItem(1203);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsWindowVisible());
    EXPECT_FALSE(hidden->IsWindowEnabled());
    const struct {
      int id;
      const char* text;
    } texts[] = {{1156, "Advertise Blocker Setting"},
                 {1204, "Blocks the advertise rendered in the web pages"},
                 {1201, "Enable Protection"},
                 {1202, "Disable Protection"},
                 {1203, "Advertise Blocker Setting"}};
    for (const auto& t : texts) EXPECT_EQ(Text(&d, t.id), t.text) << t.id;
  });
}

// ---- Cancel and Save

TEST_F(Frame, CancelWritesAndSendsNothing) {
  hub.addRow(kKeyA, "127.0.5.1");
  hub.addRow(kKeyB, "127.0.5.2");
  CAddURLBlocker dlg;
  // Disable is clicked and then Cancel, so a changed choice must still write nothing.
  EXPECT_EQ(Clicks(dlg, {1202, IDCANCEL}), IDCANCEL);
  ExpectNothingPushed({kKeyA, kKeyB});
  // Row 0 keeps image 2, which Save would have reset to 0, and no message is shown.
  EXPECT_EQ(hub.image(0), 2);
  EXPECT_TRUE(hub.script.entries().empty());
}

TEST_F(Frame, SaveWritesEveryCheckedPcOnceAndNotifiesEach) {
  // B starts with a settings file holding LOCAL=0; A has none.
  hub.root.writeFile(PushHub::settingsFile(kKeyB), "[data]\r\nLOCAL=0\r\n");
  hub.addRow(kKeyA, "127.0.6.1");
  // The unchecked PC sits between the two checked ones, so the save loop must pass over it.
  hub.addRow(kKeyC, "127.0.6.3", false);
  hub.addRow(kKeyB, "127.0.6.2");
  CAddURLBlocker dlg;
  EXPECT_EQ(Clicks(dlg, {1202, IDOK}), IDOK);

  // One stamp, in the form YYYY-MM-DD HH:MM:SS, is read from A and must be the same in every file
  // and in the stamp INI.
  const std::string stamp = Value("data", "LastSettingTime", PushHub::settingsFile(kKeyA));
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << stamp;
  // key, LOCAL written
  const struct {
    const char* key;
    const char* local;
  } pushed[] = {{kKeyA, "1"}, {kKeyB, "2"}};
  for (const auto& p : pushed) {
    SCOPED_TRACE(p.key);
    const std::string file = PushHub::settingsFile(p.key), copy = PushHub::lastSettingsFile(p.key);
    EXPECT_EQ(Value("data", "AddBlock", file), "0");
    // A's new file gets LOCAL=1; B's file, which held LOCAL=0, gets 2.
    EXPECT_EQ(Value("data", "LOCAL", file), p.local);
    EXPECT_EQ(Value("data", "LastSettingTime", file), stamp);
    EXPECT_EQ(Value("ADD_BLOCK", "BLOCK_STATUS", copy), "0");
    EXPECT_EQ(Value("data", "LastSettingTime", copy), stamp);
    EXPECT_EQ(Value("downloaded-files", p.key, PushHub::stampIni()), stamp);
  }
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyC)));

  // Each checked PC gets one "GSUI" datagram; arrival order is not fixed, so the addresses are
  // sorted.
  auto got = Datagrams(2);
  ASSERT_EQ(got.size(), 2u);
  std::vector<std::string> to;
  for (const auto& d : got) {
    EXPECT_EQ(d.bytes, "GSUI");
    to.push_back(d.to);
  }
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.6.1", "127.0.6.2"}));

  CListCtrl& list = hub.dlg.m_lstClients;
  // Rows 0 and 2 are A and B: unchecked, image 0 and column 22 set to "0".
  for (int row : {0, 2}) {
    EXPECT_FALSE(list.GetCheck(row));
    EXPECT_EQ(hub.image(row), 0);
    EXPECT_STREQ(list.GetItemText(row, 22), "0");
  }
  // The unchecked row is left alone.
  EXPECT_EQ(hub.image(1), 2);
  EXPECT_STREQ(list.GetItemText(1, 22), "2");
  // One message for the whole save, not one per PC.
  EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 5, 1, "Settings will apply shortly", 1}}));
  EXPECT_NE(hub.log().find("Add Blocker Settings"), std::string::npos);
}

TEST_F(Frame, SaveWithEnableWritesOne) {
  // The copy says 0 beforehand, so a 1 in both files can only come from the Enable click.
  hub.root.writeFile(PushHub::lastSettingsFile(kKeyA), "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n");
  hub.addRow(kKeyA, "127.0.6.1");
  CAddURLBlocker dlg;
  Clicks(dlg, {1201, IDOK});
  EXPECT_EQ(Value("data", "AddBlock", PushHub::settingsFile(kKeyA)), "1");
  EXPECT_EQ(Value("ADD_BLOCK", "BLOCK_STATUS", PushHub::lastSettingsFile(kKeyA)), "1");
  EXPECT_EQ(Datagrams(1).size(), 1u);
}

// ---- the refusable shape

// A dialog of the frame with a validation the test controls; its per-PC
// step records the order of rows and whether the row was still checked.
class CRefusingDialog : public CSettingsFrame {
 public:
  // Refusable: Save runs ValidateSettings first and, if it refuses, writes to no PC.
  CRefusingDialog() : CSettingsFrame(220, 0, "Refusing Settings", SaveShape::Refusable) {}
  bool accept = false;
  int validations = 0;
  std::vector<std::pair<int, bool>> written;  // row, still checked when written

 protected:
  void PresetFromMirror(const char*) override {}
  void PresetDefaults() override {}
  BOOL ValidateSettings() override {
    ++validations;
    if (accept) return TRUE;
    // The message goes through the main dialog's m_pfnSetMessageBox and so lands in hub.script.
    g_pMainDlg->m_pfnSetMessageBox(1, 1, "Please select atleast one setting to apply");
    GetDlgItem(1201)->SetFocus();
    return FALSE;
  }
  void WriteSettings(CSettingsContext& ctx) override {
    // Records whether the row was still checked at the moment its settings were written.
    written.emplace_back(ctx.Row(), g_pMainDlg->m_lstClients.GetCheck(ctx.Row()) != FALSE);
    ctx.WriteSetting("data", "Refusing", "1");
  }
  // Empty lists: no control of this dialog is coloured or given the hand cursor.
  std::span<const int> ColourControls() const override { return {}; }
  std::span<const int> CursorControls() const override { return {}; }
};

TEST_F(Frame, RefusalLeavesEveryPcUntouchedAndTheDialogOpen) {
  hub.addRow(kKeyA, "127.0.7.1");
  hub.addRow(kKeyB, "127.0.7.2");
  CRefusingDialog dlg;
  bool openAfterRefusal = false;
  INT_PTR result = Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, IDOK));
    // Taken inside act, because once Run returns the dialog is closed either way.
    openAfterRefusal = d.IsWindow() && d.IsWindowVisible();
  });
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(result, IDCANCEL);  // closed by the test afterwards
  EXPECT_EQ(dlg.validations, 1);
  EXPECT_TRUE(dlg.written.empty());
  ExpectNothingPushed({kKeyA, kKeyB});
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please select atleast one setting to apply"}));
}

TEST_F(Frame, AcceptedRefusableDialogWritesBeforeTheRowReset) {
  hub.addRow(kKeyA, "127.0.7.1");
  hub.addRow(kKeyB, "127.0.7.2");
  CRefusingDialog dlg;
  dlg.accept = true;
  EXPECT_EQ(Clicks(dlg, {IDOK}), IDOK);
  EXPECT_EQ(dlg.validations, 1);  // once for all PCs
  // Each row was still checked when it was written, and both are unchecked once Save is done.
  EXPECT_EQ(dlg.written, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}}));
  EXPECT_FALSE(hub.dlg.m_lstClients.GetCheck(0));
  EXPECT_FALSE(hub.dlg.m_lstClients.GetCheck(1));
  EXPECT_EQ(Value("data", "Refusing", PushHub::settingsFile(kKeyB)), "1");
  EXPECT_EQ(Datagrams(2).size(), 2u);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

// ---- colour and cursor handlers

TEST_F(Frame, ColourAndCursorFollowTheDialogsLists) {
  // The frame's handlers hand out the main dialog's brush and cursor, so both are set there first.
  hub.dlg.m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  hub.dlg.m_hHandCursor = corvane::ui::LoadCursorById(129);
  hub.addRow(kKeyA, "127.0.8.1");
  CAddURLBlocker dlg;
  Run(dlg, [&](CDialog& d) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // control (0: the dialog), colour request, white brush expected,
    // text colour expected (CLR_INVALID: left alone)
    const struct {
      int id;
      UINT request;
      bool white;
      COLORREF text;
    } cases[] = {
        {1045, CTLCOLOR_STATIC, true, 0x008000}, {1204, CTLCOLOR_STATIC, true, CLR_INVALID},
        {1156, CTLCOLOR_STATIC, true, CLR_INVALID}, {1201, CTLCOLOR_STATIC, true, CLR_INVALID},
        {IDOK, CTLCOLOR_BTN, false, CLR_INVALID},   {0, CTLCOLOR_DLG, true, CLR_INVALID},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      // Reset before each case, so a text colour the handler left alone reads back as 0x123456.
      dc.SetTextColor(0x123456);
      dc.SetBkColor(0x654321);
      // Id 0 stands for the dialog itself.
      CWnd* wnd = c.id ? d.GetDlgItem(c.id) : &d;
      ASSERT_NE(wnd, nullptr);
      HBRUSH brush = d.OnCtlColor(&dc, wnd, c.request);
      EXPECT_EQ(brush == hub.dlg.m_hbrWhite, c.white);
      EXPECT_EQ(dc.GetTextColor(), c.text == CLR_INVALID ? 0x123456u : c.text);
      // The white background is only checked for child controls that get the white brush.
      if (c.white && c.id) {
        EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
      }
    }
    // The buttons and radios, the hidden 1203 included, take the cursor; the static texts do not.
    for (int id : {IDOK, IDCANCEL, 1201, 1202, 1203}) EXPECT_TRUE(d.OnSetCursor(d.GetDlgItem(id), HTCLIENT, 0)) << id;
    for (int id : {1045, 1156, 1204}) EXPECT_FALSE(d.OnSetCursor(d.GetDlgItem(id), HTCLIENT, 0)) << id;
  });
}

// ---- options of the frame

// A dialog of the frame whose options, skipped PC and text colours the
// test sets; it writes one key per PC.
class COptionsDialog : public CSettingsFrame {
 public:
  // Passes 1045 as the count-line control and the options under test.
  COptionsDialog(SaveShape shape, FrameOptions options)
      : CSettingsFrame(220, 0, "Options Settings", shape, nullptr, 1045, options) {}
  std::string skipKey;

 protected:
  void PresetFromMirror(const char*) override {}
  void PresetDefaults() override {}
  void WriteSettings(CSettingsContext& ctx) override {
    // The PC named by skipKey is skipped before anything is written for it.
    if (ctx.KeyNo() == skipKey) {
      ctx.SkipPc();
      return;
    }
    ctx.WriteSetting("data", "Own", "1");
    // WriteMirror goes to the PC's copy, under [OWN].
    ctx.WriteMirror("OWN", "Own", "1");
  }
  std::span<const int> ColourControls() const override { return kWhite; }
  std::span<const int> CursorControls() const override { return {}; }
  std::span<const ControlTextColour> ColouredTextControls() const override { return kBlue; }

 private:
  static constexpr int kWhite[] = {1156};
  static constexpr ControlTextColour kBlue[] = {{1204, 0xFF0000}};
};

// Both files of A are removed each round, so each run starts from nothing and writes LOCAL=1.
TEST_F(Frame, StampsGoBeforeOrAfterTheDialogsKeys) {
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "stamps first" : "keys first");
    hub.dlg.m_lstClients.DeleteAllItems();
    for (const char* key : {kKeyA}) {
      std::remove(hub.root.hostPath(PushHub::settingsFile(key)).c_str());
      std::remove(hub.root.hostPath(PushHub::lastSettingsFile(key)).c_str());
    }
    hub.addRow(kKeyA, "127.0.9.1");
    FrameOptions options;
    options.stampsFirst = first;
    COptionsDialog dlg(SaveShape::NoValidation, options);
    Clicks(dlg, {IDOK});
    const std::string stamp = Value("data", "LastSettingTime", PushHub::settingsFile(kKeyA));
    const std::string stamps = "LOCAL=1\r\nLastSettingTime=" + stamp + "\r\n";
    // With stampsFirst, LOCAL and LastSettingTime come before Own in [data]; otherwise they follow
    // it.
    EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)),
              first ? "[data]\r\n" + stamps + "Own=1\r\n" : "[data]\r\nOwn=1\r\n" + stamps);
    const std::string mirrorStamp = "[data]\r\nLastSettingTime=" + stamp + "\r\n";
    // The copy gets only LastSettingTime under [data], placed before or after [OWN] in the same
    // way.
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyA)),
              first ? mirrorStamp + "[OWN]\r\nOwn=1\r\n" : "[OWN]\r\nOwn=1\r\n" + mirrorStamp);
  }
  // The agent keeps datagrams from both rounds, one per round.
  EXPECT_EQ(Datagrams(2).size(), 2u);
}

TEST_F(Frame, ClosingMessageWhenNoPcWasHandled) {
  // closing only when handled, message expected
  for (bool onlyWhenHandled : {false, true}) {
    SCOPED_TRACE(onlyWhenHandled);
    hub.script.clear();
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow("..\\bad", "127.0.9.2");  // a key that names no file: never handled
    FrameOptions options;
    options.closingOnlyWhenHandled = onlyWhenHandled;
    COptionsDialog dlg(SaveShape::NoValidation, options);
    EXPECT_EQ(Clicks(dlg, {IDOK}), IDOK);
    // With closingOnlyWhenHandled off the closing message is shown even though no PC was handled;
    // with it on, nothing is shown.
    EXPECT_EQ(hub.script.texts().empty(), onlyWhenHandled);
  }
}

TEST_F(Frame, SkippedPcKeepsItsRowAndGetsNothing) {
  hub.addRow(kKeyA, "127.0.9.1");
  hub.addRow(kKeyB, "127.0.9.2");
  hub.addRow(kKeyC, "127.0.9.3");
  // Refusable with this dialog's default validation, which lets Save go on.
  COptionsDialog dlg(SaveShape::Refusable, {});
  dlg.skipKey = kKeyB;
  EXPECT_EQ(Clicks(dlg, {IDOK}), IDOK);
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyB)));
  EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(kKeyB)));
  // No stamp is recorded for the skipped PC either.
  EXPECT_EQ(Value("downloaded-files", kKeyB, PushHub::stampIni()), "<missing>");
  EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(1));
  EXPECT_EQ(hub.image(1), 2);
  // The loop went on past it.
  EXPECT_EQ(Value("data", "Own", PushHub::settingsFile(kKeyC)), "1");
  EXPECT_FALSE(hub.dlg.m_lstClients.GetCheck(2));
  auto got = Datagrams(2);
  std::vector<std::string> to;
  for (const auto& d : got) to.push_back(d.to);
  // Not sorted: the datagrams are expected in row order, without B.
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.9.1", "127.0.9.3"}));
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

TEST_F(Frame, CountLineForAnyCount) {
  for (int checked : {1, 2, 5}) {
    hub.dlg.m_lstClients.DeleteAllItems();
    for (int i = 0; i < checked; ++i) hub.addRow("KEY00000000" + std::to_string(i), "127.0.10." + std::to_string(i + 1));
    FrameOptions options;
    options.countLineAnyCount = true;
    COptionsDialog dlg(SaveShape::NoValidation, options);
    Run(dlg, [&](CDialog& d) {
      // With countLineAnyCount the wording is "machine(s)" for every count, 1 included.
      EXPECT_EQ(Text(&d, 1045), "Settings will be applied to " + std::to_string(checked) + " machine(s)");
    });
  }
}

TEST_F(Frame, ControlWithItsOwnTextColour) {
  hub.dlg.m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  hub.addRow(kKeyA, "127.0.8.1");
  COptionsDialog dlg(SaveShape::NoValidation, {});
  Run(dlg, [&](CDialog& d) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // id, text colour expected (CLR_INVALID: left alone)
    const struct {
      int id;
      COLORREF text;
    } cases[] = {{1204, 0xFF0000}, {1156, CLR_INVALID}, {1045, 0x008000}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      dc.SetTextColor(0x123456);
      dc.SetBkColor(0x654321);
      // All three get the white brush and a white background, though only 1156 is in
      // ColourControls; 1204 takes its own text colour and 1045, the count line, still gets
      // 0x008000.
      EXPECT_EQ(d.OnCtlColor(&dc, d.GetDlgItem(c.id), CTLCOLOR_STATIC), hub.dlg.m_hbrWhite);
      EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
      EXPECT_EQ(dc.GetTextColor(), c.text == CLR_INVALID ? 0x123456u : c.text);
    }
  });
}

}  // namespace
