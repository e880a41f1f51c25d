#include "platform/profile_watch.h"

#include "platform/path_cache.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <vector>

namespace corvane::profile_detail {

namespace {

// Folders holding files: anything that can change a file's bytes, stamps or
// which file a name denotes. IN_MODIFY makes an in-place write visible as
// soon as write() returns, before the writer closes.
constexpr uint32_t kFileMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                               IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// Folders above them: only what replaces or moves a folder on the way.
constexpr uint32_t kPathMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kNameChange = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// Beyond this many folders new ones are checked on every call instead: a
// watch costs kernel memory and the per-user limit is shared.
constexpr size_t kDefaultLimit = 16384;
std::atomic<size_t> g_limit{kDefaultLimit};

}  // namespace

FolderWatcher::~FolderWatcher() {
  if (fd_ >= 0) close(fd_);
}

void FolderWatcher::SetLimit(size_t n) { g_limit = n; }

void FolderWatcher::Reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  failed_ = false;
  byWd_.clear();
  folders_.clear();
  ++seq_;
}

bool FolderWatcher::Drain() {
  if (fd_ < 0) return true;
  alignas(inotify_event) char buf[16384];
  // A read fills the buffer with as many whole events as fit, so one that
  // leaves room for the largest event emptied the queue: no second read
  // (nor a size query before the first) is needed.
  constexpr ssize_t kLargest = sizeof(inotify_event) + NAME_MAX + 1;
  bool lost = false;
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      auto* ev = reinterpret_cast<inotify_event*>(buf + off);
      if (ev->mask & IN_Q_OVERFLOW) lost = true;
      else Apply(ev->wd, ev->mask, ev->len ? ev->name : nullptr);
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
    if (n + kLargest <= static_cast<ssize_t>(sizeof buf)) break;
  }
  return !lost;
}

void FolderWatcher::Apply(int wd, uint32_t mask, const char* name) {
  auto it = byWd_.find(wd);
  if (it == byWd_.end()) return;
  WatchedFolder* f = it->second;
  if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
    Kill(f);
    return;
  }
  f->lastEvent = ++seq_;
  if (name && (mask & kNameChange)) {
    auto c = f->children.find(name);
    if (c != f->children.end()) Kill(c->second);
  }
}

// The folder is gone or elsewhere now: it and everything below stop being
// trusted, and their watches (which follow the moved folder) are dropped so
// that the next look re-arms them on whatever the path names then.
void FolderWatcher::Kill(WatchedFolder* f) {
  if (f->live) {
    inotify_rm_watch(fd_, f->wd);
    byWd_.erase(f->wd);
    f->live = false;
    f->wd = -1;
    f->mask = 0;
  }
  f->lastEvent = ++seq_;
  for (auto& [name, child] : f->children) Kill(child);
}

WatchedFolder* FolderWatcher::Get(const std::string& path, WatchedFolder* parent,
                                  const std::string& name) {
  auto& slot = folders_[path];
  if (!slot) {
    slot = std::make_unique<WatchedFolder>();
    slot->path = path;
    slot->parent = parent;
    if (parent) parent->children[name] = slot.get();
  }
  return slot.get();
}

bool FolderWatcher::Arm(WatchedFolder* f, uint32_t want) {
  if (f->live && (f->mask & want) == want) return true;
  if (!f->live && byWd_.size() >= g_limit.load()) return false;
  uint32_t mask = f->mask | want;
  int wd = inotify_add_watch(fd_, f->path.c_str(), mask | IN_ONLYDIR);
  if (wd < 0) return false;
  auto [it, fresh] = byWd_.try_emplace(wd, f);
  if (!fresh && it->second != f) {
    // Another path names the same folder (a link): only one owns the watch.
    return false;
  }
  if (!f->live) f->trustworthy = !path_detail::RemoteFileSystem(f->path);
  f->wd = wd;
  f->mask = mask;
  f->live = true;
  return true;
}

WatchedFolder* FolderWatcher::Watch(const std::string& dir) {
  if (dir.empty() || dir[0] != '/' || failed_ || g_limit.load() == 0) return nullptr;
  if (fd_ < 0) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      failed_ = true;
      return nullptr;
    }
  }
  // A live folder has live folders above it (a dead one kills all below).
  if (auto it = folders_.find(dir); it != folders_.end()) {
    WatchedFolder* f = it->second.get();
    if (f->live && (f->mask & kFileMask) == kFileMask) return f->trustworthy ? f : nullptr;
  }
  // From the top down: a folder renamed after its parent is armed is seen.
  WatchedFolder* f = Get("/", nullptr, std::string());
  if (!Arm(f, dir == "/" ? kFileMask : kPathMask)) return nullptr;
  size_t pos = 1;
  while (pos < dir.size()) {
    size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    std::string name = dir.substr(pos, next - pos);
    pos = next + 1;
    if (name.empty() || name == "." || name == "..") return nullptr;
    f = Get(dir.substr(0, next), f, name);
    if (!Arm(f, next == dir.size() ? kFileMask : kPathMask)) return nullptr;
  }
  return f->trustworthy ? f : nullptr;
}

}  // namespace corvane::profile_detail
