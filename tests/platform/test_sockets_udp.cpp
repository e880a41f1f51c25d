/*
 * Tests the Winsock layer over UDP on loopback. It covers a datagram round trip, truncation and
 * timeout errors, non-blocking reads, a busy port, refused broadcast and any-address destinations,
 * strict IPv4 parsing, counted WSAStartup calls, and host name lookups. The UdpTest fixture
 * switches test mode on and starts Winsock 1.1 before each test. Every socket made through Bound
 * or pushed by a test goes into open_, and TearDown closes all of them before WSACleanup, so test
 * bodies never close their own. Bound reads back the real ephemeral address with getsockname, and
 * the tests use that address as the send destination.
 */
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/timeutil.h"

namespace {

class UdpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test mode is set before any socket exists; the loopback-only destination guard exercised in
    // AllOnesAddressGoesOnlyFromABroadcastSocket acts under it.
    setenv("CORVANE_TEST", "1", 1);
    WSADATA wsa;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &wsa));
    // The layer must report exactly the 1.1 version that was asked for.
    EXPECT_EQ(MAKEWORD(1, 1), wsa.wVersion);
  }
  void TearDown() override {
    // Each socket is closed before the matching WSACleanup.
    for (SOCKET s : open_) closesocket(s);
    WSACleanup();
  }
  // A datagram socket bound to 127.0.0.1 on a port the system picks.
  SOCKET Bound(sockaddr_in* where) {
    // Only EXPECT_* is used in this helper because gtest's ASSERT_* can only appear in functions
    // returning void; a failed socket is still recorded and handed to closesocket at TearDown.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    EXPECT_NE(INVALID_SOCKET, s);
    open_.push_back(s);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    // Port 0 lets the system choose a free port; getsockname below reports which one, in network
    // byte order.
    a.sin_port = htons(0);
    EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
    // getsockname needs len set to the buffer size on the way in.
    int len = sizeof *where;
    EXPECT_EQ(0, getsockname(s, reinterpret_cast<sockaddr*>(where), &len));
    return s;
  }
  // The timeout is passed as a DWORD of milliseconds, not a timeval; a failed ASSERT here returns
  // only from SetTimeout, not from the calling test.
  static void SetTimeout(SOCKET s, DWORD ms) {
    ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms));
  }
  // Every socket to be closed at TearDown, in the order opened.
  std::vector<SOCKET> open_;
};

TEST_F(UdpTest, DatagramGoesBothWaysOnLoopback) {
  sockaddr_in agentAddr, consoleAddr;
  SOCKET agent = Bound(&agentAddr);
  SOCKET console = Bound(&consoleAddr);
  // Two-second timeouts turn a lost datagram into a failed test instead of a hang.
  SetTimeout(agent, 2000);
  SetTimeout(console, 2000);
  BOOL on = TRUE;
  // Broadcast permission on the console socket must not stop an ordinary unicast send to the
  // agent.
  ASSERT_EQ(0, setsockopt(console, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on));

  const char text[] = "STATUS";
  // Six bytes are sent, not sizeof text (7), so the NUL stays behind.
  ASSERT_EQ(6, sendto(console, text, 6, 0, reinterpret_cast<sockaddr*>(&agentAddr), sizeof agentAddr));
  char buf[1024] = {};
  sockaddr_in from = {};
  int fromLen = sizeof from;
  ASSERT_EQ(6, recvfrom(agent, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen));
  EXPECT_EQ("STATUS", std::string(buf));  // sent without its NUL, buffer was zeroed
  EXPECT_STREQ("127.0.0.1", inet_ntoa(from.sin_addr));
  // Both ports are in network order, so they are compared without conversion.
  EXPECT_EQ(consoleAddr.sin_port, from.sin_port);

  // Sent with its strlen length and no NUL; the buffer is zeroed again before the read so STREQ
  // can compare it.
  const char reply[] = "8$KEY000000001$PC-ONE$2024-01-02$2025-01-02$";
  int n = static_cast<int>(std::strlen(reply));
  ASSERT_EQ(n, sendto(agent, reply, n, 0, reinterpret_cast<sockaddr*>(&from), fromLen));
  std::memset(buf, 0, sizeof buf);
  // The sender address is optional; null pointers for it are accepted.
  ASSERT_EQ(n, recvfrom(console, buf, sizeof buf, 0, nullptr, nullptr));
  EXPECT_STREQ(reply, buf);
}

