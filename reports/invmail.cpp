#include "reports/invmail.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "services/unattended.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "settings/hwtracking.h"

namespace {

constexpr const char* kMailPath = "HardwareTracking/SendHWInventryReport.aspx";
constexpr const char* kReportFile = "\\Hardware Inventory Report - All Groups.csv";
constexpr const char* kSuccessReply = "_HVAV_OK_#Sending Email Successfully!";
constexpr size_t kMaxAddress = 63;

// A "TrackHW" address of PollingSet.ini; FALSE when longer than the 63
// characters it may hold (cutting it would mail someone else).
bool ReadAddress(const char* ini, const char* key, const char* fallback, std::string* out) {
  char value[kMaxAddress + 2] = {0};
  GetPrivateProfileStringA("TrackHW", key, fallback, value, sizeof value, ini);
  *out = value;
  return out->size() <= kMaxAddress;
}

// The CSV as the service takes it: every line whole with its line end,
// each followed by "$ENT$". FALSE when the file cannot be opened.
bool ReadReport(const char* path, std::string* report) {
  FILE* f = corvane::WinFopen(path, "rt");
  if (!f) return false;
  bool open = false;  // a line has begun and not yet ended
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    // A NUL would end the body early: the module reads it as a C string.
    if (c != '\0') *report += static_cast<char>(c);
    open = true;
    if (c == '\n') {
      *report += "$ENT$";
      open = false;
    }
  }
  if (open) *report += "$ENT$";
  std::fclose(f);
  return true;
}

}  // namespace

void SendInventoryReportMail(int mode, const InventoryTotals& totals) {
  CHub* dlg = g_pMainDlg;
  if (!dlg) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Every failure ends the send; only "Send Now" says so. line: null when
  // already logged.
  auto fail = [mode](const char* line) {
    if (line) WriteLog(line);
    if (mode == 2) HubMessageBox(3, 1, "Hardware Tracking mail sending failed");
  };

  char ini[sizeof dlg->m_szDataFolder + 32];
  std::snprintf(ini, sizeof ini, "%s\\PollingSet.ini", dlg->m_szDataFolder);
  std::string mail, cc;
  // The addresses go into the body as they are: one holding a field
  // separator would add or change fields.
  if (!ReadAddress(ini, "TrackMail", "-", &mail) || mail.size() < 6 || !IsUsableMailAddress(mail.c_str())) {
    fail("Invalid Mail Id");
    return;
  }
  if (!ReadAddress(ini, "TrackMailCC", "", &cc) || (!cc.empty() && !IsUsableMailAddress(cc.c_str()))) {
    fail("Invalid Mail Id");
    return;
  }

  CWebDataModule web(dlg);
  if (!web.Load()) {
    fail(nullptr);
    return;
  }

  char desktop[MAX_PATH] = {0};
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
  const std::string csv = std::string(desktop) + kReportFile;
  std::string report;
  if (!ReadReport(csv.c_str(), &report)) {
    fail("Hardware Inventory Report - All Groups.csv failed to open!");
    return;
  }
  EscapeServiceMarks(report);
  EscapePercentAndBlanks(report);

  const std::string corpId = ProductConfigString("CorporateID");
  if (corpId.empty() || !IsPlainFormValue(corpId.c_str())) {
    fail("Corp Id not available");
    return;
  }

  const std::string body = "CorpId=" + corpId + "&MailId=" + mail + "&ccId=" + cc +
                           "&TotalPCs=" + std::to_string(totals.rows) + "&TotalHDD=" + std::to_string(totals.disks) +
                           "&TotalLANCards=" + std::to_string(totals.cards) + "&Report=" + report;
  const std::string reply = web.Send(kMailPath, body);
  web.Free();

  if (StrStrIA(reply.c_str(), kSuccessReply)) {
    WriteLog("HW Inventory Report sent to mail");
    char sent[32];
    std::snprintf(sent, sizeof sent, "%02d/%02d/%04d %02d:%02d", now.wDay, now.wMonth, now.wYear, now.wHour,
                  now.wMinute);
    // The mail went: only the record of it is lost.
    if (!WritePrivateProfileStringA("TrackHW", "TrackMailSent", sent, ini)) WriteLog("TrackMailSent write failed");
    if (mode == 2) HubMessageBox(11, 1, "Hardware Tracking mail sent successfully");
  } else {
    if (mode == 2) HubMessageBox(3, 1, "Hardware Tracking mail sending failed");
    WriteLog("HW Inventory Report sending failed");
  }
  DeleteFileA(csv.c_str());
}
