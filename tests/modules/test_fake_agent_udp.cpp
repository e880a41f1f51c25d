// The fake agent the console tests talk to: what it records must be what
// was sent, to the address it was sent to, and its replies must come from
// the client's own loopback address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/agent_model.h"
#include "tests/support/fake_agent.h"
#include "tests/support/machine_root.h"
#include "tests/support/test_clock.h"

namespace {

using corvane::test::FakeAgent;

// Sends one datagram from a fresh socket that is never bound, so the kernel picks its source
// address and port. ASSERT_* inside this void helper returns from the helper only, not from the
// calling test.
void SendTo(const char* ip, int port, const std::string& bytes) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip, &dst.sin_addr);
  // A UDP datagram is never split, so any count other than the full payload size means the send
  // failed.
  ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Each datagram goes to its own loopback address, so a mix-up between records would show as a
// wrong destination, not only as wrong bytes.
TEST(FakeAgentUdp, RecordsPayloadAndDestinationOfEachDatagram) {
  FakeAgent agent;
  struct Case {
    const char* to;
    std::string bytes;
  } cases[] = {
      {"127.0.0.1", "GSUI"},
      {"127.0.0.5", "STATUS"},
      {"127.10.20.30", "SETIP 127.0.0.1 24606"},
      {"127.0.0.6", std::string("A\0B", 3)},  // sent without terminator, zero bytes kept
  };
  // The last case keeps its embedded zero byte because it was built with an explicit length of 3,
  // and data()/size() pass all three bytes on.
  for (const auto& c : cases) SendTo(c.to, FakeAgent::kAgentPort, c.bytes);
  // Waits until four datagrams are recorded, with 3000 as the bound; without this wait,
  // datagrams() could be read before the agent has received them.
  ASSERT_TRUE(agent.waitFor(std::size(cases), 3000));
  auto got = agent.datagrams();
  ASSERT_EQ(got.size(), std::size(cases));
  // Records are compared by index, so the agent must keep arrival order; each sendto returns
  // before the next one starts.
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].to, cases[i].to);
    EXPECT_EQ(got[i].bytes, cases[i].bytes);
    // rfind with a start position of 0 is a starts-with test. The sender address is only required
    // to be loopback because the kernel picks it.
    EXPECT_EQ(got[i].from.rfind("127.", 0), 0u);
  }
  // After clear() the texts are empty, and a wait for even one datagram fails within 50. This
  // shows that cleared datagrams no longer count toward waitFor.
  agent.clear();
  EXPECT_TRUE(agent.texts().empty());
  EXPECT_FALSE(agent.waitFor(1, 50));
}

// A socket on 127.0.0.1 with a port of its own, standing in for the
// console reply port 24606; -1 on failure.
int ReplyListener(int* port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof me;
  // sin_port is still 0 from the zero initialisation, so bind takes any free port and getsockname
  // writes the chosen one back into me. Closing on either failure means a -1 return never leaves a
  // descriptor open.
  if (bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(me.sin_port);
  return fd;
}

// The listener receives the reply and checks both the payload and the source address that
// replyFrom used.
TEST(FakeAgentUdp, ReplyComesFromTheClientAddress) {
  int port = 0;
  int fd = ReplyListener(&port);
  ASSERT_GE(fd, 0);
  socklen_t len = 0;

  // replyFrom is static and needs no running agent: it takes the source address, the payload and
  // the destination port.
  FakeAgent::replyFrom("127.0.0.7", "8$KEY1234$PC-07$01/02/2024$31/12/2025", port);
  pollfd p{fd, POLLIN, 0};
  // A result of 1 means the one descriptor became readable within 2000 ms. Asserting this first
  // keeps recvfrom from blocking forever if no reply comes.
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  char buf[256];
  sockaddr_in src{};
  len = sizeof src;
  // len must hold sizeof src on entry. recvfrom fills src with the sender's address, which is the
  // point of this test.
  ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &len);
  // The socket is closed before the assertions, so a failing ASSERT_GT does not leave it open.
  close(fd);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "8$KEY1234$PC-07$01/02/2024$31/12/2025");
  char ip[INET_ADDRSTRLEN];
  // INET_ADDRSTRLEN holds any dotted IPv4 text, so inet_ntop cannot run out of room here.
  inet_ntop(AF_INET, &src.sin_addr, ip, sizeof ip);
  EXPECT_STREQ(ip, "127.0.0.7");
}

