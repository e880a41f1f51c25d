// Discovery of PCs without the product on a fake network neighbourhood.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "services/discovery.h"
#include "mainwindow/openers.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/fleet.h"
#include "tests/support/machine_root.h"
#include "ui/testing.h"

using corvane::test::ClientListDialog;
namespace uitest = corvane::ui::test;

namespace {

void WriteNeighbourhood(const corvane::test::MachineRoot& m) {
  std::ofstream(corvane::MachineRoot() + "/network.txt") << "Microsoft Windows Network\n"
                                                            "  WORKGROUP\n"
                                                            "    \\\\PC10\n"
                                                            "    \\\\PC1\n"
                                                            "    \\\\KNOWN1\n"
                                                            "    \\\\TSClient\n"
                                                            "    Nested\n"
                                                            "      \\\\DEEP\n"
                                                            "    \\\\pc10\n"
                                                            "  OFFICE\n"
                                                            "    \\\\NORESOLVE\n"
                                                            "    \\\\OUTSIDE\n"
                                                            "address 127.0.1.1\n";
  // OUTSIDE's entry is never used: under test a hosts-file address outside
  // loopback resolves to nothing (the walk records "OUTSIDE,-").
  m.writeFile("C:\\Windows\\System32\\drivers\\etc\\hosts",
              "# test hosts\r\n127.0.5.10 PC10\r\n127.0.5.1 pc1 other\r\n127.0.5.2 DEEP\r\n10.1.2.3 OUTSIDE\r\n");
  m.writeFile(std::string(corvane::test::kDataDir) + "\\AllClients.ini", "[Clients]\r\nKNOWN1=KEY000000001\r\n");
}

const char* const kFound =
    "[NONHV]\r\n1=PC10,127.0.5.10\r\nCOUNT=5\r\n2=PC1,127.0.5.1\r\n3=DEEP,127.0.5.2\r\n4=NORESOLVE,-\r\n"
    "5=OUTSIDE,-\r\n";

std::string NonHv(const corvane::test::MachineRoot& m) {
  return m.readFile(std::string(corvane::test::kDataDir) + "\\NonHV.ini");
}

TEST(Discovery, WalkListsUnknownComputersOnceEach) {
  ClientListDialog env;
  WriteNeighbourhood(env.machine());
  std::atomic<bool> stop{false};
  EnumerateNetworkComputers(nullptr, corvane::test::kDataDir, stop);
  const std::string ini = env.data("NonHV.ini");
  EXPECT_EQ(GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()), 5u);
  const char* const want[] = {"PC10,127.0.5.10", "PC1,127.0.5.1", "DEEP,127.0.5.2", "NORESOLVE,-", "OUTSIDE,-"};
  for (int i = 0; i < 5; ++i) {
    char v[64];
    GetPrivateProfileStringA("NONHV", std::to_string(i + 1).c_str(), "", v, sizeof v, ini.c_str());
    EXPECT_STREQ(v, want[i]);
  }

  // The rule itself: names compare whole, any case; "tsclient" never.
  EXPECT_FALSE(IsNewUnprotectedName("pc1", 5, ini.c_str()));
  EXPECT_TRUE(IsNewUnprotectedName("PC", 5, ini.c_str()));
  EXPECT_TRUE(IsNewUnprotectedName("PC100", 5, ini.c_str()));
  EXPECT_FALSE(IsNewUnprotectedName("tsclient", 0, ini.c_str()));

  // Asked to stop: nothing more is written.
  WriteNeighbourhood(env.machine());
  env.machine().writeFile(env.data("NonHV.ini"), "");
  stop = true;
  EnumerateNetworkComputers(nullptr, corvane::test::kDataDir, stop);
  EXPECT_EQ(GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()), 0u);
}

// A list that cannot be written is logged; no count goes past an entry.
TEST(Discovery, AListThatCannotBeWrittenIsLogged) {
  ClientListDialog env;
  WriteNeighbourhood(env.machine());
  const std::string ini = env.data("NonHV.ini");
  env.machine().writeFile(ini + "\\x", "");  // a folder in its place
  std::atomic<bool> stop{false};
  EnumerateNetworkComputers(nullptr, corvane::test::kDataDir, stop);
  const auto lines = env.logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error in writing :" + ini), lines.end());
}

