#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/support/machine_root.h"

using Clock = std::chrono::steady_clock;

namespace {

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Each test gets a machine root of its own, so lock files do not meet.
class MachineRootTest : public ::testing::Test {
 protected:
  corvane::test::MachineRoot machine_;
  const std::string root_ = machine_.root();
};

}  // namespace

TEST(Event, InitialStateAndResetMode) {
  // Two zero-time waits in a row show whether a signal is consumed.
  struct Case {
    BOOL manual, initial;
    DWORD first, second;
  } cases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual=" << c.manual << " initial=" << c.initial);
    HANDLE e = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
    // Set then reset leaves nothing to take.
    ASSERT_TRUE(SetEvent(e));
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
  }
}

TEST(Event, TimedWaitWaitsItsTime) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto t = Clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 60), WAIT_TIMEOUT);
  EXPECT_GE(MsSince(t), 59);
  CloseHandle(e);
}

TEST(Event, WaitersReleasedPerResetMode) {
  // A manual-reset event releases every waiter; an auto-reset event one per
  // SetEvent.
  for (BOOL manual : {TRUE, FALSE}) {
    SCOPED_TRACE(manual ? "manual" : "auto");
    HANDLE e = CreateEventA(nullptr, manual, FALSE, nullptr);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
      waiters.emplace_back([&] {
        if (WaitForSingleObject(e, 60000) == WAIT_OBJECT_0) through++;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(e);
    if (manual) {
      for (auto& w : waiters) w.join();
      EXPECT_EQ(through.load(), 3);
    } else {
      // Each signal lets exactly one waiter through and is used up by it;
      // the next is given only then (setting a set event does nothing).
      for (int want = 1; want <= 3; ++want) {
        if (want > 1) SetEvent(e);
        auto t = Clock::now();
        while (through < want && MsSince(t) < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(through.load(), want);
      }
      for (auto& w : waiters) w.join();
      EXPECT_EQ(through.load(), 3);
      EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT);
    }
    CloseHandle(e);
  }
}

TEST(Event, StopsAThreadThroughAnExitEvent) {
  // A drawing thread that ticks until its manual-reset exit event is set; the
  // owner then waits for it a bounded time.
  HANDLE exitEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        while (WaitForSingleObject(static_cast<HANDLE>(p), 10) == WAIT_TIMEOUT) {
        }
        return 0;
      },
      exitEvent, 0, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  SetEvent(exitEvent);
  EXPECT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
  CloseHandle(t);
  CloseHandle(exitEvent);
}

TEST(Event, WrongHandles) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_FALSE(SetEvent(m));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ResetEvent(nullptr));
  CloseHandle(m);
}

TEST(MutexName, SeparatorsBecomeUnderscores) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Global\\Corporate Corvane", "Global_Corporate Corvane"},
      {"Local/a\\b", "Local_a_b"},
      {"..", "_."},
      {".hidden", "_hidden"},
      {"Plain", "Plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::MutexFileName(c.name), c.file) << c.name;
}

TEST_F(MachineRootTest, NamedMutexExistsWhileAnyHandleIsOpen) {
  const char* name = "Global\\Corporate Corvane";
  HANDLE a = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/.mutex/Global_Corporate Corvane"));

  HANDLE b = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // Another name is free.
  HANDLE other = CreateMutexA(nullptr, FALSE, "Global\\Something else");
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(other);

  // The first holder leaving does not free the name: b still has it.
  CloseHandle(a);
  HANDLE c = CreateMutexA(nullptr, FALSE, name);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(b);
  CloseHandle(c);

  HANDLE d = CreateMutexA(nullptr, FALSE, name);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(d);
}

TEST_F(MachineRootTest, NamedMutexIsFreedWhenItsHolderIsKilled) {
  const char* name = "Global\\Corporate Corvane";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    HANDLE m = CreateMutexA(nullptr, TRUE, name);
    char r = (m && GetLastError() == 0) ? 'y' : 'n';
    (void)!write(ready[1], &r, 1);
    for (;;) pause();  // holds the mutex until killed
  }
  close(ready[1]);
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  EXPECT_EQ(r, 'y') << "child could not create the mutex";

  HANDLE m = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(m);

  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  m = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(m);
}

TEST_F(MachineRootTest, OnlyOneOfManyRacingProcessesCreatesTheName) {
  const int kProcs = 8;
  for (int round = 0; round < 5; ++round) {
    std::string name = "Global\\Race " + std::to_string(round);
    int go[2], hold[2], made[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(made), 0);
    std::vector<pid_t> kids;
    for (int i = 0; i < kProcs; ++i) {
      pid_t p = fork();
      ASSERT_GE(p, 0);
      if (p == 0) {
        close(go[1]);
        close(hold[1]);
        close(made[0]);
        char c;
        (void)!read(go[0], &c, 1);  // start together
        HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
        int code = !m ? 2 : GetLastError() == 0 ? 0 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 3;
        (void)!write(made[1], "c", 1);
        while (read(hold[0], &c, 1) > 0) {  // hold the handle until all created
        }
        _exit(code);
      }
      kids.push_back(p);
    }
    close(go[0]);
    close(hold[0]);
    close(made[1]);
    close(go[1]);  // EOF releases every child at once
    // No handle may close before every child has made its call: a name
    // freed early would be created twice. (EOF: a child died before.)
    char c;
    for (int i = 0; i < kProcs && read(made[0], &c, 1) == 1; ++i) {
    }
    close(made[0]);
    close(hold[1]);
    int created = 0, existed = 0;
    for (pid_t p : kids) {
      int status = 0;
      ASSERT_EQ(waitpid(p, &status, 0), p);
      ASSERT_TRUE(WIFEXITED(status));
      int code = WEXITSTATUS(status);
      created += code == 0;
      existed += code == 1;
    }
    EXPECT_EQ(created, 1) << "round " << round;
    EXPECT_EQ(existed, kProcs - 1) << "round " << round;
  }
}

TEST(Mutex, OwnershipIsRecursivePerThread) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // again, same thread

  std::atomic<DWORD> other{0};
  std::thread t([&] { other = WaitForSingleObject(m, 30); });
  t.join();
  EXPECT_EQ(other.load(), WAIT_TIMEOUT);
  std::thread notOwner([&] {
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
  });
  notOwner.join();

  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));  // released as often as taken

  std::thread u([&] {
    other = WaitForSingleObject(m, 1000);
    ReleaseMutex(m);
  });
  u.join();
  EXPECT_EQ(other.load(), WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST_F(MachineRootTest, ExistingMutexIsNotTakenOnCreation) {
  HANDLE a = CreateMutexA(nullptr, TRUE, "Taken");
  HANDLE b = CreateMutexA(nullptr, TRUE, "Taken");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_FALSE(ReleaseMutex(b));
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(MachineRootTest, NamedMutexFailsWhereNoFolderCanBeMade) {
  // The root is a plain file: nothing can be created under it.
  std::string file = root_ + "/file";
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  setenv("CORVANE_ROOT", file.c_str(), 1);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "X"), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}
