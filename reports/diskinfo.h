// The disk information page of one PC: its disks and partitions from the
// hardware file (.hwi) with a usage bar each, and its backup folder, written
// as "C:\QK\DiskInfo.htm" and opened in the browser.
#pragma once

#include <string>

#include "platform/types.h"

// The page's HTML for the PC; the texts inserted are escaped.
std::string DiskInfoPageText(const char* pcName, const char* ip, const char* keyNo, const char* backupPath);

// Writes the page anew and opens it with the shell. FALSE (nothing opened)
// when the key number cannot name a file or the page cannot be written.
BOOL BuildDiskInfoPage(const char* pcName, const char* ip, const char* keyNo, const char* backupPath);

// The inventory's entry: the key number from "AllClients.ini" by PC name,
// the backup folder from the PC's .bkp file. FALSE without a page when the
// name has no entry.
BOOL ShowDiskInfoForPcName(const char* pcName, const char* ip);
