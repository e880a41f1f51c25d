// The LAN-scan panel on a fake subnet: subnets from the own addresses, the
// port scanner stand-in probing listeners on loopback, result files reused
// and rescanned, bad subnet text, the result file table, one scanner at a
// time, closing mid-scan, sort and search.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "services/companions.h"
#include "services/lanscan.h"
#include "mainwindow/listsearch.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/support/companion.h"
#include "tests/support/tcp_listener.h"
#include "ui/testing.h"

using corvane::test::CompanionStart;
using corvane::test::kDataDir;
using corvane::test::ReadCompanionLog;
using corvane::test::RunMainDialog;
using corvane::test::TcpListener;
namespace uitest = corvane::ui::test;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::string kTools = "C:\\Program Files\\Halvorn";
const std::string kScanner = kTools + "\\FASTSCAN\\check445_KDS.EXE";
const std::string kIpGroupIni = std::string(kDataDir) + "\\IpGroup.ini";
const char* const kHeader = "IP Address,Host Name,OS Name,MAC ID\r\n";

std::string ResultFile(const std::string& prefix) {
  return std::string(kDataDir) + "\\CHECK445\\CHECK445_" + prefix + ".CSV";
}

// Pids of the scanner stand-ins of this machine root that still run (a
// zombie has no command line and is not listed).
// Processes come and go while /proc is read: a vanished one reads as
// nothing.
std::vector<int> ScannerPids(const std::string& root) {
  std::vector<int> pids;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmd;
    if (FILE* f = std::fopen(("/proc/" + name + "/cmdline").c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) cmd.append(buf, n);
      std::fclose(f);
    }
    if (cmd.find(root) != std::string::npos && cmd.find("check445_KDS.EXE") != std::string::npos)
      pids.push_back(std::stoi(name));
  }
  return pids;
}

bool ProcessEntryExists(int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

Rows ListRows(const CListCtrl& list) {
  Rows rows;
  for (int r = 0; r < list.GetItemCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < 5; ++c) rows.back().push_back(list.GetItemText(r, c).GetString());
  }
  return rows;
}

