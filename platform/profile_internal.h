// What the profile files share: the parsed file, the cache's entries and
// the calls one part makes into another.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/profile_watch.h"
#include "platform/types.h"

namespace corvane::profile_detail {

// ---------------------------------------------------------------- names

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Inlined: a parse trims two names per line.
[[gnu::always_inline]] inline std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The first CR or LF from `from` on, or npos. A plain loop: find_first_of
// looks each byte up in the set with a call of its own, and this runs over
// every byte read or written.
inline size_t FindBreak(std::string_view s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return std::string_view::npos;
}

// Text up to the first line break: the rest would become lines of its own.
inline std::string_view OneLine(std::string_view s) {
  size_t p = FindBreak(s);
  return p == std::string_view::npos ? s : s.substr(0, p);
}

inline unsigned char Lower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

struct CiHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ Lower(c)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
struct CiEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
  }
};

// ---------------------------------------------------------------- parsed file

enum class Encoding { Bytes, Utf8Bom, Utf16 };
enum class Kind : uint8_t { Blank, Comment, Header, Key, Other };

constexpr uint32_t kNone = UINT32_MAX;

// Open-addressing table of uint32 values by a stored hash: one allocation
// per table instead of a node per name, so a cached file stays small.
class FlatIndex {
 public:
  // The first value with hash h that match(value) accepts, or kNone.
  template <class Match>
  uint32_t Find(uint32_t h, Match match) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.val == kNone) return kNone;
      if (s.hash == h && match(s.val)) return s.val;
    }
  }
  // Adds v unless an accepted value with hash h is there already (the first
  // of duplicate names wins).
  template <class Match>
  void AddFirst(uint32_t h, uint32_t v, Match match) {
    if (Find(h, match) != kNone) return;
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow(slots_.empty() ? 4 : slots_.size() * 2);
    Put(h, v);
    ++count_;
  }
  void Reserve(size_t n) {
    size_t want = 4;
    while (want * 3 < n * 4) want *= 2;
    if (want > slots_.size()) Grow(want);
  }
  size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t val = kNone;
  };
  void Put(uint32_t h, uint32_t v) {
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (slots_[i].val != kNone) i = (i + 1) & mask;
    slots_[i] = Slot{h, v};
  }
  void Grow(size_t n) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(n, Slot{});
    for (const Slot& s : old)
      if (s.val != kNone) Put(s.hash, s.val);
  }
  std::vector<Slot> slots_;
  uint32_t count_ = 0;
};