// The addresses are only parsed and refused: a reply always goes to
// 127.0.0.1, and a non-loopback source is refused before any socket exists.
TEST(FakeAgentUdp, RefusesToReplyFromOutsideLoopback) {
  // Private, broadcast, malformed and empty sources must all throw; streaming ip labels a failure
  // with the address that was let through. The payload "x" and port 9 never matter because the
  // call is refused.
  for (const char* ip : {"192.168.1.20", "10.0.0.1", "255.255.255.255", "not an ip", ""})
    EXPECT_THROW(FakeAgent::replyFrom(ip, "x", 9), std::invalid_argument) << ip;
  // A null source must be refused with the same exception type, not dereferenced.
  EXPECT_THROW(FakeAgent::replyFrom(nullptr, "x", 9), std::invalid_argument);
}

// ---- the model of the PCs ------------------------------------------------

using corvane::test::AgentContext;
using corvane::test::FakeAgentModel;
using corvane::test::MachineRoot;
using corvane::test::PcBehaviour;

// kKeys[i] and kIps[i] are paired by index: SetUp writes kIps[i] into the status file of kKeys[i],
// and the first test expects addresses() to return exactly these IPs in key order.
const char* const kKeys[] = {"AAAA00000021", "AAAA00000022", "AAAA00000023"};
const char* const kIps[] = {"127.0.0.21", "127.0.0.22", "127.0.0.23"};
// These are machine paths as the console spells them; MachineRoot maps them under its root, and
// the doubled backslashes are C++ escapes.
const std::string kSettings = "C:\\Program Files\\Halvorn\\QKUPDATE\\CMSET\\";
const std::string kData = "C:\\ProgramData\\Halvorn\\";

// Three PCs, each asked for "Probe" among a setting and a command.
class AgentModel : public ::testing::Test {
 protected:
  // For PC i this writes the status ini (IP, and Host=PC-2<i+1>, so i=0 gives PC-21), a stat file,
  // a settings .bin with a LOCAL setting, a Probe request for C:\Users\<i> and a ScanNow command,
  // and a last-settings file with the same LastSettingTime.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const std::string key = kKeys[i];
      machine_.writeFile(kData + "ClientUPDH\\" + key + ".ini",
                         std::string("[Status]\r\nIP=") + kIps[i] + "\r\nHost=PC-2" + std::to_string(i + 1) + "\r\n");
      machine_.writeFile(kData + "TQSTATUS\\" + key + ".stat",
                         "[Status]\r\nUpdateDate=2026/01/05\r\nExpiryDate=31/12/2027\r\n");
      machine_.writeFile(kSettings + key + ".bin",
                         "[data]\r\nLOCAL=1\r\nProbe=C:\\Users\\" + std::to_string(i) + "\r\nScanNow=TRUE\r\n"
                         "LastSettingTime=2026-03-01 10:00:00\r\n");
      machine_.writeFile(kData + "TQLastSettings\\" + key + ".bin", "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\n");
    }
  }
  // A handler answering "Probe" with the folder asked for.
  static void AddProbe(FakeAgentModel& model) {
    // The handler is registered as "probe" while the settings say "Probe", and the tests expect it
    // to answer, so names match without regard to case. pc.value is the requested folder and
    // pc.host comes from the status ini.
    model.AddHandler("probe", [](const AgentContext& pc) {
      return pc.writeAnswer("TQDIR\\" + pc.key + ".prb", "Path=" + pc.value + "\r\nHost=" + pc.host + "\r\n");
    });
  }
  // writeAnswer's relative path lands under the data folder, so this is where PC i's Probe answer
  // is expected.
  std::string answer(int i) const { return kData + "TQDIR\\" + kKeys[i] + ".prb"; }

  // machine_ is built before SetUp and lives as long as the fixture, so every model in a test
  // reads the files SetUp wrote.
  MachineRoot machine_;
};

