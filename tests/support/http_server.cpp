/*
 * Runs a loopback HTTP server for tests that serves one connection at a time on a background
 * thread. The constructor binds a kernel-chosen port and starts serve(), which accepts each
 * connection and passes it to handle(). handle() parses the request, records it under mu_, wakes
 * waitForRequests(), then answers with the status, body and delay that respond() and delayMs()
 * last set. The destructor sets stop_, which serve() and any pending read or delay check within
 * about 50 ms, then joins the thread.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace corvane::test {

namespace {

int BindLoopback() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  return fd;
}

// Reads back the port the kernel assigned at bind time.
int PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Leading spaces and tabs are dropped, and trailing ones plus a carriage return; an all-blank
// string gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

void SendAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    // MSG_NOSIGNAL keeps a peer that has hung up from raising SIGPIPE; a failed or zero send ends
    // the loop, leaving the reply partial.
    ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int UnusedLoopbackPort() {
  int fd = BindLoopback();
  int port = PortOf(fd);
  ::close(fd);  // bound but never listening: connections are refused
  return port;
}

HttpServer::HttpServer() {
  listenFd_ = BindLoopback();
  port_ = PortOf(listenFd_);
  if (::listen(listenFd_, 8) != 0) throw std::runtime_error("listen");
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  // serve() sees the flag within its 50 ms poll; joining before close keeps the thread from
  // polling a closed descriptor.
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

void HttpServer::respond(int status, const std::string& body) {
  std::lock_guard<std::mutex> l(mu_);
  status_ = status;
  body_ = body;
}

void HttpServer::delayMs(int ms) {
  std::lock_guard<std::mutex> l(mu_);
  delayMs_ = ms;
}

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard<std::mutex> l(mu_);
  return requests_;
}

bool HttpServer::waitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> l(mu_);
  // Returns true at once if count requests are already recorded, false if fewer have arrived after
  // timeoutMs.
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void HttpServer::serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout bounds how long the destructor waits for the loop to notice stop_.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void HttpServer::handle(int fd) {
  std::string in;
  char buf[4096];
  size_t headerEnd = std::string::npos;
  size_t need = 0;
  // Each read waits at most 2 s; a timeout or a closed peer returns false.
  auto readMore = [&]() {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
    return true;
  };
  // A client that stalls or closes before the blank line ending the headers gets no reply and its
  // request is not recorded.
  while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos)
    if (stop_ || !readMore()) return;
  HttpRequest req;
  std::string head = in.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  // For "POST /a HTTP/1.1" sp1 is 4 and sp2 is 7, so target is "/a"; with a single space sp1
  // equals sp2 and target is empty.
  size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
  req.method = first.substr(0, sp1);
  req.target = sp2 > sp1 ? first.substr(sp1 + 1, sp2 - sp1 - 1) : std::string();
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    // Names are trimmed and lower-cased and values trimmed; a repeated header keeps its last value
    // and lines without a colon are skipped.
    if (colon != std::string::npos) req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    pos = e + 2;
  }
  if (auto it = req.headers.find("content-length"); it != req.headers.end()) need = std::stoul(it->second);
  // If the peer stops before Content-Length bytes arrive, the body is whatever came, since substr
  // clamps to the data.
  while (in.size() - (headerEnd + 4) < need)
    if (stop_ || !readMore()) break;
  req.body = in.substr(headerEnd + 4, need);

  int status, delay;
  std::string body;
  {
    std::lock_guard<std::mutex> l(mu_);
    requests_.push_back(req);
    status = status_;
    body = body_;
    delay = delayMs_;
  }
  cv_.notify_all();
  // The delay runs in 10 ms steps so shutdown cuts it short; 25 ms waits 30 ms.
  for (int waited = 0; waited < delay && !stop_; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The reason phrase is "OK" below 400 and "Error" otherwise; Connection: close matches closing
  // the socket after every reply.
  std::string reply = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body;
  SendAll(fd, reply);
}

}  // namespace corvane::test
