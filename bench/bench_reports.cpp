// Reports against the raw cost of the same work, measured in the same run:
// the network-wide software export over 10,000 PCs, a 100,000-line browser
// log in the viewer, and a process order to 1,000 PCs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raw_io.h"
#include "platform/path.h"
#include "reports/allreports.h"
#include "settings/commands.h"
#include "settings/commandsdb.h"
#include "tests/services/push_hub.h"
#include "ui/testing.h"

namespace {

using namespace corvane::bench;
using corvane::test::PushHub;

// A std::string copy of the data directory so paths can be built with +.
const std::string kData = corvane::test::kDataDir;


std::string Key(int i) { return PcKey("BENCHK", i); }

// ---- network-wide export

void BM_NetworkExportVsRaw(benchmark::State& state) {
  // Each PC gets a .ins file with the same 25 programs and a status .ini naming its host and IP;
  // the export must yield 25 rows per PC, 250,000 at 10,000 PCs.
  const int kPcs = static_cast<int>(state.range(0));
  PushHub hub;
  const std::string ins = hub.root.hostPath(kData + "\\TQNEWREPORTS");
  const std::string upd = hub.root.hostPath(kData + "\\ClientUPDH");
  std::filesystem::create_directories(ins);
  std::filesystem::create_directories(upd);
  std::string soft = "[General]\r\nAllSoft=";
  // Fields are joined by $HV$ and entries end with $ENT$; the date's day is r % 9 + 1 and the size
  // r * 3 MB, so r = 10 gives 2024-01-02 and 30 MB.
  for (int r = 0; r < 25; ++r)
    soft += "Program number " + std::to_string(r) + "$HV$Maker, Inc$HV$2024-01-0" + std::to_string(r % 9 + 1) +
            "$HV$" + std::to_string(r * 3) + " MB$ENT$";
  std::vector<std::string> insFiles, statFiles;
  for (int i = 0; i < kPcs; ++i) {
    insFiles.push_back(ins + "/" + Key(i) + ".ins");
    statFiles.push_back(upd + "/" + Key(i) + ".ini");
    WriteWhole(insFiles.back(), soft);
    WriteWhole(statFiles.back(), "[Status]\r\nHost=PC-" + std::to_string(i) + "\r\nIP=" + PcIp(i) + "\r\n");
  }
  // The export target lies under C:\Users\Public\Desktop, so that folder is created first.
  const std::string csv = "C:\\Users\\Public\\Desktop\\Installed Software Report.CSV";
  std::filesystem::create_directories(hub.root.hostPath("C:\\Users\\Public\\Desktop"));
  const std::string rawCsv = hub.root.hostPath("C:\\raw.csv");
  double tExport = 0, tRaw = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const int rows = WriteNetworkSoftwareReport(csv.c_str());
    tExport += Since(t0);
    if (rows != kPcs * 25) state.SkipWithError("wrong row count");
    // By hand: every file read whole, the same number of lines written.
    t0 = Clock::now();
    // The raw lines carry fixed text rather than parsed values, so only the reading and the line
    // count are matched.
    FILE* f = fopen(rawCsv.c_str(), "w");
    for (int i = 0; i < kPcs; ++i) {
      const std::string host = ReadWhole(statFiles[i]);
      const std::string text = ReadWhole(insFiles[i]);
      benchmark::DoNotOptimize(host.data());
      for (int r = 0; r < 25; ++r)
        fprintf(f, "%d,%s,%s,%s,%s,%s\r\n", i * 25 + r, "PC-1", "Program number 1", "Maker  Inc", "2024-01-01",
                "3 MB");
    }
    fclose(f);
    tRaw += Since(t0);
  }
  state.counters["ms_export"] = tExport * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = tExport / tRaw;  // target <= 2
}
BENCHMARK(BM_NetworkExportVsRaw)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// ---- a long browser log in the viewer

