// No write of the console follows a link out of the machine root: a link
// planted in a folder the agents can reach (status files, settings files)
// must not carry an INI write, a file open, a copy, a move, a delete or a
// folder change to files outside. Links inside the root and the export
// desktop that the platform links to the user's desktop still take writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "tests/support/machine_root.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatus = "C:\\ProgramData\\Halvorn\\ClientUPDH";

class WriteFence : public ::testing::Test {
 protected:
  corvane::test::MachineRoot root;
  std::string outside;

  void SetUp() override {
    char tmpl[] = "/tmp/corvane-outside-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    outside = tmpl;
    Put("victim.ini", "[Status]\r\nGroupName=Old\r\n");
    Put("sub/keep.txt", "keep");
    fs::create_directories(outside + "/empty");
  }
  void TearDown() override { fs::remove_all(outside); }

  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(outside + "/" + rel).parent_path());
    std::ofstream(outside + "/" + rel, std::ios::binary) << text;
  }
  // A link at winPath (its folders made) to target.
  void Plant(const std::string& winPath, const std::string& target) {
    const std::string host = root.hostPath(winPath);
    fs::create_directories(fs::path(host).parent_path());
    fs::remove_all(host);
    fs::create_symlink(target, host);
    corvane::ProfileCacheClear();
  }
  // Every name, mode and content below folder.
  static std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      std::ostringstream v;
      v << static_cast<unsigned>(e.symlink_status().permissions()) << ":";
      if (e.is_regular_file()) v << std::ifstream(e.path(), std::ios::binary).rdbuf();
      out[e.path().string()] = v.str();
    }
    return out;
  }
  static BOOL Opened(FILE* f) {
    if (!f) return FALSE;
    fputs("x", f);
    fclose(f);
    return TRUE;
  }
  static BOOL Opened(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(h);
    return TRUE;
  }
};

struct Writer {
  const char* name;
  std::function<BOOL()> write;
};

