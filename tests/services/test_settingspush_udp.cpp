// The settings road: per-PC settings files, the console's copy, the stamp
// file, row resets and the "GSUI" notices, for dialog pushes and for the
// scan/update/backup buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "services/settingspush.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;

namespace {

// Reads one INI key; the "<missing>" default tells an absent key from an empty value, and values
// longer than 255 characters are cut.
std::string Value(const char* section, const char* key, const std::string& winPath) {
  char buf[256];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof(buf), winPath.c_str());
  return buf;
}

// Destinations of the datagrams in the order they arrived, after the
// expected count arrived (and a short wait for any extra one).
std::vector<std::string> Destinations(FakeAgent& agent, size_t expected) {
  // Waits up to 3 s for the expected count, then 200 ms for one more, so an extra datagram would
  // show as an extra destination.
  agent.waitFor(expected, 3000);
  agent.waitFor(expected + 1, 200);
  std::vector<std::string> to;
  for (const auto& d : agent.datagrams()) {
    EXPECT_EQ(d.bytes, "GSUI");
    to.push_back(d.to);
  }
  return to;
}

// Writes one key for the PC's own settings file and one for the console's copy, and returns TRUE
// so the push goes on.
BOOL WriteAdBlock(CSettingsTarget& t) {
  t.WriteSetting("data", "AddBlock", "1");
  t.WriteLastSetting("ADD_BLOCK", "BLOCK_STATUS", "1");
  return TRUE;
}

// Counts OnOK calls, to see that the push closes the dialog it is given exactly once.
struct OkCounter : CDialog {
  int oks = 0;
  void OnOK() override { ++oks; }
};

class SettingsPush : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;
};

// From the table: no old file gives LOCAL 1, an old 0 gives 2, an old 1 stays 1, any other number
// gives 0, and a file without a numeric LOCAL in [data] reads as 0 and so gives 2.
TEST_F(SettingsPush, LocalToggleFollowsTheOldValue) {
  // old settings file (empty: none), new LOCAL
  const struct {
    const char* key;
    const char* existing;
    const char* local;
  } cases[] = {
      {"AAAAAAAAAA01", nullptr, "1"},
      {"AAAAAAAAAA02", "[data]\r\nLOCAL=0\r\n", "2"},
      {"AAAAAAAAAA03", "[data]\r\nLOCAL=1\r\n", "1"},
      {"AAAAAAAAAA04", "[data]\r\nLOCAL=5\r\n", "0"},
      {"AAAAAAAAAA05", "[data]\r\nLOCAL=2\r\n", "0"},
      {"AAAAAAAAAA06", "[data]\r\nOther=x\r\n", "2"},  // present without LOCAL reads 0
      {"AAAAAAAAAA07", "[data]\r\nLOCAL=junk\r\n", "2"},
      // present files without the key, whatever else they hold, read 0
      {"AAAAAAAAAA08", "", "2"},
      {"AAAAAAAAAA09", "[misc]\r\nLOCAL=1\r\n", "2"},
      {"AAAAAAAAAA10", "[alpha]\r\n[beta]\r\n[gamma]\r\n", "2"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A null existing leaves the PC with no settings file; each row gets its own address from the
    // counter.
    if (c.existing) hub.root.writeFile(PushHub::settingsFile(c.key), c.existing);
    hub.addRow(c.key, "127.0.1." + std::to_string(++n));
  }
  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);
  for (const auto& c : cases) EXPECT_EQ(Value("data", "LOCAL", PushHub::settingsFile(c.key)), c.local) << c.key;
}

