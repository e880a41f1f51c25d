// Registry changes in a key of many values (a policy's "PC_LIST" holds one
// value per PC) against writing registry.txt once with raw I/O, measured in
// the same run. A set reads, changes and saves the whole file, so the
// target is a constant ratio: one set costs at most 3 times one raw write
// of the file, at every key size (the cost grows linearly with the values).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/raw_io.h"
#include "platform/registry.h"

namespace {

using namespace corvane::bench;

std::string MakeRoot() {
  char tmpl[] = "/tmp/bench_registry_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  setenv("CORVANE_ROOT", tmpl, 1);
  return tmpl;
}

void RemoveRoot(const std::string& root) {
  if (std::system(("rm -rf " + root).c_str()) != 0) std::fprintf(stderr, "cleanup failed\n");
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file written as a save writes it: a new copy, synced, renamed over.
void RawWrite(const std::string& root, const std::string& text) {
  const std::string tmp = root + "/raw.tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd) != 0)
    std::abort();
  close(fd);
  if (rename(tmp.c_str(), (root + "/raw.txt").c_str()) != 0) std::abort();
}

void BM_SetInLargeKeyVsRawWrite(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::string root = MakeRoot();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Policy\\PC_LIST", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    std::abort();
  {
    corvane::RegistryScope batch;
    for (int i = 0; i < values; ++i) {
      const std::string name = "PC-" + std::to_string(i);
      const std::string data = "127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1));
    }
    if (batch.Commit() != ERROR_SUCCESS) std::abort();
  }
  constexpr int kSets = 5;
  double tSet = 0, tRaw = 0;
  int round = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kSets; ++i) {
      const std::string name = "NEW-" + std::to_string(round++);
      const BYTE data[] = "127.0.0.1";
      if (RegSetValueExA(key, name.c_str(), 0, REG_SZ, data, sizeof data) != ERROR_SUCCESS) std::abort();
    }
    tSet += Since(t0);
    state.PauseTiming();
    const std::string text = Slurp(root + "/registry.txt");
    state.ResumeTiming();
    t0 = Clock::now();
    for (int i = 0; i < kSets; ++i) RawWrite(root, text);
    tRaw += Since(t0);
  }
  RegCloseKey(key);
  state.counters["us_set"] = tSet * 1e6 / (kSets * double(state.iterations()));
  state.counters["us_raw"] = tRaw * 1e6 / (kSets * double(state.iterations()));
  state.counters["ratio"] = tSet / tRaw;  // target <= 3 at every size
  RemoveRoot(root);
}
BENCHMARK(BM_SetInLargeKeyVsRawWrite)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
