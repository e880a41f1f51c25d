// Several processes writing one private-profile file, as the console, its
// "/S" run and local agents do: every call that returns TRUE stays written,
// and no reader or later writer sees a write half done.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/machine_root.h"

namespace fs = std::filesystem;

namespace {

const char* kIni = "C:\\QK\\shared.ini";

class ProfileWriters : public ::testing::Test {
 protected:
  void SetUp() override { corvane::ProfileCacheClear(); }
  void TearDown() override { corvane::ProfileCacheClear(); }
  corvane::test::MachineRoot machine_;
  std::string Host() const { return machine_.hostPath(kIni); }
  void Put(const std::string& bytes) const { std::ofstream(Host(), std::ios::binary | std::ios::trunc) << bytes; }
  std::string Get() const {
    std::ifstream in(Host(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  ino_t Inode() const {
    struct stat st;
    return stat(Host().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(Host()).parent_path()))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename());
    return out;
  }
  // Runs body in a child process; its exit code is what body returns.
  static pid_t Child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// Two processes each add 1,000 keys and update 100 keys of their own twice
// (adds land as appends or copies, updates as rewrites), all at once.
TEST_F(ProfileWriters, TwoProcessesLoseNoKeyOverTwoThousandAddsAndUpdates) {
  constexpr int kAdds = 1000, kOwned = 100;
  std::string start = "[data]\r\n";
  for (int p = 0; p < 2; ++p)
    for (int j = 0; j < kOwned; ++j) start += "U" + std::to_string(p) + "_" + std::to_string(j) + "=old\r\n";
  Put(start);
  int go[2];
  ASSERT_EQ(0, pipe(go));
  std::vector<pid_t> kids;
  for (int p = 0; p < 2; ++p) {
    kids.push_back(Child([&, p]() -> int {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 1) return 3;
      int failed = 0;
      // The other writer may hold the lock past the wait limit on a loaded
      // machine: that failure is said (sharing violation) and is tried
      // again, as a caller would; any other failure counts.
      auto write = [](const std::string& key, const std::string& value) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
          if (WritePrivateProfileStringA("data", key.c_str(), value.c_str(), kIni)) return true;
          if (GetLastError() != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() > until) return false;
        }
      };
      for (int i = 0; i < kAdds; ++i) {
        const std::string key = "P" + std::to_string(p) + "_" + std::to_string(i);
        failed += !write(key, std::to_string(i));
        if (i % 5 == 0) {
          const int j = (i / 5) % kOwned;
          const std::string own = "U" + std::to_string(p) + "_" + std::to_string(j);
          const std::string value = "v" + std::to_string(i / 5 / kOwned);
          failed += !write(own, value);
        }
      }
      return failed ? 1 : 0;
    }));
  }
  close(go[0]);
  ASSERT_EQ(2, write(go[1], "gg", 2));
  close(go[1]);
  for (pid_t k : kids) EXPECT_EQ(0, Wait(k));
  corvane::ProfileCacheClear();
  int lost = 0, stale = 0;
  char buf[32];
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kAdds; ++i) {
      const std::string key = "P" + std::to_string(p) + "_" + std::to_string(i);
      GetPrivateProfileStringA("data", key.c_str(), "", buf, sizeof buf, kIni);
      lost += std::string(buf) != std::to_string(i);
    }
    for (int j = 0; j < kOwned; ++j) {
      const std::string own = "U" + std::to_string(p) + "_" + std::to_string(j);
      GetPrivateProfileStringA("data", own.c_str(), "", buf, sizeof buf, kIni);
      stale += std::string(buf) != "v1";
    }
  }
  EXPECT_EQ(0, lost);
  EXPECT_EQ(0, stale);
  EXPECT_TRUE(TempFiles().empty());
}

