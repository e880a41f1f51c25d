/*
 * Implements CString's out-of-line members on a std::string. Formatting goes through vsnprintf,
 * buffer access lets callers write the bytes directly, and the remaining members search, trim,
 * replace and tokenize. Int positions are clamped or range-checked against GetLength, and null
 * pointer arguments are taken as empty or as no match.
 */
#include "ui/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// vsnprintf consumes a va_list, so the first try formats from a copy into a 256-byte stack buffer,
// and only a longer result formats again from the untouched ap. Example: a 300-byte result makes n
// 300, out is sized 301 for the terminator, then trimmed back to 300.
std::string VFormat(const char* fmt, va_list ap) {
  if (!fmt) return std::string();
  va_list copy;
  va_copy(copy, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  // A negative return means formatting failed, which yields an empty string.
  if (n < 0) return std::string();
  if (n < static_cast<int>(sizeof small)) return std::string(small, n);
  std::string out(n + 1, '\0');
  vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(n);
  return out;
}
int Fold(unsigned char c) { return std::tolower(c); }
// strchr finds the terminator of set when c is '\0', so the extra check keeps NUL from counting as
// a member.
bool InSet(char c, const char* set) { return set && std::strchr(set, c) && c != '\0'; }
}  // namespace

void CString::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  s_ = VFormat(fmt, ap);
  va_end(ap);
}

void CString::AppendFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  s_ += VFormat(fmt, ap);
  va_end(ap);
}

char* CString::GetBuffer(int minLength) {
  // Grows the string with NULs up to minLength but never shrinks it.
  if (minLength > GetLength()) s_.resize(minLength);
  // Keep a terminator past the logical end even when the caller fills it.
  s_.reserve(s_.size() + 1);
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  // A negative length leaves an empty string.
  s_.resize(length > 0 ? length : 0);
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    s_.resize(std::strlen(s_.c_str()));
  } else {
    // A length past the current size is capped, so ReleaseBuffer never grows the string.
    s_.resize(std::min<size_t>(newLength, s_.size()));
  }
}

int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

// Folds each byte with tolower and stops at the first difference or at this string's end. A prefix
// sorts first: "ab" against "abc" gives 0 minus the folded 'c', a negative value.
int CString::CompareNoCase(const char* s) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(s_.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
  for (;; ++a, ++b) {
    int d = Fold(*a) - Fold(*b);
    if (d != 0 || *a == 0) return d;
  }
}

CString CString::Left(int n) const { return CString(s_.substr(0, std::clamp(n, 0, GetLength()))); }
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int n) const {
  first = std::clamp(first, 0, GetLength());
  n = std::clamp(n, 0, GetLength() - first);
  return CString(s_.substr(first, n));
}
// n is clamped to the length, so Right(10) on "abc" returns "abc".
CString CString::Right(int n) const {
  n = std::clamp(n, 0, GetLength());
  return CString(s_.substr(s_.size() - n));
}

int CString::Find(char c, int start) const {
  // A start at or past the end finds nothing.
  if (start < 0 || start >= GetLength()) return -1;
  size_t p = s_.find(c, start);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::Find(const char* sub, int start) const {
  // Here start may equal the length, so an empty sub is found at the end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(sub, start);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::ReverseFind(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::FindOneOf(const char* set) const {
  if (!set) return -1;
  size_t p = s_.find_first_of(set);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::TrimLeft(const char* set) {
  size_t i = 0;
  while (i < s_.size() && InSet(s_[i], set)) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimRight(const char* set) {
  size_t n = s_.size();
  while (n > 0 && InSet(s_[n - 1], set)) --n;
  s_.resize(n);
  return *this;
}
static const char kBlanks[] = " \t\r\n\v\f";
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }
// Trims the right side before the left.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) {
  // A one-character set on the stack lets the set-based trims handle a single character.
  char set[2] = {c, 0};
  return TrimRight(set).TrimLeft(set);
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *this;
}
CString& CString::MakeLower() {
  for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}
CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

// The result is built in a separate string, scanning on from after each match, so inserted text is
// never searched again. Example: replacing "a" with "aa" in "aa" gives "aaaa" and a count of 2.
// The string is swapped in only when something matched.
int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  std::string repl = to ? to : "";
  size_t flen = std::strlen(from);
  int count = 0;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = s_.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s_, pos, hit - pos);
    out += repl;
    pos = hit + flen;
    ++count;
  }
  if (count) {
    out.append(s_, pos, std::string::npos);
    s_.swap(out);
  }
  return count;
}
int CString::Replace(char from, char to) {
  int count = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++count;
    }
  return count;
}
int CString::Remove(char c) {
  size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return static_cast<int>(before - s_.size());
}
int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) s_.insert(index, s);
  return GetLength();
}
int CString::Delete(int index, int count) {
  // std::string::erase clamps count to the end; an index outside the string leaves it unchanged.
  if (index >= 0 && index < GetLength() && count > 0) s_.erase(index, count);
  return GetLength();
}

// Skips leading delimiters, takes the run up to the next delimiter and moves start past that
// delimiter. Example: "a,,b" with "," from 0 gives "a" with start 2, then skips the second comma
// and gives "b" with start 4.
CString CString::Tokenize(const char* delims, int& start) const {
  if (start < 0) return CString();
  size_t i = start;
  while (i < s_.size() && InSet(s_[i], delims)) ++i;
  if (i >= s_.size()) {
    start = -1;
    return CString();
  }
  size_t j = i;
  while (j < s_.size() && !InSet(s_[j], delims)) ++j;
  start = static_cast<int>(j < s_.size() ? j + 1 : j);
  return CString(s_.substr(i, j - i));
}
