#include "platform/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unordered_map>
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

std::string Lower(const std::string& s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Case-folded listings of folders, so that a lookup in a folder of many
// files (one file per client) does not rescan it on every miss. A listing is
// trusted only while the folder's change time is unchanged and old enough
// that a change within the same clock tick cannot hide behind it.
class ListingCache {
 public:
  // Returns the entry of dir whose name equals comp without regard to case,
  // or "" when there is none.
  std::string Find(const std::string& dir, const std::string& comp) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
    const std::string key = Lower(comp);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(dir);
    if (it != cache_.end() && Same(it->second, st)) {
      auto hit = it->second.names.find(key);
      return hit == it->second.names.end() ? std::string() : hit->second;
    }
    Listing listing;
    listing.ino = st.st_ino;
    listing.dev = st.st_dev;
    listing.mtime = st.st_mtim;
    listing.ctime = st.st_ctim;
    DIR* d = opendir(dir.c_str());
    if (!d) return std::string();
    while (dirent* e = readdir(d)) {
      std::string name(e->d_name);
      if (name == "." || name == "..") continue;
      // Among several case variants (possible on Linux only) keep the
      // smallest name so the pick is stable.
      auto& slot = listing.names[Lower(name)];
      if (slot.empty() || name < slot) slot = name;
    }
    closedir(d);
    auto hit = listing.names.find(key);
    std::string found = hit == listing.names.end() ? std::string() : hit->second;
    if (Settled(st)) {
      if (cache_.size() > 256) cache_.clear();
      cache_[dir] = std::move(listing);
    } else if (it != cache_.end()) {
      cache_.erase(it);
    }
    return found;
  }

 private:
  struct Listing {
    ino_t ino = 0;
    dev_t dev = 0;
    timespec mtime{};
    timespec ctime{};
    std::unordered_map<std::string, std::string> names;
  };

  static bool Eq(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  static bool Same(const Listing& l, const struct stat& st) {
    return l.ino == st.st_ino && l.dev == st.st_dev && Eq(l.mtime, st.st_mtim) && Eq(l.ctime, st.st_ctim);
  }
  // File system clocks are coarse: a folder changed within the last two
  // seconds may change again without its time moving.
  static bool Settled(const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec > 2 && now.tv_sec - st.st_ctim.tv_sec > 2;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> cache_;
};

ListingCache& Cache() {
  static ListingCache* cache = new ListingCache;  // outlives static destructors
  return *cache;
}

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Appends one component to dir, picking an existing entry whose name matches
// without regard to case when the exact spelling is not there. *missing is
// set when neither is there: nothing below it can exist either.
std::string Resolve(const std::string& dir, const std::string& comp, bool* missing) {
  std::string exact = Join(dir, comp);
  if (comp == ".." || Exists(exact)) return exact;
  std::string found = Cache().Find(dir, comp);
  if (found.empty()) *missing = true;
  return found.empty() ? exact : Join(dir, found);
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string MapPath(const char* winPath) {
  if (!winPath) return std::string();
  std::string p(winPath);
  std::string base;
  size_t i = 0;
  // Folders above which ".." does not climb: a drive root and "/" as on
  // Windows; a relative path keeps leading "..".
  bool rooted = true;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    base = MachineRoot() + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    i = 2;
  } else if (!p.empty() && IsSep(p[0])) {
    base = "/";
  } else {
    base = ".";
    rooted = false;
  }
  std::vector<std::string> comps;
  std::string cur;
  for (; i <= p.size(); ++i) {
    if (i == p.size() || IsSep(p[i])) {
      if (cur.empty() || cur == ".") {
        // repeated separators and "." name nothing
      } else if (cur == "..") {
        if (!comps.empty() && comps.back() != "..")
          comps.pop_back();
        else if (!rooted)
          comps.push_back(cur);
      } else {
        comps.push_back(cur);
      }
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  // Most names are spelled as on disk: one look at the whole path settles
  // them, and only a miss walks the folders one by one.
  std::string out = base;
  for (const auto& c : comps) out = Join(out, c);
  if (comps.empty() || Exists(out)) return out;
  out = base;
  bool missing = false;
  for (const auto& c : comps) out = missing ? Join(out, c) : Resolve(out, c, &missing);
  return out;
}

std::string UnmapPath(const std::string& hostPath) {
  std::string root = MachineRoot() + "/drive_";
  if (hostPath.compare(0, root.size(), root) != 0 || hostPath.size() <= root.size()) return hostPath;
  // "drive_c" must be followed by a separator or nothing ("drive_cx" is
  // some other folder).
  if (hostPath.size() > root.size() + 1 && hostPath[root.size() + 1] != '/') return hostPath;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath[root.size()])));
  if (!std::isalpha(static_cast<unsigned char>(drive))) return hostPath;
  std::string rest = hostPath.substr(root.size() + 1);
  std::string out;
  out += drive;
  out += ':';
  bool lastSep = false;
  for (char ch : rest) {
    bool sep = ch == '/';
    if (sep && lastSep) continue;
    out += sep ? '\\' : ch;
    lastSep = sep;
  }
  if (out.size() == 2) out += '\\';
  return out;
}

std::string HostParent(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool HostIsDir(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeHostDirs(const std::string& hostPath) {
  for (size_t i = 1; i <= hostPath.size(); ++i)
    if (i == hostPath.size() || hostPath[i] == '/') mkdir(hostPath.substr(0, i).c_str(), 0755);
}

}  // namespace corvane
