/*
 * Tests the thread layer. CreateThread handles must signal at exit and report exit codes. Worker
 * runs one body at a time: the body gets a WorkerContext through which it checks for stop, parks
 * at PausePoint safe points, sleeps with SleepOrStop and can install a wake hook. The controlling
 * thread calls Start, RequestPause (waiting up to a timeout for the park), Resume, RequestStop,
 * Join and ExitCode. Gate and atomics coordinate the threads, and Eventually polls because another
 * thread's progress is only seen after a delay.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using corvane::Worker;
using corvane::WorkerContext;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock is used so wall-clock changes cannot skew the elapsed milliseconds.
long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Polls cond for up to ms; the state of another thread is only eventually
// visible.
template <class F>
bool Eventually(F cond, int ms = 3000) {
  // cond is checked before the time, so a condition already true returns at once; each failed
  // check sleeps 1 ms.
  auto t = Clock::now();
  while (!cond()) {
    if (MsSince(t) > ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Setting the promise once releases every waiter on the shared future; set_value may be called
// only once.
struct Gate {
  std::promise<void> open;
  // This works because open is declared first, so it is already built when its future is taken.
  std::shared_future<void> opened{open.get_future().share()};
};

DWORD WINAPI WaitOnGate(LPVOID p) {
  static_cast<Gate*>(p)->opened.wait();
  // The exit code that HandleSignalsAtEndAndGivesExitCode expects.
  return 42;
}

DWORD WINAPI ReportId(LPVOID p) {
  *static_cast<DWORD*>(p) = GetCurrentThreadId();
  return 0;
}

}  // namespace

TEST(CreateThread, HandleSignalsAtEndAndGivesExitCode) {
  Gate gate;
  HANDLE h = CreateThread(nullptr, 0, WaitOnGate, &gate, 0, nullptr);
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  // A running thread reports STILL_ACTIVE, and a 20 ms wait times out while the gate is shut.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
  gate.open.set_value();
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  // Signalled stays signalled.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(h));
}

TEST(CreateThread, IdMatchesWhatTheThreadSees) {
  DWORD seen = 0, given = 0;
  HANDLE h = CreateThread(nullptr, 0, ReportId, &seen, 0, &given);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(seen, given);
  EXPECT_NE(given, GetCurrentThreadId());
  CloseHandle(h);
}

TEST(CreateThread, ClosingTheHandleLeavesTheThreadRunning) {
  Gate gate;
  std::atomic<bool> ran{false};
  struct Arg {
    Gate* gate;
    std::atomic<bool>* ran;
  } arg{&gate, &ran};
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Arg*>(p);
        a->gate->opened.wait();
        *a->ran = true;
        return 0;
      },
      &arg, 0, nullptr);
  ASSERT_NE(h, nullptr);
  // The handle is closed before the gate opens; the thread must still finish its work.
  CloseHandle(h);
  gate.open.set_value();
  EXPECT_TRUE(Eventually([&] { return ran.load(); }));
}

TEST(CreateThread, RefusesSuspendedStartAndBadArguments) {
  Gate gate;
  // The gate is opened first so that a thread started anyway could not block forever.
  gate.open.set_value();
  EXPECT_EQ(CreateThread(nullptr, 0, WaitOnGate, &gate, CREATE_SUSPENDED, nullptr), nullptr);
  // A suspended start is refused with ERROR_NOT_SUPPORTED.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  DWORD code;
  EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
}

// inStep is true only inside a step, so a pause that is granted only at PausePoint always finds it
// false. Over five rounds, steps must stay still for 30 ms while paused and move again after
// Resume.
TEST(Worker, PauseIsTakenOnlyAtSafePoints) {
  Worker w;
  std::atomic<bool> inStep{false};
  std::atomic<int> steps{0};
  ASSERT_TRUE(w.Start([&](WorkerContext& ctx) -> DWORD {
    while (!ctx.StopRequested()) {
      inStep = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      steps++;
      inStep = false;
      ctx.PausePoint();
    }
    return 7;
  }));
  ASSERT_TRUE(Eventually([&] { return steps > 0; }));
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(w.RequestPause(5000));
    EXPECT_TRUE(w.IsPaused());
    EXPECT_FALSE(inStep.load()) << "parked in the middle of a step";
    int at = steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(steps.load(), at) << "worker went on while paused";
    w.Resume();
    ASSERT_TRUE(Eventually([&] { return steps > at; }));
  }
  // The exit code reads STILL_ACTIVE until the body returns.
  EXPECT_EQ(w.ExitCode(), STILL_ACTIVE);
  w.RequestStop();
  ASSERT_TRUE(w.Join(5000));
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.ExitCode(), 7u);
}

// Two pause requests need two resumes: after the first Resume the worker is still parked and steps
// do not move.
TEST(Worker, PausesNestUntilEveryRequestIsResumed) {
  Worker w;
  std::atomic<int> steps{0};
  w.Start([&](WorkerContext& ctx) -> DWORD {
    while (!ctx.StopRequested()) {
      steps++;
      ctx.PausePoint();
      ctx.SleepOrStop(1);
    }
    return 0;
  });
  ASSERT_TRUE(w.RequestPause(5000));
  ASSERT_TRUE(w.RequestPause(5000));
  w.Resume();
  int at = steps;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(steps.load(), at);
  EXPECT_TRUE(w.IsPaused());
  w.Resume();
  EXPECT_TRUE(Eventually([&] { return steps > at; }));
}

// A stop must end a 60-second SleepOrStop at once, and must also release a worker parked at
// PausePoint, whose next SleepOrStop then returns false. Either way the body returns 3 within one
// second.
TEST(Worker, StopReachesAWorkerThatIsPausedOrSleeping) {
  struct Case {
    const char* what;
    DWORD sleepMs;
    bool pauseFirst;
  } cases[] = {{"sleeping", 60000, false}, {"paused", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Worker w;
    std::atomic<bool> started{false};
    w.Start([&](WorkerContext& ctx) -> DWORD {
      started = true;
      for (;;) {
        ctx.PausePoint();
        if (!ctx.SleepOrStop(c.sleepMs)) return 3;
      }
    });
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    if (c.pauseFirst) {
      ASSERT_TRUE(w.RequestPause(5000));
    }
    auto t = Clock::now();
    w.RequestStop();
    EXPECT_TRUE(w.Join(5000));
    EXPECT_LT(MsSince(t), 1000);
    EXPECT_EQ(w.ExitCode(), 3u);
  }
}

// RequestPause(100) gives up after about 100 ms (90 to 2000 allowed) because the worker is not at
// a safe point. The request is kept, so the worker parks once the gate opens, and Resume lets it
// finish.
TEST(Worker, PauseWithTimeoutDoesNotHangOnABlockedWorker) {
  // The worker waits for the GUI thread (as a marshalled call would); the
  // GUI thread asks for a pause: it must get its answer, not deadlock.
  Worker w;
  Gate gui;
  std::atomic<bool> blocked{false};
  w.Start([&](WorkerContext& ctx) -> DWORD {
    blocked = true;
    gui.opened.wait();
    ctx.PausePoint();
    return 0;
  });
  ASSERT_TRUE(Eventually([&] { return blocked.load(); }));
  auto t = Clock::now();
  EXPECT_FALSE(w.RequestPause(100));
  long long took = MsSince(t);
  EXPECT_GE(took, 90);
  EXPECT_LT(took, 2000);
  // The request stays: once unblocked the worker parks at its safe point.
  gui.open.set_value();
  EXPECT_TRUE(Eventually([&] { return w.IsPaused(); }));
  w.Resume();
  EXPECT_TRUE(w.Join(5000));
}

TEST(Worker, PauseOfAnEndedWorkerReturnsAtOnce) {
  Worker w;
  // With no thread running, a pause returns true at once even with INFINITE; Resume balances the
  // request.
  EXPECT_TRUE(w.RequestPause(INFINITE));  // never started
  w.Resume();
  w.Start([](WorkerContext&) -> DWORD { return 1; });
  ASSERT_TRUE(w.Join(5000));
  EXPECT_TRUE(w.RequestPause(INFINITE));
  w.Resume();
  EXPECT_EQ(w.ExitCode(), 1u);
}

// RequestPause and RequestStop each run the hook. It sets kicked under the mutex and notifies, so
// the wait below wakes and the loop goes back to PausePoint, where the worker parks or sees the
// stop.
TEST(Worker, WakeHookRunsOnPauseAndStopRequests) {
  // A worker blocked in a wait of its own is woken by its hook.
  Worker w;
  std::mutex m;
  std::condition_variable cv;
  bool kicked = false;
  w.Start([&](WorkerContext& ctx) -> DWORD {
    corvane::WakeHookScope scope(ctx, [&] {
      std::lock_guard<std::mutex> lk(m);
      kicked = true;
      cv.notify_all();
    });
    // Safe point first: a request made before the hook was in place is
    // seen here, one made later wakes the wait below.
    for (;;) {
      ctx.PausePoint();
      if (ctx.StopRequested()) return 0;
      // The lock is released at the end of each pass, so the hook can take the mutex while the
      // worker is parked.
      std::unique_lock<std::mutex> lk(m);
      cv.wait(lk, [&] { return kicked; });
      kicked = false;
    }
  });
  EXPECT_TRUE(w.RequestPause(5000));
  w.Resume();
  auto t = Clock::now();
  w.RequestStop();
  EXPECT_TRUE(w.Join(5000));
  EXPECT_LT(MsSince(t), 1000);
}

// Inside its own body, Join and RequestPause return false at once instead of waiting on
// themselves. A finished worker can be started again with a new body and exit code; while that
// body runs, a second Start is refused and Join(20) times out.
TEST(Worker, CannotJoinItselfAndCanBeRestarted) {
  Worker w;
  std::atomic<int> selfJoin{-1}, selfPause{-1};
  ASSERT_TRUE(w.Start([&](WorkerContext& ctx) -> DWORD {
    selfJoin = w.Join(INFINITE) ? 1 : 0;
    selfPause = w.RequestPause(INFINITE) ? 1 : 0;
    w.Resume();
    ctx.PausePoint();
    return 5;
  }));
  ASSERT_TRUE(w.Join(5000));
  EXPECT_EQ(selfJoin.load(), 0);
  EXPECT_EQ(selfPause.load(), 0);
  EXPECT_EQ(w.ExitCode(), 5u);

  Gate gate;
  ASSERT_TRUE(w.Start([&](WorkerContext&) -> DWORD {
    gate.opened.wait();
    return 6;
  }));
  EXPECT_TRUE(w.IsRunning());
  EXPECT_FALSE(w.Start([](WorkerContext&) -> DWORD { return 0; })) << "second body while running";
  EXPECT_FALSE(w.Join(20));
  gate.open.set_value();
  ASSERT_TRUE(w.Join(5000));
  EXPECT_EQ(w.ExitCode(), 6u);
}

// Leaving the scope stops and joins the worker: the 60-second SleepOrStop returns false, ended is
// set, and all of this takes under a second.
TEST(Worker, DestructionStopsAndJoins) {
  std::atomic<bool> ended{false};
  auto t = Clock::now();
  {
    Worker w;
    w.Start([&](WorkerContext& ctx) -> DWORD {
      while (ctx.SleepOrStop(60000)) {
      }
      ended = true;
      return 0;
    });
  }
  EXPECT_TRUE(ended.load());
  EXPECT_LT(MsSince(t), 1000);
}

// With no stop, SleepOrStop returns true after the whole 50 ms; 49 allows 1 ms of rounding.
TEST(Worker, SleepOrStopSleepsTheFullTimeWithoutAStop) {
  Worker w;
  std::atomic<long long> slept{-1};
  std::atomic<bool> full{false};
  w.Start([&](WorkerContext& ctx) -> DWORD {
    auto t = Clock::now();
    full = ctx.SleepOrStop(50);
    slept = MsSince(t);
    return 0;
  });
  ASSERT_TRUE(w.Join(5000));
  EXPECT_TRUE(full.load());
  EXPECT_GE(slept.load(), 49);
}