inline uint32_t NameHash(std::string_view s) { return static_cast<uint32_t>(CiHash()(s)); }
// Keys are indexed per section: the section number is part of the hash.
inline uint32_t KeyHash(uint32_t section, std::string_view key) {
  uint64_t h = CiHash()(key) ^ (uint64_t(section + 1) * 0x9E3779B97F4A7C15ull);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// A line as offsets into Profile::text (the lines' bytes back to back,
// without their breaks). A key line keeps where its '=' is; its key and
// value are trimmed when asked for: a large fleet keeps hundreds of
// thousands of lines cached.
struct Line {
  uint32_t off = 0, len = 0;
  uint32_t eq = 0;  // the '=' within the line (key lines)
  Kind kind = Kind::Blank;
};

struct Section {
  uint32_t nb = 0, nl = 0;    // trimmed name within Profile::text
  uint32_t header = 0;
  uint32_t end = 0;           // one past its last line
  uint32_t lastNonBlank = 0;  // where a new key goes after
  bool indexed = true;        // its keys are in Profile::keyIndex (else looked for line by line)
};

struct Profile {
  Encoding enc = Encoding::Bytes;
  bool endsWithBreak = true;  // the text is empty or ends with CR/LF
  std::string text;
  std::vector<Line> lines;
  std::vector<Section> sections;
  FlatIndex sectionIndex;  // first section of each name
  FlatIndex keyIndex;      // first key of each name in each section
  // Sections begun from now on get their keys indexed only when named here
  // (nullptr: all). A file planned against between the steps of a batch
  // indexes just the sections the batch looks keys up in.
  // Keys of the others are looked for line by line (a section written whole
  // is mostly read whole, or for a key or two).
  const std::vector<std::string>* keySections = nullptr;
  // A file of a few lines keeps no index: it is searched line by line,
  // which is as quick for so few, and most cached files are that small.
  // The indexes are built once it grows past kScanLines.
  static constexpr size_t kScanLines = 16;
  bool scanned = true;

  std::string_view Text(const Line& l) const { return std::string_view(text).substr(l.off, l.len); }
  std::string_view Text(uint32_t i) const { return Text(lines[i]); }
  std::string_view Key(const Line& l) const { return Trim(std::string_view(text).substr(l.off, l.eq)); }
  std::string_view Value(const Line& l) const {
    return Trim(std::string_view(text).substr(l.off + l.eq + 1, l.len - l.eq - 1));
  }
  std::string_view Name(const Section& s) const { return std::string_view(text).substr(s.nb, s.nl); }

  // Classifies one more line; a full parse and an append share this.
  void AddLine(std::string_view src) {
    Line ln;
    ln.off = static_cast<uint32_t>(text.size());
    ln.len = static_cast<uint32_t>(src.size());
    text.append(src);
    const std::string_view t(text.data() + ln.off, src.size());
    size_t p = 0;
    while (p < t.size() && IsBlank(t[p])) ++p;
    const uint32_t idx = static_cast<uint32_t>(lines.size());
    if (p == t.size()) {
      ln.kind = Kind::Blank;
    } else if (t[p] == '[') {
      ln.kind = Kind::Header;
      size_t close = t.find(']', p + 1);
      std::string_view name =
          Trim(t.substr(p + 1, close == std::string_view::npos ? std::string_view::npos : close - p - 1));
      Section s;
      s.nb = static_cast<uint32_t>(ln.off + (name.data() - t.data()));
      s.nl = static_cast<uint32_t>(name.size());
      s.header = idx;
      s.end = idx + 1;
      s.lastNonBlank = idx;
      if (keySections)
        s.indexed = std::any_of(keySections->begin(), keySections->end(),
                                [&](const std::string& k) { return CiEq()(k, name); });
      const uint32_t si = static_cast<uint32_t>(sections.size());
      sections.push_back(s);
      if (!scanned) IndexSection(si);
    } else if (t[p] == ';') {
      ln.kind = Kind::Comment;
    } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
      ln.kind = Kind::Key;
      ln.eq = static_cast<uint32_t>(eq);
    } else {
      ln.kind = Kind::Other;
    }
    lines.push_back(ln);
    if (!sections.empty() && ln.kind != Kind::Header) {
      const uint32_t si = static_cast<uint32_t>(sections.size() - 1);
      Section& s = sections.back();
      s.end = idx + 1;
      if (ln.kind != Kind::Blank) s.lastNonBlank = idx;
      if (ln.kind == Kind::Key && s.indexed && !scanned) IndexKey(si, idx);
    }
    if (scanned && lines.size() > kScanLines) BuildIndexes();
  }

  void IndexSection(uint32_t si) {
    sectionIndex.AddFirst(NameHash(Name(sections[si])), si,
                          [&](uint32_t o) { return CiEq()(Name(sections[o]), Name(sections[si])); });
  }
  void IndexKey(uint32_t si, uint32_t idx) {
    const Section& s = sections[si];
    const std::string_view k = Key(lines[idx]);
    keyIndex.AddFirst(KeyHash(si, k), idx,
                      [&](uint32_t o) { return o > s.header && o < s.end && CiEq()(Key(lines[o]), k); });
  }
  // Every section and key so far, in file order (the first of duplicate
  // names wins, as when indexed line by line).
  void BuildIndexes() {
    scanned = false;
    keyIndex.Reserve(lines.size());
    for (uint32_t si = 0; si < sections.size(); ++si) {
      IndexSection(si);
      const Section& s = sections[si];
      if (!s.indexed) continue;
      for (uint32_t o = s.header + 1; o < s.end; ++o)
        if (lines[o].kind == Kind::Key) IndexKey(si, o);
    }
  }

  const Section* Find(std::string_view name) const {
    name = Trim(name);
    if (scanned) {
      for (const Section& s : sections)
        if (CiEq()(Name(s), name)) return &s;
      return nullptr;
    }
    uint32_t i = sectionIndex.Find(NameHash(name), [&](uint32_t o) { return CiEq()(Name(sections[o]), name); });
    return i == kNone ? nullptr : &sections[i];
  }
  const Line* FindKey(const Section& s, std::string_view key) const {
    key = Trim(key);
    if (scanned || !s.indexed) {
      for (uint32_t o = s.header + 1; o < s.end; ++o)
        if (lines[o].kind == Kind::Key && CiEq()(Key(lines[o]), key)) return &lines[o];
      return nullptr;
    }
    const uint32_t si = static_cast<uint32_t>(&s - sections.data());
    uint32_t i = keyIndex.Find(KeyHash(si, key), [&](uint32_t o) {
      return o > s.header && o < s.end && CiEq()(Key(lines[o]), key);
    });
    return i == kNone ? nullptr : &lines[i];
  }
  size_t Bytes() const {
    return sizeof(*this) + text.capacity() + lines.capacity() * sizeof(Line) +
           sections.capacity() * sizeof(Section) + sectionIndex.Bytes() + keyIndex.Bytes();
  }
};

