// The console as a process: fatal start failures, the single-instance
// rendezvous and the unattended run beside an open console.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/log.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/afxwin.h"

extern char** environ;

using corvane::test::MachineOptions;
using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::MessagingModule;

namespace {

const std::string kConsole = std::string(CORVANE_BINARY_DIR) + "/corvane";

// A console process started with the environment of the test (machine
// root, message script); killed at the end if still running.
class Console {
 public:
  explicit Console(const std::vector<std::string>& args = {}) {
    std::vector<char*> argv{const_cast<char*>(kConsole.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (posix_spawn(&pid_, kConsole.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Console() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Exit code, or -1 when it did not end within ms.
  int Wait(int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool Running() {
    int status = 0;
    return !done_ && waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

bool WaitForWindow(int ms) {
  for (int waited = 0; waited <= ms; waited += 100) {
    if (FindWindowA(nullptr, "Halvorn Dunmark")) return true;
    corvane::ui::ProcessPendingEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct FatalCase {
  const char* name;
  bool installPath;
  MessagingModule messaging;
  const char* text;
};

TEST(Startup, FatalFailuresSayWhyInAPlainBoxAndEndWithZero) {
  const FatalCase cases[] = {
      {"no QKPATH", false, MessagingModule::Installed, "Halvorn Antivirus is not installed         "},
      {"module missing", true, MessagingModule::Missing, "Failed to load Messaging module!!   "},
      {"export missing", true, MessagingModule::NoExport, "Failed to Get Messaging module!!   "},
  };
  for (const FatalCase& c : cases) {
    MachineOptions options;
    options.installPath = c.installPath;
    options.messaging = c.messaging;
    MachineRoot root(options);
    MessageScript script(root.root());
    root.writeFile(kConsoleLogFile, "entry of an earlier run\r\n");
    Console console;
    EXPECT_EQ(console.Wait(30000), 0) << c.name;
    const auto entries = script.entries();
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0].source, "PLAIN") << c.name;
    EXPECT_EQ(entries[0].text, c.text) << c.name;
    // The set-up had already dropped the earlier run's log.
    EXPECT_FALSE(root.exists(kConsoleLogFile)) << c.name;
  }
}

TEST(Startup, SecondStartRaisesTheFirstAndSlashSRunsBesideIt) {
  MachineRoot root;
  MessageScript script(root.root());
  // The status folder of an installed console: without it the first
  // console's watcher logs its failure late in the set-up, after the window
  // can be found, which would land beside the markers below.
  std::filesystem::create_directories(root.hostPath(std::string(corvane::test::kDataDir) + "\\TQSTATUS"));
  corvane::ui::EnsureApplication();
  root.writeFile(kConsoleLogFile, "entry of an earlier run\r\n");
  Console first;
  ASSERT_TRUE(WaitForWindow(30000)) << "the first console never showed its window";
  const std::string log = root.exists(kConsoleLogFile) ? root.readFile(kConsoleLogFile) : "";
  EXPECT_EQ(log.find("earlier run"), std::string::npos);

  // A plain second start, and one whose text is not exactly "/S", end at
  // once without running any set-up: a marker in the log survives them.
  const std::vector<std::vector<std::string>> raising = {{}, {"/S", "x"}, {"-S"}, {std::string(300, 'S')}};
  for (const auto& args : raising) {
    root.writeFile(kConsoleLogFile, "marker\r\n");
    Console second(args);
    EXPECT_EQ(second.Wait(20000), 0);
    EXPECT_EQ(root.readFile(kConsoleLogFile), "marker\r\n");
    EXPECT_TRUE(first.Running());
  }

  // "/s" (any case) runs a second instance: its set-up deletes the log.
  root.writeFile(kConsoleLogFile, "marker\r\n");
  Console unattended({"/s"});
  EXPECT_EQ(unattended.Wait(30000), 0);
  EXPECT_FALSE(root.exists(kConsoleLogFile) && root.readFile(kConsoleLogFile) == "marker\r\n");
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(script.entries().empty());
}

TEST(Startup, SlashSWithNoConsoleOpenRunsAndEndsWithoutAWindow) {
  MachineRoot root;
  MessageScript script(root.root());
  Console unattended({"/S"});
  EXPECT_EQ(unattended.Wait(30000), 0);
  EXPECT_TRUE(root.exists("C:\\ProgramData\\Halvorn\\Group"));
  EXPECT_TRUE(script.entries().empty());
}

}  // namespace
