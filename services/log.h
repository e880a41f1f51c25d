// The console's diagnostic log: one plain-text line per entry, current run
// only (the main window's set-up deletes it).
#pragma once

#include <cstddef>
#include <string>

// Fixed place of the log; its folder is never created by the console, so
// without "C:\QK" nothing is logged.
inline constexpr const char* kConsoleLogFile = "C:\\QK\\HVUPDCLI.Log";

// Appends text and a line end. Safe from any thread: entries of concurrent
// callers are whole lines and none is lost. Failures are silent. Control
// bytes in the text (agents' names and addresses reach the log) are written
// as "\xHH", so an entry is always one line; other bytes stay as they are.
void WriteLog(const char* text);
// Several entries, each as WriteLog writes it, with one open of the file.
void WriteLogEntries(const std::string* entries, size_t count);
