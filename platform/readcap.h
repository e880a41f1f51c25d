// Whole-file reads of what agents and companion programs write (answers,
// reports, job files, scan results), and bounds for the counts such files
// hold. Every size and count in them is hostile: a sparse file of 100 GB
// or a "Count" of two billion must cost no more than the bytes it holds.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

namespace corvane {

// Agents' files are kilobytes to a few megabytes; past this a file is not
// one of them, and it is read as unreadable rather than sized into memory
// (the limit the profile calls keep too).
inline constexpr size_t kMaxAgentFileBytes = size_t(32) << 20;

// The whole of a regular file into *out. FALSE, with *out empty and the
// last error set, when it is missing (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND), is no regular file (ERROR_ACCESS_DENIED: a FIFO or
// device never holds the caller), cannot be read (ERROR_READ_FAULT), or
// holds more than cap bytes (ERROR_READ_FAULT, with a note saying so, also
// when it grows past the cap while read).
BOOL ReadCappedFile(LPCSTR winPath, std::string* out, size_t cap = kMaxAgentFileBytes);

// Notes of the file layers about files they refuse (over a size limit):
// always to stderr, and to the sink when one is set (the program sets its
// log; the layers cannot call it). Safe from any thread.
using FileNoteSink = void (*)(const char* line);
void SetFileNoteSink(FileNoteSink sink);
void FileNote(const char* line);

// A count read from section/countKey of an INI file, bounded by what the
// section holds: the highest n of the keys prefix<n> present (decimal, no
// sign or leading zero; prefix compared without regard to case, "" for
// plain numbers). A negative or missing count is 0. A loop over 1..count
// then never runs past the last entry the file holds, and count + 1 is the
// next free number of a sound file.
int BoundedProfileCount(LPCSTR section, LPCSTR countKey, LPCSTR prefix, LPCSTR file);

}  // namespace corvane
