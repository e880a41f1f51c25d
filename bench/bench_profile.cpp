// Private-profile calls against the raw file I/O they stand on, measured in
// the same run so the ratios hold on a noisy machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/raw_read.h"
#include "platform/profile.h"

namespace {

using namespace corvane::bench;

std::string MakeRoot() {
  char tmpl[] = "/tmp/bench_profile_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  setenv("CORVANE_ROOT", tmpl, 1);
  mkdir((std::string(tmpl) + "/drive_c").c_str(), 0777);
  mkdir((std::string(tmpl) + "/drive_c/QK").c_str(), 0777);
  return tmpl;
}

void RemoveRoot(const std::string& root) {
  corvane::ProfileCacheClear();
  if (std::system(("rm -rf " + root).c_str()) != 0) std::fprintf(stderr, "cleanup failed\n");
}

// Files written by "another process" a while ago, so their stamps are
// trusted at once.
void WriteOld(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  timespec old[2] = {{0, UTIME_OMIT}, {1600000000, 123}};
  utimensat(AT_FDCWD, path.c_str(), old, 0);
}

std::string SixtyKeys(int seed) {
  std::string s = "[Status]\r\n";
  for (int i = 0; i < 60; ++i)
    s += "Key" + std::to_string(i) + "=" + std::to_string(seed * 1000 + i) + " some value text\r\n";
  return s;
}

// (a) A read of a cached 60-key file against a bare stat of it.
void BM_CachedReadVsStat(benchmark::State& state) {
  std::string root = MakeRoot();
  std::string host = root + "/drive_c/QK/Status.ini";
  WriteOld(host, SixtyKeys(1));
  const char* win = "C:\\QK\\Status.ini";
  char buf[256];
  GetPrivateProfileStringA("Status", "Key30", "", buf, sizeof buf, win);
  double tRead = 0, tStat = 0;
  const int n = 2000;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
      benchmark::DoNotOptimize(GetPrivateProfileStringA("Status", "Key30", "", buf, sizeof buf, win));
    tRead += Since(t0);
    t0 = Clock::now();
    struct stat st;
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(stat(host.c_str(), &st));
    tStat += Since(t0);
  }
  state.counters["ns_read"] = tRead * 1e9 / (double(n) * state.iterations());
  state.counters["ns_stat"] = tStat * 1e9 / (double(n) * state.iterations());
  state.counters["ratio"] = tRead / tStat;  // target <= 3
  RemoveRoot(root);
}
BENCHMARK(BM_CachedReadVsStat)->Unit(benchmark::kMillisecond);

// (b) 10,000 new keys added one call at a time to one section: the last
// thousand calls must cost about what the first thousand did.
void BM_AppendKeys(benchmark::State& state) {
  std::string root = MakeRoot();
  const char* win = "C:\\QK\\Grow.ini";
  double first = 0, last = 0;
  for (auto _ : state) {
    state.PauseTiming();
    unlink((root + "/drive_c/QK/Grow.ini").c_str());
    WritePrivateProfileStringA("Header", "Version", "1", win);
    state.ResumeTiming();
    for (int block = 0; block < 10; ++block) {
      auto t0 = Clock::now();
      for (int i = 0; i < 1000; ++i) {
        std::string key = "Client" + std::to_string(block * 1000 + i);
        WritePrivateProfileStringA("Clients", key.c_str(), "127.0.0.1,online", win);
      }
      double t = Since(t0);
      if (block == 0) first += t;
      if (block == 9) last += t;
    }
  }
  state.counters["us_first"] = first * 1e6 / (1000.0 * state.iterations());
  state.counters["us_last"] = last * 1e6 / (1000.0 * state.iterations());
  state.counters["ratio"] = last / first;  // target <= 1.5
  RemoveRoot(root);
}
BENCHMARK(BM_AppendKeys)->Iterations(2)->Unit(benchmark::kMillisecond);

// (c) Filling the client list: per client six files and sixty reads spread
// over them, against reading every byte of those files once.
void BM_FillVsRawRead(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  std::string root = MakeRoot();
  mkdir((root + "/drive_c/QK/Data").c_str(), 0777);
  const char* names[6] = {"Status.ini", "Version.ini", "Scan.ini", "Update.ini", "Policy.ini", "Inventory.ini"};
  std::vector<std::string> win, host;
  for (int c = 0; c < clients; ++c) {
    std::string ip = "127.0." + std::to_string(c / 250) + "." + std::to_string(c % 250 + 1);
    std::string dir = root + "/drive_c/QK/Data/" + ip;
    mkdir(dir.c_str(), 0777);
    for (int f = 0; f < 6; ++f) {
      host.push_back(dir + "/" + names[f]);
      win.push_back("C:\\QK\\Data\\" + ip + "\\" + names[f]);
      WriteOld(host.back(), SixtyKeys(c * 6 + f));
    }
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) keys.push_back("Key" + std::to_string(i * 6));
  char buf[256];
  auto fill = [&] {
    for (size_t f = 0; f < win.size(); ++f)
      for (const auto& k : keys)
        benchmark::DoNotOptimize(GetPrivateProfileStringA("Status", k.c_str(), "", buf, sizeof buf, win[f].c_str()));
  };
  fill();  // first sight of every file parses it; the steady state is what repeats
  double tFill = 0, tRaw = 0, tStat = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    fill();
    tFill += Since(t0);
    tRaw += RawRead(host);
    // The floor set by the one stat each call must make to see the disk now.
    t0 = Clock::now();
    struct stat st;
    for (const auto& h : host)
      for (size_t k = 0; k < keys.size(); ++k) benchmark::DoNotOptimize(stat(h.c_str(), &st));
    tStat += Since(t0);
  }
  state.counters["ms_fill"] = tFill * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = tFill / tRaw;  // target <= 2
  state.counters["stat_floor"] = tStat / tRaw;
  RemoveRoot(root);
}
BENCHMARK(BM_FillVsRawRead)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
