// Lookups answer the same whatever the size of the file: a small file is
// searched line by line, a larger one through its indexes, and a file that
// grows by appends from one to the other keeps answering as before.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/profile.h"
#include "tests/support/machine_root.h"

namespace {

const char* kFile = "C:\\QK\\Lookup.ini";

class ProfileLookup : public ::testing::Test {
 protected:
  void SetUp() override { corvane::ProfileCacheClear(); }
  void TearDown() override { corvane::ProfileCacheClear(); }
  corvane::test::MachineRoot machine_;
  void Put(const std::string& bytes) const {
    std::ofstream(machine_.hostPath(kFile), std::ios::binary | std::ios::trunc) << bytes;
    corvane::ProfileCacheClear();
  }
  static std::string Get(const char* section, const char* key) {
    char buf[64];
    GetPrivateProfileStringA(section, key, "(none)", buf, sizeof buf, kFile);
    return buf;
  }
};

// Filler lines before the sections under test: none (a small file) or
// enough to make the file large.
std::string Filler(int lines) {
  std::string out = "[Filler]\r\n";
  for (int i = 1; i < lines; ++i) out += "f" + std::to_string(i) + "=x\r\n";
  return out;
}

// The first of duplicate sections and the first of duplicate keys are the
// ones read; names match without regard to case or blanks around them; a
// key of another section or before the first section is not found.
TEST_F(ProfileLookup, FirstOfDuplicatesAtEverySize) {
  for (int filler : {0, 4, 12, 40, 400}) {
    SCOPED_TRACE("filler lines " + std::to_string(filler));
    Put("lost=before\r\n" + Filler(filler) +
        "[Main]\r\nKey=one\r\n key = two\r\nOther = \"quoted\" \r\n"
        "[Next]\r\nOnly=next\r\n"
        "[ main ]\r\nKey=three\r\nLate=late\r\n");
    EXPECT_EQ(Get("Main", "Key"), "one");
    EXPECT_EQ(Get("MAIN", " KEY "), "one");
    EXPECT_EQ(Get("main", "Other"), "quoted");
    EXPECT_EQ(Get("Main", "Late"), "(none)");  // in the second [Main]: never read
    EXPECT_EQ(Get("Main", "Only"), "(none)");
    EXPECT_EQ(Get("Next", "Only"), "next");
    EXPECT_EQ(Get("Next", "Key"), "(none)");
    EXPECT_EQ(Get("Main", "lost"), "(none)");
    EXPECT_EQ(Get("Missing", "Key"), "(none)");
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Key", 7, kFile), 0u);
  }
}

// Keys appended one by one from a file of a few lines to hundreds: each is
// found once written, the first of a name stays the one read, and sections
// added meanwhile are found too.
TEST_F(ProfileLookup, GrowingFileKeepsAnswering) {
  Put("[Stamps]\r\nfirst=1\r\n");
  for (int i = 0; i < 300; ++i) {
    const std::string key = "k" + std::to_string(i), value = std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileStringA("Stamps", key.c_str(), value.c_str(), kFile));
    if (i % 25 == 0) {
      const std::string section = "S" + std::to_string(i);
      ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), "v", value.c_str(), kFile));
    }
    ASSERT_EQ(Get("Stamps", key.c_str()), value) << i;
    ASSERT_EQ(Get("stamps", "FIRST"), "1") << i;
  }
  for (int i = 0; i < 300; i += 25) EXPECT_EQ(Get(("s" + std::to_string(i)).c_str(), "V"), std::to_string(i));
  EXPECT_EQ(Get("Stamps", "k299"), "299");
  // A duplicate key written by hand after the file grew is never the one read.
  std::ofstream(machine_.hostPath(kFile), std::ios::binary | std::ios::app) << "[Stamps]\r\nk5=dup\r\n";
  EXPECT_EQ(Get("Stamps", "k5"), "5");
}

}  // namespace
