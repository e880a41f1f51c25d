// Finding the window of another console process by its title and raising
// it: the single-instance rendezvous, across real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;
namespace fs = std::filesystem;

namespace {
const DlgTemplate kTemplate = {9201, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 100, 60, "Verdana", 8,
                               nullptr, 0};
const DlgTemplate kHiddenTemplate = {9202, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 60, "Verdana", 8,
                                     nullptr, 0};

// The second process: shows a minimised window with the title, says it is
// ready, and leaves once its window has been restored by the first process.
// With CORVANE_UI_CHILD_BUSY_MS it titles a hidden window first and then
// keeps its GUI thread busy that long before showing it, as a long set-up does.
int ChildMain(const char* title) {
  EnsureApplication();
  RegisterDialogTemplate(&kTemplate);
  RegisterDialogTemplate(&kHiddenTemplate);
  const char* busy = std::getenv("CORVANE_UI_CHILD_BUSY_MS");
  const UINT id = busy ? 9202 : 9201;
  CDialog dlg(id);
  if (!dlg.Create(id)) return 3;
  dlg.SetWindowText(title);
  if (busy) {
    std::ofstream(std::getenv("CORVANE_UI_CHILD_READY")) << "ready\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(busy)));
  }
  dlg.ShowWindow(SW_MINIMIZE);
  test::Pump(10);
  if (!busy) std::ofstream(std::getenv("CORVANE_UI_CHILD_READY")) << "ready\n";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    test::Pump(10);
    if (!dlg.IsIconic() && dlg.IsWindowVisible()) {
      const std::string ready = std::getenv("CORVANE_UI_CHILD_READY");
      std::ofstream(ready + ".raised") << "raised\n";
      // Stays until the first process has its answer: leaving at once
      // could end this process before its server thread replied.
      while (!std::filesystem::exists(ready + ".done") && std::chrono::steady_clock::now() < until) test::Pump(10);
      return 0;
    }
  }
  return 4;
}

// Entry of the second process (the test binary run again with a filter).
TEST(FindWindowChild, Run) {
  const char* t = std::getenv("CORVANE_UI_CHILD_TITLE");
  if (!t) GTEST_SKIP() << "runs only as the second process";
  std::_Exit(ChildMain(t));
}

class FindWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-findwindow-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    setenv("CORVANE_ROOT", root.c_str(), 1);
    EnsureApplication();
  }
  void TearDown() override {
    for (pid_t p : children) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    fs::remove_all(root);
  }

  pid_t Spawn(const std::string& title, const std::string& ready, int busyMs = 0) {
    pid_t pid = fork();
    if (pid == 0) {
      if (busyMs > 0) setenv("CORVANE_UI_CHILD_BUSY_MS", std::to_string(busyMs).c_str(), 1);
      setenv("CORVANE_UI_CHILD_TITLE", title.c_str(), 1);
      setenv("CORVANE_UI_CHILD_READY", ready.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      execl("/proc/self/exe", "child", "--gtest_filter=FindWindowChild.Run", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    children.push_back(pid);
    return pid;
  }

  static bool WaitFor(const std::string& file, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (fs::exists(file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  int Reap(pid_t pid, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        children.erase(std::remove(children.begin(), children.end(), pid), children.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -2;
  }

  // Raises the child's window and sees the child leave because of it.
  // ackMs 0: through ShowWindow and its own wait for the answer; else the
  // same request waits that long (a child still busy answers late).
  void ExpectRaised(HWND h, pid_t pid, const std::string& ready, int ackMs = 0) {
    EXPECT_TRUE(ackMs ? RaiseRemoteWindow(h, SW_SHOWNORMAL, ackMs) : ShowWindow(h, SW_SHOWNORMAL));
    std::ofstream(ready + ".done") << "done\n";
    EXPECT_EQ(Reap(pid, 60000), 0);
    EXPECT_TRUE(fs::exists(ready + ".raised"));
  }

  std::vector<fs::path> Registrations() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root + "/.windows"))
      if (e.is_regular_file()) files.push_back(e.path());
    return files;
  }

  std::string root;
  std::vector<pid_t> children;
};

TEST_F(FindWindowTest, SecondProcessFindsAndRaisesTheFirstWindow) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Halvorn Dunmark", ready);
  ASSERT_TRUE(WaitFor(ready, 60000));

  struct Case {
    const char* title;
    bool found;
  } cases[] = {{"Halvorn Dunmark", true}, {"Halvorn Dunmark ", false}, {"halvorn dunmark", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(FindWindowA(nullptr, c.title) != nullptr, c.found) << '"' << c.title << '"';

  HWND h = FindWindowA(nullptr, "Halvorn Dunmark");
  ASSERT_NE(h, nullptr);
  // The same window is the same handle: finding it again makes no new proxy.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(FindWindowA(nullptr, "Halvorn Dunmark"), h);
  EXPECT_TRUE(IsRemoteWindow(h));
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);  // not a window of this process
  EXPECT_TRUE(SetForegroundWindow(h));
  ExpectRaised(h, pid, ready);
}

TEST_F(FindWindowTest, DeadProcessIsNotFound) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Stale Console", ready);
  ASSERT_TRUE(WaitFor(ready, 60000));
  ASSERT_NE(FindWindowA(nullptr, "Stale Console"), nullptr);
  kill(pid, SIGKILL);
  Reap(pid, 60000);
  EXPECT_EQ(FindWindowA(nullptr, "Stale Console"), nullptr);
  // Its registration is cleaned up on the way.
  int left = 0;
  for (const auto& e : fs::directory_iterator(root + "/.windows")) left += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(left, 0);
}

TEST_F(FindWindowTest, OwnWindowsAreFoundDirectly) {
  RegisterDialogTemplate(&kTemplate);
  CDialog dlg(9201);
  ASSERT_TRUE(dlg.Create(9201));
  dlg.SetWindowText("Local Title");
  HWND h = FindWindowA(nullptr, "Local Title");
  EXPECT_EQ(h, dlg.m_hWnd);
  EXPECT_FALSE(IsRemoteWindow(h));
  dlg.DestroyWindow();
  EXPECT_EQ(FindWindowA(nullptr, "Local Title"), nullptr);
}

// A console still in its set-up has registered its title but runs no event
// loop: the lookup waits for it instead of taking it for dead.
TEST_F(FindWindowTest, WindowOfABusySetUpIsWaitedForAndKept) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Busy Console", ready, 2500);
  ASSERT_TRUE(WaitFor(ready, 60000));
  ASSERT_EQ(Registrations().size(), 1u);
  HWND h = FindWindowA(nullptr, "Busy Console");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Registrations().size(), 1u);
  // Found while its set-up may still run (a loaded machine answers a probe
  // late, and a late answer counts as alive): the raise waits for it.
  ExpectRaised(h, pid, ready, 60000);
}

// A registration goes only with its process: a stopped process that cannot
// answer keeps it and is still found; a live process that does not serve the
// socket (its pid taken over by another program) keeps it but is not found;
// a pid that is gone loses it.
TEST_F(FindWindowTest, RegistrationIsDeletedOnlyWhenItsProcessIsGone) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Stopped Console", ready);
  ASSERT_TRUE(WaitFor(ready, 60000));
  kill(pid, SIGSTOP);
  EXPECT_NE(FindWindowA(nullptr, "Stopped Console"), nullptr);
  ASSERT_EQ(Registrations().size(), 1u);
  kill(pid, SIGCONT);

  const fs::path file = Registrations()[0];
  std::string title, server;
  {
    std::ifstream in(file);
    std::getline(in, title);
    std::getline(in, server);
  }
  kill(pid, SIGKILL);
  Reap(pid, 60000);
  struct Case {
    const char* name;
    pid_t owner;
    bool kept;
  } cases[] = {{"live pid, no server", 1, true}, {"pid gone", pid, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file) << title << "\n" << server << "\n" << c.owner << "\n";
    EXPECT_EQ(FindWindowA(nullptr, "Stopped Console"), nullptr);
    EXPECT_EQ(fs::exists(file), c.kept);
  }
}
}  // namespace
