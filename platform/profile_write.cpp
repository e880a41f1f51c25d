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

// ---------------------------------------------------------------- writes

// What a write does to the lines of a file.
// The lines are views: into the file planned against, into the caller's
// names and bodies, or into text the plan owns. No copy per line: a list
// section carries thousands of lines to each of thousands of files.
struct Plan {
  enum { Noop, Append, Rewrite } what = Noop;
  std::vector<std::string_view> lines;  // lines to append, or the whole new file
  std::list<std::string> own;            // new lines made by the plan (their places never move)
  std::vector<std::shared_ptr<const Profile>> keep;  // files between steps that lines view
  // The file as the plan leaves it, when planning a batch built it anyway
  // (the parse to cache after the write; not for UTF-16 files).
  std::shared_ptr<Profile> after;

  std::string_view Own(std::string text) { return own.emplace_back(std::move(text)); }
  // Takes over what other's lines view.
  void Adopt(Plan& other) {
    own.splice(own.end(), other.own);
    for (auto& k : other.keep) keep.push_back(std::move(k));
    other.keep.clear();
  }
};

std::vector<std::string_view> AllLines(const Profile& p, size_t extra = 2) {
  std::vector<std::string_view> out;
  out.reserve(p.lines.size() + extra);
  for (const auto& l : p.lines) out.push_back(p.Text(l));
  return out;
}

// Lines go in after position `after` (the last line kept before them).
void Insert(Plan& plan, const Profile& p, size_t after, std::vector<std::string_view> add) {
  if (after + 1 == p.lines.size() || p.lines.empty()) {
    plan.what = Plan::Append;
    plan.lines = std::move(add);
    return;
  }
  plan.what = Plan::Rewrite;
  plan.lines = AllLines(p, add.size());
  plan.lines.insert(plan.lines.begin() + static_cast<long>(after + 1), add.begin(), add.end());
}

Plan PlanSetKey(const Profile& p, std::string_view sec, std::string_view key, std::string_view value) {
  Plan plan;
  const Section* s = p.Find(sec);
  if (!s) {
    Insert(plan, p, p.lines.empty() ? 0 : p.lines.size() - 1,
           {plan.Own("[" + std::string(sec) + "]"), plan.Own(std::string(key) + "=" + std::string(value))});
    return plan;
  }
  if (const Line* l = p.FindKey(*s, key)) {
    std::string upd = std::string(p.Key(*l)) + "=" + std::string(value);
    if (upd == p.Text(*l)) return Plan{};
    plan.what = Plan::Rewrite;
    plan.lines = AllLines(p);
    plan.lines[static_cast<size_t>(l - p.lines.data())] = plan.Own(std::move(upd));
    return plan;
  }
  Insert(plan, p, s->lastNonBlank, {plan.Own(std::string(key) + "=" + std::string(value))});
  return plan;
}

Plan PlanDeleteKey(const Profile& p, std::string_view sec, std::string_view key) {
  const Section* s = p.Find(sec);
  if (!s || !p.FindKey(*s, key)) return Plan{};
  Plan plan;
  plan.what = Plan::Rewrite;
  CiEq eq;
  for (uint32_t i = 0; i < p.lines.size(); ++i) {
    const Line& l = p.lines[i];
    if (i > s->header && i < s->end && l.kind == Kind::Key && eq(p.Key(l), Trim(key))) continue;
    plan.lines.push_back(p.Text(l));
  }
  return plan;
}

Plan PlanDeleteSection(const Profile& p, std::string_view sec) {
  if (!p.Find(sec)) return Plan{};
  std::vector<bool> drop(p.lines.size(), false);
  CiEq eq;
  for (const auto& s : p.sections)
    if (eq(p.Name(s), Trim(sec)))
      for (uint32_t i = s.header; i < s.end; ++i) drop[i] = true;
  Plan plan;
  plan.what = Plan::Rewrite;
  for (size_t i = 0; i < p.lines.size(); ++i)
    if (!drop[i]) plan.lines.push_back(p.Text(static_cast<uint32_t>(i)));
  return plan;
}

