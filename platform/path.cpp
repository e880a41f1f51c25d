#include "platform/path.h"
#include "platform/path_cache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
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
// files (one file per client) does not rescan it on every miss.
//
// A listing is kept exact by inotify on its folder: every name created,
// deleted or moved in or out arrives as an event with the name, whoever
// made the change, and is applied to the listing. Events are read before
// each lookup, and the kernel queues an event before the system call that
// caused it returns, so any change that happened before the lookup is seen.
// A lost event (queue overflow) drops every listing; a folder that is
// removed or moved away drops its own.
//
// Where no watch can be had (no inotify, watch limit, a file system whose
// other writers raise no events here) a listing is trusted only while the
// folder's times are unchanged and old enough that a change within the same
// clock tick cannot hide behind them.
class ListingCache {
 public:
  // Returns the entry of dir whose name equals comp without regard to case,
  // or "" when there is none.
  // dirStat, when given, is a stat of dir the caller has just taken.
  std::string Find(const std::string& dir, const std::string& comp, const struct stat* dirStat = nullptr) {
    struct stat st;
    if (dirStat) st = *dirStat;
    else if (stat(dir.c_str(), &st) != 0) return std::string();
    if (!S_ISDIR(st.st_mode)) return std::string();
    const std::string key = Lower(comp);
    std::lock_guard<std::mutex> lock(mutex_);
    Drain();
    auto it = cache_.find(dir);
    if (it != cache_.end() && Valid(it->second, st)) return Pick(it->second, key);
    if (it != cache_.end()) Drop(it);
    Listing listing;
    listing.ino = st.st_ino;
    listing.dev = st.st_dev;
    listing.mtime = st.st_mtim;
    listing.ctime = st.st_ctim;
    // Armed before the folder is read: a change racing the read is then
    // also an event, and replaying it on the listing is harmless.
    listing.wd = Arm(dir, st);
    DIR* d = opendir(dir.c_str());
    if (!d) {
      Release(listing.wd, dir);
      return std::string();
    }
    while (dirent* e = readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      Add(listing, n);
    }
    closedir(d);
    std::string found = Pick(listing, key);
    if (listing.wd >= 0 || Settled(st)) {
      if (cache_.size() >= kMaxListings) DropAll();
      cache_.emplace(dir, std::move(listing));
    }
    return found;
  }

  void SetWatches(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    DropAll();
    watches_ = on;
  }

 private:
  struct Listing {
    ino_t ino = 0;
    dev_t dev = 0;
    int wd = -1;  // -1: unwatched, checked by the folder's times
    timespec mtime{};
    timespec ctime{};
    // Folded name -> the spellings present (case variants can coexist on
    // Linux).
    std::unordered_map<std::string, std::vector<std::string>> names;
  };

  static constexpr size_t kMaxListings = 512;

