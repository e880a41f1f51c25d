/*
 * Reads a whole regular file into a string without trusting its reported size, and derives INI
 * counts no larger than what a section actually holds. ReadCappedFile sizes its buffer from the
 * stat size only when that is within the cap, then grows it toward cap + 1 bytes, so a byte read
 * past the cap shows the file is too large. Each refusal goes through FileNote, which writes to
 * stderr and to an optional sink kept in an atomic. BoundedProfileCount combines ProfileCount's
 * parsed count with the highest key number that ProfileKeyNumbers finds.
 */
#include "platform/readcap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace corvane {

namespace {

// Atomic so that SetFileNoteSink and FileNote may run on different threads; null means stderr
// only.
std::atomic<FileNoteSink> g_sink{nullptr};

// Maps errno from the open or the read to a last error; any errno not listed counts as a read
// fault.
DWORD ErrorOf(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EISDIR:
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_READ_FAULT;
  }
}

void NoteTooLarge(LPCSTR winPath, unsigned long long bytes, size_t cap) {
  char line[1400];
  // The %.1200s bound on the path keeps the message, with its fixed text and numbers, inside the
  // 1400 bytes.
  std::snprintf(line, sizeof line, "File %.1200s: %llu bytes or more, over the %zu-byte limit: not read", winPath,
                bytes, cap);
  FileNote(line);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The leading decimal number of text, at most INT_MAX - 1; negative or
// none is 0.
int LeadingCount(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long n = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if ((n = n * 10 + (*text - '0')) > INT_MAX - 1) n = INT_MAX - 1;
  return negative ? 0 : static_cast<int>(n);
}

// n of a key "prefix<n>" (decimal, no sign or leading zero), else 0.
long long NumberOfKey(const char* key, size_t len, const char* prefix) {
  const size_t plen = std::strlen(prefix);
  // More than 18 digits could overflow long long, so such keys give 0; a leading zero gives 0 too,
  // so with prefix "Item", "Item01" is 0 and "Item1" is 1.
  if (len <= plen || len - plen > 18 || _strnicmp(key, prefix, plen) != 0 || key[plen] == '0') return 0;
  long long n = 0;
  for (size_t i = plen; i < len; ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    n = n * 10 + (key[i] - '0');
  }
  return n;
}

}  // namespace

void SetFileNoteSink(FileNoteSink sink) { g_sink.store(sink); }

void FileNote(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  if (FileNoteSink sink = g_sink.load()) sink(line);
}

BOOL ReadCappedFile(LPCSTR winPath, std::string* out, size_t cap) {
  out->clear();
  if (!winPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Keeps cap + 1 from wrapping to 0.
  cap = std::min(cap, SIZE_MAX - 1);  // cap + 1 marks a file past it
  struct stat st;
  const std::string host = MapPath(winPath);
  const int fd = OpenRegularFile(host, O_RDONLY, 0, &st);
  if (fd < 0) {
    const int e = errno;
    // ENOENT whose parent directory is also missing is reported as a missing path, not a missing
    // file.
    SetLastError(e == ENOENT && !HostIsDir(HostParent(host)) ? ERROR_PATH_NOT_FOUND : ErrorOf(e));
    return FALSE;
  }
  // The size sizes the buffer only when it is within the cap; reads stop
  // one byte past the cap whatever the file says (it may grow meanwhile).
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > cap) {
    close(fd);
    NoteTooLarge(winPath, static_cast<unsigned long long>(st.st_size), cap);
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  // One byte spare lets the read that returns 0 at the end find room without a resize; a size of 0
  // or less starts at 64 KiB.
  out->resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536);
  size_t have = 0;
  for (;;) {
    if (have > cap) break;
    // Doubles while below half the cap, then jumps to cap + 1: with a 32 MiB cap, 64 KiB grows to
    // 16 MiB, then to 32 MiB + 1.
    if (have == out->size()) out->resize(out->size() < cap / 2 ? out->size() * 2 : cap + 1);
    const ssize_t n = read(fd, out->data() + have, out->size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      close(fd);
      out->clear();
      SetLastError(ErrorOf(e));
      return FALSE;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  if (have > cap) {
    out->clear();
    out->shrink_to_fit();
    NoteTooLarge(winPath, have, cap);
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  out->resize(have);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

int ProfileCount(LPCSTR section, LPCSTR countKey, LPCSTR file) {
  char text[64];
  GetPrivateProfileStringA(section, countKey, "0", text, sizeof text, file);
  return LeadingCount(text);
}

std::vector<int> ProfileKeyNumbers(LPCSTR section, LPCSTR prefix, int limit, LPCSTR file) {
  std::vector<int> numbers;
  if (limit < 1) return numbers;
  // The section's lines once (the call cuts at the buffer: grow until it fits).
  std::vector<char> body(16384);
  // The call returns buffer size minus 2 when it truncates, so any result that large retries with
  // four times the room.
  while (GetPrivateProfileSectionA(section, body.data(), static_cast<DWORD>(body.size()), file) + 2 >= body.size())
    body.resize(body.size() * 4);
  // The section comes back as NUL-terminated lines ended by an empty one.
  for (const char* line = body.data(); *line; line += std::strlen(line) + 1) {
    const char* eq = std::strchr(line, '=');
    if (!eq) continue;
    const char* b = line;
    const char* e = eq;
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    const long long n = NumberOfKey(b, static_cast<size_t>(e - b), prefix ? prefix : "");
    if (n >= 1 && n <= limit) numbers.push_back(static_cast<int>(n));
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

int BoundedProfileCount(LPCSTR section, LPCSTR countKey, LPCSTR prefix, LPCSTR file) {
  const int count = ProfileCount(section, countKey, file);
  if (count == 0) return 0;
  const std::vector<int> present = ProfileKeyNumbers(section, prefix, INT_MAX, file);
  // With no numbered keys the count is 0; Count=1000 with keys Item1 to Item3 gives 3.
  return present.empty() ? 0 : std::min(count, present.back());
}

}  // namespace corvane