// A name holding commas is still one name; an entry larger than the walk's
// buffer costs nothing of the rest of its container.
TEST(Discovery, CommasAndLargeEntriesLoseAndRepeatNothing) {
  ClientListDialog env;
  const std::string big(20000, 'y');
  std::ofstream(corvane::MachineRoot() + "/network.txt") << "Microsoft Windows Network\n"
                                                            "  WORKGROUP\n"
                                                            "    \\\\A,B\n"
                                                            "    \\\\C,D,E\n"
                                                            "    " << big << "\n"
                                                            "      \\\\INSIDE\n"
                                                            "    \\\\AFTER\n"
                                                            "  OFFICE\n"
                                                            "    \\\\a,b\n"
                                                            "    \\\\C,D,E\n";
  std::atomic<bool> stop{false};
  EnumerateNetworkComputers(nullptr, corvane::test::kDataDir, stop);
  const std::string ini = env.data("NonHV.ini");
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) {
    char v[64];
    GetPrivateProfileStringA("NONHV", std::to_string(i).c_str(), "", v, sizeof v, ini.c_str());
    if (*v) names.push_back(v);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A,B,-", "C,D,E,-", "INSIDE,-", "AFTER,-"}));
  EXPECT_EQ(GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()), 4u);
}

TEST(Discovery, ListDialogSplitsNameAndAddress) {
  ClientListDialog env;
  env.machine().writeFile(env.data("NonHV.ini"),
                          "[NONHV]\r\nCOUNT=4\r\n1=PC10,127.0.5.10\r\n2=-\r\n3=NOCOMMA\r\n4=A,B,127.0.0.9\r\n");
  CNonHV dlg;
  std::vector<std::vector<std::string>> rows;
  uitest::OnNextModal([&](CWnd*) {
    for (int i = 0; i < dlg.m_lstPcs.GetItemCount(); ++i)
      rows.push_back({dlg.m_lstPcs.GetItemText(i, 0).GetString(), dlg.m_lstPcs.GetItemText(i, 1).GetString()});
    uitest::Click(&dlg, 1000);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"PC10", "127.0.5.10"}, {"-", "-"}, {"A", "127.0.0.9"}}));
}

TEST(Discovery, SetUpStartsTheWalkAndTheButtonShowsTheFind) {
  corvane::test::MachineRoot root;
  WriteNeighbourhood(root);
  g_bUnprotectedScanDone = FALSE;
  g_nNonProtectedBitmap = 0;
  CCorvaneDlg dlg;
  corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg&) {
    JoinDiscoveryThread();
    uitest::Pump(50);
    EXPECT_TRUE(g_bUnprotectedScanDone.load());
    EXPECT_EQ(g_nNonProtectedBitmap.load(), 341);
  });
  EXPECT_EQ(NonHv(root), kFound);
}

// A window ended by EndDialog from elsewhere (not its close button) still
// stops its walk: none outlives the window, writes into a machine root that
// is going, or races the statics torn down at exit. Every name is looked up
// in a long hosts file, so the walk lasts far longer than the window (without
// holding any lock the window needs).
TEST(Discovery, WindowEndedWithoutItsCloseButtonStopsTheWalk) {
  constexpr int kComputers = 800, kHostLines = 40000;
  corvane::test::MachineRoot root;
  std::string net = "Microsoft Windows Network\n  WORKGROUP\n";
  for (int i = 0; i < kComputers; ++i) net += "    \\\\WALK" + std::to_string(i) + "\n";
  std::ofstream(corvane::MachineRoot() + "/network.txt") << net;
  std::string hosts;
  for (int i = 0; i < kHostLines; ++i)
    hosts += "127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + " other" + std::to_string(i) + "\r\n";
  root.writeFile("C:\\Windows\\System32\\drivers\\etc\\hosts", hosts);
  const std::string ini = std::string(corvane::test::kDataDir) + "\\NonHV.ini";
  g_bUnprotectedScanDone = FALSE;
  {
    CCorvaneDlg dlg;
    corvane::test::RunMainDialog(dlg, [&](CCorvaneDlg&) {
      // The walk is under way while the window is open.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_GT(GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()), 0u);
    });
  }
  // A walk left running would be waited for here, to its end.
  JoinDiscoveryThread();
  EXPECT_FALSE(g_bUnprotectedScanDone.load());
  EXPECT_LT(GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()), static_cast<UINT>(kComputers));
}

}  // namespace
