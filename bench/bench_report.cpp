// The client report export of 10,000 clients against reading their status
// files once with plain open/read/close and writing the report's bytes, in
// the same run (the ratio counter; the target is at most 3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/clientreport.h"
#include "platform/path.h"
#include "tests/support/fleet.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double RawReadAndWrite(const std::vector<std::string>& files, const std::string& out, size_t bytes) {
  static char buf[65536];
  const auto t0 = Clock::now();
  size_t total = 0;
  for (const std::string& f : files) {
    const int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) total += static_cast<size_t>(n);
    close(fd);
  }
  const std::string text(bytes, 'x');
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    total += static_cast<size_t>(write(fd, text.data(), text.size()));
    close(fd);
  }
  benchmark::DoNotOptimize(total);
  return Since(t0);
}

void BM_ExportClientReport(benchmark::State& state) {
  corvane::test::ClientListDialog env;
  corvane::test::FleetOptions options;
  options.clients = 10000;
  options.mixedStates = false;
  const corvane::test::Fleet fleet = corvane::test::WriteFleet(options);
  env.machine().writeFile(env.data("Group\\GroupList.ini"), "");
  env.dlg().FillClientList();
  std::vector<std::string> statusFiles;
  for (const auto& c : fleet.clients) statusFiles.push_back(corvane::MapPath(env.data("ClientUPDH\\" + c.key + ".ini")));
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
  state.counters["ratio"] = raw > 0 ? exported / raw : 0;
  state.counters["rows"] = env.list().GetItemCount();
}
BENCHMARK(BM_ExportClientReport)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
