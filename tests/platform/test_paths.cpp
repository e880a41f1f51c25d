#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/path.h"

namespace fs = std::filesystem;

namespace {

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    fs::create_directories(root_ + "/drive_c/QK/ClientUPDH");
    std::ofstream(root_ + "/drive_c/QK/HVUPDCLI.Log") << "x";
    std::ofstream(root_ + "/drive_c/QK/ClientUPDH/ABCDEF123456.ini") << "x";
  }
  void TearDown() override {
    fs::remove_all(root_);
    unsetenv("CORVANE_ROOT");
  }
  std::string root_;
};

TEST_F(PathTest, MachineRootFollowsEnvironmentWithoutTrailingSlash) {
  setenv("CORVANE_ROOT", (root_ + "//").c_str(), 1);
  EXPECT_EQ(corvane::MachineRoot(), root_);
}

TEST_F(PathTest, ExistingComponentsResolveWithoutRegardToCase) {
  struct Case {
    const char* win;
    const char* host;  // below the root
  } cases[] = {
      {"C:\\QK\\HVUPDCLI.Log", "/drive_c/QK/HVUPDCLI.Log"},
      {"c:\\qk\\hvupdcli.log", "/drive_c/QK/HVUPDCLI.Log"},
      {"C:/QK/HVUPDCLI.log", "/drive_c/QK/HVUPDCLI.Log"},
      {"C:\\QK/CLIENTUPDH\\abcdef123456.INI", "/drive_c/QK/ClientUPDH/ABCDEF123456.ini"},
      {"C:\\\\QK\\\\\\ClientUPDH//ABCDEF123456.ini", "/drive_c/QK/ClientUPDH/ABCDEF123456.ini"},
      {"C:\\QK\\", "/drive_c/QK"},
      {"C:\\QK\\.\\ClientUPDH\\..\\HVUPDCLI.Log", "/drive_c/QK/HVUPDCLI.Log"},
      {"C:\\..\\..\\QK", "/drive_c/QK"},  // ".." stops at the drive root
      {"C:\\", "/drive_c"},
      {"C:", "/drive_c"},
      {"D:\\Data", "/drive_d/Data"},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::MapPath(c.win), root_ + c.host) << c.win;
}

TEST_F(PathTest, MissingComponentsKeepTheCallersSpelling) {
  EXPECT_EQ(corvane::MapPath("c:\\qk\\NewFolder\\New File.TXT"), root_ + "/drive_c/QK/NewFolder/New File.TXT");
  // Once created, other spellings find it.
  fs::create_directories(root_ + "/drive_c/QK/NewFolder");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\NEWFOLDER\\x"), root_ + "/drive_c/QK/NewFolder/x");
}

TEST_F(PathTest, ExactSpellingWinsOverOtherCaseVariants) {
  // Two entries that differ in case only can exist on the host.
  fs::create_directories(root_ + "/drive_c/QK/clientupdh");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\clientupdh"), root_ + "/drive_c/QK/clientupdh");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH"), root_ + "/drive_c/QK/ClientUPDH");
  // Neither spelled exactly: the pick is stable (smallest name).
  EXPECT_EQ(corvane::MapPath("C:\\QK\\CLIENTUPDH"), root_ + "/drive_c/QK/ClientUPDH");
}

TEST_F(PathTest, NewEntriesAreFoundInAFolderListedMomentsBefore) {
  // A miss lists the folder; a file created right after must still be found.
  fs::path dir = root_ + "/drive_c/QK/ClientUPDH";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\NEW.INI"), dir.string() + "/NEW.INI");
  std::ofstream(dir / "new.ini") << "x";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\NEW.INI"), dir.string() + "/new.ini");
  fs::remove(dir / "new.ini");
  std::ofstream(dir / "New.Ini") << "x";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\NEW.INI"), dir.string() + "/New.Ini");
}

TEST_F(PathTest, FolderChangedLongAgoStillSeesLaterChanges) {
  // Listings of folders unchanged for a few seconds are kept; let the
  // folder settle so its listing is kept, then change it.
  fs::path dir = root_ + "/drive_c/QK/ClientUPDH";
  sleep(3);
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\LATE.INI"), dir.string() + "/LATE.INI");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\abcdef123456.ini"), dir.string() + "/ABCDEF123456.ini");
  std::ofstream(dir / "late.ini") << "x";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\LATE.INI"), dir.string() + "/late.ini");
  fs::remove(dir / "ABCDEF123456.ini");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\abcdef123456.ini"), dir.string() + "/abcdef123456.ini");
}

TEST_F(PathTest, HostAndRelativePathsAreResolvedToo) {
  std::string qk = root_ + "/drive_c/QK";
  EXPECT_EQ(corvane::MapPath((qk + "/clientupdh").c_str()), qk + "/ClientUPDH");
  EXPECT_EQ(corvane::MapPath((qk + "\\hvupdcli.log").c_str()), qk + "/HVUPDCLI.Log");
  std::string cwd = fs::current_path();
  ASSERT_EQ(chdir(qk.c_str()), 0);
  EXPECT_EQ(corvane::MapPath("clientupdh\\abcdef123456.ini"), "./ClientUPDH/ABCDEF123456.ini");
  EXPECT_EQ(corvane::MapPath("..\\QK"), "./../QK");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(corvane::MapPath(nullptr), "");
}

TEST_F(PathTest, UnmapGivesWindowsPathsBelowTheRootOnly) {
  struct Case {
    std::string host;
    std::string win;
  } cases[] = {
      {root_ + "/drive_c/QK/HVUPDCLI.Log", "C:\\QK\\HVUPDCLI.Log"},
      {root_ + "/drive_c", "C:\\"},
      {root_ + "/drive_c/", "C:\\"},
      {root_ + "/drive_d/a//b", "D:\\a\\b"},
      {root_ + "/drive_cx/QK", root_ + "/drive_cx/QK"},
      {"/usr/bin/true", "/usr/bin/true"},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::UnmapPath(c.host), c.win) << c.host;
  EXPECT_EQ(corvane::MapPath(corvane::UnmapPath(root_ + "/drive_c/QK/ClientUPDH")), root_ + "/drive_c/QK/ClientUPDH");
}

}  // namespace
