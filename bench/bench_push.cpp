// A settings push to 10,000 checked PCs against the raw cost of the same
// file writes and datagram sends, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raw_io.h"
#include "services/settingspush.h"
#include "tests/services/push_hub.h"

namespace {

using namespace corvane::bench;
using corvane::test::PushHub;

std::string Key(int i) { return PcKey("BENCHK", i); }

BOOL WriteAdBlock(CSettingsTarget& t) {
  t.WriteSetting("data", "AddBlock", "1");
  t.WriteLastSetting("ADD_BLOCK", "BLOCK_STATUS", "1");
  return TRUE;
}

// What the push does per PC, done by hand: read the settings file, write
// it and the console's copy whole, send the notice; the stamp file once.
void RawPush(int kPcs, const std::vector<std::string>& client, const std::vector<std::string>& copy,
             const std::string& stampIni, const std::vector<std::string>& ips) {
  const std::string stamp = "2026-01-01 10:00:00";
  std::string stamps = "[downloaded-files]\r\n";
  for (int i = 0; i < kPcs; ++i) {
    benchmark::DoNotOptimize(ReadWhole(client[i]));
    WriteWhole(client[i], "[data]\r\nAddBlock=1\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n");
    WriteWhole(copy[i], "[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n[data]\r\nLastSettingTime=" + stamp + "\r\n");
    stamps += Key(i) + "=" + stamp + "\r\n";
    NotifyRaw(ips[i], true);
  }
  WriteWhole(stampIni, stamps);
}

// range(0): 0 = first push to a fresh share (every file created), 1 = a
// repeat push (every file there from an earlier push). range(1): PCs.
void BM_PushVsRaw(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(1));
  PushHub hub;
  std::vector<std::string> client, copy, ips;
  for (int i = 0; i < kPcs; ++i) {
    hub.addRow(Key(i), PcIp(i));
    client.push_back(hub.root.hostPath(PushHub::settingsFile(Key(i))));
    copy.push_back(hub.root.hostPath(PushHub::lastSettingsFile(Key(i))));
    ips.push_back(PcIp(i));
  }
  const std::string stampIni = hub.root.hostPath(PushHub::stampIni());
  const std::string rawDir = hub.root.hostPath("C:\\raw");
  std::filesystem::create_directories(rawDir);
  std::vector<std::string> rawClient, rawCopy;
  for (int i = 0; i < kPcs; ++i) {
    rawClient.push_back(rawDir + "/c" + Key(i) + ".bin");
    rawCopy.push_back(rawDir + "/l" + Key(i) + ".bin");
  }
  const bool repeat = state.range(0) == 1;
  auto clean = [&] {
    std::filesystem::remove_all(std::filesystem::path(client[0]).parent_path());
    std::filesystem::remove_all(std::filesystem::path(copy[0]).parent_path());
    std::filesystem::remove_all(rawDir);
    std::filesystem::create_directories(std::filesystem::path(client[0]).parent_path());
    std::filesystem::create_directories(std::filesystem::path(copy[0]).parent_path());
    std::filesystem::create_directories(rawDir);
    std::filesystem::remove(stampIni);
    std::filesystem::remove(hub.root.hostPath("C:\\QK\\HVUPDCLI.Log"));
  };
  auto checkAll = [&] {
    for (int i = 0; i < kPcs; ++i) hub.dlg.m_lstClients.SetCheck(i, TRUE);
  };
  clean();
  if (repeat) {
    // The files of an earlier push, left long enough ago for the folders
    // to have settled.
    std::string stamps = "[downloaded-files]\r\n";
    for (int i = 0; i < kPcs; ++i) {
      const std::string old = "[data]\r\nAddBlock=0\r\nLOCAL=1\r\nLastSettingTime=2025-01-01 10:00:00\r\n";
      WriteWhole(client[i], old);
      WriteWhole(rawClient[i], old);
      const std::string oldCopy = "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n[data]\r\nLastSettingTime=2025-01-01 10:00:00\r\n";
      WriteWhole(copy[i], oldCopy);
      WriteWhole(rawCopy[i], oldCopy);
      stamps += Key(i) + "=2025-01-01 10:00:00\r\n";
    }
    WriteWhole(stampIni, stamps);
    WriteWhole(rawDir + "/CMSET.ini", stamps);
    sleep(3);
  }
  double tPush = 0, tRaw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!repeat) clean();
    checkAll();
    state.ResumeTiming();
    auto t0 = Clock::now();
    PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);
    tPush += Since(t0);
    t0 = Clock::now();
    RawPush(kPcs, rawClient, rawCopy, rawDir + "/CMSET.ini", ips);
    tRaw += Since(t0);
  }
  state.counters["ms_push"] = tPush * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  // target <= 2 for a repeat push (/1/10000); a first push (/0/...) about 1.1 to 1.2
  state.counters["ratio"] = tPush / tRaw;
}
BENCHMARK(BM_PushVsRaw)->Args({1, 10000})->Args({0, 1000})->Args({0, 2000})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