TEST_F(SettingsPush, WritesEveryFileWithOneStampResetsRowsAndNotifiesOncePerPc) {
  // Addresses against row order: the notices must follow the rows.
  hub.addRow("KEY000000001", "127.0.0.13");
  // The false leaves this row unchecked, so it must get no file, stamp or notice.
  hub.addRow("KEY000000002", "127.0.0.12", false);
  hub.addRow("KEY000000003", "127.0.0.11");
  // An older stamp entry is seeded to show that the push keeps it and appends after it.
  hub.root.writeFile(PushHub::stampIni(), "[downloaded-files]\r\nOLDKEY000000=2020-01-01 00:00:00\r\n");
  OkCounter dialog;

  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, &dialog);

  // The stamp is read from the first PC's file and must match a date-time pattern; the same stamp
  // is then expected in every file written.
  const std::string stamp = Value("data", "LastSettingTime", PushHub::settingsFile("KEY000000001"));
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << stamp;
  for (const char* key : {"KEY000000001", "KEY000000003"}) {
    // The PC's file holds the writer's key, then LOCAL (1, as there was no old file), then the
    // stamp; the console's copy holds the writer's section and only the stamp in [data].
    EXPECT_EQ(hub.read(PushHub::settingsFile(key)),
              "[data]\r\nAddBlock=1\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n");
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(key)),
              "[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n[data]\r\nLastSettingTime=" + stamp + "\r\n");
  }
  // Stamps are appended in row order, one per pushed PC.
  EXPECT_EQ(hub.read(PushHub::stampIni()), "[downloaded-files]\r\nOLDKEY000000=2020-01-01 00:00:00\r\n"
                                           "KEY000000001=" + stamp + "\r\nKEY000000003=" + stamp + "\r\n");
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile("KEY000000002")));

  CListCtrl& list = hub.dlg.m_lstClients;
  for (int row : {0, 2}) {
    // Pushed rows are reset: image 0, column 22 set to "0", and unchecked.
    EXPECT_EQ(hub.image(row), 0);
    EXPECT_EQ(list.GetItemText(row, 22), "0");
    EXPECT_FALSE(list.GetCheck(row));
  }
  EXPECT_EQ(hub.image(1), 2);
  EXPECT_EQ(list.GetItemText(1, 22), "2");
  EXPECT_FALSE(list.GetCheck(1));  // never checked, never pushed

  // The notices follow row order even though the addresses fall, and the user gets one message.
  EXPECT_EQ(Destinations(agent, 2), (std::vector<std::string>{"127.0.0.13", "127.0.0.11"}));
  EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 5, 1, "Settings will apply shortly", 1}}));
  EXPECT_EQ(dialog.oks, 1);
  EXPECT_EQ(hub.log().rfind("Add Blocker Settings\r\n", 0), 0u) << hub.log();
}

TEST_F(SettingsPush, UnwritableSettingsFileGetsNoNoticeAndTheUserIsTold) {
  hub.addRow("GOOD00000001", "127.0.0.21");
  hub.addRow("LOCKED000002", "127.0.0.22");
  hub.addRow("GOOD00000003", "127.0.0.23");
  // Something that is no file where the settings file should be.
  hub.root.writeFile(PushHub::settingsFile("LOCKED000002") + "\\x", "");

  // The file beneath makes the middle PC's settings path a folder, so only that PC fails while the
  // others are still written and notified.
  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

  EXPECT_EQ(Destinations(agent, 2), (std::vector<std::string>{"127.0.0.21", "127.0.0.23"}));
  // The message counts the failed PCs against all checked ones.
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings could not be saved for 1 of 3 PC(s)"}));
  EXPECT_EQ(hub.script.entries()[0].kind, 3);
  // The log names the file that could not be written.
  EXPECT_NE(hub.log().find("LOCKED000002.bin"), std::string::npos) << hub.log();
}

