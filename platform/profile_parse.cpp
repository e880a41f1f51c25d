/*
 * Turns a profile file's raw bytes into a Profile, and lines back into file bytes. Parse drops a
 * UTF-8 byte order mark, or decodes a UTF-16LE one to UTF-8, noting which in Profile::enc. It then
 * counts the line breaks to size its vectors once and hands each line to Profile::AddLine.
 * SerializeInto ends every line with CRLF and restores the encoding that enc names, so a file
 * written back keeps the form it was read in.
 */
#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/profile_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path.h"
#include "platform/profile_watch.h"
#include "platform/readcap.h"
#include "platform/testclock.h"

namespace corvane::profile_detail {

// Emits 1 to 4 bytes by range; e.g. 0xE9 is below 0x800, so it becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() / 2);
  // Units are little-endian pairs; an odd last byte is left out.
  size_t n = raw.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(raw[2 * i]) |
                                 (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Bytes that are not valid UTF-8 are taken as Latin-1 so nothing is lost.
std::string Utf8ToUtf16(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t len = 1;
    // Only 0xC2 to 0xF4 can lead a sequence; other bytes of 0x80 and up go out as one unit of
    // their own value.
    if (c >= 0xC2 && c < 0xF5) {
      len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (i + len <= s.size()) {
        // Keeps the lead byte's payload bits: for two bytes, 0xFF >> 3 = 0x1F.
        cp = c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
          unsigned char cc = static_cast<unsigned char>(s[i + k]);
          // On a bad continuation byte only the lead byte is taken, and the byte after it is
          // looked at again on the next pass.
          if ((cc & 0xC0) != 0x80) {
            len = 1;
            break;
          }
          cp = (cp << 6) | (cc & 0x3F);
        }
      } else {
        len = 1;
      }
      if (len == 1) cp = c;
    }
    i += len;
    // Code points past 0xFFFF go out as a surrogate pair.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::shared_ptr<Profile> Parse(std::string_view raw) {
  auto p = std::make_shared<Profile>();
  std::string decoded;
  std::string_view text(raw);
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    p->enc = Encoding::Utf8Bom;
    text.remove_prefix(3);
  } else if (text.size() >= 2 && text.substr(0, 2) == "\xFF\xFE") {
    p->enc = Encoding::Utf16;
    decoded = Utf16ToUtf8(text.substr(2));
    text = decoded;
  }
  // Judged after the byte order mark is gone, on the decoded text.
  p->endsWithBreak = text.empty() || text.back() == '\n' || text.back() == '\r';
  // Sized once: the parse keeps no spare room.
  size_t breaks = 0, headers = !text.empty() && text[0] == '[';
  for (size_t k = 0; k < text.size(); ++k) {
    // A CR counts only when no LF follows it, so CRLF is one break; a header is counted only when
    // '[' comes straight after a break or at the very start.
    const bool brk = text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
    breaks += brk;
    headers += brk && k + 1 < text.size() && text[k + 1] == '[';
  }
  p->lines.reserve(breaks + 1);
  // Headers at a line's start: one room for the sections instead of a growth per doubling.
  p->sections.reserve(headers);
  p->text.reserve(text.size());
  // Smaller files keep no index, so no room is reserved for one.
  if (breaks + 1 > Profile::kScanLines) p->keyIndex.Reserve(breaks + 1);
  size_t i = 0;
  while (i < text.size()) {
    size_t e = FindBreak(text, i);
    if (e == std::string_view::npos) {
      p->AddLine(text.substr(i));
      break;
    }
    p->AddLine(text.substr(i, e - i));
    // Steps over CRLF as one break, so no empty line is made between the CR and the LF; a break at
    // the very end adds no empty last line.
    i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  // Frees the reserved room only when more than a quarter of it would stay unused.
  if (p->lines.capacity() > p->lines.size() + p->lines.size() / 4) p->lines.shrink_to_fit();
  return p;
}

// Into text (its room kept from an earlier call).
void SerializeInto(std::string& text, const std::vector<std::string_view>& lines, Encoding enc) {
  const size_t bom = enc == Encoding::Utf8Bom ? 3 : 0;
  size_t n = bom;
  // Two bytes per line for CRLF: with a BOM, lines "a" and "bc" need 3 + 3 + 4 = 10.
  for (const auto& l : lines) n += l.size() + 2;
  // Sized once and filled by copies: this runs over every byte written.
  text.resize(n);
  char* out = text.data();
  std::memcpy(out, "\xEF\xBB\xBF", bom);
  out += bom;
  for (const auto& l : lines) {
    std::memcpy(out, l.data(), l.size());
    out += l.size();
    *out++ = '\r';
    *out++ = '\n';
  }
  // UTF-16 output is built into a new string, so the kept room is reused only for the other
  // encodings.
  if (enc == Encoding::Utf16) text = "\xFF\xFE" + Utf8ToUtf16(text);
}

std::string Serialize(const std::vector<std::string_view>& lines, Encoding enc) {
  std::string text;
  SerializeInto(text, lines, enc);
  return text;
}

}  // namespace corvane::profile_detail
