#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/profile_watch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kIni = "C:\\QK\\Test.ini";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/profile_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    ASSERT_EQ(std::system(("mkdir -p " + root_ + "/drive_c/QK " + root_ + "/drive_c/Windows").c_str()), 0);
  }
  void TearDown() override {
    corvane::ProfileCacheClear();
    std::system(("rm -rf " + root_).c_str());
  }
  std::string Host(const std::string& rel = "drive_c/QK/Test.ini") { return root_ + "/" + rel; }
  // Writes bytes with plain stdio, as another process would.
  void Put(const std::string& bytes, const std::string& rel = "drive_c/QK/Test.ini") {
    FILE* f = std::fopen(Host(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string Get(const std::string& rel = "drive_c/QK/Test.ini") {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string root_;
};

std::string Str(const char* s, DWORD n) { return std::string(s, n); }

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
  Put("; comment=not a key\r\n"
      "[Main]\r\n"
      "Name=alpha\r\n"
      "  Spaced \t=  \t two words \t \r\n"
      "DQ=\"quoted value\"\r\n"
      "SQ=' single '\r\n"
      "Mixed=\"half'\r\n"
      "Lone=\"\r\n"
      "Empty=\r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      "no equals here\r\n"
      "[ Other ]\r\n"
      "Name=beta\r\n"
      "[main]\r\n"
      "Name=shadowed\r\n"
      "Only=in second\r\n");
  struct Case {
    const char* sec;
    const char* key;
    const char* def;
    DWORD size;
    const char* want;
    DWORD ret;
  } cases[] = {
      {"Main", "Name", "x", 64, "alpha", 5},
      {"MAIN", "NAME", "x", 64, "alpha", 5},
      {" main\t", " name ", "x", 64, "alpha", 5},
      {"Main", "Spaced", "x", 64, "two words", 9},
      {"Main", "DQ", "x", 64, "quoted value", 12},
      {"Main", "SQ", "x", 64, " single ", 8},
      {"Main", "Mixed", "x", 64, "\"half'", 6},
      {"Main", "Lone", "x", 64, "\"", 1},
      {"Main", "Empty", "dflt", 64, "", 0},
      {"Main", "Dup", "x", 64, "first", 5},
      {"Main", "Only", "dflt  \t", 64, "dflt", 4},  // duplicate section is not read
      {"Other", "Name", "x", 64, "beta", 4},
      {"Main", "Missing", "  lead kept, trail cut   ", 64, "  lead kept, trail cut", 22},
      {"Main", "Missing", nullptr, 64, "", 0},
      {"Nowhere", "Name", "d", 64, "d", 1},
      {"Main", "Name", "x", 4, "alp", 3},  // cut: nSize - 1
      {"Main", "Name", "x", 6, "alpha", 5},
      {"Main", "Name", "x", 1, "", 0},
      {"Main", "DQ", "x", 7, "quoted", 6},
      {"Main", "Missing", "default", 4, "def", 3},
      {"Main", ";comment", "d", 64, "d", 1},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    DWORD r = GetPrivateProfileStringA(c.sec, c.key, c.def, buf, c.size, kIni);
    EXPECT_EQ(r, c.ret) << c.sec << "/" << c.key;
    EXPECT_STREQ(buf, c.want) << c.sec << "/" << c.key;
  }
}

TEST_F(ProfileTest, LineEndsAndByteOrderMarks) {
  const std::string body[] = {
      "[S]\r\nA=1\r\nB=2\r\n", "[S]\nA=1\nB=2", "[S]\rA=1\rB=2\r", "[S]\r\nA=1\nB=2\r",
      "\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n",
      // UTF-16 LE with BOM
      std::string("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0""1\0\r\0\n\0B\0=\0""2\0", 28),
  };
  for (const auto& b : body) {
    Put(b);
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("s", "a", "", buf, sizeof buf, kIni), 1u);
    EXPECT_STREQ(buf, "1");
    EXPECT_EQ(GetPrivateProfileStringA("s", "b", "", buf, sizeof buf, kIni), 1u);
    EXPECT_STREQ(buf, "2");
  }
}

TEST_F(ProfileTest, Utf16FileIsReadAsUtf8AndStaysUtf16) {
  // "[S]\r\nN=é\r\n" in UTF-16 LE
  Put(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0N\0=\0\xE9\0\r\0\n\0", 22));
  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("S", "N", "", buf, sizeof buf, kIni), 2u);
  EXPECT_STREQ(buf, "\xC3\xA9");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "M", "x\xC3\xA9", kIni));
  EXPECT_EQ(Get(), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0N\0=\0\xE9\0\r\0\n\0"
                               "M\0=\0x\0\xE9\0\r\0\n\0", 34));
  // Bytes that are not UTF-8 go out as Latin-1 and come back as UTF-8: the
  // writer's cached copy answers as a fresh read of the file does.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "L", "caf\xE9", kIni));
  EXPECT_EQ(GetPrivateProfileStringA("S", "L", "", buf, sizeof buf, kIni), 5u);
  EXPECT_STREQ(buf, "caf\xC3\xA9");
  corvane::ProfileCacheClear();
  EXPECT_EQ(GetPrivateProfileStringA("S", "L", "", buf, sizeof buf, kIni), 5u);
  EXPECT_STREQ(buf, "caf\xC3\xA9");
}

