// Whether a process id still names a running process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/process.h"

namespace {

TEST(IsProcessAlive, OwnProcessYesIdsThatNameNoneNo) {
  const struct {
    DWORD pid;
    BOOL alive;
  } cases[] = {
      {static_cast<DWORD>(getpid()), TRUE},
      {1, TRUE},  // init: exists though we may not signal it
      {0, FALSE},  // would address our own process group
      {static_cast<DWORD>(INT_MAX) + 1, FALSE},  // negative as a pid_t: every process
      {0xFFFFFFFFu, FALSE},                      // -1 as a pid_t
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::IsProcessAlive(c.pid), c.alive) << c.pid;
}

TEST(IsProcessAlive, EndedAndReapedChildIsGone) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(corvane::IsProcessAlive(static_cast<DWORD>(child)));
}

}  // namespace
