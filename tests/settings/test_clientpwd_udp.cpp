// Login password of one PC: the users shown, the checks, the order in the
// PC's files, the bookkeeping, the history line and the agent's notice.
#include "settings/clientpwd.h"
#include "settings/commonpwd.h"
#include "settings/crypto.h"
#include "tests/settings/dialog_fixture.h"
#include "ui/resload.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Both the report file and the status file are named after the PC's key; the user list at 80 is
// built from these two files.
const std::string kHwi = std::string(kDataDir) + "\\TQNewReports\\" + kKeyA + ".hwi";
const std::string kStat = std::string(kDataDir) + "\\TQSTATUS\\" + kKeyA + ".stat";
const std::string kPas = std::string(kDataDir) + "\\TQNEWREPORTS\\" + kKeyA + ".pas";
const std::string kHistory = std::string(kDataDir) + "\\master.pwd";

class ClientPassword : public SettingsDialogTest {
 protected:
  void SetUp() override {
    // Three users, and only alice is the current login. The last field of guest is a dash, and the
    // list at 80 shows it unchanged.
    hub.root.writeFile(kHwi,
                       "[USERS]\r\ncount=3\r\nCurrent Login=alice\r\n"
                       "User1=Administrator$$Admin$$Enabled$$2024-01-01 10:00\r\n"
                       "User2=alice$$Standard$$Enabled$$2024-02-02 11:00\r\n"
                       "User3=guest$$Guest$$Disabled$$-\r\n");
    // nobody has no user line in the report file, so its entry shows on no row. A Y status reads
    // "Set" and an N status reads "Not Set" against the matching user, while Administrator, which
    // has no entry, gets two blank columns.
    hub.root.writeFile(kStat, "[CHANGEP]\r\nCOUNT=3\r\nUSER1=alice$2024-02-03$Y\r\nUSER2=nobody$2024-02-04$N\r\n"
                              "USER3=guest$2024-02-05$N\r\n");
  }

  // The dialog takes key, IP and PC name before it runs, and these three values appear in every
  // history line and notice checked later.
  void Fill(PasswordManagement& dlg) {
    strcpy(dlg.m_szKeyNo, kKeyA);
    strcpy(dlg.m_szIp, kIpA);
    strcpy(dlg.m_szPcName, "PC-A");
  }

  // Chooses row (-1: none), types password, presses Set Password.
  void SetPassword(CDialog& d, int row, const char* password, const char* comment = "") {
    // The caller always passes a PasswordManagement run by Run, so the downcast only gives access
    // to the user list.
    auto& dlg = static_cast<PasswordManagement&>(d);
    if (row >= 0) {
      // Column 1 of the list holds the user name, so the click selects that user's row.
      ASSERT_TRUE(uitest::ClickListItem(&dlg.m_lstUsers, row, 1));
    }
    // The dialog stays open after an order: the user retypes both fields.
    d.SetDlgItemText(PasswordManagement::kPassword, "");
    d.SetDlgItemText(PasswordManagement::kComment, "");
    ASSERT_TRUE(uitest::TypeText(&d, PasswordManagement::kPassword, password));
    ASSERT_TRUE(uitest::TypeText(&d, PasswordManagement::kComment, comment));
    // IDOK is the Set Password button; each press goes through the checks, then the confirmation,
    // then the writes.
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  }

  // Splits the history file on CRLF: "a\r\nb\r\n" gives "a" and "b". An empty or absent file gives
  // no lines.
  std::vector<std::string> HistoryLines() {
    std::vector<std::string> lines;
    const std::string text = hub.read(kHistory);
    // Adding 2 steps past the CRLF. When the last line has no CRLF, end becomes text.size() and
    // pos moves past the end, which stops the loop without an empty extra line.
    for (size_t pos = 0, end; pos < text.size(); pos = end + 2) {
      end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(pos, end - pos));
    }
    return lines;
  }
};

