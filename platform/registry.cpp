#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"

struct HKEY__ {
  int root;                       // 0 HKLM, 1 HKCU
  std::vector<std::string> path;  // components below the root
  REGSAM sam;
};

namespace {

const char* const kRootNames[2] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

std::string Upper(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::string name;
  std::vector<Value> values;  // enumeration order
  // Upper-cased value name -> its place in values: a key holds one value
  // per PC in some policies, so lookups must not scan.
  std::unordered_map<std::string, size_t> index;
  // Upper-cased name -> key: the map order is the enumeration order.
  std::map<std::string, std::unique_ptr<Key>> subkeys;

  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { DropSubkeys(); }

  Key* Child(const std::string& n) const {
    auto it = subkeys.find(Upper(n));
    return it == subkeys.end() ? nullptr : it->second.get();
  }
  Key* AddChild(const std::string& n) {
    auto& slot = subkeys[Upper(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = n;
    }
    return slot.get();
  }
  Value* Find(const std::string& n) {
    auto it = index.find(Upper(n));
    return it == index.end() ? nullptr : &values[it->second];
  }
  // Sets a value, keeping the place (and the name's case) of an existing one.
  void Put(Value v) {
    auto [it, fresh] = index.try_emplace(Upper(v.name), values.size());
    if (fresh) {
      values.push_back(std::move(v));
    } else {
      values[it->second].type = v.type;
      values[it->second].data = std::move(v.data);
    }
  }
  bool Erase(const std::string& n) {
    auto it = index.find(Upper(n));
    if (it == index.end()) return false;
    const size_t at = it->second;
    index.erase(it);
    values.erase(values.begin() + static_cast<long>(at));
    for (auto& [u, i] : index)
      if (i > at) --i;
    return true;
  }
  void ClearValues() {
    values.clear();
    index.clear();
  }
  // Frees the tree below without recursion: a hand-edited file may nest
  // keys deeper than the stack would take.
  void DropSubkeys() {
    std::vector<std::unique_ptr<Key>> pending;
    for (auto& [u, child] : subkeys) pending.push_back(std::move(child));
    subkeys.clear();
    while (!pending.empty()) {
      std::unique_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      for (auto& [u, child] : k->subkeys) pending.push_back(std::move(child));
      k->subkeys.clear();
    }
  }
};

// Windows refuses keys deeper than this below a root key.
constexpr size_t kMaxDepth = 512;

struct Hive {
  Key roots[2];
  void Clear() {
    for (Key& r : roots) {
      r.ClearValues();
      r.DropSubkeys();
    }
  }
};

// Splits "A\B\\C\" into components; empty ones collapse.
std::vector<std::string> SplitPath(const char* p) {
  std::vector<std::string> out;
  if (!p) return out;
  std::string cur;
  for (const char* c = p; *c; ++c) {
    if (*c == '\\' || *c == '/') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

Key* Walk(Hive& h, int root, const std::vector<std::string>& path) {
  Key* k = &h.roots[root];
  for (const std::string& c : path) {
    k = k->Child(c);
    if (!k) return nullptr;
  }
  return k;
}

// ---- text format -------------------------------------------------------

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool ParseHexBytes(const std::string& text, std::vector<BYTE>* out) {
  out->clear();
  std::string t = Trim(text);
  if (t.empty()) return true;
  size_t i = 0;
  while (i <= t.size()) {
    size_t comma = t.find(',', i);
    std::string item = Trim(t.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
    if (item.empty() || item.size() > 2) return false;
    unsigned v = 0;
    for (char c : item) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    out->push_back(static_cast<BYTE>(v));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return true;
}

// Parses one value line ("name"=type:data or @=type:data) into v.
bool ParseValueLine(const std::string& line, Value* v) {
  size_t eq;
  if (line[0] == '@') {
    v->name.clear();
    eq = line.find_first_not_of(" \t", 1);
    if (eq == std::string::npos || line[eq] != '=') return false;
  } else {
    size_t close = line.find('"', 1);
    if (close == std::string::npos) return false;
    v->name = line.substr(1, close - 1);
    eq = line.find_first_not_of(" \t", close + 1);
    if (eq == std::string::npos || line[eq] != '=') return false;
  }
  std::string rest = Trim(line.substr(eq + 1));
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  std::string type = Upper(Trim(rest.substr(0, colon)));
  std::string data = rest.substr(colon + 1);
  if (type == "SZ" || type == "EXPAND") {
    v->type = type == "SZ" ? REG_SZ : REG_EXPAND_SZ;
    std::string t = Trim(data);
    size_t q1 = t.find('"'), q2 = t.rfind('"');
    std::string text = (q1 != std::string::npos && q2 > q1) ? t.substr(q1 + 1, q2 - q1 - 1) : t;
    v->data.assign(text.begin(), text.end());
    v->data.push_back(0);
    return true;
  }
  if (type == "DWORD") {
    std::string t = Trim(data);
    if (t.empty() || t.size() > 8) return false;
    DWORD n = 0;
    for (char c : t) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      n = n * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    v->type = REG_DWORD;
    v->data.resize(4);
    std::memcpy(v->data.data(), &n, 4);
    return true;
  }
  if (type == "HEX") {
    v->type = REG_BINARY;
    return ParseHexBytes(data, &v->data);
  }
  if (type.size() > 5 && type.compare(0, 4, "HEX(") == 0 && type.back() == ')') {
    std::string num = type.substr(4, type.size() - 5);
    char* end = nullptr;
    unsigned long t = std::strtoul(num.c_str(), &end, 16);
    if (num.empty() || *end) return false;
    v->type = static_cast<DWORD>(t);
    if (!ParseHexBytes(data, &v->data)) return false;
    // Text kept as bytes comes back with its NUL, like sz.
    if ((v->type == REG_SZ || v->type == REG_EXPAND_SZ) && (v->data.empty() || v->data.back() != 0))
      v->data.push_back(0);
    return true;
  }
  return false;
}

void ParseText(const std::string& text, Hive* hive) {
  hive->Clear();
  Key* cur = nullptr;
  size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      cur = nullptr;
      size_t close = line.rfind(']');
      if (close == std::string::npos || close < 2) continue;
      std::vector<std::string> comps = SplitPath(line.substr(1, close - 1).c_str());
      if (comps.empty()) continue;
      std::string r = Upper(comps[0]);
      int root = (r == "HKEY_LOCAL_MACHINE" || r == "HKLM") ? 0 : (r == "HKEY_CURRENT_USER" || r == "HKCU") ? 1 : -1;
      if (root < 0 || comps.size() - 1 > kMaxDepth) continue;
      cur = &hive->roots[root];
      for (size_t i = 1; i < comps.size(); ++i) cur = cur->AddChild(comps[i]);
      continue;
    }
    if (!cur || (line[0] != '"' && line[0] != '@')) continue;
    Value v;
    if (!ParseValueLine(line, &v)) continue;
    cur->Put(std::move(v));
  }
}

void AppendHex(std::string* out, const std::vector<BYTE>& data, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    if (i) out->push_back(',');
    out->push_back(kDigits[data[i] >> 4]);
    out->push_back(kDigits[data[i] & 15]);
  }
}

void FormatValue(const Value& v, std::string* out) {
  // Appended piece by piece: a save formats every value of the registry,
  // and temporaries per value cost more than the file's own bytes.
  if (v.name.empty()) {
    out->append("@=");
  } else {
    out->push_back('"');
    out->append(v.name);
    out->append("\"=");
  }
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
    // Stored text always ends in a NUL. Without another NUL or a line
    // break it is written as text; else as bytes, the closing NUL left off
    // (the reader adds it) unless the text holds other NULs, when every
    // byte is kept so none is lost on the way back.
    const std::string_view text(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
    const bool nuls = text.find('\0') != std::string_view::npos;
    if (!nuls && text.find_first_of("\r\n") == std::string_view::npos) {
      out->append(v.type == REG_SZ ? "sz:\"" : "expand:\"");
      out->append(text);
      out->append("\"\n");
      return;
    }
    *out += v.type == REG_SZ ? "hex(1):" : "hex(2):";
    AppendHex(out, v.data, nuls ? v.data.size() : v.data.size() - 1);
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD n;
    std::memcpy(&n, v.data.data(), 4);
    char b[16];
    std::snprintf(b, sizeof b, "dword:%08x", n);
    *out += b;
  } else if (v.type == REG_BINARY) {
    *out += "hex:";
    AppendHex(out, v.data, v.data.size());
  } else {
    char b[24];
    std::snprintf(b, sizeof b, "hex(%x):", static_cast<unsigned>(v.type));
    *out += b;
    AppendHex(out, v.data, v.data.size());
  }
  *out += "\n";
}

// Keys in enumeration order, each followed by its subkeys; walked with a
// stack of its own, not the call stack.
void FormatKey(const Key& top, const std::string& topPath, std::string* out) {
  std::vector<std::pair<const Key*, std::string>> stack;
  stack.emplace_back(&top, topPath);
  bool isRoot = true;
  while (!stack.empty()) {
    auto [k, path] = std::move(stack.back());
    stack.pop_back();
    if (!isRoot || !k->values.empty()) {
      out->append("\n[");
      out->append(path);
      out->append("]\n");
      for (const Value& v : k->values) FormatValue(v, out);
    }
    isRoot = false;
    for (auto it = k->subkeys.rbegin(); it != k->subkeys.rend(); ++it)
      stack.emplace_back(it->second.get(), path + "\\" + it->second->name);
  }
}

// Into out, cleared first; room for about the size of the last save is
// made once, so a large registry is not copied again as the text grows.
void FormatText(const Hive& h, size_t expect, std::string& out) {
  out.clear();
  out.reserve(expect + expect / 8 + 4096);
  out +=
      "; Registry of this machine. One [key] line, then its values as \"name\"=type:data\n"
      "; (sz:\"text\", expand:\"text\", dword:00000001, hex:01,02, hex(N):bytes; @ is the\n"
      "; default value). Text runs from the first to the last quote, taken literally.\n";
  for (int r = 0; r < 2; ++r) FormatKey(h.roots[r], kRootNames[r], &out);
}

// ---- the store -----------------------------------------------------------

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = -1;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
  Stamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

// Why registry.txt could not be read, as the registry calls report it.
LSTATUS ReadError(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case ELOOP: return ERROR_ACCESS_DENIED;
    default: return ERROR_READ_FAULT;
  }
}

class Store {
 public:
  // Recursive: a RegistryScope holds it for its life while the calls made
  // inside it take it again.
  std::recursive_mutex mu;
  std::set<HKEY> handles;

  std::string FilePath() const { return corvane::MachineRoot() + "/registry.txt"; }

  // Brings the cache up to the file on disk; parses only when it changed.
  // A file that is there but cannot be read whole is an error, never an
  // empty registry: a change made on that would replace it.
  LSTATUS Refresh() {
    if (scopeDepth_ > 0) return scopeErr_;  // the scope read it under the lock
    const bool verify = verify_;
    verify_ = false;
    std::string path = FilePath();
    if (path != cachedPath_) {
      cachedPath_ = path;
      stamp_ = Stamp();
      loaded_ = false;
    }
    struct stat st;
    int fd = corvane::OpenRegularFile(path, O_RDONLY, 0, &st);
    if (fd < 0) {
      if (errno != ENOENT) {
        loaded_ = false;
        return ReadError(errno);
      }
      hive_.Clear();
      stamp_ = Stamp();
      loaded_ = true;
      savedValid_ = false;
      return ERROR_SUCCESS;
    }
    if (loaded_ && !verify && StampOf(st) == stamp_) {
      ::close(fd);
      return ERROR_SUCCESS;
    }
    std::string text;
    int err = 0;
    try {
      text.reserve(static_cast<size_t>(st.st_size));
      char buf[65536];
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
      }
    } catch (const std::bad_alloc&) {
      err = ENOMEM;
    }
    ::close(fd);
    if (err || text.size() < static_cast<size_t>(st.st_size)) {
      loaded_ = false;
      return ReadError(err ? err : EIO);
    }
    // The very bytes the cache was last read from or saved as: nothing to
    // parse (a large registry took longer to parse than to write).
    if (verify && loaded_ && savedValid_ && text == saved_) {
      stamp_ = StampOf(st);
      return ERROR_SUCCESS;
    }
    savedValid_ = false;
    try {
      ParseText(text, &hive_);
    } catch (const std::bad_alloc&) {
      hive_.Clear();
      loaded_ = false;
      return ERROR_READ_FAULT;
    }
    stamp_ = StampOf(st);
    loaded_ = true;
    saved_ = std::move(text);
    savedValid_ = true;
    return ERROR_SUCCESS;
  }

  Hive& hive() { return hive_; }

  // Writes the cached hive to the file atomically. Caller holds the lock.
  bool Save() {
    std::string path = FilePath();
    std::string root = corvane::MachineRoot();
    MakeDirs(root);
    RemoveStaleTemps(root);
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    std::string text;
    try {
      FormatText(hive_, stamp_.size > 0 ? static_cast<size_t>(stamp_.size) : 0, text);
    } catch (const std::bad_alloc&) {
      return Fail();
    }
    // Our own name: whatever is there (a link planted there included) is
    // replaced, never followed.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail();
    size_t off = 0;
    while (off < text.size()) {
      ssize_t w = ::write(fd, text.data() + off, text.size() - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return Fail();
      }
      off += static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
      ::unlink(tmp.c_str());
      return Fail();
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) stamp_ = StampOf(st);
    saved_ = std::move(text);
    savedValid_ = true;
    return true;
  }

  // Runs a read-modify-write under the cross-process lock, always on the
  // file as it is now. Inside a scope the change stays in memory until the
  // scope saves.
  template <class Fn>
  LSTATUS Change(Fn fn) {
    if (scopeDepth_ > 0) {
      if (scopeErr_ != ERROR_SUCCESS) return scopeErr_;
      bool changed = false;
      savedValid_ = false;  // until a save writes what fn left
      LSTATUS rc = fn(hive_, changed);
      scopeDirty_ = scopeDirty_ || changed;
      return rc;
    }
    int lock = -1;
    LSTATUS rc = Lock(&lock);
    if (rc != ERROR_SUCCESS) return rc;
    bool changed = false;
    savedValid_ = false;  // until a save writes what fn left
    rc = fn(hive_, changed);
    if (rc == ERROR_SUCCESS && changed && !Save()) rc = ERROR_WRITE_FAULT;
    ::close(lock);  // releases the flock
    return rc;
  }

  // A scope: the lock and one read now, one save at the end.
  void BeginScope() {
    if (scopeDepth_ > 0) {
      ++scopeDepth_;
      return;
    }
    scopeDirty_ = false;
    scopeErr_ = Lock(&scopeLock_);  // reads the file: the scope is not open yet
    scopeDepth_ = 1;
  }
  LSTATUS EndScope() {
    if (scopeDepth_ == 0 || --scopeDepth_ > 0) return ERROR_SUCCESS;
    LSTATUS rc = scopeErr_;
    if (rc == ERROR_SUCCESS && scopeDirty_ && !Save()) rc = ERROR_WRITE_FAULT;
    if (scopeLock_ >= 0) ::close(scopeLock_);
    scopeLock_ = -1;
    scopeDirty_ = false;
    scopeErr_ = ERROR_SUCCESS;
    return rc;
  }

 private:
  // Takes the cross-process lock and reads the file under it.
  LSTATUS Lock(int* lock) {
    std::string root = corvane::MachineRoot();
    MakeDirs(root);
    *lock = ::open((root + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (*lock < 0) return ERROR_WRITE_FAULT;
    while (::flock(*lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Read again whatever the stamp says (another writer may share it),
    // and parsed only when the bytes are not those the cache holds.
    verify_ = true;
    LSTATUS rc = Refresh();
    if (rc != ERROR_SUCCESS) {
      ::close(*lock);
      *lock = -1;
    }
    return rc;
  }
  bool Fail() {
    loaded_ = false;  // the cache holds a change that did not reach the file
    return false;
  }
  static void MakeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
      if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
  }
  // Temp copies left by writers that were killed before their rename
  // (registry.txt.<pid>.tmp of a process that is gone). Called under the
  // lock; the root holds a handful of names.
  static void RemoveStaleTemps(const std::string& root) {
    DIR* d = ::opendir(root.c_str());
    if (!d) return;
    static const char kPrefix[] = "registry.txt.";
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (std::strncmp(n, kPrefix, sizeof kPrefix - 1) != 0) continue;
      char* end = nullptr;
      long pid = std::strtol(n + sizeof kPrefix - 1, &end, 10);
      if (end == n + sizeof kPrefix - 1 || std::strcmp(end, ".tmp") != 0 || pid <= 0) continue;
      if (pid == getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      ::unlinkat(dirfd(d), n, 0);
    }
    ::closedir(d);
  }

  Hive hive_;
  Stamp stamp_;
  bool loaded_ = false;
  bool verify_ = false;      // the next refresh reads the bytes whatever the stamp
  std::string saved_;        // the bytes hive_ was parsed from or saved as...
  bool savedValid_ = false;  // ...while nothing changed hive_ since
  std::string cachedPath_;
  int scopeDepth_ = 0;
  int scopeLock_ = -1;
  bool scopeDirty_ = false;
  LSTATUS scopeErr_ = ERROR_SUCCESS;
};

Store& TheStore() {
  static Store* s = new Store();  // never destroyed: handles may outlive statics
  return *s;
}

int RootIndex(HKEY k) {
  if (k == HKEY_LOCAL_MACHINE) return 0;
  if (k == HKEY_CURRENT_USER) return 1;
  return -1;
}

// The open key behind a handle (root keys included), checked under the
// store's mutex against the rights the caller needs.
LSTATUS Resolve(Store& s, HKEY k, REGSAM need, int* root, std::vector<std::string>* path, REGSAM* sam = nullptr) {
  int r = RootIndex(k);
  REGSAM granted = KEY_ALL_ACCESS;
  if (r >= 0) {
    path->clear();
  } else {
    if (!k || !s.handles.count(k)) return ERROR_INVALID_HANDLE;
    r = k->root;
    *path = k->path;
    granted = k->sam;
  }
  if ((granted & need) != need) return ERROR_ACCESS_DENIED;
  *root = r;
  if (sam) *sam = granted;
  return ERROR_SUCCESS;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

LSTATUS CopyOut(const std::vector<BYTE>& data, LPBYTE dst, LPDWORD cb) {
  DWORD need = static_cast<DWORD>(data.size());
  if (!cb) return dst ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  if (dst) {
    if (*cb < need) {
      *cb = need;
      return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(dst, data.data(), need);
  }
  *cb = need;
  return ERROR_SUCCESS;
}

LSTATUS OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, REGSAM sam, bool create, PHKEY phkResult, LPDWORD disposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (create && lpSubKey && (lpSubKey[0] == '\\')) return ERROR_BAD_PATHNAME;
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  int root;
  std::vector<std::string> base;
  REGSAM parentSam;
  LSTATUS rc = Resolve(s, hKey, 0, &root, &base, &parentSam);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> path = base;
  for (std::string& c : SplitPath(lpSubKey)) {
    if (create && c.find_first_of("\r\n") != std::string::npos) return ERROR_INVALID_PARAMETER;
    path.push_back(std::move(c));
  }
  if (path.size() > kMaxDepth) return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
  bool created = false;
  if (create) {
    rc = s.Change([&](Hive& h, bool& changed) -> LSTATUS {
      Key* k = Walk(h, root, base);
      if (!k) return ERROR_KEY_DELETED;
      for (size_t i = base.size(); i < path.size(); ++i) {
        Key* next = k->Child(path[i]);
        if (!next) {
          if (!(parentSam & KEY_CREATE_SUB_KEY) && i == base.size()) return ERROR_ACCESS_DENIED;
          next = k->AddChild(path[i]);
          created = changed = true;
        }
        k = next;
      }
      return ERROR_SUCCESS;
    });
  } else {
    if (LSTATUS r = s.Refresh(); r != ERROR_SUCCESS) return r;
    if (!Walk(s.hive(), root, base)) return ERROR_KEY_DELETED;
    if (!Walk(s.hive(), root, path)) return ERROR_FILE_NOT_FOUND;
  }
  if (rc != ERROR_SUCCESS) return rc;
  HKEY h = new HKEY__{root, path, sam};
  s.handles.insert(h);
  *phkResult = h;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, KEY_ALL_ACCESS, false, phkResult, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  return OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, KEY_ALL_ACCESS, true, phkResult, nullptr);
}

namespace {

// Runs fn(Key&) on the current state of the key behind hKey, which must
// have been opened with the rights in need.
template <class Fn>
LSTATUS ReadKey(HKEY hKey, REGSAM need, Fn fn) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  int root;
  std::vector<std::string> path;
  LSTATUS rc = Resolve(s, hKey, need, &root, &path);
  if (rc != ERROR_SUCCESS) return rc;
  if (LSTATUS r = s.Refresh(); r != ERROR_SUCCESS) return r;
  Key* k = Walk(s.hive(), root, path);
  return k ? fn(*k) : ERROR_KEY_DELETED;
}

// Runs fn(Key&, bool& changed) inside a locked read-modify-write.
template <class Fn>
LSTATUS ChangeKey(HKEY hKey, REGSAM need, Fn fn) {
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  int root;
  std::vector<std::string> path;
  LSTATUS rc = Resolve(s, hKey, need, &root, &path);
  if (rc != ERROR_SUCCESS) return rc;
  return s.Change([&](Hive& h, bool& changed) -> LSTATUS {
    Key* k = Walk(h, root, path);
    return k ? fn(*k, changed) : ERROR_KEY_DELETED;
  });
}

}  // namespace

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  std::string name = lpValueName ? lpValueName : "";
  if (name.find_first_of("\"\r\n") != std::string::npos) return ERROR_INVALID_PARAMETER;
  Value nv;
  nv.name = name;
  nv.type = dwType;
  if (IsText(dwType)) {
    // Every byte of cbData is kept, NULs and padding after the text too, as
    // Windows keeps them; text without a closing NUL gets one.
    nv.data.assign(lpData, lpData + cbData);
    if (nv.data.empty() || nv.data.back() != 0) nv.data.push_back(0);
  } else if (cbData) {
    nv.data.assign(lpData, lpData + cbData);
  }
  return ChangeKey(hKey, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LSTATUS {
    Value* v = k.Find(name);
    if (v && v->type == nv.type && v->data == nv.data) return ERROR_SUCCESS;
    k.Put(std::move(nv));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  return ReadKey(hKey, KEY_QUERY_VALUE, [&](Key& k) -> LSTATUS {
    Value* v = k.Find(lpValueName ? lpValueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    return CopyOut(v->data, lpData, lpcbData);
  });
}

LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  return ReadKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](Key& k) -> LSTATUS {
    if (dwIndex >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k.subkeys.begin();
    std::advance(it, dwIndex);
    const std::string& n = it->second->name;
    if (!lpName) return ERROR_INVALID_PARAMETER;
    if (cchName < n.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return ReadKey(hKey, KEY_QUERY_VALUE, [&](Key& k) -> LSTATUS {
    if (dwIndex >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k.values[dwIndex];
    if (*lpcchValueName < v.name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    if (lpType) *lpType = v.type;
    return CopyOut(v.data, lpData, lpcbData);
  });
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::string name = lpValueName ? lpValueName : "";
  return ChangeKey(hKey, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LSTATUS {
    if (!k.Erase(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  std::vector<std::string> sub = SplitPath(lpSubKey);
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  return ChangeKey(hKey, 0, [&](Key& top, bool& changed) -> LSTATUS {
    Key* parent = &top;
    for (size_t i = 0; i + 1 < sub.size(); ++i) {
      parent = parent->Child(sub[i]);
      if (!parent) return ERROR_FILE_NOT_FOUND;
    }
    Key* k = parent->Child(sub.back());
    if (!k) return ERROR_FILE_NOT_FOUND;
    if (!k->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(Upper(sub.back()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (RootIndex(hKey) >= 0 || hKey == HKEY_CLASSES_ROOT || hKey == HKEY_USERS) return ERROR_SUCCESS;
  Store& s = TheStore();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  if (!hKey || !s.handles.erase(hKey)) return ERROR_INVALID_HANDLE;
  delete hKey;
  return ERROR_SUCCESS;
}

DWORD SHGetValueA(HKEY hkey, LPCSTR pszSubKey, LPCSTR pszValue, LPDWORD pdwType, void* pvData, LPDWORD pcbData) {
  HKEY k = nullptr;
  LSTATUS rc = RegOpenKeyExA(hkey, pszSubKey, 0, KEY_QUERY_VALUE, &k);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  rc = RegQueryValueExA(k, pszValue, nullptr, pdwType, static_cast<LPBYTE>(pvData), pcbData);
  RegCloseKey(k);
  return static_cast<DWORD>(rc);
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  if (lpClass && !lpcchClass) return ERROR_INVALID_PARAMETER;
  return ReadKey(hKey, KEY_QUERY_VALUE, [&](Key& k) -> LSTATUS {
    // Keys here have no class.
    if (lpcchClass) {
      if (lpClass && *lpcchClass > 0) lpClass[0] = 0;
      *lpcchClass = 0;
    }
    size_t maxSub = 0, maxName = 0, maxData = 0;
    for (const auto& [u, child] : k.subkeys) maxSub = std::max(maxSub, child->name.size());
    for (const Value& v : k.values) {
      maxName = std::max(maxName, v.name.size());
      maxData = std::max(maxData, v.data.size());
    }
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k.subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSub);
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k.values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
    if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxData);
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) {
      // Keys keep no times of their own: the file's last write stands in.
      struct stat st;
      *lpftLastWriteTime = ::stat(TheStore().FilePath().c_str(), &st) == 0
                               ? corvane::FileTimeFromUnix(st.st_mtim.tv_sec)
                               : FILETIME{0, 0};
    }
    return ERROR_SUCCESS;
  });
}

namespace corvane {

RegistryScope::RegistryScope() {
  Store& s = TheStore();
  s.mu.lock();
  s.BeginScope();
}

RegistryScope::~RegistryScope() { Commit(); }

LSTATUS RegistryScope::Commit() {
  if (done_) return rc_;
  done_ = true;
  Store& s = TheStore();
  rc_ = s.EndScope();
  s.mu.unlock();
  return rc_;
}

}  // namespace corvane