bool Visible(CCorvaneDlg& d, int id) { return (d.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

class LanScan : public corvane::test::MainWindowTest {
 protected:
  // Without network.txt the own addresses would be the host's interfaces,
  // and their subnets would join every scan.
  LanScan() { ownAddresses({"127.0.1.1"}); }
  void ownAddresses(const std::vector<std::string>& addresses) {
    std::ofstream out(root.root() + "/network.txt");
    for (const auto& a : addresses) out << "address " << a << "\n";
  }
  // Waits for the scan thread, then lets its posted calls reach the window.
  static void FinishScan() {
    JoinNetworkScanThread();
    uitest::Pump(30);
  }
  static std::vector<CompanionStart> StartsAtLeast(size_t n) {
    for (int i = 0; i < 500 && ReadCompanionLog().size() < n; ++i) uitest::Pump(10);
    return ReadCompanionLog();
  }
  std::string log() const {
    return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : std::string();
  }
  static CompanionStart ScannerStart(const std::string& prefix) {
    return {"check445_KDS.EXE", kTools + "\\FASTSCAN", {prefix}};
  }
};

TEST_F(LanScan, SubnetsOfTheOwnAddressesButTheFirst) {
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1", "127.0.9.7", "127.0.11.1/../x", "127.0.12.1"});
  root.writeFile(kIpGroupIni, "[IPGROUP]\r\n127.0.12=Done\r\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    CString text;
    d.m_editIpGroup.GetWindowText(text);
    EXPECT_EQ(text, " , 127.0.12 , 127.0.9 , 127.0.10");
    EXPECT_FALSE(d.m_editIpGroup.IsWindowEnabled());
    // "+": the edit takes typing at its end.
    ASSERT_TRUE(uitest::Click(&d, 1419));
    EXPECT_TRUE(d.m_editIpGroup.IsWindowEnabled());
    int start = -1, end = -1;
    d.m_editIpGroup.GetSel(start, end);
    EXPECT_EQ(start, text.GetLength());
    EXPECT_EQ(end, text.GetLength());
    ASSERT_TRUE(uitest::TypeText(&d, 1406, " , 127.0.20"));
    d.m_editIpGroup.GetWindowText(text);
    EXPECT_EQ(text, " , 127.0.12 , 127.0.9 , 127.0.10 , 127.0.20");
  });
  // An existing key keeps its value; the first address is not offered.
  EXPECT_EQ(root.readFile(kIpGroupIni), "[IPGROUP]\r\n127.0.12=Done\r\n127.0.9=ScanRemain\r\n127.0.10=ScanRemain\r\n");
  EXPECT_NE(log().find("Not an address: 127.0.11.1/../x"), std::string::npos);
}

// How far the subnet edit is scrolled: 0 when its text shows from the start.
// The caret stands at the text's width up to it, plus the edit's margin
// when unscrolled, less the scroll otherwise.
int ScrolledBy(CEdit& edit) {
  auto* e = qobject_cast<QLineEdit*>(edit.GetQWidget());
  if (!e) return -1;
  const QFontMetrics fm(e->font());
  const int caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  const int offset = caret - fm.horizontalAdvance(e->text().left(e->cursorPosition()));
  return offset < 0 ? -offset : 0;
}

// Many subnets, more than the edit's width: whenever the edit is not being
// typed in, it shows the start of its text.
TEST_F(LanScan, SubnetEditShowsTheStartOfItsText) {
  std::string ini = "[IPGROUP]\r\n";
  for (int i = 10; i < 40; ++i) ini += "127.0." + std::to_string(i) + "=ScanRemain\r\n";
  root.writeFile(kIpGroupIni, ini);
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    uitest::Pump();
    const QFontMetrics fm(d.m_editIpGroup.GetQWidget()->font());
    CString text;
    d.m_editIpGroup.GetWindowText(text);
    ASSERT_GT(fm.horizontalAdvance(QString(text.GetString())), d.m_editIpGroup.GetQWidget()->width() * 2);
    EXPECT_EQ(ScrolledBy(d.m_editIpGroup), 0) << "view opened";
    // "+" takes typing at the end: the tail shows while typing.
    ASSERT_TRUE(uitest::Click(&d, 1419));
    uitest::Pump();
    EXPECT_GT(ScrolledBy(d.m_editIpGroup), 0) << "typing";
    // Another view and back: the start again.
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::Click(&d, 1417));
    uitest::Pump();
    EXPECT_EQ(ScrolledBy(d.m_editIpGroup), 0) << "view opened again";
    // Typing done, the focus elsewhere: the start again.
    ASSERT_TRUE(uitest::Click(&d, 1419));
    d.m_lstLanScan.SetFocus();
    uitest::Pump();
    EXPECT_EQ(ScrolledBy(d.m_editIpGroup), 0) << "focus left";
  });
}

TEST_F(LanScan, OneAddressWritesNoGroup) {
  ownAddresses({"127.0.1.1"});
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(d.m_editIpGroup.GetWindowTextLength(), 0);
  });
  EXPECT_FALSE(root.exists(kIpGroupIni));
}

