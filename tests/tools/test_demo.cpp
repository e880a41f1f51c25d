// corvane-demo: the backup settings dialog has something to pre-set on a
// demo root (the default file and the clients' backup reports), and every
// client of the demo lives on loopback.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/path.h"
#include "platform/profile.h"
#include "tests/support/machine_root.h"

extern char** environ;

namespace corvane::test {
namespace {

std::string Get(const char* section, const char* key, const std::string& file) {
  char buf[512];
  GetPrivateProfileStringA(section, key, "-", buf, sizeof buf, file.c_str());
  return buf;
}

TEST(Demo, BackupDefaultsAndReportsForTheBackupDialog) {
  MachineRoot machine;
  const std::string program = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-demo";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build corvane-demo first";
  std::string root = machine.root(), modules = CORVANE_MODULE_DIR;
  char* argv[] = {const_cast<char*>(program.c_str()), root.data(), modules.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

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

}  // namespace
}  // namespace corvane::test
