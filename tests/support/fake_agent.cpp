/*
 * Listens for UDP on one port on every address and keeps each datagram with its sender and the
 * loopback address it was sent to. The constructor binds the socket and then starts a thread
 * running run(). run() appends to got_ under mu_ and wakes waiters through cv_, while datagrams(),
 * texts(), waitFor() and clear() read or reset that list under the same mutex. The destructor sets
 * stop_ and joins the thread before closing the socket. replyFrom() is static and opens its own
 * socket for each call, so it needs no FakeAgent.
 */
#include "tests/support/fake_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace corvane::test {

namespace {

std::string Ip(const in_addr& a) {
  // INET_ADDRSTRLEN fits the longest dotted IPv4 text.
  char buf[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

}  // namespace

FakeAgent::FakeAgent(int port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("fake agent: socket");
  int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);  // the console sends to 127.x.y.z of each client
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // errno is copied before close, which may overwrite it.
    std::string err = std::strerror(errno);
    ::close(fd_);
    throw std::runtime_error("fake agent: bind port " + std::to_string(port) + ": " + err);
  }
  // Started last, after a successful bind, so run() never sees an unbound socket and a throw above
  // never leaves a thread to join.
  thread_ = std::thread([this] { run(); });
}

FakeAgent::~FakeAgent() {
  stop_ = true;
  // poll() waits at most 20 ms per round, so the loop sees stop_ within about that long; the
  // socket is closed only after the join, so run() never polls a closed descriptor.
  thread_.join();
  ::close(fd_);
}

void FakeAgent::run() {
  // 64 KiB covers the largest UDP payload.
  std::vector<char> buf(65536);
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    sockaddr_in src{};
    iovec iov{buf.data(), buf.size()};
    char control[256];
    msghdr msg{};
    msg.msg_name = &src;
    msg.msg_namelen = sizeof src;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd_, &msg, 0);
    // A failed receive records nothing and the loop polls again.
    if (n < 0) continue;
    AgentDatagram d;
    d.bytes.assign(buf.data(), static_cast<size_t>(n));
    d.from = Ip(src.sin_addr);
    d.fromPort = ntohs(src.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        // to stays empty when no packet-info message came with the datagram.
        d.to = Ip(info.ipi_addr);
      }
    }
    {
      std::lock_guard<std::mutex> l(mu_);
      got_.push_back(std::move(d));
    }
    // Notified after the lock is released, so woken waiters can take mu_ at once.
    cv_.notify_all();
  }
}

std::vector<AgentDatagram> FakeAgent::datagrams() const {
  std::lock_guard<std::mutex> l(mu_);
  // Returns a copy, so callers can read it while the thread keeps appending.
  return got_;
}

std::vector<std::string> FakeAgent::texts() const {
  std::vector<std::string> out;
  for (const auto& d : datagrams()) out.push_back(d.bytes);
  return out;
}

bool FakeAgent::waitFor(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> l(mu_);
  // The predicate is checked before waiting, so a count already reached returns true at once;
  // counts include every datagram since construction or the last clear().
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return got_.size() >= count; });
}

void FakeAgent::clear() {
  std::lock_guard<std::mutex> l(mu_);
  got_.clear();
}

void FakeAgent::replyFrom(const char* ip127, const std::string& bytes, int port) {
  in_addr from{};
  if (!ip127 || inet_pton(AF_INET, ip127, &from) != 1 || (ntohl(from.s_addr) >> 24) != 127)
    throw std::invalid_argument(std::string("fake agent: not a loopback address: ") + (ip127 ? ip127 : "(null)"));
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("fake agent: socket");
  sockaddr_in src{};
  src.sin_family = AF_INET;
  src.sin_addr = from;
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  dst.sin_port = htons(static_cast<uint16_t>(port));
  // Binding to ip127 with port 0 sets the sender address the console sees and takes any free port;
  // a short send counts as a failure.
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) == 0 &&
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst) ==
                static_cast<ssize_t>(bytes.size());
  // errno is read before close; it is used only when ok is false.
  std::string err = std::strerror(errno);
  ::close(fd);
  if (!ok) throw std::runtime_error("fake agent: reply from " + std::string(ip127) + ": " + err);
}

}  // namespace corvane::test
