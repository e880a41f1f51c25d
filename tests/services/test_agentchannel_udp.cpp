// Datagrams to the agents and the status query, against the fake agent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/agentchannel.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;

namespace {

class AgentChannel : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;
};

TEST_F(AgentChannel, NoticeIsFourBytesToTheAgentPort) {
  NotifyClientSettings("127.0.0.5");
  ASSERT_TRUE(agent.waitFor(1));
  auto got = agent.datagrams();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to, "127.0.0.5");
  EXPECT_EQ(got[0].bytes, std::string("GSUI", 4));
  EXPECT_NE(hub.log().find("notified to:127.0.0.5\r\n"), std::string::npos);
}

TEST_F(AgentChannel, TargetsThatAreNoPlainAddressAreNeverSentTo) {
  // Each would have become 255.255.255.255 or another host by the loose parse.
  const char* bad[] = {"", "-", "127.0.0", "127.0.0.1.1", "127.0.0.256", "127.000.0.1", " 127.0.0.1", "0x7f.0.0.1",
                       "localhost"};
  for (const char* ip : bad) {
    NotifyClientSettings(ip);
    SendClientCommand(ip, "SETIP 127.0.0.1", &hub.dlg, -1);
  }
  NotifyClientSettings(nullptr);
  EXPECT_FALSE(agent.waitFor(1, 300));
  for (const char* ip : bad)
    EXPECT_NE(hub.log().find(std::string("Error in notifying :") + ip + "\r\n"), std::string::npos) << ip;
}

TEST_F(AgentChannel, AddressesNoAgentCanHaveAreNeverSentTo) {
  // "This network", multicast and the reserved block; nothing goes out.
  const char* refused[] = {"0.0.0.0", "0.1.2.3", "224.0.0.1", "239.255.255.250", "240.0.0.1", "254.1.2.3", "255.255.255.254"};
  for (const char* ip : refused) {
    NotifyClientSettings(ip);
    SendClientCommand(ip, "SETIP 127.0.0.1", &hub.dlg, -1);
  }
  EXPECT_FALSE(agent.waitFor(1, 300));
  for (const char* ip : refused) {
    EXPECT_NE(hub.log().find(std::string("Error in notifying :") + ip + "\r\n"), std::string::npos) << ip;
    EXPECT_EQ(hub.log().find(std::string("notified to:") + ip + "\r\n"), std::string::npos) << ip;
  }
  EXPECT_TRUE(hub.script.entries().empty());
}

TEST_F(AgentChannel, CommandTextGoesOutWithoutItsZero) {
  SendClientCommand("127.0.0.6", "SETTQIP 127.0.0.1", &hub.dlg, -1);
  ASSERT_TRUE(agent.waitFor(1));
  EXPECT_EQ(agent.datagrams()[0].bytes, "SETTQIP 127.0.0.1");
  EXPECT_EQ(agent.datagrams()[0].to, "127.0.0.6");
  EXPECT_TRUE(hub.script.entries().empty());
}

// Status query from the selected row; the agent answers from `from`.
class StatusQuery : public AgentChannel {
 protected:
  int row = -1;
  void SetUp() override {
    hub.addRow("OLDKEY000001", "127.0.0.7");
    row = hub.addRow("OLDKEY000002", "127.0.0.8");
    for (int col : {2, 4, 18}) hub.dlg.m_lstClients.SetItemText(row, col, "old");
    hub.dlg.m_lstClients.SetSelectionMark(row);
  }
  // Runs the query; a helper thread answers once "STATUS" arrived.
  void Query(const std::string& from, const std::string& reply) {
    std::thread agentSide([&] {
      if (!agent.waitFor(1)) return;
      if (!from.empty()) FakeAgent::replyFrom(from.c_str(), reply);
    });
    hub.dlg.OnUpdateStatus();
    agentSide.join();
  }
  std::vector<std::string> cells() const {
    std::vector<std::string> out;
    for (int col : {2, 3, 4, 18}) out.push_back(hub.dlg.m_lstClients.GetItemText(row, col).str());
    return out;
  }
};

