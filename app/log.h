// The console's diagnostic log: one plain-text line per entry, current run
// only (the main window's set-up deletes it).
#pragma once

// Fixed place of the log; its folder is never created by the console, so
// without "C:\QK" nothing is logged.
inline constexpr const char* kConsoleLogFile = "C:\\QK\\HVUPDCLI.Log";

// Appends text and a line end. Safe from any thread: entries of concurrent
// callers are whole lines and none is lost. Failures are silent.
void WriteLog(const char* text);
