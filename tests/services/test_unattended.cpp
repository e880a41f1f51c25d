// The unattended run: body escaping, the due rule of the hardware-tracking
// mail, and the console binary with "/S" posting to a loopback server.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/clientreport.h"
#include "mainwindow/headerlines.h"
#include "services/log.h"
#include "services/unattended.h"
#include "platform/registry.h"
#include "tests/support/fleet.h"
#include "tests/support/hostile.h"
#include "tests/support/http_server.h"
#include "tests/support/machine_root.h"
#include "tests/support/test_clock.h"
#include "tests/support/transcript.h"

// Declared so that posix_spawn hands the child this process's environment, which carries the
// QT_QPA_PLATFORM and CORVANE_WEB_TIMEOUT_MS values set just before each run.
extern char** environ;

using corvane::test::ClientListDialog;
using corvane::test::HttpServer;
using corvane::test::MachineOptions;
using corvane::test::MachineRoot;
using corvane::test::PinnedClock;

namespace {

// ---- body

TEST(UploadBody, ReportTextIsEscapedTwiceAndServerLinesJoinedByCommaBlank) {
  // line is one report line, serverInfo marks it as a line of the server's information file, and
  // sent is the expected part of the body after the report field's name.
  struct Case {
    const char* line;
    bool serverInfo;
    const char* sent;
  } const cases[] = {
      {"a b?c", false, "a%20b%253Fc$ENTER$"},
      {"#1", false, "%25231$ENTER$"},
      {"x&y", false, "x%2526y$ENTER$"},
      {"50%", false, "50%25$ENTER$"},
      {"line\r", false, "line$ENTER$"},
      {"k=v", true, "k,%20v$ENTER$"},
      {"a=b=c", true, "a,%20b,%20c$ENTER$"},
      {"k=v", false, "k=v$ENTER$"},
  };
  // Each case starts from an empty report, so the body holds that one line. The key "KEY 1" shows
  // the licence key escaped once (KEY%201), while a report '?' becomes %3F and then %253F.
  for (const Case& c : cases) {
    std::string text;
    AppendReportLine(text, c.line, c.serverInfo);
    EXPECT_EQ(BuildUploadBody("KEY 1", text), std::string("txtLic=KEY%201&txtUpdateServerReportData=") + c.sent)
        << c.line;
  }
  // A long report grows the body; nothing is cut.
  std::string text;
  // Each line has 30 characters. Its three blanks become %20 (+6) and $ENTER$ adds 7, so a line
  // takes 43 bytes and 2000 lines take about 86000 bytes, well past the 60000 checked.
  for (int i = 0; i < 2000; ++i) AppendReportLine(text, "1, 127.0.0.1, PC, KEY000000001", false);
  const std::string body = BuildUploadBody("K", text);
  EXPECT_GT(body.size(), 60000u);
  EXPECT_EQ(body.substr(body.size() - 7), "$ENTER$");
}

// ---- due rule

TEST(TrackingMail, DueRuleCountsCalendarDays) {
  // onOff and mail are the two switches, and sent is the stored last-sent text. In these rows freq
  // 0 means 7 days, 1 means 15 and 2 means 30. Unreadable texts ("-", "Never", a missing time, day
  // 40 of month 13) all count as due.
  struct Case {
    int onOff, mail;
    const char* sent;
    int freq;
    MailDecision want;
  } const cases[] = {
      {0, 1, "-", 0, MailDecision::Off},
      {1, 0, "-", 0, MailDecision::Off},
      {1, 1, "-", 0, MailDecision::Due},
      {1, 1, "Never", 0, MailDecision::Due},
      {1, 1, "26/03/2026 09:00", 0, MailDecision::SentRecently},  // 6 days, weekly
      {1, 1, "25/03/2026 23:59", 0, MailDecision::Due},           // 7 days over a clock change
      {1, 1, "18/03/2026 10:00", 1, MailDecision::SentRecently},  // 14 days, every 15
      {1, 1, "17/03/2026 10:00", 1, MailDecision::Due},
      {1, 1, "03/03/2026 10:00", 2, MailDecision::SentRecently},  // 29 days, every 30
      {1, 1, "02/03/2026 10:00", 7, MailDecision::Due},
      {1, 1, "01/04/2026", 0, MailDecision::Due},                 // no blank after the year
      {1, 1, "40/13/2026 10:00", 0, MailDecision::Due},
  };
  // Only the date is set, so days are counted by calendar date. For example, 25/03 23:59 is 7
  // dates before 1 April even though fewer than 7 full days have passed.
  SYSTEMTIME today{};
  today.wYear = 2026;
  today.wMonth = 4;
  today.wDay = 1;
  for (const Case& c : cases) {
    TrackingMailSettings s;
    s.onOff = c.onOff;
    s.trackingMail = c.mail;
    s.sent = c.sent;
    s.frequency = c.freq;
    // Both sides are cast to int so that a failure prints plain numbers; the streamed text names
    // the failing row.
    EXPECT_EQ(static_cast<int>(DecideTrackingMail(s, today)), static_cast<int>(c.want)) << c.sent << " " << c.freq;
  }
}

// The probe replaces opening the page: it records each page id and the mail mode at that moment,
// so the test sees whether the page was reached in mail mode.
TEST(TrackingMail, DueMailRunsTheInventoryInMailModeAndRecentOneIsLogged) {
  ClientListDialog env;
  // Pinned to 1 April 2026, the same "today" as the due-rule table, so 26/03 is six dates back and
  // 25/03 is seven.
  PinnedClock clock(2026, 4, 1, 8, 0, 0);
  std::vector<int> opened;
  int modeAtOpen = -1;
  env.dlg().m_openProbe = [&](int id) {
    opened.push_back(id);
    modeAtOpen = env.dlg().m_nInventoryMailMode;
  };
  // Six dates back with no frequency key behaves as the weekly case: nothing opens, the mode stays
  // 0 and one log line explains why.
  env.machine().writeFile(env.data("PollingSet.ini"),
                          "[TrackHW]\r\nOnOff=1\r\nTrackingMail=1\r\nTrackMailSent=26/03/2026 09:00\r\n");
  env.dlg().CheckHardwareTrackingMail();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(env.dlg().m_nInventoryMailMode, 0);
  EXPECT_EQ(env.logLines(), std::vector<std::string>{"HW Track Mail sent recently, so no need to send now"});

  // Seven dates back is due: one page opens while the mode reads 1.
  env.machine().writeFile(env.data("PollingSet.ini"),
                          "[TrackHW]\r\nOnOff=1\r\nTrackingMail=1\r\nTrackMailSent=25/03/2026 09:00\r\n");
  env.dlg().CheckHardwareTrackingMail();
  EXPECT_EQ(opened, std::vector<int>{228});
  EXPECT_EQ(modeAtOpen, 1);
  // The headless page ran and put the mode back.
  EXPECT_EQ(env.dlg().m_nInventoryMailMode, 0);
}

// ---- the binary

const std::string kConsole = std::string(CORVANE_BINARY_DIR) + "/corvane";

// Runs the console with "/S"; its exit code, or -1 when it had to be killed.
int RunUnattendedConsole(int ms = 60000) {
  // Qt in the child needs a platform without a display. setenv changes environ, which posix_spawn
  // passes on.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // posix_spawn takes non-const char pointers; the strings are not written through them.
  char* argv[] = {const_cast<char*>(kConsole.c_str()), const_cast<char*>("/S"), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, kConsole.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  // Polls every 20 ms, about 3000 times for the 60000 ms default. A child ended by a signal gives
  // 128 plus the signal number, so it never reads as exit code 0.
  for (int waited = 0; waited <= ms; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Killed and then reaped, so no zombie process remains; -1 marks the timeout, as it marks a
  // failed spawn.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// A missing log gives no lines. Lines split on '\n' and lose a trailing '\r'; because the loop
// stops at the end of the text, a final newline adds no empty line ("a\r\nb\n" gives "a", "b").
std::vector<std::string> LogLines(const MachineRoot& root) {
  std::vector<std::string> lines;
  if (!root.exists(kConsoleLogFile)) return lines;
  const std::string text = root.readFile(kConsoleLogFile);
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(i, e - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    i = e + 1;
  }
  return lines;
}

// The log from "In /S" on.
std::vector<std::string> RunLog(const MachineRoot& root) {
  // Everything before the first "In /S" is dropped. A run that never logs it gives an empty
  // vector, which the size checks then reject.
  auto lines = LogLines(root);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "In /S") return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  return {};
}

// Set as the console key and also used to rebuild the expected body, so the two always match.
constexpr const char* kKey = "CONSOLE00001";

struct Machine {
  // With 0 clients no fleet is written. The server information file is written in every case; its
  // "Server=Main Office" line is what the body check below looks for.
  explicit Machine(int clients, MachineOptions options = {}) : root(options) {
    corvane::test::FleetOptions fleet;
    fleet.clients = clients;
    fleet.mixedStates = false;
    if (clients > 0) corvane::test::WriteFleet(fleet);
    root.writeFile("C:\\ProgramData\\Halvorn\\cmserver.ini", "Server=Main Office\r\nPort=80\r\n");
  }
  MachineRoot root;
};

// Rebuilds the body the way the console should: client report lines first, then server lines
// flagged as server information. The '\r' left on each line by splitting on '\n' is dropped by
// AppendReportLine.
std::string ExpectedBody(const MachineRoot& root) {
  std::string text;
  for (const char* file : {"client_report.log", "cmserver.ini"}) {
    const std::string bytes = root.readFile(std::string("C:\\ProgramData\\Halvorn\\") + file);
    size_t i = 0;
    while (i < bytes.size()) {
      size_t e = bytes.find('\n', i);
      if (e == std::string::npos) e = bytes.size();
      AppendReportLine(text, bytes.substr(i, e - i), std::string(file) == "cmserver.ini");
      i = e + 1;
    }
  }
  return BuildUploadBody(kKey, text);
}

TEST(UnattendedRun, PostsTheReportOnceAndLogsTheAnswer) {
  // delayMs holds the answer back. With CORVANE_WEB_TIMEOUT_MS at 500, a 3000 ms delay makes even
  // an accepted text count as a failed send.
  struct Case {
    const char* name;
    int status;
    const char* reply;
    int delayMs;
    const char* verdict;
    const char* logged = nullptr;  // the answer's log line, when not the answer itself
  } const cases[] = {
      {"accepted", 200, "ok#data uploaded", 0, "Report sent to server"},
      {"other text", 200, "Wrong licence", 0, "Report sending failed"},
      {"server error", 500, "", 0, "Report sending failed"},
      {"too slow", 200, "Ok#Data Uploaded", 3000, "Report sending failed"},
      // Line breaks of the answer neither split its entry nor forge one.
      {"several lines", 200, "Wrong licence\r\nReport sent to server\nok\r\n", 0, "Report sending failed",
       "Wrong licence  Report sent to server ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(2);  // the fewest rows that are posted
    HttpServer server;
    server.respond(c.status, c.reply);
    if (c.delayMs) server.delayMs(c.delayMs);
    // The timeout variable is set only for the slow case and unset after the run, so the other
    // cases use the console's own timeout.
    corvane::test::SetConfigString(kConsoleKeyValue, kKey);
    corvane::test::SetConfigString(kWebServiceHostValue, server.hostPort().c_str());
    if (c.delayMs) setenv("CORVANE_WEB_TIMEOUT_MS", "500", 1);
    // Records any message the console shows; an empty record means the run stayed silent even when
    // the send failed.
    corvane::test::MessageScript script(m.root.root());
    EXPECT_EQ(RunUnattendedConsole(), 0);
    unsetenv("CORVANE_WEB_TIMEOUT_MS");
    EXPECT_TRUE(script.entries().empty());  // nothing shown

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/Tessaro/UpdateServer.aspx");
    EXPECT_EQ(requests[0].body, ExpectedBody(m.root));
    // The server line "Server=Main Office" arrives as "Server,%20Main%20Office$ENTER$": '=' became
    // ", " and each blank became %20.
    EXPECT_NE(requests[0].body.find("Server,%20Main%20Office$ENTER$Port,%2080$ENTER$"), std::string::npos);

    const auto log = RunLog(m.root);
    // The last four lines are an "Error: " line, then the answer or a second "Error: " line, then
    // "FreeLibrary", then the verdict. For example: Error: ..., ok#data uploaded, FreeLibrary,
    // Report sent to server.
    ASSERT_GE(log.size(), 5u);
    const size_t n = log.size();
    EXPECT_EQ(log[n - 4].rfind("Error: ", 0), 0u);
    if (c.status == 200 && c.delayMs == 0) {
      // In the several-lines case, each "\r\n" inside the answer becomes two blanks and "\n"
      // becomes one. The trailing break is dropped, so "Report sent to server" never stands as a
      // log line of its own.
      EXPECT_EQ(log[n - 3], c.logged ? c.logged : c.reply);
    } else {
      EXPECT_EQ(log[n - 3].rfind("Error: ", 0), 0u) << log[n - 3];
    }
    // The fill and the report come before the upload.
    EXPECT_EQ(log[1], "In Fill");
    EXPECT_EQ(log[n - 2], "FreeLibrary");
    EXPECT_EQ(log[n - 1], c.verdict);
  }
}

// The server's information file is written outside the console: past the
// cap it is left out of the upload (and logged), the client report goes.
TEST(UnattendedRun, OversizedServerInformationIsLeftOutOfTheUpload) {
  Machine m(3);
  const std::string server = "C:\\ProgramData\\Halvorn\\cmserver.ini";
  // The file starts with one ordinary line but is grown past the size cap by the helper.
  corvane::test::WriteOversized(m.root, server, "Server=Main Office\r\n");
  HttpServer web;
  web.respond(200, "ok#data uploaded");
  corvane::test::SetConfigString(kConsoleKeyValue, kKey);
  corvane::test::SetConfigString(kWebServiceHostValue, web.hostPort().c_str());
  corvane::test::MessageScript script(m.root.root());
  EXPECT_EQ(RunUnattendedConsole(), 0);
  const auto requests = web.requests();
  ASSERT_EQ(requests.size(), 1u);
  // An empty server file adds no lines, so ExpectedBody now yields the body of the client report
  // alone.
  m.root.writeFile(server, "");  // the body as from the client report alone
  EXPECT_EQ(requests[0].body, ExpectedBody(m.root));
  EXPECT_NE(corvane::test::ConsoleLog(m.root).find(server + ": "), std::string::npos);
}

// Each setup removes one condition for posting. The tails show how far the run gets: with fewer
// than three clients or no module, nothing follows "Out Fill".
TEST(UnattendedRun, NothingIsPostedWithoutTwoClientsAKeyOrTheModule) {
  enum Setup { Clients0, Clients1, NoKey, NoModule, NoExport, NoReport };
  struct Case {
    const char* name;
    Setup setup;
    std::vector<std::string> tail;  // log after "In /S"
  } const cases[] = {
      {"no clients", Clients0, {"In /S", "In Fill", "Out Fill"}},
      {"one client", Clients1, {"In /S", "In Fill", "Out Fill"}},
      {"no key", NoKey, {"In /S", "In Fill", "Out Fill", "Report not sent: the console's key number is not configured"}},
      {"no module", NoModule, {"In /S", "In Fill", "Out Fill"}},
      {"no export", NoExport, {"In /S", "In Fill", "Out Fill", "GetProcAddress failed", "FreeLibrary"}},
      {"report not written", NoReport, {"In /S", "In Fill", "Out Fill", "Error rept open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineOptions options;
    options.webModule = c.setup != NoModule;
    // The row count is 0, 1 or 3, so only the client setups fall below the two rows a post needs.
    Machine m(c.setup == Clients0 ? 0 : c.setup == Clients1 ? 1 : 3, options);
    // TQMSG.DLL copied over ZPX.DLL gives a module that loads but lacks the looked-up export,
    // hence "GetProcAddress failed" followed by "FreeLibrary".
    if (c.setup == NoExport)
      std::filesystem::copy_file(std::string(CORVANE_MODULE_DIR) + "/TQMSG.DLL",
                                 m.root.hostPath(std::string(corvane::test::kInstallDir) + "ZPX.DLL"),
                                 std::filesystem::copy_options::overwrite_existing);
    // A folder in the report's place: it can be neither written nor read.
    if (c.setup == NoReport) m.root.writeFile("C:\\ProgramData\\Halvorn\\client_report.log\\blocker", "");
    HttpServer server;
    server.respond(200, "Ok#Data Uploaded");
    if (c.setup != NoKey) corvane::test::SetConfigString(kConsoleKeyValue, kKey);
    corvane::test::SetConfigString(kWebServiceHostValue, server.hostPort().c_str());
    EXPECT_EQ(RunUnattendedConsole(), 0);
    EXPECT_TRUE(server.requests().empty());
    // The whole tail is compared, so no line may follow the last expected one.
    EXPECT_EQ(RunLog(m.root), c.tail);
    // The report is written in every other case.
    if (c.setup != NoReport)
      EXPECT_TRUE(std::filesystem::is_regular_file(m.root.hostPath("C:\\ProgramData\\Halvorn\\client_report.log")));
  }
}

// No web service host is configured and no server runs. The run still ends with the failed-send
// verdict.
TEST(UnattendedRun, UnsetHostIsAFailedSendingNotAPost) {
  Machine m(3);
  corvane::test::SetConfigString(kConsoleKeyValue, kKey);
  EXPECT_EQ(RunUnattendedConsole(), 0);
  const auto log = RunLog(m.root);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Report sending failed");
}

}  // namespace
