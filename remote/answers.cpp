/*
 * Parses the agents' text answer files into the structures of its header. A capped whole-file read
 * feeds ForEachLine, and each parser picks fields by line position and by the '=', '|' and '#'
 * separators. File properties come from the INI section "DATA" instead. Every parser resets its
 * output first, so on a short answer the missing fields keep their defaults.
 */
#include "remote/answers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/log.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/strings.h"

namespace {

// Calls line(text) for each line of text, line ends (CR, LF) cut.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  // Only '\n' splits lines and trailing CRs are cut, so "a\r\nb" gives "a" and "b". A final '\n'
  // adds no empty line, but blank lines inside the text are passed on. A false return from the
  // callback stops the walk.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view one = text.substr(pos, end - pos);
    while (!one.empty() && (one.back() == '\r' || one.back() == '\n')) one.remove_suffix(1);
    if (!line(one)) return;
    pos = end + 1;
  }
}

std::string_view ValueOf(std::string_view line) {
  // Takes the last '=': "Free=10 GB" gives "10 GB". A line with no '=' is returned whole.
  size_t eq = line.rfind('=');
  return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

bool ContainsNoCase(std::string_view hay, const char* needle) {
  const size_t n = strlen(needle);
  if (n > hay.size()) return false;
  for (size_t i = 0; i + n <= hay.size(); ++i)
    if (_strnicmp(hay.data() + i, needle, n) == 0) return true;
  return false;
}

void AddDrives(std::string_view value, DirListing* out) {
  while (!value.empty()) {
    size_t comma = value.find(',');
    std::string_view entry = value.substr(0, comma);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    // The entry must start with a letter and ':'. The character at index 3 gives the kind: "e:x1"
    // adds "E:(USB)" and '2' adds "(CDROM)". A: and B: with '1' are floppies, which go into
    // removable but not into drives.
    if (entry.size() < 2 || !isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != ':') continue;
    std::string drive(entry.substr(0, 2));
    drive[0] = static_cast<char>(toupper(static_cast<unsigned char>(drive[0])));
    const bool floppy = drive == "A:" || drive == "B:";
    const char type = entry.size() >= 4 ? entry[3] : '\0';
    const char* kind = type == '1' ? (floppy ? "(Floppy)" : "(USB)") : type == '2' ? "(CDROM)" : nullptr;
    if (kind) {
      out->removable += out->removable.empty() ? "Removable Media : " : ",";
      out->removable += drive + kind;
    }
    if (!floppy) out->drives.push_back(drive);
  }
}

void AddEntry(std::string_view line, DirListing* out) {
  // Only the first five '|' split the line, so any further '|' stays in the attributes. Missing
  // fields are left empty.
  std::string_view fields[6];
  for (int i = 0; i < 5; ++i) {
    size_t bar = line.find('|');
    fields[i] = line.substr(0, bar);
    line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
  }
  fields[5] = line;  // the attributes: all the rest
  // Refused names are counted and logged but not listed. The logged copy is cut to 200 characters
  // and control characters become '?', so each entry stays on one log line.
  if (!IsListableName(fields[0])) {
    ++out->refused;
    std::string shown(fields[0].substr(0, 200));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    WriteLog(("Dir list entry refused: " + shown).c_str());
    return;
  }
  DirEntry& e = out->entries.emplace_back();
  e.name.assign(fields[0]);
  e.type.assign(fields[1]);
  ULONGLONG bytes = 0;
  for (char c : fields[2]) {
    // Stops at the first non-digit, or before bytes*10+9 could pass 2^64-1. An over-long number
    // keeps its leading digits instead of wrapping.
    if (c < '0' || c > '9' || bytes > (~0ULL - 9) / 10) break;
    bytes = bytes * 10 + static_cast<ULONGLONG>(c - '0');
  }
  if (bytes != 0) {
    char text[64];
    StrFormatByteSize64A(static_cast<LONGLONG>(bytes), text, sizeof text);
    e.size = text;
  }
  e.created.assign(fields[3]);
  e.modified.assign(fields[4]);
  e.attributes.assign(fields[5]);
}

}  // namespace

BOOL ReadWholeFile(const char* winPath, std::string* out) { return corvane::ReadCappedFile(winPath, out); }

bool IsListableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || strchr("\\/:\"*?<>|", c) != nullptr) return false;
  return true;
}

ULONGLONG ParseSizeText(std::string_view text) {
  std::string s(text);
  char* end = nullptr;
  // "1.5 GB" gives 1.5 times 2^30, which is 1610612736. No number, zero, a negative value or NaN
  // gives 0.
  const double number = strtod(s.c_str(), &end);
  if (end == s.c_str() || !(number > 0)) return 0;
  std::string_view unit(end);
  double scale = 1;
  // The unit may be anywhere after the number and is checked as GB, then MB, then KB. Any other
  // text means bytes.
  if (ContainsNoCase(unit, "GB")) scale = 1024.0 * 1024 * 1024;
  else if (ContainsNoCase(unit, "MB")) scale = 1024.0 * 1024;
  else if (ContainsNoCase(unit, "KB")) scale = 1024.0;
  const double bytes = number * scale;
  // Values at or above 1.8e19, just under 2^64, are clamped instead of being converted out of
  // range.
  return bytes >= 1.8e19 ? ~0ULL : static_cast<ULONGLONG>(bytes);
}