TEST_F(AgentModel, AnswersARequestThenClearsItsKeyAndAcknowledges) {
  // The pinned time is 10:00:05, five seconds after LastSettingTime, and it comes back below as
  // LastSettingsAckDate.
  corvane::test::PinnedClock clock(2026, 3, 1, 10, 0, 5);
  FakeAgentModel model;
  AddProbe(model);
  EXPECT_EQ(model.addresses(), std::vector<std::string>(std::begin(kIps), std::end(kIps)));
  SendTo(kIps[0], FakeAgent::kAgentPort, "GSUI");
  // The "fetched <key>" event marks the end of that PC's handling, so the files are read only
  // after it.
  ASSERT_TRUE(model.waitForEvent(std::string("fetched ") + kKeys[0]));
  EXPECT_EQ(machine_.readFile(answer(0)), "Path=C:\\Users\\0\r\nHost=PC-21\r\n");
  // Only the answered request leaves the file; the setting and the command stay.
  EXPECT_EQ(machine_.readFile(kSettings + kKeys[0] + ".bin"),
            "[data]\r\nLOCAL=1\r\nScanNow=TRUE\r\nLastSettingTime=2026-03-01 10:00:00\r\n");
  EXPECT_EQ(machine_.readFile(kData + "TQLastSettings\\" + kKeys[0] + ".bin"),
            "[data]\r\nLastSettingTime=2026-03-01 10:00:00\r\nLastSettingsAckDate=2026-03-01 10:00:05\r\n");
  // Order of events: the datagram is received, the request is answered, and then the PC's result
  // is fetched.
  EXPECT_EQ(model.events(), (std::vector<std::string>{"recv 127.0.0.21 GSUI", "answer AAAA00000021 Probe",
                                                      "fetched AAAA00000021"}));
  // Nobody else was asked.
  EXPECT_FALSE(machine_.exists(answer(1)));
  // The second PC was never asked, so its Probe request is still in its settings.
  EXPECT_NE(machine_.readFile(kSettings + kKeys[1] + ".bin").find("Probe="), std::string::npos);
}

TEST_F(AgentModel, LatePcAnswersAfterTheOthersSilentPcNever) {
  FakeAgentModel model;
  AddProbe(model);
  // setBehaviour accepts a key here and an IP on the next line; both forms pick out a PC.
  model.setBehaviour(kKeys[1], PcBehaviour::Late(1500));
  model.setBehaviour(kIps[2], PcBehaviour::Silent());
  // The late PC is asked first and answers last. (Only lower bounds of the
  // delays are checked: a slow machine makes answers later, never earlier.)
  using Clock = std::chrono::steady_clock;
  const auto sent = Clock::now();
  // The late PC is asked first, so any answer order that simply followed the sends would fail the
  // check below.
  for (const char* ip : {kIps[1], kIps[0], kIps[2]}) SendTo(ip, FakeAgent::kAgentPort, "GSUI");
  ASSERT_TRUE(model.waitForEvent(std::string("fetched ") + kKeys[0]));
  // Even a PC with ordinary behaviour is expected to take at least 200 ms before its result is
  // fetched.
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(200));
  EXPECT_TRUE(machine_.exists(answer(0)));
  ASSERT_TRUE(model.waitForEvent(std::string("fetched ") + kKeys[1]));
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(1500));
  EXPECT_TRUE(machine_.exists(answer(1)));
  std::vector<std::string> fetched;
  for (const std::string& e : model.events())
    if (e.rfind("fetched ", 0) == 0) fetched.push_back(e);
  EXPECT_EQ(fetched, (std::vector<std::string>{"fetched AAAA00000021", "fetched AAAA00000022"}));
  // With a bound of 0 this checks for an event that is already recorded, without waiting. A silent
  // PC logs its receipt as "silent <ip> <text>".
  EXPECT_TRUE(model.waitForEvent("silent 127.0.0.23 GSUI", 0));
  EXPECT_FALSE(machine_.exists(answer(2)));
  EXPECT_NE(machine_.readFile(kSettings + kKeys[2] + ".bin").find("Probe=C:\\Users\\2"), std::string::npos);
  // No event may name the silent PC's key, so it neither answered nor was fetched.
  for (const std::string& e : model.events()) EXPECT_EQ(e.find(kKeys[2]), std::string::npos) << e;
}

