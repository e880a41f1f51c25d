// Software installation: the file copied into the tools folder, the order
// in the settings files only, and the refusals (no file, "$", no copy).
#include "settings/installsw.h"

#include <filesystem>
#include <string>

#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Every test that copies writes this source first. Its base name, "Tool.exe", is what the RunEXE
// value holds and what the copy in the tools folder is called.
const std::string kSource = "C:\\Setup\\Tool.exe";
// kInstallDir is joined here with no separator of its own. kTools has no trailing backslash, so it
// names the folder itself. That lets ToolsFolderThatCannotBeMade put a plain file in its place.
const std::string kTools = std::string(kInstallDir) + "QKUPDATE\\TOOLS";
const std::string kToolsCopy = kTools + "\\Tool.exe";

class InstallSw : public SettingsDialogTest {
 protected:
  // Types path and command line, picks run-as, saves.
  static void Fill(CDialog& d, const std::string& path, const char* commandLine, int runAs) {
    // ASSERT_TRUE in a helper returns only from Fill, not from the test. A failed step therefore
    // still lets the caller's later checks run. The final IDOK click is what ends the dialog that
    // Run opened.
    ASSERT_TRUE(uitest::TypeText(&d, 1342, path.c_str()));
    ASSERT_TRUE(uitest::TypeText(&d, 1193, commandLine));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1195, runAs));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  }
};

// The clock is pinned so the stamp and every {T} in the expected files are known in advance.
// AddContractRows supplies the two checked PCs named in the count label.
TEST_F(InstallSw, SaveToTwoPcs) {
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  hub.root.writeFile(kSource, "MZ-v1");
  AddContractRows();
  CInstallSW dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1045), "Settings will be applied to 2 machines");
                  Fill(d, kSource, "", 1);
                }),
            IDOK);
  // The value has three fields joined by "$": the file's base name, the command line or "-" when
  // it is empty, and the run-as label. Run-as index 1 gives "SYSTEM" here; index 0 gives "User" in
  // RunExeValues.
  const std::string key = "RunEXE=Tool.exe$-$SYSTEM\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  // The console's copies stay as they were.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\nLastSettingTime={T}\r\n" + key,
                 "[data]\r\nLOCAL=1\r\nLastSettingTime={T}\r\n" + key, "[Other]\r\nForeign=keep\r\n", "");
  // The second PC ends with no console copy at all, matching the empty fourth contract argument.
  EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(kKeyB)));
  // The copy keeps the source's exact bytes.
  EXPECT_EQ(hub.read(kToolsCopy), "MZ-v1");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Install SW / Run Exe Settings"), std::string::npos);
}

// The third case mixes separators: "C:\Setup\Mixed/Slash.msi" yields "Slash.msi". So the name is
// taken after the last "/" as well as after the last "\".
TEST_F(InstallSw, RunExeValues) {
  hub.root.writeFile(kSource, "MZ");
  hub.root.writeFile("C:\\Setup\\Mixed/Slash.msi", "MZ");
  const struct {
    std::string path;
    const char* commandLine;
    int runAs;
    const char* value;
  } cases[] = {
      {kSource, "", 0, "Tool.exe$-$User"},
      {kSource, "/S /norestart", 1, "Tool.exe$/S /norestart$SYSTEM"},
      {"C:\\Setup\\Mixed/Slash.msi", "-q", 0, "Slash.msi$-q$User"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    OnePcWithCopy("[data]\r\nLastSettingTime=old\r\n");
    CInstallSW dlg;
    Run(dlg, [&](CDialog& d) { Fill(d, c.path, c.commandLine, c.runAs); });
    EXPECT_EQ(Value("data", "RunEXE", PushHub::settingsFile(kKeyA)), c.value);
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyA)), "[data]\r\nLastSettingTime=old\r\n");
  }
}

// A bare file name, as typed: the file of the current folder, and the name
// is the whole text.
TEST_F(InstallSw, PathWithoutABackslashIsItsOwnName) {
  hub.root.writeFile(kSource, "MZ-bare");
  hub.addRow(kKeyA, kIpA);
  const std::filesystem::path before = std::filesystem::current_path();
  // A bare name is resolved against the process's current folder, so the test moves there. It
  // moves back right after Run, before any expectation, so later tests are not affected.
  std::filesystem::current_path(hub.root.hostPath("C:\\Setup"));
  CInstallSW dlg;
  const INT_PTR result = Run(dlg, [&](CDialog& d) { Fill(d, "Tool.exe", "", 0); });
  std::filesystem::current_path(before);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Value("data", "RunEXE", PushHub::settingsFile(kKeyA)), "Tool.exe$-$User");
  EXPECT_EQ(hub.read(kToolsCopy), "MZ-bare");
}

