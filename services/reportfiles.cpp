/*
 * Turns the agents' report files into plain structures. The text parsers walk a string_view with
 * Take, which consumes everything up to and including a marker, so fields are read left to right
 * until a marker is missing. The INI readers go through Profile, which cuts each value to a fixed
 * width, and ReadWholeSection; ReadHardwareReport drives its per-user and per-disk reads from
 * capped counts.
 */
#include "services/reportfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/strings.h"

namespace corvane::reports {

namespace {

std::string Cut(std::string_view s, size_t width) { return std::string(CutTo(s, width)); }

// Splits s at the first marker: the part before goes to *head and s keeps
// the rest. FALSE (s untouched) when the marker is missing.
bool Take(std::string_view& s, std::string_view marker, std::string_view* head) {
  const size_t at = s.find(marker);
  if (at == std::string_view::npos) return false;
  *head = s.substr(0, at);
  s.remove_prefix(at + marker.size());
  return true;
}

// The buffer holds width characters and a terminator. The call returns the count it copied,
// without the terminator, so the resize keeps exactly the value, at most width long; a missing key
// yields def, cut the same way.
std::string Profile(const char* section, const char* key, const char* def, DWORD width, const char* path) {
  std::string buf(width + 1, '\0');
  const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), width + 1, path);
  buf.resize(n);
  return buf;
}

// A count from an agent's file: negative is none, and a huge one stops at
// kMaxHardwareCount instead of wrapping or looping for ever.
int ProfileCount(const char* section, const char* key, const char* path) {
  // The count is read as text of at most 31 characters, so an unparsable value becomes 0 through
  // strtoll; "5000" gives kMaxHardwareCount and "-3" gives 0.
  const std::string text = Profile(section, key, "0", 31, path);
  const long long n = strtoll(text.c_str(), nullptr, 10);
  if (n < 0) return 0;
  return n > kMaxHardwareCount ? kMaxHardwareCount : static_cast<int>(n);
}

}  // namespace

BOOL ReadWholeFile(const char* winPath, std::string* out) { return ReadCappedFile(winPath, out); }