// body: views into the caller's text.
Plan PlanReplaceSection(const Profile& p, std::string_view sec, std::span<const std::string_view> body) {
  Plan plan;
  const Section* s = p.Find(sec);
  if (!s) {
    std::vector<std::string_view> lines;
    lines.reserve(body.size() + 1);
    lines.push_back(plan.Own("[" + std::string(sec) + "]"));
    lines.insert(lines.end(), body.begin(), body.end());
    Insert(plan, p, p.lines.empty() ? 0 : p.lines.size() - 1, std::move(lines));
    return plan;
  }
  // Blank lines after the section's last line stay as the separator.
  plan.what = Plan::Rewrite;
  plan.lines.reserve(p.lines.size() - (s->lastNonBlank - s->header) + body.size());
  for (uint32_t i = 0; i <= s->header; ++i) plan.lines.push_back(p.Text(i));
  plan.lines.insert(plan.lines.end(), body.begin(), body.end());
  for (uint32_t i = s->lastNonBlank + 1; i < p.lines.size(); ++i) plan.lines.push_back(p.Text(i));
  if (plan.lines.size() == p.lines.size()) {
    bool same = true;
    for (uint32_t i = 0; same && i < p.lines.size(); ++i) same = plan.lines[i] == p.Text(i);
    if (same) return Plan{};
  }
  return plan;
}

// One key write as WritePrivateProfileStringA takes it, names already
// cut at a line break and trimmed.
struct KeyOp {
  enum { Set, DeleteKey, DeleteSection } what = Set;
  std::string key, value;
};

KeyOp MakeKeyOp(LPCSTR key, LPCSTR value) {
  KeyOp op;
  if (!key) {
    op.what = KeyOp::DeleteSection;
    return op;
  }
  op.key = std::string(Trim(OneLine(key)));
  if (!value) {
    op.what = KeyOp::DeleteKey;
    return op;
  }
  op.value = std::string(OneLine(value));
  return op;
}

Plan PlanKeyOp(const Profile& p, std::string_view sec, const KeyOp& op) {
  switch (op.what) {
    case KeyOp::DeleteSection: return PlanDeleteSection(p, sec);
    case KeyOp::DeleteKey: return PlanDeleteKey(p, sec, op.key);
    default: return PlanSetKey(p, sec, op.key, op.value);
  }
}

