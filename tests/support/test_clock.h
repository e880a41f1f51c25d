// The program's clock pinned for one test: every clock call of the program
// (GetLocalTime, GetSystemTime, GetTickCount, corvane::TimeNow) and the
// last-write time of the files it writes read the pinned time until the
// scope ends. See platform/testclock.h.
#pragma once

#include <cstdint>
#include <ctime>
#include <stdexcept>

#include "platform/testclock.h"
#include "platform/timeutil.h"

namespace corvane::test {

class PinnedClock {
 public:
  // A local date and time (the TZ of the test run).
  PinnedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, unsigned ms = 0)
      : PinnedClock(corvane::LocalMakeTime(year, month, day, hour, minute, second), ms) {}
  explicit PinnedClock(time_t utc, unsigned ms = 0) {
    if (!corvane::PinTestClock(utc, ms)) throw std::runtime_error("test clock: CORVANE_TEST is not set");
  }
  ~PinnedClock() { corvane::ReleaseTestClock(); }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;

  void advance(int64_t ms) { corvane::AdvanceTestClock(ms); }
  void set(time_t utc, unsigned ms = 0) { corvane::PinTestClock(utc, ms); }
};

}  // namespace corvane::test
