// The raw side of the benchmarks' ratios: whole-file reads and writes and a
// bare notice datagram, with nothing of the console in between.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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

// "GSUI" to the agent port of a loopback address.
inline void NotifyRaw(const std::string& ip) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(23838);
  inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
  sendto(s, "GSUI", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);
}

}  // namespace corvane::bench