TEST_F(ProfileTest, ListsAndTheirTruncation) {
  Put("[abc]\r\nk1=v1\r\nK2 = \"v 2\" \r\nk1=again\r\nbare line\r\n;c=1\r\n\r\n[de]\r\n[ABC]\r\nz=1\r\n");
  struct Case {
    int call;  // 0 section names, 1 key names, 2 section contents
    DWORD size;
    std::string want;  // bytes including the final NULs
    DWORD ret;
  } cases[] = {
      {0, 64, std::string("abc\0de\0\0", 8), 7},
      {0, 9, std::string("abc\0de\0\0", 8), 7},
      // Needing exactly the buffer counts as not fitting: nSize - 2.
      {0, 8, std::string("abc\0de\0\0", 8), 6},
      {0, 7, std::string("abc\0d\0\0", 7), 5},
      {0, 5, std::string("abc\0\0", 5), 3},
      {0, 2, std::string("\0\0", 2), 0},
      {0, 1, std::string("\0", 1), 0},
      {1, 64, std::string("k1\0K2\0\0", 7), 6},
      {1, 6, std::string("k1\0K\0\0", 6), 4},
      {1, 7, std::string("k1\0K2\0\0", 7), 5},
      {1, 8, std::string("k1\0K2\0\0", 7), 6},
      {2, 64, std::string("k1=v1\0K2=\"v 2\"\0k1=again\0bare line\0\0", 35), 34},
      {2, 10, std::string("k1=v1\0K2\0\0", 10), 8},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    DWORD r = c.call == 0   ? GetPrivateProfileSectionNamesA(buf, c.size, kIni)
              : c.call == 1 ? GetPrivateProfileStringA("ABC", nullptr, "d", buf, c.size, kIni)
                            : GetPrivateProfileSectionA("Abc", buf, c.size, kIni);
    EXPECT_EQ(r, c.ret) << c.call << " size " << c.size;
    EXPECT_EQ(Str(buf, static_cast<DWORD>(c.want.size())), c.want) << c.call << " size " << c.size;
  }
  // The exact-fit rule on longer lists.
  Put("[section1]\r\nv=1\r\nw=2\r\n[section2]\r\n[section3]\r\n", "drive_c/QK/Fit.ini");
  {
    char fit[32];
    std::memset(fit, '#', sizeof fit);
    EXPECT_EQ(GetPrivateProfileSectionNamesA(fit, 28, "C:\\QK\\Fit.ini"), 26u);
    EXPECT_EQ(Str(fit, 28), std::string("section1\0section2\0section3\0\0", 28));
    EXPECT_EQ(GetPrivateProfileSectionNamesA(fit, 29, "C:\\QK\\Fit.ini"), 27u);
    std::memset(fit, '#', sizeof fit);
    EXPECT_EQ(GetPrivateProfileStringA("section1", nullptr, "", fit, 5, "C:\\QK\\Fit.ini"), 3u);
    EXPECT_EQ(Str(fit, 5), std::string("v\0w\0\0", 5));
    EXPECT_EQ(GetPrivateProfileStringA("section1", nullptr, "", fit, 6, "C:\\QK\\Fit.ini"), 4u);
  }
  // A section named [] is left out of the names; the ones after it stay.
  Put("[]\r\nk=1\r\n[after]\r\n[ ]\r\n[last]\r\n", "drive_c/QK/Empty.ini");
  {
    char names[32];
    EXPECT_EQ(GetPrivateProfileSectionNamesA(names, sizeof names, "C:\\QK\\Empty.ini"), 11u);
    EXPECT_EQ(Str(names, 12), std::string("after\0last\0\0", 12));
  }
  // The same list through GetPrivateProfileStringA(NULL, ...).
  char buf[64];
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, "ignored", "d", buf, 7, kIni), 5u);
  // An empty section lists nothing; a missing one gives the default.
  EXPECT_EQ(GetPrivateProfileStringA("de", nullptr, "d", buf, 64, kIni), 0u);
  EXPECT_EQ(Str(buf, 2), std::string("\0\0", 2));
  EXPECT_EQ(GetPrivateProfileSectionA("de", buf, 64, kIni), 0u);
  EXPECT_EQ(GetPrivateProfileStringA("none", nullptr, "dflt", buf, 64, kIni), 4u);
  EXPECT_STREQ(buf, "dflt");
}

TEST_F(ProfileTest, IntegerReads) {
  Put("[N]\r\na= 12abc\r\nb=-5\r\nc=0x1A\r\nd=abc\r\ne=\r\nf=+7\r\ng=0X1f\r\nh=4294967297\r\n"
      "i=\"42\"\r\nj=-0x10\r\nk=0x\r\nl=010\r\nm=- 5\r\nn=\t 9 9\r\n");
  struct Case {
    const char* key;
    INT def;
    UINT want;
  } cases[] = {
      {"a", 99, 12},   {"b", 99, static_cast<UINT>(-5)}, {"c", 99, 26},  {"d", 99, 0},
      {"e", 99, 99},   {"f", 99, 7},                     {"g", 99, 31},  {"h", 99, 1},
      {"i", 99, 42},   {"j", 99, static_cast<UINT>(-16)}, {"k", 99, 0},  {"l", 99, 10},
      {"m", 99, 0},    {"n", 99, 9},                     {"zz", -3, static_cast<UINT>(-3)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("n", c.key, c.def, kIni), c.want) << c.key;
  EXPECT_EQ(GetPrivateProfileIntA("n", "a", 5, "C:\\QK\\Absent.ini"), 5u);
}

TEST_F(ProfileTest, WritesProduceWindowsLayout) {
  struct Step {
    const char* sec;
    const char* key;
    const char* val;
  };
  struct Case {
    const char* start;  // nullptr: no file
    std::vector<Step> steps;
    const char* want;
  } cases[] = {
      {nullptr, {{"S", "A", "1"}}, "[S]\r\nA=1\r\n"},
      {nullptr, {{"S", "A", "1"}, {"T", "B", "2"}, {"s", "C", "3"}}, "[S]\r\nA=1\r\nC=3\r\n[T]\r\nB=2\r\n"},
      // update keeps the stored spelling, the first duplicate is updated
      {"[S]\nkey = old\nKEY=dup\n", {{"s", "Key", "new"}}, "[S]\r\nkey=new\r\nKEY=dup\r\n"},
      // a new key goes after the section's last line, before the blank separator
      {"[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", {{"S", "C", "3"}}, "[S]\r\nA=1\r\nC=3\r\n\r\n[T]\r\nB=2\r\n"},
      // comments and lines without '=' survive a rewrite
      {";top\r\n[S]\r\nplain\r\n;c\r\nA=1\r\n[T]\r\n", {{"S", "A", "2"}},
       ";top\r\n[S]\r\nplain\r\n;c\r\nA=2\r\n[T]\r\n"},
      // NULL value deletes every copy of the key in the first section only
      {"[S]\r\nA=1\r\nB=2\r\na=3\r\n[S]\r\nA=4\r\n", {{"S", "A", nullptr}}, "[S]\r\nB=2\r\n[S]\r\nA=4\r\n"},
      // NULL key deletes the section
      {"[S]\r\nA=1\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n", {{"S", nullptr, nullptr}}, "[T]\r\nB=2\r\n"},
      // deleting what is not there changes nothing
      {"[S]\nA=1\n", {{"S", "Z", nullptr}, {"Z", nullptr, nullptr}}, "[S]\nA=1\n"},
      // last line without a line end: rewritten, not glued
      {"[S]\r\nA=1", {{"S", "B", "2"}}, "[S]\r\nA=1\r\nB=2\r\n"},
      // appended in place to a LF file ending in a line end
      {"[S]\nA=1\n", {{"S", "B", "2"}}, "[S]\nA=1\nB=2\r\n"},
      // a line break inside a value cannot inject lines
      {nullptr, {{"S", "A", "1\r\n[X]\r\nB=2"}}, "[S]\r\nA=1\r\n"},
      // BOM kept
      {"\xEF\xBB\xBF[S]\r\nA=1\r\n[T]\r\n", {{"S", "A", "2"}}, "\xEF\xBB\xBF[S]\r\nA=2\r\n[T]\r\n"},
      // writing the same value leaves the file alone
      {"[S]\nA=1\n", {{"S", "A", "1"}}, "[S]\nA=1\n"},
  };
  for (const auto& c : cases) {
    unlink(Host().c_str());
    if (c.start) Put(c.start);
    for (const auto& s : c.steps) EXPECT_TRUE(WritePrivateProfileStringA(s.sec, s.key, s.val, kIni));
    EXPECT_EQ(Get(), c.want) << (c.start ? c.start : "(none)");
  }
}

TEST_F(ProfileTest, WriteSectionReplacesBody) {
  Put("[A]\r\nx=1\r\n;c\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("a", "p=1\0q = 2\0\0", kIni));
  EXPECT_EQ(Get(), "[A]\r\np=1\r\nq = 2\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("C", "z=3\0\0", kIni));
  EXPECT_EQ(Get(), "[A]\r\np=1\r\nq = 2\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("B", nullptr, kIni));
  EXPECT_EQ(Get(), "[A]\r\np=1\r\nq = 2\r\n\r\n[C]\r\nz=3\r\n");
  char buf[32];
  EXPECT_EQ(GetPrivateProfileStringA("A", "Q", "", buf, sizeof buf, kIni), 1u);
  EXPECT_STREQ(buf, "2");
}

TEST_F(ProfileTest, FailuresAndPlaces) {
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1", "C:\\NoSuchDir\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  struct stat st;
  EXPECT_NE(stat(Host("drive_c/NoSuchDir").c_str(), &st), 0);
  EXPECT_FALSE(WritePrivateProfileSectionA("S", "a=1\0", "C:\\NoSuchDir\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "dd", buf, sizeof buf, "C:\\QK\\none.ini"), 2u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, sizeof buf, "C:\\QK\\none.ini"), 0u);
  EXPECT_EQ(Str(buf, 2), std::string("\0\0", 2));

  // A bare name is in the Windows folder; paths match without regard to case.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "1", "bare.ini"));
  EXPECT_EQ(Get("drive_c/Windows/bare.ini"), "[S]\r\nA=1\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, "c:\\WINDOWS\\BARE.INI"), 1u);

  // No temporary files are left behind.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "2", kIni));
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "3", kIni));
  EXPECT_EQ(std::system(("test $(ls -A " + Host("drive_c/QK") + " | wc -l) -eq 1").c_str()), 0);
}

TEST_F(ProfileTest, SeesChangesByOtherProcessesAndCachesOtherwise) {
  Put("[S]\r\nA=1\r\n");
  char buf[16];
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, kIni);
  EXPECT_STREQ(buf, "1");
  // Same size, same second, same inode: rewritten in place right away.
  Put("[S]\r\nA=2\r\n");
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, kIni);
  EXPECT_STREQ(buf, "2");
  // Our own write, then an in-place change of the same size.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "3", kIni));
  Put("[S]\r\nA=4\r\n");
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, kIni);
  EXPECT_STREQ(buf, "4");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "B", "5", kIni));
  EXPECT_EQ(Get(), "[S]\r\nA=4\r\nB=5\r\n");
  // Deleted under us.
  unlink(Host().c_str());
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, kIni), 4u);

  // An unchanged file (old enough to trust its stamp) is parsed once.
  Put("[S]\r\nA=1\r\n");
  struct timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host().c_str(), old, 0), 0);
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, kIni);
  unsigned long parses = corvane::ProfileParseCount();
  for (int i = 0; i < 100; ++i) GetPrivateProfileIntA("S", "A", 0, kIni);
  EXPECT_EQ(corvane::ProfileParseCount(), parses);
  // Our own appends and rewrites do not cause a parse either.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(WritePrivateProfileStringA("S", ("K" + std::to_string(i)).c_str(), "v", kIni));
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "changed", kIni));
  EXPECT_EQ(GetPrivateProfileIntA("S", "K19", 0, kIni), 0u);
  EXPECT_EQ(corvane::ProfileParseCount(), parses);
}

