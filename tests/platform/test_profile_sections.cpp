// Several whole sections of one file in one write: the bytes left are those
// of the single section writes in the same order, from any starting file,
// and writers in two processes still lose nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/machine_root.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using Pair = std::pair<const char*, const char*>;

const char* kOne = "C:\\QK\\One.ini";
const char* kBatch = "C:\\QK\\Batch.ini";

class ProfileSections : public ::testing::Test {
 protected:
  void SetUp() override { corvane::ProfileCacheClear(); }
  void TearDown() override { corvane::ProfileCacheClear(); }
  corvane::test::MachineRoot machine_;
  std::string Host(const char* file) const { return machine_.hostPath(file); }
  void Put(const char* file, const std::string& bytes) const {
    std::ofstream(Host(file), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Get(const char* file) const {
    std::ifstream in(Host(file), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const char* file) const { return access(Host(file).c_str(), F_OK) == 0; }
  // Both files as start has them (none for nullopt), the batch's file read
  // once: a parse held from before must not hide what the batch changes.
  void Start(const std::optional<std::string>& start) const {
    corvane::ProfileCacheClear();
    unlink(Host(kOne).c_str());
    unlink(Host(kBatch).c_str());
    if (start) {
      Put(kOne, *start);
      Put(kBatch, *start);
    }
    char buf[256];
    GetPrivateProfileStringA("Exclude", "1", "", buf, sizeof buf, kBatch);
  }
};

// Starting files (nullopt: none).
std::vector<std::optional<std::string>> Starts() {
  return {
      std::nullopt,
      ""s,
      "[Exclude]\r\n1=a\r\nCount=1\r\n[File]\r\n1=f\r\nCount=1\r\n"s,           // present
      "[data]\r\nLOCAL=1\r\n"s,                                              // absent
      "[data]\r\nLOCAL=1"s,                                                  // no final break
      "[Exclude]\n1=a\nCount=1\n\n[data]\nLOCAL=1\n"s,                        // LF only
      "[Exclude]\r1=a\r[data]\rX=1\r"s,                                      // CR only
      "[exclude]\r\n1=lower\r\n\r\n[EXCLUDE]\r\n1=upper\r\n[data]\r\nA=1\r\n"s,  // other case, duplicate
      "; head\r\n[File]\r\n1=f\r\nnote\r\n; tail\r\n\r\n\r\n[Exclude]\r\n1=a\r\n\r\n"s,
      "\xEF\xBB\xBF[Exclude]\r\n1=a\r\n"s,
      "\xFF\xFE[\0E\0x\0c\0l\0u\0d\0e\0]\0\r\0\n\0\x31\0=\0a\0\r\0\n\0"s,      // UTF-16
      "\xFF\xFE[\0d\0a\0t\0a\0]\0\r\0\n\0A\0=\0\xE9\0\r\0\n\0"s,                 // UTF-16, not ASCII
      "1=outside\r\n[Exclude]\r\n1=a\r\n[File]\r\n"s,
  };
}

struct Case {
  const char* name;
  std::vector<std::pair<const char*, std::optional<std::string>>> sections;  // nullopt body: delete
};

std::vector<Case> Cases() {
  return {
      {"four lists",
       {{"Exclude", "1=x\0002=y\0Count=2\0\0"s},
        {"ExFolder", "Count=0\0\0"s},
        {"File", "1=C:\\f\0Count=1\0\0"s},
        {"Folder", "Count=0\0\0"s}}},
      {"same body again", {{"Exclude", "1=a\0Count=1\0\0"s}, {"File", "1=f\0Count=1\0\0"s}}},
      {"one section twice", {{"Exclude", "1=x\0\0"s}, {"exclude", "1=y\0\0"s}}},
      {"empty bodies", {{"Exclude", "\0"s}, {"New", "\0"s}}},
      {"delete, add back, delete missing",
       {{"Exclude", std::nullopt}, {"Exclude", "1=back\0\0"s}, {"Nope", std::nullopt}}},
      {"only deletes", {{"Exclude", std::nullopt}, {"data", std::nullopt}}},
      {"new then existing", {{"New", "A=1\0\0"s}, {"data", "B=2\0\0"s}, {"New2", "C=3\0\0"s}}},
      {"blanks, case, breaks",
       {{"  EXCLUDE  ", "1 = spaced \0line\r\nmore\0no key\0\0"s}, {"A\nB", "K=v\0\0"s}}},
      {"not UTF-8", {{"\xE9", "1=\xE9\0\0"s}, {"\xE9", "2=\xE9\0\0"s}}},
      {"single", {{"Exclude", "1=only\0\0"s}}},
  };
}

}  // namespace

TEST_F(ProfileSections, BatchLeavesTheBytesOfSingleCallsInOrder) {
  const auto starts = Starts();
  for (size_t s = 0; s < starts.size(); ++s) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE("start " + std::to_string(s) + ", " + c.name);
      Start(starts[s]);
      bool okOne = true;
      std::vector<Pair> batch;
      for (const auto& [name, body] : c.sections) {
        const char* b = body ? body->c_str() : nullptr;
        okOne = WritePrivateProfileSectionA(name, b, kOne) && okOne;
        batch.emplace_back(name, b);
      }
      SetLastError(12345);
      EXPECT_EQ(corvane::WritePrivateProfileSections(kBatch, batch.data(), batch.size()), okOne ? TRUE : FALSE);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
      EXPECT_EQ(Exists(kBatch), Exists(kOne));
      EXPECT_EQ(Get(kBatch), Get(kOne));
      // The cached parse answers as a fresh read of the bytes does.
      for (const char* sec : {"Exclude", "data", "\xC3\xA9"}) {
        char cached[1024], fresh[1024];
        DWORD nc = GetPrivateProfileSectionA(sec, cached, sizeof cached, kBatch);
        corvane::ProfileCacheClear();
        DWORD nf = GetPrivateProfileSectionA(sec, fresh, sizeof fresh, kBatch);
        EXPECT_EQ(std::string(cached, nc), std::string(fresh, nf)) << sec;
      }
    }
  }
}