// Several writes in a row, step(profile, i) planning the i-th against the
// file as the single calls before it left it; an append as long as every
// step appends. After a change to a UTF-16 file a single call caches the
// file as a reader finds it (bytes that are not UTF-8 come back as other
// characters), so the next step is planned against that.
// keySections: the sections a step looks keys up in (the files between
// steps index the keys of those only).
template <class Step>
Plan PlanInOrder(const Profile& p, size_t n, const std::vector<std::string>& keySections, Step step) {
  if (n == 1) return step(p, 0);
  const bool utf16 = p.enc == Encoding::Utf16;
  Plan plan;                      // owns what the steps' lines view
  std::shared_ptr<Profile> work;  // the file after the steps so far, once one changed it
  std::vector<std::string_view> appended;
  std::vector<std::string_view> written;  // UTF-16: the lines of the last change as written
  bool changed = false, onlyAppends = true;
  for (size_t i = 0; i < n; ++i) {
    Plan s = step(work ? *work : p, i);
    if (s.what == Plan::Noop) continue;
    plan.Adopt(s);
    changed = true;
    if (utf16) {
      onlyAppends = false;
      if (s.what == Plan::Append) {
        std::vector<std::string_view> all = AllLines(work ? *work : p, s.lines.size());
        all.insert(all.end(), s.lines.begin(), s.lines.end());
        s.lines = std::move(all);
      }
      written = std::move(s.lines);
      if (i + 1 == n) break;
      // The lines written view the file they were planned against.
      if (work) plan.keep.push_back(std::move(work));
      work = Parse(Serialize(written, Encoding::Utf16));
      work->keySections = &keySections;
      continue;
    }
    size_t bytes = 0;
    for (std::string_view l : s.lines) bytes += l.size();
    if (s.what == Plan::Append) {
      if (!work) {
        work = std::make_shared<Profile>(p);
        work->keySections = &keySections;
      }
      // Grown by half again at least: a batch appends step after step.
      if (work->text.capacity() < work->text.size() + bytes)
        work->text.reserve(std::max(work->text.size() + bytes, work->text.capacity() * 3 / 2));
      if (work->lines.capacity() < work->lines.size() + s.lines.size())
        work->lines.reserve(std::max(work->lines.size() + s.lines.size(), work->lines.capacity() * 3 / 2));
      for (std::string_view l : s.lines) work->AddLine(l);
      if (onlyAppends) appended.insert(appended.end(), s.lines.begin(), s.lines.end());
      continue;
    }
    onlyAppends = false;
    appended.clear();
    auto next = std::make_shared<Profile>();
    next->enc = p.enc;
    next->keySections = &keySections;
    next->text.reserve(bytes);
    next->lines.reserve(s.lines.size());
    for (std::string_view l : s.lines) next->AddLine(l);
    work = std::move(next);
  }
  if (!changed) return Plan{};
  if (utf16) {
    plan.what = Plan::Rewrite;
    plan.lines = std::move(written);
    if (work) plan.keep.push_back(std::move(work));
    return plan;
  }
  if (onlyAppends) {
    plan.what = Plan::Append;
    plan.lines = std::move(appended);
  } else {
    plan.what = Plan::Rewrite;
    plan.lines = AllLines(*work);
  }
  work->keySections = nullptr;  // the names are the caller's
  plan.after = std::move(work);
  return plan;
}

// One WritePrivateProfileSectionA as it takes it: the name cut at a line
// break and trimmed, the body's entries each cut at a line break; no body
// deletes the section.
struct SectionOp {
  std::string name;
  bool remove = false;
  std::vector<std::string_view> split;     // the body's lines, into the caller's text
  std::span<const std::string_view> body;  // split, or the lines of a ProfileBody
};

// The entries of a body, each cut at a line break.
void SplitBody(const char* body, std::vector<std::string_view>& out) {
  for (const char* s = body; *s;) {
    const size_t line = std::strcspn(s, "\r\n");
    out.emplace_back(s, line);
    s += line + std::strlen(s + line) + 1;
  }
}

SectionOp MakeSectionOp(LPCSTR section, LPCSTR body, const corvane::ProfileBody* split = nullptr) {
  SectionOp op;
  op.name = std::string(Trim(OneLine(section)));
  if (split) {
    op.body = split->Lines();
    return op;
  }
  if (!body) {
    op.remove = true;
    return op;
  }
  SplitBody(body, op.split);
  op.body = op.split;
  return op;
}

