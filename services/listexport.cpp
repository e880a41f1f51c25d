/*
 * Turns rows of the client list into CSV lines and writes them to a file. ClientExportLine reads a
 * row's cells by the kClientExportFields table and cuts each cell to its buffer with CutUtf8. It
 * then passes each cell through CsvField, which blanks control bytes, quotes cells holding commas
 * or quotes, and guards values a spreadsheet would read as formulas. WriteClientListCsv writes
 * three head lines and then each row through WriteFileByRename. That function builds the file
 * under a ".tmp" name and renames it over the target only when every write succeeded.
 * ClientExportPath picks the desktop file name for the whole list or for one group.
 */
#include "services/listexport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "services/groups.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/shell.h"
#include "ui/listctrl.h"

// File order: list columns 20, 22, 38, 49 and 50 are never exported, column 52 comes before 51,
// and the {-1, 0} entry writes an empty field. A cell is cut to buffer - 1 bytes, so {13, 8} keeps
// at most 7 bytes.
const ClientExportField kClientExportFields[kClientExportFieldCount] = {
    {0, 32},   {1, 32},   {2, 64},   {3, 16},   {4, 32},  {5, 32},  {6, 32},  {7, 32},   {8, 64},   {9, 32},
    {10, 32},  {11, 32},  {12, 32},  {13, 8},   {14, 8},  {15, 64}, {16, 32}, {17, 128}, {18, 32},  {19, 8},
    {21, 64},  {23, 64},  {24, 16},  {25, 16},  {26, 16}, {27, 16}, {28, 16}, {29, 32},  {30, 4},   {31, 4},
    {32, 4},   {33, 4},   {34, 16},  {35, 4},   {36, 4},  {37, 4},  {39, 64}, {40, 64},  {41, 32},  {-1, 0},
    {42, 32},  {43, 32},  {44, 32},  {45, 16},  {46, 32}, {47, 32}, {48, 32}, {52, 10},  {51, 260},
};

namespace {

// Written as it stands, not through CsvField; its names follow the order of kClientExportFields.
constexpr const char* kHeader =
    "Sr.,Client IP,Host Name,Key No.,Current Update,Client Connect,Daily Connect,Info Date,Operating System,"
    "Last Scan,Threats Cleaned,Removable Scan Count,Threats Blocked,Shield,App Control,ScanPC Result,"
    "USB Drive Status,Scanning Schedule,Expiry Date,Web Control,Update Schedule,Backup Path,Backup Month,Files,"
    "Size,Backup Drive Free Space,Backup Drive Total Space,Last Auto Backup,Auto Data Backup,Web Shield,"
    "Web Scanning,Traffic Monitor,Net Usage,Block Dangerous Sites,Anti-Phishing,Block Advertise,Group,"
    "Policy Name,Policy Assign Date,Policy Applied,Policy Applied Date,Registry Backup Date,"
    "Registry Backup Size,Mobile Devices,Critical Updates,Important Updates,Moderate Updates,Lancard Number, "
    "LancardName";

// "-" followed by digits with at most one '.' among them.
bool IsNegativeNumber(const std::string& v) {
  // A sign and at least one more character are needed; "-" alone is handled by the caller.
  if (v.size() < 2 || v[0] != '-') return false;
  // Example: "-12.5" gives true; "-1.2.3" fails at the second dot, and "-." fails because it has
  // no digit.
  bool digit = false, dot = false;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] >= '0' && v[i] <= '9') digit = true;
    else if (v[i] == '.' && !dot) dot = true;
    else return false;
  }
  return digit;
}

void Replace(std::string& s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
}

}  // namespace

namespace {

// Control bytes out; TRUE when a spreadsheet would read the rest as a
// formula.
bool Neutralise(std::string& v) {
  // Blanking control bytes first means a leading tab or CR cannot hide a formula: "\t=1" becomes "
  // =1", whose first non-blank is '='.
  for (char& c : v)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const size_t first = v.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string rest = v.substr(first);
  // rest[0] is never NUL here, because NUL was blanked above; strchr would otherwise match the
  // terminator. Examples: "-5" and "-" are not formulas, "-A1" is.
  return std::strchr("=+@", rest[0]) != nullptr || (rest[0] == '-' && rest != "-" && !IsNegativeNumber(rest));
}

}  // namespace

