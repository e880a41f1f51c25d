// corvane-demo: the backup settings dialog has something to pre-set on a
// demo root (the default file and the clients' backup reports), and every
// client of the demo lives on loopback.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/path.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/companion.h"
#include "tests/support/machine_root.h"

extern char** environ;

namespace corvane::test {
namespace {

std::string Get(const char* section, const char* key, const std::string& file) {
  char buf[512];
  GetPrivateProfileStringA(section, key, "-", buf, sizeof buf, file.c_str());
  return buf;
}

// Writes the demo into the machine's root.
void WriteDemo(const MachineRoot& machine) {
  const std::string program = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-demo";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build corvane-demo first";
  std::string root = machine.root(), modules = CORVANE_MODULE_DIR;
  char* argv[] = {const_cast<char*>(program.c_str()), root.data(), modules.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string Config(const char* name) {
  char buf[256] = {};
  DWORD size = sizeof buf - 1;
  if (SHGetValueA(HKEY_LOCAL_MACHINE, kConfigKey, name, nullptr, buf, &size) != ERROR_SUCCESS) return "<missing>";
  return buf;
}

TEST(Demo, BackupDefaultsAndReportsForTheBackupDialog) {
  MachineRoot machine;
  ASSERT_NO_FATAL_FAILURE(WriteDemo(machine));

  // The folder above the installation folder's last backslash.
  const std::string defaults = "C:\\Program Files\\Halvorn\\HVDATABKP.ini";
  EXPECT_EQ(Get("BKPSETTING", "EXTENSIONS", defaults), "|.DOC|.DOCX|.XLS|.XLSX|.PDF|.PPT|");
  EXPECT_EQ(Get("BKPSETTING", "SIZE", defaults), "500");
  EXPECT_EQ(Get("BKPSETTING", "PERIOD", defaults), "90");
  EXPECT_EQ(Get("BKPSETTING", "AutoHVDataBkp", defaults), "ON");

  int clients = 0, reports = 0, withExtensions = 0;
  const std::string status_dir = MapPath("C:\\ProgramData\\Halvorn\\ClientUPDH");
  for (const auto& e : std::filesystem::directory_iterator(status_dir)) {
    if (e.path().extension() != ".ini") continue;
    const std::string key = e.path().stem().string();
    ++clients;
    EXPECT_EQ(Get("Status", "IP", "C:\\ProgramData\\Halvorn\\ClientUPDH\\" + key + ".ini").rfind("127.", 0), 0u)
        << key;
    const std::string report = "C:\\ProgramData\\Halvorn\\TQNewReports\\" + key + ".bkp";
    if (!std::filesystem::exists(MapPath(report))) continue;
    ++reports;
    // What the backup dialog reads, each with a value it can show.
    const std::string extensions = Get("BKPSETTING", "EXTENSIONS", report);
    if (extensions != "-") {
      ++withExtensions;
      EXPECT_EQ(extensions.front(), '|') << key;
      EXPECT_EQ(extensions.back(), '|') << key;
    }
    EXPECT_GT(std::stoi(Get("BKPSETTING", "MAX_SIZE", report)), 0) << key;
    const std::string period = Get("BKPSETTING", "PERIOD", report);
    EXPECT_NE(std::string("|7|15|30|60|90|120|150|180|").find("|" + period + "|"), std::string::npos) << key;
    // The rest of the report is the fleet's and stays.
    EXPECT_NE(Get("BKPSETTING", "BkpPath", report), "-") << key;
  }
  EXPECT_GT(clients, 0);
  EXPECT_GT(reports, 0);
  // Most reports name their extensions; some fall back to the default file.
  EXPECT_GT(withExtensions, reports / 2);
  EXPECT_LT(withExtensions, reports);
}

// What a person running the demo meets: the unattended run has a key number
// and a loopback web service, the list's "Last Scan" sorts as a fleet's
// does, and each companion stand-in is a launcher of its own.
TEST(Demo, UploadSettingsScanDatesAndStandIns) {
  MachineRoot machine;
  ASSERT_NO_FATAL_FAILURE(WriteDemo(machine));
  EXPECT_EQ(Config("KeyNo").size(), 12u) << Config("KeyNo");
  EXPECT_EQ(Config("WebServiceHost").rfind("127.", 0), 0u) << Config("WebServiceHost");

  // As agents write it: "2026/03/14 09:05 PM".
  const std::regex scanDate(R"(\d{4}/\d{2}/\d{2} (0[1-9]|1[0-2]):[0-5]\d (AM|PM))");
  int stats = 0;
  for (const auto& e : std::filesystem::directory_iterator(MapPath("C:\\ProgramData\\Halvorn\\TQSTATUS"))) {
    if (e.path().extension() != ".stat") continue;
    const std::string file = "C:\\ProgramData\\Halvorn\\TQSTATUS\\" + e.path().filename().string();
    const std::string scan = Get("Status", "LastScanDate", file);
    if (scan == "-") continue;  // a PC that never scanned
    ++stats;
    EXPECT_TRUE(std::regex_match(scan, scanDate)) << file << ": " << scan;
  }
  EXPECT_GT(stats, 100);

  for (const std::string& program : CompanionPrograms()) {
    struct stat st {};
    ASSERT_EQ(stat(MapPath(program).c_str(), &st), 0) << program;
    EXPECT_EQ(st.st_nlink, 1u) << program;
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << program;
    std::ifstream in(MapPath(program), std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("#!", 0), 0u) << program;
  }
}

}  // namespace
}  // namespace corvane::test
