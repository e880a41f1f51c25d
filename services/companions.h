// Companion programs of the product in its program folder (the backup and
// support tools, the Windows-updates viewer, the traffic monitor, the LAN
// port scanner), and the shell hand-offs (ping, web site).
//
// A program is always started by its full path (given as the application
// name and quoted in the command line), so neither a shorter existing path
// ("C:\Program") nor a path cut by a buffer is ever run. A value taken from
// an agent's file is passed as one argument.
#pragma once

#include <string>

#include "platform/types.h"

// Web addresses of the link and of the help button.
inline constexpr const char* kProductWebLink = "http://halvorn.example/";
inline constexpr const char* kProductHelpLink = "https://halvorn.example/help";

// The program folder (the installation folder cut at its last backslash)
// followed by name ("\\DIVIRERI.exe").
std::string CompanionPath(const char* name);

// arg as one argument of a Windows command line: unchanged when it needs no
// quotes, else quoted with its quotes and the backslashes before them
// escaped as the C runtime reads them.
std::string QuoteArgument(const std::string& arg);

// Starts programPath with the argument text (none when empty or NULL) and
// waits without limit for it to end. FALSE when it could not be started
// (GetLastError tells why).
BOOL RunProcessAndWait(const char* programPath, const char* arguments);

// Four decimal fields 0-255 divided by dots, nothing else.
BOOL IsDottedIPv4(const char* text);

// Typed text fit for one log line: cut to 64 characters, control
// characters shown as '?'.
std::string LogSafe(const char* text);

// Three decimal fields 0-255 divided by dots ("127.0.5"), nothing else.
BOOL IsSubnetPrefix(const char* text);

// The LAN port scanner: the program folder + "\FASTSCAN\check445_KDS.EXE".
std::string LanScannerPath();
// Starts the scanner for one subnet prefix without a window and hands back
// its process handle (the caller waits and closes it). NULL (logged) when
// the scanner is missing, the prefix is not one, or it could not be started.
HANDLE StartLanPortScanner(const char* prefix);
// The same, waited for. FALSE (logged) in the same cases.
BOOL RunLanPortScanner(const char* prefix);
// "%s\CHECK445\CHECK445_%s.CSV" of the data folder.
std::string LanScanResultPath(const char* prefix);

// The buttons' companion starts. row: the marked row of the client list
// (-1 for none); dateText: the traffic date chosen ("dd-mm-yyyy"), or empty
// for today.
void StartDataBackupNow();                          // "/BACKUPNOW"
void StartSupport();                                // "Failed to open Support" on failure
void StartWindowsUpdatesTool(int row);              // the PC's key number
void StartTrafficMonitor(int row, const char* dateText);  // the list of PCs, then "key$date$host"
void StartConnectivityCheck(int row);               // ping of the PC's address
