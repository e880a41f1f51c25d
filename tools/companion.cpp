// corvane-companion: stands in for every companion program of the product
// (backup and support tools, updates viewer, traffic monitor, port scanner,
// policy editor and viewer, inventory tool, remote viewer, and the ping and
// Notepad of the system folder). A machine root holds a launcher script
// under each of their names that runs this program with the script's path
// as its argv[0]; see tests/support/companion.h.
//
// Each start appends one line to "C:\QK\companions.log" of its machine root:
// its file name, its folder (a Windows path) and each argument as received,
// separated by tabs. Bytes below 0x20, '%' and 0x7F are written as %XX, so
// blanks and quotes stand as they are and a field never holds a tab or a line
// end. A start with no arguments has two fields; an empty argument is an
// empty field.
//
// What it does next comes from the control file beside it ("<its file
// name>.control", lines "key=value") or, for keys the file does not set,
// from the environment (CORVANE_COMPANION_<KEY>, upper case):
//   sleep=MS      wait that long before ending
//   result=PATH   write this file (Windows path; "{1}" stands for the first
//                 argument) under a temporary name, then rename it; the
//                 port scanner check445_KDS.EXE writes
//                 "C:\ProgramData\Halvorn\CHECK445\CHECK445_{1}.CSV" by default
//   text=LINE     a line of the result file (repeatable, "{1}" as above);
//                 without any, the result is a scanner list: a header and
//                 `rows` machines (default 3) of the scanned prefix, only
//                 when that is a loopback prefix 127.x.y
//   rows=N
//   linger=MS     wait that long after writing the result file (a scanner
//                 that has written its list but not yet ended)
//   exit=CODE     the exit code (default 0)
//   probe=PORT    the port scanner probes TCP PORT on prefix.1 to .254 (8
//                 threads, 50 ms per connection, at most 5 s in all) and
//                 lists each address that accepts: "ip,host,," with the
//                 host name from the root's hosts file, else empty. It
//                 refuses (exit 2, no file) a prefix outside 127/8.
// The log line is written first, then the wait, then the result file, then
// the linger.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/path.h"
#include "platform/timeutil.h"

namespace {

std::string SelfPath(const char* argv0) {
  if (argv0 && std::strchr(argv0, '/')) return argv0;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return argv0 ? argv0 : "";
  return std::string(buf, static_cast<size_t>(n));
}

// The machine root a host path lies in: what comes before its "/drive_x/".
std::string RootOf(const std::string& host) {
  for (size_t at = host.rfind("/drive_"); at != std::string::npos && at > 0;
       at = host.rfind("/drive_", at - 1)) {
    if (host.size() > at + 8 && std::isalpha(static_cast<unsigned char>(host[at + 7])) && host[at + 8] == '/')
      return host.substr(0, at);
  }
  return std::string();
}

std::string Encode(const std::string& field) {
  std::string out;
  for (unsigned char c : field) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool AppendLine(const std::string& host, const std::string& line) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write: lines of programs started side by side never interleave.
  ssize_t n = write(fd, line.data(), line.size());
  close(fd);
  return n == static_cast<ssize_t>(line.size());
}

using Control = std::multimap<std::string, std::string>;

Control ReadControl(const std::string& host) {
  Control c;
  std::ifstream in(host);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    c.emplace(key, line.substr(eq + 1));
  }
  return c;
}

// A key of the control file, else of the environment.
bool Get(const Control& c, const char* key, std::string* value) {
  auto it = c.find(key);
  if (it != c.end()) {
    *value = it->second;
    return true;
  }
  std::string env = "CORVANE_COMPANION_";
  for (const char* k = key; *k; ++k) env += static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
  const char* v = std::getenv(env.c_str());
  if (!v) return false;
  *value = v;
  return true;
}

std::string Substitute(std::string text, const std::string& arg1) {
  for (size_t at = text.find("{1}"); at != std::string::npos; at = text.find("{1}", at + arg1.size()))
    text.replace(at, 3, arg1);
  return text;
}

bool IsLoopbackPrefix(const std::string& prefix) {
  int a, b, c;
  char extra;
  return std::sscanf(prefix.c_str(), "%d.%d.%d%c", &a, &b, &c, &extra) == 3 && a == 127 && b >= 0 && b <= 255 &&
         c >= 0 && c <= 255;
}

std::string ScannerList(const std::string& prefix, int rows) {
  std::string text = "IP Address,Host Name,OS Name,MAC ID\r\n";
  if (!IsLoopbackPrefix(prefix)) return text;
  for (int i = 1; i <= rows && i <= 254; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%s.%d,SCANPC-%03d,Windows 10 Pro,00-1A-2B-3C-4D-%02X\r\n", prefix.c_str(), i, i,
                  i);
    text += line;
  }
  return text;
}