TEST_F(SettingsPush, EachKeyThatCouldNotBeWrittenIsLoggedOnce) {
  hub.addRow("GOOD00000001", "127.0.0.21");
  hub.addRow("LOCKED000002", "127.0.0.22");
  hub.root.writeFile(PushHub::settingsFile("LOCKED000002") + "\\x", "");

  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

  // AddBlock, LOCAL and LastSettingTime went nowhere: three lines, none for
  // the good PC nor for the console's copy.
  const std::string log = hub.log();
  size_t lines = 0;
  // Each failure line is found by searching on from one past the last match.
  for (size_t at = log.find("Failed to write settings to :"); at != std::string::npos;
       at = log.find("Failed to write settings to :", at + 1)) {
    ++lines;
    // A line ends at the first CR or LF; without one, the rest of the log is taken.
    const size_t end = log.find_first_of("\r\n", at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    EXPECT_NE(line.find("QKUPDATE\\CMSET\\LOCKED000002.bin"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 3u) << log;
}

// Sections held for a PC go out with its stamps in one write of each file
// (or alone at Finish when no stamps follow), leaving the bytes of the
// section writes followed by the stamp writes; a failed write counts the PC
// failed and logs a line per section and key, as the single writes did.
TEST_F(SettingsPush, HeldSectionsLeaveTheBytesOfTheSingleWritesInOrder) {
  using namespace std::string_literals;
  // The "s" suffix keeps the embedded NULs in the std::string; each body is key=value strings
  // ended by a double NUL.
  const SettingsSection lists[] = {{"Exclude", corvane::ProfileBody("1=C:\\a\0Count=1\0\0"s)},
                                   {"File", corvane::ProfileBody("Count=0\0\0"s)}};
  const struct {
    const char* name;
    const char* old;  // the PC's files before (nullptr: none)
    bool stamps;
    bool writable;
    size_t failedLines;  // in the log
  } cases[] = {
      {"new files, stamps", nullptr, true, true, 0},
      {"old files, stamps", "[data]\r\nLOCAL=1\r\n[File]\r\n1=C:\\old\r\nCount=1\r\n", true, true, 0},
      {"no stamps after", "[data]\r\nLOCAL=0\r\n", false, true, 0},
      {"settings file cannot be written", nullptr, true, false, 4},  // two sections, two stamps
      {"nor without stamps", nullptr, false, false, 2},
  };
  const std::string key = "HELD00000001";
  // The .keep file makes C:\Ref exist, the folder for the reference files.
  hub.root.writeFile("C:\\Ref\\.keep", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string settings = PushHub::settingsFile(key), copy = PushHub::lastSettingsFile(key);
    // Both PC files and both reference files are removed and, when the case has old content,
    // seeded with the same bytes, so the reference writes start where the push starts.
    for (const std::string& f : {settings, copy, "C:\\Ref\\s.bin"s, "C:\\Ref\\c.bin"s}) {
      std::filesystem::remove_all(hub.root.hostPath(f));
      if (c.old) hub.root.writeFile(f, c.old);
    }
    // A file beneath the settings path turns it into a folder, so every write to it fails.
    if (!c.writable) hub.root.writeFile(settings + "\\x", "");
    // Cleared once the files on disk are replaced, before the push reads any of them.
    corvane::ProfileCacheClear();
    // Only log text written by this case is counted.
    const size_t logBefore = hub.log().size();

    CSettingsPush push;
    {
      // The target lives only inside this block, so it is gone before the files are compared.
      CSettingsTarget target;
      ASSERT_TRUE(push.Begin(target, key.c_str(), "127.0.0.41"));
      target.HoldSettingSections(lists);
      target.HoldLastSettingSections(lists);
      if (c.stamps) push.WriteStamps(target);
      // Finish reports FALSE only in the unwritable cases.
      EXPECT_EQ(push.Finish(target, false), c.writable ? TRUE : FALSE);
    }
    const std::string log = hub.log().substr(logBefore);
    size_t lines = 0;
    for (size_t at = log.find("Failed to write settings to :"); at != std::string::npos;
         at = log.find("Failed to write settings to :", at + 1))
      ++lines;
    EXPECT_EQ(lines, c.failedLines) << log;
    // Unwritable cases stop after the log count, as there are no bytes to compare.
    if (!c.writable) continue;
    // Expected LOCAL: no old file gives "1", an old LOCAL of 1 gives "1", anything else "2", read
    // from the reference file that holds the old bytes; the "no stamps after" case has LOCAL=0 and
    // so "2", though it is never written without stamps.
    const std::string local = c.old ? Value("data", "LOCAL", "C:\\Ref\\s.bin") == "1" ? "1" : "2" : "1";
    // Each file's expected bytes come from the same writes done one at a time on its reference:
    // every section, then for the settings file LOCAL and the stamp, for the copy the stamp alone.
    for (const auto& [file, ref] : {std::pair{settings, "C:\\Ref\\s.bin"s}, std::pair{copy, "C:\\Ref\\c.bin"s}}) {
      for (const auto& l : lists) {
        std::string body;
        // Lines() yields each key=value line; they are joined back into a NUL-separated block
        // ended by an extra NUL, the form the section write takes.
        for (std::string_view line : l.body.Lines()) body.append(line).push_back('\0');
        body.push_back('\0');
        ASSERT_TRUE(WritePrivateProfileSectionA(l.name, body.c_str(), ref.c_str()));
      }
      if (c.stamps && file == settings) {
        ASSERT_TRUE(WritePrivateProfileStringA("data", "LOCAL", local.c_str(), ref.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("data", "LastSettingTime", push.Stamp(), ref.c_str()));
      }
      if (c.stamps && file == copy) {
        ASSERT_TRUE(WritePrivateProfileStringA("data", "LastSettingTime", push.Stamp(), ref.c_str()));
      }
      EXPECT_EQ(hub.read(file), hub.read(ref)) << file;
    }
  }
}

// Without the QKUPDATE folder under the install folder no PC's file can be written, so no notice
// is sent and both PCs count as failed.
TEST_F(SettingsPush, ShareWithoutItsFolderFailsEveryPc) {
  hub.addRow("KEY000000031", "127.0.0.31");
  hub.addRow("KEY000000032", "127.0.0.32");
  std::filesystem::remove_all(hub.root.hostPath(std::string(corvane::test::kInstallDir) + "QKUPDATE"));

  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

  EXPECT_FALSE(agent.waitFor(1, 300));
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings could not be saved for 2 of 2 PC(s)"}));
}

TEST_F(SettingsPush, KeyNumbersThatCannotNameAFileLeaveTheirRowsAlone) {
  // Keys that climb folders, are too short or too long, hold a slash or a colon, or are only dots
  // and spaces.
  const char* bad[] = {"..\\..\\..\\x12", "SHORTKEY", "KEY0000000001", "KEY00000/001", "KEY00000:001", ".. .. .. .."};
  for (const char* key : bad) hub.addRow(key, "127.0.0.41");
  // addRow returns the row index, so the bad rows are 0 to 5, all below good.
  int good = hub.addRow("KEY000000042", "127.0.0.42");

  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

  CListCtrl& list = hub.dlg.m_lstClients;
  // Bad rows stay checked with "2" in column 22; only the good row is reset and notified.
  for (int row = 0; row < good; ++row) {
    EXPECT_TRUE(list.GetCheck(row)) << bad[row];
    EXPECT_EQ(list.GetItemText(row, 22), "2") << bad[row];
  }
  EXPECT_FALSE(list.GetCheck(good));
  EXPECT_EQ(Destinations(agent, 1), (std::vector<std::string>{"127.0.0.42"}));
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings could not be saved for 6 of 7 PC(s)"}));
  // The climbing key left no file outside the settings folder.
  EXPECT_FALSE(hub.root.exists(std::string(corvane::test::kInstallDir) + "x12.bin"));
  EXPECT_NE(hub.log().find("invalid key number :SHORTKEY"), std::string::npos);
  // Only the good PC has a stamp.
  EXPECT_EQ(hub.read(PushHub::stampIni()).find("SHORTKEY"), std::string::npos);
}

TEST_F(SettingsPush, AnAddressThatIsNoAddressIsNeverSentToButTheOthersAre) {
  // One octet over 255 and a dash: neither is an address, so each is logged and skipped while the
  // third PC is notified.
  hub.addRow("KEY000000051", "127.0.0.256");
  hub.addRow("KEY000000052", "-");
  hub.addRow("KEY000000053", "127.0.0.53");

  PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

  EXPECT_EQ(Destinations(agent, 1), (std::vector<std::string>{"127.0.0.53"}));
  EXPECT_NE(hub.log().find("Error in notifying :127.0.0.256"), std::string::npos);
  EXPECT_NE(hub.log().find("Error in notifying :-"), std::string::npos);
  EXPECT_NE(hub.log().find("notified to:127.0.0.53"), std::string::npos);
  // The files were written, so the push itself succeeded.
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
}

TEST_F(SettingsPush, WriterFirstRefusalKeepsTheRowChecked) {
  hub.addRow("KEY000000061", "127.0.0.61");
  hub.addRow("KEY000000062", "127.0.0.62");
  // The writer refuses row 0 only; that row keeps its check and image 2 and gets no file, while
  // row 1 is written and notified.
  auto writer = [](CSettingsTarget& t) -> BOOL {
    if (t.row == 0) return FALSE;
    return t.WriteSetting("data", "Smb1", "ON");
  };
  PushSettingsToCheckedClients("SMB1", writer, nullptr);

  EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(0));
  EXPECT_EQ(hub.image(0), 2);
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile("KEY000000061")));
  EXPECT_FALSE(hub.dlg.m_lstClients.GetCheck(1));
  EXPECT_EQ(Value("data", "Smb1", PushHub::settingsFile("KEY000000062")), "ON");
  EXPECT_EQ(Destinations(agent, 1), (std::vector<std::string>{"127.0.0.62"}));
}

// The command buttons, clicked in the running main window.
class CommandButtons : public ::testing::Test {
 protected:
  FakeAgent agent;
  corvane::test::MachineRoot root;
  corvane::test::MessageScript script{root.root()};

  // A fresh main window on a share without earlier pushes: adds checked
  // rows after the set-up, runs act, ends the dialog.
  void Run(int rows, const std::function<void(CCorvaneDlg&)>& act) {
    // Removes earlier settings files, console copies and stamps, then recreates the CMSET folder
    // through a .keep file.
    std::filesystem::remove_all(root.hostPath(std::string(corvane::test::kInstallDir) + "QKUPDATE"));
    std::filesystem::remove_all(root.hostPath(std::string(corvane::test::kDataDir) + "\\TQLastSettings"));
    std::filesystem::remove(root.hostPath(PushHub::stampIni()));
    root.writeFile(std::string(corvane::test::kInstallDir) + "QKUPDATE\\CMSET\\.keep", "");
    CCorvaneDlg dlg;
    corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg& d) {
      for (int i = 0; i < rows; ++i) {
        // Rows get image 2, addresses falling from .9 and keys from CMDKEY000001 on; the key keeps
        // 12 characters only while fewer than ten rows are added.
        int row = d.m_lstClients.InsertItem(d.m_lstClients.GetItemCount(), "1", 2);
        // Addresses fall as rows go down: the notices must follow the rows.
        d.m_lstClients.SetItemText(row, 1, ("127.0.2." + std::to_string(9 - i)).c_str());
        d.m_lstClients.SetItemText(row, 3, ("CMDKEY00000" + std::to_string(i + 1)).c_str());
        d.m_lstClients.SetCheck(row, TRUE);
      }
      // Messages raised while the window started are dropped, so the entries hold only those
      // caused by act.
      script.clear();
      act(d);
    });
  }
  // A click as the user gives it, or the handler when the view hides it.
  static void Press(CCorvaneDlg& d, int id) {
    if (corvane::ui::test::Click(&d, id)) return;
    // The fallback runs the handler for scan (1360), update (1361) or backup (1368).
    switch (id) {
      case 1360: d.OnScanNow(); break;
      case 1361: d.OnUpdateNow(); break;
      case 1368: d.OnBackupNow(); break;
    }
  }
};