TEST_F(WriteFence, NoWriterFollowsAFolderLinkOutOfTheRoot) {
  Plant(kStatus, outside);
  root.writeFile("C:\\inside.txt", "inside");
  const std::string in = std::string(kStatus) + "\\";
  const Writer writers[] = {
      {"profile key into an existing file",
       [&] { return WritePrivateProfileStringA("Status", "GroupName", "G", (in + "victim.ini").c_str()); }},
      {"profile key into a new file",
       [&] { return WritePrivateProfileStringA("Status", "GroupName", "G", (in + "new.ini").c_str()); }},
      {"profile section", [&] { return WritePrivateProfileSectionA("Status", "A=1\0", (in + "victim.ini").c_str()); }},
      {"profile key deleted", [&] { return WritePrivateProfileStringA("Status", "GroupName", nullptr, (in + "victim.ini").c_str()); }},
      {"fopen w", [&] { return Opened(corvane::WinFopen((in + "new.txt").c_str(), "w")); }},
      {"fopen at+", [&] { return Opened(corvane::WinFopen((in + "victim.ini").c_str(), "at+")); }},
      {"fopen r+b", [&] { return Opened(corvane::WinFopen((in + "victim.ini").c_str(), "r+b")); }},
      {"create always",
       [&] {
         return Opened(CreateFileA((in + "new.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
       }},
      {"open existing for write",
       [&] {
         return Opened(CreateFileA((in + "victim.ini").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
       }},
      {"copy into", [&] { return CopyFileA("C:\\inside.txt", (in + "copy.txt").c_str(), FALSE); }},
      {"copy over", [&] { return CopyFileA("C:\\inside.txt", (in + "victim.ini").c_str(), FALSE); }},
      {"move into", [&] { return MoveFileA("C:\\inside.txt", (in + "moved.txt").c_str()); }},
      {"move out of", [&] { return MoveFileA((in + "victim.ini").c_str(), "C:\\taken.ini"); }},
      {"replace", [&] {
         return MoveFileExA("C:\\inside.txt", (in + "victim.ini").c_str(), MOVEFILE_REPLACE_EXISTING);
       }},
      {"delete", [&] { return DeleteFileA((in + "victim.ini").c_str()); }},
      {"create folder", [&] { return CreateDirectoryA((in + "newdir").c_str(), nullptr); }},
      {"remove folder", [&] { return RemoveDirectoryA((in + "empty").c_str()); }},
      {"read-only mark", [&] { return SetFileAttributesA((in + "victim.ini").c_str(), FILE_ATTRIBUTE_READONLY); }},
      {"write time", [&] { return corvane::SetFileWriteTime((in + "victim.ini").c_str(), 1000000) ? TRUE : FALSE; }},
  };
  const auto before = Snapshot(outside);
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    SetLastError(0);
    EXPECT_FALSE(w.write());
    if (std::string(w.name) != "write time") {  // a bool, no error code
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(Snapshot(outside), before);
  }
  EXPECT_EQ(root.readFile("C:\\inside.txt"), "inside");
  EXPECT_FALSE(root.exists("C:\\taken.ini"));
}

// The folders the platform makes on its own (the temporary folder, special
// folders, the export desktop) are not made through a link leading out.
TEST_F(WriteFence, NoFolderTheSystemMakesIsMadeThroughALinkOutOfTheRoot) {
  struct Case {
    const char* name;
    const char* link;
    std::function<BOOL()> make;
  };
  char buf[MAX_PATH];
  const Case cases[] = {
      {"temporary folder", "C:\\Windows", [&] { return GetTempPathA(sizeof buf, buf) != 0 ? TRUE : FALSE; }},
      {"application data", "C:\\Users\\Public",
       [&] { return SHGetSpecialFolderPathA(nullptr, buf, CSIDL_APPDATA, TRUE); }},
      {"export desktop", "C:\\Users\\Public",
       [&] { return SHGetSpecialFolderPathA(nullptr, buf, CSIDL_DESKTOPDIRECTORY, FALSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant(c.link, outside);
    const auto before = Snapshot(outside);
    SetLastError(0);
    EXPECT_FALSE(c.make());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Snapshot(outside), before);
    fs::remove(root.hostPath(c.link));
  }
  // Without the links the same folders are made inside the root.
  EXPECT_EQ(GetTempPathA(sizeof buf, buf), 16u);
  EXPECT_TRUE(root.exists("C:\\Windows\\Temp"));
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, buf, CSIDL_APPDATA, TRUE));
  EXPECT_TRUE(root.exists("C:\\Users\\Public\\AppData\\Roaming"));
}

TEST_F(WriteFence, AFileLinkOutOfTheRootIsNotWrittenThrough) {
  const std::string copy = "C:\\ProgramData\\Halvorn\\TQLastSettings\\KEY000000001.bin";
  Plant(copy, outside + "/victim.ini");
  const Writer writers[] = {
      {"profile key", [&] { return WritePrivateProfileStringA("data", "LastSettingTime", "now", copy.c_str()); }},
      {"fopen w", [&] { return Opened(corvane::WinFopen(copy.c_str(), "w")); }},
      {"fopen a", [&] { return Opened(corvane::WinFopen(copy.c_str(), "a")); }},
      {"create always",
       [&] { return Opened(CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)); }},
      {"copy over", [&] { return CopyFileA("C:\\Windows\\win.ini", copy.c_str(), FALSE); }},
  };
  root.writeFile("C:\\Windows\\win.ini", "[x]\r\n");
  const auto before = Snapshot(outside);
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write());
    EXPECT_EQ(Snapshot(outside), before);
  }
  // The link itself lies inside the root: removing it touches nothing out there.
  EXPECT_TRUE(DeleteFileA(copy.c_str()));
  EXPECT_EQ(Snapshot(outside), before);
}

TEST_F(WriteFence, LinksInsideTheRootAndTheExportDesktopTakeWrites) {
  // A folder linked to another folder of the machine.
  root.writeFile("D:\\Real\\.keep", "");
  Plant(kStatus, root.hostPath("D:\\Real"));
  const std::string status = std::string(kStatus) + "\\KEY000000001.ini";
  EXPECT_TRUE(WritePrivateProfileStringA("Status", "GroupName", "G", status.c_str()));
  EXPECT_EQ(root.readFile("D:\\Real\\KEY000000001.ini"), "[Status]\r\nGroupName=G\r\n");

  // The desktop the platform links out for exports, and the same place
  // reached through a link of someone else's.
  const std::string desktop = outside + "/Desktop";
  fs::create_directories(desktop);
  Plant("C:\\Users\\Public\\Desktop", desktop);
  Plant("C:\\Exports", desktop);
  EXPECT_TRUE(Opened(corvane::WinFopen("C:\\Users\\Public\\Desktop\\list.csv", "wt")));
  EXPECT_TRUE(fs::exists(desktop + "/list.csv"));
  EXPECT_FALSE(Opened(corvane::WinFopen("C:\\Exports\\other.csv", "wt")));
  EXPECT_FALSE(fs::exists(desktop + "/other.csv"));
}

TEST_F(WriteFence, AFolderSwappedForALinkAfterAWriteIsCheckedAgain) {
  const std::string file = std::string(kStatus) + "\\KEY000000001.ini";
  root.writeFile(file, "[Status]\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("Status", "GroupName", "A", file.c_str()));
  // The same path now leads outside (the folder moved away, a link in its place).
  fs::rename(root.hostPath(kStatus), root.hostPath(std::string(kStatus) + "Old"));
  Put("KEY000000001.ini", "[Status]\r\nGroupName=Outside\r\n");
  Plant(kStatus, outside);
  const auto before = Snapshot(outside);
  EXPECT_FALSE(WritePrivateProfileStringA("Status", "GroupName", "B", file.c_str()));
  EXPECT_FALSE(Opened(corvane::WinFopen(file.c_str(), "at+")));
  EXPECT_EQ(Snapshot(outside), before);
}

TEST_F(WriteFence, TheRegistrySaveReplacesALinkAtItsTemporaryName) {
  const std::string tmp = root.root() + "/registry.txt." + std::to_string(getpid()) + ".tmp";
  fs::remove(tmp);
  fs::create_symlink(outside + "/victim.ini", tmp);
  const auto before = Snapshot(outside);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\FenceTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char value[] = "stays inside";
  EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Snapshot(outside), before);
  std::ifstream saved(root.root() + "/registry.txt");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("stays inside"), std::string::npos);
}

}  // namespace
