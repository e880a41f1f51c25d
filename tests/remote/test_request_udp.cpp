// One request to the marked PC: what lands in its settings file and the
// stamp file, the notice, how long each kind polls, and the refusals.
#include <gtest/gtest.h>

#include "services/settingspush.h"
#include "remote/request.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/fake_agent.h"

using namespace corvane::test;

namespace {

// Drives ClientFileRequest against the PC that SetUp takes from the marked row through
// TakeMarkedPc. Each call writes a [data] key into the PC's settings file, updates the stamp ini
// and sends one "GSUI" datagram to the PC's address. Kinds that expect an answer file then poll
// for it through CountingWaiter, which records each pause and can run onWait at the n-th one. The
// tests pin which outcome each path gives: Sent, Answered, TimedOut, Stopped or Refused.
constexpr const char* kKey = "KEYREMOTE001";
constexpr const char* kIp = "127.0.4.1";

class Request : public ::testing::Test {
 protected:
  FakeAgent agent;
  RemoteHub hub;
  CountingWaiter waiter;
  CRemotePc pc;

  void SetUp() override {
    hub.markRow(kKey, kIp);
    ASSERT_TRUE(TakeMarkedPc(&pc));
  }
  // Waits up to 3 s for the expected count, then 300 ms more for one extra, so a further datagram
  // would show in the returned list.
  std::vector<std::string> Texts(size_t expected) {
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    return agent.texts();
  }
};

TEST_F(Request, EachKindWritesItsKeyAndPollsItsTime) {
  // Polls times interval is the total wait: Dir 150 × 100 ms, DirProp 600 × 100 ms, FileProp 150 ×
  // 200 ms and ProcessProp 30 × 100 ms. ProcessProp writes the FileProp key and shares the .fpr
  // answer. The two process kinds await nothing.
  const struct {
    RemoteRequest kind;
    const char* key;
    const char* value;
    const char* answer;  // relative to the data folder; nullptr: none awaited
    int polls;
    DWORD interval;
    bool deletesOld;
  } cases[] = {
      {RemoteRequest::Dir, "Dir", "C:\\Windows", "TQDIR\\KEYREMOTE001.dir", 150, 100, true},
      {RemoteRequest::DirProp, "DirProp", "C:\\Windows", "TQDIR\\KEYREMOTE001.dpr", 600, 100, true},
      {RemoteRequest::FileProp, "FileProp", "C:\\a.txt", "TQDIR\\KEYREMOTE001.fpr", 150, 200, true},
      {RemoteRequest::ProcessProp, "FileProp", "C:\\b.exe", "TQDIR\\KEYREMOTE001.fpr", 30, 100, true},
      {RemoteRequest::FetchLog, "FetchLog", "1$x.log", "FETCHED_LOG\\KEYREMOTE001_1$x.log", 40, 100, false},
      {RemoteRequest::ProcessList, "process", "LIST$$-1L", nullptr, 0, 0, false},
      {RemoteRequest::ProcessKill, "process", "KILL$42$-1L", nullptr, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + std::string(" ") + c.value);
    agent.clear();
    waiter.waits.clear();
    std::string answer = c.answer ? DataFile(c.answer) : std::string();
    // An "old" answer is planted first, so the test can tell whether the request deletes it before
    // polling.
    if (c.answer) hub.root.writeFile(answer, "old");
    // An old process list is never deleted by the request.
    hub.root.writeFile(DataFile("TQNEWREPORTS\\KEYREMOTE001.prl"), "old");
    // Only FetchLog gets the answer path as its destination; the other kinds pass nullptr.
    RequestOutcome got = ClientFileRequest(pc, c.kind, c.value, c.kind == RemoteRequest::FetchLog ? answer.c_str() : nullptr);
    // Process orders return Sent at once and leave the old .prl in place.
    if (c.polls == 0) {
      EXPECT_EQ(got, RequestOutcome::Sent);
      EXPECT_TRUE(hub.root.exists(DataFile("TQNEWREPORTS\\KEYREMOTE001.prl")));
    } else if (c.deletesOld) {
      // The old answer is deleted and nothing new is written, so every poll runs and the result is
      // TimedOut.
      EXPECT_EQ(got, RequestOutcome::TimedOut);
      EXPECT_FALSE(hub.root.exists(answer));
    } else {
      // The fetched file of an earlier request counts at the first poll.
      EXPECT_EQ(got, RequestOutcome::Answered);
    }
    // FetchLog keeps the old file and ends after one pause, so its 40 polls of 100 ms come down to
    // a single 100 ms wait.
    const int polls = c.deletesOld || c.polls == 0 ? c.polls : 1;
    EXPECT_EQ(waiter.waits, std::vector<DWORD>(polls, c.interval));
    EXPECT_EQ(ProfileValue("data", c.key, PushHub::settingsFile(kKey)), c.value);
    EXPECT_EQ(Texts(1), std::vector<std::string>{"GSUI"});
    EXPECT_EQ(agent.datagrams()[0].to, kIp);
  }
  // No console copy, and the stamp file holds the key with the settings
  // file's stamp.
  EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(kKey)));
  // LastSettingTime is 19 characters long, and the stamp ini holds the same text under the PC's
  // key.
  std::string stamp = ProfileValue("data", "LastSettingTime", PushHub::settingsFile(kKey));
  EXPECT_EQ(stamp.size(), 19u) << stamp;
  EXPECT_EQ(ProfileValue("downloaded-files", kKey, PushHub::stampIni()), stamp);
}

