// Export of the client list, as filtered by group, to a CSV file on the
// common desktop.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/types.h"

class CListCtrl;

// The 49 fields of a client row, in file order: the list column (-1 for the
// empty field) and the buffer it is read into (a longer cell is cut to one
// less).
struct ClientExportField {
  int col;
  int buffer;
};
inline constexpr int kClientExportFieldCount = 49;
extern const ClientExportField kClientExportFields[kClientExportFieldCount];

// One field of an export, as written where the file may quote: control
// bytes become blanks; quoted, inner quotes doubled, when it holds a comma
// or a quote; quoted with a leading apostrophe when a spreadsheet would take
// it as a formula (its first character after any blanks is "=", "+", "@",
// or a "-" that is neither "-" alone nor a number); otherwise as it stands.
// Every export of agents' texts writes its fields through here.
std::string CsvField(const std::string& value);
// The same for a file whose format never quotes: control bytes become
// blanks, a formula gets the leading apostrophe, and every "," becomes
// comma (pass ',' to keep them).
std::string CsvBareField(const std::string& value, char comma);
// text cut to at most max bytes, never inside a UTF-8 character.
void CutUtf8(std::string& text, size_t max);

// Line of one row (without its end): the 49 fields joined by ",".
std::string ClientExportLine(const CListCtrl& list, int row);

// "Dunmark.CSV", or "Dunmark - <group>.CSV" for a group (comboIndex 3 and
// up), in the desktop folder; path characters of the group become "_".
std::string ClientExportPath(const char* desktop, int comboIndex, const char* group);

// Writes path through write() under a temporary name, renamed over path once
// everything is written. FALSE (nothing left behind, the old file untouched)
// when write() returns false or any write, the close or the rename fails.
BOOL WriteFileByRename(const char* path, const std::function<bool(FILE*)>& write);

// Writes the three head lines and one line per row to path: under a
// temporary name first, renamed over path once everything is written. FALSE
// (nothing left behind, the old file untouched) when any step fails.
BOOL WriteClientListCsv(const CListCtrl& list, const char* groupText, const char* path);
