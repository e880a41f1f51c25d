// The LAN scan: the subnets of the console's own addresses
// ("IpGroup.ini"), the port scanner run for each of them by one worker
// thread, and the scanner's result files read into a list and sorted. The
// panel that shows it is the main window's (mainwindow/lanscanpanel.cpp);
// the worker reaches it through the hub.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

class CListCtrl;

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
// Calls fn with the path of each file of "%s\CHECK445\*.*" of dataFolder
// (no folders; hidden ones only when asked).
void ForEachResultFile(const char* dataFolder, bool hiddenToo, const std::function<void(const std::string&)>& fn);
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