TEST_F(ProfileTest, ThreadsReadAndWriteOneFile) {
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        std::string key = "T" + std::to_string(t) + "_" + std::to_string(i);
        WritePrivateProfileStringA("S", key.c_str(), std::to_string(i).c_str(), kIni);
        EXPECT_EQ(GetPrivateProfileIntA("S", key.c_str(), -1, kIni), static_cast<UINT>(i));
      }
    });
  for (auto& t : ts) t.join();
  char buf[8192];
  DWORD n = GetPrivateProfileSectionA("S", buf, sizeof buf, kIni);
  int count = 0;
  for (DWORD i = 0; i < n; ++i) count += buf[i] == 0;
  EXPECT_EQ(count, 800);
}

// A section read once answers every key as the single-key calls would:
// the same text, length and last error.
TEST_F(ProfileTest, SectionAnswersAsSingleCalls) {
  Put("[Other]\nKey=wrong section\n"
      "[status]\n  Key = first  \nkey=second\nQuoted=\"a b\"\nSingle='x'\nHalf=\"open\n"
      "Empty=\nLong=0123456789abcdef\nnoequals line\n; Comment=1\nNum= -12xyz\nHex=0x1F\nBad=abc\n"
      "[Status]\nKey=duplicate section\n");
  const corvane::ProfileSection section(kIni, "Status");
  struct Case {
    const char* key;
    const char* def;
    DWORD size;
  } cases[] = {
      {"KEY", "-", 64},   {"Quoted", "-", 64}, {"Single", "-", 64}, {"Half", "-", 64},   {"Empty", "-", 64},
      {"Long", "-", 8},   {"Long", "-", 1},    {"Missing", "d  ", 64}, {"Missing", "", 64}, {"Comment", "-", 64},
      {"noequals line", "-", 64}, {"Num", "-", 64}, {" key ", "-", 64}, {"Missing", "long default", 5},
      {"Missing", nullptr, 64}, {nullptr, "d", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + " " + std::to_string(c.size));
    char single[64], fromSection[64];
    SetLastError(12345);
    DWORD n1 = c.key ? GetPrivateProfileStringA("Status", c.key, c.def, single, c.size, kIni) : 0;
    DWORD e1 = GetLastError();
    if (!c.key) {
      // No key name through the section: the default, as for a missing key.
      n1 = GetPrivateProfileStringA("Status", "no such key", c.def, single, c.size, kIni);
      e1 = GetLastError();
    }
    SetLastError(12345);
    DWORD n2 = section.Get(c.key, c.def, fromSection, c.size);
    EXPECT_EQ(n2, n1);
    EXPECT_EQ(GetLastError(), e1);
    EXPECT_EQ(Str(fromSection, n2 + 1), Str(single, n1 + 1));
    EXPECT_EQ(section.Get(c.key, c.def, c.size), std::string(single, n1));
  }
  for (const char* key : {"Num", "Hex", "Bad", "Empty", "Missing", "Key"})
    EXPECT_EQ(section.GetInt(key, 77), static_cast<int>(GetPrivateProfileIntA("Status", key, 77, kIni))) << key;
  // A section larger than any fixed buffer still answers every key.
  std::string big = "[Status]\n";
  for (int i = 0; i < 2000; ++i) big += "Filler" + std::to_string(i) + "=" + std::string(20, 'x') + "\n";
  big += "Last=found\n";
  Put(big, "drive_c/QK/Big.ini");
  EXPECT_EQ(corvane::ProfileSection("C:\\QK\\Big.ini", "Status").Get("Last", "-", 64), "found");
  EXPECT_EQ(corvane::ProfileSection("C:\\QK\\Big.ini", "Status").Get("Filler1999", "-", 4), "xxx");
  // A missing file or section gives the defaults, and the file's error.
  struct Missing {
    const char* file;
    const char* sec;
  } missing[] = {{"C:\\QK\\None.ini", "Status"}, {kIni, "NoSection"}, {"C:\\NoDir\\x.ini", "Status"}};
  for (const Missing& m : missing) {
    SCOPED_TRACE(std::string(m.file) + " " + m.sec);
    const corvane::ProfileSection none(m.file, m.sec);
    char single[8];
    GetPrivateProfileStringA(m.sec, "Key", "-  ", single, sizeof single, m.file);
    const DWORD e1 = GetLastError();
    EXPECT_EQ(none.Get("Key", "-  ", 64), "-");
    EXPECT_EQ(GetLastError(), e1);
    EXPECT_EQ(none.GetInt("Key", 5), 5);
  }
}

