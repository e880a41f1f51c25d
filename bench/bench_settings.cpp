// Scan settings Save carrying four exclusion lists to many checked PCs,
// against the raw cost of the same file writes and datagram sends measured
// in the same run. The lists come from the console-wide store, read once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/raw_io.h"
#include "settings/scansettings.h"
#include "tests/services/push_hub.h"
#include "ui/testing.h"

namespace {

using namespace corvane::bench;
using corvane::test::PushHub;


std::string Key(int i) { return PcKey("SCANBK", i); }

const char* const kSections[] = {"Exclude", "ExFolder", "File", "Folder"};

// The four lists as the store and the PCs' files hold them.
std::string Lists(int entries) {
  std::string text;
  for (const char* section : kSections) {
    text += std::string("[") + section + "]\r\n";
    for (int i = 1; i <= entries; ++i)
      text += std::to_string(i) + "=C:\\Users\\Public\\Excluded\\" + section + "\\entry" + std::to_string(i) + "\r\n";
    text += "Count=" + std::to_string(entries) + "\r\n";
  }
  return text;
}

// By hand: the store read once, then per PC a look at its settings file,
// both files written whole and the notice; the stamp file once.
void RawSave(const std::string& store, const std::vector<std::string>& client, const std::vector<std::string>& copy,
             const std::vector<std::string>& ips, const std::string& stampIni) {
  const std::string stamp = "2026-01-01 10:00:00";
  const std::string lists = ReadWhole(store);
  std::string stamps = "[downloaded-files]\r\n";
  for (size_t i = 0; i < client.size(); ++i) {
    benchmark::DoNotOptimize(ReadWhole(client[i]));
    WriteWhole(client[i], "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n" + lists);
    WriteWhole(copy[i], lists + "[data]\r\nLastSettingTime=" + stamp + "\r\n");
    stamps += Key(static_cast<int>(i)) + "=" + stamp + "\r\n";
    NotifyRaw(ips[i]);
  }
  WriteWhole(stampIni, stamps);
}

// range(0): PCs; range(1): entries per list. The full size (5,000 PCs,
// 1,000 entries) runs for many seconds: it is there only when the filter
// names it (--benchmark_filter=BM_ScanSaveVsRaw/5000/1000).
void BM_ScanSaveVsRaw(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(0));
  const int kEntries = static_cast<int>(state.range(1));
  PushHub hub;
  std::vector<std::string> client, copy, ips, rawClient, rawCopy;
  const std::string rawDir = hub.root.hostPath("C:\\raw");
  std::filesystem::create_directories(rawDir);
  for (int i = 0; i < kPcs; ++i) {
    hub.addRow(Key(i), PcIp(i));
    client.push_back(hub.root.hostPath(PushHub::settingsFile(Key(i))));
    copy.push_back(hub.root.hostPath(PushHub::lastSettingsFile(Key(i))));
    ips.push_back(PcIp(i));
    rawClient.push_back(rawDir + "/c" + Key(i) + ".bin");
    rawCopy.push_back(rawDir + "/l" + Key(i) + ".bin");
  }
  const std::string store = std::string(corvane::test::kDataDir) + "\\TQScanExclude.ini";
  hub.root.writeFile(store, Lists(kEntries));
  WriteWhole(rawDir + "/store.ini", Lists(kEntries));

  double tSave = 0, tRaw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kPcs; ++i) hub.dlg.m_lstClients.SetCheck(i, TRUE);
    hub.dlg.UpdateCheckedCount();
    CScanSettings dlg;
    // Each side starts with no dirty pages of the other's: at the full size
    // the kernel's writeback of one side's 1.8 GB would be paid by the next.
    sync();
    state.ResumeTiming();
    double t = 0;
    corvane::ui::test::OnNextModal([&](CWnd* w) {
      CWnd& d = *w;
      corvane::ui::test::Click(&d, 1313);
      corvane::ui::test::Click(&d, 1314);
      const auto t0 = Clock::now();
      corvane::ui::test::Click(&d, IDOK);
      t = Since(t0);
    });
    dlg.DoModal();
    tSave += t;
    sync();
    const auto t0 = Clock::now();
    RawSave(rawDir + "/store.ini", rawClient, rawCopy, ips, rawDir + "/CMSET.ini");
    tRaw += Since(t0);
  }
  state.counters["ms_save"] = tSave * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = tSave / tRaw;  // target <= 3
}
BENCHMARK(BM_ScanSaveVsRaw)->Args({5000, 100})->Args({500, 1000})->Iterations(1)->Unit(benchmark::kMillisecond);

// The long run is there only when the command line names it.
const corvane::bench::BeforeRun kLongRun([](int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!strstr(argv[i], "5000/1000")) continue;
    benchmark::RegisterBenchmark("BM_ScanSaveVsRaw", BM_ScanSaveVsRaw)
        ->Args({5000, 1000})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    break;
  }
});

}  // namespace
