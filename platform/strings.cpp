/*
 * Provides C runtime and shell string helpers built on an ASCII-only case fold. Bytes above 127
 * keep their unsigned values and are never case-folded.
 */
#include "platform/strings.h"

#include <cstdio>
#include <cstring>

namespace {

// Works on unsigned char so bytes above 127 order after ASCII rather than as negatives.
inline int Lower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

}  // namespace

int _strnicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = Lower(a[i]), cb = Lower(b[i]);
    if (ca != cb) return ca - cb;
    // Both strings ended together, so they are equal even when n is larger.
    if (!ca) break;
  }
  return 0;
}

// size_t(-1) is the largest count, so the compare runs until the first difference or NUL.
int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }
int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }

char* _strupr(char* s) {
  for (char* p = s; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - ('a' - 'A'));
  return s;
}

char* _strlwr(char* s) {
  for (char* p = s; p && *p; ++p) *p = static_cast<char>(Lower(*p));
  return s;
}

char* StrStrIA(const char* s, const char* find) {
  if (!s || !find) return nullptr;
  size_t n = std::strlen(find);
  for (const char* p = s;; ++p) {
    if (_strnicmp(p, find, n) == 0) return const_cast<char*>(p);
    if (!*p) return nullptr;
  }
}

char* StrFormatByteSize64A(LONGLONG qdw, char* buf, UINT cchBuf) {
  if (!buf || !cchBuf) return nullptr;
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  char text[40];
  if (qdw < 1024) {
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(qdw));
  } else {
    unsigned long long v = static_cast<unsigned long long>(qdw);
    int u = 0;
    while (u < 5 && v >= (1ULL << (10 * (u + 2)))) ++u;
    unsigned long long unit = 1ULL << (10 * (u + 1));
    // Hundredths of the unit, cut: the shell never rounds up.
    unsigned long long h = static_cast<unsigned long long>(static_cast<unsigned __int128>(v) * 100 / unit);
    if (h < 1000)
      std::snprintf(text, sizeof text, "%llu.%02llu %s", h / 100, h % 100, kUnits[u]);
    else if (h < 10000)
      std::snprintf(text, sizeof text, "%llu.%llu %s", h / 100, (h / 10) % 10, kUnits[u]);
    else
      std::snprintf(text, sizeof text, "%llu %s", h / 100, kUnits[u]);
  }
  std::snprintf(buf, cchBuf, "%s", text);
  return buf;
}
