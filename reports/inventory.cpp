/*
 * Fills the inventory list and the fleet statistics from the data folder's files. Load reads the
 * processor and OS patterns from "HWIGraph.ini" and then calls LoadPc once per .hwi file. LoadPc
 * reads the PC's status file, its note, its .hwi sections, its .pas and its .stat file, adds its
 * counts to stats_, and appends one row. Log lines and the statistics file are written once, after
 * the last PC. FilterInventoryRows later narrows the filled list, and it uses the "Other_*"
 * sections of those statistics to find the rows that matched no pattern.
 */
#include "reports/inventory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/hub.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "services/reportfiles.h"
#include "ui/afxwin.h"

namespace {

// Columns 18 and 20 have width 0, so they stay hidden: 18 holds the note mark "1" or "0" and 20 is
// always left empty.
const struct {
  const char* title;
  int width;
} kColumns[kInventoryColumnCount] = {
    {"Sr", 45},          {"PC Name", 110},     {"IP Address", 100},   {"Change Date", 80}, {"User", 120},
    {"Password change", 120}, {"RAM", 70},     {"Processor Name", 230}, {"HDD Count", 70}, {"Manufacture", 160},
    {"HDD Info", 500},   {"HDD1", 70},         {"HDD2", 70},          {"LanCard", 500},    {"Model", 120},
    {"OS Name", 220},    {"OS Version", 90},   {"OS Key", 160},       {"Icon", 0},         {"Key Number", 100},
    {"focus", 0},        {"Serial Number", 160},
};

// The value is cut to size characters, and def is returned when the key is missing. For example,
// size 15 turns a 20-character value into its first 15 characters.
std::string Profile(const char* section, const char* key, const char* def, size_t size, const std::string& path) {
  std::vector<char> buf(size + 1);
  GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
  return buf.data();
}

// A key of a section read once for the whole pass (buffer of size + 1 as Profile).
template <class Section>
std::string Key(const Section& s, const char* key, const char* def, size_t size) {
  return s.Get(key, def, static_cast<DWORD>(size + 1));
}

// The key just read was in the file (not its default).
bool KeyFound() { return GetLastError() == ERROR_SUCCESS; }

// Strips spaces and tabs at both ends, and a blank string gives "". For example, "  4 GB\t"
// becomes "4 GB", so it counts as the same bucket as "4 GB".
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool ContainsNoCase(const std::string& hay, const std::string& needle) {
  return StrStrIA(hay.c_str(), needle.c_str()) != nullptr;
}

// Number of sections of an INI file: the most disks a .hwi can describe.
size_t SectionCount(const std::string& path) {
  // The buffer starts at 16 KiB. A return of size - 2 means the list of names was cut, so the
  // buffer grows fourfold and the read is repeated. The count then walks the NUL-separated names
  // and stops at the empty name or at got.
  std::vector<char> names(1 << 14);
  DWORD got;
  while ((got = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str())) ==
         names.size() - 2)
    names.resize(names.size() * 4);
  size_t n = 0;
  for (DWORD i = 0; i < got && names[i]; i += static_cast<DWORD>(strlen(names.data() + i)) + 1) ++n;
  return n;
}

// Keys "1" to Count are read, 127 characters each, and a missing key reads as "-". The loop reads
// at most one key more than the section holds. For example, Count=1000 in a section of 5 entries
// reads only keys 1 to 6.
std::vector<std::string> ReadPatterns(const char* section, const std::string& graphIni) {
  std::vector<std::string> patterns;
  const long long count = GetPrivateProfileIntA(section, "Count", 0, graphIni.c_str());
  // A count beyond the keys present would only repeat the "-" default.
  const long long present = static_cast<long long>(corvane::reports::ReadWholeSection(section, graphIni.c_str()).size());
  for (long long i = 1; i <= count && i <= present + 1; ++i) {
    char key[24];
    snprintf(key, sizeof key, "%lld", i);
    patterns.push_back(Profile(section, key, "-", 127, graphIni));
  }
  return patterns;
}

}  // namespace