TEST_F(AgentModel, DamagedAnswersAndRefusedPaths) {
  FakeAgentModel model;
  AddProbe(model);
  // "..\escape.txt" would resolve to C:\ProgramData\escape.txt, just outside the data folder; the
  // checks at the end expect the write to be refused.
  model.AddHandler("ScanNow", [](const AgentContext& pc) { return pc.writeAnswer("..\\escape.txt", "x"); });
  model.setBehaviour(kKeys[0], {50, PcBehaviour::Answer::Garbage});
  model.setBehaviour(kKeys[1], {50, PcBehaviour::Answer::Half});
  SendTo(kIps[0], FakeAgent::kAgentPort, "GSUI");
  SendTo(kIps[1], FakeAgent::kAgentPort, "GSUI");
  ASSERT_TRUE(model.waitForEvent(std::string("fetched ") + kKeys[0]));
  ASSERT_TRUE(model.waitForEvent(std::string("fetched ") + kKeys[1]));
  const std::string garbage = machine_.readFile(answer(0));
  EXPECT_GE(garbage.size(), 16u);
  // Garbage must be at least 16 bytes long and hold none of the separators '=', CR, LF, '|', '$'
  // or ','.
  EXPECT_EQ(garbage.find_first_of("=\r\n|$,"), std::string::npos);
  // The full answer has 29 bytes and Half keeps 29/2 = 14 of them, which is "Path=C:\Users\".
  EXPECT_EQ(machine_.readFile(answer(1)), std::string("Path=C:\\Users\\1\r\nHost=PC-22\r\n").substr(0, 14));
  // A handler's path that leaves the data folder is refused: request kept.
  EXPECT_TRUE(model.waitForEvent(std::string("unanswered ") + kKeys[0] + " ScanNow", 0));
  EXPECT_FALSE(machine_.exists("C:\\ProgramData\\escape.txt"));
  // A refused answer keeps its request: ScanNow=TRUE is still in PC-21's settings.
  EXPECT_NE(machine_.readFile(kSettings + kKeys[0] + ".bin").find("ScanNow=TRUE"), std::string::npos);
}

TEST_F(AgentModel, StatusQueryIsAnsweredFromTheClientAddress) {
  int port = 0;
  int fd = ReplyListener(&port);
  ASSERT_GE(fd, 0);
  socklen_t len = 0;
  corvane::test::AgentModelOptions options;
  // consolePort points replies at the listener instead of the console's fixed reply port.
  options.consolePort = port;
  FakeAgentModel model(options);
  model.setBehaviour(kKeys[1], {50, PcBehaviour::Answer::Half});

  // The reply joins the key, host, UpdateDate and ExpiryDate from SetUp with '$'. Its 43 bytes,
  // halved, give the first 21: "8$AAAA00000022$PC-22$".
  const std::string half = "8$AAAA00000022$PC-22$2026/01/05$31/12/2027$";
  struct Case {
    const char* ip;
    std::string reply;
  } cases[] = {
      {kIps[0], "8$AAAA00000021$PC-21$2026/01/05$31/12/2027$"},
      {kIps[1], half.substr(0, half.size() / 2)},
  };
  // For each PC this sends STATUS, waits for one reply, and checks the reply text and that it came
  // from that PC's own address.
  for (const auto& c : cases) {
    SendTo(c.ip, FakeAgent::kAgentPort, "STATUS");
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1) << c.ip;
    char buf[1024];
    sockaddr_in src{};
    len = sizeof src;
    ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &len);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.reply);
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &src.sin_addr, ip, sizeof ip);
    EXPECT_STREQ(ip, c.ip);
  }
  // A silent PC hears the query and sends nothing.
  model.setBehaviour(kIps[2], PcBehaviour::Silent());
  SendTo(kIps[2], FakeAgent::kAgentPort, "STATUS");
  ASSERT_TRUE(model.waitForEvent("silent 127.0.0.23 STATUS"));
  pollfd p{fd, POLLIN, 0};
  // No datagram within 300 ms counts as silence. This is only a bound: a reply sent later would
  // not be seen here.
  EXPECT_EQ(poll(&p, 1, 300), 0);
  close(fd);
}

}  // namespace
