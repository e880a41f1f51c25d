// Answer files of hostile agents: however big a listing or process list
// is, the console reads at most the cap and never sizes memory by lines.
#include <gtest/gtest.h>

#include <string>

#include "remote/answers.h"
#include "tests/support/hostile.h"
#include "tests/support/machine_root.h"

using namespace corvane::test;

namespace {

const char* const kHead = "Drives=C:\\3\r\nVolume=SYSTEM\r\nTotal=10 GB\r\nFree=5 GB\r\nPath=C:\\\r\nStatus=OK\r\n"
                          "a.txt|F|10|1/1/2024|1/1/2024|A\r\n";

// Over the cap the answer is unreadable, as a missing one is, and the log
// says why; just under it, it is read.
TEST(HostileAnswers, AnswersOverTheCapAreUnreadableAndLogged) {
  MachineRoot root;
  const std::string dir = "C:\\QK\\RemoteData\\a.dir", prl = "C:\\QK\\RemoteData\\a.prl";
  WriteOversized(root, dir, kHead);
  WriteOversized(root, prl, "1\r\n2\r\n3\r\n4#x.exe#C:\\x.exe#x#1 K#-#-#-#-#SYSTEM\r\n");
  DirListing listing;
  EXPECT_FALSE(ReadDirListing(dir.c_str(), &listing));
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_TRUE(listing.drives.empty());
  std::string text = "stale";
  EXPECT_FALSE(ReadWholeFile(prl.c_str(), &text));
  EXPECT_TRUE(text.empty());
  const std::string log = ConsoleLog(root);
  EXPECT_NE(log.find(dir + ": " + std::to_string(corvane::kMaxAgentFileBytes + 1) + " bytes"), std::string::npos)
      << log;
  EXPECT_NE(log.find(prl + ": "), std::string::npos) << log;

  WriteOversized(root, dir, kHead, corvane::kMaxAgentFileBytes);
  ASSERT_TRUE(ReadDirListing(dir.c_str(), &listing));
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].name, "a.txt");
}

// Line breaks cost nothing before they hold an entry: no room is taken per
// line ahead of the parse (200 MB of them asked for tens of gigabytes).
TEST(HostileAnswers, LineBreaksSizeNothing) {
  std::string text = kHead;
  text.append(size_t(200) << 20, '\n');
  text += "b.txt|F|1|-|-|-\n";
  DirListing listing;
  ParseDirListing(text, &listing);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[1].name, "b.txt");
  ProcessList list;
  ParseProcessList(text, &list);
  EXPECT_EQ(list.rows.size(), 5u);  // the lines after the first three that hold text
}

}  // namespace