// A missing file gives LOCAL=1. "0" and the non-numeric "x" both give 2, "1" stays 1, and "5"
// gives 0.
TEST_F(Request, LocalFollowsTheSettingsFile) {
  const struct {
    const char* before;  // nullptr: no settings file
    const char* local;
  } cases[] = {{nullptr, "1"}, {"0", "2"}, {"1", "1"}, {"5", "0"}, {"x", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "missing");
    const std::string file = PushHub::settingsFile(kKey);
    if (c.before) hub.root.writeFile(file, std::string("[data]\r\nLOCAL=") + c.before + "\r\n");
    else std::remove(hub.root.hostPath(file).c_str());
    ClientFileRequest(pc, RemoteRequest::ProcessList, "LIST$$-1L");
    EXPECT_EQ(ProfileValue("data", "LOCAL", file), c.local);
  }
}

TEST_F(Request, TheAnswerEndsThePoll) {
  const std::string answer = DataFile("TQDIR\\KEYREMOTE001.dir");
  // onWait gets the count of pauses so far. Writing the answer at the seventh pause ends the poll
  // there with Answered, and the fresh file is kept.
  waiter.onWait = [&](int n) {
    if (n == 7) hub.root.writeFile(answer, "fresh");
  };
  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::Dir, "C:\\"), RequestOutcome::Answered);
  EXPECT_EQ(waiter.waits.size(), 7u);
  EXPECT_EQ(hub.read(answer), "fresh");
}

TEST_F(Request, AStopEndsThePoll) {
  CRemoteStop stop;
  waiter.onWait = [&](int n) {
    // Stopping at the third pause ends the poll with Stopped after exactly three pauses.
    if (n == 3) stop.Stop();
  };
  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::Dir, "C:\\", nullptr, &stop), RequestOutcome::Stopped);
  EXPECT_EQ(waiter.waits.size(), 3u);
}

TEST_F(Request, AnUnwritableShareSendsNothingAndLooksOnce) {
  // A folder where the settings file should be: every write fails.
  hub.root.writeFile(PushHub::settingsFile(kKey) + "\\x", "");
  hub.root.writeFile(DataFile("FETCHED_LOG\\KEYREMOTE001_1$a.log"), "earlier");
  // Dir returns TimedOut without a single pause. FetchLog still finds the earlier fetched file and
  // returns Answered, and a process order returns Refused.
  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::Dir, "C:\\"), RequestOutcome::TimedOut);
  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::FetchLog, "1$a.log",
                              DataFile("FETCHED_LOG\\KEYREMOTE001_1$a.log").c_str()),
            RequestOutcome::Answered);
  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::ProcessKill, "KILL$1$-1L"), RequestOutcome::Refused);
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_TRUE(Texts(0).empty());
  // "<missing>" is how ProfileValue reads an absent entry here, so no stamp was written.
  EXPECT_EQ(ProfileValue("downloaded-files", kKey, PushHub::stampIni()), "<missing>");
  EXPECT_NE(hub.log().find("Failed to write settings to :"), std::string::npos);
}

TEST_F(Request, ThePcIsTheMarkedRowWithAUsableKey) {
  CRemotePc other;
  hub.dlg.m_lstClients.SetSelectionMark(-1);
  EXPECT_FALSE(TakeMarkedPc(&other));
  EXPECT_NE(hub.log().find("Remote request: no PC marked"), std::string::npos);
  // Each key is refused: empty, one with a backslash, one character too long, and a relative path;
  // kKey itself has twelve characters.
  for (const char* bad : {"", "KEY\\REMOTE01", "KEYREMOTE0012", "../../../etc"}) {
    SCOPED_TRACE(bad);
    hub.dlg.m_lstClients.SetItemText(0, 3, bad);
    hub.dlg.m_lstClients.SetSelectionMark(0);
    EXPECT_FALSE(TakeMarkedPc(&other));
  }
  hub.dlg.m_lstClients.SetItemText(0, 3, kKey);
  ASSERT_TRUE(TakeMarkedPc(&other));
  EXPECT_STREQ(other.keyNo, kKey);
  EXPECT_STREQ(other.ip, kIp);
  EXPECT_STREQ(other.host, "PC-ONE");
  EXPECT_STREQ(other.os, "Windows 10");
}

}  // namespace

namespace {

// In these cases, pending entries ending in "$-1L" are dropped and the new order is appended last.
// The others, such as "KILL$notepad.exe$17L", BLOCK and UNBLOCK, stay in their order.
TEST_F(Request, ProcessOrdersKeepPendingCommandsAndReplaceTheirOwn) {
  const struct {
    const char* before;  // "process" in the settings file; nullptr: none
    const char* value;
    const char* after;
  } cases[] = {
      {nullptr, "LIST$$-1L", "LIST$$-1L"},
      {"LIST$$-1L", "KILL$42$-1L", "KILL$42$-1L"},
      {"KILL$notepad.exe$17L", "LIST$$-1L", "KILL$notepad.exe$17L,LIST$$-1L"},
      {"BLOCK$a.exe$3L,LIST$$-1L,KILL$7$-1L,UNBLOCK$b.exe$4L", "KILL$9$-1L", "BLOCK$a.exe$3L,UNBLOCK$b.exe$4L,KILL$9$-1L"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string file = PushHub::settingsFile(kKey);
    if (c.before) hub.root.writeFile(file, std::string("[data]\r\nProcess=") + c.before + "\r\n");
    else std::remove(hub.root.hostPath(file).c_str());
    // The value's first letter picks the kind: 'L' gives ProcessList, anything else ProcessKill.
    ClientFileRequest(pc, c.value[0] == 'L' ? RemoteRequest::ProcessList : RemoteRequest::ProcessKill, c.value);
    EXPECT_EQ(ProfileValue("data", "process", file), c.after);
  }
}

}  // namespace
