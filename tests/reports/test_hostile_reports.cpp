// Report and printer-job files of hostile agents: a file over the cap is
// not read (and the log says so); the others are read as ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/corvanedlg.h"
#include "reports/printers.h"
#include "services/reportfiles.h"
#include "tests/services/push_hub.h"
#include "tests/support/hostile.h"

using namespace corvane::test;

namespace {

// An oversized report must fail the read, leave the output string empty (the earlier "stale" text
// included) and put the path followed by ": " into the console log. Rewriting the same path with
// only the head then reads back exactly that text, so the refusal rests on the file's size alone.
TEST(HostileReports, ReportFilesOverTheCapAreUnreadableAndLogged) {
  MachineRoot root;
  const std::string report = std::string(kDataDir) + "\\TQNewReports\\KEY000000001.thr";
  const std::string head = "Threats\r\n2024-01-02|Trojan|C:\\x.exe\r\n";
  WriteOversized(root, report, head);
  std::string text = "stale";
  EXPECT_FALSE(corvane::reports::ReadWholeFile(report.c_str(), &text));
  EXPECT_TRUE(text.empty());
  EXPECT_NE(ConsoleLog(root).find(report + ": "), std::string::npos) << ConsoleLog(root);
  root.writeFile(report, head);
  ASSERT_TRUE(corvane::reports::ReadWholeFile(report.c_str(), &text));
  EXPECT_EQ(text, head);
}

// One job line goes into two report files, one of them padded past the cap. The printer list then
// holds exactly one row and the log names the big file, so a skipped file does not stop the other
// files from being read.
TEST(HostileReports, PrinterJobFileOverTheCapIsSkipped) {
  PushHub hub;
  CDialog host;
  CComboBox picker;
  ASSERT_TRUE(host.Create(269));
  ASSERT_TRUE(picker.Create(CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 100, 100), &host, 1428));
  CListCtrl& list = hub.dlg.m_lstPrinters;
  // The list needs all printer columns before any job row can be filled in, because the host
  // dialog gives the list only its window.
  for (int c = 0; c < kPrinterColumnCount; ++c) list.InsertColumn(c, "", LVCFMT_LEFT, 50);
  const std::string reports = std::string(kDataDir) + "\\TQREPORTS\\";
  const std::string job = "1##Laser##2024-01-02 10:00##3##\\\\PC-1##user##doc##1##2##4096##1##127.0.0.1##KEY1\n";
  WriteOversized(hub.root, reports + "big.psr", job);
  hub.root.writeFile(reports + "small.psr", job);
  CPrinterActivity activity{list, picker};
  activity.FullRead(kDataDir);
  EXPECT_EQ(list.GetItemCount(), 1);  // the small file's job only
  EXPECT_NE(ConsoleLog(hub.root).find(reports + "big.psr: "), std::string::npos) << ConsoleLog(hub.root);
}

}  // namespace