// A 100-byte datagram read into 10 bytes fails with WSAEMSGSIZE, yet the 10 bytes that fit are
// still filled, so small[9] is 'x'.
TEST_F(UdpTest, ShortBufferReportsMessageSize) {
  sockaddr_in aAddr, bAddr;
  SOCKET a = Bound(&aAddr);
  SOCKET b = Bound(&bAddr);
  SetTimeout(b, 2000);
  char big[100];
  std::memset(big, 'x', sizeof big);
  ASSERT_EQ(100, sendto(a, big, sizeof big, 0, reinterpret_cast<sockaddr*>(&bAddr), sizeof bAddr));
  char small[10] = {};
  EXPECT_EQ(SOCKET_ERROR, recvfrom(b, small, sizeof small, 0, nullptr, nullptr));
  EXPECT_EQ(WSAEMSGSIZE, WSAGetLastError());
  EXPECT_EQ('x', small[9]);
}

// The option reads back as 300, which shows it is kept in milliseconds. An empty read then waits
// at least 280 ms (20 ms slack for timer granularity) and less than 2000 ms.
TEST_F(UdpTest, ReceiveTimeoutIsInMilliseconds) {
  sockaddr_in addr;
  SOCKET s = Bound(&addr);
  SetTimeout(s, 300);
  DWORD got = 0;
  int len = sizeof got;
  ASSERT_EQ(0, getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&got), &len));
  EXPECT_EQ(300u, got);

  char buf[16];
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(SOCKET_ERROR, recvfrom(s, buf, sizeof buf, 0, nullptr, nullptr));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(WSAETIMEDOUT, WSAGetLastError());
  EXPECT_EQ(static_cast<DWORD>(WSAETIMEDOUT), GetLastError());  // what the program logs
  EXPECT_GE(ms, 280);
  EXPECT_LT(ms, 2000);

  // Non-blocking mode answers at once with would-block instead.
  unsigned long nb = 1;
  // FIONBIO with a nonzero value turns on non-blocking mode, which takes precedence over the
  // receive timeout still set.
  ASSERT_EQ(0, ioctlsocket(s, FIONBIO, &nb));
  EXPECT_EQ(SOCKET_ERROR, recvfrom(s, buf, sizeof buf, 0, nullptr, nullptr));
  EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
}

// The second socket binds to the exact address and port reported for the first, so the bind fails
// with WSAEADDRINUSE.
TEST_F(UdpTest, BusyPortGivesAddressInUse) {
  sockaddr_in addr;
  Bound(&addr);
  // The second socket is not made through Bound, so it is added to open_ by hand.
  SOCKET second = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(INVALID_SOCKET, second);
  open_.push_back(second);
  EXPECT_EQ(SOCKET_ERROR, bind(second, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  EXPECT_EQ(WSAEADDRINUSE, WSAGetLastError());
}

TEST_F(UdpTest, AllOnesAddressGoesOnlyFromABroadcastSocket) {
  sockaddr_in own;
  SOCKET s = Bound(&own);
  // Without SO_BROADCAST the all-ones address (also what inet_addr gives for
  // text that is no address) is refused as on Windows; with it the send is
  // made, which under test the loopback-only guard stops, so nothing can
  // leave the machine.
  for (int broadcast : {0, 1}) {
    ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&broadcast), sizeof broadcast));
    // inet_addr returns the all-ones value INADDR_NONE for both bad texts, so all three
    // destinations are the same address.
    for (const char* text : {"255.255.255.255", "not an address", "300.1.1.1"}) {
      sockaddr_in to = {};
      to.sin_family = AF_INET;
      to.sin_port = own.sin_port;
      to.sin_addr.s_addr = inet_addr(text);
      EXPECT_EQ(SOCKET_ERROR, sendto(s, "GSUI", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to)) << text;
      // Without broadcast permission the send fails with WSAEACCES; with it, the send fails with
      // WSAENETUNREACH.
      EXPECT_EQ(broadcast ? WSAENETUNREACH : WSAEACCES, WSAGetLastError()) << text << " broadcast " << broadcast;
    }
  }
  // Under test only loopback is a destination. 0.0.0.0 would reach this
  // host too, so a failed guard sends nothing outside.
  sockaddr_in any = own;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  EXPECT_EQ(SOCKET_ERROR, sendto(s, "GSUI", 4, 0, reinterpret_cast<sockaddr*>(&any), sizeof any));
  EXPECT_EQ(WSAENETUNREACH, WSAGetLastError());
  // Starting at 99 shows that FIONREAD really wrote the value; 0 means nothing reached the
  // socket's own port.
  unsigned long waiting = 99;
  ASSERT_EQ(0, ioctlsocket(s, FIONREAD, &waiting));
  EXPECT_EQ(0u, waiting);
}

