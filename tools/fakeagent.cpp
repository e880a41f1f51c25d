// corvane-fake-agent ROOT: answers for every client PC of the machine root
// ROOT as their agents would (tests/support/agent_model.h), each on its own
// 127.x.y.z address, until it is ended (SIGTERM or SIGINT). New clients are
// picked up every few seconds. Only loopback addresses are ever bound.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/agent_model.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvane-fake-agent ROOT\n");
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).string();
  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "corvane-fake-agent: %s is not a machine root\n", root.c_str());
    return 2;
  }
  setenv("CORVANE_ROOT", root.c_str(), 1);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  try {
    corvane::test::FakeAgentModel model;
    std::printf("corvane-fake-agent: answering for %zu clients of %s\n", model.addresses().size(), root.c_str());
    std::fflush(stdout);
    int ticks = 0;
    while (!g_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (++ticks % 50 == 0) model.refresh();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-fake-agent: %s\n", e.what());
    return 1;
  }
}
