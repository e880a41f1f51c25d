// A fake client agent on loopback: receives what the console sends to the
// agent port and answers from a client's own 127.x.y.z address.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

struct AgentDatagram {
  std::string to;    // destination address the console used, "127.0.0.5"
  std::string from;  // sender address
  int fromPort = 0;
  std::string bytes;
};

class FakeAgent {
 public:
  static constexpr int kAgentPort = 23838;
  static constexpr int kConsolePort = 24606;

  // Binds the agent port (SO_REUSEADDR); throws when it cannot.
  explicit FakeAgent(int port = kAgentPort);
  ~FakeAgent();
  FakeAgent(const FakeAgent&) = delete;
  FakeAgent& operator=(const FakeAgent&) = delete;

  std::vector<AgentDatagram> datagrams() const;
  // Payloads only, in arrival order.
  std::vector<std::string> texts() const;
  // Waits until at least count datagrams arrived; false on time-out.
  bool waitFor(size_t count, int timeoutMs = 5000) const;
  void clear();

  // Sends bytes from a socket bound to ip127 (must be 127.x.y.z) to
  // 127.0.0.1:port, as the agent on that client answers. Throws on a
  // non-loopback address or a failed send.
  static void replyFrom(const char* ip127, const std::string& bytes, int port = kConsolePort);

 private:
  void run();

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<AgentDatagram> got_;
};

}  // namespace corvane::test
