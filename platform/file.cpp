/*
 * Emulates part of the Windows file API on a POSIX host. Windows paths are mapped to host paths,
 * errno values become Windows codes through SetLastError, and stat times become FILETIME ticks of
 * 100 ns since 1601. Handles are KernelObject subclasses: FileObject wraps a descriptor used by
 * CreateFileA, ReadFile, WriteFile and the time calls, and FindObject holds a sorted snapshot of a
 * listing that FindNextFileA steps through. WinFopen builds stdio streams on fopencookie, whose
 * callbacks convert line ends in text mode. When closed, a file written through a handle or stream
 * is passed to StampPinnedTime.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/testclock.h"

namespace corvane {
namespace {

constexpr int64_t kEpochDiff = 116444736000000000LL;  // 1601 -> 1970 in 100 ns
constexpr int64_t kTicksPerSecond = 10000000LL;

// Joins the two 32-bit halves into one count of 100 ns ticks since 1601.
int64_t Ticks(const FILETIME& ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// Splits a tick count back into halves; for example, 0x100000002 gives high 1 and low 2.
FILETIME FromTicks(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

FILETIME FromTimespec(const timespec& ts) {
  // For example, tv_sec 1 with tv_nsec 250 gives 10000000 + 2 + kEpochDiff ticks; nanoseconds
  // below 100 are dropped.
  return FromTicks(static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 + kEpochDiff);
}

timespec ToTimespec(const FILETIME& ft) {
  int64_t t = Ticks(ft) - kEpochDiff;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(t / kTicksPerSecond);
  int64_t rem = t % kTicksPerSecond;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder, which is
  // borrowed here: t = -5 ticks gives tv_sec -1 and tv_nsec 999999500.
  if (rem < 0) {
    rem += kTicksPerSecond;
    ts.tv_sec -= 1;
  }
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

// Windows tells a missing file (2) from a missing folder on the way (3).
DWORD NotFound(const std::string& host) { return HostIsDir(HostParent(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

// Errors without a closer Windows code, including any unlisted errno, become ERROR_ACCESS_DENIED.
// ENOENT is split by NotFound according to whether the parent folder exists.
DWORD FromErrno(int err, const std::string& host) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return NotFound(host);
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Sets the thread's last error and returns FALSE, so callers can write return Fail(code).
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// errno is read at the call, so this must directly follow the failing call, before anything else
// that may change errno.
BOOL FailErrno(const std::string& host) { return Fail(FromErrno(errno, host)); }

// Windows keeps FILE_ATTRIBUTE_READONLY even against administrators; root
// here would write anyway, so the bit is checked by hand.
bool ReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Folders get DIRECTORY and files without owner write get READONLY. With neither bit set, NORMAL
// is used, so NORMAL only ever appears alone.
DWORD Attributes(const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (ReadOnly(st)) a |= FILE_ATTRIBUTE_READONLY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Creation time comes from statx, by path or, when host is null, by descriptor through
// AT_EMPTY_PATH. It falls back to the last-write time when statx fails, the file system keeps no
// birth time, or STATX_BTIME is not defined.
timespec BirthOrWrite(const std::string* host, int fd, const struct stat& st) {
#ifdef STATX_BTIME
  struct statx sx;
  int rc = host ? statx(AT_FDCWD, host->c_str(), 0, STATX_BTIME, &sx)
                : statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx);
  if (rc == 0 && (sx.stx_mask & STATX_BTIME)) {
    timespec ts;
    ts.tv_sec = sx.stx_btime.tv_sec;
    ts.tv_nsec = sx.stx_btime.tv_nsec;
    return ts;
  }
#endif
  return st.st_mtim;
}

// Copies until read returns 0. Short writes resume at off, EINTR is retried, and any other error
// returns false with errno set.
bool CopyContents(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(to, buf + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      off += w;
    }
  }
}

// A file handle from CreateFileA.
class FileObject : public KernelObject {
 public:
  // Takes ownership of fd; the destructor closes it.
  explicit FileObject(int fd) : fd_(fd) {}
  // written_ means writes came after the last SetFileTime, so the close stamps the file.
  // SetFileTime clears the flag so that the time it set stays.
  ~FileObject() override {
    if (written_) StampPinnedTime(fd_);  // a pinned test clock dates the file
    close(fd_);
  }
  int fd() const { return fd_; }
  // Written since the last-write time was last set.
  void MarkWritten(bool written = true) { written_ = written; }
  // A file handle is always signalled.
  DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }

 private:
  int fd_;
  bool written_ = false;
};

FileObject* AsFile(HANDLE h) { return dynamic_cast<FileObject*>(ToObject(h)); }

// One listed name, with its stat taken at listing time; birth is the creation time or, where the
// file system keeps none, the write time.
struct FindEntry {
  std::string name;
  struct stat st;
  timespec birth;
  bool folderLink = false;  // a link to a folder: a walk must not enter it twice
};

// A name no Windows file can have: it would turn into separators, a drive,
// wildcards or control bytes in a path built from it.
bool WindowsName(const char* n) {
  // Bytes are compared unsigned, so UTF-8 bytes above 0x7F pass; only control bytes, DEL and the
  // listed characters reject a name.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(n); *c; ++c)
    if (*c < 0x20 || *c == 0x7F || std::strchr("\\/:*?\"<>|", *c)) return false;
  return true;
}

// Snapshot of one listing: FindFirstFileA sorts entries once, and next is the index that
// FindNextFileA fills from.
class FindObject : public KernelObject {
 public:
  std::vector<FindEntry> entries;
  size_t next = 0;
};

// Kind, size and times of a listed entry with one call on the listed folder
// (the link's target, or the link itself when dangling).
bool StatAt(int dir, const char* name, FindEntry& entry) {
#ifdef STATX_BTIME
  struct statx sx;
  constexpr unsigned kWant = STATX_BASIC_STATS | STATX_BTIME;
  // The first call follows a link. If that fails, as for a dangling link, the retry stats the link
  // itself, so the entry is still listed.
  if (statx(dir, name, 0, kWant, &sx) != 0 && statx(dir, name, AT_SYMLINK_NOFOLLOW, kWant, &sx) != 0) return false;
  auto ts = [](const struct statx_timestamp& t) {
    timespec out;
    out.tv_sec = t.tv_sec;
    out.tv_nsec = t.tv_nsec;
    return out;
  };
  // The stat is built field by field from statx; fields not copied stay zero.
  std::memset(&entry.st, 0, sizeof entry.st);
  entry.st.st_mode = sx.stx_mode;
  entry.st.st_size = static_cast<off_t>(sx.stx_size);
  entry.st.st_ino = sx.stx_ino;
  entry.st.st_nlink = sx.stx_nlink;
  entry.st.st_atim = ts(sx.stx_atime);
  entry.st.st_mtim = ts(sx.stx_mtime);
  entry.st.st_ctim = ts(sx.stx_ctime);
  // Without a birth time the write time is used, as in BirthOrWrite.
  entry.birth = (sx.stx_mask & STATX_BTIME) ? ts(sx.stx_btime) : entry.st.st_mtim;
  return true;
#else
  if (fstatat(dir, name, &entry.st, 0) != 0 && fstatat(dir, name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  entry.birth = entry.st.st_mtim;
  return true;
#endif
}

FindObject* AsFind(HANDLE h) { return dynamic_cast<FindObject*>(ToObject(h)); }

// Folds one byte at a time with tolower, for the case-blind match.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool Match(const char* n, const char* p) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      // Remember where the '*' was, and let it match nothing at first.
      starP = p++;
      starN = n;
    } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
      ++p;
      ++n;
    } else if (starP) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

}  // namespace

// Opens first and then checks the kind with fstat on the opened descriptor, so the check and the
// open refer to the same file. A file that is not regular is closed and reported as EISDIR or
// EACCES.
int OpenRegularFile(const std::string& host, int flags, unsigned mode, struct stat* out) {
  int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // errno is saved across close, so the caller sees the error from fstat.
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return -1;
  }
  // O_NONBLOCK stays: it only kept a FIFO or device from holding the open,
  // and reads and writes of a regular file ignore it (two calls a file less).
  if (out) *out = st;
  return fd;
}

namespace {

// OpenRegularFile on a Windows path; host is set to the host path tried last.
int OpenMappedRegularFile(const char* winPath, int flags, unsigned mode, struct stat* st, std::string& host) {
  // A write never follows a link out of the machine root.
  const bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  // For a write, a path that fails WriteStaysInRoot is not opened, and the result is -1.
  auto openChecked = [&](const std::string& h) {
    return writes && !WriteStaysInRoot(h) ? -1 : OpenRegularFile(h, flags, mode, st);
  };
  // Spelled as on disk, the commonest case, it opens without a lookup; a
  // create must not make a second spelling of a name that is there in
  // another case, so it maps first.
  if (!(flags & O_CREAT)) {
    host = SpelledPath(winPath);
    int fd = openChecked(host);
    // Only a missing name or a missing folder falls through to mapping; success or any other error
    // is final.
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
    const int e = errno;
    std::string mapped = MapPath(winPath);
    // When mapping gives the same path, a retry would fail the same way, so the first errno is
    // returned.
    if (mapped == host) {
      errno = e;
      return -1;
    }
    host = std::move(mapped);
  } else {
    host = MapPath(winPath);
  }
  return openChecked(host);
}

}  // namespace

bool WildcardMatch(const std::string& name, const std::string& pattern) {
  if (Match(name.c_str(), pattern.c_str())) return true;
  // As on Windows, "x.*" also takes a name "x" without an extension and
  // "x." takes "x" itself.
  if (name.find('.') == std::string::npos) {
    // For example, name "readme" with pattern "readme.*" fails Match above, then matches "readme"
    // here. A name with a dot never takes this path.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
      return Match(name.c_str(), pattern.substr(0, pattern.size() - 2).c_str());
    if (!pattern.empty() && pattern.back() == '.')
      return Match(name.c_str(), pattern.substr(0, pattern.size() - 1).c_str());
  }
  return false;
}

// Converts seconds to ticks: t = 0 gives kEpochDiff, which is 1970-01-01.
FILETIME FileTimeFromUnix(time_t t) { return FromTicks(static_cast<int64_t>(t) * kTicksPerSecond + kEpochDiff); }

// Sub-second ticks are dropped, and times before 1970 round down because ToTimespec borrows.
time_t UnixFromFileTime(const FILETIME& ft) { return ToTimespec(ft).tv_sec; }

// Sets both the access and write times to t in whole seconds, following links; the host path must
// pass WriteStaysInRoot.
bool SetFileWriteTime(const char* winPath, time_t t) {
  std::string host = MapPath(winPath);
  if (!WriteStaysInRoot(host)) return false;
  timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  return utimensat(AT_FDCWD, host.c_str(), ts, 0) == 0;
}

// ---- text-mode stdio --------------------------------------------------------

namespace {

// State behind one fopencookie stream, used by both the text and binary callbacks: the descriptor,
// the bytes read ahead, and whether anything was written so that TextClose dates the file.
struct TextCookie {
  int fd;
  std::string pend;  // raw bytes read ahead and not yet given out
  bool wrote = false;
};

// Reads raw bytes into pend and gives them out, except each '\r' directly followed by '\n'; a lone
// '\r' is kept.
ssize_t TextRead(void* c, char* buf, size_t size) {
  auto* tc = static_cast<TextCookie*>(c);
  if (size == 0) return 0;
  bool eof = false;
  for (;;) {
    // A '\r' needs the byte after it before it can be given out or dropped.
    if (!eof && tc->pend.size() < 2) {
      char raw[8192];
      // Reads no more than the caller asked for, at least 2 and at most 8192 bytes, so little is
      // read ahead past what is given out.
      ssize_t n = read(tc->fd, raw, std::min(sizeof raw, std::max<size_t>(size, 2)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) eof = true;
      tc->pend.append(raw, static_cast<size_t>(n));
    }
    size_t out = 0, i = 0;
    const std::string& p = tc->pend;
    while (i < p.size() && out < size) {
      char ch = p[i];
      if (ch == '\r') {
        // A '\r' at the end of pend waits for more data, unless the file has ended; in that case
        // it is given out as it is.
        if (i + 1 < p.size()) {
          if (p[i + 1] == '\n') {
            ++i;
            continue;
          }
        } else if (!eof) {
          break;
        }
      }
      buf[out++] = ch;
      ++i;
    }
    // Consumed bytes leave pend, and a held '\r' stays for the next call.
    tc->pend.erase(0, i);
    // out is 0 when only a '\r' was held, and the loop then reads more. For example, pend "\r\n"
    // gives out the single byte '\n'.
    if (out > 0) return static_cast<ssize_t>(out);
    if (eof && tc->pend.empty()) return 0;
  }
}

// Gives back what was read ahead, so the file position is the stream's.
bool Unread(TextCookie* tc) {
  // The file position sits pend.size() bytes past what the stream gave out; seeking back by that
  // much brings the two into line before a write or a seek.
  if (tc->pend.empty()) return true;
  off_t back = -static_cast<off_t>(tc->pend.size());
  tc->pend.clear();
  return lseek(tc->fd, back, SEEK_CUR) >= 0;
}

// Writes all of buf: its size, or -1 when nothing was written, or 0 when the
// write stopped part way (the stream then reports an error).
ssize_t WriteAll(int fd, const char* buf, size_t size) {
  size_t off = 0;
  while (off < size) {
    ssize_t w = write(fd, buf + off, size - off);
    if (w < 0 && errno == EINTR) continue;
    // A write that returns 0 is handled like an error, so the loop cannot spin.
    if (w <= 0) return off == 0 ? -1 : 0;
    off += static_cast<size_t>(w);
  }
  return static_cast<ssize_t>(size);
}

// Each '\n' goes out as "\r\n", and the return value is the caller's byte count, which is what
// stdio expects. For example, "a\nb" (3 bytes) writes "a\r\nb" (4 bytes) and returns 3.
ssize_t TextWrite(void* c, const char* buf, size_t size) {
  auto* tc = static_cast<TextCookie*>(c);
  // Read-ahead is given back first, so the write lands where the stream's reader stopped.
  if (!Unread(tc)) return -1;
  tc->wrote = true;
  std::string raw;
  raw.reserve(size + size / 16 + 2);
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n') raw += '\r';
    raw += buf[i];
  }
  return WriteAll(tc->fd, raw.data(), raw.size()) < 0 ? -1 : static_cast<ssize_t>(size);
}

// Read-ahead is dropped by seeking back first, so SEEK_CUR is relative to the stream's own
// position.
int TextSeek(void* c, off64_t* pos, int whence) {
  auto* tc = static_cast<TextCookie*>(c);
  if (!Unread(tc)) return -1;
  off64_t r = lseek64(tc->fd, *pos, whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

// Used by both modes. It stamps the file only if something was written, then closes fd and frees
// the cookie; close's result is the stream's result.
int TextClose(void* c) {
  auto* tc = static_cast<TextCookie*>(c);
  if (tc->wrote) StampPinnedTime(tc->fd);
  int rc = close(tc->fd);
  delete tc;
  return rc;
}

// Binary mode passes the bytes as they are; it goes through a cookie too
// so that its close dates the file like the other writes.
ssize_t BinaryRead(void* c, char* buf, size_t size) {
  // Retries on EINTR; every other result, including 0 at end of file, goes to stdio unchanged.
  for (;;) {
    ssize_t n = read(static_cast<TextCookie*>(c)->fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

ssize_t BinaryWrite(void* c, const char* buf, size_t size) {
  auto* tc = static_cast<TextCookie*>(c);
  tc->wrote = true;
  return WriteAll(tc->fd, buf, size);
}

// Binary reads keep no read-ahead, so this seek needs no Unread.
int BinarySeek(void* c, off64_t* pos, int whence) {
  off64_t r = lseek64(static_cast<TextCookie*>(c)->fd, *pos, whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

}  // namespace

// Mode's first letter chooses the open flags, '+' makes the stream read-write, and 'b' or 't'
// picks the callbacks, with text as the default.
FILE* WinFopen(const char* winPath, const char* mode) {
  if (!winPath || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    // Any other first letter is refused with EINVAL.
    default: errno = EINVAL; return nullptr;
  }
  bool plus = false, binary = false;
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == '+') plus = true;
    else if (*m == 'b') binary = true;
    else if (*m == 't') binary = false;
    else if (*m == ',') break;  // ",ccs=..." is not supported; the bytes pass as they are
  }
  // For example, "w+" starts as O_WRONLY|O_CREAT|O_TRUNC and becomes O_RDWR|O_CREAT|O_TRUNC.
  if (plus) flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
  std::string host;
  // A read-only file is refused before it is cut: opened without O_TRUNC,
  // checked on the open handle, truncated only then (one stat, not two).
  const bool truncate = (flags & O_TRUNC) != 0;
  struct stat st;
  // 0644 is the mode for a newly created file, before the umask applies.
  int fd = OpenMappedRegularFile(winPath, flags & ~O_TRUNC, 0644, &st, host);
  if (fd < 0) {
    SetLastError(FromErrno(errno, host));
    return nullptr;
  }
  {
    // A read-only file is refused for "a" and every '+' mode too, not only for "w".
    if ((flags & (O_WRONLY | O_RDWR)) && ReadOnly(st)) {
      close(fd);
      errno = EACCES;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // An already empty file skips ftruncate, which saves a call.
    if (truncate && st.st_size > 0 && ftruncate(fd, 0) != 0) {
      const int e = errno;
      close(fd);
      errno = e;
      SetLastError(FromErrno(e, host));
      return nullptr;
    }
  }
  // This mode only sets how stdio reads, writes and appends, since the descriptor already carries
  // the real flags. For example, "rb+" becomes "r+".
  const char* cmode = plus ? (mode[0] == 'r' ? "r+" : mode[0] == 'w' ? "w+" : "a+") : (mode[0] == 'r' ? "r" : mode[0] == 'w' ? "w" : "a");
  auto* tc = new TextCookie{fd};
  const cookie_io_functions_t io = binary ? cookie_io_functions_t{BinaryRead, BinaryWrite, BinarySeek, TextClose}
                                          : cookie_io_functions_t{TextRead, TextWrite, TextSeek, TextClose};
  // On failure the cookie is freed and the descriptor closed, and errno from fopencookie is kept
  // for the caller.
  FILE* f = fopencookie(tc, cmode, io);
  if (!f) delete tc;
  if (!f) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

}  // namespace corvane

using corvane::Fail;
using corvane::FailErrno;
using corvane::MapPath;

// ---- folders and files ------------------------------------------------------

BOOL PathFileExistsA(LPCSTR path) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  std::string host = MapPath(path);
  // stat follows links, so a dangling link reports not found.
  if (stat(host.c_str(), &st) != 0) return FailErrno(host);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host = MapPath(path);
  struct stat st;
  // ENOENT becomes file-not-found or path-not-found, depending on whether the parent folder
  // exists.
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(corvane::FromErrno(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return corvane::Attributes(st);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  std::string host = MapPath(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return FailErrno(host);
  // A folder keeps its mode and the call succeeds, because only the read-only bit of files is
  // changed here.
  if (S_ISDIR(st.st_mode)) return TRUE;
  if (!corvane::WriteStaysInRoot(host)) return Fail(ERROR_ACCESS_DENIED);
  mode_t m = st.st_mode & 07777;
  // Setting READONLY clears every write bit, while clearing it restores only owner write. For
  // example, 0664 becomes 0444, and 0444 becomes 0644.
  m = (attributes & FILE_ATTRIBUTE_READONLY) ? (m & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
  if (chmod(host.c_str(), m) != 0) return FailErrno(host);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  std::string host = MapPath(path);
  struct stat st;
  // lstat is used so that a link is removed itself, not its target. A folder or a read-only file
  // is refused, as on Windows.
  if (lstat(host.c_str(), &st) != 0) return FailErrno(host);
  if (S_ISDIR(st.st_mode) || corvane::ReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
  if (!corvane::WriteStaysInRoot(host, false)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(host.c_str()) != 0) return FailErrno(host);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  std::string host = MapPath(path);
  if (!corvane::WriteStaysInRoot(host, false)) return Fail(ERROR_ACCESS_DENIED);
  if (mkdir(host.c_str(), 0755) != 0) {
    // A missing parent always means a missing path here, so the parent lookup in FromErrno is
    // skipped.
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno(host);
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  std::string host = MapPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return FailErrno(host);
  // Under lstat a link to a folder is not a folder, so it gets ERROR_DIRECTORY and is not removed.
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (!corvane::WriteStaysInRoot(host, false)) return Fail(ERROR_ACCESS_DENIED);
  if (rmdir(host.c_str()) != 0) {
    // rmdir may report a non-empty folder as ENOTEMPTY or EEXIST, and both map to one code.
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return FailErrno(host);
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
  if (!existing || !target || !*existing || !*target) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = MapPath(existing);
  std::string dst = MapPath(target);
  if (!corvane::WriteStaysInRoot(dst)) return Fail(ERROR_ACCESS_DENIED);
  struct stat sst;
  int in = corvane::OpenRegularFile(src, O_RDONLY, 0, &sst);
  if (in < 0) return FailErrno(src);
  struct stat dstSt;
  // An existing target decides the error before anything is truncated. The checks run in order:
  // failIfExists first, then the same file under another name, then a target that is not a regular
  // file or is read-only.
  if (stat(dst.c_str(), &dstSt) == 0) {
    DWORD err = 0;
    if (failIfExists)
      err = ERROR_FILE_EXISTS;
    else if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino)
      err = ERROR_SHARING_VIOLATION;  // truncating the target would wipe the source
    else if (!S_ISREG(dstSt.st_mode) || corvane::ReadOnly(dstSt))
      err = ERROR_ACCESS_DENIED;
    if (err) {
      close(in);
      return Fail(err);
    }
  }
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  // The new file starts with the source's permission bits. fchmod sets the exact mode later,
  // because open applies the umask.
  int out = corvane::OpenRegularFile(dst, flags & ~O_CLOEXEC, sst.st_mode & 0777);
  if (out < 0) {
    int err = errno;
    close(in);
    if (err == EEXIST) return Fail(ERROR_FILE_EXISTS);
    errno = err;
    return FailErrno(dst);
  }
  bool ok = corvane::CopyContents(in, out);
  int err = errno;
  close(in);
  if (ok) {
    // Only after a complete copy does the target take the source's exact mode and its access and
    // write times.
    fchmod(out, sst.st_mode & 07777);
    timespec ts[2] = {sst.st_atim, sst.st_mtim};
    futimens(out, ts);
  }
  // A failing close can lose written data, so it fails the copy unless an earlier error is already
  // kept.
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    // On failure the target, already truncated or created, is removed.
    unlink(dst.c_str());
    errno = err;
    return FailErrno(dst);
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target || !*existing || !*target) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = MapPath(existing);
  std::string dst = MapPath(target);
  struct stat sst;
  if (lstat(src.c_str(), &sst) != 0) return FailErrno(src);
  // A move writes both folders; a link at either name is moved or
  // replaced, not followed.
  if (!corvane::WriteStaysInRoot(src, false) || !corvane::WriteStaysInRoot(dst, false))
    return Fail(ERROR_ACCESS_DENIED);
  struct stat dstSt;
  // lstat compares the link at the target itself, not what it points to.
  if (lstat(dst.c_str(), &dstSt) == 0) {
    if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino) {
      // The same file under another case: rename to the caller's spelling.
      std::string t(target);
      size_t cut = t.find_last_of("\\/");
      std::string leaf = cut == std::string::npos ? t : t.substr(cut + 1);
      // Drops a drive prefix from a bare target such as "C:name".
      if (leaf.size() >= 2 && leaf[1] == ':') leaf = leaf.substr(2);
      if (leaf.empty()) return TRUE;
      std::string renamed = corvane::HostParent(dst) + "/" + leaf;
      // When the target maps to the source file, the source is renamed within the target's folder
      // to the leaf exactly as the caller spelled it, changing only its case.
      if (renamed != src && rename(src.c_str(), renamed.c_str()) != 0) return FailErrno(renamed);
      return TRUE;
    }
    // Without MOVEFILE_REPLACE_EXISTING, an existing target is refused before any rename.
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dstSt.st_mode) || S_ISDIR(sst.st_mode) || corvane::ReadOnly(dstSt)) return Fail(ERROR_ACCESS_DENIED);
    if (rename(src.c_str(), dst.c_str()) != 0) {
      // Across file systems rename fails with EXDEV. With MOVEFILE_COPY_ALLOWED the file is copied
      // over the target and the source is unlinked.
      if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyFileA(existing, target, FALSE)) return FALSE;
        unlink(src.c_str());
        return TRUE;
      }
      return FailErrno(dst);
    }
    return TRUE;
  }
  // Checked here so that a missing target folder gives ERROR_PATH_NOT_FOUND.
  if (!corvane::HostIsDir(corvane::HostParent(dst))) return Fail(ERROR_PATH_NOT_FOUND);
  // No replace: refuse atomically even if the target appears meanwhile.
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // EINVAL or ENOSYS means the no-replace flag is not supported, so a plain rename is tried. If
    // it fails, its errno goes on to the checks below.
    if (errno == EINVAL || errno == ENOSYS) {
      // File system without the no-replace flag: the check above stands.
      if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
    }
    if (errno == EXDEV && !S_ISDIR(sst.st_mode)) {
      // Windows moves files across volumes; folders it does not.
      if (!CopyFileA(existing, target, TRUE)) return FALSE;
      unlink(src.c_str());
      return TRUE;
    }
    return FailErrno(dst);
  }
  return TRUE;
}

// MoveFileA never replaces a target but may copy across volumes.
BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED); }

// ---- listings -----------------------------------------------------------------

namespace {

void Fill(const corvane::FindEntry& e, LPWIN32_FIND_DATAA data) {
  // Zeroing data first keeps the name NUL-terminated even when strncpy stops at MAX_PATH - 1
  // bytes.
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = corvane::Attributes(e.st);
  // Dot names are what a Windows user would keep hidden.
  if (e.name[0] == '.' && e.name != "." && e.name != "..") {
    // NORMAL is removed because Attributes sets it only when no other bit is set.
    data->dwFileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
    data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  }
  if (e.folderLink) data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  data->ftCreationTime = corvane::FromTimespec(e.birth);
  data->ftLastAccessTime = corvane::FromTimespec(e.st.st_atim);
  data->ftLastWriteTime = corvane::FromTimespec(e.st.st_mtim);
  // Folders report size 0, and the 64-bit size is split into high and low halves.
  uint64_t size = S_ISDIR(e.st.st_mode) ? 0 : static_cast<uint64_t>(e.st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::strncpy(data->cFileName, e.name.c_str(), MAX_PATH - 1);
}

// '.' comes first, then '..', then case-blind order. An exact compare breaks ties, so "A" sorts
// before "a" and the order is total.
bool NameLess(const corvane::FindEntry& a, const corvane::FindEntry& b) {
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  int ra = rank(a.name), rb = rank(b.name);
  if (ra != rb) return ra < rb;
  int c = strcasecmp(a.name.c_str(), b.name.c_str());
  if (c != 0) return c < 0;
  return a.name < b.name;
}

}  // namespace

namespace {

// The listed folder of a pattern opened, and the pattern's last component.
// -1 with the last error set when the pattern or folder is no good.
int OpenListing(LPCSTR pattern, std::string& leaf, bool& driveRoot) {
  if (!pattern || !*pattern) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Splits at the last separator. For example, "C:\QK\*.txt" gives folder "C:\QK\" and leaf
  // "*.txt", "C:*.txt" gives "C:\" and "*.txt", and "x*" lists ".".
  std::string p(pattern);
  size_t cut = p.find_last_of("\\/");
  std::string dirPart;
  if (cut == std::string::npos) {
    if (p.size() >= 2 && p[1] == ':') {
      dirPart = p.substr(0, 2) + "\\";
      leaf = p.substr(2);
    } else {
      dirPart = ".";
      leaf = p;
    }
  } else {
    dirPart = p.substr(0, cut + 1);
    leaf = p.substr(cut + 1);
  }
  if (leaf.empty()) {
    // "C:\QK\" names no file, as on Windows.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // The folder as spelled opens without a lookup; only a miss maps it.
  constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  std::string dir = corvane::SpelledPath(dirPart.c_str());
  int d = open(dir.c_str(), kDirFlags);
  if (d < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    std::string mapped = MapPath(dirPart.c_str());
    if (mapped != dir) {
      dir = std::move(mapped);
      d = open(dir.c_str(), kDirFlags);
    }
  }
  if (d < 0) {
    // Any failure to open the folder, such as not a folder or no access, reports
    // ERROR_PATH_NOT_FOUND.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return -1;
  }
  // A drive root and "/" have no "." and "..".
  std::string root = corvane::MachineRoot();
  // A drive root is the root plus "/drive_" plus one byte, exactly 8 bytes past the root. For
  // example, root "/m" matches dir "/m/drive_c".
  driveRoot = dir == "/" || (dir.size() == root.size() + 8 && dir.compare(0, root.size() + 7, root + "/drive_") == 0);
  return d;
}

// Calls each(name, d_type, dots) for every listable name of the open folder
// d that matches leaf. The entries are read straight into one buffer: no
// DIR stream and the fstat it takes.
template <class Each>
void ForEachListed(int d, const std::string& leaf, bool driveRoot, Each each) {
  alignas(dirent64) char buf[32768];
  for (;;) {
    // getdents64 returns packed records. The loop ends on n <= 0: 0 at the end of the folder, or
    // an error other than EINTR.
    const ssize_t n = getdents64(d, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + off);
      // d_reclen steps to the next record, padding included.
      off += e->d_reclen;
      const char* name = e->d_name;
      const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
      if (driveRoot && dots) continue;
      if (!corvane::WindowsName(name) || !corvane::WildcardMatch(name, leaf)) continue;
      each(name, e->d_type, dots);
    }
  }
}

}  // namespace

// Reads the whole matching listing at once, stats each entry, sorts them and fills data with the
// first. Later calls only step through this snapshot, so changes to the folder after this call are
// not seen.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string leaf;
  bool driveRoot = false;
  // A null data fails with ERROR_INVALID_PARAMETER, without opening any folder.
  const int d = data ? OpenListing(pattern, leaf, driveRoot) : -1;
  if (d < 0) {
    if (!data) SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* find = new corvane::FindObject;
  ForEachListed(d, leaf, driveRoot, [&](const char* name, unsigned char type, bool dots) {
    corvane::FindEntry entry;
    entry.name = name;
    if (!corvane::StatAt(d, name, entry)) return;  // vanished meanwhile
    if (S_ISDIR(entry.st.st_mode) && !dots) {
      struct stat own;
      // d_type tells whether the name is a link. DT_UNKNOWN, from a file system that leaves it
      // unfilled, costs one lstat.
      entry.folderLink = type == DT_LNK || (type == DT_UNKNOWN && fstatat(d, name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                                            S_ISLNK(own.st_mode));
    }
    find->entries.push_back(std::move(entry));
  });
  close(d);
  // No match, even in a folder that exists, gives ERROR_FILE_NOT_FOUND and no handle.
  if (find->entries.empty()) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(find->entries.begin(), find->entries.end(), NameLess);
  Fill(find->entries[0], data);
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  // The handle is the KernelObject pointer. AsFind turns it back with a dynamic_cast, so a handle
  // of another kind gives null.
  return static_cast<corvane::KernelObject*>(find);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  corvane::FindObject* find = corvane::AsFind(h);
  // A null data is also reported as ERROR_INVALID_HANDLE.
  if (!find || !data) return Fail(ERROR_INVALID_HANDLE);
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  Fill(find->entries[find->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  corvane::FindObject* find = corvane::AsFind(h);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  delete find;
  return TRUE;
}

// Applies the same filter as FindFirstFileA but collects names only, unsorted and without stat; an
// empty result still returns true.
bool corvane::ListNames(LPCSTR pattern, std::vector<std::string>& names) {
  names.clear();
  std::string leaf;
  bool driveRoot = false;
  const int d = OpenListing(pattern, leaf, driveRoot);
  if (d < 0) return false;
  ForEachListed(d, leaf, driveRoot, [&](const char* name, unsigned char, bool) { names.emplace_back(name); });
  close(d);
  SetLastError(ERROR_SUCCESS);
  return true;
}

// ---- handles ------------------------------------------------------------------

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string host;
  // Access maps to O_RDONLY, O_WRONLY or O_RDWR; the sharing, flags and template arguments are not
  // used.
  bool wantWrite = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC;
  if (wantWrite && (access & GENERIC_READ))
    flags |= O_RDWR;
  else if (wantWrite)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  struct stat st;
  if (disposition == OPEN_EXISTING) {
    // Nothing is created or cut: open first and look at what was opened,
    // one call less on the commonest path.
    int fd = corvane::OpenMappedRegularFile(path, flags & ~O_CLOEXEC, 0644, &st, host);
    if (fd < 0) {
      SetLastError(corvane::FromErrno(errno, host));
      return INVALID_HANDLE_VALUE;
    }
    if (wantWrite && corvane::ReadOnly(st)) {
      close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<corvane::KernelObject*>(new corvane::FileObject(fd));
  }
  // Every other disposition may create or cut the file, so the mapped path is checked against the
  // root first.
  host = MapPath(path);
  if (!corvane::WriteStaysInRoot(host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // existed is read before the open. It picks CREATE_NEW's error and the ERROR_ALREADY_EXISTS that
  // is set on success for a file that already existed.
  bool existed = stat(host.c_str(), &st) == 0;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if (existed) {
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    bool writes = wantWrite || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (!S_ISREG(st.st_mode) || (writes && corvane::ReadOnly(st))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // CREATE_ALWAYS without write access still truncates on Windows.
  if ((flags & O_TRUNC) && !wantWrite) flags = (flags & ~O_RDONLY) | O_RDWR;
  // For example, CREATE_ALWAYS with GENERIC_READ only opens with O_RDWR|O_CREAT|O_TRUNC, because
  // O_TRUNC with O_RDONLY is unspecified in POSIX.
  int fd = corvane::OpenRegularFile(host, flags & ~O_CLOEXEC, 0644);
  if (fd < 0) {
    // EEXIST can still come from O_EXCL if the file appeared after the stat above.
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : corvane::FromErrno(errno, host));
    return INVALID_HANDLE_VALUE;
  }
  // For example, OPEN_ALWAYS on an existing file succeeds with last error ERROR_ALREADY_EXISTS,
  // and on a new file with ERROR_SUCCESS.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
  return static_cast<corvane::KernelObject*>(new corvane::FileObject(fd));
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (read) *read = 0;
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  DWORD got = 0;
  auto* p = static_cast<char*>(buffer);
  // Loops until toRead bytes arrive or the file ends; a short count with TRUE means end of file
  // was reached.
  while (got < toRead) {
    ssize_t n = ::read(f->fd(), p + got, toRead - got);
    if (n < 0 && errno == EINTR) continue;
    // EBADF, as from a handle not opened for reading, maps to access denied.
    if (n < 0) return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
    if (n == 0) break;
    got += static_cast<DWORD>(n);
  }
  if (read) *read = got;
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (written) *written = 0;
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  DWORD put = 0;
  auto* p = static_cast<const char*>(buffer);
  while (put < toWrite) {
    ssize_t n = ::write(f->fd(), p + put, toWrite - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // *written holds the bytes put before the failure, so the caller knows how much went out.
      if (written) *written = put;
      return Fail(errno == ENOSPC ? ERROR_DISK_FULL : errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
    }
    put += static_cast<DWORD>(n);
  }
  // Only a write that put bytes marks the file for stamping at close.
  if (put) f->MarkWritten();
  if (written) *written = put;
  return TRUE;
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  corvane::FileObject* f = corvane::AsFile(h);
  struct stat st;
  if (!f || fstat(f->fd(), &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // The low 32 bits are returned and the high 32 go to sizeHigh when it is given. For example, a
  // size of 0x100000010 returns 0x10 with high 1.
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit value.
  int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                     static_cast<DWORD>(distance))
                              : static_cast<int64_t>(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The target is computed as an absolute offset so that a negative result is caught before
  // seeking. For example, FILE_CURRENT at position 10 with distance -20 gives -10 and
  // ERROR_NEGATIVE_SEEK.
  off_t base = whence == SEEK_SET ? 0 : lseek(f->fd(), 0, whence);
  if (base < 0 || base + move < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t r = lseek(f->fd(), base + move, SEEK_SET);
  if (r < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The new position goes back as its low 32 bits in the return value and its high 32 bits in
  // distanceHigh.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(r) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(r) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE h) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // The file ends at the current position, and cutting or growing it counts as a write for the
  // stamp at close.
  off_t pos = lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd(), pos) != 0) return Fail(ERROR_ACCESS_DENIED);
  f->MarkWritten();
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // EINVAL from fsync means the descriptor does not support syncing, which is not treated as a
  // failure here.
  if (fsync(f->fd()) != 0 && errno != EINVAL) return Fail(ERROR_WRITE_FAULT);
  return TRUE;
}

// ---- times --------------------------------------------------------------------

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  corvane::FileObject* f = corvane::AsFile(h);
  struct stat st;
  if (!f || fstat(f->fd(), &st) != 0) return Fail(ERROR_INVALID_HANDLE);
  // The creation time is the birth time read by descriptor, or the write time where none is kept.
  if (creation) *creation = corvane::FromTimespec(corvane::BirthOrWrite(nullptr, f->fd(), st));
  if (lastAccess) *lastAccess = corvane::FromTimespec(st.st_atim);
  if (lastWrite) *lastWrite = corvane::FromTimespec(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  corvane::FileObject* f = corvane::AsFile(h);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = 0;
  // A null time becomes UTIME_OMIT, so that time stays unchanged; the creation time argument is
  // not used.
  ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
  if (lastAccess) ts[0] = corvane::ToTimespec(*lastAccess);
  if (lastWrite) ts[1] = corvane::ToTimespec(*lastWrite);
  if (futimens(f->fd(), ts) != 0) return Fail(ERROR_ACCESS_DENIED);
  if (lastWrite) f->MarkWritten(false);  // the time set stays
  return TRUE;
}

namespace {

// Offset of local time from UTC, in seconds, at the given moment.
long LocalOffsetAt(time_t t) {
  struct tm lt;
  // If localtime_r fails, an offset of 0 (UTC) is used.
  if (!localtime_r(&t, &lt)) return 0;
  return lt.tm_gmtoff;
}

// Counts days since 1970-01-01 in the Gregorian calendar, with years starting in March so the leap
// day ends a year; 146097 is the number of days in a 400-year era. For example, 1970-01-01 gives
// 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil; for example, z = 0 gives 1970, 1, 1.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool LeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  if (!utc || !local) return Fail(ERROR_INVALID_PARAMETER);
  int64_t t = corvane::Ticks(*utc);
  time_t secs = static_cast<time_t>((t - corvane::kEpochDiff) / corvane::kTicksPerSecond);
  *local = corvane::FromTicks(t + static_cast<int64_t>(LocalOffsetAt(secs)) * corvane::kTicksPerSecond);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
  if (!local || !utc) return Fail(ERROR_INVALID_PARAMETER);
  int64_t t = corvane::Ticks(*local);
  time_t guess = static_cast<time_t>((t - corvane::kEpochDiff) / corvane::kTicksPerSecond);
  // The offset at the local reading taken as UTC, then corrected once for
  // readings near an offset change.
  long off = LocalOffsetAt(guess);
  off = LocalOffsetAt(guess - off);
  *utc = corvane::FromTicks(t - static_cast<int64_t>(off) * corvane::kTicksPerSecond);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) return Fail(ERROR_INVALID_PARAMETER);
  int64_t t = corvane::Ticks(*ft);
  // Tick counts above INT64_MAX read as negative here and are refused.
  if (t < 0) return Fail(ERROR_INVALID_PARAMETER);
  int64_t secs = t / corvane::kTicksPerSecond - corvane::kEpochDiff / corvane::kTicksPerSecond;
  // Days are floored, so times before 1970 still give a time of day in 0..86399.
  int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  int64_t rem = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  // Years past 30827 are refused, the same bound that SystemTimeToFileTime checks.
  if (y > 30827) return Fail(ERROR_INVALID_PARAMETER);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = static_cast<WORD>(rem / 3600);
  st->wMinute = static_cast<WORD>(rem / 60 % 60);
  st->wSecond = static_cast<WORD>(rem % 60);
  // Milliseconds come from the ticks within the second; for example, 1234567 ticks gives 123 ms.
  st->wMilliseconds = static_cast<WORD>(t % corvane::kTicksPerSecond / 10000);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft) return Fail(ERROR_INVALID_PARAMETER);
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Every field except wDayOfWeek is range-checked before the day count, and wDayOfWeek is never
  // read.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
    return Fail(ERROR_INVALID_PARAMETER);
  // For example, February 2000 has 29 days because 2000 is divisible by 400, while February 1900
  // has 28.
  unsigned dim = kDays[st->wMonth - 1] + (st->wMonth == 2 && LeapYear(st->wYear) ? 1 : 0);
  if (st->wDay > dim) return Fail(ERROR_INVALID_PARAMETER);
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
  int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  *ft = corvane::FromTicks(secs * corvane::kTicksPerSecond + st->wMilliseconds * 10000LL + corvane::kEpochDiff);
  return TRUE;
}

// Compares the values as unsigned 64-bit tick counts and returns -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Returns a fixed Windows path with a trailing separator, creating its host folder first.
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  static const char kTemp[] = "C:\\Windows\\Temp\\";
  std::string host = MapPath("C:\\Windows\\Temp");
  if (!corvane::MakeHostDirs(host)) {  // the root may be fresh
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  DWORD len = sizeof kTemp - 1;
  // A null or too-short buffer gets the size needed including the terminator, and success returns
  // the length without it. For example, the 16-character path needs 17 bytes: size 16 returns 17,
  // and size 17 copies the path and returns 16.
  if (!buffer || size <= len) return len + 1;
  std::memcpy(buffer, kTemp, len + 1);
  return len;
}
