// The client list: its columns, the row record the status readers build,
// the key look-up and the dashboard share of one row.
#pragma once

#include <ctime>

#include "platform/types.h"
#include "ui/cstring.h"

class CListCtrl;

// Column indexes of the client list (list control 1013).
enum ClientColumn {
  kColSrNo = 0,
  kColIp = 1,
  kColHost = 2,
  kColKey = 3,
  kColCurrentUpdate = 4,
  kColClientConnect = 5,
  kColDailyConnect = 6,
  kColInfoDate = 7,
  kColOs = 8,
  kColLastScan = 9,
  kColThreatsCleaned = 10,
  kColRemovableScans = 11,
  kColThreatsBlocked = 12,
  kColShield = 13,
  kColAppControl = 14,
  kColScanResult = 15,
  kColUsb = 16,
  kColScanSchedule = 17,
  kColExpiry = 18,
  kColWebControl = 19,
  kColOk = 20,
  kColUpdateSchedule = 21,
  kColIcon = 22,
  kColBackupPath = 23,
  kColBackupMonth = 24,
  kColBackupFiles = 25,
  kColBackupSize = 26,
  kColBackupFree = 27,
  kColBackupTotal = 28,
  kColLastAutoBackup = 29,
  kColAutoBackup = 30,
  kColWebShield = 31,
  kColWebScanning = 32,
  kColTrafficMonitor = 33,
  kColNetUsage = 34,
  kColBlockDangerous = 35,
  kColAntiPhishing = 36,
  kColAdBlock = 37,
  kColAddGen = 38,
  kColGroup = 39,
  kColPolicy = 40,
  kColPolicyAssigned = 41,
  kColPolicyApplied = 42,
  kColRegBackupDate = 43,
  kColRegBackupSize = 44,
  kColMobileDevices = 45,
  kColVulCritical = 46,
  kColVulImportant = 47,
  kColVulModerate = 48,
  kColVulTotal = 49,
  kColSmb1 = 50,
  kColMacId = 51,
  kColLanCards = 52,
  kColLdm = 53,
  kColOsProtection = 54,
  kColDrivesProtected = 55,
  kColOsProtectionMode = 56,
  kClientColumnCount = 57
};

struct ClientColumnInfo {
  const char* header;
  int width;
};
extern const ClientColumnInfo kClientColumns[kClientColumnCount];

// Inserts the 57 columns (left-aligned, their widths), then sets column 2
// to 121 pixels.
void InsertClientColumns(CListCtrl& list);

// First row (from 0) whose key column equals key without regard to case;
// -1 when there is none. The second form uses the main window's list.
int FindClientRowByKey(const CListCtrl& list, const char* key);
int FindClientRowByKey(const char* key);

// Cells of one row as the readers produce them; only cells marked as set
// are written to the list.
struct ClientRow {
  CString text[kClientColumnCount];
  bool has[kClientColumnCount] = {};
  void Set(int col, const char* s) {
    text[col] = s;
    has[col] = true;
  }
  const char* Get(int col) const { return text[col]; }
};

// Writes the set cells of row into list row `index`, each run of adjacent
// columns in one step.
void WriteClientRow(CListCtrl& list, int index, const ClientRow& row);

// Month names "Jan".."Dec" (1..12), "" otherwise; MonthFromName is the
// reverse without regard to case, 0 for anything else.
const char* MonthName(int month);
int MonthFromName(const char* text);

// Local time of a date and time after a range check (year >= 1900, month
// 1..12, day 1..31, hour 0..23, minute 0..59, second 0..59); -1 when the
// check fails.
time_t CheckedLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// What one row adds to the dashboard counters. The fill adds it when it
// inserts a row and keeps it with the row (its item data); the duplicate
// rule takes that same share off the row it replaces, so the counters always
// equal the sum over the rows.
enum DashboardShareBit : unsigned {
  kShareOldUpdate = 1u << 0,
  kShareShieldOff = 1u << 1,
  kShareAppControlOff = 1u << 2,
  kShareScanAborted = 1u << 3,
  kShareThreatsCleaned = 1u << 4,
  kShareThreatsBlocked = 1u << 5,
  kShareExpiringSoon = 1u << 6,
  kShareAutoBackupOff = 1u << 7,
  kShareWebShieldOff = 1u << 8,
};
// cells: the 57 texts of a row; scanAborted: its whole scan result text
// holds "Abort" (the cell is cut at the first comma). A short row (no update
// date) has no share.
unsigned ClientRowShare(const CString* cells, time_t now, bool scanAborted);
