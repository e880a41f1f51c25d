// The client report export of 10,000 clients against reading their status
// files once with plain open/read/close and writing the report's bytes, in
// the same run (the ratio counter; the target is at most 3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/raw_read.h"
#include "services/clientreport.h"
#include "platform/path.h"
#include "tests/support/fleet.h"

namespace {

using namespace corvane::bench;

// Sums RawRead's time for all the files and the time to write bytes copies of 'x' to out; only the
// size matches the report, not its text.
double RawReadAndWrite(const std::vector<std::string>& files, const std::string& out, size_t bytes) {
  const double read = RawRead(files);
  const auto t0 = Clock::now();
  WriteWhole(out, std::string(bytes, 'x'));
  return read + Since(t0);
}

void BM_ExportClientReport(benchmark::State& state) {
  corvane::test::ClientListDialog env;
  corvane::test::FleetOptions options;
  options.clients = 10000;
  options.mixedStates = false;
  // 10,000 clients with mixedStates off; the empty group list and one FillClientList set up the
  // list before the first export.
  const corvane::test::Fleet fleet = corvane::test::WriteFleet(options);
  env.machine().writeFile(env.data("Group\\GroupList.ini"), "");
  env.dlg().FillClientList();
  std::vector<std::string> statusFiles;
  for (const auto& c : fleet.clients) statusFiles.push_back(corvane::MapPath(env.data("ClientUPDH\\" + c.key + ".ini")));
  // An untimed first export, whose output size becomes the raw side's write size.
  ExportClientReport(&env.dlg());
  const size_t reportBytes = env.machine().readFile(env.data("client_report.log")).size();
  const std::string rawOut = corvane::MapPath(env.data("raw.out"));
  double raw = 0, exported = 0;
  for (auto _ : state) {
    raw += RawReadAndWrite(statusFiles, rawOut, reportBytes);
    const auto t0 = Clock::now();
    ExportClientReport(&env.dlg());
    exported += Since(t0);
  }
  // Falls back to 0 if the raw side measured no time, so no division by zero.
  state.counters["ratio"] = raw > 0 ? exported / raw : 0;
  // The client list's row count after the fill.
  state.counters["rows"] = env.list().GetItemCount();
}
BENCHMARK(BM_ExportClientReport)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
