// The one main() of the benchmark programs (bench_main.cpp). A program that
// must prepare something before its benchmarks run registers it here.
#pragma once

namespace corvane::bench {

// Runs fn(argc, argv) in main(), after the environment is set and before
// the command line is read.
struct BeforeRun {
  explicit BeforeRun(void (*fn)(int argc, char** argv));
};

}  // namespace corvane::bench
