// Companion programs and shell hand-offs of the main window.
#include "services/companions.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/sysdirs.h"
#include "platform/timeutil.h"

namespace {

// These are the columns of the client list that these handlers read: address, host name, key
// number, and the net-usage text that ReadTrafficMonitorStatus writes.
constexpr int kIpColumn = 1, kHostColumn = 2, kKeyColumn = 3, kNetUsageColumn = 34;

std::string Cell(int row, int col) {
  // A negative row means none is marked, so empty text is returned without touching the list.
  if (row < 0) return std::string();
  return g_pMainDlg->m_lstClients.GetItemText(row, col).GetString();
}

void LogLine(const char* format, const std::string& a, long b = 0) {
  char line[1200];
  // The format takes one %s and may take one %ld after it; b goes unused when the format has no
  // second field. A line longer than the buffer is cut.
  snprintf(line, sizeof line, format, a.c_str(), b);
  WriteLog(line);
}

// Starts path with the arguments. With process set, the process handle is
// handed back (the caller waits and closes it); otherwise it waits when told
// to and closes both handles.
BOOL StartProcess(const std::string& path, const std::string& arguments, DWORD flags, bool wait,
                  HANDLE* process = nullptr) {
  // The path is quoted whole in the command line, so a quote inside it would end the name early.
  // Such a path is refused, with ERROR_FILE_NOT_FOUND set for callers that log GetLastError.
  if (path.find('"') != std::string::npos) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string line = "\"" + path + "\"";
  if (!arguments.empty()) line += " " + arguments;
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = 68;
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof pi);
  // The path is given both as the application name and as the quoted first word, so no unquoted
  // path is searched or split. Handles are not inherited.
  if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi))
    return FALSE;
  // The thread handle is never needed, so it is closed at once in every case.
  CloseHandle(pi.hThread);
  if (process) {
    *process = pi.hProcess;
    return TRUE;
  }
  if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  return TRUE;
}

}  // namespace

std::string LogSafe(const char* text) {
  std::string out(text ? text : "");
  if (out.size() > 64) out.resize(64);
  // Bytes 0x00 to 0x1F and 0x7F become '?', so typed text cannot start a new log line; bytes from
  // 0x80 up are kept.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string CompanionPath(const char* name) {
  return corvane::ProgramFolder(g_pMainDlg ? g_pMainDlg->m_szInstallFolder : "") + name;
}

std::string QuoteArgument(const std::string& arg) {
  // Text with no space, tab, newline, vertical tab or quote comes back as it is. Empty text still
  // gets quotes, as "", so it stays one argument.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    // Backslashes are only counted here, because how many to write depends on what follows them.
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, '\\');  // before the closing quote
  out.push_back('"');
  return out;
}

BOOL RunProcessAndWait(const char* programPath, const char* arguments) {
  // NULL values become empty text; with no arguments the command line is the quoted path alone.
  return StartProcess(programPath ? programPath : "", arguments ? arguments : "", 0, true);
}

BOOL IsDottedIPv4(const char* text) {
  if (!text) return FALSE;
  int fields = 0;
  const char* p = text;
  for (;;) {
    int digits = 0, value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p - '0');
      // A fourth digit in a field fails at once, so value never goes above 999.
      if (++digits > 3) return FALSE;
      ++p;
    }
    // An empty field (two dots in a row, or a leading or trailing dot) fails, as does one above
    // 255. Leading zeros such as "010" pass.
    if (digits == 0 || value > 255) return FALSE;
    ++fields;
    // The end of the text is accepted only after exactly four fields.
    if (*p == '\0') return fields == 4;
    // A fifth field, or any character other than a dot, fails.
    if (*p != '.' || fields == 4) return FALSE;
    ++p;
  }
}

std::string LanScanResultPath(const char* prefix) {
  return std::string(g_pMainDlg ? g_pMainDlg->m_szDataFolder : "") + "\\CHECK445\\CHECK445_" + prefix + ".CSV";
}

BOOL IsSubnetPrefix(const char* text) {
  // Eleven characters is the longest three-field form, "255.255.255".
  if (!text || strlen(text) > 11) return FALSE;
  // "010" may read as octal to the scanner, and "127.0.010" would be listed
  // beside "127.0.10" as a second subnet: a field is written without zeros
  // in front.
  for (const char* p = text; *p; ++p)
    if (*p == '0' && (p == text || p[-1] == '.') && p[1] >= '0' && p[1] <= '9') return FALSE;
  char probe[16];
  snprintf(probe, sizeof probe, "%s.0", text);
  return IsDottedIPv4(probe);
}

std::string LanScannerPath() { return CompanionPath("\\FASTSCAN\\check445_KDS.EXE"); }

HANDLE StartLanPortScanner(const char* prefix) {
  const std::string path = LanScannerPath();
  if (!PathFileExistsA(path.c_str())) {
    LogLine("Scanner missing: %s", path);
    return nullptr;
  }
  // A prefix is three address fields; it names the result file too.
  if (!IsSubnetPrefix(prefix)) {
    LogLine("Not a subnet prefix: %s", LogSafe(prefix));
    return nullptr;
  }
  HANDLE process = nullptr;
  // The prefix is passed unquoted as the whole argument; the check above lets only digits and dots
  // through.
  if (!StartProcess(path, prefix, CREATE_NO_WINDOW, false, &process)) {
    char line[64];
    snprintf(line, sizeof line, "CreateProcess failed (%lu).", static_cast<unsigned long>(GetLastError()));
    WriteLog(line);
    return nullptr;
  }
  return process;
}

