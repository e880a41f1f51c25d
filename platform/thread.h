// Threads. CreateThread hands out a waitable handle as on Windows; workers of
// the program run on corvane::Worker, which is never suspended or killed:
// the owner asks for a pause or a stop and the worker honours it at its
// safe points.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/handle.h"
#include "platform/types.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);

// Starts a thread running start(param). The handle is signalled when the
// thread ends; closing it does not stop the thread. CREATE_SUSPENDED is not
// supported (threads are never suspended): the call fails with
// ERROR_NOT_SUPPORTED.
#define CREATE_SUSPENDED 0x00000004u
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD threadId);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

namespace corvane {

class Worker;

// What a worker's body sees of its owner's requests.
class WorkerContext {
 public:
  bool StopRequested() const;
  // A safe point: blocks while a pause is requested; returns at once when a
  // stop is requested.
  void PausePoint();
  // Sleeps ms milliseconds or until a stop is requested. Returns true when
  // the full time passed, false on stop.
  bool SleepOrStop(DWORD ms);
  // Called (on the requesting thread) whenever a stop or pause is asked, so
  // a worker blocked in a wait of its own (a folder watch, a socket) can be
  // woken to reach its next safe point. Pass nullptr to clear; once cleared
  // the hook is no longer running nor will run.
  void SetWakeHook(std::function<void()> hook);

 private:
  friend class Worker;
  explicit WorkerContext(Worker* w) : w_(w) {}
  Worker* w_;
};

// Clears the wake hook when leaving a scope whose objects the hook uses.
class WakeHookScope {
 public:
  WakeHookScope(WorkerContext& ctx, std::function<void()> hook) : ctx_(ctx) {
    ctx_.SetWakeHook(std::move(hook));
  }
  ~WakeHookScope() { ctx_.SetWakeHook(nullptr); }
  WakeHookScope(const WakeHookScope&) = delete;
  WakeHookScope& operator=(const WakeHookScope&) = delete;

 private:
  WorkerContext& ctx_;
};

class Worker {
 public:
  using Body = std::function<DWORD(WorkerContext&)>;

  Worker() = default;
  // Asks a running worker to stop and joins it.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs body on a new thread. False when a body is still running. A worker
  // that has ended may be started again; requests of the previous run are
  // forgotten.
  bool Start(Body body);
  void RequestStop();
  // Waits up to ms for the body to end. True when it has ended (or was never
  // started). A worker cannot join itself: false at once.
  bool Join(DWORD ms = INFINITE);
  // Asks the worker to park at its next safe point and waits up to ms for
  // that. True once parked or ended; false on timeout, in which case the
  // request stays in force and the worker parks when it reaches a safe point.
  // Every RequestPause, whatever its result, is matched by one Resume.
  // Asked from the body itself: false at once.
  bool RequestPause(DWORD ms);
  void Resume();
  bool IsRunning() const;
  // True while the worker is parked at a safe point.
  bool IsPaused() const;
  // STILL_ACTIVE while running, else what the body returned (0 if never run).
  DWORD ExitCode() const;

 private:
  friend class WorkerContext;
  void CallWakeHook();

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  bool running_ = false;
  bool stop_ = false;
  int pauseRequests_ = 0;
  bool parked_ = false;
  DWORD exitCode_ = 0;
  std::thread::id id_;
  // Guarded by hookMutex_, which is held while the hook runs so clearing it
  // waits for a call in flight. m_ is never held while the hook runs.
  std::mutex hookMutex_;
  std::function<void()> hook_;
};

}  // namespace corvane
