// The inventory report mail against a loopback web service: the body the
// service gets, its answers, and every way the send stops early.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/log.h"
#include "services/unattended.h"
#include "platform/profile.h"
#include "reports/invmail.h"
#include "tests/services/push_hub.h"
#include "tests/support/http_server.h"
#include "tests/support/test_clock.h"

using corvane::test::HttpServer;
using corvane::test::MessageEntry;
using corvane::test::PinnedClock;
using corvane::test::PushHub;

namespace {

// kCsv and kExportedCsv differ only in the case of the extension. MailRun writes kExportedCsv, yet
// the tests find it through kCsv, so the test file root matches names case-insensitively.
constexpr const char* kCsv = "C:\\Users\\Public\\Desktop\\Hardware Inventory Report - All Groups.csv";
// The name the inventory export gives it.
constexpr const char* kExportedCsv = "C:\\Users\\Public\\Desktop\\Hardware Inventory Report - All Groups.CSV";
// PollingSet.ini holds the TrackHW addresses and the TrackMailSent stamp that a successful send
// writes.
constexpr const char* kPolling = "C:\\ProgramData\\Halvorn\\PollingSet.ini";
// The success test shows the reply is also accepted in lower case inside surrounding markup.
constexpr const char* kOkReply = "_HVAV_OK_#Sending Email Successfully!";
constexpr const char* kSentBox = "Hardware Tracking mail sent successfully";
constexpr const char* kFailedBox = "Hardware Tracking mail sending failed";

// A main window with its folders and messaging module, a loopback service
// as the web service host, a corporate ID, tracking addresses and the CSV.
struct MailRun : PushHub {
  HttpServer server;

  explicit MailRun(const std::string& mail = "it@corp.test", const std::string& cc = "",
                   const std::string& csv = "Sr.,PC Name\r\n1,PC 1\r\n") {
    // The loopback server's host:port becomes the web service host, so every send goes to this
    // server.
    corvane::test::SetConfigString(kWebServiceHostValue, server.hostPort().c_str());
    corvane::test::SetConfigString("CorporateID", "CORP-7");
    root.writeFile(kPolling, "[TrackHW]\r\nTrackMail=" + mail + "\r\nTrackMailCC=" + cc + "\r\n");
    root.writeFile(kExportedCsv, csv);
    // Each run answers 200 with the accepted reply unless a test overrides it.
    server.respond(200, kOkReply);
  }
  // The totals are sent as TotalPCs, TotalHDD and TotalLANCards, in that order.
  void send(int mode, InventoryTotals totals = {2, 3, 4}) { SendInventoryReportMail(mode, totals); }
  std::string body() const {
    const auto r = server.requests();
    // For anything other than one request, the body is replaced by a marker with the count, so a
    // failure shows how many requests arrived.
    return r.size() == 1 ? r[0].body : std::string("<") + std::to_string(r.size()) + " requests>";
  }
  std::vector<std::string> logLines() const { return root.readLines(kConsoleLogFile); }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const MessageEntry& e : script.entries())
      out.push_back(std::to_string(e.kind) + "," + std::to_string(e.buttons) + " " + e.text);
    return out;
  }
  std::string sentStamp() const {
    char v[64];
    // "-" is the default, so it means no stamp was written.
    GetPrivateProfileStringA("TrackHW", "TrackMailSent", "-", v, sizeof v, kPolling);
    return v;
  }
};

TEST(InventoryMail, PostsTheExactBodyToTheMailPath) {
  MailRun run("it@corp.test", "boss@corp.test");
  run.send(1, {2, 3, 4});
  const auto requests = run.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/HardwareTracking/SendHWInventryReport.aspx");
  // Lines as the text-mode read gives them: the line end kept, "$ENT$" after.
  EXPECT_EQ(requests[0].body,
            "CorpId=CORP-7&MailId=it@corp.test&ccId=boss@corp.test&TotalPCs=2&TotalHDD=3&TotalLANCards=4"
            "&Report=Sr.,PC%20Name\n$ENT$1,PC%201\n$ENT$");
}

