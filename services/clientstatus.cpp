/*
 * Reads the files that agents and the update server leave per client in the data folder and turns
 * their stamps, flags and counts into the display text of a ClientRow's cells. Most readers build
 * a path from the data folder and key, open a profile file or section, read each key with a
 * default text and set one cell per value. ReadStatFileColumns reads four sections of one status
 * file in a single load and also returns StatFileFacts for the caller's counters. GroupFileCheck
 * and FolderNames are caches that a caller creates for one pass and hands to the readers, so that
 * thousands of rows need one listing and one existence check per group name. TodayDayText and
 * FolderNames::Has keep thread_local buffers, so each thread reuses its own.
 */
#include "services/clientstatus.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "services/groups.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "platform/testclock.h"
#include "platform/timeutil.h"

using corvane::ProfileSection;

namespace {

// "%d-%02d-%02d %02d:%02d:%02d" -> local time, -1 when malformed.
time_t StampTime(const char* text) {
  int f[6] = {0, 0, 0, 0, 0, 0};
  const char seps[5] = {'-', '-', ' ', ':', ':'};
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    // atoi stops at the first non-digit, so each field is read from just after the previous
    // separator.
    f[i] = std::atoi(p);
    // The seconds field needs no separator after it, so the loop ends before a sixth search.
    if (i == 5) break;
    // The next expected separator is looked for anywhere further on, not only at the next
    // character; a text that lacks one, such as one with no space before the hour, gives -1.
    p = std::strchr(p, seps[i]);
    if (!p) return -1;
    ++p;
  }
  // Checking the field ranges is left to CheckedLocalTime, and its -1 passes straight through to
  // the caller.
  return CheckedLocalTime(f[0], f[1], f[2], f[3], f[4], f[5]);
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Text up to the first sep, at most max-1 characters (a fixed field).
const char* Field(const char* p, char sep, char* out, size_t max) {
  size_t n = 0;
  while (*p && *p != sep) {
    // Characters beyond max-1 are skipped but still consumed, so the next field starts after the
    // separator even when this one was too long: with max 4, "12345" stores "123".
    if (n + 1 < max) out[n++] = *p;
    ++p;
  }
  out[n] = '\0';
  // Steps over the separator when there is one. At the end of the text p stays on the terminator,
  // so later calls give empty fields.
  return *p ? p + 1 : p;
}

}  // namespace

int ReadLastSettingsAck(const char* path) {
  const ProfileSection data(path, "data");
  CString sent = data.Get("LastSettingTime", "-", 64);
  // With no send time nothing is pending, which gives 2.
  if (sent == "-") return 2;
  CString ack = data.Get("LastSettingsAckDate", "-", 64);
  if (ack == "-") return 1;
  time_t tSent = StampTime(sent);
  time_t tAck = StampTime(ack);
  if (tSent == -1 || tAck == -1) return 1;  // cannot tell: not acknowledged
  // An acknowledgement stamped in the same second as the send counts as acknowledged.
  return tAck >= tSent ? 2 : 1;
}

CString FormatInfoDate(const FILETIME& lastWriteUtc) {
  FILETIME local;
  SYSTEMTIME st{};
  FileTimeToLocalFileTime(&lastWriteUtc, &local);
  FileTimeToSystemTime(&local, &st);
  CString s;
  // For the 12-hour clock, hour 0 prints as 00 AM, hour 12 as 12 PM and hour 13 as 01 PM.
  if (st.wHour < 12)
    s.Format("%02d/%02d/%d %02d:%02d AM", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute);
  else
    s.Format("%02d/%02d/%d %02d:%02d PM", st.wDay, st.wMonth, st.wYear,
             st.wHour == 12 ? 12 : st.wHour - 12, st.wMinute);
  return s;
}

bool GetLastWriteTime(const char* path, FILETIME* lastWriteUtc) {
  // An open handle rather than a find: a find lists the whole folder.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  // A missing or unopenable file gives false. The share flags let the open succeed while another
  // process has the file open for writing or deleting.
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileTime(h, nullptr, nullptr, lastWriteUtc);
  // The handle is closed whether GetFileTime succeeded or not.
  CloseHandle(h);
  return ok != FALSE;
}

