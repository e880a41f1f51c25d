// What the tests of hostile agents' files share: files over the read cap
// and a watchdog for calls a hostile count could keep busy for hours.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/readcap.h"
#include "tests/support/machine_root.h"

namespace corvane::test {

// head, then zeros up to size bytes (sparse: no disk for the zeros); by
// default one byte over the cap of agents' files.
inline void WriteOversized(const MachineRoot& root, const std::string& winPath, const std::string& head,
                           unsigned long long size = corvane::kMaxAgentFileBytes + 1ULL) {
  root.writeFile(winPath, head);
  std::filesystem::resize_file(root.hostPath(winPath), size);
}

// The console log as text ("" when there is none).
inline std::string ConsoleLog(const MachineRoot& root) {
  return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : std::string();
}

// The test fails when the scope has not ended within limit; a call that
// never returns cannot be stopped, so the test program ends then.
class Deadline {
 public:
  Deadline(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    watch_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lk(mu_);
      if (!cv_.wait_for(lk, limit, [this] { return done_; })) {
        std::fprintf(stderr, "FAILED: %s did not come back within %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(nullptr);
        std::_Exit(1);
      }
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lk(mu_);
      done_ = true;
    }
    cv_.notify_all();
    watch_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::string what_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread watch_;
};

}  // namespace corvane::test
