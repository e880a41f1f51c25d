// Several sections of one private-profile file read from a single look at
// it: a reader of the status file's four sections pays one file check (and
// one drain of the change queue) instead of four.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace corvane {

// Answers as ProfileSection does, section by section, from the parse found
// when constructed: keep it for one pass over the keys, not across a wait.
class ProfileFile {
 public:
  explicit ProfileFile(LPCSTR file);
  ~ProfileFile();
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // One section of it, with ProfileSection's Get and GetInt. A view: the
  // ProfileFile must outlive it.
  class Part {
   public:
    DWORD Get(LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const;
    std::string Get(LPCSTR key, LPCSTR def, DWORD size) const;
    int GetInt(LPCSTR key, int def) const;

   private:
    friend class ProfileFile;
    Part(const ProfileFile* file, uint32_t section) : file_(file), section_(section) {}
    const ProfileFile* file_;
    uint32_t section_;  // UINT32_MAX: none of that name
  };

  Part Section(LPCSTR section) const;

 private:
  std::shared_ptr<const void> file_;  // the parsed file; empty when unreadable
  DWORD err_ = ERROR_SUCCESS;         // why the file could not be read
};

}  // namespace corvane
