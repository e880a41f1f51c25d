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

}  // namespace corvane::profile_detail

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

namespace corvane {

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
