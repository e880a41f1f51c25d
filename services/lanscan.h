// The LAN-scan panel of the main window: the subnets of the console's own
// addresses ("IpGroup.ini", edit 1406), the port scanner run for each of
// them by one worker thread, and the scan list 1405 loaded from the
// scanner's result files, searched and sorted.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class CListCtrl;

// Cue text of the scan search edit 1052; the search treats it as no text.
inline constexpr const char* kScanSearchCue = "Enter IP, Host or OS Name...";

// Column the scan list was last sorted by.
extern BYTE g_nScanSortColumn;

// Writes a key "ScanRemain" to section "IPGROUP" of "%s\IpGroup.ini" for
// the subnet prefix of every own address but the first, unless the key is
// there already.
void InitIpGroups(const char* dataFolder);
// The keys of "IpGroup.ini" as the edit shows them: " , a , b".
std::string ReadIpGroups(const char* dataFolder);
// The subnet prefixes of the edit's text, in order: parts split at ",",
// blanks trimmed; blank parts and repeats skipped, parts that are not
// three decimal fields 0-255 logged and skipped.
std::vector<std::string> ScanPrefixes(const char* text);

// One machine of a result file: IP address, host name, OS name, MAC id.
struct ScanRecord {
  std::string cells[4];
};
// The machines of a result file: the first line skipped, line ends dropped,
// fields split at "," with empty ones kept in their place and further ones
// ignored, blank lines skipped. Empty when the file cannot be read or is
// larger than a result of one subnet can be (1 MB).
std::vector<ScanRecord> ReadScanCsv(const char* path);
// Appends one row per record, column 0 numbered on from the list's count.
void AppendScanRows(CListCtrl& list, const std::vector<ScanRecord>& records);
void LoadScanCsv(CListCtrl& list, const char* path);
// Sorts the rows ascending and stable by col (1: as addresses, 2-4: text
// without regard to case, else unchanged) and numbers them afresh.
void SortScanRows(CListCtrl& list, int col);

// The one scan thread of the console: a new one stops the old one first.
// Stopping kills and reaps the scanner the thread waits for (its result
// file, incomplete, is deleted), puts back the list, the busy picture and
// the waiting text, and joins the thread.
void LaunchNetworkScan(const std::string& groupsText);
void StopNetworkScanThread();
// Waits for a running scan to end by itself (tests).
void JoinNetworkScanThread();
BOOL IsNetworkScanRunning();
