// Readers of the report files the agents leave in the data folder. The
// console only reads them. Text reports are parsed by pure functions over
// the file's bytes (the viewers, the exports and the benchmarks share them);
// the INI reports are read through the private-profile calls.
//
// Markers are matched as substrings, case-sensitively. A marker that is
// missing ends the record (or the parse) where it is missing; what was read
// before is kept. A value longer than its width is cut at that width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace corvane::reports {

// Markers of the text reports.
inline constexpr std::string_view kEnt = "$ENT$";
inline constexpr std::string_view kHv = "$HV$";
inline constexpr std::string_view kSep = "$SEP$";
inline constexpr std::string_view kEnter = "$ENTER$";

// Whole file as bytes. FALSE when it cannot be opened (missing) or is
// larger than any report (corvane::ReadCappedFile).
BOOL ReadWholeFile(const char* winPath, std::string* out);

// Lines of a line-by-line report: line feeds and carriage returns removed
// (and tabs with dropTabs, the memory-scan log). A final line without its
// line end is a line; nothing follows the last line end.
std::vector<std::string> SplitReportLines(std::string_view text, bool dropTabs = false);
// The same lines handed to fn(const std::string&) one by one, without a
// copy of the whole list (the viewer fills its list from these).
template <typename Fn>
void ForEachReportLine(std::string_view text, bool dropTabs, Fn&& fn);

// ---- registry-backup list (.hvreg): name to the first comma, date to the
// second, size the rest. A line without a comma is all name; with one comma
// the date is the rest and the size empty.
struct RegistryBackupRow {
  std::string name, date, size;  // 63, 31, 31
};
RegistryBackupRow ParseRegistryBackupLine(std::string_view line);

// ---- data-backup status (.bkp, INI)
struct ExtensionBreakup {
  std::string extension, count, size;  // "ext=count|size"; no bar: size empty
};
struct BackupReport {
  std::string path, startTime, currentMonth, currentSlot, backupDone, filesCount, driveFree, driveTotal,
      endTime, maxSize, period, autoBackup;
  std::string sets[3];  // "monthly_bkpsets_last3" 1..3
  std::vector<ExtensionBreakup> breakup;  // the whole "ExtBreakup" section
};
BackupReport ReadBackupReport(const char* winPath);

// ---- hardware information (.hwi, INI). missing: what a missing key reads
// as ("-" for the viewer).
struct HardwareUser {
  // The "$$" parts found before the last one: name, type, status. A part
  // whose divider is missing is not there; the rest is the last login.
  std::vector<std::string> parts;
  std::string lastLogin;
};
struct HardwarePartition {
  std::string letter;  // "C:" (3)
  std::string free, total;  // 31 each
  int freePercent = 0;
};
struct HardwareDisk {
  std::string section;  // "Disk%d"
  std::string name, size;
  std::vector<HardwarePartition> partitions;
};
struct HardwareReport {
  std::string physicalMemory, processorName, processorSpeed, hddCount, manufacturer, model, osName, osVersion,
      totalHddSize;
  std::string osKey, currentLogin, startupTime;
  std::vector<HardwareUser> users;
  std::vector<HardwareDisk> disks;
  std::string networkCard1;
  std::vector<std::string> ipAddresses;  // values of the "IP..." keys, in file order
};
// Counts ("USERS"/"count", "Disk drives"/"Count") stop at this many.
inline constexpr int kMaxHardwareCount = 1000;
HardwareReport ReadHardwareReport(const char* winPath, const char* missing = "-");
HardwareUser ParseHardwareUser(std::string_view value);
// One entry "C:=20.5 GB#100 GB#20" of a disk section; FALSE when it is not
// a partition (no colon as second character of the key).
BOOL ParsePartitionEntry(std::string_view entry, HardwarePartition* out);

// Whole section of an INI file as "key=value" entries, however long.
std::vector<std::string> ReadWholeSection(const char* section, const char* winPath);

// ---- module viewer (.modv)
inline constexpr int kModvFields = 9;
struct ModvRecord {
  std::string fields[kModvFields];
};
struct ModvReport {
  std::string date;
  std::vector<ModvRecord> records;
};
ModvReport ParseModv(std::string_view text);

// ---- LAN monitor (.lan)
struct LanRecord {
  std::string time, file, sourceIp;  // 31, 1023, 31
};
struct LanDay {
  bool noReport = true;  // part missing or beginning with "No Report"
  std::string heading;
  std::vector<LanRecord> records;
};
struct LanReport {
  std::string heading;
  std::vector<std::string> items;
  LanDay yesterday, today;
};
LanReport ParseLan(std::string_view text);

// ---- installed software (.ins)
struct SoftwareRecord {
  std::string name, publisher, date, size;  // 255, 127, 31, 31
};
// Calls fn(name, publisher, date, size) per record after the first
// "AllSoft=", without copying; fields are cut to their widths.
template <typename Fn>
void ForEachSoftwareRecord(std::string_view text, Fn&& fn);
std::vector<SoftwareRecord> ParseInstalledSoftware(std::string_view text);

// ---- application control (.apc)
inline constexpr int kAppconShownFields = 10;  // fields 1..9 and 14
struct AppconRecord {
  std::string fields[kAppconShownFields];  // path, action, name, run count, product, internal, company,
                                           // description, first date time, last date time
};
// The replacements, in their order.
std::string UnescapeAppcon(std::string_view text);
std::vector<AppconRecord> ParseAppcon(std::string_view text);

// ---- threat reports (.ofr, .onr)
struct ThreatLine {
  std::string time, virus, path;  // 63, 255, 1023
};
struct ThreatReport {
  std::vector<ThreatLine> lines;
  int count = 0;  // lines after the header
};
ThreatReport ParseThreatReport(std::string_view text);

// ---- helpers shared with the callers
inline std::string_view CutTo(std::string_view s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

template <typename Fn>
void ForEachReportLine(std::string_view text, bool dropTabs, Fn&& fn) {
  std::string line;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view raw = nl == std::string_view::npos ? text : text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    line.clear();
    for (char c : raw)
      if (c != '\r' && !(dropTabs && c == '\t')) line.push_back(c);
    fn(static_cast<const std::string&>(line));
  }
}

template <typename Fn>
void ForEachSoftwareRecord(std::string_view text, Fn&& fn) {
  size_t at = text.find("AllSoft=");
  if (at == std::string_view::npos) return;
  std::string_view rest = text.substr(at + 8);
  for (;;) {
    const size_t end = rest.find(kEnt);
    if (end == std::string_view::npos) return;
    std::string_view rec = rest.substr(0, end);
    rest.remove_prefix(end + kEnt.size());
    std::string_view f[4];
    int n = 0;
    for (; n < 3; ++n) {
      const size_t hv = rec.find(kHv);
      if (hv == std::string_view::npos) break;
      f[n] = rec.substr(0, hv);
      rec.remove_prefix(hv + kHv.size());
    }
    // The size is the rest of the record; a record short of its dividers
    // keeps what it has and leaves the rest empty.
    f[n] = rec;
    fn(CutTo(f[0], 255), CutTo(f[1], 127), CutTo(f[2], 31), CutTo(f[3], 31));
  }
}

}  // namespace corvane::reports
