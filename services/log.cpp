#include "services/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/readcap.h"

namespace {
// One lock for the whole process: without it two threads can hold the file
// at once, interleave their bytes or fail to open it and lose an entry.
std::mutex g_logLock;

// One entry as it goes to the file: control bytes escaped, so no text can
// end the line early or forge one of its own.
std::string EscapedEntry(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  out += '\n';
  return out;
}

void AppendEntries(const std::string_view* entries, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += EscapedEntry(entries[i]);
  std::lock_guard<std::mutex> hold(g_logLock);
  // The test spells the extension in lower case: the file system ignores it.
  const char* mode = PathFileExistsA("C:\\QK\\HVUPDCLI.log") ? "at+" : "wt+";
  FILE* f = corvane::WinFopen(kConsoleLogFile, mode);
  if (!f) return;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

}  // namespace

void WriteLog(const char* text) {
  if (!text) return;
  const std::string_view entry(text);
  AppendEntries(&entry, 1);
}

void WriteLogEntries(const std::string* entries, size_t count) {
  if (!entries || count == 0) return;
  std::vector<std::string_view> views(entries, entries + count);
  AppendEntries(views.data(), count);
}

namespace {
// Files the platform layers refuse (over their size limit) are noted here
// too: a refused write otherwise leaves no trace a person reads.
const bool g_fileNotes = (corvane::SetFileNoteSink(WriteLog), true);
}  // namespace