TEST(InventoryMail, ReportEscapesTwiceAndKeepsLongLinesWhole) {
  struct Case {
    const char* line;
    const char* sent;
  } const cases[] = {
      {"50%", "50%25"},   {"a b", "a%20b"},         {"x&y", "x%2526y"}, {"#1", "%25231"},
      {"why?", "why%253F"}, {"k=v,PC-1", "k=v,PC-1"}, {"?#&% ", "%253F%2523%2526%25%20"},
  };
  std::string csv, want;
  for (const Case& c : cases) {
    csv += std::string(c.line) + "\r\n";
    want += std::string(c.sent) + "\n$ENT$";
  }
  // Longer than the 2047 characters a fixed line buffer would cut it at.
  const std::string longLine(5000, 'L');
  csv += longLine + "\r\nlast line without end";
  // A last line without a line end gets no "\n" but still ends with "$ENT$".
  want += longLine + "\n$ENT$last%20line%20without%20end$ENT$";

  MailRun run("it@corp.test", "", csv);
  run.send(1);
  const std::string body = run.body();
  const size_t at = body.find("&Report=");
  ASSERT_NE(at, std::string::npos) << body;
  EXPECT_EQ(body.substr(at + 8), want);
}

TEST(InventoryMail, SuccessStampsTheStartTimeAndDeletesTheCsv) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // Six characters with "@" and "." is the shortest address taken.
    MailRun run("a@b.cd");
    // The accepted text is matched case-insensitively inside other markup.
    run.server.respond(200, "<p>_hvav_ok_#sending email successfully!</p>");
    // The service delays its reply by 400 ms, so the clock advance happens while the send is still
    // waiting.
    run.server.delayMs(400);
    PinnedClock clock(2026, 4, 1, 9, 5, 30);
    // The clock moves on while the service takes its time: the stamp is
    // still the time the send began.
    std::thread mover([&] {
      // Once the request arrives (waiting up to 10 s), the clock moves on ten minutes. The stamp
      // must still read 09:05.
      if (run.server.waitForRequests(1, 10000)) clock.advance(10 * 60 * 1000);
    });
    run.send(mode);
    mover.join();
    EXPECT_EQ(run.server.requests().size(), 1u);
    EXPECT_EQ(run.sentStamp(), "01/04/2026 09:05");
    EXPECT_FALSE(run.root.exists(kCsv));
    // The module is freed after a send, which logs "FreeLibrary" and leaves m_pfnSendWebdata null.
    EXPECT_EQ(run.logLines(), (std::vector<std::string>{"FreeLibrary", "HW Inventory Report sent to mail"}));
    // Only mode 2 shows a message box; mode 1 stays silent.
    EXPECT_EQ(run.boxes(), mode == 2 ? std::vector<std::string>{std::string("11,1 ") + kSentBox}
                                     : std::vector<std::string>{});
    EXPECT_EQ(run.dlg.m_pfnSendWebdata, nullptr);
  }
}

TEST(InventoryMail, UnacceptedAnswerIsAFailureAndStillDeletesTheCsv) {
  struct Case {
    const char* name;
    int status;
    const char* reply;
    int delayMs;
  } const cases[] = {
      {"other text", 200, "_HVAV_ERR_#Mail server down", 0},
      {"half the text", 200, "_HVAV_OK_#", 0},
      {"server error", 500, "", 0},
      {"too slow", 200, kOkReply, 2000},
  };
  for (const Case& c : cases) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      MailRun run;
      run.server.respond(c.status, c.reply);
      if (c.delayMs) {
        run.server.delayMs(c.delayMs);
        // A 300 ms timeout against a 2000 ms delay makes the send give up.
        setenv("CORVANE_WEB_TIMEOUT_MS", "300", 1);
      }
      run.send(mode);
      // The variable is cleared after each send so later cases use the default timeout.
      unsetenv("CORVANE_WEB_TIMEOUT_MS");
      EXPECT_EQ(run.server.requests().size(), 1u);
      EXPECT_EQ(run.sentStamp(), "-");
      EXPECT_FALSE(run.root.exists(kCsv));
      // A rejected, partial, 500 or late answer counts as a failure and writes no stamp, but the
      // CSV is still deleted.
      EXPECT_EQ(run.logLines(), (std::vector<std::string>{"FreeLibrary", "HW Inventory Report sending failed"}));
      EXPECT_EQ(run.boxes(), mode == 2 ? std::vector<std::string>{std::string("3,1 ") + kFailedBox}
                                       : std::vector<std::string>{});
    }
  }
}

