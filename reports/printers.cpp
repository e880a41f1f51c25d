#include "reports/printers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/corvanedlg.h"
#include "app/listsort.h"
#include "app/log.h"
#include "platform/file.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "ui/afxwin.h"

namespace {

// Column of each record field.
constexpr int kFieldColumn[kPrinterColumnCount] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2};
// Deeper than any real report tree; a longer chain is a loop the file
// system did not mark.
constexpr int kMaxDepth = 64;

}  // namespace

std::string WidenEmptyPrinterFields(const std::string& line) {
  std::string out;
  out.reserve(line.size() + line.size() / 4);
  for (size_t i = 0;;) {
    const size_t at = line.find("####", i);
    if (at == std::string::npos) {
      out.append(line, i, std::string::npos);
      return out;
    }
    out.append(line, i, at - i).append("## ##");
    i = at + 4;
  }
}

std::vector<std::string> PrinterRecordCells(const std::string& record) {
  std::vector<std::string> cells;
  size_t f = 0;
  for (size_t pos = 0; pos < record.size() && f < kPrinterColumnCount; ++f) {
    const size_t start = record.find_first_not_of('#', pos);
    if (start == std::string::npos) break;
    size_t end = record.find('#', start);
    if (end == std::string::npos) end = record.size();
    if (cells.empty()) cells.resize(kPrinterColumnCount);
    std::string& cell = cells[kFieldColumn[f]];
    cell.assign(record, start, end - start);
    if (f == 4) cell.erase(std::remove(cell.begin(), cell.end(), '\\'), cell.end());
    pos = end;
  }
  return cells;
}

void CPrinterActivity::FullRead(const char* dataFolder) {
  records_.clear();
  printers_.clear();
  picker_.ResetContent();
  FindPrinterReportFiles(std::string(dataFolder) + "\\TQREPORTS");
  picker_.AddString("All Printer");
  for (const std::string& p : printers_) picker_.AddString(p.c_str());
  picker_.SetCurSel(0);
}

void CPrinterActivity::FindPrinterReportFiles(const std::string& folder, int depth) {
  if (depth > kMaxDepth) return;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    const std::string path = folder + "\\" + fd.cFileName;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder link may lead back up the tree: it is not entered.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) FindPrinterReportFiles(path, depth + 1);
      continue;
    }
    if (strstr(fd.cFileName, ".psr")) LoadPrinterJobFile(path.c_str());
  } while (FindNextFileA(find, &fd));
  FindClose(find);
}

void CPrinterActivity::LoadPrinterJobFile(const char* path) {
  FILE* file = corvane::WinFopen(path, "r");
  if (!file) return;
  char line[512];
  while (fgets(line, sizeof line, file)) {
    std::string record = WidenEmptyPrinterFields(line);
    InsertPrinterJobRow(record, true);
    records_.push_back(std::move(record));
  }
  fclose(file);
}

void CPrinterActivity::InsertPrinterJobRow(const std::string& record, bool collect) {
  const std::vector<std::string> cells = PrinterRecordCells(record);
  if (cells.empty()) return;
  list_.InsertItemTexts(list_.GetItemCount(), cells.data(), kPrinterColumnCount);
  if (!collect) return;
  const std::string& printer = cells[3];
  for (const std::string& p : printers_)
    if (_stricmp(p.c_str(), printer.c_str()) == 0) return;
  printers_.push_back(printer);
}

void CPrinterActivity::OnPickerChange(const char* dataFolder) {
  CString chosen;
  const int sel = picker_.GetCurSel();
  if (sel >= 0) picker_.GetLBText(sel, chosen);
  list_.DeleteAllItems();
  if (_stricmp(chosen, "All Printer") == 0) {
    FullRead(dataFolder);
    return;
  }
  for (const std::string& record : records_)
    if (record.find(static_cast<const char*>(chosen)) != std::string::npos) InsertPrinterJobRow(record, false);
}

void CPrinterActivity::SortPrinterList(int col) {
  if (col < 0 || col >= kPrinterColumnCount) return;
  // Whole cells: a cut cell would come back shorter after the sort.
  const int n = list_.GetItemCount();
  std::vector<std::vector<std::string>> rows(n);
  for (int r = 0; r < n; ++r) {
    rows[r].resize(kPrinterColumnCount);
    for (int c = 0; c < kPrinterColumnCount; ++c) rows[r][c] = static_cast<const char*>(list_.GetItemText(r, c));
  }
  const bool ascending = ascending_[col];
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    if (col == 1 && ascending) return CompareIpText(a[1].c_str(), b[1].c_str()) > 0;
    const int c = _stricmp(a[col].c_str(), b[col].c_str());
    return ascending ? c < 0 : c > 0;
  });
  list_.DeleteAllItems();
  for (int r = 0; r < n; ++r) list_.InsertItemTexts(r, rows[r].data(), kPrinterColumnCount);
  ascending_[col] = !ascending_[col];
}

BOOL CPrinterActivity::Export() const {
  char desktop[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE)) return FALSE;
  const std::string path = std::string(desktop) + "\\KDS_PrinterActivityRpt.CSV";
  FILE* file = corvane::WinFopen(path.c_str(), "w");
  if (!file) return FALSE;
  fputs("JobID,ClientIP,License Number,Printer Name,Print Date,Pages,Machine Name,User Name,Document Name,Priority,"
        "Position,Size In spooler,Number Of Copies\n",
        file);
  for (int r = 0; r < list_.GetItemCount(); ++r) {
    for (int c = 0; c < kPrinterColumnCount; ++c) {
      std::string cell = static_cast<const char*>(list_.GetItemText(r, c));
      // The record's line break rides in its last field.
      cell.erase(std::remove_if(cell.begin(), cell.end(), [](char ch) { return ch == '\n' || ch == '\r'; }),
                 cell.end());
      fputs(cell.c_str(), file);
      fputc(c + 1 < kPrinterColumnCount ? ',' : '\n', file);
    }
  }
  return fclose(file) == 0;
}

// ---- the main window's handlers of the printer view

CPrinterActivity& CCorvaneDlg::PrinterActivity() {
  if (!m_printerActivity) m_printerActivity = std::make_shared<CPrinterActivity>(m_lstPrinters, m_cmbPrinter);
  return *m_printerActivity;
}

void CCorvaneDlg::OnPrinterComboChange() { PrinterActivity().OnPickerChange(m_szDataFolder); }

void CCorvaneDlg::OnPrinterListColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* lv = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  PrinterActivity().SortPrinterList(lv->iSubItem);
  if (pResult) *pResult = 0;
}

void CCorvaneDlg::OnCustomDrawPrinterList(NMHDR*, LRESULT* pResult) { *pResult = CDRF_DODEFAULT; }

void CCorvaneDlg::OnExportPrinterReport() { PrinterActivity().Export(); }
