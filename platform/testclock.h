// The program's clock, and a clock that tests can pin.
//
// GetLocalTime, GetSystemTime, GetSystemTimeAsFileTime, GetTickCount(64),
// corvane::TimeNow and the last-write time the file calls give a file they
// wrote (CreateFileA handles, text-mode WinFopen streams, the private-profile
// writes) all read this clock. Tests pin it, so files and texts holding dates
// come out byte for byte the same on every run.
//
// Pinning works only when the environment has CORVANE_TEST set (to anything
// but "0"; every test program sets it): in the console and its tools the
// clock is always the real one. A pinned clock stands still until it is
// advanced: the wall time and the tick count move together, by the amount
// given, and only then. Released, the wall time is the real one again and the
// tick count goes on from where it stood, never back.
//
// Waits and time-outs (WaitForSingleObject, Sleep, socket time-outs) keep
// running on the real clock.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/types.h"

// The current time as a FILETIME (UTC).
void GetSystemTimeAsFileTime(LPFILETIME ft);

namespace corvane {

// time() of the C runtime, through this clock.
time_t TimeNow();
// The wall clock (UTC) to the nanosecond, through this clock.
struct timespec ClockNow();

// Pins the clock at utc (seconds since 1970) plus milliseconds. False, and
// nothing changed, outside tests.
bool PinTestClock(time_t utc, unsigned milliseconds = 0);
// Moves a pinned clock on (wall time and tick count); nothing when the clock
// is not pinned.
void AdvanceTestClock(int64_t milliseconds);
// Back to the real clock.
void ReleaseTestClock();
bool TestClockPinned();

// For the file calls: when the clock is pinned, stamps the file's last-write
// time with it (a file just written) and returns true; otherwise leaves the
// file's time as the kernel set it.
bool StampPinnedTime(int fd);
// The same for a time about to be set by the caller: replaced by the pinned
// time when pinned.
bool PinnedFileStamp(struct timespec* ts);

namespace clock_detail {
// The tick count, pinned or not (GetTickCount64 of timeutil).
ULONGLONG Ticks(ULONGLONG realTicks);
}  // namespace clock_detail

}  // namespace corvane
