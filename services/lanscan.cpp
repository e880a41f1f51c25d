#include "services/lanscan.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "services/companions.h"
#include "services/hub.h"
#include "services/listsort.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/netenum.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/strings.h"
#include "platform/winsock.h"
#include "ui/guithread.h"

BYTE g_nScanSortColumn = 0;

namespace {

// A result lists one subnet (256 addresses at most) in a few kilobytes.
constexpr size_t kMaxScanResultBytes = size_t(1) << 20;
constexpr DWORD kScannerPollMs = 50;

std::string IpGroupPath(const char* dataFolder) { return std::string(dataFolder) + "\\IpGroup.ini"; }

void Log(const char* format, const std::string& text) {
  char line[1200];
  std::snprintf(line, sizeof line, format, text.c_str());
  WriteLog(line);
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Calls fn(line) for each line of a text file, line ends and CRs dropped;
// false when it cannot be read or is larger than cap.
template <class Fn>
bool ForEachFileLine(const char* path, size_t cap, Fn&& fn) {
  std::string text;
  if (!corvane::ReadCappedFile(path, &text, cap)) return false;
  std::string line;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line.assign(text, start, end - start);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    fn(line);
    start = end + 1;
  }
  return true;
}

// ---- the one scan thread

std::mutex g_threadMu;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_running{false};
// Changes with every start and stop: calls a stopped thread posted before
// it ended find another number and do nothing.
std::atomic<unsigned> g_generation{0};
struct Scanner {
  std::unique_ptr<std::thread> thread;
  ~Scanner() {
    g_stop = true;
    if (thread && thread->joinable()) thread->join();
  }
} g_scanner;

// The panel is the main window's: each call goes to it through the hub on
// the GUI thread. While a scanner runs the panel shows the busy picture and
// the waiting text instead of the list (only while the panel is the one on
// show).
void PostScannerShown(unsigned generation) {
  corvane::ui::PostToGuiThread([generation] {
    if (g_pMainDlg && generation == g_generation.load()) g_pMainDlg->ShowLanScanRunning(TRUE);
  });
}

// Puts the list back; harmless however late it comes.
void PostScannerEnded() {
  corvane::ui::PostToGuiThread([] {
    if (g_pMainDlg) g_pMainDlg->ShowLanScanRunning(FALSE);
  });
}

void PostRows(unsigned generation, std::vector<ScanRecord> records) {
  if (records.empty()) return;
  corvane::ui::PostToGuiThread([generation, records = std::move(records)] {
    if (g_pMainDlg && generation == g_generation.load()) g_pMainDlg->AddLanScanRows(records);
  });
}

// Runs the scanner for prefix and waits for it; false when the scan is to
// stop (the scanner could not be started, or the stop was asked).
bool RunScanner(const std::string& prefix, const std::string& resultPath, unsigned generation) {
  HANDLE process = StartLanPortScanner(prefix.c_str());
  if (!process) return false;
  PostScannerShown(generation);
  bool killed = false;
  while (WaitForSingleObject(process, kScannerPollMs) == WAIT_TIMEOUT) {
    if (!g_stop.load()) continue;
    killed = TerminateProcess(process, 1) != FALSE;
    WaitForSingleObject(process, INFINITE);  // reaped before the thread ends
    break;
  }
  CloseHandle(process);
  PostScannerEnded();
  if (killed) {
    // Whatever it left is incomplete: the next scan must not take it.
    DeleteFileA(resultPath.c_str());
    Log("Network scan of %s stopped", prefix);
  }
  return !g_stop.load();
}

void NetworkScanThread(std::string groupsText, unsigned generation) {
  for (const std::string& prefix : ScanPrefixes(groupsText.c_str())) {
    if (g_stop.load()) break;
    const std::string scanner = LanScannerPath();
    if (!PathFileExistsA(scanner.c_str())) {
      Log("Scanner missing: %s", scanner);
      break;
    }
    const std::string result = LanScanResultPath(prefix.c_str());
    // A subnet scanned before keeps its result until "RN".
    if (!PathFileExistsA(result.c_str()) && !RunScanner(prefix, result, generation)) break;
    if (!PathFileExistsA(result.c_str())) {
      Log("No scan result for %s", prefix);
      continue;
    }
    PostRows(generation, ReadScanCsv(result.c_str()));
  }
  g_running = false;
}

}  // namespace