TEST(ParseIPv4Strict, AcceptsOnlyPlainDottedQuads) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"127.0.0.1", true},     {"0.0.0.0", true},      {"127.255.10.200", true}, {"255.255.255.255", true},
      {"256.1.1.1", false},    {"1.2.3", false},       {"1.2.3.4.5", false},     {" 1.2.3.4", false},
      {"1.2.3.4 ", false},     {"abc", false},         {"", false},              {"1..2.3", false},
      {"01.2.3.4", false},     {"1.2.3.-4", false},    {"1.2.3.4x", false},      {"1.2.3.0004", false},
      {"0x7f.0.0.1", false},   {"127.0.0.1.", false},
  };
  for (const Case& c : cases) {
    uint32_t out = 0x12345678;
    EXPECT_EQ(c.ok, corvane::ParseIPv4Strict(c.text, &out)) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(inet_addr(c.text), out) << c.text;
    } else {
      EXPECT_EQ(0x12345678u, out) << c.text;
    }
  }
  // A null text with a null output pointer returns false.
  EXPECT_FALSE(corvane::ParseIPv4Strict(nullptr, nullptr));
}

// WSACleanup is called until it fails, which drops every start left standing. After that, socket
// fails with WSANOTINITIALISED, version 0.9 is refused, and two starts need two cleanups. A second
// closesocket on the same socket fails with WSAENOTSOCK, and a cleanup past zero fails.
TEST(Winsock, StartupIsCountedAndNeededForSockets) {
  // Balance whatever other tests in this process left started.
  while (WSACleanup() == 0) {
  }
  EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
  EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_DGRAM, 0));
  EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
  WSADATA wsa;
  EXPECT_EQ(WSAVERNOTSUPPORTED, WSAStartup(MAKEWORD(0, 9), &wsa));
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
  ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &wsa));
  EXPECT_EQ(MAKEWORD(2, 2), wsa.wHighVersion);
  EXPECT_EQ(0, WSACleanup());
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_NE(INVALID_SOCKET, s);  // one start still stands
  EXPECT_EQ(0, closesocket(s));
  EXPECT_EQ(SOCKET_ERROR, closesocket(s));
  EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
  EXPECT_EQ(0, WSACleanup());
  EXPECT_EQ(SOCKET_ERROR, WSACleanup());
}

// Under test mode, localhost in any case, the machine's own name and a 127.x literal each resolve
// to exactly one address whose high byte is 127. Any other name fails with WSAHOST_NOT_FOUND, and
// a one-byte name buffer fails with WSAEFAULT.
TEST(Winsock, HostNamesUnderTest) {
  setenv("CORVANE_TEST", "1", 1);
  char name[256];
  ASSERT_EQ(0, gethostname(name, sizeof name));
  char tiny[1];
  EXPECT_EQ(SOCKET_ERROR, gethostname(tiny, sizeof tiny));
  EXPECT_EQ(WSAEFAULT, WSAGetLastError());
  for (const char* n : {"localhost", "LOCALHOST", static_cast<const char*>(name), "127.1.2.3"}) {
    hostent* h = gethostbyname(n);
    ASSERT_NE(nullptr, h) << n;
    ASSERT_EQ(AF_INET, h->h_addrtype);
    in_addr a;
    std::memcpy(&a, h->h_addr_list[0], sizeof a);
    // ntohl puts the first octet in the top byte, so shifting right by 24 leaves 127.
    EXPECT_EQ(127u, ntohl(a.s_addr) >> 24) << n;
    EXPECT_EQ(nullptr, h->h_addr_list[1]);
  }
  EXPECT_EQ(nullptr, gethostbyname("some-other-host.example"));
  EXPECT_EQ(WSAHOST_NOT_FOUND, WSAGetLastError());
}

}  // namespace
