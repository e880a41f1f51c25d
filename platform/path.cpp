#include "platform/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace corvane {

std::string MachineRoot() {
  const char* root = std::getenv("CORVANE_ROOT");
  if (root && *root) {
    std::string r(root);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.corvane/machine";
}

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Appends one component to dir, picking an existing entry whose name matches
// without regard to case when the exact spelling is not there.
std::string Resolve(const std::string& dir, const std::string& comp) {
  std::string exact = dir == "/" ? "/" + comp : dir + "/" + comp;
  if (comp == "." || comp == ".." || Exists(exact)) return exact;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return exact;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, comp.c_str()) == 0) {
      // Among several case variants (possible on Linux only) take the
      // smallest name so the pick is stable.
      if (found.empty() || std::string(e->d_name) < found) found = e->d_name;
    }
  }
  closedir(d);
  if (found.empty()) return exact;
  return dir == "/" ? "/" + found : dir + "/" + found;
}

}  // namespace

std::string MapPath(const char* winPath) {
  if (!winPath) return std::string();
  std::string p(winPath);
  std::vector<std::string> comps;
  std::string base;
  size_t i = 0;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    base = MachineRoot() + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    i = 2;
  } else if (!p.empty() && (p[0] == '/' || p[0] == '\\')) {
    base = "/";
  } else {
    base = ".";
  }
  std::string cur;
  for (; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '\\' || p[i] == '/') {
      if (!cur.empty()) comps.push_back(cur);
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  std::string out = base;
  for (const auto& c : comps) out = Resolve(out, c);
  return out;
}

std::string UnmapPath(const std::string& hostPath) {
  std::string root = MachineRoot() + "/drive_";
  if (hostPath.compare(0, root.size(), root) != 0 || hostPath.size() <= root.size()) return hostPath;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath[root.size()])));
  std::string rest = hostPath.substr(root.size() + 1);
  for (auto& ch : rest)
    if (ch == '/') ch = '\\';
  std::string out;
  out += drive;
  out += ':';
  out += rest.empty() ? "\\" : rest;
  return out;
}

}  // namespace corvane