void ForEachResultFile(const char* dataFolder, bool hiddenToo, const std::function<void(const std::string&)>& fn) {
  const std::string folder = std::string(dataFolder) + "\\CHECK445\\";
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> files;
  do {
    if (std::strcmp(fd.cFileName, ".") == 0 || std::strcmp(fd.cFileName, "..") == 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!hiddenToo && (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    files.push_back(folder + fd.cFileName);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  for (const std::string& f : files) fn(f);
}

void InitIpGroups(const char* dataFolder) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0) return;
  char host[256] = {0};
  if (gethostname(host, sizeof host) != 0 || !gethostbyname(host)) {
    WSACleanup();
    return;
  }
  const std::vector<std::string> own = corvane::OwnIpv4Addresses();
  const std::string ini = IpGroupPath(dataFolder);
  // The first address is the machine's main one; the others name the
  // subnets offered for scanning.
  for (size_t i = 1; i < own.size(); ++i) {
    if (!IsDottedIPv4(own[i].c_str())) {
      Log("Not an address: %s", LogSafe(own[i].c_str()));
      continue;
    }
    const std::string prefix = own[i].substr(0, own[i].rfind('.'));
    char value[64];
    GetPrivateProfileStringA("IPGROUP", prefix.c_str(), "-", value, sizeof value, ini.c_str());
    if (std::strcmp(value, "-") == 0) WritePrivateProfileStringA("IPGROUP", prefix.c_str(), "ScanRemain", ini.c_str());
  }
  WSACleanup();
}

std::string ReadIpGroups(const char* dataFolder) {
  std::string text;
  bool header = true;  // the first line is the section header
  ForEachFileLine(IpGroupPath(dataFolder).c_str(), corvane::kMaxAgentFileBytes, [&](const std::string& line) {
    if (!std::exchange(header, false) && !line.empty()) text += " , " + line.substr(0, line.find('='));
  });
  return text;
}

std::vector<std::string> ScanPrefixes(const char* text) {
  std::vector<std::string> prefixes;
  const std::string all = text ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t comma = all.find(',', start);
    const std::string part = Trim(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // The part names the scanner's argument and its result file: three
    // address fields and nothing else.
    if (!part.empty()) {
      if (!IsSubnetPrefix(part.c_str())) Log("Not a subnet prefix: %s", LogSafe(part.c_str()));
      // Typed twice, a subnet would be listed twice.
      else if (std::find(prefixes.begin(), prefixes.end(), part) == prefixes.end()) prefixes.push_back(part);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return prefixes;
}

std::vector<ScanRecord> ReadScanCsv(const char* path) {
  std::vector<ScanRecord> records;
  int shortLines = 0;
  bool header = true;
  // One subnet's hosts: a file past the cap is no scanner's result.
  ForEachFileLine(path, kMaxScanResultBytes, [&](const std::string& line) {
    if (std::exchange(header, false) || Trim(line).empty()) return;
    ScanRecord r;
    int field = 0;
    size_t start = 0;
    for (; field < 4; ++field) {
      const size_t comma = line.find(',', start);
      r.cells[field] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (field < 3) ++shortLines;
    records.push_back(std::move(r));
  });
  if (shortLines > 0) {
    char line[1200];
    std::snprintf(line, sizeof line, "Scan result %.1000s: %d lines with fewer than 4 fields", path, shortLines);
    WriteLog(line);
  }
  return records;
}

void AppendScanRows(CListCtrl& list, const std::vector<ScanRecord>& records) {
  for (const ScanRecord& r : records) {
    const int row = list.GetItemCount();
    const std::string cells[5] = {std::to_string(row + 1), r.cells[0], r.cells[1], r.cells[2], r.cells[3]};
    list.InsertItemTexts(row, cells, 5);
  }
}

void LoadScanCsv(CListCtrl& list, const char* path) { AppendScanRows(list, ReadScanCsv(path)); }

void SortScanRows(CListCtrl& list, int col) {
  g_nScanSortColumn = static_cast<BYTE>(col);
  list.EnableWindow(FALSE);
  std::vector<ScanRecord> rows(static_cast<size_t>(list.GetItemCount()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) rows[r].cells[c] = list.GetItemText(static_cast<int>(r), c + 1).GetString();
  std::stable_sort(rows.begin(), rows.end(), [col](const ScanRecord& a, const ScanRecord& b) {
    if (col == 1) return CompareIpText(a.cells[0].c_str(), b.cells[0].c_str()) > 0;
    if (col >= 2 && col <= 4) return _stricmp(a.cells[col - 1].c_str(), b.cells[col - 1].c_str()) < 0;
    return false;
  });
  list.DeleteAllItems();
  AppendScanRows(list, rows);
  list.EnableWindow(TRUE);
}

void LaunchNetworkScan(const std::string& groupsText) {
  StopNetworkScanThread();
  std::lock_guard<std::mutex> lock(g_threadMu);
  g_stop = false;
  g_running = true;
  const unsigned generation = ++g_generation;
  g_scanner.thread = std::make_unique<std::thread>(NetworkScanThread, groupsText, generation);
}

void StopNetworkScanThread() {
  std::lock_guard<std::mutex> lock(g_threadMu);
  g_stop = true;
  if (g_scanner.thread && g_scanner.thread->joinable()) g_scanner.thread->join();
  g_scanner.thread.reset();
  ++g_generation;
}

void JoinNetworkScanThread() {
  std::lock_guard<std::mutex> lock(g_threadMu);
  if (g_scanner.thread && g_scanner.thread->joinable()) g_scanner.thread->join();
}

BOOL IsNetworkScanRunning() { return g_running.load() ? TRUE : FALSE; }
