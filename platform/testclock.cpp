/*
 * Keeps the pinned wall time in nanoseconds and the pinned tick count in atomics, which every
 * clock read checks without locking; pinning, advancing and releasing are serialized by one mutex.
 * A read returns the pinned value when one is set, and the real clock otherwise. A carry added to
 * the real tick count keeps ticks from falling back after a release. The FILETIME conversion and
 * the file-stamp helpers read the same pinned value.
 */
#include "platform/testclock.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>


namespace corvane {
namespace {

bool Testing() {
  const char* t = std::getenv("CORVANE_TEST");
  return t && *t && std::strcmp(t, "0") != 0;
}

constexpr int64_t kNotPinned = INT64_MIN;

// Read by every clock call on any thread; written only by tests.
std::atomic<int64_t> g_pinnedNs{kNotPinned};
std::atomic<uint64_t> g_pinnedTicks{0};
// Added to the real tick count after a release, so ticks never go back.
std::atomic<uint64_t> g_tickCarry{0};
std::mutex g_change;  // pin, advance and release one at a time

ULONGLONG RealTicks() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

struct timespec FromNs(int64_t ns) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  // Division truncates toward zero, so times before 1970 give a negative remainder: -1500000000 ns
  // becomes -1 s and -500000000, normalized to -2 s and 500000000.
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    --ts.tv_sec;
  }
  return ts;
}

}  // namespace

struct timespec ClockNow() {
  const int64_t pinned = g_pinnedNs.load(std::memory_order_acquire);
  if (pinned != kNotPinned) return FromNs(pinned);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

time_t TimeNow() { return ClockNow().tv_sec; }

bool PinTestClock(time_t utc, unsigned milliseconds) {
  if (!Testing()) return false;
  std::lock_guard<std::mutex> hold(g_change);
  // Only the first pin seeds the ticks from the real count plus the carry; pinning again changes
  // the wall time but leaves the ticks where they stood.
  if (g_pinnedNs.load() == kNotPinned) g_pinnedTicks.store(RealTicks() + g_tickCarry.load());
  g_pinnedNs.store(static_cast<int64_t>(utc) * 1000000000 + static_cast<int64_t>(milliseconds) * 1000000,
                   std::memory_order_release);
  return true;
}

void AdvanceTestClock(int64_t milliseconds) {
  std::lock_guard<std::mutex> hold(g_change);
  const int64_t pinned = g_pinnedNs.load();
  if (pinned == kNotPinned) return;
  g_pinnedTicks.fetch_add(static_cast<uint64_t>(milliseconds));
  g_pinnedNs.store(pinned + milliseconds * 1000000, std::memory_order_release);
}

void ReleaseTestClock() {
  std::lock_guard<std::mutex> hold(g_change);
  if (g_pinnedNs.load() == kNotPinned) return;
  const uint64_t stood = g_pinnedTicks.load();
  const uint64_t real = RealTicks();
  // If the pinned ticks ran ahead of the real ones, the gap becomes the carry; otherwise the
  // earlier carry stays as it was.
  if (stood > real) g_tickCarry.store(stood - real);
  g_pinnedNs.store(kNotPinned, std::memory_order_release);
}

bool TestClockPinned() { return g_pinnedNs.load(std::memory_order_acquire) != kNotPinned; }

bool PinnedFileStamp(struct timespec* ts) {
  const int64_t pinned = g_pinnedNs.load(std::memory_order_acquire);
  if (pinned == kNotPinned || !ts) return false;
  *ts = FromNs(pinned);
  return true;
}

bool StampPinnedTime(int fd) {
  struct timespec ts[2];
  // UTIME_OMIT leaves the access time untouched; only the modification time in ts[1] is set.
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  if (!PinnedFileStamp(&ts[1])) return false;
  return futimens(fd, ts) == 0;
}

namespace clock_detail {

ULONGLONG Ticks(ULONGLONG realTicks) {
  if (g_pinnedNs.load(std::memory_order_acquire) != kNotPinned) return g_pinnedTicks.load();
  return realTicks + g_tickCarry.load();
}

}  // namespace clock_detail
}  // namespace corvane

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (!ft) return;
  const struct timespec now = corvane::ClockNow();
  // 100-ns intervals from 1601 to 1970.
  const uint64_t v = (static_cast<uint64_t>(now.tv_sec) + 11644473600ull) * 10000000ull +
                     static_cast<uint64_t>(now.tv_nsec) / 100u;
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}