// An append stays in place only within the file's last page; one that
// would cross into the next page goes to a copy renamed over, with the old
// bytes exactly as they were.
TEST_F(ProfileWriters, AppendsCrossingAPageGoToACopy) {
  std::string start = "[data]\n";  // LF ends stay as they are
  start += "pad=" + std::string(4096 - 40 - start.size() - 5, 'x') + "\n";
  ASSERT_EQ(start.size(), 4096u - 40);
  Put(start);
  struct Step {
    const char* key;
    const char* value;
    bool inPlace;
  } steps[] = {
      {"a", "1234567890", true},            // 14 bytes: 4070
      {"b", "12345678901234567890", true},  // 24 bytes: 4094
      {"c", "1", false},                    // 5 bytes would cross 4096
      {"d", nullptr, true},                 // 4,004 bytes fit the second page
  };
  std::string want = start;
  const std::string big(4000, 'y');
  for (const auto& s : steps) {
    const std::string value = s.value ? s.value : big;
    const ino_t before = Inode();
    ASSERT_TRUE(WritePrivateProfileStringA("data", s.key, value.c_str(), kIni)) << s.key;
    want += std::string(s.key) + "=" + value + "\r\n";
    EXPECT_EQ(want, Get()) << s.key;
    EXPECT_EQ(s.inPlace, Inode() == before) << s.key << " at " << want.size();
  }
  // A value larger than a page is never appended in place.
  const ino_t before = Inode();
  ASSERT_TRUE(WritePrivateProfileStringA("data", "e", std::string(8 << 20, 'z').c_str(), kIni));
  EXPECT_NE(before, Inode());
}

// A reader waits while another process holds the file's write lock in the
// middle of an append, and then reads the whole line.
TEST_F(ProfileWriters, ReadersWaitForAnAppendUnderWay) {
  Put("[data]\r\nfirst=1\r\n");
  int fd = open(Host().c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_EX));
  ASSERT_EQ(8, write(fd, "late=hal", 8));
  auto reader = std::async(std::launch::async, [] {
    char buf[32];
    GetPrivateProfileStringA("data", "late", "none", buf, sizeof buf, kIni);
    return std::string(buf);
  });
  EXPECT_EQ(std::future_status::timeout, reader.wait_for(std::chrono::milliseconds(300)));
  ASSERT_EQ(7, write(fd, "f done\n", 7));
  close(fd);  // the lock goes with it
  EXPECT_EQ("half done", reader.get());
}

// Writers killed at any moment of a rewrite leave at most the copy they
// were writing, and the next rewrite of the file takes it away.
TEST_F(ProfileWriters, KilledWritersLeaveNoCopiesBehind) {
  std::string start = "[data]\r\n";
  for (int i = 0; i < 2000; ++i) start += "k" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
  Put(start);
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    pid_t pid = Child([]() -> int {
      for (int i = 0;; ++i) WritePrivateProfileStringA("data", "k1", (i & 1) ? "odd" : "even", kIni);
    });
    usleep(std::uniform_int_distribution<int>(200, 4000)(rng));
    kill(pid, SIGKILL);
    Wait(pid);
  }
  corvane::ProfileCacheClear();
  ASSERT_TRUE(WritePrivateProfileStringA("data", "k1", "final", kIni));
  EXPECT_EQ(std::vector<std::string>{}, TempFiles());
  char buf[64];
  EXPECT_EQ(40u, GetPrivateProfileStringA("data", "k1999", "", buf, sizeof buf, kIni));
}

// A folder watcher (the status watcher) hears one notice per write of the
// file and none for a write that changes nothing: the lock raises none.
TEST_F(ProfileWriters, LockingRaisesNoChangeNotice) {
  Put("[data]\r\nk=1\r\n");
  const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GE(inotify_add_watch(in, fs::path(Host()).parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  auto notices = [&] {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = read(in, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + got;) {
        auto* ev = reinterpret_cast<inotify_event*>(p);
        if (ev->len && std::string(ev->name) == "shared.ini") ++n;
        p += sizeof(inotify_event) + ev->len;
      }
    }
    return n;
  };
  struct Step {
    const char* what;
    const char* key;
    const char* value;
    int notices;
  } steps[] = {
      {"unchanged value", "k", "1", 0},
      {"append", "j", "2", 1},
      {"rewrite", "k", "3", 1},
      {"unchanged again", "j", "2", 0},
  };
  for (const auto& st : steps) {
    ASSERT_TRUE(WritePrivateProfileStringA("data", st.key, st.value, kIni)) << st.what;
    EXPECT_EQ(st.notices, notices()) << st.what;
  }
  close(in);
}

}  // namespace
