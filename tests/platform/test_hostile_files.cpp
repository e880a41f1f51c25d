// What the file layer does with things in the machine root that are not
// the files it expects: FIFOs, sockets, devices, huge or unreadable files.
// Every call answers at once with a Windows error and changes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/winsock.h"
#undef socket  // the fixture binds host sockets of its own

namespace fs = std::filesystem;

namespace {

class HostileFiles : public ::testing::Test {
 public:
  // The kinds of things that are not regular files.
  enum class Kind { Fifo, Socket, DevZero, Folder };

 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/hostile_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    fs::create_directories(root_ + "/drive_c/QK");
    corvane::ProfileCacheClear();
  }
  void TearDown() override {
    corvane::ProfileCacheClear();
    fs::remove_all(root_);
  }
  std::string Host(const std::string& rel) { return root_ + "/" + rel; }

  // Runs fn on a thread and fails when it does not come back soon; a FIFO
  // that held it is then opened from the other side so it can end.
  void Promptly(const std::string& what, const std::string& fifo, const std::function<void()>& fn) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << what << " blocked on " << fifo;
      int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      done.wait();
      if (fd >= 0) ::close(fd);
    }
  }

  static const char* Name(Kind k) {
    switch (k) {
      case Kind::Fifo: return "fifo";
      case Kind::Socket: return "socket";
      case Kind::DevZero: return "link to /dev/zero";
      default: return "folder";
    }
  }
  void Make(Kind k, const std::string& host) {
    switch (k) {
      case Kind::Fifo: ASSERT_EQ(mkfifo(host.c_str(), 0644), 0); break;
      case Kind::Socket: {
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        ASSERT_LT(host.size(), sizeof a.sun_path);
        std::strcpy(a.sun_path, host.c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        sockets_.push_back(s);
        break;
      }
      case Kind::DevZero: fs::create_symlink("/dev/zero", host); break;
      case Kind::Folder: fs::create_directory(host); break;
    }
  }
  void CloseSockets() {
    for (int s : sockets_) ::close(s);
    sockets_.clear();
  }
  static bool SameKind(Kind k, const std::string& host) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return false;
    switch (k) {
      case Kind::Fifo: return S_ISFIFO(st.st_mode);
      case Kind::Socket: return S_ISSOCK(st.st_mode);
      case Kind::DevZero: return S_ISLNK(st.st_mode);
      default: return S_ISDIR(st.st_mode);
    }
  }

  std::string root_;
  std::vector<int> sockets_;
};

constexpr HostileFiles::Kind kKinds[] = {HostileFiles::Kind::Fifo, HostileFiles::Kind::Socket,
                                         HostileFiles::Kind::DevZero, HostileFiles::Kind::Folder};

TEST_F(HostileFiles, ProfileCallsRefuseWhatIsNotARegularFile) {
  const char* ini = "C:\\QK\\agent.ini";
  const std::string host = Host("drive_c/QK/agent.ini");
  for (Kind k : kKinds) {
    SCOPED_TRACE(Name(k));
    Make(k, host);
    Promptly("GetPrivateProfileStringA", host, [&] {
      char buf[64] = "x";
      EXPECT_EQ(GetPrivateProfileStringA("data", "key", "dflt", buf, sizeof buf, ini), 4u);
      EXPECT_STREQ(buf, "dflt");
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    });
    Promptly("ProfileFile", host, [&] {
      corvane::ProfileFile f(ini);
      EXPECT_EQ(f.Section("data").GetInt("key", 7), 7);
    });
    Promptly("WritePrivateProfileStringA", host, [&] {
      EXPECT_FALSE(WritePrivateProfileStringA("data", "key", "v", ini));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    });
    EXPECT_TRUE(SameKind(k, host));
    CloseSockets();
    fs::remove_all(host);
    corvane::ProfileCacheClear();
  }
}

// Name lookups of the discovery walk read the hosts file: whatever is planted
// there answers at once, and a file past the cap is not read at all.
TEST_F(HostileFiles, NameLookupsReadNoHostsFileThatIsNoFileOrTooBig) {
  const std::string host = Host("drive_c/Windows/System32/drivers/etc/hosts");
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host) << "127.0.0.5 planted-pc\n";
  ASSERT_NE(gethostbyname("planted-pc"), nullptr);
  fs::resize_file(host, (size_t(32) << 20) + 1);
  EXPECT_EQ(gethostbyname("planted-pc"), nullptr);
  fs::remove(host);
  for (Kind k : kKinds) {
    SCOPED_TRACE(Name(k));
    Make(k, host);
    Promptly("gethostbyname", host, [&] { EXPECT_EQ(gethostbyname("planted-pc"), nullptr); });
    CloseSockets();
    fs::remove_all(host);
  }
}

