// A one-thread HTTP/1.1 server on 127.0.0.1 for tests of the web-data
// module: records every request and answers a canned response.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

struct HttpRequest {
  std::string method;
  std::string target;                          // "/Tessaro/UpdateServer.aspx"
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

class HttpServer {
 public:
  HttpServer();  // listens on an ephemeral loopback port
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  // What the next requests are answered with.
  void respond(int status, const std::string& body);
  // Holds each answer back this long (for time-out tests).
  void delayMs(int ms);

  std::vector<HttpRequest> requests() const;
  bool waitForRequests(size_t count, int timeoutMs) const;

 private:
  void serve();
  void handle(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<HttpRequest> requests_;
  int status_ = 200;
  std::string body_;
  int delayMs_ = 0;
};

// A loopback port with nothing listening on it.
int UnusedLoopbackPort();

}  // namespace corvane::test
