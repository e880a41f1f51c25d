// The console log: one line per entry, CRLF on disk, nothing without C:\QK,
// whole entries from concurrent writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/log.h"
#include "tests/support/machine_root.h"

using corvane::test::MachineRoot;

namespace {

// Counts non-overlapping occurrences by resuming the search just past each match; "\r\n\r\n"
// counts two.
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

TEST(ConsoleLog, NoQkFolderMeansNoLogAndNoFolder) {
  MachineRoot root;
  // With the C:\QK folder gone, WriteLog creates neither the folder nor the log file.
  std::filesystem::remove_all(root.hostPath("C:\\QK"));
  WriteLog("ReposionControls");
  EXPECT_FALSE(root.exists("C:\\QK"));
  EXPECT_FALSE(root.exists(kConsoleLogFile));
}

TEST(ConsoleLog, FirstCallCreatesLaterCallsAppendWithCrLf) {
  MachineRoot root;
  WriteLog("first");
  EXPECT_EQ(root.readFile(kConsoleLogFile), "first\r\n");
  WriteLog("second");
  // An empty entry still writes its own CRLF line.
  WriteLog("");
  EXPECT_EQ(root.readFile(kConsoleLogFile), "first\r\nsecond\r\n\r\n");
}

TEST(ConsoleLog, ExistingFileOfAnyCaseIsAppendedTo) {
  MachineRoot root;
  // A log file already present under another letter case receives the entry instead of a second
  // file being made.
  root.writeFile("C:\\QK\\hvupdcli.LOG", "old\r\n");
  WriteLog("new");
  EXPECT_EQ(root.readFile("C:\\QK\\hvupdcli.LOG"), "old\r\nnew\r\n");
}

// Agents' names and addresses reach the log: a control byte in them never
// ends the entry or forges one; ordinary texts keep every byte.
TEST(ConsoleLog, ControlBytesInTheTextAreEscapedOnOneLine) {
  // Line feed, carriage return, tab, escape and delete become \x and two upper-case hex digits;
  // the last case shows a literal backslash-x, bytes above 0x7F, "$" and "%" passing unchanged.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"notified to:127.0.0.5\nError: 10054", "notified to:127.0.0.5\\x0AError: 10054"},
      {"host\r\nFAKE ENTRY", "host\\x0D\\x0AFAKE ENTRY"},
      {"a\tb\x1b[2Jc\x7f", "a\\x09b\\x1B[2Jc\\x7F"},
      {"C:\\QK\\x0A ok \xC3\xA4 $#$ %s", "C:\\QK\\x0A ok \xC3\xA4 $#$ %s"},
  };
  for (const auto& c : cases) {
    // A fresh root per case, so each log holds exactly one entry.
    MachineRoot root;
    WriteLog(c.text);
    EXPECT_EQ(root.readFile(kConsoleLogFile), std::string(c.line) + "\r\n") << c.text;
  }
}

TEST(ConsoleLog, SeveralEntriesAreSeveralLines) {
  MachineRoot root;
  const std::string entries[] = {"first", "sec\nond", ""};
  // Each entry of the array becomes its own line, escaped just as WriteLog escapes it.
  WriteLogEntries(entries, 3);
  EXPECT_EQ(root.readFile(kConsoleLogFile), "first\r\nsec\\x0Aond\r\n\r\n");
}

TEST(ConsoleLog, NullTextIsIgnored) {
  MachineRoot root;
  WriteLog(nullptr);
  EXPECT_FALSE(root.exists(kConsoleLogFile));
}

TEST(ConsoleLog, ConcurrentWritersLoseNothingAndNeverInterleave) {
  MachineRoot root;
  // 8 threads by 150 entries give 1200 lines; each line is unique and padded with its thread's
  // letter, so any interleaving breaks an exact match.
  constexpr int kThreads = 8;
  constexpr int kEntries = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEntries; ++i) {
        std::string line = "thread " + std::to_string(t) + " entry " + std::to_string(i) + " " +
                           std::string(40, static_cast<char>('a' + t));
        WriteLog(line.c_str());
      }
    });
  for (auto& th : threads) th.join();
  const std::string log = root.readFile(kConsoleLogFile);
  EXPECT_EQ(CountOf(log, "\r\n"), kThreads * kEntries);
  // Every 37th entry of each thread (0, 37, 74, 111, 148) must appear once and whole.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEntries; i += 37) {
      std::string line = "thread " + std::to_string(t) + " entry " + std::to_string(i) + " " +
                         std::string(40, static_cast<char>('a' + t)) + "\r\n";
      EXPECT_EQ(CountOf(log, line), 1) << line;
    }
}

}  // namespace
