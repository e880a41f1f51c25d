// The hardware inventory of 5,000 PCs (.hwi, status file, .stat, .pas and
// a note each) and the printer activity of 5,000 PCs with 20 jobs each,
// against reading every byte of the same files once with open/read/close,
// in the same run; and a sort of the 100,000 printer rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/raw_read.h"
#include "mainwindow/corvanedlg.h"
#include "platform/profile.h"
#include "reports/inventory.h"
#include "reports/printers.h"
#include "tests/support/fleet.h"

namespace {

using namespace corvane::bench;

// Key number of PC i; every file of that PC is named by it.
std::string Key(int i) { return PcKey("INV", i); }

// Times one inventory load of n PCs, with a cold profile cache, against RawRead of exactly the
// files written for it.
void BM_InventoryVsRawRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  corvane::test::ClientListDialog d;
  auto& m = d.machine();
  std::vector<std::string> files;
  // Writes text at its Windows path on the test machine and keeps the host path for RawRead.
  auto put = [&](const std::string& win, const std::string& text) {
    m.writeFile(win, text);
    files.push_back(m.hostPath(win));
  };
  // Values vary with i: for i = 5, memory 4 + 5 % 4 = 5.9 GB, processor i(3 + 2 * 2) = i7, Windows
  // 11, disk 250 * 2 = 500 GB.
  for (int i = 0; i < n; ++i) {
    const std::string k = Key(i), host = "PC-" + std::to_string(i);
    put(d.data("TQNewReports\\" + k + ".hwi"),
        "[HWInfo]\r\nPhysicalMemory=" + std::to_string(4 + i % 4) + ".9 GB\r\nProcessorName=Intel Core i" +
            std::to_string(3 + 2 * (i % 3)) + "\r\nHDDCount=2\r\nManufacturer=Maker\r\nModel=M1\r\nOSName=Windows 1" +
            std::to_string(i % 2) + " Pro\r\nOSVersion=10.0\r\nTotalHDDSize=" + std::to_string(250 * (1 + i % 4)) +
            " GB\r\n[USERS]\r\ncount=1\r\nCurrent Login=user\r\nUser1=user$$Admin$$On$$-\r\nOS Product Key=K\r\n"
            "[Disk1]\r\nName=SSD\r\nSize=250 GB\r\nC:=100 GB#250 GB#40\r\n[Disk2]\r\nName=HDD\r\nSize=1 TB\r\n"
            "[Network Cards]\r\n1=eth0\r\n2=wlan0\r\n");
    // Address 127.1.(i / 250).(i % 250 + 1): i = 4999 gives 127.1.19.250.
    put(d.data("ClientUPDH\\" + k + ".ini"), "[Status]\r\nHost=" + host + "\r\nIP=127.1." + std::to_string(i / 250) +
                                                 "." + std::to_string(i % 250 + 1) + "\r\nGroupName=G\r\n");
    put(d.data("TQSTATUS\\" + k + ".stat"), "[STATUS]\r\nBIOSSerialNum=SN" + std::to_string(i) + "\r\n");
    put(d.data("TQNewReports\\" + k + ".pas"), "[STATUS]\r\ncount=1\r\nUSER1=user$2024-01-01 10:00:00\r\n");
    // The note file is named by host name, not key number.
    put(d.data("HOSTS\\" + host + ".ini"), "[COMMENT]\r\nNOTE=desk " + std::to_string(i) + "\r\n");
  }
  // One list serves every pass; its rows are deleted before each load.
  CListCtrl list;
  InsertInventoryColumns(list);
  double tLoad = 0, tRaw = 0;
  for (auto _ : state) {
    tRaw += RawRead(files);
    // An emptied cache makes each load parse the files again.
    corvane::ProfileCacheClear();
    list.DeleteAllItems();
    auto t0 = Clock::now();
    CInventoryLoader loader("All Groups");
    loader.Load(list);
    tLoad += Since(t0);
  }
  // Each PC must give exactly one row.
  if (list.GetItemCount() != n) state.SkipWithError("row count");
  const double it = static_cast<double>(state.iterations());
  state.counters["ms_raw"] = tRaw * 1e3 / it;
  state.counters["ms_load"] = tLoad * 1e3 / it;
  state.counters["ratio"] = tLoad / tRaw;  // target <= 2.5
}
BENCHMARK(BM_InventoryVsRawRead)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Times a full read of n PCs' printer files, 20 job lines each, against RawRead of those files and
// against a folder walk, then times a sort of all n * 20 rows.
void BM_PrinterActivityVsRawRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  corvane::test::ClientListDialog d;
  auto& m = d.machine();
  std::vector<std::string> files;
  for (int i = 0; i < n; ++i) {
    std::string text;
    // Each line has 13 fields split by "##"; printers cycle through i % 7 and the fourth field is
    // 1 + (i + j) % 30, e.g. i = 3, j = 29 gives 3.
    for (int j = 0; j < 20; ++j)
      text += std::to_string(j) + "##Printer " + std::to_string(i % 7) + "##2024-01-02 10:" + std::to_string(j) +
              "##" + std::to_string(1 + (i + j) % 30) + "##\\\\PC-" + std::to_string(i) + "##user##report " +
              std::to_string(j) + ".pdf##1##" + std::to_string(j) + "##4096##1##127.2." + std::to_string(i / 250) +
              "." + std::to_string(i % 250 + 1) + "##" + Key(i) + "\r\n";
    // One folder per key under TQREPORTS, each holding jobs.psr.
    const std::string win = d.data("TQREPORTS\\" + Key(i) + "\\jobs.psr");
    m.writeFile(win, text);
    files.push_back(m.hostPath(win));
  }
  // CPrinterActivity takes a list and a combo box; the combo is created as a child of this dialog.
  CDialog host;
  host.Create(269);
  CComboBox picker;
  picker.Create(CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 100, 100), &host, 1428);
  CListCtrl list;
  for (int c = 0; c < kPrinterColumnCount; ++c) list.InsertColumn(c, "", LVCFMT_LEFT, 50);
  const std::string reports = m.hostPath(d.data("TQREPORTS"));
  double tRead = 0, tRaw = 0, tWalk = 0, tSort = 0;
  for (auto _ : state) {
    tRaw += RawRead(files);
    tWalk += RawWalkRead(reports, ".psr");
    // A new activity over the emptied list each pass, built outside the timed span.
    list.DeleteAllItems();
    CPrinterActivity activity(list, picker);
    auto t0 = Clock::now();
    activity.FullRead(corvane::test::kDataDir);
    tRead += Since(t0);
    t0 = Clock::now();
    activity.SortPrinterList(1);
    tSort += Since(t0);
  }
  // 5,000 PCs times 20 jobs: 100,000 rows expected.
  if (list.GetItemCount() != n * 20) state.SkipWithError("row count");
  const double it = static_cast<double>(state.iterations());
  state.counters["ms_raw"] = tRaw * 1e3 / it;
  state.counters["ms_read"] = tRead * 1e3 / it;
  state.counters["ratio"] = tRead / tRaw;  // target <= 3
  // Against a by-hand walk that finds the files too, as the view must.
  state.counters["ms_raw_walk"] = tWalk * 1e3 / it;
  state.counters["ratio_walk"] = tRead / tWalk;  // target <= 2
  state.counters["ms_sort_100k"] = tSort * 1e3 / it;
}
BENCHMARK(BM_PrinterActivityVsRawRead)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
