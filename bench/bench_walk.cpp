// A walk of 5,000 folders with one small file each through FindFirstFileA /
// FindNextFileA, alone and with every file read through WinFopen, against
// reading the same files once with open/read/close.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/raw_read.h"
#include "platform/file.h"
#include "tests/support/machine_root.h"

namespace {

using namespace corvane::bench;

// Files reached; each read whole when read is set.
size_t Walk(const std::string& folder, bool read) {
  // Lists every entry of folder; a folder that cannot be listed counts zero files.
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t files = 0;
  do {
    // Skipping the dot entries keeps the walk from recursing into the folder itself or its parent.
    if (std::strcmp(fd.cFileName, ".") == 0 || std::strcmp(fd.cFileName, "..") == 0) continue;
    const std::string path = folder + "\\" + fd.cFileName;
    // Subfolders add their own counts, so the result is the file total of the whole tree.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      files += Walk(path, read);
      continue;
    }
    ++files;
    if (!read) continue;
    // A file that fails to open still counts as reached; only its read is skipped.
    FILE* f = corvane::WinFopen(path.c_str(), "rb");
    if (!f) continue;
    char chunk[16384];
    size_t total = 0;
    // Reads in 16 KiB chunks until fread returns zero; DoNotOptimize keeps the byte total, and so
    // the reads, from being dropped.
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) total += n;
    benchmark::DoNotOptimize(total);
    fclose(f);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  return files;
}

void BM_WalkVsRawRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool read = state.range(1) != 0;
  corvane::test::MachineRoot m;
  std::vector<std::string> files;
  // Each of n folders INV000000000, INV000000001 and on gets one jobs.psr of 2,002 bytes; files
  // keeps their host paths for RawRead.
  for (int i = 0; i < n; ++i) {
    char key[16];
    snprintf(key, sizeof key, "INV%09d", i);
    const std::string win = std::string("C:\\Walk\\") + key + "\\jobs.psr";
    m.writeFile(win, std::string(2000, 'x') + "\r\n");
    files.push_back(m.hostPath(win));
  }
  double tWalk = 0, tRaw = 0;
  size_t found = 0;
  for (auto _ : state) {
    tRaw += RawRead(files);
    auto t0 = Clock::now();
    found = Walk("C:\\Walk", read);
    tWalk += Since(t0);
  }
  // found holds the last iteration's count, so a walk that reaches more or fewer files than were
  // written marks the run failed.
  if (found != files.size()) state.SkipWithError("file count");
  const double it = static_cast<double>(state.iterations());
  state.counters["ms_raw"] = tRaw * 1e3 / it;
  state.counters["ms_walk"] = tWalk * 1e3 / it;
  state.counters["ratio"] = tWalk / tRaw;
}
BENCHMARK(BM_WalkVsRawRead)->ArgNames({"folders", "read"})->Args({5000, 0})->Args({5000, 1})->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