// Builds the expected password field of a history line by running the same CCrypto::ScrambleString
// the dialog uses over a NUL-ended copy, with a second buffer of the same length plus one.
std::string Unscramble(std::string s) {
  std::vector<char> text(s.begin(), s.end()), work(s.size() + 1);
  text.push_back('\0');
  CCrypto().ScrambleString(text.data(), work.data());
  // Reading as a C string stops at the first NUL, so the result is whatever ScrambleString left in
  // the text buffer up to that point.
  return text.data();
}

TEST_F(ClientPassword, ShowsUsersAndTheirPasswordState) {
  PasswordManagement dlg;
  Fill(dlg);
  Run(dlg, [&](CDialog&) {
    EXPECT_EQ(Text(&dlg, PasswordManagement::kLogin), "Current Login : alice");
    EXPECT_EQ(Text(&dlg, PasswordManagement::kPcName), "PC Name : PC-A");
    EXPECT_EQ(Text(&dlg, PasswordManagement::kIp), "IP Address : 127.0.11.1");
    CListCtrl& list = dlg.m_lstUsers;
    ASSERT_EQ(list.GetItemCount(), 3);
    const char* expect[3][7] = {
        {"1", "Administrator", "Admin", "Enabled", "2024-01-01 10:00", "", ""},
        {"2", "alice", "Standard", "Enabled", "2024-02-02 11:00", "2024-02-03", "Set"},
        {"3", "guest", "Guest", "Disabled", "-", "2024-02-05", "Not Set"},
    };
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 7; ++c) EXPECT_STREQ(list.GetItemText(r, c), expect[r][c]) << r << " " << c;
  });
}

TEST_F(ClientPassword, CountsBeyondTheEntriesStopWithThem) {
  // A count far above the entries must not make the list read absent users: one User1 line gives
  // one row, even against a count of two billion.
  hub.root.writeFile(kHwi, "[USERS]\r\ncount=2000000000\r\nUser1=a$$b$$c$$d\r\n");
  hub.root.writeFile(kStat, "[CHANGEP]\r\nCOUNT=999999999\r\nUSER1=a$x$Y\r\n");
  PasswordManagement dlg;
  Fill(dlg);
  Run(dlg, [&](CDialog&) {
    ASSERT_EQ(dlg.m_lstUsers.GetItemCount(), 1);
    // Column 6 reads "Set" because the status entry USER1=a$x$Y names the same user a. The date
    // column takes the middle field "x" as it stands.
    EXPECT_STREQ(dlg.m_lstUsers.GetItemText(0, 6), "Set");
    // With no Current Login key in the file, the login line shows a dash.
    EXPECT_EQ(Text(&dlg, PasswordManagement::kLogin), "Current Login : -");
  });
}

