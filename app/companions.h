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

// The LAN port scanner for one subnet prefix ("127.0.5"), waited for.
// FALSE (logged) when the scanner is missing, the prefix is not one, or it
// could not be started: the scan stops.
BOOL RunLanPortScanner(const char* prefix);
// "%s\CHECK445\CHECK445_%s.CSV" of the data folder.
std::string LanScanResultPath(const char* prefix);