CString FormatUpdateDate(const char* text, time_t* day) {
  *day = -1;
  const char* s1 = std::strchr(text, '/');
  // With no '/' the text, such as "-", is shown as read and *day stays -1.
  if (!s1) return CString(text);
  const char* s2 = std::strchr(s1 + 1, '/');
  if (!s2) return CString("-");
  // The fields are year, month and day, and each atoi stops at the next '/'.
  int year = std::atoi(text), month = std::atoi(s1 + 1), d = std::atoi(s2 + 1);
  time_t t = CheckedLocalTime(year, month, d);
  // Fields out of range make CheckedLocalTime return -1, so the cell shows "-" and *day stays -1.
  if (t == -1) return CString("-");
  *day = t;
  CString s;
  s.Format("%02d-%s %d", d, MonthName(month), year);
  return s;
}

CString FormatConnectTime(const char* time) {
  size_t len = std::strlen(time);
  // The len < 2 test keeps the two-character AM/PM copy from reading before the start of the text.
  if (std::strcmp(time, "-") == 0 || len < 2) return CString("-");
  // The last two characters are taken as AM/PM, whatever they are.
  char ampm[3] = {time[len - 2], time[len - 1], '\0'};
  char day[4], month[4], hour[4], minute[4], skip[64];
  const char* p = Field(time, '/', day, sizeof day);
  p = Field(p, '/', month, sizeof month);
  // The year is read into skip and dropped, because the shown text has no year.
  p = Field(p, ' ', skip, sizeof skip);
  p = Field(p, ':', hour, sizeof hour);
  Field(p, ':', minute, sizeof minute);
  int m = std::atoi(month);
  // Only the month and a non-empty hour are checked. Month 0 (including a month field atoi cannot
  // read) or month 13 gives "-".
  if (m < 1 || m > 12 || !hour[0]) return CString("-");
  CString s;
  s.Format("%02d-%s %s:%s %s", std::atoi(day), MonthName(m), hour, minute, ampm);
  return s;
}