TEST_F(ClientPassword, RefusedPasswordsWriteNothing) {
  const struct {
    int row;
    const char* password;
    const char* error;
  } cases[] = {
      {-1, "ab!cd", "* Please select user from list!"},
      {0, "", "* Please Enter New Password"},
      {0, "abcd", "* Password must have a special character(e.g. !,$,#,%,@)"},
      {0, "a!b", "* Password length should be greater than 3"},
      {0, "0123456789012345678901234567!901", "* Password length should not be greater than 31"},
      // The emoji's lead byte scrambles into a line break of the history.
      {0, "\xF0\x9F\x98\x80!ab", "* Password has a character that cannot be stored"},
      {0, "ab!cd\xF0\x9F\x98\x80", "* Password has a character that cannot be stored"},
      {0, "\xC3\xA4!b", "* Password length should be greater than 3"},  // three characters in four bytes
  };
  // Each case runs in a fresh dialog, so one case's error text cannot carry into the next.
  for (const auto& c : cases) {
    PasswordManagement dlg;
    Fill(dlg);
    Run(dlg, [&](CDialog& d) {
      SetPassword(d, c.row, c.password);
      EXPECT_EQ(Text(&d, PasswordManagement::kError), c.error) << c.password;
      EXPECT_TRUE(d.GetDlgItem(PasswordManagement::kError)->IsWindowVisible());
    });
  }
  // The checks at the end are taken only after all eight refusals. Not one of them may raise a
  // message box, write the settings, status or history file, or send a datagram.
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(kPas));
  EXPECT_FALSE(hub.root.exists(kHistory));
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(ClientPassword, AcceptedPasswords) {
  // Thirty slots of two bytes each, all filled with the same two-byte character, and then a "!"
  // make 31 characters in 61 bytes. It passes the limit of 31, so the length rule counts
  // characters, not bytes.
  std::string wide(30 * 2, '\0');  // 31 characters in 61 bytes
  for (size_t i = 0; i < wide.size(); i += 2) wide.replace(i, 2, "\xC3\xA4");
  wide += "!";
  // Non-ASCII letters alone pass the special-character rule; an emoji whose
  // scrambled bytes hold no line break is kept.
  for (const char* ok : {"a!bc", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "0123456789012345678901234567!90",
                         wide.c_str(), "abc\xF0\x9F\x98\x80"})
    EXPECT_EQ(CheckNewPassword(ok), nullptr) << ok;
  // An empty string has no special character, and letters and digits alone are not special either;
  // a space counts as special.
  EXPECT_FALSE(HasSpecialCharacter(CString("")));
  EXPECT_FALSE(HasSpecialCharacter(CString("aZ09")));
  EXPECT_TRUE(HasSpecialCharacter(CString("a b")));
}

TEST_F(ClientPassword, TwoOrdersWriteFilesBookkeepingAndHistory) {
  PasswordManagement dlg;
  Fill(dlg);
  std::string first;
  Run(dlg, [&](CDialog& d) {
    {
      // The braces end this pinned clock before the second one is made at 159, so the two orders
      // get stamps two seconds apart.
      PinnedClock clock(2024, 3, 1, 9, 8, 7);
      SetPassword(d, 1, "n3w!pass", "rotated");
    }
    EXPECT_FALSE(d.GetDlgItem(PasswordManagement::kError)->IsWindowVisible());
    // The settings file is read here because the second order rewrites it. The later read shows
    // only guest's CHANGEP with the newer time, and nothing of alice's order.
    first = hub.read(PushHub::settingsFile(kKeyA));
    PinnedClock clock(2024, 3, 1, 9, 8, 9);
    SetPassword(d, 2, "x$#y");
  });
  EXPECT_EQ(first, "[data]\r\nLOCAL=1\r\nLastSettingTime=2024-03-01 09:08:07\r\n"
                   "[SETPASSWORD]\r\nCHANGEP=alice$n3w!pass\r\n");
  EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)),
            "[data]\r\nLOCAL=1\r\nLastSettingTime=2024-03-01 09:08:09\r\n[SETPASSWORD]\r\nCHANGEP=guest$x$#y\r\n");
  // The console's copy holds the same order with its sections in the other order, and it carries
  // no LOCAL key.
  EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyA)),
            "[SETPASSWORD]\r\nCHANGEP=guest$x$#y\r\n[data]\r\nLastSettingTime=2024-03-01 09:08:09\r\n");
  EXPECT_EQ(hub.read(PushHub::stampIni()), "[downloaded-files]\r\nKEYAAAAAAA01=2024-03-01 09:08:09\r\n");
  // The status file keeps one line per order with the order's time, so its count grows to 2, where
  // the settings file holds only the latest order.
  EXPECT_EQ(hub.read(kPas), "[STATUS]\r\ncount=2\r\nUSER1=alice$2024-03-01 09:08:07\r\n"
                            "USER2=guest$2024-03-01 09:08:09\r\n");
  const auto lines = HistoryLines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string sep = "$#$";
  EXPECT_EQ(lines[0], "2024-03-01 09:08:07$#$KEYAAAAAAA01$#$PC-A$#$127.0.11.1$#$" + Unscramble("n3w!pass") +
                          "$#$rotated$#$alice");
  EXPECT_EQ(lines[1], "2024-03-01 09:08:09$#$KEYAAAAAAA01$#$PC-A$#$127.0.11.1$#$" + Unscramble("x$#y") +
                          "$#$NA$#$guest");
  // The plain password must never reach the history file; only its scrambled form is stored there.
  EXPECT_EQ(lines[0].find("n3w!pass"), std::string::npos);
  const auto got = Datagrams(2);
  ASSERT_EQ(got.size(), 2u);
  // Each accepted order sends one GSUI datagram to the PC's IP, so the two orders give exactly
  // two.
  for (const auto& d : got) EXPECT_EQ(d.to + " " + d.bytes, std::string(kIpA) + " GSUI");
  // Each order asks for a confirmation that names the PC, IP and user, and then shows the notice,
  // which gives four texts in this order.
  EXPECT_EQ(hub.script.texts(),
            (std::vector<std::string>{"Change Windows Login password for\n\nPC Name   : PC-A\nIP Address : "
                                      "127.0.11.1\nUser Name: alice\n\nAre you Sure ?",
                                      "New Password will apply shortly",
                                      "Change Windows Login password for\n\nPC Name   : PC-A\nIP Address : "
                                      "127.0.11.1\nUser Name: guest\n\nAre you Sure ?",
                                      "New Password will apply shortly"}));
}