TEST(InventoryMail, EarlyFailuresSendNothingAndLeaveTheCsv) {
  enum Setup { None, NoModule, NoExport, NoCsv, CorpId };
  struct Case {
    const char* name;
    std::string mail, cc;
    Setup setup;
    const char* corpId;
    std::vector<std::string> log;
  } const cases[] = {
      {"five characters", "a@b.c", "", None, nullptr, {"Invalid Mail Id"}},
      {"no address", "", "", None, nullptr, {"Invalid Mail Id"}},
      {"no at sign", "it.corp.test", "", None, nullptr, {"Invalid Mail Id"}},
      {"no dot", "it@corptest", "", None, nullptr, {"Invalid Mail Id"}},
      {"field added", "it@corp.test&ccId=x@y.z", "", None, nullptr, {"Invalid Mail Id"}},
      {"query mark", "it@corp.test?a", "", None, nullptr, {"Invalid Mail Id"}},
      {"hash", "it#1@corp.test", "", None, nullptr, {"Invalid Mail Id"}},
      {"per cent", "it%40@corp.test", "", None, nullptr, {"Invalid Mail Id"}},
      {"blank", "it @corp.test", "", None, nullptr, {"Invalid Mail Id"}},
      {"longer than 63", std::string(60, 'a') + "@b.cd", "", None, nullptr, {"Invalid Mail Id"}},
      {"copy with a field", "it@corp.test", "x@y.z&TotalPCs=9", None, nullptr, {"Invalid Mail Id"}},
      {"copy not an address", "it@corp.test", "nobody", None, nullptr, {"Invalid Mail Id"}},
      {"no module", "it@corp.test", "", NoModule, nullptr, {"LoadLibrary failed"}},
      {"module without export", "it@corp.test", "", NoExport, nullptr, {"GetProcAddress failed", "FreeLibrary"}},
      {"no csv", "it@corp.test", "", NoCsv, nullptr, {"Hardware Inventory Report - All Groups.csv failed to open!"}},
      {"no corporate id", "it@corp.test", "", CorpId, nullptr, {"Corp Id not available"}},
      {"empty corporate id", "it@corp.test", "", CorpId, "", {"Corp Id not available"}},
      {"corporate id with a field", "it@corp.test", "", CorpId, "C1&MailId=x@y.z", {"Corp Id not available"}},
      {"corporate id with a blank", "it@corp.test", "", CorpId, "C 1", {"Corp Id not available"}},
  };
  for (const Case& c : cases) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      MailRun run(c.mail, c.cc);
      // hostPath gives the real file behind the test root's path, so the module can be removed or
      // replaced on disk.
      const std::string zpx = run.root.hostPath(std::string(corvane::test::kInstallDir) + "ZPX.DLL");
      if (c.setup == NoModule) std::filesystem::remove(zpx);
      // Copying TQMSG.DLL over ZPX.DLL gives a module that loads but lacks the expected export.
      if (c.setup == NoExport)
        std::filesystem::copy_file(std::string(CORVANE_MODULE_DIR) + "/TQMSG.DLL", zpx,
                                   std::filesystem::copy_options::overwrite_existing);
      if (c.setup == NoCsv) std::filesystem::remove(run.root.hostPath(kCsv));
      if (c.setup == CorpId) corvane::test::SetConfigString("CorporateID", c.corpId);
      run.send(mode);
      EXPECT_TRUE(run.server.requests().empty());
      EXPECT_EQ(run.logLines(), c.log);
      // The CSV stays for every early failure except the case that removes it.
      EXPECT_EQ(run.root.exists(kCsv), c.setup != NoCsv);
      EXPECT_EQ(run.sentStamp(), "-");
      EXPECT_EQ(run.boxes(), mode == 2 ? std::vector<std::string>{std::string("3,1 ") + kFailedBox}
                                       : std::vector<std::string>{});
      EXPECT_EQ(run.dlg.m_pfnSendWebdata, nullptr);
    }
  }
}

}  // namespace
