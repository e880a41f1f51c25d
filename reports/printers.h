// Printer activity: the print jobs agents leave in ".psr" files anywhere
// below "%s\TQREPORTS", read into the main window's printer list (1407),
// narrowed by the printer picker (1428), sorted by column and exported to
// "KDS_PrinterActivityRpt.CSV" on the common desktop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

class CListCtrl;
class CComboBox;

inline constexpr int kPrinterColumnCount = 13;

// The cells of one record by list column: field 0 job id, 1 printer (col
// 3), ..., 11 client IP (col 1), 12 key number (col 2); the machine name
// loses its backslashes. Runs of "#" separate fields; empty ones vanish.
std::vector<std::string> PrinterRecordCells(const std::string& record);

// "####" widened to "## ##" left to right, so an empty field keeps its place.
std::string WidenEmptyPrinterFields(const std::string& line);

class CPrinterActivity {
 public:
  CPrinterActivity(CListCtrl& list, CComboBox& picker) : list_(list), picker_(picker) {}

  // Empties everything, walks "%s\TQREPORTS" of dataFolder and refills the
  // picker ("All Printer" first, chosen).
  void FullRead(const char* dataFolder);
  // Every ".psr" file below folder, depth first; hidden entries and folder
  // links are not entered.
  void FindPrinterReportFiles(const std::string& folder, int depth = 0);
  void LoadPrinterJobFile(const char* path);
  // Appends the record's row; collect: note its printer name.
  void InsertPrinterJobRow(std::string_view record, bool collect);
  // The picker's choice: all printers (a full read) or the records holding
  // the chosen text.
  void OnPickerChange(const char* dataFolder);
  // Sorts by col (first click descending, then each click reverses).
  void SortPrinterList(int col);
  // Writes the list as CSV to the common desktop; FALSE when it cannot.
  BOOL Export() const;

  const std::vector<std::string>& Printers() const { return printers_; }

 private:
  // The walk of FindPrinterReportFiles; rows: each file's rows as it is
  // read, else its records only.
  void Walk(const std::string& folder, int depth, bool rows);
  // A job file's records noted, no rows.
  void ReadPrinterJobFile(const char* path);
  // The rows of records first.. (with their printers noted).
  void InsertRecordRows(size_t first);

  CListCtrl& list_;
  CComboBox& picker_;
  // The bytes of every job file read (line breaks settled), and each record
  // as a piece of one of them; a record is widened when it is used.
  struct Record {
    size_t file, begin, size;
  };
  std::string_view RecordText(const Record& r) const {
    return std::string_view(files_[r.file]).substr(r.begin, r.size);
  }
  std::vector<std::string> files_;
  std::vector<Record> records_;
  std::string widened_, machine_;  // scratch of the rows
  size_t lastPrinter_ = 0;            // printers_ index the last row named
  std::vector<std::string> printers_;
  bool ascending_[kPrinterColumnCount] = {};
};
