/*
 * Implements the shell hand-offs. ShellExecuteA does one of three things: it appends the request
 * to a record file, starts an executable through CreateProcessA, or hands URLs and other paths to
 * xdg-open in a detached session. SHGetSpecialFolderPathA maps a fixed set of CSIDL values to
 * Windows paths and makes their host folders exist. For the desktop, PrepareDesktop links the
 * public desktop folder to the folder HostDesktop finds, under a mutex shared by all threads.
 * Under CORVANE_TEST nothing is started and the desktop becomes a plain folder.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/path.h"
#include "platform/process.h"

extern char** environ;

namespace {

// Any value other than empty or "0" turns testing on, so "1" or "yes" count and "0" does not.
bool Testing() {
  const char* t = std::getenv("CORVANE_TEST");
  return t && *t && std::strcmp(t, "0") != 0;
}

bool IsUrl(const std::string& s) {
  return s.find("://") != std::string::npos || s.compare(0, 7, "mailto:") == 0;
}

// Starts a program detached from us: its own session, reaped when it ends.
bool SpawnDetached(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The empty signal mask and the new session keep the child from inheriting our blocked signals
  // and detach it from our controlling terminal. Its stdin comes from /dev/null so it cannot read
  // our input.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // A detached thread waits on the pid so the ended child does not stay a zombie. The thread
  // outlives this call.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

// The host user's desktop folder: XDG_DESKTOP_DIR, else the user-dirs file,
// else $HOME/Desktop.
std::string HostDesktop() {
  const char* xdg = std::getenv("XDG_DESKTOP_DIR");
  if (xdg && *xdg) return xdg;
  const char* h = std::getenv("HOME");
  std::string home = h && *h ? h : "/tmp";
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string dirs = (cfg && *cfg ? std::string(cfg) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    // Takes lines like XDG_DESKTOP_DIR="$HOME/Desk". The 17-character prefix is dropped, the text
    // is cut at the closing quote and $HOME is replaced, so HOME=/home/u gives /home/u/Desk.
    // Relative results are skipped and the search goes on.
    if (line.compare(0, 17, "XDG_DESKTOP_DIR=\"") != 0) continue;
    std::string v = line.substr(17);
    size_t q = v.find('"');
    if (q != std::string::npos) v.resize(q);
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return home + "/Desktop";
}

bool PrepareDesktop(const std::string& host) {
  // Serialises callers so two threads cannot both find the path missing and race to create it.
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  struct stat st;
  // lstat makes an existing link count as prepared even when it dangles, so it is never replaced.
  if (lstat(host.c_str(), &st) == 0) return true;
  size_t slash = host.find_last_of('/');
  // Parent folders come first, and nothing is made at host unless corvane::WriteStaysInRoot
  // accepts it.
  if (!corvane::MakeHostDirs(host.substr(0, slash)) || !corvane::WriteStaysInRoot(host, false)) return false;
  if (Testing()) {
    mkdir(host.c_str(), 0755);
    return true;
  }
  std::string target = HostDesktop();
  corvane::MakeHostDirs(target);
  // If the link cannot be made, a plain folder takes its place so the desktop still exists.
  if (symlink(target.c_str(), host.c_str()) != 0) mkdir(host.c_str(), 0755);
  return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  auto ok = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  // Failures come back as small HINSTANCE codes and are also set as the last error.
  auto err = [](intptr_t code) {
    SetLastError(static_cast<DWORD>(code));
    return reinterpret_cast<HINSTANCE>(code);
  };
  if (!file || !*file) return err(SE_ERR_FNF);
  const char* record = std::getenv("CORVANE_RECORD_SHELL");
  if (record && *record) {
    // Record mode writes one line with empty fields for a null verb or null parameters, such as
    // "open|C:\x.txt|". Write errors are ignored and success is returned.
    std::string line = std::string(verb ? verb : "") + "|" + file + "|" + (parameters ? parameters : "") + "\n";
    int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ssize_t ignored = write(fd, line.data(), line.size());
      (void)ignored;
      close(fd);
    }
    return ok;
  }
  std::string target(file);
  std::vector<std::string> args;
  if (IsUrl(target)) {
    args = {"xdg-open", target};
  } else {
    std::string host = corvane::MapPath(file);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
      size_t slash = host.find_last_of('/');
      struct stat pst;
      // For a missing target, the parent decides the code: an existing parent gives SE_ERR_FNF,
      // otherwise SE_ERR_PNF. A slash at index 0 checks "/" itself.
      bool parent = slash != std::string::npos && stat(host.substr(0, slash ? slash : 1).c_str(), &pst) == 0;
      return err(parent ? SE_ERR_FNF : SE_ERR_PNF);
    }
    // Runs only a regular file with some execute bit, and only with no verb or "open". Any other
    // verb, such as "edit", goes to xdg-open.
    bool run = S_ISREG(st.st_mode) && (st.st_mode & 0111) && (!verb || !*verb || std::strcmp(verb, "open") == 0);
    if (run) {
      // A program: start it with its parameters, like the shell would.
      std::string cmd = "\"" + target + "\"";
      if (parameters && *parameters) cmd += std::string(" ") + parameters;
      if (Testing()) return ok;
      PROCESS_INFORMATION pi{};
      STARTUPINFOA si{};
      si.cb = sizeof si;
      if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &si, &pi))
        return err(SE_ERR_FNF);
      // Both handles are closed at once because nothing waits on the child.
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      return ok;
    }
    // Other files go to xdg-open by their host path; URLs go by the text as given.
    args = {"xdg-open", host};
  }
  if (Testing()) return ok;
  if (!SpawnDetached(args)) return err(SE_ERR_NOASSOC);
  return ok;
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR buffer, int csidl, BOOL create) {
  const char* win = nullptr;
  bool desktop = false;
  // Only the low byte selects the folder, so any higher bits in csidl do not change the result.
  switch (csidl & 0xFF) {
    case CSIDL_COMMON_APPDATA: win = "C:\\ProgramData"; break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      win = "C:\\Users\\Public\\Desktop";
      desktop = true;
      break;
    case CSIDL_APPDATA: win = "C:\\Users\\Public\\AppData\\Roaming"; break;
    case CSIDL_WINDOWS: win = "C:\\Windows"; break;
    case CSIDL_SYSTEM: win = "C:\\Windows\\system32"; break;
    case CSIDL_PROGRAM_FILES: win = "C:\\Program Files"; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = corvane::MapPath(win);
  // The desktop is where exports land: it must exist whether asked or not.
  const bool made = desktop ? PrepareDesktop(host) : !create || corvane::MakeHostDirs(host);
  if (!made) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // buffer receives the Windows path, not the host path, cut to MAX_PATH - 1 characters and always
  // NUL-terminated.
  std::strncpy(buffer, win, MAX_PATH - 1);
  buffer[MAX_PATH - 1] = 0;
  return TRUE;
}