TEST_F(LanScan, FakeSubnetFoundReusedAndRescanned) {
  TcpListener five("127.0.9.5", 0);
  ASSERT_TRUE(five.ok());
  TcpListener seventySeven("127.0.9.77", five.port());
  ASSERT_TRUE(seventySeven.ok());
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1"});
  root.writeFile("C:\\Windows\\System32\\drivers\\etc\\hosts", "127.0.9.77 LABPC77\r\n");
  corvane::test::InstallCompanion(kScanner);
  corvane::test::SetCompanionControl(kScanner, "probe=" + std::to_string(five.port()) + "\n");
  const Rows found = {{"1", "127.0.9.5", "", "", ""}, {"2", "127.0.9.77", "LABPC77", "", ""}};
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    FinishScan();
    EXPECT_EQ(ListRows(d.m_lstLanScan), found);
    EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{ScannerStart("127.0.9"), ScannerStart("127.0.10")}));
    EXPECT_EQ(root.readFile(ResultFile("127.0.9")),
              std::string(kHeader) + "127.0.9.5,,,\r\n127.0.9.77,LABPC77,,\r\n");
    EXPECT_EQ(root.readFile(ResultFile("127.0.10")), kHeader);
    // The list is back, the busy picture and the text gone.
    EXPECT_TRUE(Visible(d, 1405));
    EXPECT_FALSE(Visible(d, 1133));
    EXPECT_FALSE(Visible(d, 1421));

    // "NS" again takes the results as they are.
    root.writeFile(ResultFile("127.0.10"), std::string(kHeader) + "127.0.10.3,KEPT,,\r\n");
    ASSERT_TRUE(uitest::Click(&d, 1420));
    FinishScan();
    EXPECT_EQ(ReadCompanionLog().size(), 2u);
    Rows reused = found;
    reused.push_back({"3", "127.0.10.3", "KEPT", "", ""});
    EXPECT_EQ(ListRows(d.m_lstLanScan), reused);

    // Opening the panel loads every result file, in name order.
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(ListRows(d.m_lstLanScan),
              (Rows{{"1", "127.0.10.3", "KEPT", "", ""}, {"2", "127.0.9.5", "", "", ""},
                    {"3", "127.0.9.77", "LABPC77", "", ""}}));

    // "RN" deletes every result and scans each subnet again.
    root.writeFile(std::string(kDataDir) + "\\CHECK445\\stale.txt", "x\r\n1,2,3,4\r\n");
    ASSERT_TRUE(uitest::Click(&d, 1422));
    FinishScan();
    EXPECT_EQ(ReadCompanionLog().size(), 4u);
    EXPECT_FALSE(root.exists(std::string(kDataDir) + "\\CHECK445\\stale.txt"));
    EXPECT_EQ(root.readFile(ResultFile("127.0.10")), kHeader);
    EXPECT_EQ(ListRows(d.m_lstLanScan), found);
  });
}

TEST_F(LanScan, NoScannerStopsBeforeAnySubnet) {
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1"});
  root.writeFile(ResultFile("127.0.9"), std::string(kHeader) + "127.0.9.5,OLD,,\r\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(d.m_lstLanScan.GetItemCount(), 1);  // the panel shows what is there
    ASSERT_TRUE(uitest::Click(&d, 1420));
    FinishScan();
    EXPECT_EQ(d.m_lstLanScan.GetItemCount(), 0);
  });
  EXPECT_TRUE(ReadCompanionLog().empty());
  const std::string text = log();
  const std::string missing = "Scanner missing: " + kScanner;
  ASSERT_NE(text.find(missing), std::string::npos);
  EXPECT_EQ(text.find(missing, text.find(missing) + 1), std::string::npos) << "one line, then the scan stops";
}

TEST_F(LanScan, ScannerThatCannotStartStopsTheScan) {
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1"});
  root.writeFile(kScanner, "not a program");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    FinishScan();
    EXPECT_EQ(d.m_lstLanScan.GetItemCount(), 0);
    EXPECT_TRUE(Visible(d, 1405));
  });
  const std::string text = log();
  const std::string failed = "CreateProcess failed (193).\r\n";  // ERROR_BAD_EXE_FORMAT
  ASSERT_NE(text.find(failed), std::string::npos) << text;
  EXPECT_EQ(text.find(failed, text.find(failed) + 1), std::string::npos) << "the second subnet is not tried";
}

