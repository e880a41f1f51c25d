// The fake agent the console tests talk to: what it records must be what
// was sent, to the address it was sent to, and its replies must come from
// the client's own loopback address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/fake_agent.h"

namespace {

using corvane::test::FakeAgent;

void SendTo(const char* ip, int port, const std::string& bytes) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip, &dst.sin_addr);
  ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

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
  for (const auto& c : cases) SendTo(c.to, FakeAgent::kAgentPort, c.bytes);
  ASSERT_TRUE(agent.waitFor(std::size(cases), 3000));
  auto got = agent.datagrams();
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].to, cases[i].to);
    EXPECT_EQ(got[i].bytes, cases[i].bytes);
    EXPECT_EQ(got[i].from.rfind("127.", 0), 0u);
  }
  agent.clear();
  EXPECT_TRUE(agent.texts().empty());
  EXPECT_FALSE(agent.waitFor(1, 50));
}

TEST(FakeAgentUdp, ReplyComesFromTheClientAddress) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);  // ephemeral port stands in for 24606
  socklen_t len = sizeof me;
  getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len);

  FakeAgent::replyFrom("127.0.0.7", "8$KEY1234$PC-07$01/02/2024$31/12/2025", ntohs(me.sin_port));
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  char buf[256];
  sockaddr_in src{};
  len = sizeof src;
  ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &len);
  close(fd);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "8$KEY1234$PC-07$01/02/2024$31/12/2025");
  char ip[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &src.sin_addr, ip, sizeof ip);
  EXPECT_STREQ(ip, "127.0.0.7");
}

TEST(FakeAgentUdp, RefusesToReplyFromOutsideLoopback) {
  for (const char* ip : {"192.168.1.20", "10.0.0.1", "255.255.255.255", "not an ip", ""})
    EXPECT_THROW(FakeAgent::replyFrom(ip, "x", 9), std::invalid_argument) << ip;
  EXPECT_THROW(FakeAgent::replyFrom(nullptr, "x", 9), std::invalid_argument);
}

}  // namespace