// Rejects "..", even inside a name, as well as control bytes, DEL and every character Windows
// forbids in a file name. For example, "PC..1" and "A:B" are both refused.
bool IsUsableHostFileName(const std::string& host) {
  if (host.empty() || host == "." || host == ".." || host.find("..") != std::string::npos) return false;
  for (unsigned char c : host)
    if (c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c)) return false;
  return true;
}

// For example, "C:\A\B" gives "C:\A\HWIGraph.ini". A value without a backslash is kept whole.
std::string InstallFolderFile(const char* name) {
  std::string install = g_pMainDlg->m_szInstallFolder;
  const size_t cut = install.rfind('\\');
  if (cut != std::string::npos) install.resize(cut);
  return install + "\\" + name;
}

std::string HostNoteIni(const std::string& host) {
  return std::string(g_pMainDlg->m_szDataFolder) + "\\HOSTS\\" + host + ".ini";
}

void InsertInventoryColumns(CListCtrl& list) {
  for (int i = 0; i < kInventoryColumnCount; ++i) list.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
}

// Only a second character of '.' marks a decimal, and atoi keeps the whole part. So "3.9 GB" gives
// 3 + 1 = "4 GB", while "12.5 GB" stays as read. "2048 MB" becomes "1 GB" and "256 MB" becomes
// "512 MB".
std::string RamBucket(const std::string& text) {
  if (_stricmp(text.c_str(), "N/A") == 0) return text;
  const int n = atoi(text.c_str());
  char out[32];
  if (ContainsNoCase(text, "MB")) return n >= 500 ? "1 GB" : "512 MB";
  if (text.size() > 1 && text[1] == '.') {
    snprintf(out, sizeof out, "%d GB", n + 1);
    return out;
  }
  return text;
}

// Keys are trimmed and compared without case, and the first spelling seen stays. For example,
// Add(" intel ") after Add("Intel") raises "Intel" to 2.
void InventorySection::Add(const std::string& bucket, int by) {
  const std::string key = Trimmed(bucket);
  for (auto& e : entries)
    if (_stricmp(e.first.c_str(), key.c_str()) == 0) {
      e.second += by;
      return;
    }
  entries.emplace_back(key, by);
}

// Overwrites rather than adds. The Other_* sections use it to record each unmatched value once,
// with the value 1, however many PCs share it.
void InventorySection::Set(const std::string& bucket, int value) {
  const std::string key = Trimmed(bucket);
  for (auto& e : entries)
    if (_stricmp(e.first.c_str(), key.c_str()) == 0) {
      e.second = value;
      return;
    }
  entries.emplace_back(key, value);
}

int InventorySection::Get(const std::string& bucket) const {
  const std::string key = Trimmed(bucket);
  for (const auto& e : entries)
    if (_stricmp(e.first.c_str(), key.c_str()) == 0) return e.second;
  return 0;
}

// Creates the section on first use. The reference points into the vector, so it must not be kept
// across another Section call that may append.
InventorySection& InventoryStats::Section(const char* name) {
  for (auto& s : sections)
    if (_stricmp(s.name.c_str(), name) == 0) return s;
  sections.push_back(InventorySection{name, {}});
  return sections.back();
}

const InventorySection* InventoryStats::Find(const char* name) const {
  for (const auto& s : sections)
    if (_stricmp(s.name.c_str(), name) == 0) return &s;
  return nullptr;
}

// Lines end in CR LF. Sections and keys keep their first-write order, so the same pass always
// gives the same text.
std::string InventoryStats::FileText() const {
  std::string text;
  for (const auto& s : sections) {
    text += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) text += e.first + "=" + std::to_string(e.second) + "\r\n";
  }
  return text;
}

std::string InventoryStatsFile() { return std::string(g_pMainDlg->m_szDataFolder) + "\\HWIGraphStat.ini"; }

// The first pattern contained in value wins, and the count goes to the pattern's own text. With
// the patterns "Intel" and "AMD", "AMD Ryzen 5" adds 1 to "AMD". Without a match, "Other" is
// raised and the value is marked in otherSection for the "Other" filter.
void CInventoryLoader::CountByPatterns(const char* section, const char* otherSection,
                                       const std::vector<std::string>& patterns, const std::string& value) {
  for (const std::string& p : patterns) {
    if (ContainsNoCase(value, p)) {
      stats_.Section(section).Add(p);
      return;
    }
  }
  stats_.Section(section).Add("Other");
  stats_.Section(otherSection).Set(value, 1);
}