TEST_F(LanScan, BadPartsAreLoggedAndSkipped) {
  const struct {
    const char* text;
    std::vector<std::string> prefixes;
  } cases[] = {
      {"", {}},
      {" , ", {}},
      {" , 127.0.9 , 127.0.10", {"127.0.9", "127.0.10"}},
      {"10.0.0,127.0.9", {"10.0.0", "127.0.9"}},
      {"127.0.9, 127.0.10 ,127.0.9", {"127.0.9", "127.0.10"}},
      {"\t127.0.9\t,  127.0.9.1/../x , 127.0.256, 127.0, 12, 127.0.9.1", {"127.0.9"}},
      {"..\\..\\x, 127.0.9 & calc, 127.0.9\"x, 127.0.9 x, -1.0.0, 1.2.3.", {}},
      // A field with a zero in front is one subnet spelt twice, or octal.
      {"127.0.10 , 127.0.010, 127.00.10, 0127.0.10, 127.0.0, 0.0.0", {"127.0.10", "127.0.0", "0.0.0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanPrefixes(c.text), c.prefixes) << c.text;

  // Probing a port nobody listens on; 0.0.0, no loopback net, is refused by
  // the scanner (and no packet can go there).
  TcpListener unused("127.0.0.1", 0);
  ASSERT_TRUE(unused.ok());
  corvane::test::InstallCompanion(kScanner);
  corvane::test::SetCompanionControl(kScanner, "probe=" + std::to_string(unused.port()) + "\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1419));
    ASSERT_TRUE(
        uitest::TypeText(&d, 1406, " , 127.0.9.1/../x , 0.0.0 , 127.0.9 , ..\\..\\QK\\y , 127.0.7 | rm , 127.0.09"));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    FinishScan();
    EXPECT_EQ(d.m_lstLanScan.GetItemCount(), 0);
    EXPECT_EQ(root.readFile(ResultFile("127.0.9")), kHeader);
  });
  EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{ScannerStart("0.0.0"), ScannerStart("127.0.9")}));
  const std::string text = log();
  for (const char* line : {"Not a subnet prefix: 127.0.9.1/../x", "Not a subnet prefix: ..\\..\\QK\\y",
                           "Not a subnet prefix: 127.0.7 | rm", "Not a subnet prefix: 127.0.09\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("No scan result for 0.0.0"), std::string::npos);
  EXPECT_FALSE(root.exists("C:\\QK\\y.CSV"));
  EXPECT_FALSE(root.exists(std::string(kDataDir) + "\\x.CSV"));
}

TEST(LanScanCsv, ResultFileTable) {
  corvane::test::MachineRoot root;
  const std::string path = ResultFile("127.0.9");
  const struct {
    const char* text;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"IP,Host,OS,MAC\r\n", {}},
      {"IP,Host,OS,MAC", {}},
      {"", {}},
      {"h\r\n127.0.9.5,,,\r\n", {{"127.0.9.5", "", "", ""}}},
      {"h\n127.0.9.6,,Windows 11,00-11\n", {{"127.0.9.6", "", "Windows 11", "00-11"}}},
      {"h\r\n,,,\r\n", {{"", "", "", ""}}},
      {"h\r\n,HOST,,MAC\r\n", {{"", "HOST", "", "MAC"}}},
      {"h\r\n127.0.9.7,pc7,Linux,aa,extra,more\r\n", {{"127.0.9.7", "pc7", "Linux", "aa"}}},
      {"h\r\n127.0.9.8,pc8,Linux,bb\r\n\r\n  \r\n127.0.9.9,pc9,,cc", {{"127.0.9.8", "pc8", "Linux", "bb"},
                                                                  {"127.0.9.9", "pc9", "", "cc"}}},
      {"h\r\n127.0.9.10,short\r\n", {{"127.0.9.10", "short", "", ""}}},
  };
  for (const auto& c : cases) {
    root.writeFile(path, c.text);
    std::vector<std::vector<std::string>> rows;
    for (const ScanRecord& r : ReadScanCsv(path.c_str()))
      rows.push_back({r.cells[0], r.cells[1], r.cells[2], r.cells[3]});
    EXPECT_EQ(rows, c.rows) << c.text;
  }
  EXPECT_TRUE(ReadScanCsv(ResultFile("127.0.99").c_str()).empty());
}

TEST_F(LanScan, NewScanDuringASlowOneLeavesOneScannerAndClosingEndsIt) {
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1"});
  corvane::test::InstallCompanion(kScanner);
  // Each scanner writes its list, then runs on until it is killed.
  corvane::test::SetCompanionControl(kScanner, "rows=2\nlinger=60000\n");
  std::vector<int> first, second;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    ASSERT_EQ(StartsAtLeast(1).size(), 1u);
    uitest::Pump(30);
    EXPECT_TRUE(IsNetworkScanRunning());
    EXPECT_TRUE(Visible(d, 1133));
    EXPECT_TRUE(Visible(d, 1421));
    EXPECT_FALSE(Visible(d, 1405));
    first = ScannerPids(root.root());
    ASSERT_EQ(first.size(), 1u);
    for (int i = 0; i < 300 && !root.exists(ResultFile("127.0.9")); ++i) uitest::Pump(10);
    ASSERT_TRUE(root.exists(ResultFile("127.0.9")));

    ASSERT_TRUE(uitest::Click(&d, 1420));
    // The first scanner is gone, reaped, before the new one starts.
    EXPECT_FALSE(ProcessEntryExists(first[0]));
    ASSERT_EQ(StartsAtLeast(2).size(), 2u);
    second = ScannerPids(root.root());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    uitest::Pump(30);
    EXPECT_TRUE(Visible(d, 1133));
    ASSERT_TRUE(uitest::CloseWindow(&d));
  });
  // Closed mid-scan: the thread was joined and its scanner ended with it.
  EXPECT_FALSE(IsNetworkScanRunning());
  EXPECT_FALSE(ProcessEntryExists(second[0]));
  EXPECT_TRUE(ScannerPids(root.root()).empty());
  EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{ScannerStart("127.0.9"), ScannerStart("127.0.9")}));
  // What a killed scanner left is not taken for a result.
  EXPECT_FALSE(root.exists(ResultFile("127.0.9")));
  const std::string text = log();
  const std::string stopped = "Network scan of 127.0.9 stopped";
  ASSERT_NE(text.find(stopped), std::string::npos);
  EXPECT_NE(text.find(stopped, text.find(stopped) + 1), std::string::npos);
}

