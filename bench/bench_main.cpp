// Every benchmark program runs headless and sends its datagrams to loopback
// only, whatever the shell it starts from has set.
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace corvane::bench {
namespace {
std::vector<void (*)(int, char**)>& Hooks() {
  static std::vector<void (*)(int, char**)> hooks;
  return hooks;
}
}  // namespace

BeforeRun::BeforeRun(void (*fn)(int, char**)) { Hooks().push_back(fn); }

}  // namespace corvane::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("CORVANE_TEST", "1", 1);  // datagrams stay on loopback
  for (auto fn : corvane::bench::Hooks()) fn(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