ULONGLONG ParseDateText(std::string_view text) {
  ULONGLONG n[6] = {0};
  int count = 0;
  for (size_t i = 0; i < text.size() && count < 6;) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    ULONGLONG v = 0;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
      // Digits past about nine are dropped, which keeps v below 10^9 so the packing cannot
      // overflow.
      if (v < 100000000ULL) v = v * 10 + static_cast<ULONGLONG>(text[i] - '0');
      ++i;
    }
    n[count++] = v;
  }
  if (count < 3) return 0;
  ULONGLONG year, month, day;
  // A first number over 31 cannot be a day, so it is taken as the year. Otherwise the first number
  // fills the day slot and the second the month.
  if (n[0] > 31) {  // year first: y-m-d
    year = n[0], month = n[1], day = n[2];
  } else {  // d/m/y
    day = n[0], month = n[1], year = n[2];
  }
  ULONGLONG hour = n[3] % 24, minute = n[4] % 60, second = n[5] % 60;
  // The marker may appear anywhere in the text: "3 PM" gives hour 15, "12 AM" gives 0 and "12 PM"
  // stays 12.
  if (ContainsNoCase(text, "PM")) {
    if (hour < 12) hour += 12;
  } else if (ContainsNoCase(text, "AM")) {
    if (hour == 12) hour = 0;
  }
  // These bounds keep each part in its own two decimal digits below the year, so a larger result
  // always means a later time.
  if (year > 99999 || month > 99 || day > 99) return 0;
  return ((((year * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

void ParseDirListing(std::string_view text, DirListing* out) {
  *out = DirListing();
  int lineNo = 0;
  ForEachLine(text, [&](std::string_view line) {
    ++lineNo;
    switch (lineNo) {
      case 1: AddDrives(ValueOf(line), out); break;
      case 2: out->volume.assign(ValueOf(line)); break;
      case 3:
        out->totalText.assign(ValueOf(line));
        out->haveTotal = !out->totalText.empty();
        out->total = ParseSizeText(out->totalText);
        break;
      case 4:
        out->freeText.assign(ValueOf(line));
        out->haveFree = !out->freeText.empty();
        out->free = ParseSizeText(out->freeText);
        break;
      case 5: out->path.assign(ValueOf(line)); break;
      case 6: out->status.assign(ValueOf(line)); break;
      default:
        // After the six header lines, blank lines are skipped and every other line becomes an
        // entry.
        if (!line.empty()) AddEntry(line, out);
        break;
    }
    return true;
  });
  if (out->haveTotal && out->haveFree && out->total > 0) {
    // Free space at or above the total counts as nothing used. A total of 200 with 50 free gives
    // 150 used, or 75 percent, rounded down.
    const ULONGLONG used = out->free >= out->total ? 0 : out->total - out->free;
    // In 128 bits: used x 100 overflows 64 for sizes near the top of the range.
    out->usedPercent = static_cast<int>(static_cast<unsigned __int128>(used) * 100 / out->total);
  }
}

BOOL ReadDirListing(const char* winPath, DirListing* out) {
  std::string text;
  if (!ReadWholeFile(winPath, &text)) {
    *out = DirListing();
    return FALSE;
  }
  ParseDirListing(text, out);
  return TRUE;
}

std::string SpaceText(const DirListing& l) {
  if (!l.haveTotal || !l.haveFree) return std::string();
  std::string s = l.freeText + " free of " + l.totalText;
  if (l.usedPercent >= 0) s += " [" + std::to_string(l.usedPercent) + "% Used]";
  return s;
}

BOOL ReadDirProperties(const char* winPath, DirProperties* out) {
  *out = DirProperties();
  std::string text;
  if (!ReadWholeFile(winPath, &text)) return FALSE;
  // Lines fill path, size, files and folders in order. Reading stops after the fourth line, and a
  // shorter file leaves the rest empty.
  std::string* fields[] = {&out->path, &out->size, &out->files, &out->folders};
  int i = 0;
  ForEachLine(text, [&](std::string_view line) {
    fields[i++]->assign(ValueOf(line));
    return i < 4;
  });
  return TRUE;
}

void AttributeChecks(std::string_view value, bool checks[4]) {
  static const char kLetters[4] = {'R', 'A', 'S', 'H'};
  // Each letter counts only in its own position: "RA--" sets read-only and archive, but "AR" sets
  // neither.
  for (size_t i = 0; i < 4; ++i) checks[i] = i < value.size() && value[i] == kLetters[i];
}

bool HasExecutableKind(const char* remotePath) {
  // Matches anywhere in the path, in any case, so "a.dll.bak" qualifies too.
  return StrStrIA(remotePath, ".exe") || StrStrIA(remotePath, ".dll") || StrStrIA(remotePath, ".sys");
}

std::string PermissionText(std::string_view value) {
  std::string s;
  for (char c : value) {
    if (c == '$') s += "\n\n";
    else s += c;
  }
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // Each pair of adjacent spaces is removed whole, so four spaces vanish and three leave one.
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') {
      i += 2;
      continue;
    }
    out += s[i++];
  }
  return out;
}

namespace {

std::string Profile(const char* key, const char* def, DWORD size, const char* path) {
  std::string buf(size, '\0');
  // The result is cut to size-1 characters. n counts the characters copied without the terminator,
  // and def is used when the key is absent.
  DWORD n = GetPrivateProfileStringA("DATA", key, def, buf.data(), size, path);
  buf.resize(n);
  return buf;
}

// The whole value, however long.
std::string WholeProfile(const char* key, const char* path) {
  DWORD size = 1024;
  for (;;) {
    std::string buf(size, '\0');
    DWORD n = GetPrivateProfileStringA("DATA", key, "", buf.data(), size, path);
    // A value that fills the buffer may be cut, so the buffer grows fourfold from 1024. It stops
    // when the value fits, or at 16777216 bytes, where whatever was read is returned.
    if (n + 1 < size || size >= (1u << 24)) {
      buf.resize(n);
      return buf;
    }
    size *= 4;
  }
}

}  // namespace

void ReadFileProperties(const char* path, const char* remotePath, FileProperties* out) {
  *out = FileProperties();
  out->created = Profile("FileCreatedDate", "", 32, path);
  out->modified = Profile("FileModifiedDate", "", 32, path);
  out->size = Profile("FileSize", "", 32, path);
  out->attributes = Profile("FileAttributes", "-", 32, path);
  out->description = Profile("FileDescription", "-", 128, path);
  out->version = Profile("FileVersion", "-", 64, path);
  out->productName = Profile("ProdName", "-", 64, path);
  out->productVersion = Profile("ProdVersion", "-", 64, path);
  out->company = Profile("comapanyName", "-", 64, path);
  out->originalName = Profile("OrgFileName", "-", 64, path);
  out->permissions = PermissionText(WholeProfile("FILEPERMISSION", path));
  out->hasOther = HasExecutableKind(remotePath);
  // For other kinds, the hash and signature fields stay empty.
  if (out->hasOther) {
    out->fullMd5 = Profile("FMd5", "-", 64, path);
    out->rMd5 = Profile("RMd5", "-", 64, path);
    out->isGoodMd5 = Profile("IsGMd5", "-", 8, path);
    out->versionMd5 = Profile("VMd5", "-", 64, path);
    out->signature = Profile("DigitalSign", "-", 64, path);
  }
}

void ParseProcessList(std::string_view text, ProcessList* out) {
  *out = ProcessList();
  int lineNo = 0;
  bool inTail = false;
  ForEachLine(text, [&](std::string_view line) {
    // The first three lines are skipped whatever they hold.
    if (++lineNo <= 3) return true;
    if (!inTail) {
      if (line.find("$HVSEP$") != std::string_view::npos) {
        inTail = true;
        return true;
      }
      if (line.empty()) return true;
      // PID#image[$type]#path#command line#memory#modified#created#company#description#user...
      static const int kFieldColumn[9] = {kColPid,    kColImage,    kColPath,    kColCommandLine, kColMemory,
                                          kColModified, kColCreated, kColCompany, kColDescription};
      ProcessRow row;
      // The first nine '#' fields go to their columns through kFieldColumn, and the remainder,
      // including any further '#', becomes the user.
      for (int i = 0; i < 9; ++i) {
        size_t hash = line.find('#');
        row.cells[kFieldColumn[i]].assign(line.substr(0, hash));
        line = hash == std::string_view::npos ? std::string_view() : line.substr(hash + 1);
      }
      row.cells[kColUser].assign(line);
      std::string& image = row.cells[kColImage];
      // "a.exe$x" gives image "a.exe" and type "x".
      size_t dollar = image.find('$');
      if (dollar != std::string::npos) {
        row.cells[kColType] = image.substr(dollar + 1);
        image.resize(dollar);
      }
      out->rows.push_back(std::move(row));
      return true;
    }
    // After the separator, a line holding '#' stops the copy; blocked keeps only the lines before
    // it.
    if (line.find('#') != std::string_view::npos) {
      out->badTail = true;
      return false;
    }
    if (!line.empty()) out->blocked.emplace_back(line);
    return true;
  });
}
