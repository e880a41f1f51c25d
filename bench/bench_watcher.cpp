// The status watcher: reloading one row at 10,000 rows, and a burst of
// 1,000 status files rewritten within a second reaching their rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/raw_io.h"
#include "services/clientlist.h"
#include "services/statuswatcher.h"
#include "tests/support/fleet.h"

namespace {

using namespace corvane::bench;

// One status change handled as the watcher handles it (row and mark), for
// rows spread over the list, and the same through the two public calls,
// which each search the list (the last row is the costliest to find).
void BM_ReloadOneRow(benchmark::State& state) {
  corvane::test::ClientListDialog d;
  corvane::test::FleetOptions o;
  o.clients = static_cast<int>(state.range(0));
  o.mixedStates = false;
  auto fleet = corvane::test::WriteFleet(o);
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // settled, as an agent's old files are
  d.dlg().FillClientList();
  const int n = d.list().GetItemCount();
  char lastKey[32];
  d.list().GetItemText(n - 1, kColKey, lastKey, sizeof lastKey);
  CStatusWatcher watcher(&d.dlg());  // not started: its handler only
  double tSpread = 0, tLast = 0, tApi = 0;
  long spread = 0, last = 0;
  int i = 0;
  for (auto _ : state) {
    char key[32];
    d.list().GetItemText((i++ * 7919) % n, kColKey, key, sizeof key);
    auto t0 = Clock::now();
    watcher.HandleName(std::string(key) + ".stat");
    tSpread += Since(t0);
    ++spread;
    t0 = Clock::now();
    d.dlg().UpdateClientRowFromStatus(key);
    d.dlg().UpdateSettingsAckColumn(key);
    tApi += Since(t0);
    t0 = Clock::now();
    d.dlg().UpdateClientRowFromStatus(lastKey);
    d.dlg().UpdateSettingsAckColumn(lastKey);
    tLast += Since(t0);
    ++last;
  }
  state.counters["rows"] = n;
  state.counters["us_per_row"] = tSpread * 1e6 / spread;  // target < 1000
  state.counters["us_per_row_api"] = tApi * 1e6 / spread;
  state.counters["us_last_row_api"] = tLast * 1e6 / last;
}
BENCHMARK(BM_ReloadOneRow)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// 1,000 agents rewrite their status files within one second; measures when
// the last of them shows in its row. The list holds 10,000 rows.
void BM_BurstReachesRows(benchmark::State& state) {
  const int burst = static_cast<int>(state.range(0));
  corvane::test::ClientListDialog d;
  corvane::test::FleetOptions o;
  o.clients = 10000;
  o.mixedStates = false;
  auto fleet = corvane::test::WriteFleet(o);
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  d.dlg().FillClientList();
  d.dlg().StartStatusWatcher();
  CStatusWatcher* w = g_pStatusWatcherThread;
  const time_t now = time(nullptr);
  int round = 0;
  for (auto _ : state) {
    ++round;
    const int mark = 100000 + round;  // a threat count no fleet client has
    const unsigned long handledBefore = w->Handled(), refreshesBefore = w->FullRefreshes();
    auto t0 = Clock::now();
    for (int k = 0; k < burst; ++k) {
      const auto& c = fleet.clients[(k * 10) % fleet.clients.size()];
      std::string host = corvane::test::FleetStatPath(o, c.key);
      FILE* f = std::fopen(host.c_str(), "wb");
      std::string text = corvane::test::FleetStatText(c, now, mark);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      // Spread over one second, as agents report.
      auto due = t0 + std::chrono::microseconds(1000000LL * (k + 1) / burst);
      std::this_thread::sleep_until(due);
    }
    const double written = Since(t0);
    // Wait until every row of the burst shows the mark (or 30 s).
    int reached = 0;
    char cell[32];
    const std::string want = std::to_string(mark);
    while (Since(t0) < 30) {
      reached = 0;
      for (int k = 0; k < burst; ++k) {
        const auto& c = fleet.clients[(k * 10) % fleet.clients.size()];
        int row = FindClientRowByKey(d.list(), c.key.c_str());
        d.list().GetItemText(row, kColThreatsCleaned, cell, sizeof cell);
        reached += want == cell;
      }
      if (reached == burst) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["reached"] = reached;  // target == burst
    state.counters["s_writing"] = written;
    state.counters["s_all_rows"] = Since(t0);
    state.counters["names_handled"] = static_cast<double>(w->Handled() - handledBefore);
    state.counters["full_refreshes"] = static_cast<double>(w->FullRefreshes() - refreshesBefore);
  }
  d.dlg().StopStatusWatcher();
}
BENCHMARK(BM_BurstReachesRows)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