TEST_F(CommandButtons, NothingCheckedIsRefused) {
  Run(0, [](CCorvaneDlg& d) { Press(d, 1361); });
  EXPECT_EQ(script.entries(), (std::vector<MessageEntry>{{"TQMSG", 1, 1, "Please select PCs to fire command", 1}}));
  EXPECT_FALSE(agent.waitFor(1, 200));
}

TEST_F(CommandButtons, WriteTheCommandInOrderThenResetAndNotify) {
  // The scan cases differ by the answer to the silent question: 6 adds ScannowSilent=TRUE to the
  // PC's file, 7 does not; update and backup ask nothing.
  const struct {
    int id;
    const char* word;
    std::vector<int> answers;  // to the scan question
    bool silent;
  } cases[] = {
      {1360, "ScanNow", {6}, true},
      {1360, "ScanNow", {7}, false},
      {1361, "UpdateNow", {}, false},
      {1368, "BackupNow", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word) + (c.silent ? " silent" : ""));
    agent.clear();
    int selectAllAfter = -1;
    std::vector<int> images;
    Run(2, [&](CCorvaneDlg& d) {
      // Every row is checked, so this ticks "Select All"; after the command it must be clear
      // again.
      d.UpdateCheckedCount();  // every row checked: "Select All" ticked
      script.answers(c.answers);
      Press(d, c.id);
      selectAllAfter = d.m_btnSelectAll.GetCheck();
      for (int row = 0; row < 2; ++row) {
        EXPECT_FALSE(d.m_lstClients.GetCheck(row));
        EXPECT_EQ(d.m_lstClients.GetItemText(row, 22), "0");
      }
    });
    std::vector<MessageEntry> want;
    // Only the scan button asks first; every command ends with the same confirmation.
    if (c.id == 1360) want.push_back({"TQMSG", 6, 3, "Do you want to scan PC(s) silently ?", c.answers[0]});
    want.push_back({"TQMSG", 5, 1, "Setting will apply shortly..", 1});
    EXPECT_EQ(script.entries(), want);
    EXPECT_EQ(selectAllAfter, 0);

    const std::string file = PushHub::settingsFile("CMDKEY000001");
    const std::string stamp = Value("data", "LastSettingTime", file);
    // The PC's file holds LOCAL and the stamp before the command key in [data]; the console's copy
    // puts the command in its own [Commands] section after [data].
    EXPECT_EQ(root.readFile(file), "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n" + c.word + "=TRUE\r\n" +
                                       (c.silent ? "ScannowSilent=TRUE\r\n" : ""));
    EXPECT_EQ(root.readFile(PushHub::lastSettingsFile("CMDKEY000002")),
              "[data]\r\nLastSettingTime=" + stamp + "\r\n[Commands]\r\n" + c.word + "=TRUE\r\n");
    EXPECT_EQ(Value("downloaded-files", "CMDKEY000002", PushHub::stampIni()), stamp);
    EXPECT_EQ(Destinations(agent, 2), (std::vector<std::string>{"127.0.2.9", "127.0.2.8"}));
  }
}

