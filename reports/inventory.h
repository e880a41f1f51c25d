// The hardware inventory: one row per PC with a hardware file (.hwi), the
// fleet counted by processor, operating system, storage and memory into
// "HWIGraphStat.ini", and the filters that narrow the rows to a bucket.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

class CListCtrl;

inline constexpr int kInventoryColumnCount = 22;

// A host name that can be one file name of the notes folder: no path
// separators, "..", ":", wildcards or control bytes.
bool IsUsableHostFileName(const std::string& host);
// "%s\HOSTS\%s.ini" of the data folder (the PC's note); check the host first.
std::string HostNoteIni(const std::string& host);

// name in the installation folder (its path cut at the last backslash).
std::string InstallFolderFile(const char* name);

// The 22 columns of the inventory list.
void InsertInventoryColumns(CListCtrl& list);

// Memory text to its bucket: "N/A" stays "N/A" (counted as "Other"); "MB"
// texts become "1 GB" (500 and more) or "512 MB"; "3.9 GB" becomes "4 GB";
// anything else stays as read.
std::string RamBucket(const std::string& text);

// Counts of one section, buckets in order of first appearance.
struct InventorySection {
  std::string name;
  std::vector<std::pair<std::string, int>> entries;
  void Add(const std::string& bucket, int by = 1);     // bucket += by (case-insensitive key)
  void Set(const std::string& bucket, int value);      // bucket = value
  int Get(const std::string& bucket) const;             // 0 when absent
};

struct InventoryStats {
  std::vector<InventorySection> sections;  // in order of first write
  InventorySection& Section(const char* name);
  const InventorySection* Find(const char* name) const;
  // The statistics file's text, as the same increments written one by one
  // into an empty INI file would leave it.
  std::string FileText() const;
};

struct InventoryTotals {
  int rows = 0, disks = 0, cards = 0;
};

class CInventoryLoader {
 public:
  // group: the group combo's text ("All Groups" for all).
  explicit CInventoryLoader(std::string group) : group_(std::move(group)) {}

  // Fills list (emptied first by the caller) and writes the statistics
  // file once at the end. stop is checked between PCs; a stopped load
  // writes no statistics and returns FALSE.
  BOOL Load(CListCtrl& list, const std::atomic<bool>* stop = nullptr);

  const InventoryStats& Stats() const { return stats_; }
  const InventoryTotals& Totals() const { return totals_; }

 private:
  void LoadPc(CListCtrl& list, const std::string& fileName);
  void CountByPatterns(const char* section, const char* otherSection, const std::vector<std::string>& patterns,
                       const std::string& value);
  // Log lines of the pass, written in one go when it ends (one open of the
  // log instead of one per PC).
  void Log(const std::string& line);
  void FlushLog();

  std::string group_;
  InventoryStats stats_;
  InventoryTotals totals_;
  std::vector<std::string> processorPatterns_, osPatterns_;
  std::vector<std::string> log_;
};

// "%s\HWIGraphStat.ini" of the data folder.
std::string InventoryStatsFile();

enum class InventoryFilter { Processor, Os, Ram, Storage };
// Keeps the rows of bucket (as the statistics list shows it), renumbers
// column 0; the rest are deleted.
void FilterInventoryRows(CListCtrl& list, InventoryFilter by, const std::string& bucket, const InventoryStats& stats);
// The storage text of a row for the storage filter: "%d GB" or "%d TB".
std::string RowStorageText(const std::string& hdd1, const std::string& hdd2);