Plan PlanSectionOp(const Profile& p, const SectionOp& op) {
  return op.remove ? PlanDeleteSection(p, op.name) : PlanReplaceSection(p, op.name, op.body);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Copies what is left of from into to (the old bytes of a file appended
// to by copy and rename).
bool CopyAll(int from, int to) {
  off_t at = 0;
  for (;;) {
    ssize_t n = copy_file_range(from, &at, to, nullptr, size_t(1) << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, std::string_view(buf, static_cast<size_t>(n)))) return false;
    at += n;
  }
}

// Our writes stamp mtime one nanosecond before the kernel's coarse clock
// as read after the write: every later write, by any process, is stamped at
// that time or after it, so a change made by another process within the same
// clock tick still gives a different stamp and is never hidden behind our
// cached copy (a change event alone would be checked against an equal key).
bool StampAndKey(int fd, FileKey* key) {
  struct stat st;
  timespec ts[2];
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  clock_gettime(CLOCK_REALTIME_COARSE, &ts[1]);
  if (ts[1].tv_nsec > 0) {
    --ts[1].tv_nsec;
  } else {
    --ts[1].tv_sec;
    ts[1].tv_nsec = 999999999;
  }
  corvane::PinnedFileStamp(&ts[1]);  // a pinned test clock dates the file
  futimens(fd, ts);
  if (fstat(fd, &st) != 0) return false;
  *key = KeyOf(st);
  return true;
}

// The file we wrote, as we wrote it: only its change time may have moved
// since (a link or rename). Once it is at its path it is not under our lock:
// another writer may have appended to it, and taking its key for our parse
// would hide that append from our next write (a key of ours lost).
bool SameWrite(const struct stat& st, const FileKey& written) {
  return st.st_dev == written.dev && st.st_ino == written.ino && st.st_size == written.size &&
         st.st_mtim.tv_sec == written.mtim.tv_sec && st.st_mtim.tv_nsec == written.mtim.tv_nsec;
}

// A file where none is, written unnamed and then linked in: the folder
// gets one new entry (a named copy renamed in costs it three changes).
// 1: done; 0: failed, *err says why (EEXIST: a file is there by now);
// -1: not possible here (no unnamed files, no way to link one), nothing done.
int CreateLinked(const std::string& host, const std::string& data, mode_t mode, FileKey* key, int* err) {
  int fd = open(Dir(host).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (!WriteAll(fd, data)) {
    *err = errno;
    close(fd);
    return 0;
  }
  // Stamped before it is linked in: once at the path, another writer may
  // append to it before we look at it again.
  FileKey unlinked;
  if (!StampAndKey(fd, &unlinked)) {
    *err = EIO;
    close(fd);
    return 0;
  }
  bool linked = linkat(fd, "", AT_FDCWD, host.c_str(), AT_EMPTY_PATH) == 0;
  if (!linked && errno != EEXIST) {
    char proc[40];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    linked = linkat(AT_FDCWD, proc, AT_FDCWD, host.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  if (!linked) {
    const int e = errno;
    close(fd);
    if (e != EEXIST) return -1;
    *err = e;
    return 0;
  }
  struct stat st;
  *key = fstat(fd, &st) == 0 && SameWrite(st, unlinked) ? KeyOf(st) : unlinked;
  close(fd);
  return 1;
}

// A new copy beside the file, renamed over it. Under the file's lock the
// copy has one fixed name per file (".<name>.tmp"), so a copy left by a
// writer killed before its rename is taken over by the next writer of that
// file; without the lock (creating a file where none was) the name carries
// the process and a counter. head, when >= 0, is copied first (the old
// bytes of an append made by copy). With noReplace the rename refuses
// (EEXIST) when a file is there by now.
bool Replace(const std::string& host, int head, const std::string& data, mode_t mode, FileKey* key, int* err,
             bool noReplace, bool locked) {
  static std::atomic<unsigned> counter{0};
  std::string base = host.substr(host.rfind('/') + 1);
  std::string dir = Dir(host);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    if (locked) {
      tmp = dir + "/." + base + ".tmp";
      unlink(tmp.c_str());
    } else {
      tmp = dir + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
    }
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *err = errno;
    return false;
  }
  // Closed before the rename: a folder watcher then hears the file's name
  // once (moved in), not a second time when the copy is closed.
  FileKey written;
  bool ok = (head < 0 || CopyAll(head, fd)) && WriteAll(fd, data) && StampAndKey(fd, &written);
  ok = close(fd) == 0 && ok;
  ok = ok && (noReplace ? renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE)
                        : rename(tmp.c_str(), host.c_str())) == 0;
  if (!ok) {
    *err = errno ? errno : EIO;
    unlink(tmp.c_str());
    return false;
  }
  // The rename touched the inode's ctime: the key is that of the file now
  // in place (ours, as writers of it wait for our lock).
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && SameWrite(st, written)) written = KeyOf(st);
  *key = written;
  return true;
}

// An append a reader can never see half done, nor a kill leave half
// written: it stays within the file's last page (the page cache takes it in
// one piece), and is made under the file's lock, which readers share.
constexpr off_t kPage = 4096;
bool AppendsInPlace(off_t size, size_t n) { return static_cast<size_t>(size % kPage) + n <= size_t(kPage); }

// Adds bytes at the end of the file we parsed (the one locked: same device
// and inode); refuses when it is no longer the one the plan was made from.
// locked: the stat of the file under our write lock; nullptr when the lock
// is to be taken here, on the append's own handle (the fast path of a
// writer appending to the file it wrote last: one open, no lock handle).
bool AppendTo(const std::string& host, const struct stat* locked, const FileKey& expect, const std::string& data,
              FileKey* key, int* err, bool* stale) {
  int fd = open(host.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *err = errno;
    *stale = errno == ENOENT;
    return false;
  }
  if (!locked && !FlockWithin(fd, LOCK_EX, kWriteLockWaitNs)) {
    *err = errno == EWOULDBLOCK || errno == EINTR ? EBUSY : errno;
    close(fd);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_nlink == 0 || !(KeyOf(st) == expect) ||
      (locked && (st.st_dev != locked->st_dev || st.st_ino != locked->st_ino))) {
    close(fd);
    *stale = true;
    return false;
  }
  ssize_t n;
  do n = write(fd, data.data(), data.size());
  while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(data.size())) {
    *err = n < 0 ? errno : ENOSPC;
    if (ftruncate(fd, st.st_size) != 0) {
    }
    close(fd);
    return false;
  }
  bool ok = StampAndKey(fd, key);
  close(fd);
  if (!ok) *err = EIO;
  return ok;
}