// The scan question may take its time: the stamp is the time of the click,
// taken before the question is asked.
std::string g_askedAt;
// Stands in for the message box: asked with kind 6, it records the stamp of that moment, waits
// until the formatted time changes and answers 7; any other kind gets 1.
int SlowAnswer(int kind, int, const char*) {
  if (kind != 6) return 1;
  char at[32], later[32];
  FormatSettingTimeStamp(at, sizeof at);
  g_askedAt = at;
  // Polling every 20 ms until the formatted time turns over makes a stamp taken after the question
  // differ from g_askedAt.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FormatSettingTimeStamp(later, sizeof later);
  } while (g_askedAt == later);
  return 7;
}

TEST_F(CommandButtons, StampIsTakenBeforeTheScanQuestion) {
  Run(1, [&](CCorvaneDlg& d) {
    const PFN_SETMESSAGEBOX module = d.m_pfnSetMessageBox;
    d.m_pfnSetMessageBox = SlowAnswer;
    Press(d, 1360);
    d.m_pfnSetMessageBox = module;
  });
  const std::string stamp = Value("data", "LastSettingTime", PushHub::settingsFile("CMDKEY000001"));
  // Stamps have fixed-width fields, so with equal sizes the string comparison orders them by time.
  ASSERT_EQ(stamp.size(), g_askedAt.size()) << stamp;
  EXPECT_LE(stamp, g_askedAt);
  // Answer 7 leaves the scan not silent, so the key is absent.
  EXPECT_EQ(Value("data", "ScannowSilent", PushHub::settingsFile("CMDKEY000001")), "<missing>");
}

}  // namespace
