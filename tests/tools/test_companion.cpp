// The companion stand-in started through CreateProcessA as the console
// starts the product's programs: its log line, its wait, its exit code and
// its result file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/timeutil.h"
#include "tests/support/companion.h"
#include "tests/support/machine_root.h"
#include "tests/support/tcp_listener.h"

namespace corvane::test {
namespace {

const std::string kBackup = "C:\\Program Files\\Halvorn\\DIVIRERI.exe";
const std::string kScanner = "C:\\Program Files\\Halvorn\\FASTSCAN\\check445_KDS.EXE";

// Starts a command line, waits for the end, returns the exit code (-1 when
// the start failed).
long RunToEnd(const std::string& commandLine, DWORD flags = 0) {
  // CreateProcessA takes a writable command line, so the constant string is copied into a buffer
  // first.
  std::string cmd = commandLine;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Returns -1 when the start fails. Otherwise the DWORD exit code is cast to long only after the
  // process has ended.
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

// Reads the whole host file as bytes, with no line-end conversion.
std::string ReadHost(const std::string& host) {
  std::stringstream s;
  s << std::ifstream(host, std::ios::binary).rdbuf();
  return s.str();
}

// Each test gets a fresh machine root, and it is torn down when the test ends.
class Companion : public ::testing::Test {
 protected:
  MachineRoot machine_;
};

TEST_F(Companion, LogsNameFolderAndEachArgumentAsReceived) {
  InstallCompanion(kBackup);
  struct Case {
    const char* commandLine;
    std::vector<std::string> args;
  } cases[] = {
      // As run-and-wait builds it: the path unquoted, blanks and all.
      {"C:\\Program Files\\Halvorn\\DIVIRERI.exe /BACKUPNOW", {"/BACKUPNOW"}},
      {"C:\\Program Files\\Halvorn\\DIVIRERI.exe", {}},
      {"\"C:\\Program Files\\Halvorn\\DIVIRERI.exe\" \"a b\"  \"say \\\"hi\\\"\" \"\" plain",
       {"a b", "say \"hi\"", "", "plain"}},
      {"\"C:\\Program Files\\Halvorn\\DIVIRERI.exe\" \"tab\there\" \"two\nlines\" 100%25 x\\y", {
           "tab\there", "two\nlines", "100%25", "x\\y"}},
      {"\"c:\\program files\\HALVORN\\divireri.EXE\" 123456789012$27_11_2026$HOST-1",
       {"123456789012$27_11_2026$HOST-1"}},
  };
  std::vector<CompanionStart> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    ASSERT_EQ(RunToEnd(c.commandLine), 0);
    // The folder is expected without a trailing backslash. The lower-case command line still
    // expects the installed file's own spelling of the name and folder.
    expected.push_back({"DIVIRERI.exe", "C:\\Program Files\\Halvorn", c.args});
  }
  EXPECT_EQ(ReadCompanionLog(), expected);
  // Each start is exactly one line, whatever its arguments hold.
  std::string log = machine_.readFile(kCompanionLog);
  // There are five cases, so five newlines are expected. A newline inside an argument must
  // therefore be encoded rather than written raw.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(std::size(cases)));
  // Shows the encoding: a tab becomes %09, a newline %0A and '%' becomes %25, so "100%25" is
  // logged as "100%2525". A backslash is left unchanged.
  EXPECT_NE(log.find("DIVIRERI.exe\tC:\\Program Files\\Halvorn\ttab%09here\ttwo%0Alines\t100%2525\tx\\y\n"),
            std::string::npos);
}

TEST_F(Companion, WaitsAndEndsWithTheCodeItIsGiven) {
  InstallCompanion(kBackup);
  // The control file makes this program sleep 400 ms and then exit with code 7.
  SetCompanionControl(kBackup, "sleep=400\nexit=7\n");
  std::string cmd = kBackup + " /BACKUPNOW";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // The start is logged before the wait: while the line is there the
  // program still runs.
  for (int i = 0; i < 200 && ReadCompanionLog().empty(); ++i) Sleep(5);
  ASSERT_EQ(ReadCompanionLog().size(), 1u);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  // The line exists while the 400 ms sleep is still running, so the process must not have ended
  // yet.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  // The environment speaks for every stand-in; the control file wins.
  setenv("CORVANE_COMPANION_EXIT", "5", 1);
  // The environment says 5 but the control file says 7, and the control file wins.
  EXPECT_EQ(RunToEnd(cmd), 7);
  SetCompanionControl(kBackup, "");
  // With an empty control file, the environment's 5 applies. With neither set, the code is 0.
  EXPECT_EQ(RunToEnd(cmd), 5);
  unsetenv("CORVANE_COMPANION_EXIT");
  EXPECT_EQ(RunToEnd(cmd), 0);
}

TEST_F(Companion, ScannerWritesItsResultFileForALoopbackPrefixOnly) {
  InstallCompanion(kScanner);
  EXPECT_EQ(RunToEnd(kScanner + " 127.0.4", CREATE_NO_WINDOW), 0);
  // By default the result file holds a header and three rows for hosts .1 to .3, each ending in
  // "\r\n".
  EXPECT_EQ(machine_.readFile("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_127.0.4.CSV"),
            "IP Address,Host Name,OS Name,MAC ID\r\n"
            "127.0.4.1,SCANPC-001,Windows 10 Pro,00-1A-2B-3C-4D-01\r\n"
            "127.0.4.2,SCANPC-002,Windows 10 Pro,00-1A-2B-3C-4D-02\r\n"
            "127.0.4.3,SCANPC-003,Windows 10 Pro,00-1A-2B-3C-4D-03\r\n");

  // rows=1 limits the result file to its first row.
  SetCompanionControl(kScanner, "rows=1\n");
  EXPECT_EQ(RunToEnd(kScanner + " 127.9.8"), 0);
  EXPECT_EQ(machine_.readFile("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_127.9.8.CSV"),
            "IP Address,Host Name,OS Name,MAC ID\r\n127.9.8.1,SCANPC-001,Windows 10 Pro,00-1A-2B-3C-4D-01\r\n");

  // Any other prefix finds nothing; an argument with path characters never
  // names a file.
  EXPECT_EQ(RunToEnd(kScanner + " 0.1.2"), 0);
  // A prefix outside loopback still ends with code 0 and a header-only file.
  EXPECT_EQ(machine_.readFile("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_0.1.2.CSV"),
            "IP Address,Host Name,OS Name,MAC ID\r\n");
  // An argument with path characters ends with code 1 and writes no file that the path could name.
  EXPECT_EQ(RunToEnd(kScanner + " ..\\..\\QK\\x"), 1);
  EXPECT_FALSE(machine_.exists("C:\\QK\\x.CSV"));

  // Any program can be told to write any file, lines given.
  SetCompanionControl(kBackup, "result=C:\\QK\\out_{1}.txt\ntext=first {1}\ntext=second\n");
  InstallCompanion(kBackup);
  EXPECT_EQ(RunToEnd(kBackup + " job"), 0);
  EXPECT_EQ(machine_.readFile("C:\\QK\\out_job.txt"), "first job\r\nsecond\r\n");
}

TEST_F(Companion, ScannerProbesAPortOnLoopbackOnly) {
  TcpListener five("127.0.9.5", 0);
  ASSERT_TRUE(five.ok());
  // The same port on a second loopback address, so both .5 and .77 answer a probe of that port.
  TcpListener seventySeven("127.0.9.77", five.port());
  ASSERT_TRUE(seventySeven.ok());
  // The hosts file supplies the name LABPC5 for .5. Only the first name on the line is used, so
  // "other" is not.
  machine_.writeFile("C:\\Windows\\System32\\drivers\\etc\\hosts", "# lab\r\n127.0.9.5 LABPC5 other\r\n");
  InstallCompanion(kScanner);
  SetCompanionControl(kScanner, "probe=" + std::to_string(five.port()) + "\n");
  EXPECT_EQ(RunToEnd(kScanner + " 127.0.9", CREATE_NO_WINDOW), 0);
  EXPECT_EQ(machine_.readFile("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_127.0.9.CSV"),
            "IP Address,Host Name,OS Name,MAC ID\r\n127.0.9.5,LABPC5,,\r\n127.0.9.77,,,\r\n");
  // A subnet with nobody listening: the header alone.
  EXPECT_EQ(RunToEnd(kScanner + " 127.0.10"), 0);
  EXPECT_EQ(machine_.readFile("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_127.0.10.CSV"),
            "IP Address,Host Name,OS Name,MAC ID\r\n");
  // Nothing outside the machine's own loopback net is probed (prefixes no
  // packet can reach, should the rule ever slip).
  for (const char* prefix : {"0.0.0", "0.127.0", "127.0", "1270.0.0", "127.0.0.1"}) {
    // Each prefix that is not three parts under 127 ends with code 2 and leaves no result file.
    EXPECT_EQ(RunToEnd(kScanner + " " + prefix), 2) << prefix;
    EXPECT_FALSE(machine_.exists(std::string("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_") + prefix + ".CSV"));
  }
  SetCompanionControl(kScanner, "probe=0\n");
  // probe=0 also ends with code 2.
  EXPECT_EQ(RunToEnd(kScanner + " 127.0.11"), 2);
}

TEST_F(Companion, EveryProgramTheConsoleStartsRunsUnderItsName) {
  InstallCompanions();
  std::vector<CompanionStart> expected;
  for (const std::string& program : CompanionPrograms()) {
    SCOPED_TRACE(program);
    // The path is quoted because some folders contain blanks.
    ASSERT_EQ(RunToEnd("\"" + program + "\" 127.0.0.5"), 0);
    // Splits at the last backslash into name and folder, as the log records them.
    const size_t cut = program.rfind('\\');
    expected.push_back({program.substr(cut + 1), program.substr(0, cut), {"127.0.0.5"}});
  }
  EXPECT_EQ(ReadCompanionLog(), expected);
  EXPECT_EQ(expected.back().folder, "C:\\Windows\\system32");
  // One of the programs writes the scanner's result file for the argument it was given.
  EXPECT_TRUE(machine_.exists("C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_127.0.0.5.CSV"));
}

TEST_F(Companion, AWriteThroughAStandInReachesNothingElse) {
  // A private copy of the build's stand-in, so a fault harms only the copy.
  const std::string copy = machine_.root() + "/companion-under-test";
  // Copies the binary so that anything written through an installed name can only change this
  // copy, which is then compared.
  std::filesystem::copy_file(CompanionBinary(), copy);
  const std::string before = ReadHost(copy);
  const char* old = std::getenv("CORVANE_COMPANION_BIN");
  const std::string saved = old ? old : "";
  setenv("CORVANE_COMPANION_BIN", copy.c_str(), 1);
  InstallCompanions();
  // Restores CORVANE_COMPANION_BIN, or unsets it, right after the install, so later tests see the
  // build's binary.
  if (old) setenv("CORVANE_COMPANION_BIN", saved.c_str(), 1);
  else unsetenv("CORVANE_COMPANION_BIN");

  const std::string notepad = CompanionPrograms().back();
  // Overwrites the file installed under the last program's name. If that name shared the copy's
  // file, the copy's bytes would change.
  std::ofstream(machine_.hostPath(notepad), std::ios::binary | std::ios::trunc) << "edited in the editor";
  EXPECT_EQ(ReadHost(copy), before);
  // Another installed name still runs and logs normally after that write.
  ASSERT_EQ(RunToEnd(kBackup + " /x"), 0);
  EXPECT_EQ(ReadCompanionLog(), (std::vector<CompanionStart>{{"DIVIRERI.exe", "C:\\Program Files\\Halvorn", {"/x"}}}));
  // Each name is a file of its own.
  struct stat st {};
  ASSERT_EQ(stat(machine_.hostPath(kBackup).c_str(), &st), 0);
  // A link count of 1 means the installed name is not a hard link to another file.
  EXPECT_EQ(st.st_nlink, 1u);
}

TEST(CompanionLog, LinesParseAsWritten) {
  EXPECT_EQ(ParseCompanionLine("a.exe\tC:\\X"), (CompanionStart{"a.exe", "C:\\X", {}}));
  // A trailing tab yields one empty argument.
  EXPECT_EQ(ParseCompanionLine("a.exe\tC:\\X\t"), (CompanionStart{"a.exe", "C:\\X", {""}}));
  // %25 decodes to '%' and %09 to a tab. Quotes and blanks pass through unchanged.
  EXPECT_EQ(ParseCompanionLine("a.exe\tC:\\X\t%25%09\t\"q\" b"), (CompanionStart{"a.exe", "C:\\X", {"%\t", "\"q\" b"}}));
  EXPECT_THROW(ParseCompanionLine("only-one"), std::runtime_error);
  // An escape cut short, such as "%2", is rejected.
  EXPECT_THROW(ParseCompanionLine("a\tb\t%2"), std::runtime_error);
}

}  // namespace
}  // namespace corvane::test
