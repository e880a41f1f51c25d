#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/profile_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path.h"
#include "platform/profile_watch.h"
#include "platform/readcap.h"
#include "platform/testclock.h"

namespace corvane::profile_detail {

// ---------------------------------------------------------------- cache

std::atomic<unsigned long> g_parses{0};

FileKey KeyOf(const struct stat& st) {
  FileKey k;
  k.dev = st.st_dev;
  k.ino = st.st_ino;
  k.size = st.st_size;
  k.mode = st.st_mode;
  k.mtim = st.st_mtim;
  k.ctim = st.st_ctim;
  return k;
}

int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

// A file changed again within the timestamp granularity after we read it
// could keep its stat unchanged. Such entries are compared byte for byte
// until their stamp is old enough to trust.
bool IsRacy(const FileKey& k, int64_t loadedNs) {
  int64_t margin = k.mtim.tv_nsec == 0 ? 2000000000LL : 50000000LL;
  return loadedNs - Ns(k.mtim) < margin;
}

// The cache is bounded by bytes, not by count: a large fleet leaves six or
// seven small files per client, and evicting during a fill would turn each
// read into a parse.
constexpr size_t kMaxBytes = size_t(256) << 20;
constexpr size_t kMaxPaths = size_t(1) << 18;
constexpr size_t kMaxDirs = 16384;

std::mutex g_mu;  // cache, path maps and watcher
std::unordered_map<std::string, std::shared_ptr<Entry>> g_cache;
// One bit per hash of every host path stored since the cache was last
// cleared (never unset): a clear bit says the path is not cached without a
// look in a table of tens of thousands, which a first fill would miss in
// for every file it reads.
constexpr size_t kStoredBits = size_t(1) << 20;
std::vector<uint64_t> g_stored;

size_t StoredBit(std::string_view host) { return std::hash<std::string_view>()(host) & (kStoredBits - 1); }

// A first fill stores tens of thousands of names: the tables start at a
// size that spares them most growths (each moves every node once more).
template <class Map>
void ReserveLocked(Map& m) {
  constexpr size_t kFirstNames = size_t(1) << 16;
  if (m.bucket_count() < kFirstNames) m.reserve(kFirstNames);
}

bool MaybeCachedLocked(const std::string& host) {
  if (g_stored.empty()) return false;
  const size_t b = StoredBit(host);
  return (g_stored[b / 64] >> (b % 64)) & 1;
}
Entry* g_newest = nullptr;
Entry* g_oldest = nullptr;
size_t g_bytes = 0;
FolderWatcher g_watch;

void Unlink(Entry& e) {
  (e.newer ? e.newer->older : g_newest) = e.older;
  (e.older ? e.older->newer : g_oldest) = e.newer;
  e.newer = e.older = nullptr;
}

void PushNewest(Entry& e) {
  e.older = g_newest;
  e.newer = nullptr;
  (g_newest ? g_newest->newer : g_oldest) = &e;
  g_newest = &e;
}

void DropRawLocked(Entry& e) {
  if (!e.raw) return;
  g_bytes -= e.raw->capacity();
  e.bytes -= e.raw->capacity();
  e.raw.reset();
}

void Touch(Entry& e) {
  if (g_newest == &e) return;
  Unlink(e);
  PushNewest(e);
}

std::unordered_map<std::string, PathSlot, ExactHash, std::equal_to<>> g_paths;
std::string g_pathsRoot;
// Bumped whenever g_paths is cleared: a slot pointer taken under an earlier
// value may be gone (nothing else removes slots, and a rehash moves none).
uint64_t g_pathsEpoch = 0;

void ClearPathsLocked() {
  g_paths.clear();
  ++g_pathsEpoch;
}

// The caller's folder text ("C:\Data\TQSTATUS") -> its host folder, so a
// file first seen in a known folder costs no walk of the folders above it.
// Trusted while the watch on the folder lives (a rename or removal of it
// or of any folder above kills it) and, where a name was matched without
// regard to case, while the folder holding that name saw no change (a name
// of the exact spelling may have appeared there).
struct DirSlot {
  std::string host;
  const WatchedFolder* folder = nullptr;
  uint64_t since = 0;
  std::vector<const WatchedFolder*> guards;
};
std::unordered_map<std::string, DirSlot, ExactHash, std::equal_to<>> g_dirs;

bool DirValid(const DirSlot& d) {
  if (!d.folder->live) return false;
  for (const WatchedFolder* g : d.guards)
    if (!g->live || g->lastEvent > d.since) return false;
  return true;
}

std::mutex g_writeMu;  // one read-modify-write at a time in this process

void Forget(Entry& e) {
  e.alive = false;
  e.prof.reset();
  e.raw.reset();
}

void DropLocked(const std::string& host) {
  auto it = g_cache.find(host);
  if (it == g_cache.end()) return;
  g_bytes -= it->second->bytes;
  Unlink(*it->second);
  Forget(*it->second);
  g_cache.erase(it);
}

void EvictLocked() {
  while (g_oldest && g_bytes > kMaxBytes) {
    const std::string host = *g_oldest->host;
    DropLocked(host);
  }
}

void ClearLocked() {
  for (auto& [host, e] : g_cache) Forget(*e);
  g_cache.clear();
  std::vector<uint64_t>().swap(g_stored);
  g_newest = g_oldest = nullptr;
  g_bytes = 0;
  ClearPathsLocked();
  g_dirs.clear();
  g_watch.Reset();
}

// Applies pending change events; lost events drop everything.
void DrainLocked() {
  if (!g_watch.Drain()) ClearLocked();
}

bool Quiet(const Entry& e) { return e.alive && FolderWatcher::Quiet(e.folder, e.validSeq); }

std::shared_ptr<Entry> StoreLocked(const std::string& host, const FileKey& key, std::shared_ptr<Profile> prof,
                                   bool racy, std::string raw) {
  auto [it, fresh] = g_cache.try_emplace(host);
  if (fresh) {
    if (g_stored.empty()) {
      g_stored.assign(kStoredBits / 64, 0);
      ReserveLocked(g_cache);
    }
    const size_t b = StoredBit(host);
    g_stored[b / 64] |= uint64_t(1) << (b % 64);
    it->second = std::make_shared<Entry>();
    it->second->host = &it->first;
    PushNewest(*it->second);
  } else {
    Touch(*it->second);
    g_bytes -= it->second->bytes;
  }
  Entry& e = *it->second;
  e.key = key;
  e.prof = std::move(prof);
  e.racy = racy;
  e.raw = racy ? std::make_unique<std::string>(std::move(raw)) : nullptr;
  e.bytes = e.prof->Bytes() + (e.raw ? e.raw->capacity() : 0) + sizeof(Entry) + host.capacity() + 96;
  e.folder = nullptr;
  g_bytes += e.bytes;
  std::shared_ptr<Entry> keep = it->second;
  EvictLocked();
  return keep;
}

std::string WinName(LPCSTR file) {
  if (!file) return "C:\\Windows\\win.ini";
  if (!std::strpbrk(file, "\\/:")) return std::string("C:\\Windows\\") + file;
  return file;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Where the folder part of a Windows file name ends, or npos when the
// name is not a plain one in a folder (no folder, ".", "..", a trailing
// separator, or "." and ".." inside, which the full mapping handles).
size_t FolderCut(std::string_view win) {
  size_t cut = win.find_last_of("\\/");
  if (cut == std::string_view::npos || cut + 1 == win.size()) return std::string_view::npos;
  std::string_view leaf = win.substr(cut + 1);
  if (leaf == "." || leaf == "..") return std::string_view::npos;
  if (win.find("\\.") != std::string_view::npos || win.find("/.") != std::string_view::npos) {
    // A dot after a separator may be a "." or ".." component.
    for (size_t i = 0; i < cut; ++i) {
      if (!IsSep(win[i]) || win[i + 1] != '.') continue;
      size_t j = i + 2;
      if (j < win.size() && win[j] == '.') ++j;
      if (j >= win.size() || IsSep(win[j])) return std::string_view::npos;
    }
  }
  return cut;
}

// Records the host folder of a file name just mapped in full. folder is the
// watch on that host folder, armed before since was taken.
void RememberDirLocked(std::string_view win, const std::string& host, const WatchedFolder* folder,
                       uint64_t since) {
  size_t cut = FolderCut(win);
  if (cut == std::string_view::npos || !folder) return;
  std::string_view dir = win.substr(0, cut);
  size_t hostCut = host.rfind('/');
  if (hostCut == std::string::npos || std::string_view(host).substr(0, hostCut) != folder->path) return;
  // Caller's folder names from the last up, against the watched folders.
  DirSlot slot;
  const WatchedFolder* f = folder;
  size_t end = dir.size();
  for (;;) {
    while (end > 0 && IsSep(dir[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && !IsSep(dir[begin - 1])) --begin;
    std::string_view name = dir.substr(begin, end - begin);
    if (name.empty() || (name.size() == 2 && name[1] == ':')) break;  // drive or root reached
    if (!f || !f->parent) return;
    std::string_view have = std::string_view(f->path).substr(f->path.rfind('/') + 1);
    if (have != name) slot.guards.push_back(f->parent);
    f = f->parent;
    end = begin;
  }
  if (g_dirs.size() >= kMaxDirs) g_dirs.clear();
  slot.host = host.substr(0, hostCut);
  slot.folder = folder;
  slot.since = since;
  g_dirs.insert_or_assign(std::string(dir), std::move(slot));
}

// The host path for the caller's file name: from the path map unless fresh,
// else from a known folder unless fresh, else mapped in full (*mapped set).
// Called with g_mu held; the lock is dropped while mapping.
// unknown: the caller found no slot for file under the lock held since.
std::string HostPathLocked(LPCSTR file, bool fresh, std::unique_lock<std::mutex>& lk, bool* mapped,
                           bool unknown, PathSlot** slotOut, const WatchedFolder** folderOut) {
  *mapped = false;
  // A slot handed in is the caller's, taken under the lock held since.
  PathSlot* given = slotOut ? *slotOut : nullptr;
  const uint64_t epoch = g_pathsEpoch;
  if (slotOut) *slotOut = nullptr;
  if (folderOut) *folderOut = nullptr;
  if (!fresh && file && !unknown) {
    auto it = g_paths.find(std::string_view(file));
    // An empty host: another call made the slot and maps it meanwhile.
    if (it != g_paths.end() && !it->second.host.empty()) return it->second.host;
  }
  // A name in a folder is its own Windows name: no copy of it per read.
  std::string named;
  if (!file || !std::strpbrk(file, "\\/:")) named = WinName(file);
  const std::string_view win = named.empty() ? std::string_view(file) : std::string_view(named);
  std::string host;
  if (!fresh) {
    size_t cut = FolderCut(win);
    if (cut != std::string::npos) {
      auto d = g_dirs.find(std::string_view(win).substr(0, cut));
      // A folder matched without regard to case is trusted only with the
      // change events up to now applied (a caller that found no slot for
      // its file name has not applied them).
      if (d != g_dirs.end() && unknown && !d->second.guards.empty() && !g_watch.Drain()) {
        ClearLocked();
        d = g_dirs.end();
      }
      if (d != g_dirs.end()) {
        if (DirValid(d->second)) {
          host.reserve(d->second.host.size() + win.size() - cut);
          host = d->second.host;
          host += '/';
          host.append(win.substr(cut + 1));
          // Its watch is the one Watch() would find for this folder.
          if (folderOut) *folderOut = d->second.folder;
        } else {
          g_dirs.erase(d);
        }
      }
    }
  }
  if (host.empty()) {
    lk.unlock();
    host = corvane::MapPath(win.data());
    lk.lock();
    *mapped = true;
  }
  if (file) {
    if (!given || epoch != g_pathsEpoch) {
      if (g_paths.size() >= kMaxPaths) ClearPathsLocked();
      given = &g_paths[file];
    }
    PathSlot& slot = *given;
    if (slotOut) *slotOut = &slot;
    if (slot.host != host) {
      slot.entry.reset();
      slot.missing = false;
    }
    slot.host = host;
  }
  return host;
}

// A new machine root (tests switch it) invalidates every mapped path.
void CheckRootLocked() {
  const char* root = std::getenv("CORVANE_ROOT");
  std::string_view r(root ? root : "");
  if (r != g_pathsRoot) {
    ClearPathsLocked();
    g_dirs.clear();
    g_pathsRoot = std::string(r);
  }
}

// Waits for a flock within a time limit: another program holding a file
// locked for ever must not hold the console with it.
bool FlockWithin(int fd, int op, int64_t limitNs, bool* waited) {
  if (flock(fd, op | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  if (waited) *waited = true;
  timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  long pause = 50000;  // ns
  for (;;) {
    timespec d{0, pause};
    nanosleep(&d, nullptr);
    if (flock(fd, op | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (Ns(t) - Ns(t0) > limitNs) return false;
    pause = std::min(pause * 2, 2000000L);
  }
}

// This thread holds a file's write lock (its own reads of the file then
// take no shared lock: flock would make them wait for itself).
thread_local bool t_writing = false;

// Agents' files are kilobytes; a file past this is not one of them (a huge
// sparse file, a runaway writer) and is read as unreadable rather than
// sized into memory.
constexpr off_t kMaxFileBytes = off_t(32) << 20;

// Why a looked-at file cannot be read as a profile (0: it can): only a
// regular file of sane size is.
int Unreadable(const std::string& host, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (st.st_size > kMaxFileBytes) {
    // A refused write goes to the program's log too: the caller may not say.
    char line[1400];
    std::snprintf(line, sizeof line, "profile %.1200s: %lld bytes, over the %lld-byte limit: not %s", host.c_str(),
                  static_cast<long long>(st.st_size), static_cast<long long>(kMaxFileBytes),
                  t_writing ? "written" : "read");
    if (t_writing) corvane::FileNote(line);
    else std::fprintf(stderr, "%s\n", line);
    return EFBIG;
  }
  return 0;
}

// Reads to the end. A regular file's size from its stat sizes the buffer,
// and a short read of it is its end: one read call for a small file. A file
// growing past the limit while read fails with EFBIG.
bool ReadFd(int fd, const struct stat& st, std::string& out) {
  const bool regular = S_ISREG(st.st_mode);
  size_t have = 0;
  out.resize(regular && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536);
  for (;;) {
    if (have > static_cast<size_t>(kMaxFileBytes)) {
      errno = EFBIG;
      return false;
    }
    if (have == out.size()) out.resize(out.size() * 2);
    ssize_t n = read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (regular && have < out.size()) break;
  }
  out.resize(have);
  return true;
}

std::string Dir(const std::string& host) {
  size_t p = host.rfind('/');
  if (p == std::string::npos) return ".";
  return p == 0 ? "/" : host.substr(0, p);
}

bool LoadSlow(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>& lk, bool unknown,
              PathSlot* made);

bool Load(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>* hold) {
  std::unique_lock<std::mutex> lk(g_mu);
  CheckRootLocked();
  bool unknown = false;  // no slot: the path is mapped without looking again
  PathSlot* made = nullptr;  // the slot made here for it (host still empty)
  if (file) {
    auto it = g_paths.find(std::string_view(file));
    unknown = it == g_paths.end();
    if (unknown) {
      // Made here, so that the look after the file does not search again
      // (the insert finds the bucket just searched in the processor cache).
      if (g_paths.size() >= kMaxPaths) ClearPathsLocked();
      ReserveLocked(g_paths);
      it = g_paths.try_emplace(std::string(file)).first;
      made = &it->second;
    }
    // A name without a slot has no entry to trust on the watch's word: the
    // file is looked at whatever the queued events say, and they count
    // against its entry when the next call applies them (see SettleLocked).
    // That saves a read of the event queue per file of a first fill.
    if (!unknown) {
      if (!g_watch.Drain()) {
        ClearLocked();
        unknown = true;
      } else if (it->second.entry && Quiet(*it->second.entry)) {
        Entry& e = *it->second.entry;
        Touch(e);
        cur.prof = e.prof;
        cur.key = e.key;
        if (hold) {
          cur.host.clear();  // readers need only the parse
          *hold = std::move(lk);
        } else {
          cur.host = it->second.host;
        }
        return true;
      }
    }
  } else {
    DrainLocked();
  }
  if (!LoadSlow(file, cur, err, lk, unknown, made)) return false;
  if (hold) *hold = std::move(lk);
  return true;
}

// Marks the entry quiet when the watch saw nothing since `since` (taken
// after the watch was armed and before the file was looked at), and links
// it to the caller's path. Called with g_mu held. No drain here: an event
// raised before the look and still queued gets a sequence above `since`
// when the next call drains it, which makes the entry checked again.
// keep is the cache's entry for its host path (the caller found or stored
// it under the lock still held). slot, when its epoch is current, is the
// caller's path slot.
void SettleLocked(LPCSTR file, std::shared_ptr<Entry> keep, const WatchedFolder* folder,
                  uint64_t since, bool plain, PathSlot* slot = nullptr, uint64_t epoch = 0) {
  Entry& e = *keep;
  if (!e.alive) return;  // dropped meanwhile
  e.folder = plain && FolderWatcher::Quiet(folder, since) ? folder : nullptr;
  e.validSeq = since;
  if (!file) return;
  if (!slot || epoch != g_pathsEpoch) {
    auto it = g_paths.find(std::string_view(file));
    if (it == g_paths.end()) return;
    slot = &it->second;
  }
  slot->missing = false;
  // The slot may name another host path by now (remapped meanwhile).
  if (slot->host == *e.host) slot->entry = std::move(keep);
}

// Resolves the file's host path and arms the watch on its folder.
struct Where {
  const WatchedFolder* folder = nullptr;
  uint64_t since = 0;
  bool cached = false;  // the cache holds a parse of that host path
  PathSlot* slot = nullptr;  // the caller's path slot, while epoch is current
  uint64_t epoch = 0;
};

Where LocateLocked(LPCSTR file, bool fresh, Current& cur, std::unique_lock<std::mutex>& lk, bool unknown = false,
                   PathSlot* made = nullptr) {
  bool mapped = false;
  Where w;
  w.slot = made;
  const WatchedFolder* known = nullptr;
  cur.host = HostPathLocked(file, fresh, lk, &mapped, unknown, &w.slot, &known);
  w.epoch = g_pathsEpoch;
  w.folder = known ? known : g_watch.Watch(Dir(cur.host));
  w.since = g_watch.Seq();
  if (mapped && w.folder) RememberDirLocked(WinName(file), cur.host, w.folder, w.since);
  w.cached = MaybeCachedLocked(cur.host) && g_cache.find(cur.host) != g_cache.end();
  return w;
}

// First look at a file: a file the cache does not hold is opened at once
// (its stat comes from the open handle); one it holds gets a stat, as it is
// read only when it changed. *fd is the open file or -1; links are never
// followed here, so *st tells a link apart.
int LookAt(const std::string& host, bool cached, int* fd, struct stat* st) {
  *fd = -1;
  if (!cached) {
    // Non-blocking: a FIFO or device in its place must not hold the caller
    // (it is refused once its stat is seen; a regular file ignores the flag).
    int f = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (f >= 0) {
      if (fstat(f, st) != 0) {
        int e = errno;
        close(f);
        return e;
      }
      *fd = f;
      return 0;
    }
    if (errno != ELOOP) return errno;
  }
  return lstat(host.c_str(), st) == 0 ? 0 : errno;
}

bool LoadSlow(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>& lk, bool unknown,
              PathSlot* made) {
  Where w = LocateLocked(file, false, cur, lk, unknown, made);
  lk.unlock();
  int fd = -1;
  struct stat st;
  if (int first = LookAt(cur.host, w.cached, &fd, &st)) {
    const std::string before = cur.host;
    lk.lock();
    w = LocateLocked(file, true, cur, lk);
    lk.unlock();
    if (cur.host == before) {
      *err = first;
      if (first == ENOENT && file) {
        // Gone: its parse is of no use, and a writer may create it blind.
        lk.lock();
        DropLocked(cur.host);
        auto it = g_paths.find(std::string_view(file));
        if (it != g_paths.end() && it->second.host == cur.host) it->second.missing = true;
        lk.unlock();
      }
      return false;
    }
    if (int again = LookAt(cur.host, w.cached, &fd, &st)) {
      *err = again;
      return false;
    }
  }
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } closer{fd};
  // A linked file changes where the watch cannot see: checked every call.
  bool plain = fd >= 0 || !S_ISLNK(st.st_mode);
  if (!plain && stat(cur.host.c_str(), &st) != 0) {
    *err = errno;
    return false;
  }
  if (int bad = Unreadable(cur.host, st)) {
    *err = bad;
    return false;
  }
  FileKey key = KeyOf(st);
  bool recheck = false;
  // A file the cache did not hold is read; one stored meanwhile by another
  // thread is at worst parsed again.
  if (w.cached) {
    lk.lock();
    auto it = g_cache.find(cur.host);
    if (it != g_cache.end() && it->second->key == key) {
      Entry& e = *it->second;
      Touch(e);
      if (!e.racy) {
        cur.prof = e.prof;
        cur.key = key;
        SettleLocked(file, it->second, w.folder, w.since, plain, w.slot, w.epoch);
        return true;
      }
      recheck = true;
    }
    lk.unlock();
  }
  if (fd < 0) {
    fd = open(cur.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || fstat(fd, &st) != 0) {
      *err = errno;
      return false;
    }
    if (int bad = Unreadable(cur.host, st)) {
      *err = bad;
      return false;
    }
  }
  // Writers append in place under the file's lock: a reader shares it, so
  // it never sees a line half written. A writer that held it meanwhile may
  // have changed what the stat said.
  if (!t_writing) {
    bool waited = false;
    FlockWithin(fd, LOCK_SH, kReadLockWaitNs, &waited);
    if (waited && fstat(fd, &st) != 0) {
      *err = errno;
      return false;
    }
  }
  // One buffer per thread: a fill reads tens of thousands of small files.
  thread_local std::string raw;
  bool ok = false;
  int e = 0;
  try {
    ok = ReadFd(fd, st, raw);
    e = ok ? 0 : errno;
  } catch (const std::bad_alloc&) {
    std::string().swap(raw);
    e = ENOMEM;
  }
  close(fd);
  fd = -1;
  if (!ok) {
    *err = e;
    return false;
  }
  key = KeyOf(st);
  int64_t now = NowNs();
  bool racy = IsRacy(key, now);
  if (recheck) {
    lk.lock();
    auto it = g_cache.find(cur.host);
    if (it != g_cache.end() && it->second->racy && it->second->raw && *it->second->raw == raw) {
      Entry& en = *it->second;
      en.key = key;
      if (!racy) {
        en.racy = false;
        DropRawLocked(en);
      }
      cur.prof = en.prof;
      cur.key = key;
      SettleLocked(file, it->second, w.folder, w.since, plain, w.slot, w.epoch);
      return true;
    }
    lk.unlock();
  }
  try {
    cur.prof = Parse(raw);
  } catch (const std::bad_alloc&) {
    std::string().swap(raw);
    *err = ENOMEM;
    return false;
  }
  cur.key = key;
  ++g_parses;
  std::string keepRaw = racy ? raw : std::string();
  if (raw.capacity() > (size_t(1) << 20)) std::string().swap(raw);
  lk.lock();
  SettleLocked(file, StoreLocked(cur.host, key, cur.prof, racy, std::move(keepRaw)), w.folder, w.since, plain,
               w.slot, w.epoch);
  return true;
}

}  // namespace corvane::profile_detail
