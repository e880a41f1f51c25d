// Counts and result files of the data folder that hostile writers set: a
// count of two billion walks no further than the entries the file holds,
// and a scan result larger than one subnet's is not read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "services/clientstatus.h"
#include "services/discovery.h"
#include "services/groups.h"
#include "services/lanscan.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/fleet.h"
#include "tests/support/hostile.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

constexpr std::chrono::seconds kPrompt{60};

// At start-up the group names are read; entries beyond the list's last are
// never looked at, and a new group takes the number after the last present.
TEST(HostileCounts, GroupListCountStopsAtTheLastEntry) {
  MachineRoot root;
  const std::string list = std::string(kDataDir) + "\\Group\\GroupList.ini";
  for (const char* count : {"2147483647", "99999999999"}) {
    SCOPED_TRACE(count);
    root.writeFile(list, std::string("[Groups]\r\ncount=") + count +
                             "\r\n1=Sales\r\n2=@#$\r\n3=Lab\r\n2000000000=Far\r\n");
    Deadline deadline("the group list walk", kPrompt);
    EXPECT_EQ(ReadGroupNames(kDataDir), (std::vector<std::string>{"Sales", "Lab", "Far"}));
    EXPECT_EQ(FindGroupEntry(kDataDir, "Far"), 2000000000);
    EXPECT_EQ(FindGroupEntry(kDataDir, "Nowhere"), 0);
  }
  // A sound list reads as ever.
  root.writeFile(list, "[Groups]\r\ncount=2\r\n1=Sales\r\n2=Lab\r\n3=Beyond\r\n");
  EXPECT_EQ(ReadGroupNames(kDataDir), (std::vector<std::string>{"Sales", "Lab"}));
}

TEST(HostileCounts, NonHvCountStopsAtTheLastEntry) {
  ClientListDialog env;
  const std::string common = "C:\\ProgramData\\Halvorn\\NonHV.ini";
  env.machine().writeFile(common, "[NONHV]\r\nCOUNT=2147483647\r\n1=PC10,127.0.5.10\r\n2=PC11,-\r\n"
                                  "2000000000=PC12,-\r\n");
  CNonHV dlg;
  int rows = -1;
  uitest::OnNextModal([&](CWnd*) {
    rows = dlg.m_lstPcs.GetItemCount();
    uitest::Click(&dlg, 1000);
  });
  {
    Deadline deadline("the list of PCs without the product", kPrompt);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(rows, 3);

  // The walker checks the names found against the entries present, and a
  // new one goes after the last of them.
  env.machine().writeFile(common, "[NONHV]\r\nCOUNT=2147483647\r\n1=PC10,127.0.5.10\r\n2=PC11,-\r\n");
  std::ofstream(corvane::MachineRoot() + "/network.txt") << "Microsoft Windows Network\n"
                                                            "  WORKGROUP\n"
                                                            "    \\\\PC10\n"
                                                            "    \\\\NEWPC\n";
  std::atomic<bool> stop{false};
  {
    Deadline deadline("the discovery walk", kPrompt);
    EnumerateNetworkComputers(nullptr, kDataDir, stop);
  }
  const std::string ini = env.data("NonHV.ini");
  EXPECT_EQ(ProfileValue("NONHV", "COUNT", ini), "3");
  EXPECT_EQ(ProfileValue("NONHV", "3", ini), "NEWPC,-");
}

// The vulnerability total of three counts at the int limit: no overflow.
TEST(HostileCounts, VulnerabilityTotalNeverOverflows) {
  MachineRoot root;
  const std::string vul = std::string(kDataDir) + "\\TQNEWREPORTS\\KEY000000001.vul";
  root.writeFile(vul, "[Critical]\ncount=2147483647\n[Important]\ncount=99999999999999\n[Moderate]\ncount=-1\n");
  ClientRow row;
  ReadVulnerabilityCounts(kDataDir, "KEY000000001", row);
  EXPECT_STREQ(row.Get(kColVulTotal), "4294967293");
  EXPECT_STREQ(row.Get(kColVulImportant), "99999999999999");
}

// One subnet's result is a few kilobytes: past a megabyte it is no
// scanner's, and is not read.
TEST(HostileCounts, ScanResultOverItsCapIsNotRead) {
  MachineRoot root;
  const std::string result = std::string(kDataDir) + "\\CHECK445\\127.0.9.csv";
  const std::string text = "IP,Name,OS,MAC\r\n127.0.9.5,PC5,,\r\n";
  WriteOversized(root, result, text, (1u << 20) + 1);
  EXPECT_TRUE(ReadScanCsv(result.c_str()).empty());
  EXPECT_NE(ConsoleLog(root).find(result + ": "), std::string::npos) << ConsoleLog(root);
  root.writeFile(result, text + std::string((1u << 20) - text.size(), ' '));  // blank to the cap
  ASSERT_EQ(ReadScanCsv(result.c_str()).size(), 1u);
}

}  // namespace