struct FileKey {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  mode_t mode = 0;  // a rewrite keeps it
  timespec mtim{}, ctim{};
  bool operator==(const FileKey& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mode == o.mode &&
           mtim.tv_sec == o.mtim.tv_sec &&
           mtim.tv_nsec == o.mtim.tv_nsec && ctim.tv_sec == o.ctim.tv_sec &&
           ctim.tv_nsec == o.ctim.tv_nsec;
  }
};

using corvane::profile_detail::FolderWatcher;
using corvane::profile_detail::WatchedFolder;

struct Entry {
  bool alive = true;  // false once dropped from the cache (path slots may still hold it)
  FileKey key;
  std::shared_ptr<Profile> prof;
  bool racy = false;
  // Kept only while racy: a pointer, as nearly every entry has none and a
  // fleet's cache holds tens of thousands of entries.
  std::unique_ptr<std::string> raw;
  size_t bytes = 0;
  const std::string* host = nullptr;  // its key in the cache
  Entry* newer = nullptr;             // recency list
  Entry* older = nullptr;
  // Checked without a stat while the folder's watch reports nothing newer
  // than the moment the entry was last validated.
  const WatchedFolder* folder = nullptr;
  uint64_t validSeq = 0;
};

// The current parse of a file. Returns false when the file cannot be read
// (*err holds errno). The path map is refreshed once when the mapped file is
// gone, as another spelling may exist now. On success *hold (when given)
// comes back locked on g_mu, so the caller reads the parse as it is.
struct Current {
  std::string host;
  std::shared_ptr<Profile> prof;
  FileKey key;
};

// Not noexcept on purpose: the standard tables then keep each node's hash,
// so a look or a growth does not hash again every long path it passes.
struct ExactHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// The caller's file name text -> host path, and the cache entry last found
// there. The entry is used without any look at the disk only while it is
// quiet (see Entry); otherwise the host path is checked and, when the file
// is missing, resolved again.
struct PathSlot {
  std::string host;
  std::shared_ptr<Entry> entry;
  bool missing = false;  // the last look found no file there (a hint for writers)
};

constexpr int64_t kWriteLockWaitNs = 10000000000LL;
constexpr int64_t kReadLockWaitNs = 2000000000LL;
// Files we write are kept parsed in the cache up to this size.
constexpr size_t kKeepWrittenBytes = size_t(64) << 10;
// A writer keeps the room of its last file's bytes up to this size.
constexpr size_t kKeepScratchBytes = size_t(4) << 20;

// Full parses made (ProfileParseCount).
extern std::atomic<unsigned long> g_parses;

// The cache (profile_cache.cpp).
extern std::mutex g_mu;  // cache, path maps and watcher
extern std::unordered_map<std::string, std::shared_ptr<Entry>> g_cache;
extern size_t g_bytes;
extern std::unordered_map<std::string, PathSlot, ExactHash, std::equal_to<>> g_paths;
extern std::mutex g_writeMu;  // one read-modify-write at a time in this process
// This thread holds a file's write lock.
extern thread_local bool t_writing;

FileKey KeyOf(const struct stat& st);
int64_t Ns(const timespec& t);
void Touch(Entry& e);
// Forgets the bytes kept while the entry was racy.
void DropRawLocked(Entry& e);
std::shared_ptr<Entry> StoreLocked(const std::string& host, const FileKey& key, std::shared_ptr<Profile> prof,
                                   bool racy, std::string raw);
void DropLocked(const std::string& host);
void EvictLocked();
void ClearLocked();
void DrainLocked();
// slotOut: the caller's path slot (valid while g_pathsEpoch stays);
// folderOut: the watch on the host folder when a known folder answered.
std::string HostPathLocked(LPCSTR file, bool fresh, std::unique_lock<std::mutex>& lk, bool* mapped,
                           bool unknown = false, PathSlot** slotOut = nullptr,
                           const WatchedFolder** folderOut = nullptr);
void CheckRootLocked();
bool FlockWithin(int fd, int op, int64_t limitNs, bool* waited = nullptr);
std::string Dir(const std::string& host);
bool Load(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>* hold);

// Parsing and writing back (profile_parse.cpp).
std::shared_ptr<Profile> Parse(std::string_view raw);
void SerializeInto(std::string& text, const std::vector<std::string_view>& lines, Encoding enc);
std::string Serialize(const std::vector<std::string_view>& lines, Encoding enc);

// Buffers (profile.cpp).
DWORD WinError(int e, bool writing);

// Writes (profile_write.cpp).
void SplitBody(const char* body, std::vector<std::string_view>& out);

}  // namespace corvane::profile_detail

using namespace corvane::profile_detail;
