// The messaging module in scripted mode, loaded as the console loads it,
// and the script/transcript machinery it shares with plain message boxes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/msgscript.h"
#include "tests/support/transcript.h"

namespace {

using corvane::test::MessageEntry;
using corvane::test::MessageScript;
using SetMessageBoxFn = int (*)(int, int, const char*);
using ShowLowDriveListFn = void (*)();

// Each test dlopens the module again and looks its exports up by name; RTLD_LOCAL keeps its
// symbols out of the global namespace.
class TqmsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CORVANE_MODULE_DIR is a string-literal macro, joined to "/TQMSG.DLL" at compile time.
    module_ = dlopen(CORVANE_MODULE_DIR "/TQMSG.DLL", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    box_ = reinterpret_cast<SetMessageBoxFn>(dlsym(module_, "SetMessageBoxA"));
    lowDrives_ = reinterpret_cast<ShowLowDriveListFn>(dlsym(module_, "ShowLowDriveList"));
    ASSERT_NE(box_, nullptr);
    ASSERT_NE(lowDrives_, nullptr);
  }
  // module_ is checked because a failed ASSERT in SetUp can leave it null.
  void TearDown() override {
    if (module_) dlclose(module_);
  }
  void* module_ = nullptr;
  SetMessageBoxFn box_ = nullptr;
  ShowLowDriveListFn lowDrives_ = nullptr;
};

// Scripted answers are used in order, one per call, whatever the buttons asked for.
TEST_F(TqmsgTest, AnswersComeFromScriptThenDefaults) {
  MessageScript script;
  script.answers({7, 6, 2});
  EXPECT_EQ(box_(6, 3, "Do you want to ungroup selected PCs?"), 7);
  EXPECT_EQ(box_(6, 3, "Do you want to remove note?"), 6);
  EXPECT_EQ(box_(6, 4, "Do you want to consent with client?       "), 2);
  // Script used up: the default of each button set.
  EXPECT_EQ(box_(1, 1, "Please select PC to apply settings"), 1);
  EXPECT_EQ(box_(6, 3, "No item found. Search again ?"), 6);
  EXPECT_EQ(box_(6, 4, "again"), 6);

  // Each entry records the module name, both integer arguments, the text and the answer given,
  // including default answers.
  std::vector<MessageEntry> want = {
      {"TQMSG", 6, 3, "Do you want to ungroup selected PCs?", 7},
      {"TQMSG", 6, 3, "Do you want to remove note?", 6},
      {"TQMSG", 6, 4, "Do you want to consent with client?       ", 2},
      {"TQMSG", 1, 1, "Please select PC to apply settings", 1},
      {"TQMSG", 6, 3, "No item found. Search again ?", 6},
      {"TQMSG", 6, 4, "again", 6},
  };
  EXPECT_EQ(script.entries(), want);
}

TEST_F(TqmsgTest, TextsSurviveTheTranscriptUnchanged) {
  MessageScript script;
  const char* texts[] = {
      "Settings will be applied to 3 machines",
      "a|b||c",
      "line one\nline two\r\n",
      "C:\\QK\\HVUPDCLI.Log",
      "\\p is not a bar, \\n is not a newline\\",
      "",
      "trailing blanks   ",
  };
  // The texts include bars, backslash escapes, newlines, an empty string and trailing blanks; each
  // must come back exactly as written.
  for (const char* t : texts) box_(5, 1, t);
  // A null text must be recorded as an empty string, not dereferenced.
  box_(3, 1, nullptr);
  auto entries = script.entries();
  ASSERT_EQ(entries.size(), std::size(texts) + 1);
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(entries[i].text, texts[i]);
  EXPECT_EQ(entries.back().text, "");
}

TEST_F(TqmsgTest, LowDriveListIsRecordedWithoutTakingAnAnswer) {
  MessageScript script;
  script.answers({7});
  // ShowLowDriveList is recorded as an entry with zeros and its own name as text, and it does not
  // use up the scripted 7.
  lowDrives_();
  EXPECT_EQ(box_(6, 3, "q"), 7);
  std::vector<MessageEntry> want = {{"TQMSG", 0, 0, "ShowLowDriveList", 0}, {"TQMSG", 6, 3, "q", 7}};
  EXPECT_EQ(script.entries(), want);
}