void CInventoryLoader::Log(const std::string& line) {
  log_.push_back(line);
}

// An empty buffer skips the write. After a flush the buffer is cleared, so a second flush writes
// nothing twice.
void CInventoryLoader::FlushLog() {
  if (log_.empty()) return;
  WriteLogEntries(log_.data(), log_.size());
  log_.clear();
}

BOOL CInventoryLoader::Load(CListCtrl& list, const std::atomic<bool>* stop) {
  const std::string statsFile = InventoryStatsFile();
  // The last pass's counts are removed before the walk, so a stopped pass leaves no statistics
  // file behind.
  DeleteFileA(statsFile.c_str());
  const std::string graphIni = InstallFolderFile("HWIGraph.ini");
  processorPatterns_ = ReadPatterns("Processor", graphIni);
  osPatterns_ = ReadPatterns("OS", graphIni);

  const std::string pattern = std::string(g_pMainDlg->m_szDataFolder) + "\\TQNewReports\\*.hwi";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern.c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Checked before each file, so a stop takes effect only between PCs. The log is flushed, but
      // the statistics are not.
      if (stop && stop->load()) {
        FindClose(find);
        FlushLog();
        return FALSE;
      }
      if (fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      LoadPc(list, fd.cFileName);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  FlushLog();
  // Counts every row of the list, so it relies on the caller emptying the list first.
  totals_.rows = list.GetItemCount();
  // Once, whole: a reader never sees half the counts.
  const std::string tmp = statsFile + ".tmp";
  // A failed write or close deletes the temporary file, and a failed open writes nothing. Load
  // still returns TRUE in both cases.
  FILE* file = corvane::WinFopen(tmp.c_str(), "wb");
  if (file) {
    const std::string text = stats_.FileText();
    const bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    if (fclose(file) == 0 && ok) MoveFileExA(tmp.c_str(), statsFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    else DeleteFileA(tmp.c_str());
  }
  return TRUE;
}

// The key drops only the last extension, so "PC.A.hwi" gives "PC.A".
void CInventoryLoader::LoadPc(CListCtrl& list, const std::string& fileName) {
  const std::string data = g_pMainDlg->m_szDataFolder;
  std::string key = fileName;
  const size_t ext = key.rfind('.');
  if (ext != std::string::npos) key.resize(ext);
  const std::string status = data + "\\ClientUPDH\\" + key + ".ini";
  const corvane::ProfileSection st(status.c_str(), "Status");
  // A PC outside the chosen group, or one with no Host key, adds no row and no count.
  if (_stricmp(group_.c_str(), "All Groups") != 0 &&
      _stricmp(Key(st, "GroupName", "-", 63).c_str(), group_.c_str()) != 0)
    return;
  const std::string host = Key(st, "Host", "N/A", 127);
  if (host == "N/A") return;
  const std::string ip = Key(st, "IP", "N/A", 31);
  const std::string changed = Key(st, "HWChangeDate", "-", 15);

  std::string note = "N/A";
  // A host that is not a usable file name keeps "N/A", so its row gets the no-note image.
  if (IsUsableHostFileName(host)) {
    note = Profile("COMMENT", "NOTE", "N/A", 511, HostNoteIni(host));
  } else {
    Log("Inventory: no note file for host :" + host);
  }
  const bool hasNote = note != "N/A";
  // The row's cells, put in the list in one step at the end.
  // Each assigned as a C string, as the list's own texts are.
  std::string cells[kInventoryColumnCount];
  cells[18] = hasNote ? "1" : "0";

  // One look at the .hwi for all its sections.
  const std::string hwi = data + "\\TQNewReports\\" + fileName;
  const corvane::ProfileFile hw(hwi.c_str());
  const auto info = hw.Section("HWInfo"), users = hw.Section("USERS"), lan = hw.Section("Network Cards");
  // Sections seen to be there: while the disks asked for stay within them,
  // the file's sections need not be counted.
  long long seen = 0;
  cells[1] = host.c_str();
  cells[2] = ip.c_str();
  cells[3] = changed.c_str();
  cells[4] = Key(users, "Current Login", "N/A", 63).c_str();
  seen += KeyFound();

  const std::string ram = Key(info, "PhysicalMemory", "N/A", 15);
  cells[6] = ram.c_str();
  if (_stricmp(ram.c_str(), "N/A") == 0) {
    stats_.Section("RAM").Add("Other");
    stats_.Section("Other_RAM").Set(ram, 1);
  } else {
    stats_.Section("RAM").Add(RamBucket(ram));
  }
  const std::string processor = Key(info, "ProcessorName", "N/A", 127);
  cells[7] = processor.c_str();
  CountByPatterns("Processor", "Other_Proc", processorPatterns_, processor);
  const std::string hddCount = Key(info, "HDDCount", "N/A", 15);
  seen += KeyFound();
  cells[8] = hddCount.c_str();
  const std::string storage = Key(info, "TotalHDDSize", "N/A", 63);
  stats_.Section("TotalStorage").Add(storage);
  Log("Total HDD Size :" + storage);
  cells[9] = Key(info, "Manufacturer", "N/A", 127).c_str();

  // The first card adds 1 to totals_.cards even when it reads "N/A". The third card is read only
  // when the second was found, so a PC counts at most 3 cards.
  std::string cards = Key(lan, "1", "N/A", 255);
  seen += KeyFound();
  ++totals_.cards;
  const std::string card2 = Key(lan, "2", "N/A", 255);
  if (card2 != "N/A") {
    cards += ", " + card2;
    ++totals_.cards;
    const std::string card3 = Key(lan, "3", "N/A", 255);
    if (card3 != "N/A") {
      cards += ", " + card3;
      ++totals_.cards;
    }
  }
  cells[13] = cards.c_str();

  // A count beyond the file's sections names no disk the agent reported.
  const long long disks = atoll(hddCount.c_str());
  long long cap = seen;
  bool counted = false;
  std::string diskList;
  for (long long n = 1; n <= disks; ++n) {
    // cap grows by 1 with each disk found, so the real count is needed only after a missing disk.
    // For example, with seen=3, HDDCount "99" and two disks: Disk1 and Disk2 raise cap to 5. Disk3
    // to Disk5 are missing, so at n=6 the file's 5 sections are counted and the loop ends.
    if (n > cap && !counted) {
      cap = static_cast<long long>(SectionCount(hwi));
      counted = true;
    }
    if (n > cap) break;
    char section[32];
    snprintf(section, sizeof section, "Disk%lld", n);
    const auto disk = hw.Section(section);
    const std::string name = Key(disk, "Name", "N/A", 255);
    bool there = KeyFound();
    const std::string size = Key(disk, "Size", "N/A", 31);
    there = there || KeyFound();
    if (there && !counted) ++cap;
    // A single disk leaves "N/A" in HDD2.
    if (n == 1) {
      cells[11] = size.c_str();
      cells[12] = "N/A";
    } else if (n == 2) {
      cells[12] = size.c_str();
    }
    if (!diskList.empty()) diskList += ", ";
    diskList += name + ": " + size;
    ++totals_.disks;
  }
  if (diskList.size() > 1023) diskList.resize(1023);
  cells[10] = diskList.c_str();

  cells[14] = Key(info, "Model", "N/A", 127).c_str();
  const std::string os = Key(info, "OSName", "N/A", 127);
  cells[15] = os.c_str();
  CountByPatterns("OS", "Other_OS", osPatterns_, os);
  cells[16] = Key(info, "OSVersion", "N/A", 127).c_str();
  cells[17] = Key(users, "OS Product Key", "N/A", 63).c_str();
  // Cut at the first '.', unlike key. For example, "PC.A.hwi" shows "PC".
  cells[19] = fileName.substr(0, fileName.find('.')).c_str();

  const std::string pas = data + "\\TQNewReports\\" + key + ".pas";
  std::string changedPwd = "-";
  {  // a missing file reads as no change
    const corvane::ProfileSection pwd(pas.c_str(), "STATUS");
    // The count is at most 4 characters. A missing .pas file reads "-", and the cell then shows
    // "-".
    const std::string count = Key(pwd, "count", "-", 4);
    // Read whole: user and stamp overrun 31 bytes with any user name over
    // ten characters, and the cell then showed a cut time.
    const std::string entry = Key(pwd, ("USER" + count).c_str(), "-", 255);
    const size_t dollar = entry.find('$');
    if (dollar != std::string::npos) changedPwd = entry.substr(dollar + 1);
  }
  cells[5] = changedPwd.c_str();
  // A serial read from the file shows it is there; only without one is the
  // file looked for.
  const std::string stat = data + "\\TQSTATUS\\" + key + ".stat";
  const std::string serial = Key(corvane::ProfileSection(stat.c_str(), "STATUS"), "BIOSSerialNum", "-", 255);
  // PathFileExistsA runs only when no serial was found. Without the file, the last cell is not
  // written and column 21 stays blank.
  const bool hasStat = KeyFound() || PathFileExistsA(stat.c_str());
  if (hasStat) cells[21] = serial.c_str();
  const int row = list.GetItemCount();
  cells[0] = std::to_string(row + 1);
  const int at = list.InsertItemTexts(row, cells, hasStat ? kInventoryColumnCount : kInventoryColumnCount - 1);
  // Image 0 marks a row with a note and image 1 a row without one, matching the mark in column 18.
  list.SetItem(at, 0, LVIF_IMAGE, nullptr, hasNote ? 0 : 1, 0, 0, 0);
}

// Each size is taken as a whole number of GB, and a cell containing "TB" counts 1024 per unit. For
// example, "500 GB" + "1 TB" = 1524, which shows "1 TB". "512 GB" + "512 GB" = 1024, which stays
// "1024 GB". "N/A" counts as 0.
std::string RowStorageText(const std::string& hdd1, const std::string& hdd2) {
  auto size = [](const std::string& cell) {
    long long v = atoll(cell.c_str());
    if (cell.find("TB") != std::string::npos) v *= 1024;
    return v;
  };
  const long long s = size(hdd1) + size(hdd2);
  char text[48];
  if (s < 1025) snprintf(text, sizeof text, "%lld GB", s);
  else snprintf(text, sizeof text, "%lld TB", s / 1024);
  return text;
}

void FilterInventoryRows(CListCtrl& list, InventoryFilter by, const std::string& bucket, const InventoryStats& stats) {
  const bool other = bucket == "Other";
  auto keep = [&](int row) {
    switch (by) {
      case InventoryFilter::Processor:
      case InventoryFilter::Os: {
        const int col = by == InventoryFilter::Processor ? 7 : 15;
        const std::string cell = static_cast<const char*>(list.GetItemText(row, col));
        // "Other" keeps only the rows whose exact cell text was marked when no pattern matched it.
        // Every other bucket is matched as a substring, ignoring case.
        if (other) {
          const InventorySection* s = stats.Find(by == InventoryFilter::Processor ? "Other_Proc" : "Other_OS");
          return s && s->Get(cell) != 0;
        }
        return ContainsNoCase(cell, bucket);
      }
      case InventoryFilter::Ram: {
        const std::string cell = static_cast<const char*>(list.GetItemText(row, 6));
        if (other) {
          const InventorySection* s = stats.Find("Other_RAM");
          return s && s->Get(cell) != 0;
        }
        return _stricmp(RamBucket(cell).c_str(), bucket.c_str()) == 0;
      }
      case InventoryFilter::Storage:
        return _stricmp(RowStorageText(static_cast<const char*>(list.GetItemText(row, 11)),
                                       static_cast<const char*>(list.GetItemText(row, 12)))
                            .c_str(),
                        bucket.c_str()) == 0;
    }
    return false;
  };
  // Rows are deleted from the bottom up, so the rows still to be checked keep their indices.
  for (int row = list.GetItemCount() - 1; row >= 0; --row)
    if (!keep(row)) list.DeleteItem(row);
  // Renumbers the rows that are left, from 1 upward.
  for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemText(row, 0, std::to_string(row + 1).c_str());
}
