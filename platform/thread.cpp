/*
 * Implements Windows-style threads and the cooperative Worker. CreateThread runs the routine on a
 * detached std::thread and returns a ThreadObject handle that shares a ThreadState with it, so
 * whichever of the two outlives the other keeps the state alive. Worker keeps its run, stop, pause
 * and park flags under m_ with cv_; both the body (through WorkerContext) and the owner wait on
 * these. The wake hook has its own mutex, so it never runs while m_ is held.
 */
#include "platform/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace {

// Shared by the thread and its handle: either may go first.
struct ThreadState {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
};

class ThreadObject : public corvane::KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<ThreadState> s) : s_(std::move(s)) {}
  DWORD Wait(DWORD ms) override {
    std::unique_lock<std::mutex> lk(s_->m);
    if (ms == INFINITE) {
      s_->cv.wait(lk, [&] { return s_->done; });
      return WAIT_OBJECT_0;
    }
    return s_->cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return s_->done; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
  }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> lk(s_->m);
    return s_->exitCode;
  }

 private:
  std::shared_ptr<ThreadState> s_;
};

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & CREATE_SUSPENDED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  // The id is the host thread id, known only once the thread runs; wait for
  // it so the caller gets the same number the thread logs.
  auto idReady = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  // tid and haveId live in this stack frame and the lambda captures them by reference; that holds
  // only because this function waits below until they are set.
  DWORD tid = 0;
  bool haveId = false;
  try {
    std::thread t([state, start, param, idReady, &tid, &haveId] {
      {
        std::lock_guard<std::mutex> lk(idReady->first);
        tid = GetCurrentThreadId();
        haveId = true;
      }
      idReady->second.notify_all();
      DWORD code = start(param);
      {
        std::lock_guard<std::mutex> lk(state->m);
        state->exitCode = code;
        state->done = true;
      }
      state->cv.notify_all();
    });
    // Detached, so the thread's end is seen only through ThreadState, never by joining.
    t.detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::unique_lock<std::mutex> lk(idReady->first);
    idReady->second.wait(lk, [&] { return haveId; });
  }
  if (threadId) *threadId = tid;
  // The handle holds its own shared_ptr to the state, so closing it leaves the running thread
  // unaffected.
  return static_cast<corvane::KernelObject*>(new ThreadObject(state));
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto* t = dynamic_cast<ThreadObject*>(corvane::ToObject(thread));
  if (!t || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = t->ExitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

namespace corvane {

bool WorkerContext::StopRequested() const {
  std::lock_guard<std::mutex> lk(w_->m_);
  return w_->stop_;
}

void WorkerContext::PausePoint() {
  std::unique_lock<std::mutex> lk(w_->m_);
  // No park when a stop is pending, so a pause never delays a stopping worker.
  if (w_->stop_ || w_->pauseRequests_ == 0) return;
  w_->parked_ = true;
  // Wakes a RequestPause that is waiting for parked_.
  w_->cv_.notify_all();
  w_->cv_.wait(lk, [&] { return w_->stop_ || w_->pauseRequests_ == 0; });
  w_->parked_ = false;
}

bool WorkerContext::SleepOrStop(DWORD ms) {
  std::unique_lock<std::mutex> lk(w_->m_);
  if (ms == INFINITE) {
    w_->cv_.wait(lk, [&] { return w_->stop_; });
    return false;
  }
  // wait_for returns the predicate's value, which is true when stopped, so the result is inverted:
  // false on stop, true when the time ran out.
  return !w_->cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return w_->stop_; });
}

void WorkerContext::SetWakeHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lk(w_->hookMutex_);
  w_->hook_ = std::move(hook);
}

Worker::~Worker() {
  RequestStop();
  // Join refuses on the worker's own thread, so a destructor running inside the body detaches the
  // thread instead of joining itself.
  if (!Join() && thread_.joinable()) thread_.detach();  // destroyed by its own body
}

bool Worker::Start(Body body) {
  std::unique_lock<std::mutex> lk(m_);
  if (running_) return false;
  if (thread_.joinable()) {
    // Ended but not joined yet: the thread is leaving, this is short.
    std::thread old = std::move(thread_);
    lk.unlock();
    old.join();
    lk.lock();
    if (running_ || thread_.joinable()) return false;  // another Start won
  }
  stop_ = false;
  pauseRequests_ = 0;
  parked_ = false;
  exitCode_ = STILL_ACTIVE;
  running_ = true;
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      WorkerContext ctx(this);
      DWORD code = body(ctx);
      // Cleared before the run is marked ended; clearing waits for any hook call in flight, so
      // joiners never see a hook still using the body's objects.
      ctx.SetWakeHook(nullptr);
      std::lock_guard<std::mutex> g(m_);
      exitCode_ = code;
      running_ = false;
      parked_ = false;
      cv_.notify_all();
    });
  } catch (const std::system_error&) {
    // The thread never started, so the worker is reported as ended with exit code 0.
    running_ = false;
    exitCode_ = 0;
    return false;
  }
  id_ = thread_.get_id();
  return true;
}

void Worker::CallWakeHook() {
  std::lock_guard<std::mutex> lk(hookMutex_);
  if (hook_) hook_();
}

void Worker::RequestStop() {
  {
    std::lock_guard<std::mutex> lk(m_);
    if (!running_) return;
    stop_ = true;
    cv_.notify_all();
  }
  // Called after m_ is released, keeping the rule that m_ is never held while the hook runs.
  CallWakeHook();
}

bool Worker::Join(DWORD ms) {
  std::unique_lock<std::mutex> lk(m_);
  // id_ is stale once the thread has been joined, so it is compared only while thread_ is
  // joinable.
  if (thread_.joinable() && std::this_thread::get_id() == id_) return false;
  auto ended = [&] { return !running_; };
  if (ms == INFINITE) {
    cv_.wait(lk, ended);
  } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), ended)) {
    return false;
  }
  if (thread_.joinable()) {
    std::thread t = std::move(thread_);
    lk.unlock();
    t.join();
  }
  return true;
}

bool Worker::RequestPause(DWORD ms) {
  std::unique_lock<std::mutex> lk(m_);
  // Counted even when the worker is not running; Start resets the count.
  ++pauseRequests_;
  if (!running_) return true;
  // The body asking for its own pause would wait for itself.
  if (std::this_thread::get_id() == id_) return false;
  lk.unlock();
  CallWakeHook();
  lk.lock();
  auto settled = [&] { return parked_ || !running_; };
  if (ms == INFINITE) {
    cv_.wait(lk, settled);
    return true;
  }
  return cv_.wait_for(lk, std::chrono::milliseconds(ms), settled);
}

void Worker::Resume() {
  std::lock_guard<std::mutex> lk(m_);
  // An extra Resume leaves the count at zero.
  if (pauseRequests_ > 0) --pauseRequests_;
  cv_.notify_all();
}

bool Worker::IsRunning() const {
  std::lock_guard<std::mutex> lk(m_);
  return running_;
}

bool Worker::IsPaused() const {
  std::lock_guard<std::mutex> lk(m_);
  return parked_;
}

DWORD Worker::ExitCode() const {
  std::lock_guard<std::mutex> lk(m_);
  return exitCode_;
}

}  // namespace corvane
