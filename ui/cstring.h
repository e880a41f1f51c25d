// CString: the class library's text type, a byte string (the program works
// in the ANSI code page, here UTF-8 bytes pass through unchanged).
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  CString(const char* s, int n) : s_(s ? std::string(s, n > 0 ? n : 0) : std::string()) {}
  CString(const std::string& s) : s_(s) {}
  CString(std::string&& s) : s_(std::move(s)) {}
  CString(char c, int repeat = 1) : s_(repeat > 0 ? repeat : 0, c) {}

  // printf-style; a NULL %s prints "(null)" rather than crashing.
  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const { return (i >= 0 && i < GetLength()) ? s_[i] : '\0'; }
  void SetAt(int i, char c) { if (i >= 0 && i < GetLength()) s_[i] = c; }
  char operator[](int i) const { return GetAt(i); }

  // The buffer holds at least minLength bytes plus the terminator. After
  // writing into it call ReleaseBuffer(): -1 takes the length up to the first
  // NUL, otherwise the given length.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  operator LPCSTR() const { return s_.c_str(); }
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  CString& operator=(const std::string& s) { s_ = s; return *this; }
  CString& operator=(char c) { s_.assign(1, c); return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const char* s) { if (s) s_ += s; return *this; }
  CString& operator+=(char c) { s_ += c; return *this; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend CString operator+(const CString& a, char c) { return CString(a.s_ + c); }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  // <0, 0, >0 like strcmp / _stricmp (ASCII case folding).
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  CString Left(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int n) const;
  CString Right(int n) const;
  // Index of the first match at or after start, -1 when none.
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;

  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(char c);
  CString& TrimLeft(const char* set);
  CString& TrimRight(const char* set);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  // Number of replacements made.
  int Replace(const char* from, const char* to);
  int Replace(char from, char to);
  int Remove(char c);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);
  // Successive calls walk the tokens; returns "" and sets start to -1 at the end.
  CString Tokenize(const char* delims, int& start) const;

 private:
  std::string s_;
};
