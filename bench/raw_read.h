// The yardstick of the benchmarks: reading every byte of the given host
// files once with plain open/read/close. Seconds taken.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;
inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

inline double RawRead(const std::vector<std::string>& files) {
  static char buf[65536];
  auto t0 = Clock::now();
  size_t total = 0;
  for (const std::string& f : files) {
    int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) total += static_cast<size_t>(n);
    close(fd);
  }
  benchmark::DoNotOptimize(total);
  return Since(t0);
}

}  // namespace corvane::bench
