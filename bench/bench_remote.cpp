// The directory browser's listing of 50,000 entries (parse and fill, re-sort,
// filter) against a raw read of the answer and a bare fill of the same
// cells; the client log's Save to 10,000 PCs against the raw writes and
// sends of the same orders. Measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/raw_io.h"
#include "remote/clientlog.h"
#include "remote/dirbrowser.h"
#include "remote/request.h"
#include "tests/services/push_hub.h"
#include "ui/testing.h"

namespace {

using namespace corvane::bench;
using corvane::test::PushHub;


// PcKey with its own prefix, so these PCs' files are named apart from other keys.
std::string Key(int i) { return PcKey("BENCHR", i); }

// Each iteration times the dialog's parse-and-fill against a raw read plus a hand fill of a bare
// list, then a parse alone, a sort on column 0 and the ".dll" filter; sort and filter are set
// against the dialog's fill.
void BM_DirListing(benchmark::State& state) {
  const int kEntries = static_cast<int>(state.range(0));
  PushHub hub;
  // The one row is made the selection mark before TakeMarkedPc is called, and the answer file
  // below is named by the same key.
  hub.addRow(Key(0), "127.0.8.1", false);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  std::string text = "Drives=C:\\3\r\nVolume=SYSTEM\r\nTotal=100 GB\r\nFree=40 GB\r\nPath=C:\\Data\r\nStatus=OK\r\n";
  std::vector<std::vector<CString>> cells;
  cells.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    // 7919 shares no factor with 50,000, so (i * 7919) % kEntries gives each number once: names
    // stay unique but out of order, i = 1 gives file7919, i = 7 gives file5433. Odd i take ".dll",
    // so 25,000 entries match the filter.
    const std::string name = "file" + std::to_string((i * 7919) % kEntries) + (i % 2 ? ".dll" : ".log");
    text += name + "|F|" + std::to_string(1000 + i) + "|01/02/2020 10:00:00 AM|05/06/2021 12:30:00 PM|-A--\r\n";
    // The bare list's cells: the same name, dates and attributes, with one fixed size text for
    // every row.
    cells.push_back({name.c_str(), "F", "1000 bytes", "01/02/2020 10:00:00 AM", "05/06/2021 12:30:00 PM", "-A--"});
  }
  // Written once before the loop; ReadDirListing parses it by this path and the raw side reads the
  // same file through its host path.
  const std::string answer = std::string(corvane::test::kDataDir) + "\\TQDIR\\" + Key(0) + ".dir";
  hub.root.writeFile(answer, text);
  const std::string host = hub.root.hostPath(answer);
  CRemotePc pc;
  TakeMarkedPc(&pc);
  CDirectoryBrowser dlg(pc);
  dlg.Create(CDirectoryBrowser::IDD, nullptr);
  CListCtrl& list = *static_cast<CListCtrl*>(dlg.GetDlgItem(CDirectoryBrowser::kList));
  CListCtrl bare;  // a list of the same columns, filled by hand
  // Report style, a child of the dialog with id 4000, given six plain columns so its fill matches
  // the dialog's six cells per row.
  bare.Create(LVS_REPORT, CRect(0, 0, 400, 300), &dlg, 4000);
  for (int c = 0; c < 6; ++c) bare.InsertColumn(c, "c", LVCFMT_LEFT, 80);