// A section costs one look at the file however many keys are read, and a
// new one sees a rewrite by another writer.
TEST_F(ProfileTest, SectionReadsTheFileOnce) {
  Put("[S]\r\nA=1\r\nB=2\r\n");
  const unsigned long before = corvane::ProfileParseCount();
  {
    const corvane::ProfileSection s(kIni, "s");
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(s.GetInt("A", 0), 1);
      EXPECT_EQ(s.Get("b", "", 8), "2");
    }
  }
  EXPECT_EQ(corvane::ProfileParseCount(), before + 1);
  Put("[S]\r\nA=3\r\n");
  EXPECT_EQ(corvane::ProfileSection(kIni, "S").GetInt("A", 0), 3);
  EXPECT_EQ(corvane::ProfileSection(kIni, "S").Get("B", "gone", 8), "gone");
  // A key appended by this process to the cached parse is answered too.
  const corvane::ProfileSection s(kIni, "S");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "C", "4", kIni));
  EXPECT_EQ(corvane::ProfileSection(kIni, "S").GetInt("C", 0), 4);
  EXPECT_EQ(s.GetInt("A", 0), 3);
}

// The sections of one file read from one look give what a section reader
// of each gives (first of duplicate sections, defaults and errors for
// missing ones), and a new look sees a rewrite by another writer.
TEST_F(ProfileTest, FileSectionsAnswerAsSectionReaders) {
  Put("[Status]\r\nKey=one\r\nNum=0x10\r\n[UPDATE]\r\nKey=two\r\n[status]\r\nKey=dup\r\n[LDM]\r\nStatus=\"on\"\r\n");
  const unsigned long before = corvane::ProfileParseCount();
  {
    const corvane::ProfileFile file(kIni);
    for (const char* sec : std::initializer_list<const char*>{"STATUS", "update", "LDM", "Missing", nullptr}) {
      SCOPED_TRACE(sec ? sec : "(null)");
      const auto part = file.Section(sec);
      for (const char* key : {"Key", "Num", "Status", "None"}) {
        const corvane::ProfileSection one(kIni, sec);
        SetLastError(12345);
        const std::string expect = one.Get(key, "d", 64);
        const DWORD err = GetLastError();
        SetLastError(12345);
        EXPECT_EQ(part.Get(key, "d", 64), expect) << key;
        EXPECT_EQ(GetLastError(), err) << key;
        EXPECT_EQ(part.GetInt(key, 9), one.GetInt(key, 9)) << key;
      }
    }
  }
  EXPECT_EQ(corvane::ProfileParseCount(), before + 1);
  for (const char* missing : {"C:\\QK\\None.ini", "C:\\NoDir\\x.ini"}) {
    const corvane::ProfileFile none(missing);
    const corvane::ProfileSection one(missing, "Status");
    (void)one.Get("Key", "-", 8);
    const DWORD err = GetLastError();
    EXPECT_EQ(none.Section("Status").Get("Key", "-  ", 8), "-") << missing;
    EXPECT_EQ(GetLastError(), err) << missing;
  }
  Put("[UPDATE]\r\nKey=three\r\n");
  const corvane::ProfileFile again(kIni);
  EXPECT_EQ(again.Section("Update").Get("Key", "-", 16), "three");
  EXPECT_EQ(again.Section("Status").Get("Key", "-", 16), "-");
}

// A folder reached through another spelling is remembered, but not once a
// folder of the exact spelling appears: then that one is meant.
TEST_F(ProfileTest, RememberedFolderGivesWayToExactSpelling) {
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK/data")).c_str()), 0);
  Put("[S]\r\nA=lower\r\n", "drive_c/QK/data/a.ini");
  Put("[S]\r\nA=lower\r\n", "drive_c/QK/data/b.ini");
  char buf[16];
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, "C:\\QK\\DATA\\a.ini");
  EXPECT_STREQ(buf, "lower");
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK/DATA")).c_str()), 0);
  Put("[S]\r\nA=exact\r\n", "drive_c/QK/DATA/b.ini");
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, "C:\\QK\\DATA\\b.ini");
  EXPECT_STREQ(buf, "exact");
  // A folder of the exact spelling stays remembered while it is there.
  Put("[S]\r\nA=c\r\n", "drive_c/QK/DATA/c.ini");
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, "C:\\QK\\DATA\\c.ini");
  EXPECT_STREQ(buf, "c");
  ASSERT_EQ(std::system(("rm -rf " + Host("drive_c/QK/DATA")).c_str()), 0);
  Put("[S]\r\nA=d\r\n", "drive_c/QK/data/d.ini");
  GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, "C:\\QK\\DATA\\d.ini");
  EXPECT_STREQ(buf, "d");
}

// A name without a folder is a file in the Windows folder, and no name at
// all is win.ini there, for reads and writes alike.
TEST_F(ProfileTest, NameWithoutFolderIsInTheWindowsFolder) {
  struct Case {
    const char* file;
    const char* host;
  };
  for (const Case& c : {Case{"app.ini", "drive_c/Windows/app.ini"}, Case{nullptr, "drive_c/Windows/win.ini"}}) {
    SCOPED_TRACE(c.host);
    Put("[S]\r\nA=there\r\n", c.host);
    char buf[16];
    for (int pass = 0; pass < 2; ++pass) {  // first read, then from the cache
      GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, c.file);
      EXPECT_STREQ(buf, "there");
    }
    ASSERT_TRUE(WritePrivateProfileStringA("S", "B", "new", c.file));
    EXPECT_EQ(Get(c.host), "[S]\r\nA=there\r\nB=new\r\n");
  }
}