std::vector<std::string> SplitReportLines(std::string_view text, bool dropTabs) {
  std::vector<std::string> lines;
  ForEachReportLine(text, dropTabs, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

// Only two commas split: "a,b,c,d" gives name a, date b and size "c,d", cut to 63, 31 and 31
// bytes.
RegistryBackupRow ParseRegistryBackupLine(std::string_view line) {
  RegistryBackupRow row;
  std::string_view part;
  if (!Take(line, ",", &part)) {
    row.name = Cut(line, 63);
    return row;
  }
  row.name = Cut(part, 63);
  if (!Take(line, ",", &part)) {
    row.date = Cut(line, 31);
    return row;
  }
  row.date = Cut(part, 31);
  row.size = Cut(line, 31);
  return row;
}

std::vector<std::string> ReadWholeSection(const char* section, const char* winPath) {
  // The section call cuts at the buffer; grow until it fits.
  std::vector<char> buf(4096);
  DWORD n;
  for (;;) {
    n = GetPrivateProfileSectionA(section, buf.data(), static_cast<DWORD>(buf.size()), winPath);
    // A section call that does not fit returns the buffer size minus 2, so only a smaller count
    // proves the whole section arrived; with 4096 bytes, a result of 4094 grows the buffer to
    // 16384 and reads again.
    if (n + 2 < buf.size()) break;
    buf.resize(buf.size() * 4);
  }
  std::vector<std::string> entries;
  // Entries lie one after another, each ended by a zero byte; an empty one marks the end of the
  // list.
  for (DWORD i = 0; i < n;) {
    const size_t len = strlen(buf.data() + i);
    if (len == 0) break;
    entries.emplace_back(buf.data() + i, len);
    i += static_cast<DWORD>(len) + 1;
  }
  return entries;
}

BackupReport ReadBackupReport(const char* path) {
  BackupReport r;
  const char* s = "BKPSETTING";
  r.path = Profile(s, "BkpPath", "-", 259, path);
  r.startTime = Profile(s, "START_TIME", "-", 63, path);
  r.currentMonth = Profile(s, "CURRENT_MONTH", "-", 31, path);
  r.currentSlot = Profile(s, "CURRENTSLOT", "-", 7, path);
  r.backupDone = Profile(s, "BACKUPDONE", "-", 7, path);
  r.filesCount = Profile(s, "FILES_COUNT", "-", 31, path);
  r.driveFree = Profile(s, "BackupDriveFreeSpace", "-", 31, path);
  r.driveTotal = Profile(s, "BackupDriveTotalSpace", "-", 31, path);
  r.endTime = Profile(s, "END_TIME", "-", 63, path);
  r.maxSize = Profile(s, "MAX_SIZE", "500", 15, path);
  r.period = Profile(s, "PERIOD", "90", 15, path);
  r.autoBackup = Profile(s, "AutoHVDataBkp", "ON", 7, path);
  const char* keys[3] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) r.sets[i] = Profile("monthly_bkpsets_last3", keys[i], "-", 1023, path);
  // Each entry reads "ext=count|size"; "txt=4" gives count 4 and an empty size.
  for (const std::string& e : ReadWholeSection("ExtBreakup", path)) {
    std::string_view v = e;
    ExtensionBreakup b;
    std::string_view part;
    if (!Take(v, "=", &part)) continue;  // a line without "=" is no entry
    b.extension = std::string(part);
    if (Take(v, "|", &part)) {
      b.count = std::string(part);
      b.size = std::string(v);
    } else {
      b.count = std::string(v);
    }
    r.breakup.push_back(std::move(b));
  }
  return r;
}

HardwareUser ParseHardwareUser(std::string_view value) {
  HardwareUser u;
  std::string_view part;
  while (u.parts.size() < 3 && Take(value, "$$", &part)) u.parts.emplace_back(part);
  u.lastLogin = std::string(value);
  return u;
}

BOOL ParsePartitionEntry(std::string_view entry, HardwarePartition* out) {
  std::string_view key;
  if (!Take(entry, "=", &key)) return FALSE;
  // Keys such as Name and Size share the disk's section; only a key whose second character is a
  // colon counts as a partition.
  if (key.size() < 2 || key[1] != ':') return FALSE;
  out->letter = Cut(key, 3);
  std::string_view part;
  out->free.clear();
  out->total.clear();
  out->freePercent = 0;
  if (!Take(entry, "#", &part)) {
    out->free = Cut(entry, 31);
    return TRUE;
  }
  out->free = Cut(part, 31);
  if (!Take(entry, "#", &part)) {
    out->total = Cut(entry, 31);
    return TRUE;
  }
  out->total = Cut(part, 31);
  // The percent is what follows the second "#", read by atoi from at most 15 characters: "C:=20.5
  // GB#100 GB#20" gives free "20.5 GB", total "100 GB" and 20.
  out->freePercent = atoi(std::string(CutTo(entry, 15)).c_str());
  return TRUE;
}

HardwareReport ReadHardwareReport(const char* path, const char* missing) {
  HardwareReport r;
  const char* hw = "HWInfo";
  r.physicalMemory = Profile(hw, "PhysicalMemory", missing, 63, path);
  r.hddCount = Profile(hw, "HDDCount", missing, 7, path);
  r.processorName = Profile(hw, "ProcessorName", missing, 127, path);
  r.processorSpeed = Profile(hw, "ProcessorSpeed", missing, 31, path);
  r.manufacturer = Profile(hw, "Manufacturer", missing, 127, path);
  r.model = Profile(hw, "Model", missing, 127, path);
  r.osName = Profile(hw, "OSName", missing, 63, path);
  r.osVersion = Profile(hw, "OSVersion", missing, 63, path);
  r.totalHddSize = Profile(hw, "TotalHDDSize", missing, 63, path);
  r.osKey = Profile("USERS", "OS Product Key", missing, 63, path);
  r.currentLogin = Profile("USERS", "Current Login", missing, 63, path);
  r.startupTime = Profile("USERS", "Startup Time", missing, 31, path);
  const int users = ProfileCount("USERS", "count", path);
  for (int i = 1; i <= users; ++i) {
    char key[16];
    snprintf(key, sizeof key, "User%d", i);
    r.users.push_back(ParseHardwareUser(Profile("USERS", key, missing, 255, path)));
  }
  const int disks = ProfileCount("Disk drives", "Count", path);
  for (int i = 1; i <= disks; ++i) {
    HardwareDisk d;
    char section[16];
    snprintf(section, sizeof section, "Disk%d", i);
    d.section = section;
    d.name = Profile(section, "Name", missing, 63, path);
    d.size = Profile(section, "Size", missing, 31, path);
    for (const std::string& e : ReadWholeSection(section, path)) {
      HardwarePartition p;
      if (ParsePartitionEntry(e, &p)) d.partitions.push_back(std::move(p));
    }
    r.disks.push_back(std::move(d));
  }
  r.networkCard1 = Profile("Network Cards", "1", missing, 255, path);
  for (const std::string& e : ReadWholeSection("Network Cards", path)) {
    // This matches keys starting with IP in any case; the value is everything after the entry's
    // first "=".
    if (_strnicmp(e.c_str(), "IP", 2) != 0) continue;
    const size_t eq = e.find('=');
    if (eq != std::string::npos) r.ipAddresses.push_back(e.substr(eq + 1));
  }
  return r;
}

// The date is the text before the first $ENTER$; without one, the report stays empty. Each record
// must end in $ENTER$. "1,2,3,4,5,6,7,8,9,10" gives a ninth field of "9,10", cut to 63 bytes.
ModvReport ParseModv(std::string_view text) {
  ModvReport r;
  std::string_view date;
  if (!Take(text, kEnter, &date)) return r;
  r.date = std::string(date);
  std::string_view rec;
  while (Take(text, kEnter, &rec)) {
    ModvRecord m;
    int f = 0;
    std::string_view part;
    for (; f < kModvFields - 1; ++f) {
      if (!Take(rec, ",", &part)) break;
      m.fields[f] = std::string(part);
    }
    // The last field takes the rest; a record short of commas keeps its
    // rest in the field where the comma is missing.
    m.fields[f] = f == kModvFields - 1 ? Cut(rec, 63) : std::string(rec);
    r.records.push_back(std::move(m));
  }
  return r;
}

namespace {

// A part is a report only when it does not begin with "No Report" and has a heading ended by
// $ENT$. A record is "time$HV$file$HV$ip$ENT$"; one short of either $HV$ ends the day, dropping it
// and any records after it.
LanDay ParseLanDay(std::string_view part) {
  LanDay d;
  if (part.substr(0, 9) == "No Report") return d;
  std::string_view heading;
  if (!Take(part, kEnt, &heading)) return d;
  d.noReport = false;
  d.heading = std::string(heading);
  std::string_view rec;
  while (Take(part, kEnt, &rec)) {
    LanRecord l;
    std::string_view f;
    if (!Take(rec, kHv, &f)) break;
    l.time = Cut(f, 31);
    if (!Take(rec, kHv, &f)) break;
    l.file = Cut(f, 1023);
    l.sourceIp = Cut(rec, 31);
    d.records.push_back(std::move(l));
  }
  return d;
}

}  // namespace

// The text reads head$SEP$yesterday$SEP$today. Without any $SEP$ it is all head, and both days
// keep noReport; with only one, the rest is yesterday and today keeps noReport.
LanReport ParseLan(std::string_view text) {
  LanReport r;
  std::string_view head, yesterday, today;
  const bool hasYesterday = Take(text, kSep, &head);
  if (!hasYesterday) head = text;
  std::string_view h;
  // The heading and each item end in $ENT$. Text after the last marker is dropped, and a head with
  // no marker is all heading.
  if (Take(head, kEnt, &h)) {
    r.heading = std::string(h);
    std::string_view item;
    while (Take(head, kEnt, &item)) r.items.emplace_back(item);
  } else {
    r.heading = std::string(head);
  }
  if (!hasYesterday) return r;
  if (Take(text, kSep, &yesterday)) {
    r.yesterday = ParseLanDay(yesterday);
    today = text;
    r.today = ParseLanDay(today);
  } else {
    r.yesterday = ParseLanDay(text);
  }
  return r;
}

std::vector<SoftwareRecord> ParseInstalledSoftware(std::string_view text) {
  std::vector<SoftwareRecord> out;
  ForEachSoftwareRecord(text, [&](std::string_view n, std::string_view p, std::string_view d, std::string_view s) {
    out.push_back({std::string(n), std::string(p), std::string(d), std::string(s)});
  });
  return out;
}

// Each step runs over the result of the step before, so "%2520" becomes "%20" in the first step
// and a blank in the second; "(r)" and "(c)" become single bytes.
std::string UnescapeAppcon(std::string_view text) {
  static const struct {
    std::string_view from, to;
  } kSteps[] = {{"%25", "%"}, {"%20", " "}, {"%26", "&"}, {"%3F", "?"},
                {"(r)", "\xAE"}, {"(c)", "\xA9"}, {"<", "("}, {">", ")"}};
  std::string s(text);
  for (const auto& step : kSteps) {
    if (s.find(step.from) == std::string::npos) continue;
    std::string next;
    next.reserve(s.size());
    size_t at = 0;
    for (;;) {
      const size_t hit = s.find(step.from, at);
      if (hit == std::string::npos) break;
      next.append(s, at, hit - at);
      next.append(step.to);
      at = hit + step.from.size();
    }
    next.append(s, at, std::string::npos);
    s.swap(next);
  }
  return s;
}

std::vector<AppconRecord> ParseAppcon(std::string_view text) {
  std::vector<AppconRecord> out;
  // Records start after the first "txtRepData="; 11 is that marker's length.
  const size_t at = text.find("txtRepData=");
  if (at == std::string_view::npos) return out;
  const std::string data = UnescapeAppcon(text.substr(at + 11));
  std::string_view rest = data, rec;
  // Records end in $ENT$. A record without any $HV$ adds no row, and text after the last $ENT$ is
  // dropped.
  while (Take(rest, kEnt, &rec)) {
    if (rec.find(kHv) == std::string_view::npos) continue;
    AppconRecord a;
    std::string_view f;
    int n = 0;
    // Up to thirteen $HV$-ended fields are consumed and the first nine are kept. Fields 10 to 13
    // are passed over, and a record with fewer fields leaves the later ones empty.
    for (; n < 13 && Take(rec, kHv, &f); ++n)
      if (n < 9) a.fields[n] = std::string(f);
    // "Last Date Time" only when what follows field 13 holds a date.
    if (n == 13 && rec.find('/') != std::string_view::npos) {
      if (!Take(rec, kHv, &f)) f = rec;
      a.fields[9] = std::string(f);
    }
    out.push_back(std::move(a));
  }
  return out;
}

ThreatReport ParseThreatReport(std::string_view text) {
  ThreatReport r;
  bool first = true;
  // The first line is the header and is neither counted nor listed; every later line, an empty one
  // too, is counted and adds a row.
  ForEachReportLine(text, false, [&](const std::string& whole) {
    if (first) {
      first = false;
      return;
    }
    ++r.count;
    // Empty fields are dropped: consecutive bars count as one.
    std::string_view line = whole;
    std::string_view parts[3];
    int n = 0;
    // At most three fields are taken, so "a||b|c|d" gives a, b and c and drops d; fields that are
    // missing stay empty.
    while (!line.empty() && n < 3) {
      const size_t bar = line.find('|');
      std::string_view p = bar == std::string_view::npos ? line : line.substr(0, bar);
      line.remove_prefix(bar == std::string_view::npos ? line.size() : bar + 1);
      if (!p.empty()) parts[n++] = p;
    }
    r.lines.push_back({Cut(parts[0], 63), Cut(parts[1], 255), Cut(parts[2], 1023)});
  });
  return r;
}

}  // namespace corvane::reports