void BM_BrowserLogVsRaw(benchmark::State& state) {
  // The viewer's load of a 100,000-line log against a raw read, split and insert into the same
  // list.
  const int kLines = static_cast<int>(state.range(0));
  PushHub hub;
  hub.addRow(Key(1), PcIp(1), false);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  std::string text;
  // Sites repeat every 977 lines, but the page number makes each line distinct.
  for (int i = 0; i < kLines; ++i) text += "http://site" + std::to_string(i % 977) + ".example/page/" + std::to_string(i) + "\r\n";
  const std::string brw = hub.root.hostPath(kData + "\\TQNEWREPORTS\\" + Key(1) + ".brw");
  std::filesystem::create_directories(std::filesystem::path(brw).parent_path());
  WriteWhole(brw, text);
  hub.dlg.m_nReportType = 1;
  CAllReports dlg;
  // The runs happen inside the viewer's modal loop, where the list lives.
  // The fastest of a few runs of each, so that a busy machine's stalls do
  // not decide the ratio.
  constexpr int kRuns = 4;
  // Start far above any real time so the first run's figure always replaces it.
  double tViewer = 1e9, tRaw = 1e9;
  int shown = -1;
  // All runs happen inside this hook, then EndDialog(IDCANCEL) leaves DoModal.
  corvane::ui::test::OnNextModal([&](CWnd*) {
    for (int run = 0; run < kRuns; ++run) {
      dlg.m_lstReport.DeleteAllItems();  // as the view is reset before every load
      auto t0 = Clock::now();
      dlg.ShowReport(1);
      tViewer = std::min(tViewer, Since(t0));
      // Taken from each run; the last one is checked against kLines.
      shown = dlg.m_lstReport.GetItemCount();
      dlg.m_lstReport.DeleteAllItems();
      // By hand: the file read whole, its lines cut and inserted as they are.
      t0 = Clock::now();
      const std::string raw = ReadWhole(brw);
      size_t at = 0;
      for (int row = 0; at < raw.size(); ++row) {
        size_t nl = raw.find('\n', at);
        if (nl == std::string::npos) nl = raw.size();
        // Cuts a trailing \r: for "ab\r\n" at 0, nl is 3 and the length 3 - 0 - 1 = 2 gives "ab".
        // The nl > at test keeps an empty line's length from going below zero and raw[nl - 1] from
        // reading before the string at nl = 0.
        dlg.m_lstReport.InsertItem(row, raw.substr(at, nl - at - (nl > at && raw[nl - 1] == '\r')).c_str());
        at = nl + 1;
      }
      tRaw = std::min(tRaw, Since(t0));
      dlg.m_lstReport.DeleteAllItems();
    }
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  // Clears the hook so no later modal dialog runs it.
  corvane::ui::test::OnNextModal(nullptr);
  // The timing came from the hook above; the state loop runs its single iteration only to give the
  // framework one.
  for (auto _ : state) benchmark::DoNotOptimize(shown);
  if (shown != kLines) state.SkipWithError("wrong line count");
  // These are the fastest single runs, not sums, so they are not divided by iterations.
  state.counters["ms_viewer"] = tViewer * 1e3;
  state.counters["ms_raw"] = tRaw * 1e3;
  state.counters["ratio"] = tViewer / tRaw;  // target <= 3
}
BENCHMARK(BM_BrowserLogVsRaw)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a process order to many PCs

void BM_ProcessOrderVsRaw(benchmark::State& state) {
  // Each iteration starts from an empty commands database on both sides, rebuilt with timing
  // paused.
  const int kPcs = static_cast<int>(state.range(0));
  PushHub hub;
  for (int i = 0; i < kPcs; ++i) {
    hub.addRow(Key(i), PcIp(i));
    // Column 2 gets the name PC-i, the same name the raw side binds.
    hub.dlg.m_lstClients.SetItemText(i, 2, ("PC-" + std::to_string(i)).c_str());
  }
  const std::string db = kData + "\\TQCommands.DB";
  const std::string rawDir = hub.root.hostPath("C:\\raw");
  std::filesystem::create_directories(rawDir);
  CommandOrders orders;
  orders.process = true;
  orders.processWord = "KILL";
  orders.processName = "notepad.exe";
  double tSend = 0, tRaw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(corvane::MapPath(db));
    std::filesystem::remove(rawDir + "/raw.db");
    corvane::commands::PrepareCommandsDb(db.c_str());
    for (int i = 0; i < kPcs; ++i) hub.dlg.m_lstClients.SetCheck(i, TRUE);
    sqlite3* raw = nullptr;
    sqlite3_open((rawDir + "/raw.db").c_str(), &raw);
    sqlite3_exec(raw, corvane::commands::kCreateCommandsTable, nullptr, nullptr, nullptr);
    state.ResumeTiming();

    auto t0 = Clock::now();
    // The send must reach every PC with no failure, or the run is marked as an error.
    const CommandSendResult result = SendCommandsToSelectedPCs(orders);
    tSend += Since(t0);
    if (result.failed != 0 || result.attempted != kPcs) state.SkipWithError("send failed");

    // By hand: one insert transaction per PC on an open connection, the
    // settings file and the console's copy written whole, the stamp file
    // once, one datagram per PC.
    t0 = Clock::now();
    sqlite3_stmt* st = nullptr;
    // Prepared once inside the timing and reused for each PC through bind, step and reset.
    sqlite3_prepare_v2(raw, "INSERT INTO Commands VALUES(NULL, ?, ?, ?, 0, null, null, ?)", -1, &st, nullptr);
    std::string stamps = "[downloaded-files]\r\n";
    for (int i = 0; i < kPcs; ++i) {
      const std::string key = Key(i), pc = "PC-" + std::to_string(i);
      // Constant texts are bound SQLITE_STATIC; key and pc are loop locals, so SQLITE_TRANSIENT
      // makes SQLite keep its own copy.
      sqlite3_bind_text(st, 1, "KILL", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, "2026-01-01 10:00:00", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, pc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
      // Uses the row id just inserted: row 7 gives KILL$notepad.exe$7L.
      const std::string value = "KILL$notepad.exe$" + std::to_string(sqlite3_last_insert_rowid(raw)) + "L";
      WriteWhole(rawDir + "/c" + key, "[data]\r\nProcess=" + value + "\r\nLOCAL=1\r\nLastSettingTime=2026-01-01 10:00:00\r\n");
      WriteWhole(rawDir + "/l" + key, "[Commands]\r\nProcess=" + value + "\r\n[data]\r\nLastSettingTime=2026\r\n");
      stamps += key + "=2026-01-01 10:00:00\r\n";
      NotifyRaw(PcIp(i));
    }
    WriteWhole(rawDir + "/CMSET.ini", stamps);
    sqlite3_finalize(st);
    tRaw += Since(t0);
    // Closed after the clock stops, so only the work in the loop is counted.
    sqlite3_close(raw);
  }
  state.counters["ms_send"] = tSend * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  state.counters["ratio"] = tSend / tRaw;  // target <= 1.5
}
BENCHMARK(BM_ProcessOrderVsRaw)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