// The write lock of one profile file, held from the look at it through
// the rename or append, so writers in any process take turns and lose
// nothing. flock on the file itself: no lock file beside it in the data
// folder. A rename replaces the locked file, so the lock is taken anew
// until the file locked is the one at the path.
class WriteLock {
 public:
  WriteLock() = default;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  ~WriteLock() { Release(); }

  // 0 when locked, or when there is no regular file to lock (the load then
  // says why, or the file is created where none is); else an errno. The
  // handle is opened for reading only: closing it raises no change event
  // for the folder's watchers.
  // A busy file is replaced by its other writers again and again while we
  // wait: we keep trying for the whole lock wait, not for a number of
  // replacements (two writers in a loop used them up in well under a second).
  int Take(const std::string& host) {
    Release();
    timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (;;) {
      timespec t;
      clock_gettime(CLOCK_MONOTONIC, &t);
      const int64_t left = kWriteLockWaitNs - (Ns(t) - Ns(t0));
      if (left <= 0) break;
      int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return 0;
      bool waited = false;
      if (!FlockWithin(fd, LOCK_EX, left, &waited)) {
        const int e = errno == EWOULDBLOCK || errno == EINTR ? EBUSY : errno;
        close(fd);
        return e;
      }
      struct stat st, at;
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
      }
      // Replaced since we opened it (renamed over: no links left; while we
      // waited, also renamed away): lock the file there now.
      if (st.st_nlink == 0 ||
          (waited && (stat(host.c_str(), &at) != 0 || at.st_dev != st.st_dev || at.st_ino != st.st_ino))) {
        close(fd);
        continue;
      }
      fd_ = fd;
      host_ = host;
      st_ = st;
      t_writing = true;
      return 0;
    }
    return EBUSY;
  }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    host_.clear();
    t_writing = false;
  }
  bool Holds(const std::string& host) const { return fd_ >= 0 && host == host_; }
  int fd() const { return fd_; }
  const struct stat& locked() const { return st_; }

 private:
  int fd_ = -1;
  std::string host_;
  struct stat st_ {};
};