StatFileFacts ReadStatFileColumns(const char* stat, ClientRow& row, bool osProtection) {
  StatFileFacts facts;
  // Four sections of one file: one look at it.
  const corvane::ProfileFile file(stat);
  const auto st = file.Section("Status");
  row.Set(kColCurrentUpdate, FormatUpdateDate(st.Get("UpdateDate", "-", 256).c_str(), &facts.updateDay));
  row.Set(kColExpiry, st.Get("ExpiryDate", "-", 64).c_str());
  row.Set(kColOs, st.Get("OsName", "-", 128).c_str());
  row.Set(kColLastScan, st.Get("LastScanDate", "-", 256).c_str());
  row.Set(kColThreatsCleaned, st.Get("FastScanTotalCount", "0", 256).c_str());
  row.Set(kColRemovableScans, st.Get("RemovableScanCount", "0", 256).c_str());
  row.Set(kColThreatsBlocked, st.Get("ShieldScanTotalCount", "0", 256).c_str());
  CString service = st.Get("ShieldService", "-", 256);
  CString driver = st.Get("ShieldDriver", "-", 256);
  // The shield is ON only when the service value equals "ON", ignoring case, and the driver value
  // contains "on" anywhere, ignoring case. A missing key's "-" gives OFF.
  row.Set(kColShield, OnOff(_stricmp(service, "ON") == 0 && StrStrIA(driver, "ON")));
  row.Set(kColAppControl, st.Get("ApconService", "-", 256).c_str());
  CString result = st.Get("ScanPCResult", "-", 256);
  // Column 15 shows the text up to its first comma; the counter looks at
  // all of it ("Completed,Aborted" counts).
  facts.scanAborted = std::strstr(result, "Abort") != nullptr;
  const char* comma = std::strchr(result, ',');
  row.Set(kColScanResult, comma ? CString(result.GetString(), int(comma - result.GetString())) : result);
  CString usb = st.Get("USBRemovableDriveStatus", "-", 256);
  // Only "Off", in any case, is renamed; other values, "-" among them, show as read.
  row.Set(kColUsb, _stricmp(usb, "Off") == 0 ? CString("Disable") : usb);
  row.Set(kColScanSchedule, st.Get("ScaningSchedule", "-", 256).c_str());
  CString web = st.Get("WebSecureStatus", "-", 256);
  // This comparison is case-sensitive, unlike the shield check.
  facts.webControlOn = std::strcmp(web, "ON") == 0;
  row.Set(kColWebControl, web);

  const auto update = file.Section("UPDATE");
  CString onoff = update.Get("UpdateScheduleONOFF", "-", 8);
  // This default is shown when the ON/OFF key is neither "ON" nor "OFF" (a missing key reads "-"),
  // or when it is ON but has no schedule value.
  CString schedule("Interval, 00:12");
  if (onoff == "ON") {
    CString value = update.Get("UpdateSchedule", "-", 128);
    if (std::strcmp(value, "-") != 0) {
      // The last two comma fields are internal; the rest is what is shown.
      std::string v = value.str();
      // Each pass cuts the text at its last comma, so "a,b,c,d" becomes "a,b". With a single comma
      // the second pass finds none and "a" remains.
      for (int i = 0; i < 2; ++i) {
        size_t at = v.rfind(',');
        if (at != std::string::npos) v.resize(at);
      }
      schedule = CString(v);
    }
  } else if (onoff == "OFF") {
    schedule = "OFF";
  }
  row.Set(kColUpdateSchedule, schedule);

  // webprotM holds five 0/1 flags at characters 0, 2, 4, 6 and 8; the
  // zeroed buffer keeps a short value from reading past its end.
  char flags[16] = {0};
  // The value is cut to 15 characters. A position past the end of a short value reads '\0', which
  // counts as ON for the first three flags and as OFF for the flag at character 8.
  std::snprintf(flags, sizeof flags, "%s", st.Get("webprotM", "0,1,1,0,1", sizeof flags).c_str());
  facts.webProtection = st.GetInt("webprot", 0) != 0;
  // With webprot off, the sub-flags are not read and their cells show "-".
  if (!facts.webProtection) {
    row.Set(kColWebShield, "OFF");
    row.Set(kColWebScanning, "-");
    row.Set(kColBlockDangerous, "-");
    row.Set(kColAntiPhishing, "-");
    row.Set(kColAddGen, "-");
  } else {
    row.Set(kColWebShield, "ON");
    row.Set(kColWebScanning, OnOff(flags[0] != '0'));
    row.Set(kColBlockDangerous, OnOff(flags[2] != '0'));
    row.Set(kColAntiPhishing, OnOff(flags[4] != '0'));
    // This flag counts as ON only when it is '1', while the others count whenever they are not
    // '0'.
    row.Set(kColAddGen, OnOff(flags[8] == '1'));
  }
  row.Set(kColAdBlock, OnOff(st.GetInt("AdBlock", 0) != 0));

  row.Set(kColRegBackupDate, st.Get("HVREGDATE", "-", 256).c_str());
  row.Set(kColRegBackupSize, st.Get("HVREGSIZE", "-", 256).c_str());
  int denyRead = st.GetInt("Deny_read", 0), denyWrite = st.GetInt("Deny_Write", 0);
  // Both values 1 gives Disable and both 0 gives Read Write. Any other mix, including values other
  // than 0 or 1, shows Read Only.
  row.Set(kColMobileDevices, (denyRead == 1 && denyWrite == 1)   ? "Disable"
                             : (denyRead == 0 && denyWrite == 0) ? "Read Write"
                                                                 : "Read Only");

  // These are the same keys and defaults as ReadClientSmb1Status, ReadClientLanCards and
  // ReadClientLdmStatus, taken here from the file already loaded.
  row.Set(kColSmb1, st.Get("SMB1", "ON", 8).c_str());
  row.Set(kColLanCards, st.Get("LCrdNos", " ", 10).c_str());
  row.Set(kColMacId, st.Get("LCrdNames", " ", 256).c_str());
  row.Set(kColLdm, file.Section("LDM").Get("Status", " ", 16).c_str());

  // The OS protection cells are written only when the caller asks; otherwise they keep their
  // earlier text.
  if (osProtection) {
    const auto prot = file.Section("OSProtection");
    CString os = prot.Get("OSProtect", "-", 10);
    // true and false become ON and OFF; any other value, including the "-" default, shows as read.
    row.Set(kColOsProtection, os == "true" ? CString("ON") : os == "false" ? CString("OFF") : os);
    CString drives;
    drives += prot.Get("RootFiles", "-", 10) == "true" ? "C Drive," : "-,";
    drives += prot.Get("userprof", "-", 10) == "true" ? "USER Directory," : "-,";
    CString all = prot.Get("alluserprof", "-", 10);
    // When the value is true or false the list ends without a trailing comma; any other value adds
    // "-,".
    drives += all == "true" ? "All User Directory" : all == "false" ? "-" : "-,";
    row.Set(kColDrivesProtected, drives);
    CString aud = prot.Get("OSProtectAud", "-", 10);
    row.Set(kColOsProtectionMode, std::strcmp(aud, "true") == 0    ? "Action Mode"
                                  : std::strcmp(aud, "false") == 0 ? "Logging Mode"
                                                                   : "-");
  }
  return facts;
}

