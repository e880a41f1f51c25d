/*
 * Implements the stop token and the swappable waiter. CRemoteStop pairs an atomic flag with a
 * condition variable, so Stop wakes any SleepFor at once. RemoteWaiter returns the installed
 * waiter if there is one, otherwise a real waiter that sleeps, or waits on the stop when one is
 * given.
 */
#include "remote/waiter.h"

#include <chrono>

#include "platform/timeutil.h"

void CRemoteStop::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_);
    // The flag is set under the mutex, so a SleepFor that is between checking it and starting to
    // wait cannot miss the notify.
    stopped_ = true;
  }
  cv_.notify_all();
}

bool CRemoteStop::SleepFor(DWORD ms) {
  std::unique_lock<std::mutex> lock(m_);
  // wait_for returns the predicate's value: true when stopped. Negating it gives true only when
  // the full time passed.
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_.load(); });
}

namespace {

class RealWaiter : public CRemoteWaiter {
 public:
  bool Wait(DWORD ms, CRemoteStop* stop) override {
    if (stop == nullptr) {
      Sleep(ms);
      return true;
    }
    return stop->SleepFor(ms);
  }
};

RealWaiter g_realWaiter;
std::atomic<CRemoteWaiter*> g_waiter{nullptr};

}  // namespace

CRemoteWaiter& RemoteWaiter() {
  CRemoteWaiter* w = g_waiter.load();
  // With no waiter installed, real time is used.
  return w ? *w : g_realWaiter;
}

CRemoteWaiter* SetRemoteWaiter(CRemoteWaiter* waiter) { return g_waiter.exchange(waiter); }
