// Export of the client list, as filtered by group, to a CSV file on the
// common desktop.
#pragma once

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

// One field as written: quoted, inner quotes doubled, when it holds a
// comma, a quote, CR or LF; quoted with a leading apostrophe when a
// spreadsheet would take it as a formula (it starts with "=", "+", "@", a
// tab, CR, or a "-" that is neither "-" alone nor a number); otherwise as
// it stands.
std::string CsvField(const std::string& value);

// Line of one row (without its end): the 49 fields joined by ",".
std::string ClientExportLine(const CListCtrl& list, int row);

// "Dunmark.CSV", or "Dunmark - <group>.CSV" for a group (comboIndex 3 and
// up), in the desktop folder; path characters of the group become "_".
std::string ClientExportPath(const char* desktop, int comboIndex, const char* group);

// Writes the three head lines and one line per row to path: under a
// temporary name first, renamed over path once everything is written. FALSE
// (nothing left behind, the old file untouched) when any step fails.
BOOL WriteClientListCsv(const CListCtrl& list, const char* groupText, const char* path);
