// The raw side of the benchmarks' ratios: whole-file reads and writes and a
// bare notice datagram, with nothing of the console in between.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The i-th made-up PC: a 12-character key of prefix and number, and an
// address of its own on loopback.
inline std::string PcKey(const char* prefix, int i) {
  char key[24];  // room for any int; keys stay 12 characters below a million PCs
  snprintf(key, sizeof key, "%s%0*d", prefix, static_cast<int>(12 - std::strlen(prefix)), i);
  return key;
}
inline std::string PcIp(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

inline void WriteWhole(const std::string& host, const std::string& text) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  close(fd);
}

inline std::string ReadWhole(const std::string& host) {
  std::string out;
  char buf[1 << 16];
  int fd = open(host.c_str(), O_RDONLY);
  if (fd < 0) return out;
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fd);
  return out;
}

// "GSUI" to the agent port of a loopback address; broadcast where the
// console's own socket allows it, so both pay the same set-up.
inline void NotifyRaw(const std::string& ip, bool broadcast = false) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (broadcast) {
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(23838);
  inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
  sendto(s, "GSUI", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);
}

}  // namespace corvane::bench
