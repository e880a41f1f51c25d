// Shared set-up of the fuzz harnesses: one machine root per run, and the
// input laid down as a file the way an agent or an editor would leave it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace corvane::fuzz {

// The machine root of this run (made on first use, CORVANE_ROOT set).
inline const std::string& Root() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/corvane_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    setenv("CORVANE_ROOT", tmpl, 1);
    setenv("CORVANE_TEST", "1", 1);  // nothing leaves loopback
    const std::string r = tmpl;
    for (const char* d : {"/drive_c", "/drive_c/QK", "/drive_c/QK/Data", "/drive_c/Windows"})
      mkdir((r + d).c_str(), 0755);
    return r;
  }();
  return root;
}

// Replaces host (a path below the root) with the bytes: written beside it
// and renamed over, so every run is a new file to the caches.
inline void Lay(const std::string& host, const uint8_t* data, size_t size) {
  const std::string tmp = host + ".fuzz";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  for (size_t off = 0; off < size;) {
    ssize_t n = write(fd, data + off, size - off);
    if (n <= 0) std::abort();
    off += static_cast<size_t>(n);
  }
  close(fd);
  if (rename(tmp.c_str(), host.c_str()) != 0) std::abort();
}

}  // namespace corvane::fuzz