// A file as it was last seen, without a look at the disk. Cached: its
// parse, for an append, which checks the stat of the file it opened against
// the parse anyway (racy entries are not offered: their stat proves
// nothing). Missing: no file was there, for a new file renamed in only
// where none is.
enum class Peek { None, Cached, Missing };

Peek PeekLast(LPCSTR file, Current& cur) {
  if (!file) return Peek::None;
  std::lock_guard<std::mutex> lk(g_mu);
  CheckRootLocked();
  auto slot = g_paths.find(std::string_view(file));
  if (slot == g_paths.end()) return Peek::None;
  cur.host = slot->second.host;
  auto it = g_cache.find(slot->second.host);
  if (it == g_cache.end()) return slot->second.missing ? Peek::Missing : Peek::None;
  if (!it->second->alive || it->second->racy) return Peek::None;
  Touch(*it->second);
  cur.prof = it->second->prof;
  cur.key = it->second->key;
  return Peek::Cached;
}

// The host path a write of the file goes to, as the reads would find it.
std::string HostOf(LPCSTR file) {
  std::unique_lock<std::mutex> lk(g_mu);
  DrainLocked();
  CheckRootLocked();
  bool mapped = false;
  return HostPathLocked(file, false, lk, &mapped);
}

// After a write of ours: the cached parse grows by the appended lines, so
// the next call needs no parse (or the entry is dropped when it is not the
// parse the plan was made from).
void GrewLocked(const Current& cur, const std::vector<std::string_view>& added, const FileKey& key) {
  auto it = g_cache.find(cur.host);
  if (it == g_cache.end() || it->second->prof != cur.prof) {
    DropLocked(cur.host);
    return;
  }
  Entry& en = *it->second;
  const size_t before = cur.prof->Bytes();
  for (const auto& l : added) cur.prof->AddLine(l);
  const size_t grown = cur.prof->Bytes() - before;
  DropRawLocked(en);
  en.key = key;
  en.racy = false;
  en.bytes += grown;
  g_bytes += grown;
  EvictLocked();
}

