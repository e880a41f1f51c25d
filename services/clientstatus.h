// Readers of the files the agents and the update server leave per client in
// the data folder. Each fills cells of a ClientRow; the fill and the
// watcher write the row to the list afterwards.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/clientlist.h"
#include "platform/profile.h"
#include "platform/types.h"

// Acknowledgement mark of a console copy "...\TQLastSettings\<key>.bin":
// 2 nothing sent or acknowledged since the last push, 1 sent and not
// acknowledged.
int ReadLastSettingsAck(const char* lastSettingsPath);

// Info date of a file time: "%02d/%02d/%d %02d:%02d AM|PM", day first,
// 12-hour clock with 00 for midnight.
CString FormatInfoDate(const FILETIME& lastWriteUtc);
// Last-write time of a file (UTC), false when it is not found.
bool GetLastWriteTime(const char* path, FILETIME* lastWriteUtc);

// Update date "year/month/day" of a status file shown as "%02d-%s %d";
// *day is the start of that day (or -1). A text with one '/' shows "-",
// one without '/' shows as read; a date out of range shows "-".
CString FormatUpdateDate(const char* updateDate, time_t* day);

// Connect time "dd/mm/yyyy hh:mm:ss AM" shown as "%02d-%s %s:%s %s"; "-"
// when it is "-" or not of that shape.
CString FormatConnectTime(const char* time);

// Status-file columns shared by the fill and the watcher: 4 (from the
// update date only), 8 to 19, 21, 31, 32, 35 to 38, 43 to 45, 50 to 53.
// With osProtection also 54 to 56. Returns what the counters and flags need.
struct StatFileFacts {
  bool webProtection = false;   // webprot non-zero
  bool webControlOn = false;    // WebSecureStatus is "ON"
  bool scanAborted = false;     // the whole ScanPCResult holds "Abort"
  time_t updateDay = -1;        // start of the update day, -1 when none
};
StatFileFacts ReadStatFileColumns(const char* statPath, ClientRow& row, bool osProtection);

// Columns 5 and 6 from the daily-connect file of an IP.
// keepMissingTime: a time of "-" leaves column 5 as it is (watcher).
void ReadClientConnect(const char* connectPath, ClientRow& row, bool keepMissingTime);

// Row readers (data folder and key number).
void ReadVulnerabilityCounts(const char* dataFolder, const char* key, ClientRow& row);
void ReadAppControlPolicyStatus(const char* dataFolder, const char* key, ClientRow& row);
// Whether the group file "<data folder>\Group\<name>.ini" exists, each name
// looked up once for the life of the object (a fill meets a handful of
// groups across thousands of clients): keep it for one pass.
class GroupFileCheck {
 public:
  explicit GroupFileCheck(const char* dataFolder) : folder_(dataFolder) {}
  bool Exists(const char* groupName);

 private:
  std::string folder_;
  std::unordered_map<std::string, bool> seen_;
};

// The same from the "Status" section of the client's ClientUPDH file;
// groups, when given, answers the group file checks.
void ReadAppControlPolicyStatus(const char* dataFolder, const corvane::ProfileSection& status, ClientRow& row,
                                GroupFileCheck* groups = nullptr);
int ReadBackupStatus(const char* dataFolder, const char* key, ClientRow& row);  // 1: auto backup ON
// The names in one folder, listed once when first asked (without regard to
// case): a fill asks whether each of thousands of clients has an entry, and
// one listing answers for all, where a look per missing entry walks its
// folders. Keep it for one pass.
class FolderNames {
 public:
  explicit FolderNames(std::string folder) : folder_(std::move(folder)) {}
  bool Has(const char* name);

 private:
  std::string folder_;
  bool listed_ = false;
  std::unordered_map<std::string, bool> names_;  // lower-cased
};

// day: "%02d_%02d_%04d". Column 34 always; column 33 only when day is today.
// reportFolders, when given, lists "<data folder>\TQREPORTS": a client
// without its folder there has no record to open.
void ReadTrafficMonitorStatus(const char* dataFolder, const char* key, const char* day,
                              ClientRow& row, FolderNames* reportFolders = nullptr);
void ReadClientSmb1Status(const char* statPath, ClientRow& row);
void ReadClientLanCards(const char* statPath, ClientRow& row);
void ReadClientLdmStatus(const char* statPath, ClientRow& row);

// Today as "%02d_%02d_%04d" (day, month, year).
CString TodayDayText();
