// The unattended run ("/S"): fill, client report, report upload and the
// scheduled hardware-tracking mail, all without a window.
#pragma once

#include <string>

#include "services/hub.h"
#include "platform/types.h"

// Configuration value (string) naming the web service host; shared with the
// inventory mail.
inline constexpr const char* kWebServiceHostValue = "WebServiceHost";
inline constexpr const char* kUploadPath = "Tessaro/UpdateServer.aspx";

// A value of the product's configuration key (HKLM, 32-bit view); empty
// when missing or not a string.
std::string ProductConfigString(const char* name);

// TRUE when text can stand as one field of the service's form body: none of
// "&", "=", "#", "?", "%", a blank or a line break, each of which would end
// or change the field.
BOOL IsPlainFormValue(const char* text);

// The service's escapes, in the order it undoes them: "?", "#" and "&"
// first, then "%" and blanks (so the first three are escaped twice when both
// passes run over the same text).
void EscapeServiceMarks(std::string& text);
void EscapePercentAndBlanks(std::string& text);

// The web-data module "%s\ZPX.DLL" of the installation folder for one call
// to the web service. While it is loaded the hub holds its SendWebdata.
class CWebDataModule {
 public:
  explicit CWebDataModule(CHub* dlg) : dlg_(dlg) {}
  ~CWebDataModule();  // a module still held is freed, without a log line
  CWebDataModule(const CWebDataModule&) = delete;
  CWebDataModule& operator=(const CWebDataModule&) = delete;

  BOOL Exists() const;
  // FALSE after logging "LoadLibrary failed", or "GetProcAddress failed" and
  // "FreeLibrary".
  BOOL Load();
  // SendWebdata(web service host, path, body, reply of 8192 bytes zeroed
  // first); blocks until the module returns. The reply text.
  std::string Send(const char* path, const std::string& body);
  // Frees the module and logs "FreeLibrary".
  void Free();

 private:
  std::string Path() const;
  CHub* dlg_;
  HMODULE module_ = nullptr;
  PFN_SENDWEBDATA fn_ = nullptr;
};

// The report text from the lines of the client report and of the server
// information file ("=" read as ", "), each followed by "$ENTER$".
void AppendReportLine(std::string& text, std::string line, bool serverInfo);
// The upload body with the service's escaping: "?", "#", "&" of the report
// text first, then "%" and blanks of the whole body.
std::string BuildUploadBody(const char* keyNo, const std::string& reportText);

void UploadClientReport(CHub* dlg);

// Hardware-tracking mail settings and the rule of when it is due.
struct TrackingMailSettings {
  int onOff = 0;
  int trackingMail = 0;
  std::string sent = "-";  // "TrackMailSent"
  int frequency = 0;       // 0 weekly, 1 every 15 days, else every 30
};
enum class MailDecision { Off, Due, SentRecently };
MailDecision DecideTrackingMail(const TrackingMailSettings& s, const SYSTEMTIME& today);

// The decision over the settings of the data folder's "PollingSet.ini" and
// today's date.
MailDecision TrackingMailDue(const char* dataFolder);
