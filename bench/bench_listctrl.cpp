// Filling a list control of 57 columns with 50,000 rows, against building
// the same cell strings alone in the same run (the ratio counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/raw_io.h"
#include "ui/afxwin.h"
#include "ui/testing.h"

namespace {
using namespace corvane::bench;

const int kCols = 57;
const DlgItem kItems[] = {
    {1013, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 5, 5, 390, 200},
};
const DlgTemplate kTemplate = {9301, "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 210, "Verdana", 8, kItems, 1};

// One client-like row: an address, names, dates and short counters.
void Cell(CString& out, int row, int col) {
  switch (col % 4) {
    case 0: out.Format("127.0.%d.%d", (row >> 8) & 255, row & 255); break;
    case 1: out.Format("PC-%05d-%d", row, col); break;
    case 2: out.Format("2024-05-%02d 10:%02d", row % 28 + 1, col); break;
    default: out.Format("%d", row * col % 1000); break;
  }
}

void BM_FillList(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  corvane::ui::EnsureApplication();
  corvane::ui::RegisterDialogTemplate(&kTemplate);
  CDialog dlg(9301);
  dlg.Create(9301);
  auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(1013));
  list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  for (int c = 0; c < kCols; ++c) list->InsertColumn(c, "Column", LVCFMT_LEFT, 60);
  double strings = 0, filled = 0;
  for (auto _ : state) {
    // Raw: the same strings, built and dropped.
    auto t0 = Clock::now();
    CString s;
    size_t bytes = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kCols; ++c) {
        Cell(s, r, c);
        bytes += s.GetLength();
      }
    benchmark::DoNotOptimize(bytes);
    strings += Since(t0);

    list->DeleteAllItems();
    corvane::ui::test::Pump();
    t0 = Clock::now();
    for (int r = 0; r < rows; ++r) {
      Cell(s, r, 0);
      int at = list->InsertItem(r, s);
      for (int c = 1; c < kCols; ++c) {
        Cell(s, r, c);
        list->SetItemText(at, c, s);
      }
    }
    corvane::ui::test::Pump();  // the view takes the new rows
    filled += Since(t0);
  }
  state.counters["ratio"] = strings > 0 ? filled / strings : 0;
  state.counters["rows"] = list->GetItemCount();
}
BENCHMARK(BM_FillList)->Arg(50000)->Iterations(2)->Unit(benchmark::kMillisecond);
}  // namespace
