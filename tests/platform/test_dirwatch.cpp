/*
 * Tests DirWatch, which watches one folder and, through Next, reports the name of each file closed
 * after writing or moved in; otherwise Next reports a timeout, an overflow, a stop or an error.
 * Each test builds its folder under a fresh MachineRoot and changes it with plain host calls. It
 * then reads results with Next or with Drain, which collects names until a quiet period passes.
 * Wake and RequestStop end a blocked Next from elsewhere: a stop also holds for every later call,
 * while a wake ends one wait. The last test drives a watcher from a Worker loop, through pause,
 * resume and stop.
 */
#include "platform/dirwatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "tests/support/machine_root.h"

using corvane::DirWatch;
using R = corvane::DirWatch::Result;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change to the wall clock cannot bend the promptness bounds that the
// tests check with this value.
long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Every test gets its own MachineRoot. SetUp creates dir_ before any DirWatch is built, because a
// watcher on a missing folder does not open (see WhatCannotBeWatchedIsAnError).
class DirWatchTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Collects names until nothing comes for quietMs.
  std::vector<std::string> Drain(DirWatch& w, int quietMs = 100) {
    // The loop ends at the first result that is not a name: a timeout, but also an error, overflow
    // or stop. Callers tell these apart only through the names list they compare.
    std::vector<std::string> names;
    std::string n;
    while (w.Next(&n, quietMs) == R::Name) names.push_back(n);
    return names;
  }
  // Members are initialised in declaration order. root_ reads machine_, and dir_ reads root_, so
  // moving these declarations would build paths from an empty string.
  corvane::test::MachineRoot machine_;
  const std::string root_ = machine_.root();
  const std::string dir_ = root_ + "/drive_c/Data/TQSTATUS";
};

}  // namespace

TEST_F(DirWatchTest, OpensThroughAWindowsPathWithoutRegardToCase) {
  // Case and separators differ from the host path on purpose: the drive letter, backslashes and
  // "DATA" versus "Data" must all resolve to dir_.
  DirWatch w("C:\\DATA\\TqStatus");
  ASSERT_TRUE(w.IsOpen());
  Write(dir_ + "/101.stat", "x");
  std::string n;
  ASSERT_EQ(w.Next(&n, 2000), R::Name);
  EXPECT_EQ(n, "101.stat");
}

TEST_F(DirWatchTest, WhatCannotBeWatchedIsAnError) {
  Write(root_ + "/plain", "x");
  // Two ways to fail: a Windows path to a folder that does not exist, and a host path to a plain
  // file rather than a folder.
  for (std::string path : {std::string("C:\\Data\\Missing"), root_ + "/plain"}) {
    SCOPED_TRACE(path);
    DirWatch w(path);
    EXPECT_FALSE(w.IsOpen());
    std::string n;
    // A watcher that did not open reports Error from Next, never Timeout, so a caller's loop
    // cannot mistake it for a quiet folder.
    EXPECT_EQ(w.Next(&n, 10), R::Error);
  }
}

