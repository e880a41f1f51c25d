// Filling the client list from N clients' files against reading every byte
// of those files once with plain open/read/close, in the same run; and the
// memory that 50,000 rows take.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/raw_read.h"
#include "services/clientlist.h"
#include "platform/profile.h"
#include "tests/support/fleet.h"

namespace {

using namespace corvane::bench;

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
long ProcKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return 0;
}

// The fill of 10,000 healthy clients (every file present), cold (profile
// cache empty, as at start-up) and warm (a refill), against raw reads.
void BM_FillVsRawRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  corvane::test::ClientListDialog d;
  corvane::test::FleetOptions o;
  o.clients = n;
  o.mixedStates = false;
  auto fleet = corvane::test::WriteFleet(o);
  // Agents wrote these a while ago: stamps and folder listings are settled.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  double tCold = 0, tWarm = 0, tRaw = 0;
  for (auto _ : state) {
    tRaw += RawRead(fleet.hostFiles);
    corvane::ProfileCacheClear();
    // Cold is an empty cache, as at start-up: the allocator tidies up after
    // the cleared cache here, not in the first allocation of the fill.
    malloc_trim(0);
    auto t0 = Clock::now();
    d.dlg().FillClientList();
    tCold += Since(t0);
    t0 = Clock::now();
    d.dlg().FillClientList();
    tWarm += Since(t0);
  }
  if (d.list().GetItemCount() != n) state.SkipWithError("row count");
  const double it = static_cast<double>(state.iterations());
  state.counters["files"] = static_cast<double>(fleet.hostFiles.size());
  state.counters["ms_raw"] = tRaw * 1e3 / it;
  state.counters["ms_fill_cold"] = tCold * 1e3 / it;
  state.counters["ms_fill_warm"] = tWarm * 1e3 / it;
  state.counters["ratio_cold"] = tCold / tRaw;  // target <= 2
  state.counters["ratio_warm"] = tWarm / tRaw;
}
BENCHMARK(BM_FillVsRawRead)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// 50,000 rows: filled from 10,000 clients' files, then the rows copied
// four more times under new keys (writing 400,000 files would take most of
// a minute by itself). Reports the resident memory the rows add and the
// process peak.
void BM_Memory50kRows(benchmark::State& state) {
  for (auto _ : state) {
    corvane::test::ClientListDialog d;
    corvane::test::FleetOptions o;
    o.clients = 10000;
    o.seed = 3;
    corvane::test::WriteFleet(o);
    corvane::ProfileCacheClear();
    const long before = ProcKb("VmRSS:");
    d.dlg().FillClientList();
    CListCtrl& l = d.list();
    const int base = l.GetItemCount();
    CString cells[kClientColumnCount];
    for (int copy = 1; l.GetItemCount() < 50000; ++copy) {
      for (int r = 0; r < base && l.GetItemCount() < 50000; ++r) {
        for (int c = 0; c < kClientColumnCount; ++c) cells[c] = l.GetItemText(r, c);
        cells[kColKey].Format("COPY%d%07d", copy, r);
        int at = l.InsertItem(l.GetItemCount(), cells[0], 2);
        l.SetRowTexts(at, cells + 1, kClientColumnCount - 1, 1);
      }
    }
    state.counters["rows"] = l.GetItemCount();
    state.counters["MB_rows_rss"] = (ProcKb("VmRSS:") - before) / 1024.0;  // profile cache included
    state.counters["MB_peak"] = ProcKb("VmHWM:") / 1024.0;               // target <= 150
  }
}
BENCHMARK(BM_Memory50kRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