// A file that is a link is read through it, and a repointed link is seen.
TEST_F(ProfileTest, LinkedFileIsFollowedAndRechecked) {
  Put("[S]\r\nA=1\r\n", "drive_c/QK/one.ini");
  Put("[S]\r\nA=2\r\n", "drive_c/QK/two.ini");
  ASSERT_EQ(symlink("one.ini", Host("drive_c/QK/link.ini").c_str()), 0);
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, "C:\\QK\\link.ini"), 1u);
  ASSERT_EQ(std::system(("ln -sfn two.ini " + Host("drive_c/QK/link.ini")).c_str()), 0);
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, "C:\\QK\\link.ini"), 2u);
  char buf[8];
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "d", buf, sizeof buf, "C:\\QK"), 1u) << "a folder is no file";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// More files than the old count limit stay cached: a second pass over all
// of them parses nothing.
TEST_F(ProfileTest, LargeFleetStaysCached) {
  const int n = 70000;
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK/Many")).c_str()), 0);
  for (int i = 0; i < n; ++i) {
    const std::string text = "[S]\r\nN=" + std::to_string(i) + "\r\n";
    int fd = open(Host("drive_c/QK/Many/" + std::to_string(i) + ".ini").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("C:\\QK\\Many\\" + std::to_string(i) + ".ini");
  auto readAll = [&] {
    int wrong = 0;
    for (int i = 0; i < n; ++i) wrong += GetPrivateProfileIntA("S", "N", -1, names[i].c_str()) != UINT(i);
    return wrong;
  };
  EXPECT_EQ(readAll(), 0);
  const unsigned long parses = corvane::ProfileParseCount();
  EXPECT_EQ(readAll(), 0);
  EXPECT_EQ(corvane::ProfileParseCount(), parses);
}

// Runs `change` in a child process and returns once the child says its
// change is done; the child stays alive (files open, nothing closed
// explicitly) until the returned function is called, so what the parent sees
// next comes from the change itself, not from the child's exit.
std::function<void()> InChild(const std::function<void()>& change) {
  int done[2], go[2];
  if (pipe(done) != 0 || pipe(go) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    change();
    char c = 1;
    if (write(done[1], &c, 1) != 1) _exit(2);
    if (read(go[0], &c, 1) < 0) _exit(3);
    _exit(0);
  }
  char c;
  EXPECT_EQ(read(done[0], &c, 1), 1);
  return [=] {
    char r = 1;
    EXPECT_EQ(write(go[1], &r, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(done[0]); close(done[1]); close(go[0]); close(go[1]);
  };
}

void RawWrite(const std::string& path, const std::string& bytes, int flags) {
  int fd = open(path.c_str(), O_WRONLY | flags, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(4);
  // left open on purpose: the reader must not depend on the close
}

void Shell(const char* cmd) {
  if (std::system(cmd) != 0) _exit(5);
}

// Files cached and trusted (their stamps are old), then changed by another
// process in every way that replaces what a name holds; the next call sees
// the change. Run with change notification and with the per-call check it
// falls back to.
TEST_F(ProfileTest, SeesEveryKindOfChangeByAnotherProcess) {
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK/Sub")).c_str()), 0);
  const char* win = "C:\\qk\\SUB\\t.ini";
  const std::string file = Host("drive_c/QK/Sub/t.ini");
  const std::string sub = Host("drive_c/QK/Sub");
  const std::string qk = Host("drive_c/QK");
  struct Case {
    const char* what;
    std::function<void()> change;  // runs in the child
    const char* want;              // value of [S] A afterwards
    const char* setup = "";        // shell command run in drive_c first
  } cases[] = {
      {"in-place write, same size", [&] { RawWrite(file, "[S]\r\nA=2\r\n", 0); }, "2"},
      {"truncate and write", [&] { RawWrite(file, "[S]\r\nA=longer\r\n", O_TRUNC); }, "longer"},
      {"delete", [&] { unlink(file.c_str()); }, "gone"},
      {"delete and recreate", [&] { unlink(file.c_str()); RawWrite(file, "[S]\r\nA=3\r\n", O_CREAT); }, "3"},
      {"rename over", [&] { RawWrite(file + ".new", "[S]\r\nA=4\r\n", O_CREAT);
                            rename((file + ".new").c_str(), file.c_str()); }, "4"},
      {"recreated in other case", [&] { unlink(file.c_str()); RawWrite(sub + "/T.INI", "[S]\r\nA=5\r\n", O_CREAT); }, "5"},
      {"folder renamed away", [&] { Shell(("mv " + sub + " " + qk + "/Old").c_str()); }, "gone"},
      {"folder replaced", [&] {
         Shell(("mv " + sub + " " + qk + "/Old && mkdir " + sub).c_str());
         RawWrite(file, "[S]\r\nA=6\r\n", O_CREAT); }, "6"},
      {"folder above replaced", [&] {
         Shell(("mv " + qk + " " + qk + "2 && mkdir -p " + sub).c_str());
         RawWrite(file, "[S]\r\nA=7\r\n", O_CREAT); }, "7"},
      {"folder deleted and recreated", [&] {
         Shell(("rm -rf " + sub + " && mkdir " + sub).c_str());
         RawWrite(file, "[S]\r\nA=8\r\n", O_CREAT); }, "8"},
      // Nothing happens to the folders the file is in: only the link above
      // them names other folders now.
      {"link above repointed", [&] {
         RawWrite(Host("drive_c/B/Sub/t.ini"), "[S]\r\nA=9\r\n", O_CREAT);
         Shell(("ln -s B " + qk + ".tmp && mv -T " + qk + ".tmp " + qk).c_str()); }, "9",
       "rm -rf QK && mkdir -p A/Sub B/Sub && ln -s A QK"},
  };
  for (bool watched : {true, false}) {
    corvane::profile_detail::FolderWatcher::SetLimit(watched ? 16384 : 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (watched ? " (watched)" : " (checked per call)"));
      corvane::ProfileCacheClear();
      ASSERT_EQ(std::system(("cd " + Host("drive_c") + " && rm -rf QK QK2 A B && mkdir -p QK/Sub && " +
                             (*c.setup ? c.setup : "true")).c_str()), 0);
      Put("[S]\r\nA=1\r\n", "drive_c/QK/Sub/t.ini");
      timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
      ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
      char buf[32];
      for (int i = 0; i < 3; ++i) {
        GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, win);
        ASSERT_STREQ(buf, "1");
      }
      unsigned long parses = corvane::ProfileParseCount();
      GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, win);
      EXPECT_EQ(corvane::ProfileParseCount(), parses);
      auto release = InChild(c.change);
      GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, win);
      EXPECT_STREQ(buf, c.want);
      release();
      // Settled again afterwards: still right, and no parse per call.
      GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, win);
      parses = corvane::ProfileParseCount();
      GetPrivateProfileStringA("S", "A", "gone", buf, sizeof buf, win);
      EXPECT_STREQ(buf, c.want);
      if (std::string(c.want) != "gone") {
        EXPECT_EQ(corvane::ProfileParseCount(), parses);
      }
    }
  }
  corvane::profile_detail::FolderWatcher::SetLimit(16384);
}