void ReadClientConnect(const char* connectPath, ClientRow& row, bool keepMissingTime) {
  const ProfileSection status(connectPath, "Status");
  CString time = status.Get("Time", "-", 256);
  // The time cell is rewritten unless the watcher asked to keep it and the file has no time. A
  // time that is present but malformed still becomes "-".
  if (!(keepMissingTime && time == "-")) row.Set(kColClientConnect, FormatConnectTime(time));
  row.Set(kColDailyConnect, status.Get("Count", "0", 256).c_str());
}

void ReadVulnerabilityCounts(const char* dataFolder, const char* key, ClientRow& row) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s\\TQNEWREPORTS\\%s.vul", dataFolder, key);
  static const char* const kSections[3] = {"Critical", "Important", "Moderate"};
  // Each count as an int (clamped as the Windows atoi does), summed without
  // overflow whatever the agent wrote.
  long long total = 0;
  const corvane::ProfileFile file(path);
  for (int i = 0; i < 3; ++i) {
    CString count = file.Section(kSections[i]).Get("count", "0", 16);
    // strtoll reads up to the first non-digit and gives 0 for text with no number. "5000000000"
    // adds INT_MAX to the sum, while the cell keeps the text as written. Three clamped ints always
    // fit in a long long.
    total += std::clamp<long long>(std::strtoll(count, nullptr, 10), INT_MIN, INT_MAX);
    // The three count columns are addressed as consecutive cells in the order Critical, Important,
    // Moderate.
    row.Set(kColVulCritical + i, count);
  }
  CString sum;
  sum.Format("%lld", total);
  row.Set(kColVulTotal, sum);
}

void ReadAppControlPolicyStatus(const char* dataFolder, const char* key, ClientRow& row) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s\\ClientUPDH\\%s.ini", dataFolder, key);
  // No GroupFileCheck is shared here, so every call checks the group file again.
  ReadAppControlPolicyStatus(dataFolder, ProfileSection(path, "Status"), row);
}

bool GroupFileCheck::Exists(const char* groupName) {
  // An agent's name that no group can have ("..\\x", "GroupList") has no
  // group file, whatever file its path reaches.
  if (!IsValidGroupName(groupName)) return false;
  // The cache is reached only after the name check, so only valid names are stored. Keys are the
  // exact text, so names that differ in case are checked separately.
  auto it = seen_.find(groupName);
  if (it != seen_.end()) return it->second;
  char group[1024];
  std::snprintf(group, sizeof group, "%s\\Group\\%s.ini", folder_.c_str(), groupName);
  // emplace stores the disk result and returns it, so each name costs one PathFileExistsA per
  // object.
  return seen_.emplace(groupName, PathFileExistsA(group) != FALSE).first->second;
}

