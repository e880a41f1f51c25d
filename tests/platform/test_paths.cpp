#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/path.h"
#include "platform/path_cache.h"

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

// The spelling as given, separators and dots settled: what MapPath gives
// for an existing path, and nothing looked up for one in another case.
TEST_F(PathTest, SpelledPathSettlesSeparatorsAndDotsOnly) {
  struct Case {
    const char* win;
    const char* host;  // below the root
  } cases[] = {
      {"C:\\QK\\HVUPDCLI.Log", "/drive_c/QK/HVUPDCLI.Log"},
      {"c:\\qk\\hvupdcli.log", "/drive_c/qk/hvupdcli.log"},
      {"C:\\\\QK//.\\ClientUPDH\\..\\HVUPDCLI.Log", "/drive_c/QK/HVUPDCLI.Log"},
      {"C:\\..\\QK\\", "/drive_c/QK"},
      {"C:", "/drive_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::SpelledPath(c.win), root_ + c.host) << c.win;
  EXPECT_EQ(corvane::SpelledPath("..\\QK\\.\\x"), "./../QK/x");
  EXPECT_EQ(corvane::SpelledPath(nullptr), "");
}

TEST_F(PathTest, MissingComponentsKeepTheCallersSpelling) {
  EXPECT_EQ(corvane::MapPath("c:\\qk\\NewFolder\\New File.TXT"), root_ + "/drive_c/QK/NewFolder/New File.TXT");
  // Once created, other spellings find it.
  fs::create_directories(root_ + "/drive_c/QK/NewFolder");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\NEWFOLDER\\x"), root_ + "/drive_c/QK/NewFolder/x");
}

// Paths through folders that are not there: the folders above are still
// matched without regard to case, whatever depth the gap starts at, and the
// names from the gap down keep the caller's spelling.
TEST_F(PathTest, MissingFoldersDeepDownKeepTheFoldersAboveMatched) {
  fs::create_directories(root_ + "/drive_c/QK/Reports/Key1/Traffic");
  std::ofstream(root_ + "/drive_c/QK/Reports/plain.txt") << "x";
  struct Case {
    const char* win;
    const char* host;  // below the root
  } cases[] = {
      {"C:\\qk\\REPORTS\\Key2\\Traffic\\d.tdl", "/drive_c/QK/Reports/Key2/Traffic/d.tdl"},
      {"C:\\QK\\Reports\\Key2\\Traffic\\d.tdl", "/drive_c/QK/Reports/Key2/Traffic/d.tdl"},
      {"C:\\QK\\Reports\\key1\\TRAFFIC\\Day\\d.tdl", "/drive_c/QK/Reports/Key1/Traffic/Day/d.tdl"},
      {"C:\\QK\\Reports\\KEY1\\Gone\\Deeper\\d.tdl", "/drive_c/QK/Reports/Key1/Gone/Deeper/d.tdl"},
      {"C:\\qk\\Missing\\reports\\d.tdl", "/drive_c/QK/Missing/reports/d.tdl"},
      {"C:\\QK\\reports\\PLAIN.TXT\\below\\d.tdl", "/drive_c/QK/Reports/plain.txt/below/d.tdl"},
      {"Q:\\None\\At\\All.txt", "/drive_q/None/At/All.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::MapPath(c.win), root_ + c.host) << c.win;
  // The gap filled in by another spelling is found by the next look.
  fs::create_directories(root_ + "/drive_c/QK/Reports/KEY2");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\Reports\\Key2\\Traffic\\d.tdl"), root_ + "/drive_c/QK/Reports/KEY2/Traffic/d.tdl");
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

// Another process changes a folder whose listing the layer holds; every
// lookup after the change must see it, with folder listings watched for
// changes and without (a file system whose changes raise no events here).
TEST_F(PathTest, ChangesByOtherProcessesAreSeenAtOnce) {
  enum Op { kCreate, kDelete, kRename };
  struct Step {
    Op op;
    const char* name;
    const char* to;      // kRename
    const char* lookup;  // Windows name looked up after the change
    const char* found;   // name the lookup resolves to
  } steps[] = {
      {kCreate, "late.ini", nullptr, "LATE.INI", "late.ini"},
      {kCreate, "Late.INI", nullptr, "LATE.INI", "Late.INI"},  // smallest variant wins
      {kDelete, "Late.INI", nullptr, "LATE.INI", "late.ini"},
      {kRename, "late.ini", "Moved.ini", "LATE.INI", "LATE.INI"},
      {kCreate, "other.ini", nullptr, "MOVED.INI", "Moved.ini"},
      {kDelete, "Moved.ini", nullptr, "MOVED.INI", "MOVED.INI"},
      {kRename, "other.ini", "abcdef123456.INI", "ABCDEF123456.ini", "ABCDEF123456.ini"},  // exact wins
      {kDelete, "ABCDEF123456.ini", nullptr, "abcdef123456.ini", "abcdef123456.INI"},
  };
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "unwatched");
    corvane::path_detail::SetListingWatches(watched);
    fs::remove_all(root_ + "/drive_c/QK/ClientUPDH");
    fs::create_directories(root_ + "/drive_c/QK/ClientUPDH");
    std::ofstream(root_ + "/drive_c/QK/ClientUPDH/ABCDEF123456.ini") << "x";
    const std::string dir = root_ + "/drive_c/QK/ClientUPDH/";
    // Lists the folder.
    EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\late.INI"), dir + "late.INI");
    for (const auto& s : steps) {
      SCOPED_TRACE(s.name);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::string from = dir + s.name;
        bool ok = s.op == kCreate   ? close(open(from.c_str(), O_CREAT | O_WRONLY, 0644)) == 0
                  : s.op == kDelete ? unlink(from.c_str()) == 0
                                    : rename(from.c_str(), (dir + s.to).c_str()) == 0;
        _exit(ok ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(corvane::MapPath(std::string("C:\\QK\\ClientUPDH\\") + s.lookup), dir + s.found);
    }
  }
  corvane::path_detail::SetListingWatches(true);
}

TEST_F(PathTest, ReplacedFoldersAreListedAfresh) {
  const std::string qk = root_ + "/drive_c/QK";
  struct Case {
    const char* what;
    std::function<void()> replace;
  } cases[] = {
      {"folder renamed away, another made in its place",
       [&] {
         fs::rename(qk + "/ClientUPDH", qk + "/Old");
         fs::create_directories(qk + "/ClientUPDH");
       }},
      {"folder deleted and made anew",
       [&] {
         fs::remove_all(qk + "/ClientUPDH");
         fs::create_directories(qk + "/ClientUPDH");
       }},
      {"folder above renamed away, another made in its place",
       [&] {
         fs::rename(qk, root_ + "/drive_c/QK.old");
         fs::create_directories(qk + "/ClientUPDH");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(qk);
    fs::remove_all(qk + ".old");
    fs::create_directories(qk + "/ClientUPDH");
    std::ofstream(qk + "/ClientUPDH/Before.ini") << "x";
    EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\BEFORE.INI"), qk + "/ClientUPDH/Before.ini");
    c.replace();
    std::ofstream(qk + "/ClientUPDH/After.ini") << "x";
    EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\BEFORE.INI"), qk + "/ClientUPDH/BEFORE.INI");
    EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\AFTER.INI"), qk + "/ClientUPDH/After.ini");
  }
}

TEST_F(PathTest, LostChangeEventsDropTheListings) {
  // More changes than the kernel queues between two lookups: the last ones
  // are lost, and the listing must be read again rather than trusted.
  long queue = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
  if (queue <= 0 || queue > 100000) GTEST_SKIP() << "event queue of " << queue;
  const std::string dir = root_ + "/drive_c/QK/ClientUPDH/";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\LATE.INI"), dir + "LATE.INI");
  for (long i = 0; i <= queue; ++i) {
    std::string name = dir + "f" + std::to_string(i);
    ASSERT_EQ(close(open(name.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  }
  std::ofstream(dir + "late.ini") << "x";
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\LATE.INI"), dir + "late.ini");
  EXPECT_EQ(corvane::MapPath("C:\\QK\\ClientUPDH\\F7"), dir + "f7");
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