// A first read of a file name looks at the file itself and leaves the
// queued change events for later: a change to a trusted file made before
// such a read is still seen by the next read of that file, under its own
// name or another spelling.
TEST_F(ProfileTest, ChangeBeforeAFirstReadOfAnotherNameIsStillSeen) {
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK/Sub")).c_str()), 0);
  const std::string a = Host("drive_c/QK/Sub/a.ini");
  Put("[S]\r\nA=1\r\n", "drive_c/QK/Sub/a.ini");
  Put("[S]\r\nB=1\r\n", "drive_c/QK/Sub/b.ini");
  timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), old, 0), 0);
  const char* named = "C:\\QK\\Sub\\a.ini";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, named), 1u);
  unsigned long parses = corvane::ProfileParseCount();
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, named), 1u);
  ASSERT_EQ(corvane::ProfileParseCount(), parses) << "trusted without a look";
  // Same size, stamp set back: only the change event tells.
  auto release = InChild([&] {
    RawWrite(a, "[S]\r\nA=2\r\n", 0);
    if (utimensat(AT_FDCWD, a.c_str(), old, 0) != 0) _exit(6);
  });
  EXPECT_EQ(GetPrivateProfileIntA("S", "B", 0, "C:\\QK\\Sub\\b.ini"), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, named), 2u);
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, "c:\\qk\\SUB\\A.INI"), 2u);
  release();
}

// When the host drops change events (its queue overflowed), nothing cached
// is trusted any more: a change whose event was lost is still seen.
TEST_F(ProfileTest, LostChangeEventsDropTheCache) {
  long queue = 0;
  if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(f, "%ld", &queue) != 1) queue = 0;
    std::fclose(f);
  }
  if (queue <= 0 || queue > 65536) GTEST_SKIP() << "queue size " << queue;
  ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/Flood")).c_str()), 0);
  Put("[S]\r\nA=1\r\n");
  Put("[S]\r\nB=1\r\n", "drive_c/Flood/b.ini");
  timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host().c_str(), old, 0), 0);
  char buf[16];
  for (int i = 0; i < 2; ++i) {
    GetPrivateProfileStringA("S", "A", "", buf, sizeof buf, kIni);
    GetPrivateProfileStringA("S", "B", "", buf, sizeof buf, "C:\\Flood\\b.ini");
  }
  // Each new file raises two events (created, closed after writing).
  for (long i = 0; i < queue / 2 + 64; ++i) {
    int fd = open((Host("drive_c/Flood") + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  int fd = open(Host().c_str(), O_WRONLY);
  ASSERT_EQ(write(fd, "[S]\r\nA=2\r\n", 10), 10);
  close(fd);
  ASSERT_EQ(utimensat(AT_FDCWD, Host().c_str(), old, 0), 0);
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, kIni), 2u);
  EXPECT_EQ(GetPrivateProfileIntA("S", "B", 0, "C:\\Flood\\b.ini"), 1u);
}

// Values whose text holds '=' or quotes, and a header with text after it.
TEST_F(ProfileTest, ValueTextEdgeCases) {
  Put("[Hdr] ; note after the header\r\n"
      "Eq=a=b = c\r\n"
      " Eq2 = =lead\r\n"
      "EmptyDQ=\"\"\r\n"
      "EmptySQ=''\r\n"
      "BlankDQ = \" \" \r\n"
      "Inner=\"a\" and \"b\"\r\n"
      "Padded\t=\t\"  in quotes  \"\t\r\n"
      "Cross='x\"\r\n"
      "LoneSQ='\r\n"
      "Inside=a \"b\" c\r\n");
  struct Case {
    const char* key;
    const char* want;  // the default is "dflt": a present key never gives it
  } cases[] = {
      {"Eq", "a=b = c"},        {"eq2", "=lead"},  {"EmptyDQ", ""},         {"EmptySQ", ""},
      {"BlankDQ", " "},         {"Inner", "a\" and \"b"}, {"Padded", "  in quotes  "},
      {"Cross", "'x\""},        {"LoneSQ", "'"},   {"Inside", "a \"b\" c"},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileStringA("hdr", c.key, "dflt", buf, sizeof buf, kIni), std::strlen(c.want)) << c.key;
    EXPECT_STREQ(buf, c.want) << c.key;
  }
  // A quoted empty value is a value: integer reads take it as empty.
  EXPECT_EQ(GetPrivateProfileIntA("Hdr", "EmptyDQ", 7, kIni), 7u);
}

// A value is written as given and read back trimmed and unquoted, '='
// and all.
TEST_F(ProfileTest, WrittenValuesReadBack) {
  struct Case {
    const char* value;
    const char* line;  // as stored
    const char* read;
  } cases[] = {
      {"  two words \t", "V=  two words \t", "two words"},
      {"\"quoted\"", "V=\"quoted\"", "quoted"},
      {"a=b", "V=a=b", "a=b"},
      {"", "V=", ""},
      {";not a comment", "V=;not a comment", ";not a comment"},
  };
  for (const auto& c : cases) {
    unlink(Host().c_str());
    ASSERT_TRUE(WritePrivateProfileStringA("S", "V", c.value, kIni)) << c.value;
    EXPECT_EQ(Get(), std::string("[S]\r\n") + c.line + "\r\n");
    char buf[32];
    EXPECT_EQ(GetPrivateProfileStringA("S", "V", "dflt", buf, sizeof buf, kIni), std::strlen(c.read)) << c.value;
    EXPECT_STREQ(buf, c.read);
  }
}

// Integer reads convert as the system's own string-to-integer call with
// base 0: a 0x, 0o or 0b prefix picks the base, other text is decimal, and
// the first digit outside the base ends the number.
TEST_F(ProfileTest, IntegerBasePrefixes) {
  Put("[N]\r\nb=0b101\r\no=0o17\r\nb2=0b102\r\no8=0o8\r\nnb=-0b11\r\nd=0009\r\nbx=0b\r\nhx=0x1g\r\n");
  struct Case {
    const char* key;
    UINT want;
  } cases[] = {
      {"b", 5}, {"o", 15}, {"b2", 2}, {"o8", 0}, {"nb", static_cast<UINT>(-3)}, {"d", 9}, {"bx", 0}, {"hx", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntA("N", c.key, 99, kIni), c.want) << c.key;
    EXPECT_EQ(corvane::ProfileSection(kIni, "N").GetInt(c.key, 99), static_cast<int>(c.want)) << c.key;
  }
}

