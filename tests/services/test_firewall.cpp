// Firewall exceptions at start against the store of authorised applications.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/firewall.h"
#include "platform/registry.h"
#include "tests/support/fleet.h"

using corvane::test::ClientListDialog;
namespace fw = corvane::firewall;

namespace {

// Reads the store file byte for byte in binary mode, so the tests compare the exact tab and
// newline layout.
std::string ReadStoreText() {
  std::ifstream in(fw::StorePath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The temporary stream truncates the store and is flushed and closed at the end of this statement,
// before anything reads the file again.
void WriteStoreText(const std::string& text) { std::ofstream(fw::StorePath(), std::ios::binary) << text; }

// The machine root's QKPATH is "C:\Program Files\Halvorn\": the viewer's
// path carries a doubled separator, the console's is the parent folder.
const std::string kBoth =
    "current\t1\tC:\\Program Files\\Halvorn\\\\DOROZADI.EXE\tTessaro Remote\n"
    "standard\t1\tC:\\Program Files\\Halvorn\\\\DOROZADI.EXE\tTessaro Remote\n"
    "current\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n"
    "standard\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n";

// With no store file, each program gets one enabled entry in the current and then the standard
// profile, the viewer before the console, and the only log line is the entry line.
TEST(FirewallExceptions, EmptyStoreGetsBothProgramsInBothProfiles) {
  ClientListDialog env;
  env.dlg().AddFirewallExceptions();
  EXPECT_EQ(ReadStoreText(), kBoth);
  EXPECT_EQ(env.logLines(), std::vector<std::string>{"in Add2FRWExceptionList"});
}

TEST(FirewallExceptions, EnabledEntriesStayAndDisabledOnesAreReplaced) {
  ClientListDialog env;
  // Another spelling of the same paths: case and separators do not matter.
  const std::string present =
      "current\t1\tc:\\program files\\halvorn\\dorozadi.exe\tTessaro Remote\n"
      "standard\t1\tC:/Program Files/Halvorn/DOROZADI.EXE\tTessaro Remote\n"
      "current\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n"
      "standard\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n";
  // The store already holds all four enabled entries, only spelled differently, so nothing should
  // be added.
  WriteStoreText(present);
  // The inode is compared before and after, so replacing the store with a new file would show up
  // even if its text came out the same.
  struct stat before {}, after {};
  ASSERT_EQ(stat(fw::StorePath().c_str(), &before), 0);
  env.dlg().AddFirewallExceptions();
  EXPECT_EQ(ReadStoreText(), present);
  // Not even written again in place.
  ASSERT_EQ(stat(fw::StorePath().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(env.logLines(), std::vector<std::string>{"in Add2FRWExceptionList"});

  // Only the viewer's current-profile entry is disabled and carries another name; the store must
  // come back equal to kBoth, so that entry returns enabled with the expected name while the other
  // three stay as they are.
  WriteStoreText(
      "current\t0\tC:\\Program Files\\Halvorn\\\\DOROZADI.EXE\tOld name\n"
      "standard\t1\tC:\\Program Files\\Halvorn\\\\DOROZADI.EXE\tTessaro Remote\n"
      "current\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n"
      "standard\t1\tC:\\Program Files\\Halvorn\\HVUPDCLI.EXE\tHalvorn Dunmark\n");
  env.dlg().AddFirewallExceptions();
  EXPECT_EQ(ReadStoreText(), kBoth);
}

TEST(FirewallExceptions, FailuresEndTheStepWithOneLogLine) {
  {
    // The store cannot be written: the viewer fails, the console is not tried.
    ClientListDialog env;
    // A directory occupying the store's ".tmp" name makes the store write fail, so no store file
    // appears and the log names the first program only.
    std::filesystem::create_directories(fw::StorePath() + ".tmp");
    env.dlg().AddFirewallExceptions();
    EXPECT_FALSE(std::filesystem::exists(fw::StorePath()));
    EXPECT_EQ(env.logLines(),
              (std::vector<std::string>{"in Add2FRWExceptionList", "WindowsFirewallAddApp failed:DOROZADI.EXE"}));
  }
  {
    // A read-only store is left as it is; the console is not tried either.
    ClientListDialog env;
    const std::string other = "current\t1\tC:\\Tools\\OTHER.EXE\tOther\n";
    WriteStoreText(other);
    namespace fs = std::filesystem;
    // Read-only for every class; the failure also prints one line with its code in hex to standard
    // output, captured below.
    fs::permissions(fw::StorePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    testing::internal::CaptureStdout();
    env.dlg().AddFirewallExceptions();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WindowsFirewallAddApp failed: 0x80070005\n");
    EXPECT_EQ(ReadStoreText(), other);
    EXPECT_EQ(env.logLines(),
              (std::vector<std::string>{"in Add2FRWExceptionList", "WindowsFirewallAddApp failed:DOROZADI.EXE"}));
  }
  {
    // An unreadable store fails the profile fetch: nothing is added.
    ClientListDialog env;
    // A directory where the store file should be makes reading the profile fail; the step then
    // ends after the entry line and logs no failure.
    std::filesystem::create_directories(fw::StorePath());
    env.dlg().AddFirewallExceptions();
    EXPECT_EQ(env.logLines(), std::vector<std::string>{"in Add2FRWExceptionList"});
  }
  {
    // No "QKPath": the programs are looked for at the drive's root.
    ClientListDialog env;
    HKEY key = nullptr;
    // Deleting QKPATH from the machine's Config key leaves the path prefix empty, so each stored
    // path is just a backslash and the program name.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Config", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegDeleteValueA(key, "QKPATH");
    RegCloseKey(key);
    env.dlg().AddFirewallExceptions();
    EXPECT_EQ(ReadStoreText(),
              "current\t1\t\\DOROZADI.EXE\tTessaro Remote\nstandard\t1\t\\DOROZADI.EXE\tTessaro Remote\n"
              "current\t1\t\\HVUPDCLI.EXE\tHalvorn Dunmark\nstandard\t1\t\\HVUPDCLI.EXE\tHalvorn Dunmark\n");
  }
}

// Adding with an empty name returns the error code shown and leaves the program not enabled, while
// the query itself still succeeds.
TEST(FirewallStore, EmptyNameFailsAndCoInitializeCountsPerThread) {
  ClientListDialog env;
  fw::Profile p;
  ASSERT_EQ(fw::GetProfile(fw::kCurrentProfile, &p), S_OK);
  EXPECT_EQ(fw::AddApp(p, "C:\\a.exe", ""), static_cast<HRESULT>(0x8007000Eu));
  BOOL enabled = TRUE;
  EXPECT_EQ(WindowsFirewallAppIsEnabled(p, "C:\\a.exe", &enabled), S_OK);
  EXPECT_FALSE(enabled);

  // COM initialisation is counted per thread: the same flags again give S_FALSE, other flags give
  // RPC_E_CHANGED_MODE, and another thread starts its own count with any flags.
  EXPECT_EQ(CoInitializeEx(nullptr, 6), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, 6), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, 0), RPC_E_CHANGED_MODE);
  std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, 0), S_OK); CoUninitialize(); }).join();
  // Two uninitialise calls match the two successful calls; the S_OK that follows with other flags
  // shows the count reached zero, so the refused call was never counted.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, 0), S_OK);
  CoUninitialize();
}

}  // namespace