bool WriteResult(const std::string& winPath, const std::string& text) {
  const std::string host = corvane::MapPath(winPath);
  corvane::MakeHostDirs(corvane::HostParent(host));
  const std::string temp = host + ".part" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  if (std::rename(temp.c_str(), host.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Whether address:port accepts a TCP connection within timeoutMs.
bool PortOpen(const std::string& address, int port, int timeoutMs) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  bool open = false;
  if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      open = true;
    } else if (errno == EINPROGRESS) {
      pollfd p = {fd, POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof error;
      open = ::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  ::close(fd);
  return open;
}

// The first name the root's hosts file gives address, or empty.
std::string HostsName(const std::string& address) {
  std::ifstream in(corvane::MapPath("C:\\Windows\\System32\\drivers\\etc\\hosts"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string a, name;
    if (words >> a >> name && a == address) return name;
  }
  return std::string();
}

// The port scanner's probe of prefix.1 to .254: the result file's text.
std::string ProbeList(const std::string& prefix, int port) {
  constexpr int kThreads = 8, kTimeoutMs = 50;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
  std::vector<char> open(255, 0);
  std::atomic<int> next{1};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int host = next++; host <= 254 && std::chrono::steady_clock::now() < deadline; host = next++)
        open[static_cast<size_t>(host)] = PortOpen(prefix + "." + std::to_string(host), port, kTimeoutMs);
    });
  for (auto& t : threads) t.join();
  std::string text = "IP Address,Host Name,OS Name,MAC ID\r\n";
  for (int host = 1; host <= 254; ++host) {
    if (!open[static_cast<size_t>(host)]) continue;
    const std::string address = prefix + "." + std::to_string(host);
    text += address + "," + HostsName(address) + ",,\r\n";
  }
  return text;
}

bool IsScanner(const std::string& name) { return strcasecmp(name.c_str(), "check445_KDS.EXE") == 0; }

}  // namespace

int main(int argc, char** argv) {
  const std::string self = SelfPath(argc > 0 ? argv[0] : nullptr);
  const std::string root = RootOf(self);
  if (!root.empty()) setenv("CORVANE_ROOT", root.c_str(), 1);
  const std::string winSelf = corvane::UnmapPath(self);
  const size_t cut = winSelf.find_last_of("\\/");
  const std::string name = cut == std::string::npos ? winSelf : winSelf.substr(cut + 1);
  const std::string folder = cut == std::string::npos ? std::string() : winSelf.substr(0, cut);

  std::string line = Encode(name) + "\t" + Encode(folder);
  for (int i = 1; i < argc; ++i) line += "\t" + Encode(argv[i]);
  line += "\n";
  if (!AppendLine(corvane::MapPath("C:\\QK\\companions.log"), line))
    std::fprintf(stderr, "%s: cannot append to C:\\QK\\companions.log: %s\n", name.c_str(), std::strerror(errno));

  const Control control = ReadControl(corvane::MapPath(winSelf + ".control"));
  const std::string arg1 = argc > 1 ? argv[1] : "";
  std::string value;
  if (Get(control, "sleep", &value)) Sleep(static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10)));

  std::string result;
  if (!Get(control, "result", &result) && IsScanner(name))
    result = "C:\\ProgramData\\Halvorn\\CHECK445\\CHECK445_{1}.CSV";
  if (!result.empty() && result.find("{1}") != std::string::npos && arg1.find_first_of("\\/:") != std::string::npos) {
    // An argument never turns into a path of its own.
    std::fprintf(stderr, "%s: refused to name a file after %s\n", name.c_str(), arg1.c_str());
    return 1;
  }
  if (!result.empty()) {
    std::string text;
    auto lines = control.equal_range("text");
    if (lines.first != lines.second) {
      for (auto it = lines.first; it != lines.second; ++it) text += Substitute(it->second, arg1) + "\r\n";
    } else if (Get(control, "text", &value)) {
      text = Substitute(value, arg1) + "\r\n";
    } else if (IsScanner(name) && Get(control, "probe", &value)) {
      // Only the machine's own loopback net is ever probed.
      if (!IsLoopbackPrefix(arg1)) {
        std::fprintf(stderr, "%s: refused to probe %s\n", name.c_str(), arg1.c_str());
        return 2;
      }
      const int port = std::atoi(value.c_str());
      if (port < 1 || port > 65535) {
        std::fprintf(stderr, "%s: no port to probe: %s\n", name.c_str(), value.c_str());
        return 2;
      }
      text = ProbeList(arg1, port);
    } else {
      int rows = Get(control, "rows", &value) ? std::atoi(value.c_str()) : 3;
      text = ScannerList(arg1, rows);
    }
    if (!WriteResult(Substitute(result, arg1), text)) {
      std::fprintf(stderr, "%s: cannot write %s\n", name.c_str(), result.c_str());
      return 1;
    }
  }
  if (Get(control, "linger", &value)) Sleep(static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10)));
  return Get(control, "exit", &value) ? std::atoi(value.c_str()) : 0;
}
