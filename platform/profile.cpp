#include "platform/profile.h"
#include "platform/profile_file.h"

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

namespace {

// ---------------------------------------------------------------- names

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
size_t FindBreak(std::string_view s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return std::string_view::npos;
}

// Text up to the first line break: the rest would become lines of its own.
std::string_view OneLine(std::string_view s) {
  size_t p = FindBreak(s);
  return p == std::string_view::npos ? s : s.substr(0, p);
}

unsigned char Lower(char c) {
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

uint32_t NameHash(std::string_view s) { return static_cast<uint32_t>(CiHash()(s)); }
// Keys are indexed per section: the section number is part of the hash.
uint32_t KeyHash(uint32_t section, std::string_view key) {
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

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() / 2);
  size_t n = raw.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(raw[2 * i]) |
                                 (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Bytes that are not valid UTF-8 are taken as Latin-1 so nothing is lost.
std::string Utf8ToUtf16(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xC2 && c < 0xF5) {
      len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (i + len <= s.size()) {
        cp = c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
          unsigned char cc = static_cast<unsigned char>(s[i + k]);
          if ((cc & 0xC0) != 0x80) {
            len = 1;
            break;
          }
          cp = (cp << 6) | (cc & 0x3F);
        }
      } else {
        len = 1;
      }
      if (len == 1) cp = c;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::shared_ptr<Profile> Parse(std::string_view raw) {
  auto p = std::make_shared<Profile>();
  std::string decoded;
  std::string_view text(raw);
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    p->enc = Encoding::Utf8Bom;
    text.remove_prefix(3);
  } else if (text.size() >= 2 && text.substr(0, 2) == "\xFF\xFE") {
    p->enc = Encoding::Utf16;
    decoded = Utf16ToUtf8(text.substr(2));
    text = decoded;
  }
  p->endsWithBreak = text.empty() || text.back() == '\n' || text.back() == '\r';
  // Sized once: the parse keeps no spare room.
  size_t breaks = 0;
  for (size_t k = 0; k < text.size(); ++k)
    breaks += text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
  p->lines.reserve(breaks + 1);
  p->text.reserve(text.size());
  if (breaks + 1 > Profile::kScanLines) p->keyIndex.Reserve(breaks + 1);
  size_t i = 0;
  while (i < text.size()) {
    size_t e = FindBreak(text, i);
    if (e == std::string_view::npos) {
      p->AddLine(text.substr(i));
      break;
    }
    p->AddLine(text.substr(i, e - i));
    i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  if (p->lines.capacity() > p->lines.size() + p->lines.size() / 4) p->lines.shrink_to_fit();
  return p;
}

// Into text (its room kept from an earlier call).
void SerializeInto(std::string& text, const std::vector<std::string_view>& lines, Encoding enc) {
  const size_t bom = enc == Encoding::Utf8Bom ? 3 : 0;
  size_t n = bom;
  for (const auto& l : lines) n += l.size() + 2;
  // Sized once and filled by copies: this runs over every byte written.
  text.resize(n);
  char* out = text.data();
  std::memcpy(out, "\xEF\xBB\xBF", bom);
  out += bom;
  for (const auto& l : lines) {
    std::memcpy(out, l.data(), l.size());
    out += l.size();
    *out++ = '\r';
    *out++ = '\n';
  }
  if (enc == Encoding::Utf16) text = "\xFF\xFE" + Utf8ToUtf16(text);
}

std::string Serialize(const std::vector<std::string_view>& lines, Encoding enc) {
  std::string text;
  SerializeInto(text, lines, enc);
  return text;
}

// ---------------------------------------------------------------- cache

std::atomic<unsigned long> g_parses{0};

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

using corvane::profile_detail::FolderWatcher;
using corvane::profile_detail::WatchedFolder;

struct Entry {
  bool alive = true;  // false once dropped from the cache (path slots may still hold it)
  FileKey key;
  std::shared_ptr<Profile> prof;
  bool racy = false;
  std::string raw;  // kept only while racy
  size_t bytes = 0;
  const std::string* host = nullptr;  // its key in the cache
  Entry* newer = nullptr;             // recency list
  Entry* older = nullptr;
  // Checked without a stat while the folder's watch reports nothing newer
  // than the moment the entry was last validated.
  const WatchedFolder* folder = nullptr;
  uint64_t validSeq = 0;
};

// The cache is bounded by bytes, not by count: a large fleet leaves six or
// seven small files per client, and evicting during a fill would turn each
// read into a parse.
constexpr size_t kMaxBytes = size_t(256) << 20;
constexpr size_t kMaxPaths = size_t(1) << 18;
constexpr size_t kMaxDirs = 16384;

std::mutex g_mu;  // cache, path maps and watcher
std::unordered_map<std::string, std::shared_ptr<Entry>> g_cache;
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

void Touch(Entry& e) {
  if (g_newest == &e) return;
  Unlink(e);
  PushNewest(e);
}

struct ExactHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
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
std::unordered_map<std::string, PathSlot, ExactHash, std::equal_to<>> g_paths;
std::string g_pathsRoot;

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
  std::string().swap(e.raw);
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
  g_newest = g_oldest = nullptr;
  g_bytes = 0;
  g_paths.clear();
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
  e.raw = racy ? std::move(raw) : std::string();
  e.bytes = e.prof->Bytes() + e.raw.capacity() + sizeof(Entry) + host.capacity() + 96;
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
                           bool unknown = false) {
  *mapped = false;
  if (!fresh && file && !unknown) {
    auto it = g_paths.find(std::string_view(file));
    if (it != g_paths.end()) return it->second.host;
  }
  std::string win = WinName(file);
  std::string host;
  if (!fresh) {
    size_t cut = FolderCut(win);
    if (cut != std::string::npos) {
      auto d = g_dirs.find(std::string_view(win).substr(0, cut));
      if (d != g_dirs.end()) {
        if (DirValid(d->second)) {
          host.reserve(d->second.host.size() + win.size() - cut);
          host = d->second.host;
          host += '/';
          host.append(win, cut + 1);
        } else {
          g_dirs.erase(d);
        }
      }
    }
  }
  if (host.empty()) {
    lk.unlock();
    host = corvane::MapPath(win);
    lk.lock();
    *mapped = true;
  }
  if (file) {
    if (g_paths.size() >= kMaxPaths) g_paths.clear();
    PathSlot& slot = g_paths[file];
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
    g_paths.clear();
    g_dirs.clear();
    g_pathsRoot = std::string(r);
  }
}

// Waits for a flock within a time limit: another program holding a file
// locked for ever must not hold the console with it.
bool FlockWithin(int fd, int op, int64_t limitNs, bool* waited = nullptr) {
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

constexpr int64_t kWriteLockWaitNs = 10000000000LL;
constexpr int64_t kReadLockWaitNs = 2000000000LL;

// This thread holds a file's write lock (its own reads of the file then
// take no shared lock: flock would make them wait for itself).
thread_local bool t_writing = false;

// Agents' files are kilobytes; a file past this is not one of them (a huge
// sparse file, a runaway writer) and is read as unreadable rather than
// sized into memory.
constexpr off_t kMaxFileBytes = off_t(32) << 20;
// Files we write are kept parsed in the cache up to this size.
constexpr size_t kKeepWrittenBytes = size_t(64) << 10;
// A writer keeps the room of its last file's bytes up to this size.
constexpr size_t kKeepScratchBytes = size_t(4) << 20;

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

// The current parse of a file. Returns false when the file cannot be read
// (*err holds errno). The path map is refreshed once when the mapped file is
// gone, as another spelling may exist now. On success *hold (when given)
// comes back locked on g_mu, so the caller reads the parse as it is.
struct Current {
  std::string host;
  std::shared_ptr<Profile> prof;
  FileKey key;
};

bool LoadSlow(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>& lk, bool unknown);

bool Load(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>* hold) {
  std::unique_lock<std::mutex> lk(g_mu);
  DrainLocked();
  CheckRootLocked();
  bool unknown = false;  // no slot: the path is mapped without looking again
  if (file) {
    auto it = g_paths.find(std::string_view(file));
    unknown = it == g_paths.end();
    if (!unknown && it->second.entry && Quiet(*it->second.entry)) {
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
  if (!LoadSlow(file, cur, err, lk, unknown)) return false;
  if (hold) *hold = std::move(lk);
  return true;
}

// Marks the entry quiet when the watch saw nothing since `since` (taken
// after the watch was armed and before the file was looked at), and links
// it to the caller's path. Called with g_mu held. No drain here: an event
// raised before the look and still queued gets a sequence above `since`
// when the next call drains it, which makes the entry checked again.
void SettleLocked(LPCSTR file, std::shared_ptr<Entry> keep, const WatchedFolder* folder,
                  uint64_t since, bool plain) {
  Entry& e = *keep;
  if (!e.alive) return;  // dropped meanwhile
  e.folder = plain && FolderWatcher::Quiet(folder, since) ? folder : nullptr;
  e.validSeq = since;
  if (!file) return;
  auto it = g_paths.find(std::string_view(file));
  if (it == g_paths.end()) return;
  it->second.missing = false;
  auto c = g_cache.find(it->second.host);
  if (c != g_cache.end() && c->second == keep) it->second.entry = std::move(keep);
}

// Resolves the file's host path and arms the watch on its folder.
struct Where {
  const WatchedFolder* folder = nullptr;
  uint64_t since = 0;
  bool cached = false;  // the cache holds a parse of that host path
};

Where LocateLocked(LPCSTR file, bool fresh, Current& cur, std::unique_lock<std::mutex>& lk, bool unknown = false) {
  bool mapped = false;
  cur.host = HostPathLocked(file, fresh, lk, &mapped, unknown);
  Where w;
  w.folder = g_watch.Watch(Dir(cur.host));
  w.since = g_watch.Seq();
  if (mapped && w.folder) RememberDirLocked(WinName(file), cur.host, w.folder, w.since);
  w.cached = g_cache.find(cur.host) != g_cache.end();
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

bool LoadSlow(LPCSTR file, Current& cur, int* err, std::unique_lock<std::mutex>& lk, bool unknown) {
  Where w = LocateLocked(file, false, cur, lk, unknown);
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
        SettleLocked(file, it->second, w.folder, w.since, plain);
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
    if (it != g_cache.end() && it->second->racy && it->second->raw == raw) {
      Entry& en = *it->second;
      en.key = key;
      if (!racy) {
        en.racy = false;
        g_bytes -= en.raw.capacity();
        en.bytes -= en.raw.capacity();
        std::string().swap(en.raw);
      }
      cur.prof = en.prof;
      cur.key = key;
      SettleLocked(file, it->second, w.folder, w.since, plain);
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
  SettleLocked(file, StoreLocked(cur.host, key, cur.prof, racy, std::move(keepRaw)), w.folder, w.since, plain);
  return true;
}

// ---------------------------------------------------------------- buffers

DWORD CopyValue(std::string_view v, LPSTR buf, DWORD n) {
  if (n == 0 || !buf) return 0;
  if (v.size() < n) {
    std::memcpy(buf, v.data(), v.size());
    buf[v.size()] = 0;
    return static_cast<DWORD>(v.size());
  }
  std::memcpy(buf, v.data(), n - 1);
  buf[n - 1] = 0;
  SetLastError(ERROR_MORE_DATA);
  return n - 1;
}

// list: NUL-terminated items; the closing second NUL is added here. Name
// lists (names: sections, or a section's keys) that need exactly the
// buffer's size count as not fitting, as on Windows: nSize - 2 comes back
// (the bytes are the same).
DWORD CopyList(const std::string& list, LPSTR buf, DWORD n, bool names = false) {
  if (n == 0 || !buf) return 0;
  if (list.size() + 1 < n || (list.size() + 1 == n && (!names || list.empty()))) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = 0;
    if (list.empty() && n >= 2) buf[1] = 0;
    return static_cast<DWORD>(list.size());
  }
  if (n == 1) {
    buf[0] = 0;
    return 0;
  }
  std::memcpy(buf, list.data(), n - 2);
  buf[n - 2] = 0;
  buf[n - 1] = 0;
  SetLastError(ERROR_MORE_DATA);
  return n - 2;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string SectionNames(const Profile& p) {
  std::string out;
  for (uint32_t i = 0; i < p.sections.size(); ++i) {
    const Section& s = p.sections[i];
    // An empty name would end the list there, hiding every later one.
    if (s.nl == 0 || p.Find(p.Name(s)) != &s) continue;
    out += p.Name(s);
    out += '\0';
  }
  return out;
}

std::string KeyNames(const Profile& p, const Section& s) {
  std::string out;
  for (uint32_t i = s.header + 1; i < s.end; ++i) {
    const Line& l = p.lines[i];
    if (l.kind != Kind::Key || p.FindKey(s, p.Key(l)) != &l) continue;
    out += p.Key(l);
    out += '\0';
  }
  return out;
}

DWORD WinError(int e, bool writing) {
  switch (e) {
    case ENOENT: return writing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENXIO:  // a FIFO without a reader, a socket
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return writing ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
  }
}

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
  g_bytes -= en.raw.capacity();
  en.bytes -= en.raw.capacity();
  std::string().swap(en.raw);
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

}  // namespace

// ---------------------------------------------------------------- public calls

namespace {

// The default as the key reads use it: trailing blanks dropped.
std::string_view DefaultText(LPCSTR def) {
  std::string_view d(def ? def : "");
  while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
  return d;
}

// One key's value as GetPrivateProfileStringA returns it, for a parsed file
// p (nullptr: it could not be read, loadErr says why) and the first section
// s of the name asked for (nullptr: none). Sets the last error.
DWORD CopyKey(const Profile* p, const Section* s, LPCSTR key, LPCSTR def, LPSTR buf, DWORD n,
              DWORD loadErr) {
  const Line* l = p && s && key ? p->FindKey(*s, key) : nullptr;
  SetLastError(ERROR_SUCCESS);
  if (l) return CopyValue(Unquote(p->Value(*l)), buf, n);
  DWORD r = CopyValue(DefaultText(def), buf, n);
  if (!p)
    SetLastError(loadErr);
  else if (GetLastError() == ERROR_SUCCESS)
    SetLastError(ERROR_FILE_NOT_FOUND);
  return r;
}

// The leading number of a value GetPrivateProfileIntA reads, as the
// system's base-0 conversion takes it: blanks, optional sign, then a 0x, 0o
// or 0b prefix for hex, octal or binary (else decimal; a leading 0 alone is
// no prefix), digits up to the first one outside the base, wrapping modulo
// 2^32.
UINT LeadingNumber(const char* s) {
  while (IsBlank(*s)) ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  uint32_t base = 10;
  if (s[0] == '0') {
    const char p = static_cast<char>(Lower(s[1]));
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
    if (base != 10) s += 2;
  }
  uint32_t v = 0;
  for (;; ++s) {
    uint32_t d;
    if (*s >= '0' && *s <= '9') d = static_cast<uint32_t>(*s - '0');
    else if (Lower(*s) >= 'a' && Lower(*s) <= 'f') d = Lower(*s) - 'a' + 10u;
    else break;
    if (d >= base) break;
    v = v * base + d;
  }
  return neg ? 0u - v : v;
}

// Integer reads go through a value buffer of this size.
constexpr DWORD kIntBuffer = 1024;

// The string and int reads of a section reader, through its buffer read.
template <class R>
std::string StringVia(const R& r, LPCSTR key, LPCSTR def, DWORD size) {
  char small[kIntBuffer];
  std::string big;
  char* buf = small;
  if (size > sizeof small) {
    big.resize(size);
    buf = big.data();
  }
  DWORD n = r.Get(key, def, buf, size);
  return std::string(buf, n);
}

template <class R>
int IntVia(const R& r, LPCSTR key, int def) {
  char buf[kIntBuffer];
  if (!key || r.Get(key, "", buf, sizeof buf) == 0) return def;
  return static_cast<int>(LeadingNumber(buf));
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Current cur;
  int err = 0;
  std::unique_lock<std::mutex> lk;  // writers change cached files in place
  if (!Load(lpFileName, cur, &err, &lk)) {
    if (!lpAppName) {
      DWORD r = CopyList(std::string(), lpReturnedString, nSize);
      SetLastError(WinError(err, false));
      return r;
    }
    return CopyKey(nullptr, nullptr, lpKeyName, lpDefault, lpReturnedString, nSize, WinError(err, false));
  }
  const Profile& p = *cur.prof;
  SetLastError(ERROR_SUCCESS);
  if (!lpAppName) return CopyList(SectionNames(p), lpReturnedString, nSize, true);
  const Section* s = p.Find(lpAppName);
  if (s && !lpKeyName) return CopyList(KeyNames(p, *s), lpReturnedString, nSize, true);
  return CopyKey(&p, s, lpKeyName, lpDefault, lpReturnedString, nSize, ERROR_SUCCESS);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  char buf[kIntBuffer];
  DWORD n = GetPrivateProfileStringA(lpAppName, lpKeyName, "", buf, sizeof buf, lpFileName);
  if (n == 0) return static_cast<UINT>(nDefault);
  return LeadingNumber(buf);
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0 || !lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Current cur;
  int err = 0;
  std::unique_lock<std::mutex> lk;
  if (!Load(lpFileName, cur, &err, &lk)) {
    DWORD r = CopyList(std::string(), lpReturnedString, nSize);
    SetLastError(WinError(err, false));
    return r;
  }
  std::string out;
  {
    const Profile& p = *cur.prof;
    if (const Section* s = p.Find(lpAppName)) {
      for (uint32_t i = s->header + 1; i < s->end; ++i) {
        const Line& l = p.lines[i];
        if (l.kind == Kind::Key) {
          out += p.Key(l);
          out += '=';
          out += p.Value(l);
        } else if (l.kind == Kind::Other) {
          out += Trim(p.Text(l));
        } else {
          continue;
        }
        out += '\0';
      }
    }
  }
  SetLastError(ERROR_SUCCESS);
  return CopyList(out, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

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

ProfileBody::ProfileBody(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {
  SplitBody(text_->c_str(), lines_);
}

unsigned long ProfileParseCount() { return g_parses.load(); }

void ProfileCacheClear() {
  std::lock_guard<std::mutex> lk(g_mu);
  ClearLocked();
}

ProfileSection::ProfileSection(LPCSTR file, LPCSTR section) {
  Current cur;
  int err = 0;
  std::unique_lock<std::mutex> lk;
  if (!Load(file, cur, &err, &lk)) {
    err_ = WinError(err, false);
    return;
  }
  if (section) {
    if (const Section* s = cur.prof->Find(section))
      section_ = static_cast<uint32_t>(s - cur.prof->sections.data());
  }
  file_ = std::move(cur.prof);
}

ProfileSection::~ProfileSection() = default;

DWORD ProfileSection::Get(LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const {
  if (!buf || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!file_) return CopyKey(nullptr, nullptr, key, def, buf, size, err_);
  // Writers append to a cached file in place: read it under the cache lock.
  std::lock_guard<std::mutex> lk(g_mu);
  const Profile& p = *static_cast<const Profile*>(file_.get());
  const Section* s = section_ == UINT32_MAX ? nullptr : &p.sections[section_];
  return CopyKey(&p, s, key, def, buf, size, ERROR_SUCCESS);
}

std::string ProfileSection::Get(LPCSTR key, LPCSTR def, DWORD size) const {
  return StringVia(*this, key, def, size);
}

int ProfileSection::GetInt(LPCSTR key, int def) const {
  return IntVia(*this, key, def);
}

ProfileFile::ProfileFile(LPCSTR file) {
  Current cur;
  int err = 0;
  if (!Load(file, cur, &err, nullptr)) {
    err_ = WinError(err, false);
    return;
  }
  file_ = std::move(cur.prof);
}

ProfileFile::~ProfileFile() = default;

ProfileFile::Part ProfileFile::Section(LPCSTR section) const {
  uint32_t at = UINT32_MAX;
  if (file_ && section) {
    // Writers append to a cached file in place: read it under the cache lock.
    std::lock_guard<std::mutex> lk(g_mu);
    const Profile& p = *static_cast<const Profile*>(file_.get());
    if (const ::Section* s = p.Find(section)) at = static_cast<uint32_t>(s - p.sections.data());
  }
  return Part(this, at);
}

DWORD ProfileFile::Part::Get(LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const {
  if (!buf || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!file_->file_) return CopyKey(nullptr, nullptr, key, def, buf, size, file_->err_);
  std::lock_guard<std::mutex> lk(g_mu);
  const Profile& p = *static_cast<const Profile*>(file_->file_.get());
  const ::Section* s = section_ == UINT32_MAX ? nullptr : &p.sections[section_];
  return CopyKey(&p, s, key, def, buf, size, ERROR_SUCCESS);
}

std::string ProfileFile::Part::Get(LPCSTR key, LPCSTR def, DWORD size) const {
  return StringVia(*this, key, def, size);
}

int ProfileFile::Part::GetInt(LPCSTR key, int def) const {
  return IntVia(*this, key, def);
}

}  // namespace corvane