  double tOurs = 0, tRaw = 0, tSort = 0, tFilter = 0, tParse = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    dlg.ShowCachedListing();
    tOurs += Since(t0);
    t0 = Clock::now();
    // The raw side: the answer read whole, then every row inserted from the prepared cells, so no
    // parse is paid.
    benchmark::DoNotOptimize(ReadWhole(host));
    bare.DeleteAllItems();
    for (int i = 0; i < kEntries; ++i) {
      bare.InsertItem(i, cells[i][0], 1);
      bare.SetRowTexts(i, cells[i].data() + 1, 5, 1);
    }
    tRaw += Since(t0);
    t0 = Clock::now();
    {
      // Scoped so the parsed listing's destruction falls inside the parse timing.
      DirListing parsed;
      ReadDirListing(answer.c_str(), &parsed);
      benchmark::DoNotOptimize(parsed.entries.data());
    }
    tParse += Since(t0);
    t0 = Clock::now();
    dlg.SortByColumn(0);
    tSort += Since(t0);
    // Set outside the timing so only ApplyFilter is measured.
    dlg.SetDlgItemText(CDirectoryBrowser::kFilterEdit, ".dll");
    t0 = Clock::now();
    dlg.ApplyFilter();
    tFilter += Since(t0);
    // 25,000 ".dll" rows plus the ".." row: 25,001 for 50,000 entries.
    if (list.GetItemCount() != kEntries / 2 + 1) state.SkipWithError("filter kept the wrong rows");  // and ".."
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_parse_fill"] = tOurs * 1e3 / n;
  state.counters["ms_raw_fill"] = tRaw * 1e3 / n;
  state.counters["ms_parse_only"] = tParse * 1e3 / n;
  state.counters["ratio"] = tOurs / tRaw;              // target <= 3
  state.counters["sort_vs_fill"] = tSort / tOurs;      // target <= 1
  state.counters["filter_vs_fill"] = tFilter / tOurs;  // target <= 1
  dlg.DestroyWindow();
}
BENCHMARK(BM_DirListing)->Arg(50000)->Iterations(4)->Unit(benchmark::kMillisecond);

// What Save does per PC, by hand: the settings file whole, the stamp file
// once, the notice.
void RawSave(int n, const std::vector<std::string>& files, const std::string& stampIni,
             const std::vector<std::string>& ips) {
  const std::string stamp = "2026-01-01 10:00:00";
  std::string stamps = "[downloaded-files]\r\n";
  for (int i = 0; i < n; ++i) {
    benchmark::DoNotOptimize(ReadWhole(files[i]));
    WriteWhole(files[i], "[data]\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\nFetchLog=1$Fenmore.log\r\n");
    stamps += Key(i) + "=" + stamp + "\r\n";
    NotifyRaw(ips[i]);
  }
  WriteWhole(stampIni, stamps);
}

// Only OnOK is timed, from inside the modal hook; building the dialog and entering DoModal stay
// outside took.
void BM_ClientLogSave(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(0));
  PushHub hub;
  std::vector<std::string> raw, ips;
  const std::string rawDir = hub.root.hostPath("C:\\raw");
  std::filesystem::create_directories(rawDir);
  for (int i = 0; i < kPcs; ++i) {
    hub.addRow(Key(i), PcIp(i), false);
    raw.push_back(rawDir + "/" + Key(i) + ".bin");
    ips.push_back(PcIp(i));
  }
  double tOurs = 0, tRaw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every row is checked again each round with timing paused, and the dialog's count refreshed
    // before Save runs.
    for (int i = 0; i < kPcs; ++i) hub.dlg.m_lstClients.SetCheck(i, TRUE);
    hub.dlg.UpdateCheckedCount();
    state.ResumeTiming();
    CClientLog dlg;
    double took = 0;
    // Runs once DoModal enters its loop: ticks the fetch box, then times OnOK alone.
    corvane::ui::test::OnNextModal([&](CWnd*) {
      corvane::ui::test::Click(&dlg, CClientLog::kFetchCheck);
      const auto t0 = Clock::now();
      dlg.OnOK();
      took = Since(t0);
    });
    dlg.DoModal();
    tOurs += took;
    const auto t0 = Clock::now();
    // The raw side writes to its own files under C:\raw, never the PCs' settings files.
    RawSave(kPcs, raw, rawDir + "/CMSET.ini", ips);
    tRaw += Since(t0);
  }
  state.counters["ms_save"] = tOurs * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = tOurs / tRaw;  // target <= 3
}
BENCHMARK(BM_ClientLogSave)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The dialogs need the application and their templates before the first run.
const corvane::bench::BeforeRun kSetUp([](int, char**) {
  corvane::ui::EnsureApplication();
  corvane::res::InstallResources();
});

}  // namespace
