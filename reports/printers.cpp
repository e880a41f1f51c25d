#include "reports/printers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "services/listexport.h"
#include "services/listsort.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/readcap.h"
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

namespace {

// WidenEmptyPrinterFields appended to out: a run of n '#' becomes n / 4
// times "## ##" and the n % 4 left over. Shorter runs (the plain field
// dividers) stay as they are, so a line without "####" is copied whole.
// Where the first run of four or more '#' in s begins, or npos. Every such
// run covers one index of 3, 7, 11, ...: only those are looked at first.
size_t FindWideRun(std::string_view s) {
  for (size_t i = 3; i < s.size(); i += 4) {
    if (s[i] != '#') continue;
    size_t b = i, e = i + 1;
    while (b > 0 && s[b - 1] == '#') --b;
    while (e < s.size() && s[e] == '#') ++e;
    if (e - b >= 4) return b;
  }
  return std::string_view::npos;
}

void AppendWidened(std::string& out, std::string_view line) {
  for (;;) {
    const size_t at = FindWideRun(line);
    if (at == std::string_view::npos) {
      out.append(line);
      return;
    }
    out.append(line.data(), at);
    size_t q = at;
    while (q < line.size() && line[q] == '#') ++q;
    size_t run = q - at;
    for (; run >= 4; run -= 4) out.append("## ##", 5);
    out.append(run, '#');
    line.remove_prefix(q);
  }
}

// The cells of a record by list column, as views into it; the machine name
// without its backslashes lands in machine. False when it has no field.
bool RecordCells(std::string_view record, std::string_view (&cells)[kPrinterColumnCount], std::string& machine) {
  for (auto& c : cells) c = {};
  const char* p = record.data();
  const char* const e = p + record.size();
  size_t f = 0;
  for (; f < kPrinterColumnCount; ++f) {
    while (p < e && *p == '#') ++p;
    if (p == e) break;
    const char* end = static_cast<const char*>(std::memchr(p, '#', static_cast<size_t>(e - p)));
    if (!end) end = e;
    std::string_view cell(p, static_cast<size_t>(end - p));
    if (f == 4 && cell.find('\\') != std::string_view::npos) {
      machine.assign(cell);
      machine.erase(std::remove(machine.begin(), machine.end(), '\\'), machine.end());
      cell = machine;
    }
    cells[kFieldColumn[f]] = cell;
    p = end;
  }
  return f > 0;
}

// The records of a job file's bytes as a text-mode read with a 512-byte
// line buffer gives them: CR LF turned into LF, lines longer than 511 bytes
// cut into pieces of 511, each ending at its first NUL.
template <class OnRecord>
void ForEachRecord(std::string& bytes, OnRecord onRecord) {
  char* w = bytes.data();
  const char* r = w;
  const char* const e = r + bytes.size();
  for (;;) {
    const char* cr = static_cast<const char*>(std::memchr(r, '\r', static_cast<size_t>(e - r)));
    const char* upTo = cr ? cr : e;
    std::memmove(w, r, static_cast<size_t>(upTo - r));
    w += upTo - r;
    if (!cr) break;
    if (cr + 1 == e || cr[1] != '\n') *w++ = '\r';
    r = cr + 1;
  }
  bytes.resize(static_cast<size_t>(w - bytes.data()));
  constexpr size_t kLine = 511;
  const std::string_view text(bytes);
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    end = std::min(end, pos + kLine);
    std::string_view line = text.substr(pos, end - pos);
    line = line.substr(0, line.find('\0'));
    onRecord(line);
    pos = end;
  }
}

}  // namespace

std::string WidenEmptyPrinterFields(const std::string& line) {
  std::string out;
  out.reserve(line.size() + line.size() / 4);
  AppendWidened(out, line);
  return out;
}

std::vector<std::string> PrinterRecordCells(const std::string& record) {
  std::string_view cells[kPrinterColumnCount];
  std::string machine;
  if (!RecordCells(record, cells, machine)) return {};
  return std::vector<std::string>(std::begin(cells), std::end(cells));
}

void CPrinterActivity::FullRead(const char* dataFolder) {
  files_.clear();
  records_.clear();
  printers_.clear();
  picker_.ResetContent();
  // Every record first, then the rows in one run: the list makes room for
  // them all at once instead of moving its rows as it grows.
  Walk(std::string(dataFolder) + "\\TQREPORTS", 0, false);
  list_.SetItemCount(list_.GetItemCount() + static_cast<int>(records_.size()));
  InsertRecordRows(0);
  picker_.AddString("All Printer");
  for (const std::string& p : printers_) picker_.AddString(p.c_str());
  picker_.SetCurSel(0);
}

void CPrinterActivity::FindPrinterReportFiles(const std::string& folder, int depth) { Walk(folder, depth, true); }

