// Console password: the scramble, the set-password dialog's two cases, the
// prompt, the flag and the openers around them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/consolepwd.h"
#include "mainwindow/openers.h"
#include "platform/registry.h"
#include "tests/support/fleet.h"
#include "ui/testing.h"

using corvane::test::ClientListDialog;
namespace uitest = corvane::ui::test;

namespace {

// One message box the code under test raised, with the kind and text passed to the hook. The
// defaulted == lets whole vectors of boxes be compared in a single EXPECT_EQ.
struct Box {
  int kind;
  std::string text;
  bool operator==(const Box&) const = default;
};
// Every box recorded since SetUp or the last clear. Tests clear it before each case, so a
// comparison sees only that case's boxes.
std::vector<Box> g_boxes;
// Installed in SetUp as the dialog's message-box function, so boxes are recorded rather than
// shown. It ignores its second argument and always returns 1.
int RecordBox(int kind, int, const char* text) {
  g_boxes.push_back({kind, text});
  return 1;
}

// Creates the console password key if needed and writes the bytes exactly as given. The caller
// chooses whether a terminator is included, for example "Y" with size 2. A failed ASSERT returns
// only from this helper.
void SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

// Raw value and its type; "" and 0 when missing.
std::string RawValue(const char* name, DWORD* type = nullptr) {
  // A value over 256 bytes fails the query and leaves out empty, so it reads as "".
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char buf[256];
  DWORD size = sizeof buf, t = 0;
  std::string out;
  // assign keeps every byte, zeros included, so scrambled data compares exactly.
  if (RegQueryValueExA(key, name, nullptr, &t, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS)
    out.assign(buf, size);
  // The registry layer hands REG_SZ data back terminated.
  if (t == REG_SZ && !out.empty() && out.back() == '\0') out.pop_back();
  // t stays 0 when the value is missing. When the key cannot be opened, the early return leaves
  // *type untouched, which is why callers start it at 0.
  if (type) *type = t;
  RegCloseKey(key);
  return out;
}

// Writes a password the way a saved one is kept: scrambled in place, stored as REG_SZ with exactly
// its byte count and no terminator, plus the two-byte flag, such as "Y" and its terminator.
void StorePassword(const std::string& clear, const char* flag) {
  std::string s = clear;
  ScramblePassword(s.data(), s.size());
  SetValue("TQPass", REG_SZ, s.data(), static_cast<DWORD>(s.size()));
  SetValue("CheckTQPass", REG_SZ, flag, 2);
}

class ConsolePassword : public ::testing::Test {
 protected:
  // Boxes raised by the dialogs in these tests are expected to arrive through this hook on
  // env.dlg().
  void SetUp() override {
    g_boxes.clear();
    env.dlg().m_pfnSetMessageBox = RecordBox;
  }
  // Runs a dialog modally; act works on it while it is up, and whatever is
  // still open afterwards is cancelled.
  template <class Dialog>
  INT_PTR Run(Dialog& dlg, const std::function<void(CWnd*)>& act) {
    // The callback must be registered before DoModal, because it runs once the next modal dialog
    // is up. If act leaves the dialog visible, it is cancelled and stillOpen is set. That is how a
    // test tells an OK that closed the dialog from one refused by a check.
    uitest::OnNextModal([&](CWnd* w) {
      act(w);
      if (dlg.IsWindow() && dlg.IsWindowVisible()) {
        stillOpen = true;
        dlg.EndDialog(IDCANCEL);
      }
    });
    // Reset before DoModal, since the callback sets it during DoModal.
    stillOpen = false;
    return dlg.DoModal();
  }
  // Fills both fields, sets the checkbox, presses OK, and then reads both edits back to show which
  // fields a failed check cleared. The result is IDOK when the dialog closed itself and IDCANCEL
  // when it had to be cancelled.
  INT_PTR Save(const char* password, const char* confirm, bool dontAsk) {
    CSetPassword dlg;
    return Run(dlg, [&](CWnd* w) {
      uitest::TypeText(w, 1090, password);
      uitest::TypeText(w, 1142, confirm);
      // A click toggles the box, so it is clicked only when its state differs from dontAsk.
      if (dontAsk != (w->IsDlgButtonChecked(1143) == BST_CHECKED)) uitest::Click(w, 1143);
      uitest::Click(w, IDOK);
      edits = {EditText(w, 1090), EditText(w, 1142)};
    });
  }
  static std::string EditText(CWnd* w, int id) {
    CString s;
    w->GetDlgItemText(id, s);
    return s.GetString();
  }
  ClientListDialog env;
  bool stillOpen = false;
  std::vector<std::string> edits;
};

// Scrambling twice restores the text, so the same call both stores and reads.
TEST(PasswordScramble, KnownKeyAndNoAcceptedByteBecomesZero) {
  // A changed key locks out every console that has a password.
  std::string s = "Secret#2026xyzQW!";
  ScramblePassword(s.data(), s.size());
  EXPECT_EQ(s, "\x40\x62\x79\x77\x74\x6A\x21\x3E\x29\x39\x20\x7C\x64\x73\x45\x58\x32");
  ScramblePassword(s.data(), s.size());
  EXPECT_EQ(s, "Secret#2026xyzQW!");

  // Every byte the edits would accept, at each of the first 16 positions, must scramble to a
  // non-zero byte. A zero would cut the stored password short, as the zero-byte test below shows.
  for (int pos = 0; pos < 16; ++pos)
    for (int b = 1; b < 256; ++b) {
      // pos + 1 copies of 'a' with the test byte last, so the byte sits at pos.
      std::string one(static_cast<size_t>(pos) + 1, 'a');
      one[static_cast<size_t>(pos)] = static_cast<char>(b);
      if (WithoutControlCharacters(one).size() != one.size()) continue;  // refused at the edit
      ScramblePassword(one.data(), one.size());
      EXPECT_NE(one[static_cast<size_t>(pos)], '\0') << "byte " << b << " at " << pos;
    }
  // Bytes 0x01, 0x1F and 0x7F, tab, CR and LF are all dropped.
  EXPECT_EQ(WithoutControlCharacters("ab\x01" "c\x1F\x7F" "d\te\r\n"), "abcde");
}

// Each refused case expects exactly one box, the dialog still open and nothing stored. Both edits
// are cleared except when only the confirmation is missing, where the password is kept.
TEST_F(ConsolePassword, FirstPasswordIsCheckedThenStoredByItsLength) {
  struct Case {
    const char* password;
    const char* confirm;
    Box box;
    std::vector<std::string> edits;
  } const cases[] = {
      {"", "", {1, "Please enter password"}, {"", ""}},
      {"abc12", "abc12", {1, "Password should not be less than 6 characters"}, {"", ""}},
      {"abcdefghijklmnopq", "abcdefghijklmnopq", {1, "Password should not be more than 16 characters"}, {"", ""}},
      // Characters count, not bytes: five letters in ten bytes.
      {"\xC3\xA4\xC3\xB6\xC3\xBC" "ab", "\xC3\xA4\xC3\xB6\xC3\xBC" "ab",
       {1, "Password should not be less than 6 characters"}, {"", ""}},
      {"abcdef", "", {1, "Re-enter password"}, {"abcdef", ""}},
      {"abcdef", "abcdeF", {3, "Password doesn't match"}, {"", ""}},
  };
  for (const Case& c : cases) {
    g_boxes.clear();
    EXPECT_EQ(Save(c.password, c.confirm, false), IDCANCEL) << c.password;
    EXPECT_TRUE(stillOpen) << c.password;
    EXPECT_EQ(g_boxes, std::vector<Box>{c.box}) << c.password;
    EXPECT_EQ(edits, c.edits) << c.password;
    EXPECT_EQ(RawValue("TQPass"), "");
  }

  g_boxes.clear();
  // dontAsk true stores the flag "N", so ConsolePasswordAsked is false afterwards.
  EXPECT_EQ(Save("Secret#2026", "Secret#2026", true), IDOK);
  EXPECT_EQ(g_boxes, (std::vector<Box>{{11, "Password saved successfully"}}));
  DWORD type = 0;
  std::string expect = "Secret#2026";
  ScramblePassword(expect.data(), expect.size());
  // The stored bytes are the scrambled clear text, with type REG_SZ.
  EXPECT_EQ(RawValue("TQPass", &type), expect);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RawValue("CheckTQPass"), "N");
  EXPECT_FALSE(ConsolePasswordAsked());
  std::string clear;
  ASSERT_TRUE(ReadConsolePassword(&clear));
  EXPECT_EQ(clear, "Secret#2026");
}

// The registry keeps bytes after a zero; the password ends at the first.
TEST_F(ConsolePassword, StoredPasswordEndsAtItsFirstZeroByte) {
  // The junk after the zero byte is ignored, and only the scrambled bytes before it are
  // unscrambled.
  std::string s = "Secret#2026";
  ScramblePassword(s.data(), s.size());
  s += std::string("\0junk", 5);
  SetValue("TQPass", REG_SZ, s.data(), static_cast<DWORD>(s.size()));
  std::string clear;
  ASSERT_TRUE(ReadConsolePassword(&clear));
  EXPECT_EQ(clear, "Secret#2026");
}

// The 16-character limit counts characters through PasswordCharacters. Sixteen two-byte letters
// therefore pass, and all 32 bytes are scrambled and stored.
TEST_F(ConsolePassword, SixteenWideCharactersAreStoredAsTheirBytes) {
  std::string wide;
  for (int i = 0; i < 16; ++i) wide += "\xC3\xA4";  // 16 characters, 32 bytes
  EXPECT_EQ(Save(wide.c_str(), wide.c_str(), false), IDOK);
  EXPECT_EQ(g_boxes, (std::vector<Box>{{11, "Password saved successfully"}}));
  std::string expect = wide;
  ScramblePassword(expect.data(), expect.size());
  EXPECT_EQ(RawValue("TQPass"), expect);
  std::string clear;
  ASSERT_TRUE(ReadConsolePassword(&clear));
  EXPECT_EQ(clear, wide);
  EXPECT_EQ(PasswordCharacters(wide.c_str()), 16u);
}

// With a password already stored, empty fields raise no box. Only the flag changes, to "Y" here
// because dontAsk is false, and the stored bytes are left as they were.
TEST_F(ConsolePassword, StoredPasswordEmptyFieldSwitchesOnlyTheFlag) {
  StorePassword("oldpass1", "N");
  const std::string before = RawValue("TQPass");
  EXPECT_EQ(Save("", "", false), IDOK);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(RawValue("TQPass"), before);
  EXPECT_EQ(RawValue("CheckTQPass"), "Y");

  // The length limits still apply. An empty confirmation now gives the mismatch box, kind 3,
  // rather than the "Re-enter password" box a first password gets.
  EXPECT_EQ(Save("abcdefghijklmnopq", "abcdefghijklmnopq", false), IDCANCEL);
  EXPECT_EQ(g_boxes.back(), (Box{1, "Password should not be more than 16 characters"}));
  EXPECT_EQ(Save("newpass1", "", false), IDCANCEL);  // an empty confirmation does not match
  EXPECT_EQ(g_boxes.back(), (Box{3, "Password doesn't match"}));
  EXPECT_EQ(RawValue("TQPass"), before);

  EXPECT_EQ(Save("newpass1", "newpass1", false), IDOK);
  EXPECT_EQ(g_boxes.back(), (Box{11, "Password saved successfully"}));
  std::string clear;
  ASSERT_TRUE(ReadConsolePassword(&clear));
  EXPECT_EQ(clear, "newpass1");
}

// The edits filter control bytes as they are typed, so none survive into the fields.
TEST_F(ConsolePassword, ControlCharactersNeverReachTheEdits) {
  CSetPassword dlg;
  Run(dlg, [&](CWnd* w) {
    uitest::TypeText(w, 1090, "abc\x01" "def\x1F");
    uitest::TypeText(w, 1142, "\x7Fxyz");
    edits = {EditText(w, 1090), EditText(w, 1142)};
  });
  EXPECT_EQ(edits, (std::vector<std::string>{"abcdef", "xyz"}));
}

// Swapping registry.txt for a directory makes the registry calls fail. The dialog must show
// exactly one "could not be saved" box and must not close with IDOK.
TEST_F(ConsolePassword, FailedWriteIsSaidAndNotCalledSaved) {
  // A registry that cannot be read fails every call.
  std::filesystem::create_directories(env.machine().root() + "/registry.txt.blocked");
  std::filesystem::rename(env.machine().root() + "/registry.txt", env.machine().root() + "/registry.txt.saved");
  std::filesystem::rename(env.machine().root() + "/registry.txt.blocked", env.machine().root() + "/registry.txt");
  EXPECT_EQ(Save("Secret#2026", "Secret#2026", false), IDCANCEL);
  // The original file is restored before the expectation, so later code finds a working registry
  // even if the check fails.
  std::filesystem::remove(env.machine().root() + "/registry.txt");
  std::filesystem::rename(env.machine().root() + "/registry.txt.saved", env.machine().root() + "/registry.txt");
  EXPECT_EQ(g_boxes, (std::vector<Box>{{3, "Password could not be saved"}}));
}

// One character short, one extra and a change of case are each refused. Each gives an "Invalid
// password" box and an emptied edit, with the dialog left open. Only the exact text closes it with
// IDOK.
TEST_F(ConsolePassword, PromptTakesOnlyTheWholePassword) {
  StorePassword("Secret#2026", "Y");
  CValidatePass prompt;
  const INT_PTR rc = Run(prompt, [&](CWnd* w) {
    for (const char* wrong : {"Secret#202", "Secret#20266", "secret#2026"}) {
      uitest::TypeText(w, 1145, wrong);
      uitest::Click(w, IDOK);
      EXPECT_EQ(EditText(w, 1145), "") << wrong;
    }
    uitest::TypeText(w, 1145, "Secret#2026");
    uitest::Click(w, IDOK);
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_EQ(g_boxes, std::vector<Box>(3, Box{3, "Invalid password"}));
}

// Only a REG_SZ reading "Y" or "y" asks. "N", "Yes", a DWORD 1 and a missing value do not, and the
// sizes include the terminator.
TEST_F(ConsolePassword, FlagAsksOnlyForYInAnyCase) {
  const DWORD one = 1;
  struct Case {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
    bool asked;
  } const cases[] = {
      {"Y", REG_SZ, "Y", 2, true},      {"y", REG_SZ, "y", 2, true},     {"N", REG_SZ, "N", 2, false},
      {"Yes", REG_SZ, "Yes", 4, false}, {"dword", REG_DWORD, &one, 4, false},
  };
  EXPECT_FALSE(ConsolePasswordAsked());  // missing
  for (const Case& c : cases) {
    SetValue("CheckTQPass", c.type, c.data, c.size);
    EXPECT_EQ(bool(ConsolePasswordAsked()), c.asked) << c.name;
  }
}

TEST_F(ConsolePassword, CancelledPromptOpensNothingAndStopsTheStart) {
  StorePassword("Secret#2026", "y");
  std::vector<UINT> ran;
  // Arms a one-shot hook that records the template id of the next modal dialog and cancels it.
  auto cancelNext = [&] {
    uitest::OnNextModal([&](CWnd* w) {
      auto* d = static_cast<CDialog*>(w);
      ran.push_back(d->GetTemplateId());
      d->EndDialog(IDCANCEL);
    });
  };
  cancelNext();
  // With the flag "y" and a password stored, the start opens dialog 209 only. Cancelling it stops
  // the start, so nothing else opens.
  RunConsolePasswordDialogs();
  // Clears the hook in case no dialog used it.
  uitest::OnNextModal(nullptr);
  EXPECT_EQ(ran, std::vector<UINT>{209});

  cancelNext();
  // Cancelling the prompt makes CheckConsolePassword return false.
  EXPECT_FALSE(env.dlg().CheckConsolePassword());
  uitest::OnNextModal(nullptr);

  // Without the flag: no prompt at start, and "P" goes straight to the set dialog.
  SetValue("CheckTQPass", REG_SZ, "N", 2);
  ran.clear();
  // No hook is armed here, so with the flag "N" this must return true without opening any dialog.
  EXPECT_TRUE(env.dlg().CheckConsolePassword());
  cancelNext();
  RunConsolePasswordDialogs();
  uitest::OnNextModal(nullptr);
  EXPECT_EQ(ran, std::vector<UINT>{208});
}

TEST_F(ConsolePassword, FlagWithoutAStoredPasswordLocksNobodyOut) {
  // No typed text could ever match a missing or empty password: neither the
  // start nor "P" asks for one, and "P" sets the first password.
  struct Case {
    const char* name;
    const char* data;  // nullptr: no value
    DWORD size;
  } const cases[] = {{"missing", nullptr, 0}, {"empty", "", 0}, {"terminator only", "", 1}};
  // Each case sets the flag "Y" with TQPass missing, zero bytes long, or only a terminator.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue("CheckTQPass", REG_SZ, "Y", 2);
    if (c.data) {
      SetValue("TQPass", REG_SZ, c.data, c.size);
    } else {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
      RegDeleteValueA(key, "TQPass");
      RegCloseKey(key);
    }
    std::vector<UINT> ran;
    // Armed before CheckConsolePassword, which must return true and open nothing. The same hook
    // then catches the start's only dialog, which must be 208.
    uitest::OnNextModal([&](CWnd* w) {
      auto* d = static_cast<CDialog*>(w);
      ran.push_back(d->GetTemplateId());
      d->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(env.dlg().CheckConsolePassword());
    EXPECT_TRUE(ran.empty());
    RunConsolePasswordDialogs();
    uitest::OnNextModal(nullptr);
    EXPECT_EQ(ran, std::vector<UINT>{208});
  }
  g_boxes.clear();
  // The flag is still "Y" from the loop. After the first password is saved,
  // ConsolePasswordRequired becomes true.
  EXPECT_EQ(Save("Secret#2026", "Secret#2026", false), IDOK);
  EXPECT_EQ(g_boxes, (std::vector<Box>{{11, "Password saved successfully"}}));
  EXPECT_TRUE(ConsolePasswordRequired());
}

}  // namespace