// All three names NULL asks for a flush: FALSE, and the file is untouched.
TEST_F(ProfileTest, FlushRequestReturnsFalse) {
  Put("[S]\r\nA=1\r\n");
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kIni));
  EXPECT_EQ(Get(), "[S]\r\nA=1\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("S", "A", 0, kIni), 1u);
}

}  // namespace

namespace {

using KeyPair = std::pair<const char*, const char*>;

// Starting files for the batch write, as bytes (nullopt: no file).
std::vector<std::optional<std::string>> BatchStarts() {
  using namespace std::string_literals;
  return {
      std::nullopt,
      ""s,
      "[data]\r\n"s,
      "[data]\r\nA=1\r\nB=2\r\n"s,
      "[data]\r\nA=1\r\nB=2"s,                       // no final break
      "[data]\nA=1\nB=2\n"s,                          // LF only
      "[data]\rA=1\rB=2\r"s,                          // CR only
      "[other]\r\nA=x\r\n"s,                         // section missing
      "[data]\r\nA=1\r\n\r\n[other]\r\nA=x\r\n"s,    // section not last
      "[data]\r\nA=1\r\n\r\n\r\n"s,                  // blanks after the last key
      "; head\r\n[DATA]\r\n  a = \"q\" \r\nnote\r\n; tail\r\n"s,
      "[data]\r\nA=1\r\na=dup\r\n[data]\r\nA=second\r\nC=3\r\n"s,
      "\xEF\xBB\xBF[data]\r\nA=1\r\n"s,
      "\xFF\xFE[\0d\0a\0t\0a\0]\0\r\0\n\0A\0=\0\x31\0\r\0\n\0"s,
      "A=outside\r\n[data]\r\nB=2\r\n"s,
  };
}

struct BatchCase {
  const char* name;
  std::vector<KeyPair> keys;
};

std::vector<BatchCase> BatchCases() {
  return {
      {"all new", {{"N1", "a"}, {"N2", "b"}, {"N3", "c"}}},
      {"all existing", {{"A", "10"}, {"B", "20"}}},
      {"same value again", {{"A", "1"}, {"B", "2"}}},
      {"mixed new and existing", {{"N1", "a"}, {"a", "up"}, {"N2", "b"}, {"C", "c"}}},
      {"one key twice", {{"N1", "a"}, {"n1", "b"}, {"A", "x"}, {"A", "y"}}},
      {"delete then set", {{"A", nullptr}, {"A", "back"}, {"B", nullptr}}},
      {"delete missing", {{"Nope", nullptr}, {"N1", "a"}}},
      {"only deletes", {{"A", nullptr}, {"B", nullptr}}},
      {"section dropped then refilled", {{"N1", "a"}, {nullptr, nullptr}, {"N2", "b"}, {"N3", "c"}}},
      {"section dropped last", {{"N1", "a"}, {nullptr, nullptr}}},
      {"blanks, quotes, breaks",
       {{"  Pad  ", "  v  "}, {"Q", "\"quoted\""}, {"Line", "one\r\ntwo"}, {"E", ""}, {"K\nX", "cut"}}},
      {"single key", {{"N1", "a"}}},
  };
}

}  // namespace