void ReadAppControlPolicyStatus(const char* dataFolder, const ProfileSection& status, ClientRow& row,
                                GroupFileCheck* groups) {
  row.Set(kColPolicy, status.Get("AppConPolicy", "N/A", 64).c_str());
  row.Set(kColPolicyAssigned, status.Get("AppConPolicyAssign", "-", 32).c_str());
  row.Set(kColPolicyApplied, status.Get("AppConPolApply", "-", 32).c_str());
  CString name = status.Get("GroupName", "-", 64);
  // This single-call cache is used only when the caller passes none.
  GroupFileCheck once(dataFolder);
  // The group cell is set only when the group file exists; otherwise it keeps its previous text.
  if ((groups ? groups : &once)->Exists(name)) row.Set(kColGroup, name);
}

int ReadBackupStatus(const char* dataFolder, const char* key, ClientRow& row) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s\\TQNewReports\\%s.bkp", dataFolder, key);
  const corvane::ProfileFile file(path);
  const auto bkp = file.Section("BKPSETTING");
  const auto sets = file.Section("monthly_bkpsets_last3");
  CString month = bkp.Get("CURRENT_MONTH", "-", 64);
  row.Set(kColBackupPath, bkp.Get("BkpPath", "-", 256).c_str());
  row.Set(kColBackupMonth, month);
  // A monthly set reads "<month>, <files>, <size>".
  CString files("0"), size("0");
  static const char* const kSets[3] = {"1", "2", "3"};
  for (const char* entry : kSets) {
    CString set = sets.Get(entry, "-", 256);
    // The first of sets 1 to 3 whose text contains the current month, ignoring case, supplies the
    // counts; when none does, both stay "0".
    if (!StrStrIA(set, month)) continue;
    std::string s = set.str();
    size_t a = s.find(", ");
    size_t b = a == std::string::npos ? a : s.find(", ", a + 2);
    // "M, 120, 4 MB" gives files "120" and size "4 MB". A set with only one ", " gives files as
    // the whole rest of the text and leaves size at "0".
    if (a != std::string::npos) files = CString(s.substr(a + 2, b == std::string::npos ? b : b - a - 2));
    if (b != std::string::npos) {
      size_t c = s.find(", ", b + 2);
      size = CString(s.substr(b + 2, c == std::string::npos ? c : c - b - 2));
    }
    break;
  }
  row.Set(kColBackupFiles, files);
  row.Set(kColBackupSize, size);
  row.Set(kColBackupFree, bkp.Get("BackupDriveFreeSpace", "-", 32).c_str());
  row.Set(kColBackupTotal, bkp.Get("BackupDriveTotalSpace", "-", 32).c_str());
  CString last = bkp.Get("LAST_AUTO_BKP_TIME", "-", 64);
  // Only the first 12 characters of the last automatic backup time are shown.
  row.Set(kColLastAutoBackup, last.GetLength() > 12 ? CString(last.GetString(), 12) : last);
  CString autoBackup = bkp.Get("AutoHVDataBkp", "ON", 4);
  row.Set(kColAutoBackup, autoBackup);
  // A missing key counts as ON because the default is "ON"; the comparison ignores case.
  return _stricmp(autoBackup, "ON") == 0 ? 1 : 0;
}

namespace {

void LowerInPlace(std::string& s) {
  // Only ASCII A to Z change, so the result does not depend on the locale.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string Lower(std::string s) {
  LowerInPlace(s);
  return s;
}

}  // namespace

bool FolderNames::Has(const char* name) {
  // listed_ is set before the listing, so a listing that comes back empty is not tried again for
  // this object.
  if (!listed_) {
    listed_ = true;
    // Names only: a look at each of ten thousand entries would cost more
    // than the reads this listing saves.
    std::vector<std::string> names;
    corvane::ListNames((folder_ + "\\*").c_str(), names);
    names_.reserve(names.size());
    // Names are stored lower-cased, as the key below is, so matches ignore ASCII case.
    for (std::string& n : names) names_.emplace(Lower(std::move(n)), true);
  }
  // Asked twice per client by a fill: the lower-cased key goes into the
  // thread's own buffer rather than a new string each time.
  thread_local std::string key;
  key.assign(name);
  LowerInPlace(key);
  return names_.count(key) != 0;
}

