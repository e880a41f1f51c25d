// Every wait of the remote tools (answer polls, the settle time before an
// answer is read, the remote-desktop pauses) goes through one waiter, so a
// test can count the waits and their lengths without real time, and a
// closing dialog can end a wait early.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/types.h"

// Stop request of one worker: set once by its owner, seen by every wait.
class CRemoteStop {
 public:
  void Stop();
  bool Stopped() const { return stopped_.load(); }
  // Sleeps ms or until Stop(); true when the full time passed.
  bool SleepFor(DWORD ms);

 private:
  std::atomic<bool> stopped_{false};
  std::mutex m_;
  std::condition_variable cv_;
};

class CRemoteWaiter {
 public:
  virtual ~CRemoteWaiter() = default;
  // Waits ms milliseconds; false when stop was asked before or meanwhile.
  virtual bool Wait(DWORD ms, CRemoteStop* stop) = 0;
};

// The waiter in force (real time unless a test put its own in).
CRemoteWaiter& RemoteWaiter();
// Puts waiter in force; nullptr brings real time back. Returns the previous
// one (nullptr for real time).
CRemoteWaiter* SetRemoteWaiter(CRemoteWaiter* waiter);

// Waits through the waiter in force.
inline bool RemoteWait(DWORD ms, CRemoteStop* stop = nullptr) { return RemoteWaiter().Wait(ms, stop); }