// The key batch follows the single calls through a UTF-16 file too: there a
// key that is not UTF-8 reads back as another name after the first write.
TEST_F(ProfileSections, KeyBatchInUtf16FileLeavesTheBytesOfSingleCalls) {
  const std::string start = "\xFF\xFE[\0d\0a\0t\0a\0]\0\r\0\n\0A\0=\0\x31\0\r\0\n\0"s;
  Put(kOne, start);
  Put(kBatch, start);
  const Pair keys[] = {{"\xE9", "a"}, {"\xE9", "b"}, {"A", "2"}};
  for (const Pair& k : keys) ASSERT_TRUE(WritePrivateProfileStringA("data", k.first, k.second, kOne));
  ASSERT_TRUE(corvane::WritePrivateProfileKeys(kBatch, "data", keys, std::size(keys)));
  EXPECT_EQ(Get(kBatch), Get(kOne));
}

TEST_F(ProfileSections, FailsAsTheSingleCallAndWritesNothing) {
  const Pair good[] = {{"A", "K=1\0"}, {"B", "K=2\0"}};
  const Pair noName[] = {{"A", "K=1\0"}, {nullptr, "K=2\0"}};
  struct Bad {
    const char* file;
    const Pair* sections;
    size_t n;
    BOOL ok;
    DWORD err;
  };
  const Bad cases[] = {
      {"C:\\NoSuchFolder\\x.ini", good, 2, FALSE, ERROR_PATH_NOT_FOUND},
      {kBatch, noName, 2, FALSE, ERROR_INVALID_PARAMETER},
      {kBatch, nullptr, 2, FALSE, ERROR_INVALID_PARAMETER},
      {kBatch, good, 0, TRUE, ERROR_SUCCESS},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " n=" + std::to_string(c.n));
    SetLastError(12345);
    EXPECT_EQ(corvane::WritePrivateProfileSections(c.file, c.sections, c.n), c.ok);
    EXPECT_EQ(GetLastError(), c.err);
  }
  EXPECT_FALSE(Exists(kBatch));
}

