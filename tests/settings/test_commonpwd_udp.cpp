// Common user password: the users shared by two or more PCs, the PCs of
// the chosen (or typed) user, one confirmation and an order per PC.
#include "settings/commonpwd.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// A third PC that has a user file. The fourth row in SetUp, KEYDDDDDDD04, has none.
constexpr const char* kKeyC = "KEYCCCCCCC03";
constexpr const char* kIpC = "127.0.11.3";
// The history file that each order adds a line to.
const std::string kHistory = std::string(kDataDir) + "\\master.pwd";

std::string Hwi(const std::string& key) { return std::string(kDataDir) + "\\TQNewReports\\" + key + ".hwi"; }
// The per-PC status file that an order writes.
std::string Pas(const std::string& key) { return std::string(kDataDir) + "\\TQNEWREPORTS\\" + key + ".pas"; }

class CommonPassword : public SettingsDialogTest {
 protected:
  // A has Administrator, zed and solo. B has zed, marked Off, and Administrator. C has
  // Administrator and zed. So Administrator and zed are on three PCs each and solo on one. Each
  // user line's last field appears in column 6.
  void SetUp() override {
    hub.root.writeFile(Hwi(kKeyA), "[USERS]\r\ncount=3\r\nUser1=Administrator$$Admin$$On$$a1\r\n"
                                   "User2=zed$$Std$$On$$a2\r\nUser3=solo$$Std$$On$$a3\r\n");
    hub.root.writeFile(Hwi(kKeyB), "[USERS]\r\ncount=2\r\nUser1=zed$$Std$$Off$$b1\r\nUser2=Administrator$$Admin$$On$$b2\r\n");
    hub.root.writeFile(Hwi(kKeyC), "[USERS]\r\ncount=2\r\nUser1=Administrator$$Admin$$On$$c1\r\nUser2=zed$$Std$$On$$c2\r\n");
    // B's earlier change for zed, dated 2024-01-05, fills columns 8 and 9 of B's row once zed is
    // chosen.
    hub.root.writeFile(std::string(kDataDir) + "\\TQSTATUS\\" + kKeyB + ".stat",
                       "[CHANGEP]\r\nCOUNT=1\r\nUSER1=zed$2024-01-05$Y\r\n");
    // Rows take the form key$#$IP$#$name. PC-D has no .hwi file, so it offers no user and never
    // appears in the list.
    dlg.m_arrPcs = {std::string(kKeyA) + "$#$" + kIpA + "$#$PC-A", std::string(kKeyB) + "$#$" + kIpB + "$#$PC-B",
                    std::string(kKeyC) + "$#$" + kIpC + "$#$PC-C", "KEYDDDDDDD04$#$127.0.11.4$#$PC-D"};
  }

  // The text of one column in every row, from top to bottom.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> cells;
    for (int r = 0; r < dlg.m_lstPcs.GetItemCount(); ++r) cells.push_back(std::string(dlg.m_lstPcs.GetItemText(r, col)));
    return cells;
  }

  CCommonPassword dlg;
};

using Strings = std::vector<std::string>;

TEST_F(CommonPassword, OffersSharedUsersAndFillsAdministrator) {
  Run(dlg, [&](CDialog&) {
    Strings offered;
    for (int i = 0; i < dlg.m_cmbUser.GetCount(); ++i) {
      CString s;
      dlg.m_cmbUser.GetLBText(i, s);
      offered.push_back(std::string(s));
    }
    // solo, on one PC only, is not offered. Administrator is preselected and its three PCs are
    // listed, numbered 1 to 3.
    EXPECT_EQ(offered, (Strings{"Administrator", "zed"}));
    EXPECT_EQ(Text(&dlg, CCommonPassword::kUser), "Administrator");
    EXPECT_EQ(Column(1), (Strings{kIpA, kIpB, kIpC}));
    EXPECT_EQ(Column(0), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Column(6), (Strings{"a1", "b2", "c1"}));
    EXPECT_EQ(Column(7), (Strings{kKeyA, kKeyB, kKeyC}));

    // Choosing zed refills the rows, and B's earlier change shows as a date and Set.
    ASSERT_TRUE(uitest::SelectComboItem(&dlg, CCommonPassword::kUser, 1));
    EXPECT_EQ(Column(2), (Strings{"PC-A", "PC-B", "PC-C"}));
    EXPECT_EQ(Column(5), (Strings{"On", "Off", "On"}));
    EXPECT_EQ(Column(8), (Strings{"", "2024-01-05", ""}));
    EXPECT_EQ(Column(9), (Strings{"", "Set", ""}));
  });
}

