// Re-sorting 50,000 client rows by host name, and a search of them that
// finds nothing, each against std::sort of the same 50,000 host strings
// measured in the same run (the ratio counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/raw_io.h"
#include "services/clientlist.h"
#include "mainwindow/listsearch.h"
#include "services/listsort.h"
#include "ui/afxwin.h"

namespace {
using namespace corvane::bench;

constexpr int kRows = 50000;

// A client-like list: every column filled, hosts in no particular order.
void FillClients(CListCtrl& list) {
  for (int c = 0; c < kClientColumnCount; ++c) list.InsertColumn(c, kClientColumns[c].header);
  CString cells[kClientColumnCount];
  for (int r = 0; r < kRows; ++r) {
    const unsigned mix = static_cast<unsigned>(r) * 2654435761u;
    for (int c = 0; c < kClientColumnCount; ++c) cells[c].Format("value-%d-%d", r, c);
    cells[kColSrNo].Format("%d", r + 1);
    cells[kColIp].Format("127.%u.%u.%u", (mix >> 16) & 255, (mix >> 8) & 255, mix & 255);
    cells[kColHost].Format("PC-%08X-%s", mix, r % 3 ? "office" : "LAB");
    cells[kColKey].Format("KEY%09d", r);
    cells[kColIcon].Format("%d", 2);
    const int at = list.InsertItem(r, cells[0], 2);
    list.SetRowTexts(at, cells + 1, kClientColumnCount - 1, 1);
  }
}

std::vector<std::string> Hosts(const CListCtrl& list) {
  std::vector<std::string> out;
  out.reserve(kRows);
  for (int r = 0; r < kRows; ++r) out.emplace_back(list.GetItemText(r, kColHost).GetString());
  return out;
}

// The raw cost: std::sort of a fresh copy of the strings.
double RawSortSeconds(const std::vector<std::string>& hosts) {
  std::vector<std::string> copy = hosts;
  const auto t0 = Clock::now();
  std::sort(copy.begin(), copy.end());
  const double s = Since(t0);
  benchmark::DoNotOptimize(copy.data());
  return s;
}

void BM_ResortByHost(benchmark::State& state) {
  CListCtrl list;
  FillClients(list);
  const std::vector<std::string> hosts = Hosts(list);
  double raw = 0, sorted = 0;
  bool descending = false;
  for (auto _ : state) {
    raw += RawSortSeconds(hosts);
    auto t0 = Clock::now();
    SortClientRows(list, kColHost, descending);
    sorted += Since(t0);
    descending = !descending;
  }
  state.counters["ratio"] = raw > 0 ? sorted / raw : 0;  // target <= 5
  state.counters["rows"] = list.GetItemCount();
}
BENCHMARK(BM_ResortByHost)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SearchWithoutHit(benchmark::State& state) {
  CListCtrl list;
  FillClients(list);
  const std::vector<std::string> hosts = Hosts(list);
  double raw = 0, searched = 0;
  for (auto _ : state) {
    raw += RawSortSeconds(hosts);
    auto t0 = Clock::now();
    const int row = FindClientRowByText(list, 0, "no-such-pc");
    searched += Since(t0);
    benchmark::DoNotOptimize(row);
  }
  state.counters["ratio"] = raw > 0 ? searched / raw : 0;
}
BENCHMARK(BM_SearchWithoutHit)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
