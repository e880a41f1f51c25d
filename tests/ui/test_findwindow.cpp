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
#include <thread>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;
namespace fs = std::filesystem;

namespace {
const DlgTemplate kTemplate = {9201, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 100, 60, "Verdana", 8,
                               nullptr, 0};

// The second process: shows a minimised window with the title, says it is
// ready, and leaves once its window has been restored by the first process.
int ChildMain(const char* title) {
  EnsureApplication();
  RegisterDialogTemplate(&kTemplate);
  CDialog dlg(9201);
  if (!dlg.Create(9201)) return 3;
  dlg.SetWindowText(title);
  dlg.ShowWindow(SW_MINIMIZE);
  test::Pump(10);
  std::ofstream(std::getenv("CORVANE_UI_CHILD_READY")) << "ready\n";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    test::Pump(10);
    if (!dlg.IsIconic() && dlg.IsWindowVisible()) {
      std::ofstream(std::string(std::getenv("CORVANE_UI_CHILD_READY")) + ".raised") << "raised\n";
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

  pid_t Spawn(const std::string& title, const std::string& ready) {
    pid_t pid = fork();
    if (pid == 0) {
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

  std::string root;
  std::vector<pid_t> children;
};

TEST_F(FindWindowTest, SecondProcessFindsAndRaisesTheFirstWindow) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Halvorn Dunmark", ready);
  ASSERT_TRUE(WaitFor(ready, 15000));

  struct Case {
    const char* title;
    bool found;
  } cases[] = {{"Halvorn Dunmark", true}, {"Halvorn Dunmark ", false}, {"halvorn dunmark", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(FindWindowA(nullptr, c.title) != nullptr, c.found) << '"' << c.title << '"';

  HWND h = FindWindowA(nullptr, "Halvorn Dunmark");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsRemoteWindow(h));
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);  // not a window of this process
  EXPECT_TRUE(ShowWindow(h, SW_SHOWNORMAL));
  EXPECT_TRUE(SetForegroundWindow(h));
  EXPECT_EQ(Reap(pid, 15000), 0);
  EXPECT_TRUE(fs::exists(ready + ".raised"));
}

TEST_F(FindWindowTest, DeadProcessIsNotFound) {
  const std::string ready = root + "/ready";
  pid_t pid = Spawn("Stale Console", ready);
  ASSERT_TRUE(WaitFor(ready, 15000));
  ASSERT_NE(FindWindowA(nullptr, "Stale Console"), nullptr);
  kill(pid, SIGKILL);
  Reap(pid, 5000);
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
}  // namespace