TEST_F(HostileFiles, FileCallsRefuseWhatIsNotARegularFile) {
  const char* win = "C:\\QK\\thing";
  const std::string host = Host("drive_c/QK/thing");
  std::ofstream(Host("drive_c/QK/plain")) << "abc";
  for (Kind k : kKinds) {
    SCOPED_TRACE(Name(k));
    Make(k, host);
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
      Promptly("CreateFileA", host, [&] {
        HANDLE h = CreateFileA(win, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << disposition;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
      });
    }
    for (const char* mode : {"r", "rb", "a", "w+"}) {
      Promptly("WinFopen", host, [&] {
        FILE* f = corvane::WinFopen(win, mode);
        EXPECT_EQ(f, nullptr) << mode;
        if (f) std::fclose(f);
      });
    }
    Promptly("CopyFileA from it", host, [&] { EXPECT_FALSE(CopyFileA(win, "C:\\QK\\copy", FALSE)); });
    Promptly("CopyFileA onto it", host, [&] { EXPECT_FALSE(CopyFileA("C:\\QK\\plain", win, FALSE)); });
    EXPECT_FALSE(fs::exists(Host("drive_c/QK/copy")));
    EXPECT_TRUE(SameKind(k, host));
    CloseSockets();
    fs::remove_all(host);
  }
}

TEST_F(HostileFiles, RegistryRefusesWhatIsNotARegularFile) {
  const std::string host = Host("registry.txt");
  for (Kind k : kKinds) {
    SCOPED_TRACE(Name(k));
    Make(k, host);
    Promptly("RegOpenKeyExA", host, [&] {
      HKEY key = nullptr;
      EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
      EXPECT_EQ(key, nullptr);
    });
    Promptly("RegCreateKeyExA", host, [&] {
      HKEY key = nullptr;
      EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
                ERROR_ACCESS_DENIED);
      if (key) RegCloseKey(key);
    });
    EXPECT_TRUE(SameKind(k, host));
    CloseSockets();
    fs::remove_all(host);
  }
}

// A sparse file of 100 GB costs no disk; read by its size it would take
// all memory. Over the limit a profile file is unreadable, and a write
// leaves it as it is.
TEST_F(HostileFiles, HugeProfileFileIsUnreadableAndLeftAlone) {
  const char* ini = "C:\\QK\\status.ini";
  const std::string host = Host("drive_c/QK/status.ini");
  for (unsigned long long size : {100ULL << 30, (32ULL << 20) + 1}) {
    SCOPED_TRACE(size);
    std::ofstream(host) << "[data]\r\nkey=1\r\n";
    fs::resize_file(host, size);
    corvane::ProfileCacheClear();
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("data", "key", "no", buf, sizeof buf, ini), 2u);
    EXPECT_STREQ(buf, "no");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_FALSE(WritePrivateProfileStringA("data", "key", "2", ini));
    EXPECT_EQ(fs::file_size(host), size);
  }
  // At the limit it is still read.
  std::string text = "[data]\r\nkey=1\r\n";
  text.resize(32u << 20, ' ');
  std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
  corvane::ProfileCacheClear();
  EXPECT_EQ(GetPrivateProfileIntA("data", "key", 0, ini), 1u);
}

// registry.txt that exists but cannot be read must not be replaced by the
// little a change would write into an empty hive.
TEST_F(HostileFiles, UnreadableRegistryIsNeverReplaced) {
  const std::string host = Host("registry.txt");
  {
    std::ofstream(host) << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Mirelund\\Halvorn\\Config]\n\"QKPATH\"=sz:\"C:\\QK\\\"\n";
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Config", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Reading /proc/self/mem at offset 0 fails with an I/O error.
  fs::rename(host, host + ".real");
  fs::create_symlink("/proc/self/mem", host);
  const BYTE v[] = "1";
  EXPECT_EQ(RegSetValueExA(key, "CompanyName", 0, REG_SZ, v, sizeof v), ERROR_READ_FAULT);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                            nullptr),
            ERROR_READ_FAULT);
  EXPECT_EQ(RegDeleteValueA(key, "QKPATH"), ERROR_READ_FAULT);
  EXPECT_TRUE(fs::is_symlink(host));
  // Back in place, the values are as they were.
  fs::remove(host);
  fs::rename(host + ".real", host);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "QKPATH", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "CompanyName", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

}  // namespace
