// The capped whole-file reader for agents' files, the bounded counts, and
// the notes the file layers leave about files they refuse.
#include "platform/readcap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_notesMu;
std::vector<std::string> g_notes;
void Record(const char* line) {
  std::lock_guard<std::mutex> lk(g_notesMu);
  g_notes.emplace_back(line);
}

class ReadCap : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/readcap_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    fs::create_directories(root_ + "/drive_c/QK");
    corvane::ProfileCacheClear();
    g_notes.clear();
    corvane::SetFileNoteSink(Record);
  }
  void TearDown() override {
    corvane::SetFileNoteSink(nullptr);
    corvane::ProfileCacheClear();
    fs::remove_all(root_);
  }
  std::string Host(const std::string& name) { return root_ + "/drive_c/QK/" + name; }
  void Put(const std::string& name, const std::string& bytes, unsigned long long size = 0) {
    std::ofstream(Host(name), std::ios::binary | std::ios::trunc) << bytes;
    if (size) fs::resize_file(Host(name), size);
  }
  std::string root_;
};

TEST_F(ReadCap, ReadsWholeFilesUpToTheCap) {
  std::string text;
  Put("a.dir", std::string("Drives=C:\\3\r\n\0tail", 18));
  ASSERT_TRUE(corvane::ReadCappedFile("C:\\qk\\A.DIR", &text));
  EXPECT_EQ(text, std::string("Drives=C:\\3\r\n\0tail", 18));
  Put("empty.dir", "");
  ASSERT_TRUE(corvane::ReadCappedFile("C:\\QK\\empty.dir", &text));
  EXPECT_TRUE(text.empty());
  // Exactly at the cap is still a file; one byte more is not.
  Put("ten.txt", "0123456789");
  EXPECT_TRUE(corvane::ReadCappedFile("C:\\QK\\ten.txt", &text, 10));
  EXPECT_EQ(text, "0123456789");
  EXPECT_TRUE(g_notes.empty());
  EXPECT_FALSE(corvane::ReadCappedFile("C:\\QK\\ten.txt", &text, 9));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_NE(g_notes[0].find("C:\\QK\\ten.txt"), std::string::npos) << g_notes[0];
  EXPECT_NE(g_notes[0].find("over the 9-byte limit"), std::string::npos) << g_notes[0];
}

