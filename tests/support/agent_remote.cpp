// The remote tools' requests, answered by the fake agent model: folder
// listings ("Dir"), folder and file properties ("DirProp", "FileProp"),
// fetched files ("FetchLog"), the process list and kills ("process"), and
// the remote-desktop question ("REMOTE", "REMOTE_NOPERM").
//
// Each PC's disks are folders of the machine root: drive X of the PC keyed
// K is "C:\AgentPCs\K\X". A PC seen for the first time gets a small default
// disk C:. Files in "C:\AgentPCs\K" steer the PC:
//   hostile.txt   its listings also name entries no Windows folder holds
//   oldprl.txt    its process lists have no blocked-process tail
//   remote.txt    its reply to the remote-desktop question ("none": no reply)
//   status.txt    the status word of its listings (ERROR_ACCESS_DENIED, ...)
//   processes.txt its process table, one "PID#image$type#path#..." line each
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/path.h"
#include "tests/support/agent_model.h"

namespace corvane::test {

namespace {

// One lock for every PC: any two remote-tool handlers run one after another, which also covers
// SeedPc's check-then-write.
std::mutex g_pcLock;  // one request at a time touches a PC's files

std::string PcFolder(const AgentContext& pc) { return "C:\\AgentPCs\\" + pc.key; }
// Turns a Windows path into the host path that file calls use.
std::string HostOf(const std::string& winPath) { return corvane::MapPath(winPath); }

// False when the file cannot be opened; callers also use it to test whether a steering file such
// as hostile.txt exists.
bool ReadText(const std::string& winPath, std::string* out) {
  std::ifstream in(HostOf(winPath), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

void WriteText(const std::string& winPath, const std::string& text) {
  const std::string host = HostOf(winPath);
  corvane::MakeHostDirs(corvane::HostParent(host));
  // Write failures are ignored.
  std::ofstream(host, std::ios::binary) << text;
}

// One process per line, fields split by '#': the PID first, then the image name, optionally
// followed by "$" and a type.
const char* const kDefaultProcesses =
    "4#System$CRITICAL#C:\\Windows\\system32\\ntoskrnl.exe#-#120 K#01/01/2021 10:00:00 AM#01/01/2021 10:00:00 AM#Microsoft#NT Kernel#SYSTEM\n"
    "612#HVAGENT.EXE$CRITICAL#C:\\Program Files\\Halvorn\\HVAGENT.EXE#-s#30000 K#02/01/2021 10:00:00 AM#02/01/2021 10:00:00 AM#Mirelund#Agent#SYSTEM\n"
    "1880#explorer.exe#C:\\Windows\\explorer.exe#explorer.exe#52000 K#03/01/2021 09:00:00 AM#03/01/2021 09:00:00 AM#Microsoft#Windows Explorer#PC\\user\n"
    "2440#notepad.exe#C:\\Windows\\notepad.exe#notepad.exe C:\\notes.txt#5000 K#03/01/2021 10:00:00 PM#03/01/2021 10:00:00 PM#Microsoft#Notepad#PC\\user\n";

// The default disk of a PC seen for the first time.
void SeedPc(const AgentContext& pc) {
  const std::string base = PcFolder(pc);
  // Seeds only when the PC folder does not exist yet: a test that makes C:\AgentPCs\K itself, even
  // just for status.txt, gets no default disk or process table.
  if (corvane::HostIsDir(HostOf(base))) return;
  const std::string c = base + "\\C";
  WriteText(c + "\\Windows\\notepad.exe", std::string(2048, 'n'));
  WriteText(c + "\\Windows\\explorer.exe", std::string(4096, 'e'));
  WriteText(c + "\\Windows\\System32\\drivers\\etc\\hosts", "127.0.0.1 localhost\r\n");
  WriteText(c + "\\Windows\\win.ini", "[fonts]\r\n");
  WriteText(c + "\\QK\\HVUPDCLI.Log", "agent started\r\nupdate checked\r\n");
  WriteText(c + "\\QK\\Logs\\scan.log", "scan finished: 0 threats\r\n");
  WriteText(c + "\\ProgramData\\Halvorn\\Logs\\shield.log", "shield on\r\n");
  WriteText(c + "\\Program Files\\Halvorn\\HVAGENT.EXE", std::string(8192, 'a'));
  WriteText(c + "\\Users\\user\\notes.txt", "notes\r\n");
  WriteText(base + "\\processes.txt", kDefaultProcesses);
}

// The host folder of a remote path ("C:\Windows" of PC K), or empty when
// the path names no drive or climbs out of it.
std::string LocalFolder(const AgentContext& pc, const std::string& remote) {
  // For PC K, "c:\Windows\" gives "C:\AgentPCs\K\C\Windows", and "C:" alone gives
  // "C:\AgentPCs\K\C".
  if (remote.size() < 2 || remote[1] != ':' || !isalpha(static_cast<unsigned char>(remote[0]))) return {};
  std::string rest = remote.substr(2);
  // Any "..", even inside a name, empties the result.
  if (rest.find("..") != std::string::npos) return {};
  while (!rest.empty() && (rest.back() == '\\' || rest.back() == '/')) rest.pop_back();
  return PcFolder(pc) + "\\" + static_cast<char>(toupper(static_cast<unsigned char>(remote[0]))) + rest;
}

// Day before month, on a 12-hour clock: hour 13 prints as "01" with PM, and hour 0 as "12" with
// AM.
std::string FileDate(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  int hour = tm.tm_hour % 12;
  if (hour == 0) hour = 12;
  char text[40];
  snprintf(text, sizeof text, "%02d/%02d/%d %02d:%02d:%02d %s", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, hour,
           tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return text;
}

struct Entry {
  std::string name;
  bool folder;
  unsigned long long size;
  time_t changed;
};

// False only when the folder cannot be opened; entries whose stat fails are skipped. Folders come
// first, then names ignoring case, and folders have size 0.
bool ListHost(const std::string& host, std::vector<Entry>* out) {
  DIR* d = opendir(host.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (stat((host + "/" + name).c_str(), &st) != 0) continue;
    out->push_back({name, S_ISDIR(st.st_mode), S_ISDIR(st.st_mode) ? 0ULL : static_cast<unsigned long long>(st.st_size),
                    st.st_mtime});
  }
  closedir(d);
  std::sort(out->begin(), out->end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  return true;
}

// Only one-letter folders count as drives, so files such as status.txt are skipped; folders C, D
// and E give "C:\3,D:\3,E:\1".
std::string Drives(const AgentContext& pc) {
  std::vector<Entry> drives;
  ListHost(HostOf(PcFolder(pc)), &drives);
  std::string line;
  for (const Entry& e : drives) {
    if (!e.folder || e.name.size() != 1) continue;
    if (!line.empty()) line += ",";
    const char letter = static_cast<char>(toupper(static_cast<unsigned char>(e.name[0])));
    // C: and D: are fixed disks, A: and B: floppies, the rest removable.
    line += std::string(1, letter) + ":\\" + (letter == 'C' || letter == 'D' ? "3" : "1");
  }
  return line;
}

bool AnswerDir(const AgentContext& pc) {
  std::lock_guard<std::mutex> l(g_pcLock);
  SeedPc(pc);
  const std::string folder = LocalFolder(pc, pc.value);
  std::vector<Entry> entries;
  const bool found = !folder.empty() && ListHost(HostOf(folder), &entries);
  // A status.txt overrides the status even when the folder exists; any status but "OK" sends only
  // the header lines.
  std::string status = found ? "OK" : "ERROR_PATH_NOT_FOUND";
  std::string chosen;
  if (ReadText(PcFolder(pc) + "\\status.txt", &chosen)) {
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    status = chosen;
  }
  std::string text = "Drives=" + Drives(pc) + "\r\nVolume=Local Disk\r\nTotalSize=100 GB\r\nFreeSize=40 GB\r\nPath=" +
                     pc.value + "\r\nStatus=" + status + "\r\n";
  if (found && status == "OK") {
    for (const Entry& e : entries)
      text += e.name + "|" + (e.folder ? "D" : "F") + "|" + std::to_string(e.size) + "|" + FileDate(e.changed) + "|" +
              FileDate(e.changed) + "|" + (e.folder ? "----" : "-A--") + "\r\n";
    std::string ignored;
    if (ReadText(PcFolder(pc) + "\\hostile.txt", &ignored))
      text += "..|D|0|||\r\n..\\..\\Windows|D|0|||\r\nC:evil.txt|F|1|||\r\n";
  }
  // The handler's result is the write's result, so a refused or failed write leaves the "Dir" key
  // for the next fetch.
  return pc.writeAnswer("TQDIR\\" + pc.key + ".dir", text);
}

// Recurses into every subfolder and adds to the caller's counters without resetting them; an
// unreadable folder adds nothing.
void Totals(const std::string& host, unsigned long long* bytes, int* files, int* folders) {
  std::vector<Entry> entries;
  ListHost(host, &entries);
  for (const Entry& e : entries) {
    if (e.folder) {
      ++*folders;
      Totals(host + "/" + e.name, bytes, files, folders);
    } else {
      ++*files;
      *bytes += e.size;
    }
  }
}

bool AnswerDirProp(const AgentContext& pc) {
  std::lock_guard<std::mutex> l(g_pcLock);
  SeedPc(pc);
  unsigned long long bytes = 0;
  int files = 0, folders = 0;
  const std::string folder = LocalFolder(pc, pc.value);
  if (!folder.empty()) Totals(HostOf(folder), &bytes, &files, &folders);
  char size[40];
  // The two seeded programs under C:\Windows, 2048 and 4096 bytes, give "6.00 KB".
  snprintf(size, sizeof size, "%.2f KB", bytes / 1024.0);
  return pc.writeAnswer("TQDIR\\" + pc.key + ".dpr", "Path=" + pc.value + "\r\nSize=" + size + "\r\nFiles=" +
                                                         std::to_string(files) + "\r\nFolders=" +
                                                         std::to_string(folders) + "\r\n");
}

bool AnswerFileProp(const AgentContext& pc) {
  std::lock_guard<std::mutex> l(g_pcLock);
  SeedPc(pc);
  struct stat st;
  const std::string file = LocalFolder(pc, pc.value);
  // A missing file sends only the "[DATA]" line; the created date is also taken from the
  // modification time.
  const bool found = !file.empty() && stat(HostOf(file).c_str(), &st) == 0;
  std::string text = "[DATA]\r\n";
  if (found) {
    text += "FileCreatedDate=" + FileDate(st.st_mtime) + "\r\nFileModifiedDate=" + FileDate(st.st_mtime) +
            "\r\nFileSize=" + std::to_string(st.st_size) + "\r\nFileAttributes=-A--\r\n";
    text += "FILEPERMISSION=NT AUTHORITY\\SYSTEM : Full Control$BUILTIN\\Administrators : Full Control$BUILTIN\\Users  : Read\r\n";
    std::string lower = pc.value;
    for (char& ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    // Version lines only for names ending in ".exe" in any case; OrgFileName is the part after the
    // last backslash, or the whole value when there is none.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0)
      text += "FileDescription=Program\r\nFileVersion=10.0.1\r\nProdName=Windows\r\nProdVersion=10.0\r\n"
              "comapanyName=Microsoft\r\nOrgFileName=" + pc.value.substr(pc.value.rfind('\\') + 1) +
              "\r\nFMd5=9e107d9d372bb6826bd81d3542a419d6\r\nRMd5=e4d909c290d0fb1ca068ffaddf22cbd0\r\nIsGMd5=YES\r\n"
              "VMd5=-\r\nDigitalSign=Signed\r\n";
  }
  return pc.writeAnswer("TQDIR\\" + pc.key + ".fpr", text);
}

// "1$\Logs\a.log": the digit names the folder the rest lies in.
bool AnswerFetchLog(const AgentContext& pc) {
  std::lock_guard<std::mutex> l(g_pcLock);
  SeedPc(pc);
  const std::string& v = pc.value;
  // A malformed value still returns true, so the key is removed with no answer file.
  if (v.size() < 3 || v[1] != '$') return true;  // nothing to fetch: the key is done with
  const char digit = v[0];
  const std::string rest = v.substr(2);
  const size_t slash = rest.rfind('\\');
  const std::string folderPart = slash == std::string::npos ? "" : rest.substr(0, slash);
  const std::string file = slash == std::string::npos ? rest : rest.substr(slash + 1);
  // Digit '1' picks C:\QK, '2' the second root, and any other digit the third.
  const char* root = digit == '1' ? "C:\\QK" : digit == '2' ? "C:\\ProgramData\\Halvorn" : "C:\\Program Files\\Halvorn";
  std::string source = LocalFolder(pc, std::string(root) + (folderPart.empty() || folderPart[0] == '\\' ? "" : "\\") +
                                           folderPart + "\\" + file);
  std::string bytes;
  if (source.empty() || !ReadText(source, &bytes)) return true;  // no such file: no answer
  std::string flat = folderPart;
  std::replace(flat.begin(), flat.end(), '\\', '_');
  // For "1$\Logs\scan.log" the source is C:\QK\Logs\scan.log and the answer is
  // "FETCHED_LOG\<key>_1$_Logs_scan.log".
  return pc.writeAnswer("FETCHED_LOG\\" + pc.key + "_" + std::string(1, digit) + "$" + (flat.empty() ? "" : flat + "_") +
                            file,
                        bytes);
}

bool AnswerProcess(const AgentContext& pc) {
  std::lock_guard<std::mutex> l(g_pcLock);
  SeedPc(pc);
  std::string table;
  ReadText(PcFolder(pc) + "\\processes.txt", &table);
  // Orders are comma-separated; any "LIST$" order or any kill produces a list, and with neither
  // the key is cleared without writing a file.
  bool list = false;
  std::stringstream orders(pc.value);
  std::string order;
  while (std::getline(orders, order, ',')) {
    if (order.rfind("LIST$", 0) == 0) list = true;
    if (order.rfind("KILL$", 0) == 0) {
      // "KILL$<pid>$-1L" from the task manager; "KILL$<image name>$<id>L"
      // from the commands dialog, whose result goes into its command row.
      const size_t cut = order.find('$', 5);
      const std::string target = order.substr(5, cut == std::string::npos ? std::string::npos : cut - 5);
      // A second '$' followed by anything but "-1L" kills by image name: "KILL$notepad.exe$7L" by
      // name, "KILL$2440$-1L" and "KILL$2440" by PID.
      const bool byName = cut != std::string::npos && order.compare(cut, std::string::npos, "$-1L") != 0;
      std::stringstream in(table);
      std::string line, kept;
      int ended = 0;
      while (std::getline(in, line)) {
        const size_t f1 = line.find('#');
        // The image is the text between the first '#' and the next '#' or '$', so
        // "4#System$CRITICAL#..." gives "System"; a line without '#' compares its whole text as
        // the PID.
        const std::string image = f1 == std::string::npos ? "" : line.substr(f1 + 1, line.find_first_of("#$", f1 + 1) - f1 - 1);
        const bool hit = byName ? strcasecmp(image.c_str(), target.c_str()) == 0 : line.substr(0, f1) == target;
        if (hit) ++ended;
        else kept += line + "\n";
      }
      // Every matching line is removed, and the table is written back so later lists and kills see
      // the change.
      table = kept;
      WriteText(PcFolder(pc) + "\\processes.txt", table);
      if (byName)
        RecordCommandResult(pc, order, ended ? 1 : 2,
                            (ended ? "Process killed: " : "Process not running: ") + target);
      list = true;  // the next list shows the process gone
    }
  }
  if (!list) return true;
  std::string crlf;
  // Lines are stored with LF and sent with CRLF.
  for (char ch : table) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::string text = "Process list of " + pc.host + "\r\n" + pc.ip + "\r\n-\r\n" + crlf;
  std::string ignored;
  // The blocked-process tail is added unless oldprl.txt exists.
  if (!ReadText(PcFolder(pc) + "\\oldprl.txt", &ignored)) text += "$HVSEP$\r\nkeylogger.exe\r\nminer.exe\r\n";
  return pc.writeAnswer("TQNEWREPORTS\\" + pc.key + ".prl", text);
}

std::optional<std::string> AnswerRemote(const AgentContext& pc) {
  std::string reply;
  // With no remote.txt the reply is "REMOTE"; otherwise the file's text, with trailing line ends
  // stripped, is the reply, and "none" means no reply.
  if (!ReadText(PcFolder(pc) + "\\remote.txt", &reply)) return std::string("REMOTE");
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  if (reply == "none") return std::nullopt;
  return reply;
}

}  // namespace

// Names are matched ignoring case, so "process" also answers a "PROCESS" key; both remote-desktop
// words share one handler.
void AddRemoteToolHandlers(FakeAgentModel& model) {
  model.AddHandler("Dir", AnswerDir);
  model.AddHandler("DirProp", AnswerDirProp);
  model.AddHandler("FileProp", AnswerFileProp);
  model.AddHandler("FetchLog", AnswerFetchLog);
  model.AddHandler("process", AnswerProcess);
  model.AddDatagramHandler("REMOTE", AnswerRemote);
  model.AddDatagramHandler("REMOTE_NOPERM", AnswerRemote);
}

}  // namespace corvane::test