TEST_F(LanScan, StoppedScanPutsTheListBack) {
  ownAddresses({"127.0.1.1", "127.0.9.1"});
  corvane::test::InstallCompanion(kScanner);
  corvane::test::SetCompanionControl(kScanner, "sleep=60000\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    ASSERT_EQ(StartsAtLeast(1).size(), 1u);
    uitest::Pump(30);
    ASSERT_FALSE(Visible(d, 1405));
    StopNetworkScanThread();
    uitest::Pump(30);
    EXPECT_TRUE(Visible(d, 1405));
    EXPECT_FALSE(Visible(d, 1133));
    EXPECT_FALSE(Visible(d, 1421));
    EXPECT_TRUE(ScannerPids(root.root()).empty());
  });
}

TEST_F(LanScan, PanelOpenedDuringAScanLeavesTheListToIt) {
  ownAddresses({"127.0.1.1", "127.0.9.1", "127.0.10.1"});
  root.writeFile(ResultFile("127.0.10"), std::string(kHeader) + "127.0.10.3,KEPT,,\r\n");
  corvane::test::InstallCompanion(kScanner);
  corvane::test::SetCompanionControl(kScanner, "rows=1\nsleep=400\n");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    ASSERT_TRUE(uitest::Click(&d, 1420));
    ASSERT_EQ(StartsAtLeast(1).size(), 1u);
    ASSERT_TRUE(uitest::Click(&d, 1006));
    ASSERT_TRUE(uitest::Click(&d, 1417));
    EXPECT_EQ(d.m_lstLanScan.GetItemCount(), 0);
    FinishScan();
    EXPECT_EQ(ListRows(d.m_lstLanScan),
              (Rows{{"1", "127.0.9.1", "SCANPC-001", "Windows 10 Pro", "00-1A-2B-3C-4D-01"},
                    {"2", "127.0.10.3", "KEPT", "", ""}}));
  });
}