BOOL RunLanPortScanner(const char* prefix) {
  HANDLE process = StartLanPortScanner(prefix);
  if (!process) return FALSE;
  // Waits without limit for the scanner to end, then closes the handle it was given.
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  return TRUE;
}

// ---- the main window's handlers

void StartDataBackupNow() {
  const std::string path = CompanionPath("\\DIVIRERI.exe");
  // The backup program is waited for before the hand-off is logged.
  if (!RunProcessAndWait(path.c_str(), "/BACKUPNOW")) {
    char line[64];
    snprintf(line, sizeof line, "DIVIRERI CreateProcess failed (%lu).", static_cast<unsigned long>(GetLastError()));
    WriteLog(line);
    return;
  }
  WriteLog("shell to DIVIRERI");
}

void StartSupport() {
  const std::string path = CompanionPath("\\DUVORire.exe");
  if (!RunProcessAndWait(path.c_str(), nullptr)) {
    // Taken before the message box, which may change it.
    const DWORD error = GetLastError();
    HubMessageBox(3, 1, "Failed to open Support");
    char line[64];
    snprintf(line, sizeof line, "Create Proc failed, Support : %lu", static_cast<unsigned long>(error));
    WriteLog(line);
  }
}

void StartWindowsUpdatesTool(int row) {
  // The row must lie inside the list; -1 (none marked) or an index past the end asks the user to
  // select a PC.
  if (row < 0 || row >= g_pMainDlg->m_lstClients.GetItemCount()) {
    HubMessageBox(1, 1, "Please select PC to see available updates!");
    return;
  }
  const std::string key = Cell(row, kKeyColumn);
  // The key cell becomes the program's argument, so only text that IsUsableKeyNo accepts is passed
  // on.
  if (!IsUsableKeyNo(key.c_str())) {
    LogLine("Windows updates: not a key number: %.64s", key);
    return;
  }
  const std::string path = CompanionPath("\\VUDezADI.exe");
  if (!RunProcessAndWait(path.c_str(), key.c_str()))
    LogLine("Failed to start %s (%ld)", path, static_cast<long>(GetLastError()));
}

void StartTrafficMonitor(int row, const char* dateText) {
  WriteLog("In call to Vantrel");
  char list[1100];
  // The list is written into the data folder before the monitor starts. Existing keys are
  // overwritten but never removed.
  snprintf(list, sizeof list, "%s\\VantrelList.ini", g_pMainDlg->m_szDataFolder);
  bool listWritten = true;
  for (int r = 0; r < g_pMainDlg->m_lstClients.GetItemCount(); ++r) {
    // Rows with an empty net-usage cell had no record to read and are left out.
    if (Cell(r, kNetUsageColumn).empty()) continue;
    const std::string host = Cell(r, kHostColumn);
    // A name that cannot be a key of the list would garble it.
    if (host.empty() || host.find_first_of("=[]\r\n") != std::string::npos) continue;
    // The write runs for every row; a failure is remembered and logged once after the loop.
    listWritten = WritePrivateProfileStringA("PC", host.c_str(), Cell(r, kKeyColumn).c_str(), list) && listWritten;
  }
  if (!listWritten) LogLine("Error in writing :%s", list);
  const bool marked = row >= 0 && row < g_pMainDlg->m_lstClients.GetItemCount();
  // With no row marked, key and host are empty and the argument reads "$date$".
  const std::string key = marked ? Cell(row, kKeyColumn) : "", host = marked ? Cell(row, kHostColumn) : "";
  std::string date;
  // A chosen date of ten or more characters has its dashes turned to underscores, so "dd-mm-yyyy"
  // becomes "dd_mm_yyyy"; shorter text means today.
  if (strlen(dateText) >= 10) {
    date = dateText;
    for (char& c : date)
      if (c == '-') c = '_';
  } else {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char today[32];
    snprintf(today, sizeof today, "%02d_%02d_%04d", now.wDay, now.wMonth, now.wYear);
    date = today;
  }
  const std::string path = CompanionPath("\\Vantrel.exe");
  // Key, date and host go as one '$'-joined argument, quoted when any part holds a space or quote.
  // The monitor is not waited for.
  if (!StartProcess(path, QuoteArgument(key + "$" + date + "$" + host), 0, false)) {
    char line[64];
    snprintf(line, sizeof line, "CreateProcess failed (%lu).", static_cast<unsigned long>(GetLastError()));
    WriteLog(line);
    return;
  }
  WriteLog("Out call to Vantrel");
}

void StartConnectivityCheck(int row) {
  const std::string ip = row >= 0 && row < g_pMainDlg->m_lstClients.GetItemCount() ? Cell(row, kIpColumn) : "";
  // The address goes to the ping tool's command line: nothing but an address.
  if (!IsDottedIPv4(ip.c_str())) {
    LogLine("Check Connectivity: not an address: %.64s", ip);
    return;
  }
  char windows[MAX_PATH];
  // The ping tool is taken by full path from the system folder.
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string ping = std::string(windows) + "\\system32\\PING.EXE";
  const std::string params = ip + " -n 5";
  // ShellExecuteA reports success with a value above 32; 32 or below means it failed.
  if (reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", ping.c_str(), params.c_str(), nullptr,
                                               SW_SHOWNORMAL)) <= 32)
    LogLine("Failed to start %s", ping);
}
