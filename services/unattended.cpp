// The unattended run and its report upload.
#include "services/unattended.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/clientreport.h"
#include "services/hub.h"
#include "services/productconfig.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/sysdirs.h"
#include "platform/timeutil.h"

namespace {

constexpr const char* kConfigKey = "SOFTWARE\\Mirelund\\Halvorn\\Config";
constexpr size_t kReplySize = 8192;

// The search resumes just past the inserted text (p + m), so text the replacement brings in is
// never matched again: replacing "%" with "%25" in "a%b" gives "a%25b" in one pass.
void ReplaceAll(std::string& s, const char* from, const char* to) {
  const size_t n = std::strlen(from), m = std::strlen(to);
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + m)) s.replace(p, n, to);
}

// Reads a text file line by line (line ends removed) into the report text.
// The server's file is written outside the console: no more than the cap
// of such files is read.
bool AppendFileLines(const char* path, std::string& text, bool serverInfo) {
  // The report log is read with no cap (SIZE_MAX) and the server file only up to
  // kMaxAgentFileBytes; when the read fails, text is left untouched and false is returned.
  std::string bytes;
  if (!corvane::ReadCappedFile(path, &bytes, serverInfo ? corvane::kMaxAgentFileBytes : SIZE_MAX)) return false;
  std::string line;
  bool any = false;
  // A CR right before an LF is skipped so CRLF ends a line like LF; any tracks text after the last
  // LF, so "a\r\nb" gives lines "a" and "b" while "a\n" gives only "a".
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;  // read as text
    any = true;
    if (c == '\n') {
      AppendReportLine(text, line, serverInfo);
      line.clear();
      any = false;
    } else {
      line += static_cast<char>(c);
    }
  }
  if (any) AppendReportLine(text, line, serverInfo);
  return true;
}

// The service's answer as one log line: its own line breaks would split the
// entry and could pass for lines the console wrote.
std::string OneLogLine(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // Trailing breaks are dropped first, then inner ones become blanks: "Ok\r\nDone\r\n" becomes "Ok
  // Done".
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

}  // namespace

std::string ProductConfigString(const char* name) {
  HKEY key = nullptr;
  // KEY_WOW64_32KEY reads the 32-bit view of the registry; a key that cannot be opened yields "".
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfigKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return "";
  std::string out;
  DWORD type = 0, size = 0;
  // The first query only learns type and size; only REG_SZ is taken, the extra byte guarantees a
  // terminator, and assign(c_str()) stops at the first NUL.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::string buf(size + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) == ERROR_SUCCESS)
      out.assign(buf.c_str());
  }
  RegCloseKey(key);
  return out;
}

// Null is not plain, nor is any text holding one of & = # ? %, blank, tab, CR or LF.
BOOL IsPlainFormValue(const char* text) { return text && strpbrk(text, "&=#?% \t\r\n") == nullptr; }

void EscapeServiceMarks(std::string& text) {
  ReplaceAll(text, "?", "%3F");
  ReplaceAll(text, "#", "%23");
  ReplaceAll(text, "&", "%26");
}

// "%" must go before blanks, or the "%20" made from a blank would turn into "%2520".
void EscapePercentAndBlanks(std::string& text) {
  ReplaceAll(text, "%", "%25");
  ReplaceAll(text, " ", "%20");
}

// Only a loaded module is freed; the hub's function pointer is cleared before FreeLibrary so it
// does not point into the unloaded module.
CWebDataModule::~CWebDataModule() {
  if (!module_) return;
  dlg_->m_pfnSendWebdata = fn_ = nullptr;
  FreeLibrary(module_);
}

std::string CWebDataModule::Path() const {
  // Room for the install folder plus the module's file name and terminator.
  char path[sizeof dlg_->m_szInstallFolder + 16];
  corvane::ProgramPath(path, sizeof path, dlg_->m_szInstallFolder, "\\ZPX.DLL");
  return path;
}

BOOL CWebDataModule::Exists() const { return PathFileExistsA(Path().c_str()); }

BOOL CWebDataModule::Load() {
  module_ = LoadLibraryA(Path().c_str());
  if (!module_) {
    WriteLog("LoadLibrary failed");
    return FALSE;
  }
  // The hub gets the pointer even when it is null; Free then clears both copies and unloads.
  fn_ = reinterpret_cast<PFN_SENDWEBDATA>(reinterpret_cast<void*>(GetProcAddress(module_, "SendWebdata")));
  dlg_->m_pfnSendWebdata = fn_;
  if (!fn_) {
    WriteLog("GetProcAddress failed");
    Free();
    return FALSE;
  }
  return TRUE;
}

std::string CWebDataModule::Send(const char* path, const std::string& body) {
  if (!fn_) return std::string();
  // The host is read from the registry on each send and is empty when the value is missing.
  const std::string host = ProductConfigString(kWebServiceHostValue);
  // The body grows as needed: the module only reads it.
  std::vector<char> bodyBuf(body.begin(), body.end());
  bodyBuf.push_back('\0');
  std::vector<char> reply(kReplySize, '\0');
  fn_(host.c_str(), path, bodyBuf.data(), reply.data());
  // Forcing the last byte to NUL keeps the returned string inside the 8192-byte buffer whatever
  // the module wrote.
  reply[kReplySize - 1] = '\0';
  return reply.data();
}

