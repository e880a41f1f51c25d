// Orders pending in a PC's settings file survive a request however many
// there are: the value is read whole, so nothing is cut, lost or written
// back as a broken fragment.
#include <gtest/gtest.h>

#include "services/settingspush.h"
#include "remote/request.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/fake_agent.h"

using namespace corvane::test;

namespace {

constexpr const char* kKey = "KEYPENDING01";

TEST(PendingOrders, ManyPendingOrdersAreAllKeptByTheTaskManagersRequest) {
  FakeAgent agent;
  RemoteHub hub;
  hub.markRow(kKey, "127.0.4.7");
  CRemotePc pc;
  ASSERT_TRUE(TakeMarkedPc(&pc));
  // As the commands dialog leaves them: one order per click, far past
  // 4,096 bytes; the task manager's own earlier order among them.
  std::string pending, kept;
  for (int i = 1; i <= 260; ++i) {
    const std::string order = "KILL$process_number_" + std::to_string(i) + ".exe$" + std::to_string(i) + "L";
    pending += (i > 1 ? "," : "") + order;
    kept += order + ",";
    if (i == 130) pending += ",LIST$$-1L";
  }
  const std::string file = PushHub::settingsFile(kKey);
  hub.root.writeFile(file, "[data]\r\nProcess=" + pending + "\r\n");

  EXPECT_EQ(ClientFileRequest(pc, RemoteRequest::ProcessList, "LIST$$-1L"), RequestOutcome::Sent);
  EXPECT_EQ(ReadWholeSetting(file.c_str(), "data", "process", "-"), kept + "LIST$$-1L");
  EXPECT_TRUE(agent.waitFor(1, 5000));
}

TEST(PendingOrders, WholeReadsGiveAnyLengthAndTheDefault) {
  RemoteHub hub;
  const std::string file = DataFile("whole.ini");
  for (size_t n : {0, 1, 1022, 1023, 1024, 4095, 4096, 70000}) {
    SCOPED_TRACE(n);
    const std::string value(n, 'v');
    hub.root.writeFile(file, "[data]\r\nkey=" + value + "\r\n");
    EXPECT_EQ(ReadWholeSetting(file.c_str(), "data", "key", "-"), value);
  }
  EXPECT_EQ(ReadWholeSetting(file.c_str(), "data", "missing", "-"), "-");
}

}  // namespace