void ReadTrafficMonitorStatus(const char* dataFolder, const char* key, const char* day,
                              ClientRow& row, FolderNames* reportFolders) {
  char path[1024];
  // A day text longer than the ten characters of "dd_mm_yyyy" selects the .thr record; otherwise
  // .tdl is used.
  const int n = std::snprintf(path, sizeof path, "%s\\TQREPORTS\\%s\\TQVantrel\\%s.%s", dataFolder, key,
                              day, std::strlen(day) > 10 ? "thr" : "tdl");
  // One record per day file; the byte count sits at offset 160. The record
  // buffer belongs to this read alone (the fill and the watcher both read).
  unsigned char record[192] = {0};
  // A handle, not a stdio stream: no buffer set-up for one small read. A
  // path too long for the buffer names no file we could open.
  HANDLE f = INVALID_HANDLE_VALUE;
  // When reportFolders is given, a key with no folder under TQREPORTS is never opened, and the
  // cell is left empty as for a missing file.
  if (n > 0 && static_cast<size_t>(n) < sizeof path && (!reportFolders || reportFolders->Has(key)))
    f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD got = 0;
    // Reading goes on until 192 bytes are in, or ReadFile fails or returns 0 at end of file. A
    // short file leaves the remaining bytes zero.
    for (DWORD n = 0; got < sizeof record && ReadFile(f, record + got, sizeof record - got, &n, nullptr) && n;)
      got += n;
    CloseHandle(f);
    ULONGLONG bytes = 0;
    // The eight bytes from offset 160 are taken least significant first: byte 160 = 0x00 and byte
    // 161 = 0x04, with the rest zero, give 1024.
    for (int i = 7; i >= 0; --i) bytes = (bytes << 8) | record[160 + i];
    char text[64];
    // The count becomes shell-style size text, so 1024 shows as "1.00 KB".
    StrFormatByteSize64A(static_cast<LONGLONG>(bytes), text, sizeof text);
    row.Set(kColNetUsage, text);
  } else {
    // An empty cell marks a client with no record; StartTrafficMonitor leaves such rows out of its
    // list.
    row.Set(kColNetUsage, "");
  }
  CString today = TodayDayText();
  // The traffic monitor cell is touched only when day contains today's text, ignoring case; for
  // past days it keeps its text.
  if (!StrStrIA(day, today)) return;
  std::snprintf(path, sizeof path, "%s\\TQNEWREPORTS\\%s.nic", dataFolder, key);
  const ProfileSection nic(path, "Status");
  CString onoff = nic.Get("ONOFF", "OFF", 4);
  CString date = nic.Get("Date", "-", 16);
  // OFF, or a missing key, shows OFF. Otherwise the cell is ON only when the .nic Date contains
  // the day text.
  if (onoff == "OFF")
    row.Set(kColTrafficMonitor, "OFF");
  else
    row.Set(kColTrafficMonitor, std::strstr(date, day) ? "ON" : "OFF");
}

void ReadClientSmb1Status(const char* statPath, ClientRow& row) {
  // This reads one section on its own, for callers that do not run ReadStatFileColumns.
  row.Set(kColSmb1, ProfileSection(statPath, "Status").Get("SMB1", "ON", 8).c_str());
}

void ReadClientLanCards(const char* statPath, ClientRow& row) {
  const ProfileSection st(statPath, "Status");
  row.Set(kColLanCards, st.Get("LCrdNos", " ", 10).c_str());
  row.Set(kColMacId, st.Get("LCrdNames", " ", 256).c_str());
}

void ReadClientLdmStatus(const char* statPath, ClientRow& row) {
  row.Set(kColLdm, ProfileSection(statPath, "LDM").Get("Status", " ", 16).c_str());
}

CString TodayDayText() {
  // Asked once per client by a fill: the local date (a look at the time
  // zone each time) is worked out again only when the second moves on.
  thread_local time_t second = -1;
  thread_local CString text;
  const time_t now = corvane::TimeNow();
  // The date is recomputed only when TimeNow reaches another second; within one second each thread
  // returns its cached text.
  if (now != second) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // This is the same form as the day text of ReadTrafficMonitorStatus and the today text built
    // by StartTrafficMonitor.
    text.Format("%02d_%02d_%04d", st.wDay, st.wMonth, st.wYear);
    second = now;
  }
  return text;
}