TEST_F(LanScan, SortAscendingStableAndSearchWraps) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    std::vector<ScanRecord> records = {
        {{"127.0.9.10", "lab-b", "Linux", "03"}}, {{"127.0.9.9", "Lab-A", "windows", "01"}},
        {{"127.0.10.1", "desk", "Windows", "02"}}, {{"127.0.9.100", "LAB-a", "linux", "04"}},
        {{"", "", "", ""}},
    };
    AppendScanRows(d.m_lstLanScan, records);
    CListCtrl& list = d.m_lstLanScan;
    auto column = [&](int col) {
      std::vector<std::string> v;
      for (int r = 0; r < list.GetItemCount(); ++r) v.push_back(list.GetItemText(r, col).GetString());
      return v;
    };
    ASSERT_TRUE(uitest::ClickListHeader(&list, 1));
    EXPECT_EQ(g_nScanSortColumn, 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "127.0.9.9", "127.0.9.10", "127.0.9.100", "127.0.10.1"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Ascending again, not flipped; equal names keep their order.
    ASSERT_TRUE(uitest::ClickListHeader(&list, 1));
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "127.0.9.9", "127.0.9.10", "127.0.9.100", "127.0.10.1"}));
    ASSERT_TRUE(uitest::ClickListHeader(&list, 2));
    EXPECT_EQ(column(2), (std::vector<std::string>{"", "desk", "Lab-A", "LAB-a", "lab-b"}));
    ASSERT_TRUE(uitest::ClickListHeader(&list, 3));
    const std::vector<std::string> byOs = {"", "127.0.9.100", "127.0.9.10", "127.0.10.1", "127.0.9.9"};
    EXPECT_EQ(column(1), byOs);
    ASSERT_TRUE(uitest::ClickListHeader(&list, 0));  // all equal: the order stays
    EXPECT_EQ(column(1), byOs);
    EXPECT_EQ(g_nScanSortColumn, 0);
    EXPECT_TRUE(list.IsWindowEnabled());

    // The search: focus empties the edit, leaving it puts the cue back.
    auto notify = [&](UINT code) { d.SendMessage(WM_COMMAND, MAKEWPARAM(1052, code), 0); };
    CString text;
    d.m_editScanSearch.GetWindowText(text);
    EXPECT_EQ(text, kScanSearchCue);
    notify(EN_SETFOCUS);
    d.m_editScanSearch.GetWindowText(text);
    EXPECT_EQ(text, "");
    ASSERT_TRUE(uitest::Click(&d, 1040));  // no text: nothing asked
    d.m_editScanSearch.SetWindowText("LINUX");
    list.SetSelectionMark(-1);
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    script.answers({6});  // yes: again from the first row
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    // Host names and addresses are searched too; the MAC column is not.
    d.m_editScanSearch.SetWindowText("desk");
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), 3);
    d.m_editScanSearch.SetWindowText("127.0.9.1");
    script.answers({6});  // past the end: asked, yes
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    d.m_editScanSearch.SetWindowText("04");
    list.SetSelectionMark(-1);
    script.answers({7});
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(list.GetSelectionMark(), -1);
    d.m_lstLanScan.SetFocus();
    uitest::Pump();
    notify(EN_KILLFOCUS);
    d.m_editScanSearch.GetWindowText(text);
    EXPECT_EQ(text, kScanSearchCue);
  });
  EXPECT_EQ(script.texts(), (std::vector<std::string>(3, "No item found. Search again ?")));
}

}  // namespace
