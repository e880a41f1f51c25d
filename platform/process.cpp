/*
 * Implements the Windows process calls on top of posix_spawn. CreateProcessA picks the program
 * from the application name or the command line, maps it onto the host with FindProgram, splits
 * the rest with ParseArgs and spawns it with the given environment and folder. Each started child
 * gets one ProcState, shared by both returned ProcessObject handles. Wait, GetExitCodeProcess and
 * TerminateProcess all go through its Poll, which reaps the child once and keeps the exit code
 * under the state's mutex. When the last holder releases the state, an unreaped child is reaped by
 * a detached thread.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/path.h"

// The inherited environment, passed to the child when the caller gives no block.
extern char** environ;

namespace corvane {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Arguments after the program name, by the C runtime's rules.
void ParseArgs(const char* p, std::vector<std::string>& out) {
  for (;;) {
    while (*p && Blank(*p)) ++p;
    if (!*p) return;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || !Blank(*p))) {
      if (*p == '\\') {
        // A run of backslashes counts only before a quote: three then a quote give one backslash
        // and a literal quote, two give one backslash and leave the quote to toggle quoting, and
        // "C:\x" keeps its backslash.
        size_t n = 0;
        while (*p == '\\') {
          ++n;
          ++p;
        }
        if (*p == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        // Inside quotes "" adds one quote and stays quoted; outside, a""b toggles twice and gives
        // ab.
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    // Pushed even when empty, so a lone "" still yields an empty argument.
    out.push_back(std::move(arg));
  }
}

// The program-name token: quotes toggle, no backslash rules. Returns the
// position after it.
const char* ParseProgram(const char* p, std::string& prog) {
  // For "C:\Program Files\x.exe" /a, prog becomes C:\Program Files\x.exe and the returned pointer
  // sits on the blank before /a.
  bool quoted = false;
  while (*p && (quoted || !Blank(*p))) {
    if (*p == '"')
      quoted = !quoted;
    else
      prog += *p;
    ++p;
  }
  return p;
}

bool HasExtension(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  size_t dot = path.find_last_of('.');
  // Only a dot after the last separator counts, so C:\a.b\prog has no extension and gets ".exe"
  // tried.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool IsFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Host path of a program named by a Windows path, trying ".exe" as Windows
// does when the name has none. Empty when there is no such file.
std::string FindProgram(const std::string& winPath) {
  std::string host = MapPath(winPath);
  if (IsFile(host)) return host;
  if (!HasExtension(winPath)) {
    std::string exe = MapPath(winPath + ".exe");
    if (IsFile(exe)) return exe;
  }
  return std::string();
}

// The variable is read on every call and the file opened per line; the mutex keeps lines from
// interleaving across threads, and write errors are dropped.
void Record(const char* line) {
  const char* file = std::getenv("CORVANE_RECORD_PROCESSES");
  if (!file || !*file) return;
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = std::string(line ? line : "") + "\n";
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

struct ProcState {
  explicit ProcState(pid_t p) : pid(p) {}
  ~ProcState() {
    if (!done) {
      // Nobody will ask any more: reap the child when it ends so it does
      // not linger as a zombie.
      pid_t p = pid;
      std::thread([p] { waitpid(p, nullptr, 0); }).detach();
    }
  }
  // Reaps the child if it has ended; true once it has.
  bool Poll() {
    std::lock_guard<std::mutex> lock(m);
    if (done) return true;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A recorded TerminateProcess code wins over the real status, which would be 128+9=137 for
    // SIGKILL; a child ended by signal 15 reports 143.
    if (r == pid) {
      done = true;
      if (terminated)
        code = termCode;
      else if (WIFEXITED(status))
        code = static_cast<DWORD>(WEXITSTATUS(status));
      else if (WIFSIGNALED(status))
        code = 128u + static_cast<DWORD>(WTERMSIG(status));
    } else if (r < 0 && errno == ECHILD) {
      // ECHILD means some other waitpid took the child, so the state counts as ended with code 0.
      done = true;  // reaped elsewhere; the code is lost
    }
    return done;
  }

  pid_t pid;
  std::mutex m;
  bool done = false;
  bool terminated = false;
  DWORD termCode = 0;
  DWORD code = 0;
};

class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(std::shared_ptr<ProcState> s) : state(std::move(s)) {}

  DWORD Wait(DWORD ms) override {
    using Clock = std::chrono::steady_clock;
    // The deadline matters only for finite waits; a 0 ms wait polls once and then times out.
    auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
    auto step = std::chrono::milliseconds(1);
    for (;;) {
      if (state->Poll()) return WAIT_OBJECT_0;
      if (ms == INFINITE) {
        // Block until the child ends without reaping it, so that other
        // waiters on the same process see the end too.
        siginfo_t info;
        // WNOWAIT leaves the child reapable, so the next loop's Poll takes the status; EINTR
        // retries, and any other failure, such as ECHILD, ends the wait after a last Poll.
        if (waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR) {
          state->Poll();
          return WAIT_OBJECT_0;
        }
        continue;
      }
      auto now = Clock::now();
      if (now >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
      // Sleeps grow 1, 2, 4, 8, 16, then stay at 20 ms, never past the deadline.
      step = std::min(step * 2, std::chrono::milliseconds(20));
    }
  }

  std::shared_ptr<ProcState> state;
};

// Null for handles that are not processes, which every caller turns into ERROR_INVALID_HANDLE.
ProcessObject* AsProcess(HANDLE h) { return dynamic_cast<ProcessObject*>(ToObject(h)); }

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> out;
  // A null or all-blank command line gives an empty vector.
  if (!commandLine) return out;
  const char* p = commandLine;
  while (*p && Blank(*p)) ++p;
  if (!*p) return out;
  std::string prog;
  p = ParseProgram(p, prog);
  out.push_back(prog);
  ParseArgs(p, out);
  return out;
}

}  // namespace corvane

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCSTR curDir, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION info) {
  using namespace corvane;
  bool haveApp = application && *application;
  bool haveCmd = commandLine && *commandLine;
  if (!haveApp && !haveCmd) return Fail(ERROR_INVALID_PARAMETER);
  // Recorded before any lookup, so starts that then fail still appear in the file.
  Record(haveCmd ? commandLine : application);

  std::string host;
  std::string firstTry;  // the first candidate, for the error code
  std::vector<std::string> args;
  if (haveApp) {
    firstTry = application;
    host = FindProgram(application);
    if (haveCmd) {
      std::string ignored;
      // The command line's first token is dropped; the child's argv[0] is the found host path
      // instead.
      ParseArgs(ParseProgram(commandLine, ignored), args);
    }
  } else {
    const char* p = commandLine;
    while (*p && Blank(*p)) ++p;
    if (*p == '"') {
      std::string prog;
      const char* rest = ParseProgram(p, prog);
      firstTry = prog;
      host = FindProgram(prog);
      ParseArgs(rest, args);
    } else {
      // Unquoted: the shortest blank-separated prefix that names a file.
      const char* end = p;
      // For C:\Program Files\QK\x.exe /a this tries C:\Program, then C:\Program Files\QK\x.exe,
      // keeping the blanks between words as written; the arguments start after the first match.
      for (;;) {
        while (*end && !Blank(*end)) ++end;
        std::string candidate(p, end);
        if (firstTry.empty()) firstTry = candidate;
        host = FindProgram(candidate);
        if (!host.empty() || !*end) break;
        while (*end && Blank(*end)) ++end;
        // Trailing blanks alone end the search without a match.
        if (!*end) break;
      }
      if (!host.empty()) ParseArgs(end, args);
    }
  }
  if (host.empty()) {
    std::string mapped = MapPath(firstTry);
    // The first candidate's folder decides the code: with C:\QK present, C:\QK\none.exe gives
    // ERROR_FILE_NOT_FOUND, and a missing folder gives ERROR_PATH_NOT_FOUND.
    return Fail(HostIsDir(HostParent(mapped)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  }
  struct stat st;
  // Any one execute bit is enough; the file format itself is left to posix_spawn.
  if (stat(host.c_str(), &st) != 0 || (st.st_mode & 0111) == 0) return Fail(ERROR_BAD_EXE_FORMAT);

  std::string dir;
  if (curDir && *curDir) {
    dir = MapPath(curDir);
    if (!HostIsDir(dir)) return Fail(ERROR_DIRECTORY);
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(host.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  std::vector<char*> envp;
  char** env = environ;
  if (environment) {
    // Copies each NUL-ended entry until the empty one that closes the block.
    for (const char* e = static_cast<const char*>(environment); *e; e += std::strlen(e) + 1) envStrings.push_back(e);
    for (auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    env = envp.data();
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with no blocked signals and SIGPIPE and SIGCHLD at their defaults, whatever
  // this process set for them.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, host.c_str(), &actions, &attr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // posix_spawn reports errno values directly; anything not listed here becomes access denied.
    switch (rc) {
      case ENOENT: return Fail(ERROR_FILE_NOT_FOUND);
      case ENOEXEC: return Fail(ERROR_BAD_EXE_FORMAT);
      case ENOMEM: return Fail(ERROR_NOT_ENOUGH_MEMORY);
      default: return Fail(ERROR_ACCESS_DENIED);
    }
  }
  auto state = std::make_shared<ProcState>(pid);
  if (info) {
    // Both handles share one state, so a wait or exit code through either sees the same end; the
    // thread id is the process id.
    info->hProcess = static_cast<KernelObject*>(new ProcessObject(state));
    info->hThread = static_cast<KernelObject*>(new ProcessObject(state));
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  corvane::ProcessObject* p = corvane::AsProcess(process);
  if (!p || !exitCode) return corvane::Fail(ERROR_INVALID_HANDLE);
  // Poll takes the state's lock itself, so the code is read under a fresh lock only after it
  // reports the end.
  if (!p->state->Poll()) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(p->state->m);
  *exitCode = p->state->code;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  corvane::ProcessObject* p = corvane::AsProcess(process);
  if (!p) return corvane::Fail(ERROR_INVALID_HANDLE);
  // An ended child can no longer be killed, so its real code stays.
  if (p->state->Poll()) return corvane::Fail(ERROR_ACCESS_DENIED);  // already ended, as on Windows
  {
    // terminated is set under the lock before the kill, so the Poll that reaps the killed child
    // reports termCode.
    std::lock_guard<std::mutex> lock(p->state->m);
    p->state->terminated = true;
    p->state->termCode = exitCode;
    kill(p->state->pid, SIGKILL);
  }
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  corvane::ProcessObject* p = corvane::AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(p->state->pid);
}

UINT WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine) return 0;
  std::string cmd(commandLine);
  PROCESS_INFORMATION pi{};
  STARTUPINFOA si{};
  si.cb = sizeof si;
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    DWORD err = GetLastError();
    // Other failures map to 11; success gives 33, with both handles closed without waiting.
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? static_cast<UINT>(err) : 11u;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;
}

BOOL corvane::IsProcessAlive(DWORD pid) {
  // kill() with 0 or a negative pid_t would address process groups.
  if (pid == 0 || pid > static_cast<DWORD>(INT_MAX)) return FALSE;
  // EPERM means the process exists but belongs to someone else, so only ESRCH counts as gone.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}