TEST_F(CommonPassword, TypedUserRefillsAndIsTheOneOrdered) {
  Run(dlg, [&](CDialog& d) {
    // The box is cleared first so that the typed text is the whole user name.
    d.SetDlgItemText(CCommonPassword::kUser, "");
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kUser, "solo"));
    // Typing refills the list, and only PC-A holds solo.
    EXPECT_EQ(Column(1), (Strings{kIpA}));
    EXPECT_EQ(Column(3), (Strings{"solo"}));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "s0lo!pw"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(hub.script.texts(),
            (Strings{"Change Windows Login password for\n\nPC Count  : 1\nUser Name: solo\n\nAre you Sure ?",
                     "New Password will apply shortly"}));
  // The order carries user$password, and goes only to the listed PC.
  EXPECT_EQ(Value("SETPASSWORD", "CHANGEP", PushHub::settingsFile(kKeyA)), "solo$s0lo!pw");
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyB)));
}

TEST_F(CommonPassword, OneConfirmationThenAnOrderPerPc) {
  // The pinned time is the one written into each .pas file.
  PinnedClock clock(2024, 5, 6, 7, 8, 9);
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::SelectComboItem(&d, CCommonPassword::kUser, 1));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "Zed#2024"));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kComment, "quarterly"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(hub.script.texts(),
            (Strings{"Change Windows Login password for\n\nPC Count  : 3\nUser Name: zed\n\nAre you Sure ?",
                     "New Password will apply shortly"}));
  // Every listed PC gets the same order, plus a status file naming the user and the pinned time.
  for (const char* key : {kKeyA, kKeyB, kKeyC}) {
    EXPECT_EQ(Value("SETPASSWORD", "CHANGEP", PushHub::settingsFile(key)), "zed$Zed#2024") << key;
    EXPECT_EQ(hub.read(Pas(key)), "[STATUS]\r\ncount=1\r\nUSER1=zed$2024-05-06 07:08:09\r\n") << key;
  }
  const std::string history = hub.read(kHistory);
  size_t lines = 0;
  // Counts history lines ending in the comment, the fixed text and the user. at steps one past
  // each match so no match is counted twice.
  for (size_t at = 0; (at = history.find("$#$quarterlyCommand from set Common user password$#$zed\r\n", at)) !=
                      std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(lines, 3u);
  // History lines follow the list order A, B, C.
  EXPECT_LT(history.find("PC-A"), history.find("PC-B"));
  EXPECT_LT(history.find("PC-B"), history.find("PC-C"));
  // One GSUI datagram goes to each PC's address, in that same order.
  const auto got = Datagrams(3);
  Strings seen;
  for (const auto& g : got) seen.push_back(g.to + " " + g.bytes);
  EXPECT_EQ(seen, (Strings{std::string(kIpA) + " GSUI", std::string(kIpB) + " GSUI", std::string(kIpC) + " GSUI"}));
}

TEST_F(CommonPassword, EmptyListStillAsksAndSendsNothing) {
  Run(dlg, [&](CDialog& d) {
    d.SetDlgItemText(CCommonPassword::kUser, "");
    // No PC holds this user, so the list empties. The confirmation still asks, with a count of 0,
    // and nothing is sent.
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kUser, "nobody"));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "pa$$"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(hub.script.texts(),
            (Strings{"Change Windows Login password for\n\nPC Count  : 0\nUser Name: nobody\n\nAre you Sure ?",
                     "New Password will apply shortly"}));
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(CommonPassword, RefusalsAndNoWriteNothing) {
  // 7 is IDNO, the answer scripted for the first message box.
  hub.script.answers({7});
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "abc"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
    // The special-character check refuses in the error line before any box comes up.
    EXPECT_EQ(Text(&d, CCommonPassword::kError), "* Password must have a special character(e.g. !,$,#,%,@)");
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "!"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));  // answered No
  });
  // The second click passes the checks and reaches the confirmation, the only text recorded.
  // Refusing it leaves no order and no .pas file, and sends nothing.
  EXPECT_EQ(hub.script.texts().size(), 1u);
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(Pas(kKeyA)));
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(CommonPassword, LengthCountsCharactersNotBytes) {
  hub.script.answers({7});  // were it asked
  Run(dlg, [&](CDialog& d) {
    // Five bytes but three characters. A byte count would pass because 5 > 3, while a character
    // count refuses 3.
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "\xC3\xA4\xC3\xB6!"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
    EXPECT_EQ(Text(&d, CCommonPassword::kError), "* Password length should be greater than 3");
  });
  // The password is refused before the confirmation, so the scripted answer is never used.
  EXPECT_TRUE(hub.script.texts().empty());
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(CommonPassword, RemoveFromListLeavesTheRestToOrder) {
  Run(dlg, [&](CDialog& d) {
    // Selects PC-B's row, then calls the remove handler directly instead of going through the
    // menu.
    ASSERT_TRUE(uitest::ClickListItem(&dlg.m_lstPcs, 1, 1));
    dlg.OnRemoveFromList();
    EXPECT_EQ(Column(1), (Strings{kIpA, kIpC}));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "adm!n"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_TRUE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyB)));
  EXPECT_TRUE(hub.root.exists(PushHub::settingsFile(kKeyC)));
}

}  // namespace
