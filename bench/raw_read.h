// The yardstick of the benchmarks: reading every byte of the given host
// files once with plain open/read/close. Seconds taken.
#pragma once

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/raw_io.h"

namespace corvane::bench {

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

// The same bytes when the files must first be found: a plain readdir walk
// of the tree under folder (no stat beyond the entry type), reading every
// file whose name holds suffix. Seconds taken.
inline double RawWalkRead(const std::string& folder, const char* suffix) {
  static char buf[65536];
  auto t0 = Clock::now();
  size_t total = 0;
  std::vector<std::string> todo{folder};
  while (!todo.empty()) {
    const std::string dir = todo.back();
    todo.pop_back();
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      if (e->d_type == DT_DIR) {
        todo.push_back(path);
      } else if (name.find(suffix) != std::string::npos) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) total += static_cast<size_t>(n);
        close(fd);
      }
    }
    closedir(d);
  }
  benchmark::DoNotOptimize(total);
  return Since(t0);
}

}  // namespace corvane::bench