TEST_F(TqmsgTest, ConcurrentCallersEachTakeOneAnswerInTranscriptOrder) {
  MessageScript script;
  std::vector<int> answers;
  // Eighty distinct answers 100..179, for 8 threads of 10 calls each.
  for (int i = 0; i < 80; ++i) answers.push_back(100 + i);
  script.answers(answers);
  std::vector<std::thread> threads;
  std::vector<std::vector<int>> got(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) got[t].push_back(box_(6, 3, ("thread " + std::to_string(t)).c_str()));
    });
  for (auto& th : threads) th.join();
  std::vector<int> all;
  for (auto& g : got) all.insert(all.end(), g.begin(), g.end());
  std::sort(all.begin(), all.end());
  // After sorting, the combined results equal the script, so each answer was handed out exactly
  // once.
  EXPECT_EQ(all, answers);  // none lost, none given twice
  auto entries = script.entries();
  ASSERT_EQ(entries.size(), 80u);
  // The i-th transcript entry must hold the i-th answer, so taking an answer and writing its entry
  // must happen as one step across threads.
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].answer, answers[i]) << i;
}

TEST_F(TqmsgTest, ScriptIsSharedWithChildProcesses) {
  MessageScript script;
  script.answers({7, 6});
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // _exit skips gtest's and atexit's handlers in the child; the exit status carries the result.
  if (pid == 0) _exit(box_(6, 3, "child") == 7 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent receives the script's second answer, 6, so the child's use of 7 was seen across
  // processes. A null out-pointer is accepted.
  EXPECT_EQ(corvane::ScriptedMessage("PLAIN", 1, 3, "parent", nullptr), true);
  std::vector<MessageEntry> want = {{"TQMSG", 6, 3, "child", 7}, {"PLAIN", 1, 3, "parent", 6}};
  EXPECT_EQ(script.entries(), want);
}

TEST_F(TqmsgTest, WithoutTranscriptOrWindowTheDefaultIsReturned) {
  unsetenv("CORVANE_MSG_TRANSCRIPT");
  int answer = -5;
  // With no transcript set, ScriptedMessage returns false and leaves the out-value as it was.
  EXPECT_FALSE(corvane::ScriptedMessage("PLAIN", 1, 1, "x", &answer));
  EXPECT_EQ(answer, -5);
  // No application object in this test program: nothing can be shown.
  struct Case {
    int buttons, want;
  } cases[] = {{1, 1}, {3, 6}, {4, 6}};
  for (auto c : cases) EXPECT_EQ(box_(1, c.buttons, "headless"), c.want) << c.buttons;
  // ShowLowDriveList must also return without a window to show it in.
  lowDrives_();  // must not crash either
}

TEST(MessageScriptFixture, RestoresEnvironment) {
  setenv("CORVANE_MSG_SCRIPT", "/outer/script", 1);
  unsetenv("CORVANE_MSG_TRANSCRIPT");
  {
    MessageScript script;
    // While the fixture lives, CORVANE_MSG_TRANSCRIPT names its transcript file, and the
    // transcript starts empty.
    EXPECT_STREQ(std::getenv("CORVANE_MSG_TRANSCRIPT"), script.transcriptPath().c_str());
    EXPECT_TRUE(script.entries().empty());
  }
  // Leaving the scope restores the outer script value and unsets the transcript variable again.
  EXPECT_STREQ(std::getenv("CORVANE_MSG_SCRIPT"), "/outer/script");
  EXPECT_EQ(std::getenv("CORVANE_MSG_TRANSCRIPT"), nullptr);
  // Removes the value set above so later tests do not inherit it.
  unsetenv("CORVANE_MSG_SCRIPT");
}

}  // namespace

// The machine fixture installs the modules where the console looks for them.
#include "platform/path.h"
#include "platform/registry.h"
#include "tests/support/machine_root.h"

