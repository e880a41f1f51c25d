// corvane-fake-agent as the run command starts it: answers for the clients
// of its machine root on their own addresses and ends cleanly on SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/machine_root.h"

// posix_spawn is handed this process's environment, so the child runs with the same variables set
// in main.
extern char** environ;

namespace corvane::test {
namespace {

TEST(FakeAgentProgram, AnswersForTheRootsClientsAndEndsOnTerm) {
  MachineRoot machine;
  // This client's ini and stat files supply the fields that the reply is expected to carry.
  machine.writeFile("C:\\ProgramData\\Halvorn\\ClientUPDH\\BBBB00000031.ini", "[Status]\r\nIP=127.0.0.31\r\nHost=PC-31\r\n");
  machine.writeFile("C:\\ProgramData\\Halvorn\\TQSTATUS\\BBBB00000031.stat",
                    "[Status]\r\nUpdateDate=2026/02/03\r\nExpiryDate=04/05/2027\r\n");

  int reply = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(reply, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_port = htons(24606);
  me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(reply, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);

  const std::string program = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-fake-agent";
  std::string root = machine.root();
  char* argv[] = {const_cast<char*>(program.c_str()), root.data(), nullptr};
  pid_t pid = 0;
  // The program is given the machine root as its only argument.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

  // Asked until it listens: the reply comes from the client's address.
  int out = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in pc{};
  pc.sin_family = AF_INET;
  pc.sin_port = htons(23838);
  inet_pton(AF_INET, "127.0.0.31", &pc.sin_addr);
  std::string got;
  sockaddr_in src{};
  // Resends up to 50 times with a 200 ms wait each, about 10 s in all, because the program may not
  // be listening yet.
  for (int i = 0; i < 50 && got.empty(); ++i) {
    // "STATUS" is sent to the client's own address on port 23838.
    sendto(out, "STATUS", 6, 0, reinterpret_cast<sockaddr*>(&pc), sizeof pc);
    pollfd p{reply, POLLIN, 0};
    if (poll(&p, 1, 200) == 1) {
      char buf[1024];
      socklen_t len = sizeof src;
      ssize_t n = recvfrom(reply, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &len);
      if (n > 0) got.assign(buf, static_cast<size_t>(n));
    }
  }
  close(out);
  close(reply);
  // The fields are '$'-separated with a trailing '$'. The key, host and both dates come from the
  // files written above.
  EXPECT_EQ(got, "8$BBBB00000031$PC-31$2026/02/03$04/05/2027$");
  char ip[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &src.sin_addr, ip, sizeof ip);
  // The reply's source is the client's address, not 127.0.0.1.
  EXPECT_STREQ(ip, "127.0.0.31");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  // A normal exit with code 0 shows that SIGTERM ended the program in an orderly way.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace corvane::test
