/*
 * Tests the Windows-style process and module layer: command-line splitting, CreateProcessA on C:
 * paths mapped into the CORVANE_ROOT drive_c tree, exit codes, waits, termination, Windows error
 * codes for failed starts, library loading by Windows path, and ShellExecuteA recording. The
 * ProcessTest fixture makes a fresh temporary root for each test, points CORVANE_ROOT at it and
 * clears both recording variables, so each test starts with no record files. Script writes shell
 * programs under Windows names that report their arguments and working folder to args.txt beside
 * them. Read then returns that file's text, or a record file's, for comparison.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /S", {"C:\\Program Files\\x.exe", "/S"}},
      {"C:\\QK\\DIVIRERI.exe /BACKUPNOW", {"C:\\QK\\DIVIRERI.exe", "/BACKUPNOW"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\\\\b", {"p", "a\\\\b"}},             // backslashes not before a quote stay
      {"p a\\\"b", {"p", "a\"b"}},               // \" is a quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},       // \\" is a backslash, then quoting
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},         // \\\" is a backslash and a quote
      {"p \"a\"\"b\"", {"p", "a\"b"}},           // "" inside quotes is a quote
      {"p \"\"", {"p", ""}},                     // an empty argument
      {"p \"unterminated arg", {"p", "unterminated arg"}},
      {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},   // no backslash rules in the program name
      {"p 127.0.0.1$01_02_2024$HOST", {"p", "127.0.0.1$01_02_2024$HOST"}},
      {"", {}},
  };
  // Each case's input line is streamed into the failure message, so a mismatch names the case that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(corvane::SplitCommandLine(c.line), c.args) << c.line;
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/corvane-proc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Set before any call under test: the expected paths below show C: resolving to root_/drive_c.
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    fs::create_directories(root_ + "/drive_c/Program Files/QK");
    // A recording variable left over from the environment would make every start or shell call
    // write a record file.
    unsetenv("CORVANE_RECORD_PROCESSES");
    unsetenv("CORVANE_RECORD_SHELL");
  }
  void TearDown() override {
    unsetenv("CORVANE_RECORD_PROCESSES");
    unsetenv("CORVANE_RECORD_SHELL");
    // The root is removed before CORVANE_ROOT is unset, while root_ still names it.
    fs::remove_all(root_);
    unsetenv("CORVANE_ROOT");
  }
  // A program that writes its arguments, one a line, and its folder to
  // args.txt next to it, then exits with the given code.
  void Script(const std::string& rel, int code, const char* extra = "") {
    // extra is shell text placed just before the exit line, so a test can make the program sleep
    // first; ': >' empties args.txt, so each run replaces the last run's output.
    std::string host = root_ + "/drive_c/" + rel;
    std::ofstream out(host);
    out << "#!/bin/sh\n"
           "out=\"$(dirname \"$0\")/args.txt\"\n"
           ": > \"$out\"\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
           "echo \"cwd=$(pwd)\" >> \"$out\"\n"
        << extra << "exit " << code << "\n";
    out.close();
    // The owner execute bit is what makes the script startable; StartFailuresCarryWindowsCodes
    // clears it to get ERROR_BAD_EXE_FORMAT.
    fs::permissions(host, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  std::string Read(const std::string& host) {
    std::ifstream in(host);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string root_;
};

TEST_F(ProcessTest, RunsTheMappedProgramWaitsAndReadsTheExitCode) {
  Script("Program Files/QK/DIVIRERI.exe", 7);
  std::string record = root_ + "/processes.txt";
  setenv("CORVANE_RECORD_PROCESSES", record.c_str(), 1);
  // Unquoted path with a blank, as the console builds it.
  char cmd[256] = "C:\\program files\\qk\\divireri.EXE /BACKUPNOW \"two words\"";
  STARTUPINFOA si{};
  si.cb = 68;
  PROCESS_INFORMATION pi{};
  // Path case differs from the file on disk and the blank is unquoted, yet the program is found;
  // the current folder "C:\\Program Files" shows up as its host path in the cwd line.
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, "C:\\Program Files", &si, &pi))
      << GetLastError();
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // The thread handle is signalled too.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(pi.hThread));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  // The program name is dropped, the quoted "two words" arrives as one argument, and the cwd line
  // comes last.
  EXPECT_EQ(Read(root_ + "/drive_c/Program Files/QK/args.txt"),
            "/BACKUPNOW\ntwo words\ncwd=" + root_ + "/drive_c/Program Files\n");
  // The record holds the command line exactly as given, one line per attempt.
  EXPECT_EQ(Read(record), std::string(cmd) + "\n");
}

TEST_F(ProcessTest, ApplicationNameAndQuotedProgram) {
  Script("Program Files/QK/Vantrel.exe", 0);
  char cmd[] = "\"C:\\Program Files\\QK\\Vantrel.exe\" ABCDEF123456$01_02_2024$PC-1";
  PROCESS_INFORMATION pi{};
  STARTUPINFOA si{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::string args = Read(root_ + "/drive_c/Program Files/QK/args.txt");
  // Only the first line is compared, since the cwd line follows; the $ signs pass through
  // unexpanded.
  EXPECT_EQ(args.substr(0, args.find('\n')), "ABCDEF123456$01_02_2024$PC-1");

  // With an application name the command line only gives the arguments;
  // the name without an extension finds the ".exe".
  char cmd2[] = "Vantrel.exe -x";
  // The application name differs in case and lacks ".exe"; cmd2's first token is taken as the
  // program name and dropped, so only "-x" arrives.
  ASSERT_TRUE(CreateProcessA("C:\\PROGRAM FILES\\QK\\VANTREL", cmd2, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  args = Read(root_ + "/drive_c/Program Files/QK/args.txt");
  EXPECT_EQ(args.substr(0, args.find('\n')), "-x");
}

TEST_F(ProcessTest, StartFailuresCarryWindowsCodes) {
  Script("Program Files/QK/plain.exe", 0);
  // The file still exists but can no longer be executed.
  fs::permissions(root_ + "/drive_c/Program Files/QK/plain.exe", fs::perms::owner_read | fs::perms::owner_write);
  std::string record = root_ + "/processes.txt";
  setenv("CORVANE_RECORD_PROCESSES", record.c_str(), 1);
  struct Case {
    const char* line;
    DWORD error;
  } cases[] = {
      {"C:\\Program Files\\QK\\DUVORire.exe", ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\DIVIRERI.exe /BACKUPNOW", ERROR_PATH_NOT_FOUND},
      {"\"C:\\Program Files\\QK\\missing.exe\" a", ERROR_FILE_NOT_FOUND},
      {"C:\\Program Files\\QK\\plain.exe", ERROR_BAD_EXE_FORMAT},
  };
  std::string expected;
  for (const auto& c : cases) {
    std::string cmd = c.line;
    PROCESS_INFORMATION pi{};
    STARTUPINFOA si{};
    EXPECT_FALSE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << c.line;
    EXPECT_EQ(GetLastError(), c.error) << c.line;
    expected += std::string(c.line) + "\n";
  }
  // Attempts are recorded even when nothing could start.
  EXPECT_EQ(Read(record), expected);
  // WinExec reports the failure through its UINT result, not through a separate error call.
  EXPECT_EQ(WinExec("C:\\Program Files\\QK\\gone.exe", 1), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessTest, RunningProcessIsStillActiveUntilItEnds) {
  Script("Program Files/QK/slow.exe", 3, "sleep 0.3\n");
  char cmd[] = "\"C:\\Program Files\\QK\\slow.exe\"";
  PROCESS_INFORMATION pi{};
  STARTUPINFOA si{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
  EXPECT_GT(pi.dwProcessId, 0u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // STILL_ACTIVE is reported while the script sleeps its 0.3 s, and the 20 ms wait below times out
  // for the same reason.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
  // Two threads waiting on one process both see its end.
  DWORD other = WAIT_FAILED;
  // The second waiter uses the thread handle; both handles become signalled when the process ends.
  std::thread t([&] { other = WaitForSingleObject(pi.hThread, INFINITE); });
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  t.join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, TerminateSetsTheExitCode) {
  Script("Program Files/QK/hang.exe", 0, "sleep 30\n");
  char cmd[] = "\"C:\\Program Files\\QK\\hang.exe\"";
  PROCESS_INFORMATION pi{};
  STARTUPINFOA si{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
  // The script would sleep 30 s, so finishing within 5 s shows that termination ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 42u);
  // Once the process has ended, a second terminate fails.
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already ended
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, LibrariesLoadByWindowsPath) {
  EXPECT_EQ(LoadLibraryA("C:\\Program Files\\QK\\TQMSG.DLL"), nullptr);
  // A missing file gives ERROR_MOD_NOT_FOUND, and so does a file that exists but is not a shared
  // library.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // Not a library at all.
  std::ofstream(root_ + "/drive_c/Program Files/QK/ZPX.DLL") << "not a library";
  EXPECT_EQ(LoadLibraryA("C:\\Program Files\\QK\\zpx.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // A real shared library copied into the machine root under a Windows name.
  Dl_info info{};
  // The cast picks the double overload of std::cos; dladdr names the shared library holding it,
  // which is copied in under a Windows name.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info), 0);
  fs::copy_file(info.dli_fname, root_ + "/drive_c/Program Files/QK/MATH.DLL");
  HMODULE m = LoadLibraryA("c:\\program files\\qk\\math.dll");
  ASSERT_NE(m, nullptr);
  HMODULE again = LoadLibraryA("C:\\Program Files\\QK\\MATH.DLL");
  // A second load of the same file, spelled in another case, returns the same handle and raises
  // its count. Two FreeLibrary calls then release it, and a third fails.
  EXPECT_EQ(again, m);
  auto cosine = reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(GetProcAddress(m, "cos")));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  char name[MAX_PATH];
  // 28 is the length of "C:\\Program Files\\QK\\MATH.DLL": 2 for "C:" plus 13 for "Program Files",
  // 2 for "QK", 8 for "MATH.DLL" and 3 backslashes.
  EXPECT_EQ(GetModuleFileNameA(m, name, sizeof name), 28u);
  EXPECT_STREQ(name, "C:\\Program Files\\QK\\MATH.DLL");
  // With room for 8, seven characters and a NUL are written, the return is the buffer size, and
  // the last error becomes ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameA(m, name, 8), 8u);  // cut, as Windows does
  EXPECT_STREQ(name, "C:\\Prog");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_NE(GetProcAddress(m, "cos"), nullptr);  // still loaded once more
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));
  // A null module names the running test executable.
  EXPECT_GT(GetModuleFileNameA(nullptr, name, sizeof name), 0u);
  EXPECT_NE(std::string(name).find("test_platform_process"), std::string::npos);
}

TEST_F(ProcessTest, ShellRecordsInsteadOfRunning) {
  std::string record = root_ + "/shell.txt";
  setenv("CORVANE_RECORD_SHELL", record.c_str(), 1);
  Script("Program Files/QK/PING.EXE", 0);
  HINSTANCE r = ShellExecuteA(nullptr, "open", "C:\\Program Files\\QK\\PING.EXE", "127.0.0.5 -n 5", nullptr, 1);
  // While recording, a result above 32 means success, yet nothing runs: args.txt is never created.
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  ShellExecuteA(nullptr, "open", "https://127.0.0.1/help", nullptr, nullptr, 1);
  // Each record line is verb|file|parameters, with empty parameters when none are passed.
  EXPECT_EQ(Read(record), "open|C:\\Program Files\\QK\\PING.EXE|127.0.0.5 -n 5\nopen|https://127.0.0.1/help|\n");
  EXPECT_FALSE(fs::exists(root_ + "/drive_c/Program Files/QK/args.txt"));

  // Without recording, a missing target is reported and nothing runs.
  unsetenv("CORVANE_RECORD_SHELL");
  setenv("CORVANE_TEST", "1", 1);
  // A missing folder gives SE_ERR_PNF and a missing file in an existing folder gives SE_ERR_FNF,
  // while an existing folder opens successfully.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\QK\\none.htm", nullptr, nullptr, 1)),
            SE_ERR_PNF);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\Program Files\\none.htm", nullptr, nullptr, 1)),
            SE_ERR_FNF);
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\Program Files\\QK", nullptr, nullptr, 1)), 32);
}

}  // namespace