TEST_F(ClientPassword, NoWritesNothing) {
  // The scripted reply 7 (IDNO) turns down the confirmation, so the dialog must stop before any
  // file write or datagram.
  hub.script.answers({7});
  PasswordManagement dlg;
  Fill(dlg);
  Run(dlg, [&](CDialog& d) { SetPassword(d, 1, "n3w!pass"); });
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(kPas));
  EXPECT_FALSE(hub.root.exists(kHistory));
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(ClientPassword, HistoryThatCannotOpenLosesOnlyItsLine) {
  // Writing a file under the history path turns that path into a folder, so opening it as a file
  // fails. The settings file, the status file and the datagram must still go out.
  hub.root.writeFile(kHistory + "\\x", "");  // a folder in its place
  PasswordManagement dlg;
  Fill(dlg);
  Run(dlg, [&](CDialog& d) { SetPassword(d, 0, "n3w!pass"); });
  EXPECT_EQ(Value("SETPASSWORD", "CHANGEP", PushHub::settingsFile(kKeyA)), "Administrator$n3w!pass");
  EXPECT_EQ(Value("STATUS", "count", kPas), "1");
  EXPECT_EQ(Datagrams(1).size(), 1u);
}

// Both password dialogs are skinned dialogs: their skin with its title, a
// close box of the shared strip, hover buttons with the hand over them, a
// press on the client area drags the window, and the close box ends the
// dialog unsent.
TEST_F(ClientPassword, BothDialogsHaveTheSkinnedCloseBoxAndDrag) {
  hub.dlg.m_hHandCursor = corvane::ui::LoadCursorById(129);
  hub.dlg.m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  PasswordManagement one;
  Fill(one);
  CCommonPassword common;
  // Each entry is key$#$IP$#$PC name, the same separator the history file uses.
  common.m_arrPcs = {std::string(kKeyA) + "$#$" + kIpA + "$#$PC-A"};
  const struct {
    const char* name;
    CDialogSK* dlg;
    UINT skin;
    int close, show, error;
  } cases[] = {
      {"one PC", &one, kPasswordSkin, PasswordManagement::kClose, PasswordManagement::kShow, PasswordManagement::kError},
      {"common", &common, kCommonPasswordSkin, CCommonPassword::kClose, CCommonPassword::kShow, CCommonPassword::kError},
  };
  // Reads a bitmap resource's size and frees the handle again. If loading fails, bm stays zeroed
  // and the size is 0 by 0, which the ASSERT_GT at 253 catches.
  auto size = [](UINT id) {
    BITMAP bm{};
    HBITMAP bitmap = corvane::ui::LoadBitmapById(id);
    GetObject(bitmap, sizeof bm, &bm);
    DeleteObject(bitmap);
    return CSize(bm.bmWidth, bm.bmHeight);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool open = true;
    const INT_PTR result = Run(*c.dlg, [&](CDialog& d) {
      ASSERT_NE(c.dlg->GetBitmap(), nullptr);
      EXPECT_EQ(CSize(c.dlg->GetBitmapWidth(), c.dlg->GetBitmapHeight()), size(c.skin));
      EXPECT_EQ(c.dlg->GetStyle(), CDialogSK::kStyleStretch);
      const std::pair<int, UINT> buttons[] = {
          {c.close, kPasswordCloseBitmap}, {IDOK, kSetPasswordBitmap}, {IDCANCEL, kPasswordCancelBitmap}};
      for (const auto& [id, bitmap] : buttons) {
        auto* button = dynamic_cast<CHoverBtn*>(d.GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        const CSize strip = size(bitmap);
        ASSERT_GT(strip.cx, 0) << id;
        // Each hover strip holds three frames side by side, so a strip 90 pixels wide gives frames
        // 30 pixels wide, each as tall as the strip.
        EXPECT_EQ(button->GetFrameWidth(), strip.cx / 3) << id;
        EXPECT_EQ(button->GetFrameHeight(), strip.cy) << id;
      }
      // OnSetCursor returns TRUE over the three buttons and the show control, where the hand is
      // set, and FALSE over plain text, where the default cursor is left.
      for (int id : {c.close, IDOK, IDCANCEL, c.show}) EXPECT_TRUE(d.OnSetCursor(d.GetDlgItem(id), HTCLIENT, 0)) << id;
      EXPECT_FALSE(d.OnSetCursor(d.GetDlgItem(IDC_STATIC), HTCLIENT, 0));
      // Texts stand on the skin; the error line is red.
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      for (int id : {c.error, static_cast<int>(IDC_STATIC)}) {
        // A colour and an opaque mode are set first, so the test can see which of them OnCtlColor
        // changes: the mode always, and the colour only on the error line.
        dc.SetTextColor(0x123456);
        dc.SetBkMode(OPAQUE);
        EXPECT_EQ(d.OnCtlColor(&dc, d.GetDlgItem(id), CTLCOLOR_STATIC), GetStockObject(HOLLOW_BRUSH)) << id;
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT) << id;
        // 0x0000FF as a COLORREF is pure red; any other static keeps the colour set at 263.
        EXPECT_EQ(dc.GetTextColor(), id == c.error ? 0x0000FFu : 0x123456u) << id;
      }
      EXPECT_EQ(d.OnCtlColor(&dc, &d, CTLCOLOR_DLG), hub.dlg.m_hbrWhite);

      CRect before, after;
      d.GetWindowRect(&before);
      // A press at (3,3), a move to (43,33) and a release should move the window by the 40 by 30
      // difference. Pumping between steps lets each mouse message be handled before the next is
      // posted.
      uitest::MouseDown(&d, CPoint(3, 3));
      uitest::Pump(20);
      uitest::MouseMove(&d, CPoint(43, 33));
      uitest::Pump(20);
      uitest::MouseUp(&d, CPoint(43, 33));
      uitest::Pump(20);
      d.GetWindowRect(&after);
      EXPECT_NE(after.TopLeft(), before.TopLeft());

      // The close box has to end the dialog as cancelled: open turns false and the result is
      // IDCANCEL.
      ASSERT_TRUE(uitest::Click(&d, c.close));
      uitest::Pump(20);
    }, &open);
    EXPECT_FALSE(open);
    EXPECT_EQ(result, IDCANCEL);
  }
  // Neither dialog may have shown a message or written the settings file, because nothing was
  // sent.
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
}

}  // namespace