template <class MakePlan>
BOOL Modify(LPCSTR file, MakePlan makePlan) {
  std::lock_guard<std::mutex> wl(g_writeMu);
  WriteLock flk;
  bool mayPeek = true;
  for (int attempt = 0; attempt < 8; ++attempt) {
    Current cur;
    int err = 0;
    // A writer appending to a file it wrote last, or creating one it found
    // missing, needs no look at it before the write's own check; any other
    // plan is made again from a fresh look.
    const Peek peek = mayPeek ? PeekLast(file, cur) : Peek::None;
    mayPeek = false;
    // No write follows a link out of the machine root.
    if (peek != Peek::None && !corvane::WriteStaysInRoot(cur.host)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (peek != Peek::None) --attempt;  // a wrong guess costs no try
    if (peek == Peek::Cached) {
      // Appending to the file this process wrote last, within its last
      // page: locked and checked on the append's own handle.
      Plan plan = makePlan(*cur.prof);
      if (plan.what == Plan::Append && cur.prof->endsWithBreak && cur.prof->enc != Encoding::Utf16) {
        std::string data = Serialize(plan.lines, Encoding::Bytes);
        if (AppendsInPlace(cur.key.size, data.size())) {
          FileKey key;
          bool stale = false;
          if (AppendTo(cur.host, nullptr, cur.key, data, &key, &err, &stale)) {
            std::lock_guard<std::mutex> lk(g_mu);
            GrewLocked(cur, plan.lines, key);
            SetLastError(ERROR_SUCCESS);
            return TRUE;
          }
          if (err == EBUSY) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
          }
        }
      }
      continue;  // anything else: a fresh look under the lock
    }
    const std::string host = peek != Peek::None ? cur.host : HostOf(file);
    if (peek == Peek::None && !corvane::WriteStaysInRoot(host)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!flk.Holds(host)) {
      if (int e = flk.Take(host)) {
        SetLastError(e == EBUSY ? ERROR_SHARING_VIOLATION : WinError(e, true));
        return FALSE;
      }
    }
    bool exists = peek == Peek::Cached || (peek == Peek::None && Load(file, cur, &err, nullptr));
    if (cur.host != host || (exists && !flk.Holds(host))) {
      // The path led elsewhere, or a file appeared after the lock found
      // none: lock what is there now.
      flk.Release();
      continue;
    }
    if (!exists) {
      if (peek == Peek::None && err != ENOENT) {
        SetLastError(WinError(err, true));
        return FALSE;
      }
      cur.prof = std::make_shared<Profile>();
    }
    Plan plan = makePlan(*cur.prof);
    const bool appendable =
        plan.what == Plan::Append && exists && cur.prof->endsWithBreak && cur.prof->enc != Encoding::Utf16;
    if (peek == Peek::Cached && !appendable) continue;
    if (peek == Peek::Missing && plan.what == Plan::Noop) continue;
    if (plan.what == Plan::Noop) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    FileKey key;
    if (appendable) {
      std::string data = Serialize(plan.lines, Encoding::Bytes);
      bool stale = false;
      bool ok;
      if (AppendsInPlace(cur.key.size, data.size())) {
        ok = AppendTo(cur.host, &flk.locked(), cur.key, data, &key, &err, &stale);
      } else {
        // Past the last page: the old bytes and the new ones in a copy.
        struct stat st;
        stale = fstat(flk.fd(), &st) != 0 || !(KeyOf(st) == cur.key);
        ok = !stale && Replace(cur.host, flk.fd(), data, cur.key.mode & 07777, &key, &err, false, true);
      }
      if (ok) {
        std::lock_guard<std::mutex> lk(g_mu);
        GrewLocked(cur, plan.lines, key);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
      }
      if (stale || peek != Peek::None) continue;
      SetLastError(WinError(err, true));
      return FALSE;
    }
    std::vector<std::string_view> lines;
    if (plan.what == Plan::Append && !cur.prof->lines.empty()) {
      lines = AllLines(*cur.prof, plan.lines.size());
      lines.insert(lines.end(), plan.lines.begin(), plan.lines.end());
    } else {
      lines = std::move(plan.lines);
    }
    // Built in room kept from the last write: a push writes file after file
    // of the same size, and fresh memory for each costs more than the copy.
    thread_local std::string scratch;
    if (scratch.capacity() > kKeepScratchBytes) std::string().swap(scratch);
    SerializeInto(scratch, lines, cur.prof->enc);
    const std::string& data = scratch;
    // A file we wrote stays cached as we wrote it while it is of the size of
    // the agents' files; a larger one would mostly take cache room (and
    // fresh memory) for no read, and is read from disk when it is read.
    const bool keep = data.size() <= kKeepWrittenBytes;
    std::shared_ptr<Profile> next;
    if (!keep) {
    } else if (cur.prof->enc == Encoding::Utf16) {
      // Cached as a reader will find it: bytes that are not UTF-8 come
      // back from UTF-16 as other characters.
      next = Parse(data);
    } else if (plan.after) {
      // Built while planning; the lines it has were all written with a break.
      next = std::move(plan.after);
      next->endsWithBreak = true;
    } else {
      next = std::make_shared<Profile>();
      next->enc = cur.prof->enc;
      next->lines.reserve(lines.size());
      next->text.reserve(data.size());
      if (lines.size() > Profile::kScanLines) next->keyIndex.Reserve(lines.size());
      for (auto& l : lines) next->AddLine(l);
    }
    // The mode of the file as last checked: a chmod since changes its key.
    mode_t mode = exists && cur.key.mode ? cur.key.mode & 07777 : 0666;
    // A file is created only where none is; one that appeared meanwhile
    // is looked at (and locked) again.
    const int created = exists ? -1 : CreateLinked(cur.host, data, mode, &key, &err);
    const bool done = created == 1 || (created < 0 && Replace(cur.host, -1, data, mode, &key, &err, !exists, exists));
    if (!done) {
      if (err == EEXIST || peek != Peek::None) continue;  // look again
      SetLastError(WinError(err, true));
      return FALSE;
    }
    std::lock_guard<std::mutex> lk(g_mu);
    if (keep) {
      StoreLocked(cur.host, key, std::move(next), false, std::string());
    } else {
      DropLocked(cur.host);
      // It is there now: the next write looks at it rather than guess it missing.
      if (file)
        if (auto it = g_paths.find(std::string_view(file)); it != g_paths.end()) it->second.missing = false;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  SetLastError(ERROR_SHARING_VIOLATION);
  return FALSE;
}

}  // namespace corvane::profile_detail

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                LPCSTR lpFileName) {
  if (!lpAppName) {
    if (!lpKeyName && !lpString) {
      // The flush request: nothing is held back, only the cache is dropped.
      corvane::ProfileCacheClear();
      return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string sec(Trim(OneLine(lpAppName)));
  KeyOp op = MakeKeyOp(lpKeyName, lpString);
  return Modify(lpFileName, [&](const Profile& p) { return PlanKeyOp(p, sec, op); });
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SectionOp op = MakeSectionOp(lpAppName, lpString);
  return Modify(lpFileName, [&](const Profile& p) { return PlanSectionOp(p, op); });
}

namespace corvane {

BOOL WritePrivateProfileEdits(LPCSTR file, const ProfileEdit* edits, size_t n) {
  if (!edits && n > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!edits[i].section) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  if (n == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  struct Op {
    bool whole;
    std::string sec;  // a key write's section, as the single call takes it
    KeyOp key;
    SectionOp body;
  };
  std::vector<Op> ops(n);
  std::vector<std::string> looked;  // sections keys are looked up in
  for (size_t i = 0; i < n; ++i) {
    Op& op = ops[i];
    op.whole = edits[i].whole;
    if (op.whole) {
      op.body = MakeSectionOp(edits[i].section, edits[i].value, edits[i].split);
      continue;
    }
    op.sec = std::string(Trim(OneLine(edits[i].section)));
    op.key = MakeKeyOp(edits[i].key, edits[i].value);
    if (std::none_of(looked.begin(), looked.end(), [&](const std::string& l) { return CiEq()(l, op.sec); }))
      looked.push_back(op.sec);
  }
  return Modify(file, [&](const Profile& p) {
    return PlanInOrder(p, n, looked, [&](const Profile& at, size_t i) {
      return ops[i].whole ? PlanSectionOp(at, ops[i].body) : PlanKeyOp(at, ops[i].sec, ops[i].key);
    });
  });
}

BOOL WritePrivateProfileKeys(LPCSTR file, LPCSTR section, const std::pair<const char*, const char*>* keys,
                             size_t n) {
  if (!section || (!keys && n > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<ProfileEdit> edits;
  edits.reserve(n);
  for (size_t i = 0; i < n; ++i) edits.push_back(ProfileEdit::Key(section, keys[i].first, keys[i].second));
  return WritePrivateProfileEdits(file, edits.data(), n);
}

BOOL WritePrivateProfileSections(LPCSTR file, const std::pair<const char*, const char*>* sections, size_t n) {
  if (!sections && n > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<ProfileEdit> edits;
  edits.reserve(n);
  for (size_t i = 0; i < n; ++i) edits.push_back(ProfileEdit::Section(sections[i].first, sections[i].second));
  return WritePrivateProfileEdits(file, edits.data(), n);
}

}  // namespace corvane