TEST_F(ProfileTest, BatchWriteLeavesTheBytesOfSingleWrites) {
  const std::string one = "drive_c/QK/One.ini", batch = "drive_c/QK/Batch.ini";
  const auto starts = BatchStarts();
  for (size_t s = 0; s < starts.size(); ++s) {
    for (const BatchCase& c : BatchCases()) {
      for (const char* section : {"data", " Data "}) {
        SCOPED_TRACE("start " + std::to_string(s) + ", " + c.name + ", section '" + section + "'");
        corvane::ProfileCacheClear();
        unlink(Host(one).c_str());
        unlink(Host(batch).c_str());
        if (starts[s]) {
          Put(*starts[s], one);
          Put(*starts[s], batch);
        }
        // Through the cache too: a parse held from before must not hide
        // what the batch changed.
        char buf[256];
        GetPrivateProfileStringA("data", "A", "", buf, sizeof buf, "C:\\QK\\Batch.ini");
        bool okOne = true;
        for (const KeyPair& k : c.keys)
          okOne = WritePrivateProfileStringA(section, k.first, k.second, "C:\\QK\\One.ini") && okOne;
        const BOOL okBatch = corvane::WritePrivateProfileKeys("C:\\QK\\Batch.ini", section, c.keys.data(),
                                                               c.keys.size());
        EXPECT_EQ(okBatch, okOne ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(access(Host(batch).c_str(), F_OK) == 0, access(Host(one).c_str(), F_OK) == 0);
        EXPECT_EQ(Get(batch), Get(one));
        // The cached parse answers as a fresh read of the bytes does.
        char cached[1024], fresh[1024];
        DWORD nc = GetPrivateProfileSectionA("data", cached, sizeof cached, "C:\\QK\\Batch.ini");
        corvane::ProfileCacheClear();
        DWORD nf = GetPrivateProfileSectionA("data", fresh, sizeof fresh, "C:\\QK\\Batch.ini");
        EXPECT_EQ(Str(cached, nc), Str(fresh, nf));
      }
    }
  }
}

TEST_F(ProfileTest, BatchWriteAppendsInPlaceOrReplacesOnce) {
  struct Case {
    const char* start;
    std::vector<KeyPair> keys;
    bool sameFile;  // appended to the file as it is, not a new copy
    const char* want;
  };
  const Case cases[] = {
      {"[x]\r\nA=1\r\n[data]\r\nK=1\r\n", {{"L", "2"}, {"M", "3"}}, true,
       "[x]\r\nA=1\r\n[data]\r\nK=1\r\nL=2\r\nM=3\r\n"},
      {"[x]\r\nA=1\r\n", {{"L", "2"}, {"M", "3"}}, true, "[x]\r\nA=1\r\n[data]\r\nL=2\r\nM=3\r\n"},
      {"[data]\r\nK=1\r\n[x]\r\nA=1\r\n", {{"L", "2"}, {"M", "3"}}, false,
       "[data]\r\nK=1\r\nL=2\r\nM=3\r\n[x]\r\nA=1\r\n"},
      {"[data]\r\nK=1\r\n", {{"L", "2"}, {"K", "9"}}, false, "[data]\r\nK=9\r\nL=2\r\n"},
      {"[data]\r\nK=1\r\n", {{"K", "1"}}, true, "[data]\r\nK=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    corvane::ProfileCacheClear();
    unlink(Host().c_str());
    Put(c.start);
    struct stat before, after;
    ASSERT_EQ(stat(Host().c_str(), &before), 0);
    EXPECT_TRUE(corvane::WritePrivateProfileKeys(kIni, "data", c.keys.data(), c.keys.size()));
    ASSERT_EQ(stat(Host().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
    EXPECT_EQ(Get(), c.want);
  }
  // No copy is left beside the file.
  int entries = 0;
  FILE* ls = popen(("ls -A " + Host("drive_c/QK")).c_str(), "r");
  char name[256];
  while (fgets(name, sizeof name, ls)) ++entries;
  pclose(ls);
  EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, BatchWriteFailsAsTheSingleCall) {
  const KeyPair keys[] = {{"A", "1"}, {"B", "2"}};
  struct Case {
    const char* file;
    const char* section;
    const KeyPair* keys;
    size_t n;
    BOOL ok;
    DWORD err;
  };
  const Case cases[] = {
      {"C:\\NoSuchFolder\\x.ini", "data", keys, 2, FALSE, ERROR_PATH_NOT_FOUND},
      {kIni, nullptr, keys, 2, FALSE, ERROR_INVALID_PARAMETER},
      {kIni, "data", nullptr, 2, FALSE, ERROR_INVALID_PARAMETER},
      {kIni, "data", keys, 0, TRUE, ERROR_SUCCESS},
      {"C:\\NoSuchFolder\\x.ini", "data", keys, 0, TRUE, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " n=" + std::to_string(c.n));
    SetLastError(12345);
    EXPECT_EQ(corvane::WritePrivateProfileKeys(c.file, c.section, c.keys, c.n), c.ok);
    EXPECT_EQ(GetLastError(), c.err);
  }
  EXPECT_EQ(WritePrivateProfileStringA("data", "A", "1", "C:\\NoSuchFolder\\x.ini"), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(access(Host().c_str(), F_OK), -1);  // nothing written for n == 0
}

TEST_F(ProfileTest, AppendAfterOurOwnWriteSeesChangesMadeSinceByOthers) {
  // Our write leaves the file cached as we wrote it; another writer changes
  // it at once (within the same clock tick). Our next append must land on
  // the other writer's file, exactly as on a file we never saw.
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::string host = Host();
  const Case cases[] = {
      {"same size rewrite", [this] { Put("[data]\r\nA=9\r\n"); }},
      {"appended line", [this] { Put("[data]\r\nA=1\r\nB=2\r\n"); }},
      {"new section after ours", [&] { std::ofstream(host, std::ios::app | std::ios::binary) << "[other]\r\nZ=1\r\n"; }},
      {"renamed over", [&] {
         Put("[data]\r\nA=renamed\r\n", "drive_c/QK/new.tmp");
         ASSERT_EQ(rename(Host("drive_c/QK/new.tmp").c_str(), host.c_str()), 0);
       }},
      {"deleted", [&] { ASSERT_EQ(unlink(host.c_str()), 0); }},
      {"no final break", [this] { Put("[data]\r\nA=1"); }},
  };
  const std::pair<const char*, const char*> keys[] = {{"N1", "x"}, {"N2", "y"}};
  for (const Case& c : cases) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (batch ? ", batch" : ", single"));
      corvane::ProfileCacheClear();
      unlink(host.c_str());
      ASSERT_TRUE(WritePrivateProfileStringA("data", "A", "1", kIni));
      c.change();
      const bool existed = access(host.c_str(), F_OK) == 0;
      const std::string changed = existed ? Get() : std::string();
      if (batch) {
        ASSERT_TRUE(corvane::WritePrivateProfileKeys(kIni, "data", keys, 2));
      } else {
        for (const auto& k : keys) ASSERT_TRUE(WritePrivateProfileStringA("data", k.first, k.second, kIni));
      }
      const std::string got = Get();
      // The same writes on a file this process never saw.
      corvane::ProfileCacheClear();
      if (existed) Put(changed);
      else unlink(host.c_str());
      for (const auto& k : keys) ASSERT_TRUE(WritePrivateProfileStringA("data", k.first, k.second, kIni));
      EXPECT_EQ(got, Get());
    }
  }
}

TEST_F(ProfileTest, WriteAfterAMissSeesWhatAppearedSince) {
  // A read found no file; before our write another writer creates it (or
  // takes the folder away). Our write must meet that file, not the miss.
  const std::string host = Host();
  struct Case {
    const char* name;
    const char* created;  // nullptr: nothing created
    bool dropFolder;
  };
  const Case cases[] = {
      {"still missing", nullptr, false},
      {"created", "[data]\r\nA=other\r\n", false},
      {"created with the key", "[data]\r\nN1=x\r\n", false},
      {"created without final break", "[x]\r\nK=1", false},
      {"folder gone", nullptr, true},
  };
  const std::pair<const char*, const char*> keys[] = {{"N1", "x"}, {"N2", "y"}};
  for (const Case& c : cases) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (batch ? ", batch" : ", single"));
      corvane::ProfileCacheClear();
      ASSERT_EQ(std::system(("mkdir -p " + Host("drive_c/QK")).c_str()), 0);
      unlink(host.c_str());
      char buf[16];
      GetPrivateProfileStringA("data", "A", "", buf, sizeof buf, kIni);
      ASSERT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
      if (c.created) Put(c.created);
      if (c.dropFolder) {
        ASSERT_EQ(std::system(("rm -rf " + Host("drive_c/QK")).c_str()), 0);
      }
      BOOL ok = TRUE;
      if (batch) {
        ok = corvane::WritePrivateProfileKeys(kIni, "data", keys, 2);
      } else {
        for (const auto& k : keys) ok = WritePrivateProfileStringA("data", k.first, k.second, kIni) && ok;
      }
      if (c.dropFolder) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
        continue;
      }
      EXPECT_TRUE(ok);
      const std::string got = Get();
      corvane::ProfileCacheClear();
      if (c.created) Put(c.created);
      else unlink(host.c_str());
      for (const auto& k : keys) ASSERT_TRUE(WritePrivateProfileStringA("data", k.first, k.second, kIni));
      EXPECT_EQ(got, Get());
    }
  }
}

TEST_F(ProfileTest, NewFileIsAPlainFileOfTheUsualModeAndNothingElse) {
  const mode_t mask = umask(0);
  umask(mask);
  const std::pair<const char*, const char*> keys[] = {{"A", "1"}, {"B", "2"}};
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "single");
    corvane::ProfileCacheClear();
    unlink(Host().c_str());
    if (batch) {
      ASSERT_TRUE(corvane::WritePrivateProfileKeys(kIni, "data", keys, 2));
    } else {
      ASSERT_TRUE(WritePrivateProfileStringA("data", "A", "1", kIni));
      ASSERT_TRUE(WritePrivateProfileStringA("data", "B", "2", kIni));
    }
    struct stat st;
    ASSERT_EQ(lstat(Host().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(Get(), "[data]\r\nA=1\r\nB=2\r\n");
    FILE* ls = popen(("ls -A " + Host("drive_c/QK")).c_str(), "r");
    char name[256];
    int entries = 0;
    while (fgets(name, sizeof name, ls)) ++entries;
    pclose(ls);
    EXPECT_EQ(entries, 1);
  }
}
