// The program's shell hand-offs (ShellExecuteA) recorded for one test:
// while an instance lives, each call appends "verb|target|params" to a
// file in the given folder and starts nothing. See platform/shell.h.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::test {

class ShellRecord {
 public:
  explicit ShellRecord(const std::string& folder) : path_(folder + "/shell.txt") {
    setenv("CORVANE_RECORD_SHELL", path_.c_str(), 1);
  }
  ~ShellRecord() { unsetenv("CORVANE_RECORD_SHELL"); }
  ShellRecord(const ShellRecord&) = delete;
  ShellRecord& operator=(const ShellRecord&) = delete;

  // The calls so far, in call order.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace corvane::test
