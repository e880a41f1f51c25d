// Private-profile (INI file) calls with Windows semantics.
//
// The agents, the update server and this console share these files, so the
// rules below are the ones Windows applies:
// - sections and keys match without regard to case; blanks (space, tab)
//   around names and values are ignored; one pair of matching quotes (' or ")
//   around a value is dropped on read;
// - the first of duplicate sections, and the first of duplicate keys in that
//   section, is the one read and updated;
// - lines starting with ';' are comments: never keys, kept on rewrite; lines
//   without '=' inside a section are kept on rewrite and returned by
//   GetPrivateProfileSectionA;
// - CR, LF or CRLF are read; CRLF is written. A UTF-8 BOM is skipped (and
//   kept on rewrite). UTF-16 LE files (BOM FF FE) are read as UTF-8 bytes and
//   rewritten as UTF-16 LE with the BOM, so a Windows reader still finds them
//   as it left them;
// - a file name without a folder names a file in C:\Windows; a NULL file
//   name is C:\Windows\win.ini;
// - a write creates the file but never its folder (ERROR_PATH_NOT_FOUND),
//   and never leaves a half-written file: a new copy is renamed over the
//   old one, except that a new key or section landing at the very end of a
//   file that ends with a line break is appended with a single write, and
//   a new file is written unnamed and then linked in.
//
// Choices where Windows is loose or unsafe:
// - key and section name lists hold each name once (its first occurrence);
// - a NULL key deletes every section of that name; a NULL value deletes
//   every occurrence of the key in the first section of that name;
// - CR or LF inside a written name or value ends it there (the rest would
//   otherwise turn into lines of its own);
// - GetPrivateProfileIntA: missing key or empty value -> nDefault; otherwise
//   blanks, optional sign, optional 0x/0o/0b prefix (hex, octal, binary;
//   otherwise decimal) then digits of that base, the value wrapping modulo
//   2^32 as Windows' own conversion does; no digits -> 0. The result is
//   returned as UINT ("-5" gives (UINT)-5).
//
// Each call sees the file as it is on disk now; parsed files are cached per
// host path. Folders holding them are watched for changes (with the folders
// above), and a file whose folder saw nothing since it was last checked is
// used without any look at the disk; otherwise one stat (device, inode,
// size, mtime and ctime with nanoseconds) checks it. The cache is shared by
// all threads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                LPCSTR lpFileName);
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);

#ifndef GetPrivateProfileString
#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetPrivateProfileSection GetPrivateProfileSectionA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
#define WritePrivateProfileSection WritePrivateProfileSectionA
#endif

namespace corvane {

// keys[0..n) of one section written as the same WritePrivateProfileStringA
// (section, key, value, file) calls in that order would write them (a NULL
// value deletes the key, a NULL key deletes the section), leaving the very
// same bytes, but with one look at the file and one write of it: an append
// when every key lands at the end, else one new copy renamed over. A writer
// of several keys of one file then pays one file check and one write
// instead of one per key. FALSE with the last error as the single call
// gives it (ERROR_PATH_NOT_FOUND for a missing folder); a NULL section, or
// NULL keys with n > 0, is ERROR_INVALID_PARAMETER. n == 0 writes nothing.
BOOL WritePrivateProfileKeys(LPCSTR file, LPCSTR section, const std::pair<const char*, const char*>* keys,
                             size_t n);

// sections[0..n) of one file, each {name, body} written as the same
// WritePrivateProfileSectionA(name, body, file) calls in that order would
// write them (body: entries each ending in a NUL, then one more NUL; a
// NULL body deletes the section), leaving the very same bytes, but with
// one look at the file and one write of it, as WritePrivateProfileKeys
// does for keys. A NULL name or NULL sections with n > 0 is
// ERROR_INVALID_PARAMETER and writes nothing; n == 0 writes nothing.
BOOL WritePrivateProfileSections(LPCSTR file, const std::pair<const char*, const char*>* sections, size_t n);

// A section body as WritePrivateProfileSectionA takes it (entries each
// ending in a NUL, then one more NUL), split into its lines once: a body
// written to many files is not split again for each.
class ProfileBody {
 public:
  explicit ProfileBody(std::string text);
  std::span<const std::string_view> Lines() const { return lines_; }

 private:
  std::shared_ptr<const std::string> text_;  // the lines view it (never moves)
  std::vector<std::string_view> lines_;
};

// One write of a batch: WritePrivateProfileStringA(section, key, value), or
// with whole, WritePrivateProfileSectionA(section, value) (value a body, or
// split: the ProfileBody's).
struct ProfileEdit {
  LPCSTR section;
  LPCSTR key;
  LPCSTR value;
  bool whole;
  const ProfileBody* split = nullptr;
  static ProfileEdit Key(LPCSTR section, LPCSTR key, LPCSTR value) { return {section, key, value, false}; }
  static ProfileEdit Section(LPCSTR section, LPCSTR body) { return {section, nullptr, body, true}; }
  static ProfileEdit Section(LPCSTR section, const ProfileBody& body) {
    return {section, nullptr, nullptr, true, &body};
  }
};

// edits[0..n) of one file, key and section writes mixed, leaving the bytes
// the same single calls in that order would leave, with one look at the
// file and one write of it (the two calls above are batches of this kind).
// A NULL section, or NULL edits with n > 0, is ERROR_INVALID_PARAMETER and
// writes nothing; n == 0 writes nothing.
BOOL WritePrivateProfileEdits(LPCSTR file, const ProfileEdit* edits, size_t n);

// Number of times a file was parsed from disk since start (tests and
// benchmarks check that unchanged files are not parsed again).
unsigned long ProfileParseCount();

// Drops every cached file (the next call reads from disk).
void ProfileCacheClear();

// One section of a file, found once and then answered key by key straight
// from the cached parse, with the rules and results of the single-key calls
// (Get as GetPrivateProfileStringA, GetInt as GetPrivateProfileIntA with
// the int it gives). A reader of many keys of one file (a fill reads some
// seventy per client) then pays one file check instead of one per key.
// It answers from the parse found when constructed (a later rewrite by
// another writer is not seen): keep it for one pass over the keys, not
// across a wait.
class ProfileSection {
 public:
  ProfileSection(LPCSTR file, LPCSTR section);
  ~ProfileSection();
  ProfileSection(const ProfileSection&) = delete;
  ProfileSection& operator=(const ProfileSection&) = delete;

  // The value cut to size - 1 bytes; returns its length and sets the last
  // error as the single call does.
  DWORD Get(LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const;
  // The same as a string (what a buffer of `size` bytes would hold).
  std::string Get(LPCSTR key, LPCSTR def, DWORD size) const;
  int GetInt(LPCSTR key, int def) const;

 private:
  std::shared_ptr<const void> file_;  // the parsed file; empty when unreadable
  uint32_t section_ = UINT32_MAX;     // its index in the file, or none
  DWORD err_ = ERROR_SUCCESS;         // why the file could not be read
};

}  // namespace corvane