// Two passes with different contents: the first proves the folder is created, and the second
// proves an existing copy is overwritten.
TEST_F(InstallSw, ToolsFolderCreatedAndCopyReplaced) {
  hub.addRow(kKeyA, kIpA);
  EXPECT_FALSE(hub.root.exists(kTools));
  for (const char* content : {"first", "second"}) {
    hub.root.writeFile(kSource, content);
    // Row 0 is checked again before each pass so that the second dialog also has a target PC.
    hub.dlg.m_lstClients.SetCheck(0, TRUE);
    CInstallSW dlg;
    EXPECT_EQ(Run(dlg, [&](CDialog& d) { Fill(d, kSource, "", 0); }), IDOK);
    EXPECT_EQ(hub.read(kToolsCopy), content);
  }
}

// The source path is the destination itself. The copy step must leave the file untouched, yet
// RunEXE is still built from its name.
TEST_F(InstallSw, AFileAlreadyInToolsIsNotCopiedOntoItself) {
  hub.root.writeFile(kToolsCopy, "in place");
  hub.addRow(kKeyA, kIpA);
  CInstallSW dlg;
  EXPECT_EQ(Run(dlg, [&](CDialog& d) { Fill(d, kToolsCopy, "", 0); }), IDOK);
  EXPECT_EQ(hub.read(kToolsCopy), "in place");
  EXPECT_EQ(Value("data", "RunEXE", PushHub::settingsFile(kKeyA)), "Tool.exe$-$User");
}

// "$" is refused in either field because it separates the fields of the RunEXE value. A missing
// file and a path ending in "\" (an empty name) both fail at the copy step and report message type
// 3, not 1.
TEST_F(InstallSw, Refusals) {
  hub.root.writeFile(kSource, "MZ");
  hub.root.writeFile("C:\\Setup\\A$B.exe", "MZ");
  const struct {
    std::string path;
    const char* commandLine;
    MessageEntry message;
  } cases[] = {
      {"", "", {"TQMSG", 1, 1, "Please enter file name to install...", 1}},
      {"C:\\Setup\\A$B.exe", "", {"TQMSG", 1, 1, "$ is not allowed in file name or command line", 1}},
      {kSource, "a$b", {"TQMSG", 1, 1, "$ is not allowed in file name or command line", 1}},
      {"C:\\Setup\\Missing.exe", "", {"TQMSG", 3, 1, "Failed to copy file to TOOLS folder", 1}},
      {"C:\\Setup\\", "", {"TQMSG", 3, 1, "Failed to copy file to TOOLS folder", 1}},
  };
  for (const auto& c : cases) {
    ExpectRefusal<CInstallSW>(
        [&](CDialog& d) {
          ASSERT_TRUE(uitest::TypeText(&d, 1342, c.path.c_str()));
          ASSERT_TRUE(uitest::TypeText(&d, 1193, c.commandLine));
        },
        c.message.text.c_str(), 0);
    // The whole recorded list is compared, so the refusal must produce exactly this one entry with
    // this type.
    EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{c.message}));
  }
  // The failed copy of the missing file leaves nothing behind in the tools folder.
  EXPECT_FALSE(hub.root.exists(kTools + "\\Missing.exe"));
}

// The tools folder cannot be made (a file holds its name): nothing is sent.
TEST_F(InstallSw, ToolsFolderThatCannotBeMade) {
  hub.root.writeFile(kSource, "MZ");
  // A plain file holding the folder's name keeps the folder from being created.
  hub.root.writeFile(kTools, "not a folder");
  ExpectRefusal<CInstallSW>([&](CDialog& d) { ASSERT_TRUE(uitest::TypeText(&d, 1342, kSource.c_str())); },
                            "Failed to copy file to TOOLS folder", 0);
}

TEST_F(InstallSw, BrowseAndEditLimits) {
  hub.root.writeFile(kSource, "MZ");
  hub.addRow(kKeyA, kIpA);
  CInstallSW dlg;
  Run(dlg, [&](CDialog& d) {
    // Run-as starts at index 0.
    EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1195))->GetCurSel(), 0);
    // The chooser answer is queued before the click, so the browse button fills the path edit with
    // it.
    uitest::QueueChooserAnswer(kSource.c_str());
    ASSERT_TRUE(uitest::Click(&d, 1343));
    EXPECT_EQ(Text(&d, 1342), kSource);
    // The path edit is cleared first, so the length checked below counts only the 300 typed
    // characters. The two edits keep 255 and 127 of them.
    d.SetDlgItemText(1342, "");
    ASSERT_TRUE(uitest::TypeText(&d, 1342, std::string(300, 'p').c_str()));
    ASSERT_TRUE(uitest::TypeText(&d, 1193, std::string(300, 'c').c_str()));
    EXPECT_EQ(Text(&d, 1342).size(), 255u);
    EXPECT_EQ(Text(&d, 1193).size(), 127u);
  });
}

}  // namespace
