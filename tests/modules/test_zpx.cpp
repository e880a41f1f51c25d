// The web-data module, loaded as the console loads it, against a loopback
// HTTP server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/http_server.h"

namespace {

using corvane::test::HttpServer;
using SendWebdataFn = void (*)(const char*, const char*, char*, char*);

class ZpxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dlopen(CORVANE_MODULE_DIR "/ZPX.DLL", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    send_ = reinterpret_cast<SendWebdataFn>(dlsym(module_, "SendWebdata"));
    ASSERT_NE(send_, nullptr);
  }
  void TearDown() override {
    // The timeout variable is cleared here so the 300 ms set by SlowServiceTimesOut cannot affect
    // later tests.
    unsetenv("CORVANE_WEB_TIMEOUT_MS");
    if (module_) dlclose(module_);
  }

  // Calls with an 8192-byte reply buffer followed by a guard that must stay
  // untouched; returns the reply text.
  std::string Send(const std::string& host, const char* path, std::string body) {
    // 8192 reply bytes followed by 64 guard bytes of 'G'; only the reply part is zeroed.
    std::vector<char> buf(8192 + 64, 'G');
    std::memset(buf.data(), 0, 8192);
    // body is taken by value because the export wants a non-const char*, so the caller's string
    // stays untouched.
    send_(host.c_str(), path, body.data(), buf.data());
    for (size_t i = 8192; i < buf.size(); ++i) EXPECT_EQ(buf[i], 'G') << "reply overran its buffer at " << i;
    EXPECT_NE(std::memchr(buf.data(), 0, 8192), nullptr) << "reply not NUL-terminated";
    // strnlen stops at 8192, so a reply without a terminator still gives a bounded string.
    return std::string(buf.data(), strnlen(buf.data(), 8192));
  }

  void* module_ = nullptr;
  SendWebdataFn send_ = nullptr;
};

TEST_F(ZpxTest, PostsBodyAsGivenAndReturnsAnswer) {
  HttpServer server;
  server.respond(200, "Ok#Data Uploaded");
  // The body is already percent-encoded; %2526 must reach the server unchanged, not encoded a
  // second time.
  std::string body = "txtLic=ABC%20123&txtUpdateServerReportData=a%2526b$ENTER$";
  EXPECT_EQ(Send(server.hostPort(), "Tessaro/UpdateServer.aspx", body), "Ok#Data Uploaded");
  ASSERT_TRUE(server.waitForRequests(1, 1000));
  auto req = server.requests().at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/Tessaro/UpdateServer.aspx");
  // Header names are looked up in lower case.
  EXPECT_EQ(req.headers["content-type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(req.body, body);  // no second encoding by the module
}

TEST_F(ZpxTest, JoinsHostAndPathWithOneSlash) {
  HttpServer server;
  server.respond(200, "x");
  struct Case {
    std::string host;
    const char* path;
    const char* target;
  } cases[] = {
      {server.hostPort(), "HardwareTracking/SendHWInventryReport.aspx", "/HardwareTracking/SendHWInventryReport.aspx"},
      {server.hostPort(), "/a/b.aspx", "/a/b.aspx"},
      {server.hostPort() + "/", "c.aspx", "/c.aspx"},
      {"http://" + server.hostPort(), "d.aspx", "/d.aspx"},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Send(c.host, c.path, "k=v"), "x") << c.host << " " << c.path;
    // n counts requests across all cases, so each wait expects one more request than the case
    // before.
    ASSERT_TRUE(server.waitForRequests(++n, 1000));
    EXPECT_EQ(server.requests().back().target, c.target) << c.host << " " << c.path;
  }
}

TEST_F(ZpxTest, LongAnswerIsCutToTheBuffer) {
  HttpServer server;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += static_cast<char>('a' + i % 26);
  server.respond(200, big);
  std::string reply = Send(server.hostPort(), "p", "k=v");
  // 8191 is the 8192-byte buffer less one byte for the terminating NUL.
  EXPECT_EQ(reply.size(), 8191u);
  EXPECT_EQ(reply, big.substr(0, 8191));
}

TEST_F(ZpxTest, HttpErrorIsReportedAsAnErrorWhateverItsPageSays) {
  HttpServer server;
  server.respond(500, "");
  // Any status other than 200 becomes "Error: HTTP <code>", whatever the page body says.
  EXPECT_EQ(Send(server.hostPort(), "p", "k=v"), "Error: HTTP 500");
  server.respond(404, "not here");
  EXPECT_EQ(Send(server.hostPort(), "p", "k=v"), "Error: HTTP 404");
  // An error page that happens to hold the success text is still no success.
  server.respond(500, "Ok#Data Uploaded");
  EXPECT_EQ(Send(server.hostPort(), "p", "k=v"), "Error: HTTP 500");
}

TEST_F(ZpxTest, RefusedConnectionLeavesErrorText) {
  // Nothing listens on this port, so the connection is refused.
  std::string host = "127.0.0.1:" + std::to_string(corvane::test::UnusedLoopbackPort());
  std::string reply = Send(host, "p", "k=v");
  EXPECT_EQ(reply.rfind("Error: ", 0), 0u) << reply;
  EXPECT_EQ(reply.find("Ok#Data Uploaded"), std::string::npos);
}

TEST_F(ZpxTest, SlowServiceTimesOut) {
  HttpServer server;
  server.respond(200, "Ok#Data Uploaded");
  // The server delays 3000 ms against a 300 ms timeout; finishing within 2000 ms shows that the
  // timeout, not the server, ended the call.
  server.delayMs(3000);
  setenv("CORVANE_WEB_TIMEOUT_MS", "300", 1);
  auto start = std::chrono::steady_clock::now();
  std::string reply = Send(server.hostPort(), "p", "k=v");
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply.rfind("Error: ", 0), 0u) << reply;
  EXPECT_LT(ms, 2000);
}

TEST_F(ZpxTest, EmptyHostOrNullArgumentsDoNotCrash) {
  // An empty host must give error text rather than a crash.
  EXPECT_EQ(Send("", "p", "k=v").rfind("Error: ", 0), 0u);
  HttpServer server;
  server.respond(200, "fine");
  // A null path is sent as "/" and a null body as an empty body, and a null reply buffer must be
  // accepted.
  send_(server.hostPort().c_str(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(server.waitForRequests(1, 1000));
  EXPECT_EQ(server.requests().at(0).target, "/");
  EXPECT_EQ(server.requests().at(0).body, "");
}

}  // namespace