std::string CsvField(const std::string& value) {
  std::string v = value;
  const bool formula = Neutralise(v);
  // A formula is always quoted, so the apostrophe can sit inside the quotes.
  const bool quote = formula || v.find_first_of(",\"") != std::string::npos;
  if (!quote) return v;
  std::string out = "\"";
  // The apostrophe goes before any leading blanks: "=SUM(A1)" is written as "'=SUM(A1)" inside
  // double quotes.
  if (formula) out += '\'';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Double quotes are left as they are; only commas are swapped, because this format never quotes.
std::string CsvBareField(const std::string& value, char comma) {
  std::string v = value;
  const bool formula = Neutralise(v);
  Replace(v, ',', comma);
  return formula ? "'" + v : v;
}

void CutUtf8(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t n = max;
  // Back to the lead byte of a character the cut would split (at most three
  // bytes: a longer run is no UTF-8 anyway).
  while (n > 0 && max - n < 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
}

std::string ClientExportLine(const CListCtrl& list, int row) {
  std::vector<CString> cells;
  list.GetRowTexts(row, cells);  // all cells of the row from one look
  std::string line;
  for (int i = 0; i < kClientExportFieldCount; ++i) {
    const ClientExportField& f = kClientExportFields[i];
    std::string v;
    // A column of -1, or one past the row's cells, gives an empty field.
    if (f.col >= 0 && f.col < static_cast<int>(cells.size())) {
      v = cells[f.col].GetString();
      CutUtf8(v, static_cast<size_t>(f.buffer - 1));
    }
    if (f.col == kColWebControl && v.empty()) v = "-";
    // Commas are swapped before CsvField, so schedule and MAC cells are not quoted just because of
    // their own separators.
    if (f.col == kColScanSchedule || f.col == kColUpdateSchedule) Replace(v, ',', ' ');
    if (f.col == kColMacId) Replace(v, ',', ':');
    if (i) line += ',';
    line += CsvField(v);
  }
  return line;
}

std::string ClientExportPath(const char* desktop, int comboIndex, const char* group) {
  std::string path = desktop ? desktop : "";
  // Any index below kFirstGroupItem writes the whole-list file, whatever group text is passed.
  if (comboIndex < kFirstGroupItem) return path + "\\Dunmark.CSV";
  std::string name = group ? group : "";
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:*?\"<>|", c)) c = '_';
  return path + "\\Dunmark - " + name + ".CSV";
}

BOOL WriteFileByRename(const char* path, const std::function<bool(FILE*)>& write) {
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = corvane::WinFopen(temp.c_str(), "wt");
  if (!f) return FALSE;
  // Each call sits left of "&& ok", so ferror and fclose still run after an earlier failure, and
  // the file is always closed.
  bool ok = write(f);
  ok = !std::ferror(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  // On any failure the temporary file is deleted and the old file at path stays as it was.
  if (ok && MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return TRUE;
  DeleteFileA(temp.c_str());
  return FALSE;
}

BOOL WriteClientListCsv(const CListCtrl& list, const char* groupText, const char* path) {
  return WriteFileByRename(path, [&](FILE* f) {
    // Head lines: the group name (quoted or guarded through CsvField), a row of bare commas, then
    // kHeader.
    bool ok = std::fprintf(f, ",,Group Name :,%s,,,\n", CsvField(groupText ? groupText : "").c_str()) > 0 &&
              std::fputs(",,,,,,\n", f) >= 0 && std::fprintf(f, "%s\n", kHeader) > 0;
    // The loop stops at the first failed line; the false result then discards the temporary file.
    for (int row = 0, n = list.GetItemCount(); ok && row < n; ++row)
      ok = std::fprintf(f, "%s\n", ClientExportLine(list, row).c_str()) > 0;
    return ok;
  });
}