void CWebDataModule::Free() {
  dlg_->m_pfnSendWebdata = fn_ = nullptr;
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  WriteLog("FreeLibrary");
}

// With serverInfo each "key=value" becomes "key, value"; every line ends with "$ENTER$": "Port=80"
// gives "Port, 80$ENTER$".
void AppendReportLine(std::string& text, std::string line, bool serverInfo) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (serverInfo) ReplaceAll(line, "=", ", ");
  text += line;
  text += "$ENTER$";
}

// Trace: report "a?b %" becomes "a%3Fb %", then the body pass gives "...ReportData=a%253Fb%20%25";
// the body's own "&" and "=" separators are not escaped.
std::string BuildUploadBody(const char* keyNo, const std::string& reportText) {
  std::string report = reportText;
  // "%" is not escaped here: the whole-body pass below doubles it, which is
  // what the service undoes.
  EscapeServiceMarks(report);
  std::string body = std::string("txtLic=") + keyNo + "&txtUpdateServerReportData=" + report;
  EscapePercentAndBlanks(body);
  return body;
}

void UploadClientReport(CHub* dlg) {
  char path[sizeof dlg->m_szDataFolder + 32];
  std::snprintf(path, sizeof path, "%s\\client_report.log", dlg->m_szDataFolder);
  std::string report;
  // Without the report log nothing is sent; the server file is optional, its result ignored.
  if (!AppendFileLines(path, report, false)) {
    WriteLog("Error rept open");
    return;
  }
  std::snprintf(path, sizeof path, "%s\\cmserver.ini", dlg->m_szDataFolder);
  AppendFileLines(path, report, true);

  char keyNo[64] = {0};
  if (!GetConsoleKeyNo(keyNo, sizeof keyNo)) {
    WriteLog("Report not sent: the console's key number is not configured");
    return;
  }
  std::string body = BuildUploadBody(keyNo, report);

  CWebDataModule web(dlg);
  // A missing module ends the upload without a log line.
  if (!web.Exists()) return;
  if (!web.Load()) return;
  const std::string reply = web.Send(kUploadPath, body);
  char error[32];
  // The last error is logged after every send, whatever the outcome.
  std::snprintf(error, sizeof error, "Error: %d", static_cast<int>(GetLastError()));
  WriteLog(error);
  WriteLog(OneLogLine(reply).c_str());
  web.Free();
  // Success is a case-insensitive search for the marker anywhere in the reply.
  WriteLog(StrStrIA(reply.c_str(), "Ok#Data Uploaded") ? "Report sent to server" : "Report sending failed");
}

MailDecision DecideTrackingMail(const TrackingMailSettings& s, const SYSTEMTIME& today) {
  // Either flag at 0 turns the mail off; "-" (also the default when no record) means never sent.
  if (s.onOff == 0 || s.trackingMail == 0) return MailDecision::Off;
  if (_stricmp(s.sent.c_str(), "-") == 0) return MailDecision::Due;
  // Frequency 0 gives 7 days, 1 gives 15, any other value 30.
  const int period = s.frequency == 0 ? 7 : s.frequency == 1 ? 15 : 30;
  const char* text = s.sent.c_str();
  // The record is read as day/month/year followed by a blank; without two slashes and a blank
  // after the second it counts as no record.
  const char* s1 = std::strchr(text, '/');
  const char* s2 = s1 ? std::strchr(s1 + 1, '/') : nullptr;
  const char* blank = s2 ? std::strchr(s2 + 1, ' ') : nullptr;
  if (!blank) return MailDecision::Due;
  const int day = std::atoi(text), month = std::atoi(s1 + 1), year = std::atoi(s2 + 1);
  // An impossible recorded date reads as no record at all.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return MailDecision::Due;
  const int days = CalendarDaysBetween(year, month, day, today.wYear, today.wMonth, today.wDay);
  // With frequency 1, 14 days since the record gives SentRecently and 15 gives Due.
  return days < period ? MailDecision::SentRecently : MailDecision::Due;
}

MailDecision TrackingMailDue(const char* dataFolder) {
  char ini[sizeof CHub::m_szDataFolder + 32];
  std::snprintf(ini, sizeof ini, "%s\\PollingSet.ini", dataFolder);
  TrackingMailSettings s;
  // Missing keys read as 0 and "-", so a missing file decides Off; a record longer than 31
  // characters is cut.
  s.onOff = static_cast<int>(GetPrivateProfileIntA("TrackHW", "OnOff", 0, ini));
  s.trackingMail = static_cast<int>(GetPrivateProfileIntA("TrackHW", "TrackingMail", 0, ini));
  char sent[32] = {0};
  GetPrivateProfileStringA("TrackHW", "TrackMailSent", "-", sent, sizeof sent, ini);
  s.sent = sent;
  s.frequency = static_cast<int>(GetPrivateProfileIntA("TrackHW", "TrackingMailFreq", 0, ini));
  SYSTEMTIME today;
  GetLocalTime(&today);
  return DecideTrackingMail(s, today);
}