TEST_F(DirWatchTest, DeliversEveryCloseOfAWrittenFileInOrder) {
  DirWatch w(dir_);
  ASSERT_TRUE(w.IsOpen());
  // A is closed twice, so it must come out twice. Repeats are not merged, and names arrive in the
  // order of the closes.
  Write(dir_ + "/A", "1");
  Write(dir_ + "/B", "2");
  Write(dir_ + "/A", "3");
  EXPECT_EQ(Drain(w), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(DirWatchTest, FileWrittenInManyPiecesIsOneChange) {
  DirWatch w(dir_);
  // Raw open/write keeps the descriptor open across all 50 writes (300 bytes). With a stream, each
  // piece might be flushed and closed in ways the test could not control.
  int fd = open((dir_ + "/big.stat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(write(fd, "line\r\n", 6), 6);
  std::string n;
  // Writes alone must produce nothing: only the close counts as a change.
  EXPECT_EQ(w.Next(&n, 50), R::Timeout) << "reported before the writer closed";
  close(fd);
  EXPECT_EQ(Drain(w), (std::vector<std::string>{"big.stat"}));
}

TEST_F(DirWatchTest, FilesMovedInAreReported) {
  std::string outside = root_ + "/outside";
  std::filesystem::create_directories(outside);
  // Both files exist before the watcher is built, so their creation is never seen; only the two
  // renames below can be reported.
  Write(outside + "/102.stat", "x");
  Write(dir_ + "/103.tmp", "y");
  DirWatch w(dir_);
  std::filesystem::rename(outside + "/102.stat", dir_ + "/102.stat");
  // A writer that writes a temporary file and renames it into place.
  std::filesystem::rename(dir_ + "/103.tmp", dir_ + "/103.stat");
  EXPECT_EQ(Drain(w), (std::vector<std::string>{"102.stat", "103.stat"}));
}

TEST_F(DirWatchTest, ChangesThatAreNotWrittenFilesAreNotReported) {
  Write(dir_ + "/old", "x");
  Write(dir_ + "/leaving", "x");
  std::filesystem::create_directories(dir_ + "/sub");
  // Each case gets a fresh watcher, built after the fixture files exist. The cases run in table
  // order, and "read and closed" must run before "file deleted", which removes "old".
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"read and closed", [&] { std::ifstream in(dir_ + "/old"); std::string s; in >> s; }},
      {"folder made", [&] { std::filesystem::create_directories(dir_ + "/newdir"); }},
      {"file written in a sub-folder", [&] { Write(dir_ + "/sub/f", "x"); }},
      {"folder moved in", [&] {
         std::filesystem::create_directories(root_ + "/d");
         std::filesystem::rename(root_ + "/d", dir_ + "/d");
       }},
      {"file deleted", [&] { std::filesystem::remove(dir_ + "/old"); }},
      {"file moved out", [&] { std::filesystem::rename(dir_ + "/leaving", root_ + "/left"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirWatch w(dir_);
    c.act();
    // A 50 ms quiet period keeps the six cases quick. An empty list means none of the acts
    // produced a name within that time.
    EXPECT_EQ(Drain(w, 50), std::vector<std::string>{});
  }
}

TEST_F(DirWatchTest, StopEndsABlockedWaitPromptlyAndForGood) {
  DirWatch w(dir_);
  R got = R::Name;
  std::atomic<bool> waiting{false};
  Clock::time_point returned;
  std::thread t([&] {
    std::string n;
    // The flag is set just before Next, so the main thread can tell the thread has at least
    // reached the call.
    waiting = true;
    // A negative timeout is passed here; in this test only RequestStop ends the wait.
    got = w.Next(&n, -1);
    returned = Clock::now();
  });
  // The wait has begun (a loaded machine may start the thread late).
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (!waiting && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A further 50 ms gives the thread time to be inside Next rather than just before it, so the
  // stop really interrupts a blocked wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto asked = Clock::now();
  w.RequestStop();
  t.join();
  EXPECT_EQ(got, R::Stopped);
  EXPECT_LT(MsSince(asked), 1000);
  // If Next had returned before the stop was asked, returned would be earlier than asked.
  EXPECT_GE(returned, asked);  // it waited for the stop
  // Later calls stop too, even with changes waiting.
  Write(dir_ + "/A", "x");
  std::string n;
  // A change is waiting and 1000 ms are allowed, yet the stop still wins: once stopped, the
  // watcher stays stopped.
  EXPECT_EQ(w.Next(&n, 1000), R::Stopped);
}

TEST_F(DirWatchTest, WakeEndsOneWaitEarlyAndLosesNoChange) {
  DirWatch w(dir_);
  std::string n;
  // Wake comes before any wait. It is remembered and ends the next Next early, so a wake sent
  // between two waits is not lost.
  w.Wake();
  auto t = Clock::now();
  // The woken wait reports Timeout, not a name, and well within its 5000 ms.
  EXPECT_EQ(w.Next(&n, 5000), R::Timeout);
  EXPECT_LT(MsSince(t), 1000);
  Write(dir_ + "/A", "x");
  // After the wake, the watch still delivers the following change.
  EXPECT_EQ(w.Next(&n, 2000), R::Name);
  EXPECT_EQ(n, "A");
}

TEST_F(DirWatchTest, TimeoutWithoutChanges) {
  DirWatch w(dir_);
  // Preset, so the test can show that a timeout leaves the output string untouched.
  std::string n = "unchanged";
  auto t = Clock::now();
  EXPECT_EQ(w.Next(&n, 80), R::Timeout);
  // The bound is 79, not 80, because duration_cast truncates: a wait of 79.9 ms counts as 79.
  EXPECT_GE(MsSince(t), 79);
  EXPECT_EQ(n, "unchanged");
}

TEST_F(DirWatchTest, RemovedFolderIsAnErrorAfterItsChanges) {
  DirWatch w(dir_);
  Write(dir_ + "/A", "x");
  // The folder is removed after the write. The queued name must still come out first, and only
  // then the Error.
  std::filesystem::remove_all(dir_);
  std::string n;
  EXPECT_EQ(w.Next(&n, 2000), R::Name);
  EXPECT_EQ(n, "A");
  EXPECT_EQ(w.Next(&n, 2000), R::Error);
}

TEST_F(DirWatchTest, InjectedOverflowIsReportedOnceThenWatchingGoesOn) {
  DirWatch w(dir_);
  Write(dir_ + "/lost", "x");
  // The overflow drops what was queued before it. The name "lost" is never delivered, and the
  // overflow is reported exactly once.
  w.InjectOverflow();
  std::string n;
  EXPECT_EQ(w.Next(&n, 1000), R::Overflow);
  EXPECT_EQ(w.Next(&n, 50), R::Timeout);
  Write(dir_ + "/after", "x");
  EXPECT_EQ(Drain(w), (std::vector<std::string>{"after"}));
}

TEST_F(DirWatchTest, HostQueueOverflowIsReported) {
  long limit = 0;
  // Reads the kernel's inotify queue limit. The test is skipped when the limit cannot be read or
  // is above 100000, so the number of files stays bounded.
  if (FILE* f = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (fscanf(f, "%ld", &limit) != 1) limit = 0;
    fclose(f);
  }
  if (limit <= 0 || limit > 100000) GTEST_SKIP() << "host queue limit " << limit;
  DirWatch w(dir_);
  // Fifty more files than the queue holds guarantees an overflow. For example, a limit of 1000
  // gives 1050 files, named 0 to 1049.
  const long files = limit + 50;
  for (long i = 0; i < files; ++i) {
    std::string p = dir_ + "/" + std::to_string(i);
    // Each empty file is opened for writing and closed, which is one reportable change. Names are
    // the loop counter, so delivery order can be checked by comparing each name with the count so
    // far.
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  long names = 0;
  bool overflow = false;
  std::string n;
  // The names must come in sequence, all before a single overflow mark. The first Timeout ends the
  // loop, and any other result fails.
  for (;;) {
    R r = w.Next(&n, 200);
    if (r == R::Name) {
      ASSERT_FALSE(overflow) << "names after the overflow mark";
      ASSERT_EQ(n, std::to_string(names)) << "out of order";
      ++names;
    } else if (r == R::Overflow) {
      EXPECT_FALSE(overflow) << "overflow reported twice";
      overflow = true;
    } else {
      EXPECT_EQ(r, R::Timeout);
      break;
    }
  }
  EXPECT_TRUE(overflow);
  // No more names can arrive than the host queue held.
  EXPECT_LE(names, limit);
  EXPECT_GT(names, 0);
  // After the overflow, watching goes on and new changes are reported normally.
  Write(dir_ + "/after", "x");
  EXPECT_EQ(Drain(w), (std::vector<std::string>{"after"}));
}

TEST_F(DirWatchTest, WatcherWorkerPausesAndStopsWhileBlocked) {
  // The status watcher's loop: a worker blocked in Next must still honour a
  // pause (asked by the GUI thread with a timeout) and a stop promptly.
  DirWatch w(dir_);
  std::vector<std::string> seen;
  std::mutex m;
  corvane::Worker worker;
  worker.Start([&](corvane::WorkerContext& ctx) -> DWORD {
    // The hook turns the worker's own requests into watcher calls. On a stop it calls RequestStop,
    // so the blocked Next returns Stopped and the loop exits. On anything else it calls Wake, so
    // Next returns and the loop reaches PausePoint.
    corvane::WakeHookScope hook(ctx, [&] {
      if (ctx.StopRequested())
        w.RequestStop();
      else
        w.Wake();
    });
    std::string n;
    for (;;) {
      // A pause takes effect only here, between waits. Without the Wake in the hook, a worker
      // blocked in Next would never get here.
      ctx.PausePoint();
      R r = w.Next(&n, -1);
      if (r == R::Stopped) return 0;
      if (r == R::Name) {
        std::lock_guard<std::mutex> lk(m);
        seen.push_back(n);
      }
    }
  });
  // Gives the worker time to block in Next before the pause is asked.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto t = Clock::now();
  // RequestPause waits up to 2000 ms for the worker to reach its pause point; true means it did.
  ASSERT_TRUE(worker.RequestPause(2000));
  EXPECT_LT(MsSince(t), 1000);
  Write(dir_ + "/during", "x");  // kept for after the pause
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> lk(m);
    // While the worker is paused, nothing may be consumed; the change stays queued in the watcher.
    EXPECT_TRUE(seen.empty());
  }
  worker.Resume();
  t = Clock::now();
  // After Resume, the worker's next Next returns the queued name; the loop polls for up to 3000
  // ms.
  for (;;) {
    {
      std::lock_guard<std::mutex> lk(m);
      if (!seen.empty()) break;
    }
    ASSERT_LT(MsSince(t), 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(seen, std::vector<std::string>{"during"});
  t = Clock::now();
  worker.RequestStop();
  // The stop goes through the hook to RequestStop, so Next returns Stopped and the worker returns
  // 0 well inside the join timeout.
  EXPECT_TRUE(worker.Join(2000));
  EXPECT_LT(MsSince(t), 1000);
}