namespace {

using corvane::test::MachineOptions;
using corvane::test::MachineRoot;
using corvane::test::MessagingModule;

// The console's lookup: "QKPATH" cut at its last backslash + "\TQMSG.DLL".
std::string InstalledMessagingPath() {
  char value[1024] = {0};
  DWORD size = sizeof value;
  // size is in and out: it starts as the buffer's byte size and comes back as the number of bytes
  // read.
  DWORD type = 0;
  if (SHGetValueA(HKEY_LOCAL_MACHINE, corvane::test::kConfigKey, "QKPATH", &type, value, &size) != ERROR_SUCCESS)
    return std::string();
  std::string path = value;
  // If QKPATH were "C:\A\B.EXE", this gives "C:\A\TQMSG.DLL". With no backslash, rfind gives npos
  // and the whole value is kept.
  return path.substr(0, path.rfind('\\')) + "\\TQMSG.DLL";
}

TEST(MachineFixture, InstallsModulesAsTheConsoleFindsThem) {
  struct Case {
    MessagingModule messaging;
    bool loads, hasExport;
  } cases[] = {
      {MessagingModule::Installed, true, true},
      {MessagingModule::NoExport, true, false},
      {MessagingModule::Missing, false, false},
  };
  for (auto c : cases) {
    MachineOptions o;
    o.messaging = c.messaging;
    MachineRoot machine(o);
    std::string win = InstalledMessagingPath();
    EXPECT_EQ(win, "C:\\Program Files\\Halvorn\\TQMSG.DLL");
    // MapPath turns the console's drive path into a host path that dlopen can open.
    void* h = dlopen(corvane::MapPath(win).c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(h != nullptr, c.loads);
    if (h) {
      EXPECT_EQ(dlsym(h, "SetMessageBoxA") != nullptr, c.hasExport);
      dlclose(h);
    }
    // These files and folders must exist whichever messaging mode was chosen.
    EXPECT_TRUE(machine.exists("C:\\Program Files\\Halvorn\\ZPX.DLL"));
    // This path is spelled in another case than the one written, so lookups must ignore case.
    EXPECT_TRUE(machine.exists("c:\\programdata\\HALVORN"));
    EXPECT_TRUE(machine.exists("C:\\QK"));
  }
}

TEST(MachineFixture, OptionalValuesAndRootLifetime) {
  std::string root;
  {
    MachineOptions o;
    o.installPath = false;
    o.webModule = false;
    MachineRoot machine(o);
    root = machine.root();
    // CORVANE_ROOT names the machine root only while the MachineRoot lives; the root directory
    // must be gone after it is destroyed.
    EXPECT_STREQ(std::getenv("CORVANE_ROOT"), root.c_str());
    EXPECT_EQ(InstalledMessagingPath(), "");
    EXPECT_FALSE(machine.exists("C:\\Program Files\\Halvorn\\ZPX.DLL"));
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(MachineFixture, WritesFilesWithTimesAndReadsThemBack) {
  MachineRoot machine;
  // LocalTime builds a time_t from local calendar fields, and the check below reads hour 14 back
  // through localtime_r.
  time_t t = corvane::test::LocalTime(2024, 3, 5, 14, 30, 0);
  machine.writeFile("C:\\ProgramData\\Halvorn\\ClientUPDH\\127.0.0.5.ini", "[Status]\r\nA=1\r\n", t);
  // The folder exists once, whatever case later paths use.
  machine.writeFile("C:\\ProgramData\\Halvorn\\CLIENTUPDH\\127.0.0.6.ini", "x");
  EXPECT_EQ(machine.readFile("c:\\programdata\\halvorn\\clientupdh\\127.0.0.5.INI"), "[Status]\r\nA=1\r\n");
  auto host = machine.hostPath("C:\\ProgramData\\Halvorn\\ClientUPDH\\127.0.0.5.ini");
  // hostPath maps drive C to <root>/drive_c and keeps the case of the path it is given.
  EXPECT_EQ(host, machine.root() + "/drive_c/ProgramData/Halvorn/ClientUPDH/127.0.0.5.ini");
  struct stat st;
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, t);
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_hour, 14);
  EXPECT_TRUE(machine.exists("C:\\ProgramData\\Halvorn\\ClientUPDH\\127.0.0.6.ini"));
  // Reading a file that does not exist throws instead of returning empty text.
  EXPECT_THROW(machine.readFile("C:\\nothing.txt"), std::runtime_error);
}

}  // namespace