TEST_F(StatusQuery, ReplyFromTheQueriedPcFillsItsRow) {
  const std::string host63(63, 'h'), date31(31, 'd');
  const struct {
    const char* name;
    std::string reply;
    std::vector<std::string> cells;  // columns 2, 3, 4, 18
  } cases[] = {
      {"whole", "8$ABCDEF123456$PC-EIGHT$2024/05/01$01/01/2026$", {"PC-EIGHT", "ABCDEF123456", "2024/05/01", "01/01/2026"}},
      {"host without its end", "8$ABCDEF123456$PC-EIGHT", {"", "ABCDEF123456", "", ""}},
      {"expiry without its end", "8$ABCDEF123456$PC$2024/05/01$01/01/2026", {"PC", "ABCDEF123456", "2024/05/01", ""}},
      {"over-long fields are cut", "8$ABCDEF123456$" + host63 + "xyz$" + date31 + "dd$" + date31 + "ddd$",
       {host63, "ABCDEF123456", date31, date31}},
      {"text after a NUL is ignored", std::string("8$ABCDEF123456$PC$D$E$\0junk$", 28), {"PC", "ABCDEF123456", "D", "E"}},
      {"the byte after the kind is dropped unread", "8#ABCDEF123456$PC$D$E$", {"PC", "ABCDEF123456", "D", "E"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent.clear();
    hub.script.clear();
    Query("127.0.0.8", c.reply);
    EXPECT_EQ(agent.datagrams().at(0).bytes, "STATUS");
    EXPECT_EQ(agent.datagrams().at(0).to, "127.0.0.8");
    EXPECT_EQ(cells(), c.cells);
    EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 11, 1, "Status updated successfully", 1}}));
  }
  // The other row was never touched.
  EXPECT_EQ(hub.dlg.m_lstClients.GetItemText(0, 3), "OLDKEY000001");
}

TEST_F(StatusQuery, AnythingButAUsableReplyFromThatPcIsNoReply) {
  const std::string good = "8$ABCDEF123456$PC$D$E$";
  const struct {
    const char* name;
    std::string from, reply;
  } cases[] = {
      {"other sender", "127.0.0.9", good},
      {"wrong first byte", "127.0.0.8", "9$ABCDEF123456$PC$D$E$"},
      {"no '$' after the kind", "127.0.0.8", "8ABCDEF123456$PC$D$E$"},
      {"kind alone", "127.0.0.8", "8"},
      {"key without its end", "127.0.0.8", "8$ABCDEF123456"},
      {"short key", "127.0.0.8", "8$ABC$PC$D$E$"},
      {"long key", "127.0.0.8", "8$ABCDEF1234567$PC$D$E$"},
      {"key with a path", "127.0.0.8", "8$..\\..\\x1234$PC$D$E$"},
      {"key with a blank", "127.0.0.8", "8$ABCDEF 23456$PC$D$E$"},
      {"empty key", "127.0.0.8", "8$$PC$D$E$"},
      // Fields are shown as they come: control characters make it no reply.
      {"escape sequence in the host", "127.0.0.8", "8$ABCDEF123456$PC\x1b[2J$D$E$"},
      {"line break in the update date", "127.0.0.8", "8$ABCDEF123456$PC$2024\n05$E$"},
      {"tab in the expiry date", "127.0.0.8", "8$ABCDEF123456$PC$D$01/01\t2026$"},
      {"DEL in the host", "127.0.0.8", "8$ABCDEF123456$P\x7f$D$E$"},
      {"bell in the host", "127.0.0.8", "8$ABCDEF123456$\aPC$D$E$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent.clear();
    hub.script.clear();
    Query(c.from, c.reply);
    EXPECT_EQ(cells(), (std::vector<std::string>{"old", "OLDKEY000002", "old", "old"}));
    EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Failed to update status", 1}}));
  }
}

TEST_F(StatusQuery, NoReplyTimesOutAfterFiveSeconds) {
  auto start = std::chrono::steady_clock::now();
  Query("", "");
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::milliseconds(8000));
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Failed to update status"}));
  EXPECT_NE(hub.log().find("RecvFrom : 10060\r\n"), std::string::npos) << hub.log();
}

TEST_F(StatusQuery, BusyReplyPortFailsAtOnce) {
  int busy = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(FakeAgent::kConsolePort);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

  auto start = std::chrono::steady_clock::now();
  Query("", "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  ::close(busy);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Failed to update status"}));
  EXPECT_NE(hub.log().find("bind failed from Update Row\r\n"), std::string::npos);
  EXPECT_EQ(cells(), (std::vector<std::string>{"old", "OLDKEY000002", "old", "old"}));
}

TEST_F(StatusQuery, QueryThatCannotGoOutFailsAtOnce) {
  for (const char* ip : {"224.0.0.1", "0.0.0.0", "not an address"}) {
    SCOPED_TRACE(ip);
    hub.script.clear();
    hub.dlg.m_lstClients.SetItemText(row, 1, ip);
    auto start = std::chrono::steady_clock::now();
    hub.dlg.OnUpdateStatus();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Failed to update status"}));
    EXPECT_NE(hub.log().find(std::string("Error in notifying :") + ip + "\r\n"), std::string::npos);
  }
  EXPECT_FALSE(agent.waitFor(1, 300));
  EXPECT_EQ(cells(), (std::vector<std::string>{"old", "OLDKEY000002", "old", "old"}));
}

TEST_F(StatusQuery, NoSelectedRowAsksNothing) {
  hub.dlg.m_lstClients.SetSelectionMark(-1);
  hub.dlg.OnUpdateStatus();
  EXPECT_FALSE(agent.waitFor(1, 300));
  EXPECT_TRUE(hub.script.entries().empty());
}

}  // namespace
