// Policy Apply over many checked rows and the application-control report
// request over many status files, against the raw cost of the same status
// and settings file writes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raw_io.h"
#include "platform/registry.h"
#include "settings/policies.h"
#include "tests/services/push_hub.h"

namespace {

using namespace corvane::bench;
using corvane::test::PushHub;

// Key number of PC i for both the pushed rows and the raw files.
std::string Key(int i) { return PcKey("POLBNC", i); }

// Status text of every PC; its group Lab matches the policy file and registry key the apply
// benchmark prepares.
const std::string kStatus = "[Status]\r\nIP=127.0.0.1\r\nGroupName=Lab\r\nAppConPolicy=Old\r\n";

// By hand, per PC: its status file read and written whole, its settings
// file and copy written whole, the notice; the stamp file once.
void RawPass(const std::vector<std::string>& status, const std::vector<std::string>& client,
             const std::vector<std::string>* copy, const std::vector<std::string>& ips, const std::string& stampIni,
             bool writeStatus) {
  // A fixed stamp: the raw pass does no clock reading.
  const std::string stamp = "2026-01-01 10:00:00";
  // Stamp entries are gathered in memory and written in one file write after the loop, as the push
  // writes its stamp file once.
  std::string stamps = "[downloaded-files]\r\n";
  for (size_t i = 0; i < client.size(); ++i) {
    const std::string text = ReadWhole(status[i]);
    benchmark::DoNotOptimize(text);
    // Only the apply pass rewrites the status file.
    if (writeStatus) WriteWhole(status[i], text + "AppConPolicyAssign=2026/01/01 10:00 AM\r\n");
    benchmark::DoNotOptimize(ReadWhole(client[i]));
    WriteWhole(client[i], "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n[policy]\r\nISLOCAL=1\r\n");
    // The report request passes no copy paths and writes none.
    if (copy) WriteWhole((*copy)[i], "[data]\r\nLastSettingTime=" + stamp + "\r\n");
    stamps += Key(static_cast<int>(i)) + "=" + stamp + "\r\n";
    NotifyRaw(ips[i]);
  }
  WriteWhole(stampIni, stamps);
}

// Test hub plus per-PC status files in the data folder for the code under test, and parallel raw
// file paths in a host folder for RawPass.
struct Fleet {
  PushHub hub;
  std::vector<std::string> status, client, copy, ips, rawStatus, rawClient, rawCopy;
  std::string rawDir;
  explicit Fleet(int pcs, bool rows) {
    rawDir = hub.root.hostPath("C:\\raw");
    std::filesystem::create_directories(rawDir);
    for (int i = 0; i < pcs; ++i) {
      const std::string statusWin = std::string(corvane::test::kDataDir) + "\\ClientUPDH\\" + Key(i) + ".ini";
      hub.root.writeFile(statusWin, kStatus);
      // Rows only for the apply benchmark, which works on checked rows.
      if (rows) hub.addRow(Key(i), PcIp(i));
      ips.push_back(PcIp(i));
      rawStatus.push_back(rawDir + "/s" + Key(i) + ".ini");
      WriteWhole(rawStatus.back(), kStatus);
      // Settings and copy files are only named here; the first RawPass creates them.
      rawClient.push_back(rawDir + "/c" + Key(i) + ".bin");
      rawCopy.push_back(rawDir + "/l" + Key(i) + ".bin");
    }
  }
};

// Milliseconds per iteration of the measured step and of the raw pass, and their ratio.
void Report(benchmark::State& state, const char* name, double t, double tRaw) {
  state.counters[name] = t * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = t / tRaw;  // target <= 3
}

void BM_ApplyVsRaw(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(0));
  Fleet f(kPcs, true);
  f.hub.root.writeFile(std::string(corvane::test::kInstallDir) + "QKUPDATE\\APPPOL\\Lab.ini", "rules");
  HKEY k = nullptr;
  DWORD d = 0;
  // Creates the group's PC_LIST key in the 32-bit registry view and closes it at once.
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kAppPolicyKey) + "\\Lab\\PC_LIST").c_str(), 0, nullptr, 0,
                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &k, &d);
  RegCloseKey(k);
  double tApply = 0, tRaw = 0;
  for (auto _ : state) {
    // Checking every row is kept off the benchmark timer and off tApply.
    state.PauseTiming();
    for (int i = 0; i < kPcs; ++i) f.hub.dlg.m_lstClients.SetCheck(i, TRUE);
    state.ResumeTiming();
    auto t0 = Clock::now();
    ApplyPolicyToCheckedRows("Lab");
    tApply += Since(t0);
    t0 = Clock::now();
    // The raw pass's stamp file sits in the raw folder, apart from the console's.
    RawPass(f.rawStatus, f.rawClient, &f.rawCopy, f.ips, f.rawDir + "/CMSET.ini", true);
    tRaw += Since(t0);
  }
  Report(state, "ms_apply", tApply, tRaw);
}
BENCHMARK(BM_ApplyVsRaw)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Same fleet without client rows; its raw pass leaves status files unwritten and writes no copies.
void BM_ReportRequestVsRaw(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(0));
  Fleet f(kPcs, false);
  double tRequest = 0, tRaw = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RequestAppControlReports();
    tRequest += Since(t0);
    t0 = Clock::now();
    RawPass(f.rawStatus, f.rawClient, nullptr, f.ips, f.rawDir + "/CMSET.ini", false);
    tRaw += Since(t0);
  }
  Report(state, "ms_request", tRequest, tRaw);
}
BENCHMARK(BM_ReportRequestVsRaw)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