// A sparse file of 100 GB costs no disk; sized into memory it would take
// all of it. Over the cap a file is refused by its size, unread.
TEST_F(ReadCap, HugeFilesAreRefusedAndNoted) {
  for (unsigned long long size : {100ULL << 30, corvane::kMaxAgentFileBytes + 1ULL}) {
    SCOPED_TRACE(size);
    g_notes.clear();
    Put("huge.dir", "Drives=C:\\3\r\n", size);
    std::string text = "stale";
    EXPECT_FALSE(corvane::ReadCappedFile("C:\\QK\\huge.dir", &text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_NE(g_notes[0].find(std::to_string(size) + " bytes"), std::string::npos) << g_notes[0];
  }
}

TEST_F(ReadCap, WhatIsNoFileIsAnErrorAtOnce) {
  std::string text = "stale";
  const struct {
    const char* path;
    DWORD error;
  } cases[] = {
      {"C:\\QK\\missing.dir", ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\nofolder\\x.dir", ERROR_PATH_NOT_FOUND},
      {"C:\\QK\\fifo.dir", ERROR_ACCESS_DENIED},  // would hold a blocking open
      {"C:\\QK", ERROR_ACCESS_DENIED},
  };
  ASSERT_EQ(mkfifo(Host("fifo.dir").c_str(), 0644), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(corvane::ReadCappedFile(c.path, &text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(ReadCap, CountsAreBoundedByTheEntriesPresent) {
  const struct {
    const char* body;
    const char* prefix;
    int count;
  } cases[] = {
      {"count=3\r\n1=a\r\n2=b\r\n3=c\r\n", "", 3},                 // sound
      {"count=2\r\n1=a\r\n2=b\r\n3=c\r\n", "", 2},                 // fewer than present
      {"count=2147483647\r\n1=a\r\n2=b\r\n3=c\r\n", "", 3},        // the int limit
      {"count=99999999999999999999\r\n1=a\r\n7=g\r\n", "", 7},     // beyond int: the last present
      {"count=5\r\n1=a\r\n 4 =d\r\n", "", 4},                      // blanks around the key
      {"count=9\r\n01=a\r\n+2=b\r\n-3=c\r\n2x=d\r\nx=e\r\n", "", 0},  // no plain numbers
      {"count=9\r\n1=a\r\nLastSelGrp=x\r\n", "", 1},
      {"count=-5\r\n1=a\r\n", "", 0},
      {"count=abc\r\n1=a\r\n", "", 0},
      {"1=a\r\n2=b\r\n", "", 0},                                   // no count
      {"count=10\r\nUSER1=a\r\nuser3=c\r\nUSER=x\r\nUSER05=y\r\n", "USER", 3},
      {"count=10\r\nUSER1=a\r\n3=c\r\n", "USER", 1},
      // count + 1 stays a number
      {"count=2147483647\r\n2147483647=a\r\n", "", INT_MAX - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    corvane::ProfileCacheClear();
    Put("c.ini", std::string("[S]\r\n") + c.body + "[T]\r\n99=x\r\n");
    EXPECT_EQ(corvane::BoundedProfileCount("s", "COUNT", c.prefix, "C:\\QK\\c.ini"), c.count);
  }
  EXPECT_EQ(corvane::BoundedProfileCount("S", "count", "", "C:\\QK\\missing.ini"), 0);
  // A section larger than the first buffer is read whole.
  std::string body = "count=2147483647\r\n";
  for (int i = 1; i <= 5000; ++i) body += std::to_string(i) + "=" + std::string(40, 'x') + "\r\n";
  corvane::ProfileCacheClear();
  Put("c.ini", "[S]\r\n" + body);
  EXPECT_EQ(corvane::BoundedProfileCount("S", "count", "", "C:\\QK\\c.ini"), 5000);
}

// The entries present, however far apart: a loop over them costs what the
// section holds.
TEST_F(ReadCap, KeyNumbersAreTheEntriesPresent) {
  Put("n.ini", "[S]\r\ncount=2147483647\r\n3=c\r\n1=a\r\n2000000000=far\r\n3=dup\r\n 7 =g\r\n"
               "07=no\r\nx=no\r\n0=no\r\nUSER5=u\r\n99999999999=beyond\r\n[T]\r\n2=t\r\n");
  const char* ini = "C:\\QK\\n.ini";
  EXPECT_EQ(corvane::ProfileKeyNumbers("S", "", INT_MAX, ini), (std::vector<int>{1, 3, 7, 2000000000}));
  EXPECT_EQ(corvane::ProfileKeyNumbers("S", "", 7, ini), (std::vector<int>{1, 3, 7}));
  EXPECT_EQ(corvane::ProfileKeyNumbers("S", "user", INT_MAX, ini), (std::vector<int>{5}));
  EXPECT_TRUE(corvane::ProfileKeyNumbers("S", "", 0, ini).empty());
  EXPECT_TRUE(corvane::ProfileKeyNumbers("none", "", 10, ini).empty());
  EXPECT_EQ(corvane::ProfileCount("S", "count", ini), INT_MAX - 1);
}

// A write the profile layer refuses for the file's size leaves a note
// saying so; a read of it leaves none in the program's log (every read
// would repeat it).
TEST_F(ReadCap, ProfileWriteRefusedForSizeIsNoted) {
  Put("status.ini", "[data]\r\nkey=1\r\n", (32ULL << 20) + 1);
  char buf[8];
  GetPrivateProfileStringA("data", "key", "no", buf, sizeof buf, "C:\\QK\\status.ini");
  EXPECT_TRUE(g_notes.empty());
  EXPECT_FALSE(WritePrivateProfileStringA("data", "key", "2", "C:\\QK\\status.ini"));
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_NE(g_notes[0].find("status.ini"), std::string::npos) << g_notes[0];
  EXPECT_NE(g_notes[0].find("not written"), std::string::npos) << g_notes[0];
}

}  // namespace