// Two processes each replace two sections of their own 300 times in one
// file at once: every write's sections are there at the end, and no copy
// is left beside the file.
TEST_F(ProfileSections, TwoProcessesLoseNoSection) {
  constexpr int kRounds = 300;
  Put(kBatch, "[data]\r\nLOCAL=1\r\n");
  int go[2];
  ASSERT_EQ(0, pipe(go));
  std::vector<pid_t> kids;
  for (int p = 0; p < 2; ++p) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char ch;
      if (read(go[0], &ch, 1) != 1) _exit(3);
      int failed = 0;
      for (int i = 0; i < kRounds; ++i) {
        const std::string own = "Own" + std::to_string(p), add = "P" + std::to_string(p) + "_" + std::to_string(i);
        const std::string body = "Round=" + std::to_string(i) + '\0' + "Count=1" + '\0';
        const Pair sections[] = {{own.c_str(), body.c_str()}, {add.c_str(), body.c_str()}};
        failed += !corvane::WritePrivateProfileSections(kBatch, sections, 2);
      }
      _exit(failed ? 1 : 0);
    }
    kids.push_back(pid);
  }
  close(go[0]);
  ASSERT_EQ(2, write(go[1], "gg", 2));
  close(go[1]);
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  corvane::ProfileCacheClear();
  int lost = 0;
  for (int p = 0; p < 2; ++p) {
    const std::string own = "Own" + std::to_string(p);
    EXPECT_EQ(GetPrivateProfileIntA(own.c_str(), "Round", -1, kBatch), UINT(kRounds - 1));
    for (int i = 0; i < kRounds; ++i) {
      const std::string add = "P" + std::to_string(p) + "_" + std::to_string(i);
      lost += GetPrivateProfileIntA(add.c_str(), "Round", -1, kBatch) != UINT(i);
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(GetPrivateProfileIntA("data", "LOCAL", 0, kBatch), 1u);
  for (const auto& e : fs::directory_iterator(fs::path(Host(kBatch)).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Key and section writes mixed in one batch (bodies as text, then split
// beforehand) leave the bytes of the single calls in the same order, and the parse kept of the file answers every
// read as a fresh read of those bytes does (the keys of sections written
// whole included, and a file past the size kept parsed written twice).
TEST_F(ProfileSections, MixedBatchLeavesTheBytesOfSingleCallsInOrder) {
  using Edit = corvane::ProfileEdit;
  std::string large;
  for (int i = 1; i <= 3000; ++i) large += std::to_string(i) + "=C:\\Users\\Public\\entry" + std::to_string(i) + '\0';
  large += "Count=3000"s + '\0' + '\0';
  struct Mixed {
    const char* name;
    std::vector<Edit> edits;
  };
  const std::vector<Mixed> cases = {
      {"lists, then stamps",
       {Edit::Section("Exclude", "1=x\0Count=1\0"), Edit::Section("File", "Count=0\0"),
        Edit::Key("data", "LOCAL", "1"), Edit::Key("data", "LastSettingTime", "2026-01-01 10:00:00")}},
      {"keys into a section written whole before",
       {Edit::Section("Exclude", "1=x\0Count=1\0"), Edit::Key("exclude", "Count", "2"),
        Edit::Key(" Exclude ", "2", "y"), Edit::Key("Exclude", "1", nullptr)}},
      {"a key, then its section, then the key deleted",
       {Edit::Key("File", "1", "k"), Edit::Section("File", "2=y\0 1 = z\0"), Edit::Key("File", "1", nullptr)}},
      {"section deleted, added back by a key, another deleted",
       {Edit::Section("Exclude", nullptr), Edit::Key("Exclude", "1", "b"), Edit::Key("data", nullptr, nullptr)}},
      {"stamps first, then lists", {Edit::Key("data", "LOCAL", "2"), Edit::Section("Exclude", "1=w\0")}},
      {"large list, then stamps", {Edit::Section("Exclude", large.c_str()), Edit::Key("data", "LOCAL", "1")}},
  };
  const auto starts = Starts();
  for (size_t s = 0; s < starts.size(); ++s) {
    for (const Mixed& c : cases) {
      SCOPED_TRACE("start " + std::to_string(s) + ", " + c.name);
      Start(starts[s]);
      // The bodies split beforehand, as a push gives them.
      std::vector<corvane::ProfileBody> bodies;
      bodies.reserve(c.edits.size());
      std::vector<Edit> split = c.edits;
      for (Edit& e : split) {
        if (!e.whole || !e.value) continue;
        const char* end = e.value;
        while (*end) end += strlen(end) + 1;
        e = Edit::Section(e.section, bodies.emplace_back(std::string(e.value, end + 1)));
      }
      // Twice: the second batch meets the file the first one left.
      for (int round = 0; round < 2; ++round) {
        for (const Edit& e : c.edits) {
          if (e.whole)
            ASSERT_TRUE(WritePrivateProfileSectionA(e.section, e.value, kOne));
          else
            WritePrivateProfileStringA(e.section, e.key, e.value, kOne);
        }
        const std::vector<Edit>& batch = round == 0 ? c.edits : split;
        SetLastError(12345);
        EXPECT_TRUE(corvane::WritePrivateProfileEdits(kBatch, batch.data(), batch.size()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(Get(kBatch), Get(kOne));
      }
      // Every answer from the parse kept, then every one from the bytes.
      auto answers = [&] {
        std::vector<std::string> out;
        const char* const secs[] = {"Exclude", "File", "data", nullptr};
        const char* const keys[] = {"1", "2", "Count", "LOCAL", "LastSettingTime", "2999", nullptr};
        std::vector<char> got(65536);
        for (const char* sec : secs)
          for (const char* key : keys)
            out.emplace_back(got.data(), GetPrivateProfileStringA(sec, key, "-", got.data(), got.size(), kBatch));
        return out;
      };
      const auto cached = answers();
      corvane::ProfileCacheClear();
      EXPECT_EQ(cached, answers());
    }
  }
}
