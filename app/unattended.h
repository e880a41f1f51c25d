// The unattended run ("/S"): fill, client report, report upload and the
// scheduled hardware-tracking mail, all without a window.
#pragma once

#include <string>

#include "platform/types.h"

class CCorvaneDlg;

// Configuration value (string) naming the web service host; shared with the
// inventory mail.
inline constexpr const char* kWebServiceHostValue = "WebServiceHost";
inline constexpr const char* kUploadPath = "Tessaro/UpdateServer.aspx";

// The report text from the lines of the client report and of the server
// information file ("=" read as ", "), each followed by "$ENTER$".
void AppendReportLine(std::string& text, std::string line, bool serverInfo);
// The upload body with the service's escaping: "?", "#", "&" of the report
// text first, then "%" and blanks of the whole body.
std::string BuildUploadBody(const char* keyNo, const std::string& reportText);

void UploadClientReport(CCorvaneDlg* dlg);

// Hardware-tracking mail settings and the rule of when it is due.
struct TrackingMailSettings {
  int onOff = 0;
  int trackingMail = 0;
  std::string sent = "-";  // "TrackMailSent"
  int frequency = 0;       // 0 weekly, 1 every 15 days, else every 30
};
enum class MailDecision { Off, Due, SentRecently };
MailDecision DecideTrackingMail(const TrackingMailSettings& s, const SYSTEMTIME& today);
