// Whole-file reads of what agents and companion programs write (answers,
// reports, job files, scan results), and bounds for the counts such files
// hold. Every size and count in them is hostile: a sparse file of 100 GB
// or a "Count" of two billion must cost no more than the bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// The count section/countKey of an INI file holds: its leading decimal
// number, at most INT_MAX - 1 (so count + 1 is still a number); negative,
// missing or no number is 0.
int ProfileCount(LPCSTR section, LPCSTR countKey, LPCSTR file);

// The numbers n of the keys prefix<n> the section holds (decimal, no sign
// or leading zero; prefix compared without regard to case, "" for plain
// numbers), from 1 to limit, ascending, each once. A loop over these costs
// what the file holds, however far apart its numbers or high its count.
std::vector<int> ProfileKeyNumbers(LPCSTR section, LPCSTR prefix, int limit, LPCSTR file);

// The count bounded by what the section holds: no more than the highest n
// of its keys prefix<n>. count + 1 is then the next free number of a sound
// file, and never past the last entry plus one of any other.
int BoundedProfileCount(LPCSTR section, LPCSTR countKey, LPCSTR prefix, LPCSTR file);

}  // namespace corvane