  static void Add(Listing& l, const std::string& name) {
    auto& v = l.names[Lower(name)];
    if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
  }
  static void Remove(Listing& l, const std::string& name) {
    auto it = l.names.find(Lower(name));
    if (it == l.names.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), name), v.end());
    if (v.empty()) l.names.erase(it);
  }
  // Among several case variants the smallest name, so the pick is stable.
  static std::string Pick(const Listing& l, const std::string& key) {
    auto it = l.names.find(key);
    if (it == l.names.end()) return std::string();
    return *std::min_element(it->second.begin(), it->second.end());
  }

  static bool Eq(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  // The same folder still sits at this path (a folder above may have been
  // renamed and another put in its place) and nothing unseen changed it.
  static bool Valid(const Listing& l, const struct stat& st) {
    if (l.ino != st.st_ino || l.dev != st.st_dev) return false;
    return l.wd >= 0 || (Eq(l.mtime, st.st_mtim) && Eq(l.ctime, st.st_ctim));
  }
  // File system clocks are coarse: a folder changed within the last two
  // seconds may change again without its time moving.
  static bool Settled(const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec > 2 && now.tv_sec - st.st_ctim.tv_sec > 2;
  }

  // Watch descriptor for dir, or -1 when its listing must be checked by
  // times instead.
  int Arm(const std::string& dir, const struct stat& st) {
    if (!watches_ || path_detail::RemoteFileSystem(dir)) return -1;
    if (fd_ < 0) {
      if (noInotify_) return -1;
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd_ < 0) {
        noInotify_ = true;
        return -1;
      }
    }
    if (byWd_.size() >= watchLimit_) return -1;
    int wd = inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) return -1;
    // The watch must be on the folder that was stat'ed, not one renamed in
    // between.
    struct stat now;
    if (stat(dir.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
      auto& keys = byWd_[wd];
      if (keys.empty()) {
        inotify_rm_watch(fd_, wd);
        byWd_.erase(wd);
      }
      return -1;
    }
    byWd_[wd].push_back(dir);  // two paths may name one folder (a link)
    return wd;
  }

  void Release(int wd, const std::string& dir) {
    if (wd < 0) return;
    auto it = byWd_.find(wd);
    if (it == byWd_.end()) return;
    auto& keys = it->second;
    keys.erase(std::remove(keys.begin(), keys.end(), dir), keys.end());
    if (keys.empty()) {
      inotify_rm_watch(fd_, wd);
      byWd_.erase(it);
    }
  }

  void Drop(std::unordered_map<std::string, Listing>::iterator it) {
    Release(it->second.wd, it->first);
    cache_.erase(it);
  }

  void DropAll() {
    cache_.clear();
    byWd_.clear();
    if (fd_ >= 0) close(fd_);  // drops every watch and any queued event
    fd_ = -1;
  }

  void Drain() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buf[16384];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // EAGAIN: nothing pending
      // Room left for one more event: the queue was empty when read.
      const bool emptied = static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf;
      for (ssize_t off = 0; off < n;) {
        auto* ev = reinterpret_cast<inotify_event*>(buf + off);
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        if (ev->mask & IN_Q_OVERFLOW) {
          DropAll();
          return;
        }
        Apply(ev->wd, ev->mask, ev->len ? ev->name : nullptr);
      }
      if (emptied) return;
    }
  }

  void Apply(int wd, uint32_t mask, const char* name) {
    auto it = byWd_.find(wd);
    if (it == byWd_.end()) return;
    if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      // The folder is gone or elsewhere: forget it; the next look lists
      // whatever the path names then.
      std::vector<std::string> keys = std::move(it->second);
      byWd_.erase(it);
      if (!(mask & IN_IGNORED)) inotify_rm_watch(fd_, wd);
      for (const auto& k : keys) cache_.erase(k);
      return;
    }
    if (!name) return;
    for (const auto& k : it->second) {
      auto c = cache_.find(k);
      if (c == cache_.end()) continue;
      if (mask & (IN_CREATE | IN_MOVED_TO)) Add(c->second, name);
      else if (mask & (IN_DELETE | IN_MOVED_FROM)) Remove(c->second, name);
    }
  }

  static constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> cache_;
  std::unordered_map<int, std::vector<std::string>> byWd_;  // watch -> cached paths
  int fd_ = -1;
  bool noInotify_ = false;
  bool watches_ = true;
  size_t watchLimit_ = kMaxListings;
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
// dirStat, when given, is a stat of dir just taken.
std::string Resolve(const std::string& dir, const std::string& comp, bool* missing,
                    const struct stat* dirStat = nullptr) {
  std::string exact = Join(dir, comp);
  if (comp == ".." || Exists(exact)) return exact;
  std::string found = Cache().Find(dir, comp, dirStat);
  if (found.empty()) *missing = true;
  return found.empty() ? exact : Join(dir, found);
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

void path_detail::SetListingWatches(bool on) { Cache().SetWatches(on); }

namespace {

// A Windows path split into its host base and components, "." and ".."
// settled, nothing looked up yet.
struct SplitPath {
  std::string base;
  std::vector<std::string> comps;
};

SplitPath Split(const char* winPath) {
  SplitPath out;
  std::string p(winPath);
  std::string& base = out.base;
  std::vector<std::string>& comps = out.comps;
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
  return out;
}

std::string Joined(const SplitPath& s) {
  std::string out = s.base;
  for (const auto& c : s.comps) out = Join(out, c);
  return out;
}

}  // namespace

std::string SpelledPath(const char* winPath) { return winPath ? Joined(Split(winPath)) : std::string(); }

std::string MapPath(const char* winPath) {
  if (!winPath) return std::string();
  const SplitPath split = Split(winPath);
  const std::string& base = split.base;
  const std::vector<std::string>& comps = split.comps;
  // Most names are spelled as on disk: one look at the whole path settles
  // them, and only a miss walks the folders one by one.
  std::string out = Joined(split);
  if (comps.empty() || Exists(out)) return out;
  // Usually only the name is new: its folder is spelled as on disk, and
  // the walk below would find every folder under its exact name anyway.
  auto prefix = [&](size_t n) {
    std::string d = base;
    for (size_t k = 0; k < n; ++k) d = Join(d, comps[k]);
    return d;
  };
  size_t from = 0;  // comps[0, from) are spelled as on disk
  std::string dir = base;
  struct stat dst;
  bool haveStat = false;
  if (comps.back() != "..") {
    std::string parent = prefix(comps.size() - 1);
    if (stat(parent.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode)) {
      std::string found = Cache().Find(parent, comps.back(), &dst);
      return found.empty() ? out : Join(parent, found);
    }
    // A missing folder (a client that never sent that report): the
    // nearest folder above that is there by its exact name is found
    // bottom-up, so the walk below starts there instead of at the top.
    for (size_t n = comps.size() - 1; n-- > 0;) {
      std::string d = prefix(n);
      if (stat(d.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode)) {
        from = n;
        dir = std::move(d);
        haveStat = true;
        break;
      }
    }
  }
  out = dir;
  bool missing = false;
  for (size_t k = from; k < comps.size(); ++k) {
    const struct stat* known = haveStat && k == from ? &dst : nullptr;
    out = missing ? Join(out, comps[k]) : Resolve(out, comps[k], &missing, known);
  }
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

namespace {

// base itself or something below it.
bool Within(const std::string& path, const std::string& base) {
  if (base == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, base.size(), base) == 0 && (path.size() == base.size() || path[base.size()] == '/');
}

std::string RealPath(const std::string& host) {
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return std::string();
  std::string out(real);
  free(real);
  return out;
}

// Folders already judged, by identity: a write checks its folder with one
// stat. A folder cannot be swapped behind its identity; one put in place of
// a checked folder (or a link to elsewhere) has another and is judged anew.
class RootFence {
 public:
  bool Allows(const std::string& host, bool followsName) {
    const std::string root = MachineRoot();
    if (!Within(host, root) || host == root) return true;
    const std::string folder = HostParent(host);
    struct stat st;
    // No folder: the write fails on its own.
    if (stat(folder.c_str(), &st) != 0) return true;
    const std::string desktop = root + "/drive_c/Users/Public/Desktop";
    if (Within(host, desktop) && IsLink(desktop)) return ThroughDesktop(host, desktop, followsName);
    if (!FolderInside(root, folder, st)) return false;
    if (!followsName || !IsLink(host)) return true;
    const std::string real = RealPath(host);
    return !real.empty() && Within(real, RealRoot(root));
  }

 private:
  struct Id {
    dev_t dev;
    ino_t ino;
    bool operator==(const Id& o) const { return dev == o.dev && ino == o.ino; }
  };
  struct IdHash {
    size_t operator()(const Id& id) const { return std::hash<uint64_t>()(uint64_t(id.dev) * 0x9E3779B97F4A7C15ull ^ id.ino); }
  };

  static bool IsLink(const std::string& host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  // The export desktop leads where the platform pointed it.
  static bool ThroughDesktop(const std::string& host, const std::string& desktop, bool followsName) {
    const std::string base = RealPath(desktop);
    const std::string real = followsName && IsLink(host) ? RealPath(host) : RealPath(HostParent(host));
    return !base.empty() && !real.empty() && Within(real, base);
  }

  std::string RealRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(mu_);
    Reset(root);
    return realRoot_;
  }

  bool FolderInside(const std::string& root, const std::string& folder, const struct stat& st) {
    const Id id{st.st_dev, st.st_ino};
    {
      std::lock_guard<std::mutex> lock(mu_);
      Reset(root);
      auto it = judged_.find(id);
      if (it != judged_.end()) return it->second;
    }
    const std::string real = RealPath(folder);
    std::lock_guard<std::mutex> lock(mu_);
    Reset(root);
    const bool inside = !real.empty() && !realRoot_.empty() && Within(real, realRoot_);
    if (real.empty()) return false;
    if (judged_.size() >= kMaxFolders) judged_.clear();
    judged_.emplace(id, inside);
    return inside;
  }

  // A new machine root (tests switch it) forgets every verdict.
  void Reset(const std::string& root) {
    if (root == root_) return;
    root_ = root;
    realRoot_ = RealPath(root);
    judged_.clear();
  }

  static constexpr size_t kMaxFolders = 4096;
  std::mutex mu_;
  std::string root_, realRoot_;
  std::unordered_map<Id, bool, IdHash> judged_;
};

RootFence& Fence() {
  static RootFence* fence = new RootFence;  // outlives static destructors
  return *fence;
}

}  // namespace

bool WriteStaysInRoot(const std::string& hostPath, bool followsName) {
  if (Fence().Allows(hostPath, followsName)) return true;
  std::fprintf(stderr, "write refused: %s leads out of the machine root\n", hostPath.c_str());
  errno = EACCES;
  return false;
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

bool MakeHostDirs(const std::string& hostPath) {
  for (size_t i = 1; i <= hostPath.size(); ++i) {
    if (i != hostPath.size() && hostPath[i] != '/') continue;
    const std::string dir = hostPath.substr(0, i);
    if (HostIsDir(dir)) continue;
    if (!WriteStaysInRoot(dir, false)) return false;
    mkdir(dir.c_str(), 0755);
  }
  return true;
}

}  // namespace corvane

namespace corvane::path_detail {

bool RemoteFileSystem(const std::string& path) {
  struct statfs fs;
  if (statfs(path.c_str(), &fs) != 0) return true;
  static const unsigned long kRemote[] = {
      0x6969,      // nfs
      0x517B,      // smb
      0xFF534D42,  // cifs
      0xFE534D42,  // smb2
      0x65735546,  // fuse
      0x01021997,  // 9p
      0x73757245,  // coda
      0x5346414F,  // afs
      0x00C36400,  // ceph
  };
  const unsigned long type = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote);
}

}  // namespace corvane::path_detail