void CPrinterActivity::Walk(const std::string& folder, int depth, bool rows) {
  if (depth > kMaxDepth) return;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  std::string path = folder + "\\";
  const size_t base = path.size();
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    path.resize(base);
    path += fd.cFileName;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder link may lead back up the tree: it is not entered.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) Walk(path, depth + 1, rows);
      continue;
    }
    if (!strstr(fd.cFileName, ".psr")) continue;
    if (rows) LoadPrinterJobFile(path.c_str());
    else ReadPrinterJobFile(path.c_str());
  } while (FindNextFileA(find, &fd));
  FindClose(find);
}

void CPrinterActivity::LoadPrinterJobFile(const char* path) {
  const size_t first = records_.size();
  ReadPrinterJobFile(path);
  InsertRecordRows(first);
}

void CPrinterActivity::ReadPrinterJobFile(const char* path) {
  // The whole file in one read, cut into records here; one larger than any
  // job file is not read (and noted in the log).
  std::string bytes;
  if (!corvane::ReadCappedFile(path, &bytes)) return;
  files_.push_back(std::move(bytes));
  std::string& kept = files_.back();
  ForEachRecord(kept, [&](std::string_view line) {
    records_.push_back({files_.size() - 1, static_cast<size_t>(line.data() - kept.data()), line.size()});
  });
}

void CPrinterActivity::InsertRecordRows(size_t first) {
  for (size_t i = first; i < records_.size(); ++i) {
    widened_.clear();
    AppendWidened(widened_, RecordText(records_[i]));
    InsertPrinterJobRow(widened_, true);
  }
}

void CPrinterActivity::InsertPrinterJobRow(std::string_view record, bool collect) {
  std::string_view cells[kPrinterColumnCount];
  if (!RecordCells(record, cells, machine_)) return;
  list_.InsertItemTexts(INT_MAX, cells, kPrinterColumnCount);  // appended
  if (!collect) return;
  const std::string_view printer = cells[3];
  auto same = [&](size_t i) {
    const std::string& p = printers_[i];
    return p.size() == printer.size() && _strnicmp(p.data(), printer.data(), printer.size()) == 0;
  };
  // The jobs of one file mostly name the printer the last one did.
  if (lastPrinter_ < printers_.size() && same(lastPrinter_)) return;
  for (size_t i = 0; i < printers_.size(); ++i)
    if (same(i)) {
      lastPrinter_ = i;
      return;
    }
  lastPrinter_ = printers_.size();
  printers_.emplace_back(printer);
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
  const std::string_view want(static_cast<const char*>(chosen));
  for (const Record& r : records_) {
    widened_.clear();
    AppendWidened(widened_, RecordText(r));
    if (std::string_view(widened_).find(want) != std::string_view::npos) InsertPrinterJobRow(widened_, false);
  }
}

void CPrinterActivity::SortPrinterList(int col) {
  if (col < 0 || col >= kPrinterColumnCount) return;
  const bool ascending = ascending_[col];
  const bool byAddress = col == 1 && ascending;
  // The sort column only, folded once (a case-blind compare of two folded
  // texts is a plain one); the rows then move whole.
  const int n = list_.GetItemCount();
  std::vector<std::string> keys(n);
  for (int r = 0; r < n; ++r) {
    std::string& k = keys[r];
    k = list_.GetItemText(r, col).str();
    if (!byAddress)
      for (char& ch : k)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  std::vector<int> order(n);
  for (int r = 0; r < n; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (byAddress) return CompareIpText(keys[a].c_str(), keys[b].c_str()) > 0;
    const int c = keys[a].compare(keys[b]);
    return ascending ? c < 0 : c > 0;
  });
  list_.PermuteRows(order);
  // As rows put back one by one would be: none selected or checked, no mark.
  list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK);
  list_.SetSelectionMark(-1);
  ascending_[col] = !ascending_[col];
}

BOOL CPrinterActivity::Export() const {
  char desktop[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE)) return FALSE;
  const std::string path = std::string(desktop) + "\\KDS_PrinterActivityRpt.CSV";
  // Written aside and put in place whole: an open report keeps its old text
  // until the new one is complete.
  const BOOL written = WriteFileByRename(path.c_str(), [&](FILE* file) {
    bool ok = fputs("JobID,ClientIP,License Number,Printer Name,Print Date,Pages,Machine Name,User Name,Document Name,"
                    "Priority,Position,Size In spooler,Number Of Copies\n",
                    file) >= 0;
    std::string line;
    for (int r = 0; ok && r < list_.GetItemCount(); ++r) {
      line.clear();
      for (int c = 0; c < kPrinterColumnCount; ++c) {
        std::string cell = static_cast<const char*>(list_.GetItemText(r, c));
        // The record's line break rides in its last field.
        cell.erase(std::remove_if(cell.begin(), cell.end(), [](char ch) { return ch == '\n' || ch == '\r'; }),
                   cell.end());
        line += CsvField(cell);
        line += c + 1 < kPrinterColumnCount ? ',' : '\n';
      }
      ok = fputs(line.c_str(), file) >= 0;
    }
    return ok;
  });
  if (written) return TRUE;
  WriteLog(("Printer report could not be written : " + path).c_str());
  return FALSE;
}
