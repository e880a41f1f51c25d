/*
 * Checks the layer that serves Windows file calls against a host folder. It covers directory
 * search, handles, copy and move, attributes, file times, text-mode streams and special folders.
 * SetUp makes a unique temporary directory and points CORVANE_ROOT at it, so a path C:\<rel> in
 * these tests lands at root_/drive_c/<rel>. Host, Put and Get reach that tree directly with
 * std::filesystem, to set up state behind the API and inspect it afterwards. Most tests walk a
 * table of cases, checking each call's result and its GetLastError code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell.h"

namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so every test gets its own root.
    char tmpl[] = "/tmp/corvane-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Overwrites any existing value. Every C: path the calls in this test resolve ends up under
    // this root.
    setenv("CORVANE_ROOT", root_.c_str(), 1);
    // Every test starts with C:\QK. DriveRootHasNoDotEntries relies on it being the only entry in
    // the drive root.
    fs::create_directories(Host("QK"));
  }
  void TearDown() override {
    // Gives the owner full rights on the root before removal, because remove_all needs to write to
    // directories it empties.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
    unsetenv("CORVANE_ROOT");
  }
  // Host path of C:\<rel> as spelled here.
  std::string Host(std::string rel) {
    // Only separators are converted; case is kept. Callers must therefore give the exact host
    // spelling, e.g. "QK\\Data\\b.ini" becomes root_/drive_c/QK/Data/b.ini.
    for (auto& c : rel)
      if (c == '\\') c = '/';
    return root_ + "/drive_c/" + rel;
  }
  void Put(const std::string& rel, const std::string& bytes) {
    // Parent folders are created first, and bytes are written in binary mode, so "\r\n" lands on
    // disk exactly as given.
    fs::create_directories(fs::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> List(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    // A failed first find returns an empty list and leaves the error code for the caller to check.
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    // The enumeration must have ended because no files were left, not because of some other
    // failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  std::string root_;
};

using Names = std::vector<std::string>;

TEST_F(FileTest, ListingsAreOrderedAndMatchWindowsWildcards) {
  for (const char* n : {"b.ini", "A.INI", "c.txt", "README", "a1.ini.bak", "Zed.ini"}) Put(std::string("QK\\Data\\") + n, "x");
  fs::create_directories(Host("QK/Data/sub.dir"));
  // A name no Windows file can have is listed by neither call.
  std::ofstream(Host("QK/Data") + "/bad:name.ini") << "x";
  struct Case {
    const char* pattern;
    Names names;
  } cases[] = {
      {"C:\\QK\\Data\\*", {".", "..", "A.INI", "a1.ini.bak", "b.ini", "c.txt", "README", "sub.dir", "Zed.ini"}},
      {"C:\\QK\\Data\\*.*", {".", "..", "A.INI", "a1.ini.bak", "b.ini", "c.txt", "README", "sub.dir", "Zed.ini"}},
      {"c:/qk/DATA/*.ini", {"A.INI", "b.ini", "Zed.ini"}},
      {"C:\\QK\\Data\\?.INI", {"A.INI", "b.ini"}},
      {"C:\\QK\\Data\\*.ini*", {"A.INI", "a1.ini.bak", "b.ini", "Zed.ini"}},
      {"C:\\QK\\Data\\readme.*", {"README"}},
      {"C:\\QK\\Data\\*.", {".", "..", "README"}},
      {"C:\\QK\\Data\\zed.INI", {"Zed.ini"}},
      {"C:\\QK\\Data\\a*i", {"A.INI"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(List(c.pattern), c.names) << c.pattern;
    // The names-only listing holds the same names, in no set order.
    Names names{"stale"};
    EXPECT_TRUE(corvane::ListNames(c.pattern, names)) << c.pattern;
    std::sort(names.begin(), names.end());
    Names want = c.names;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want) << c.pattern;
  }
  Names names{"stale"};
  // A missing folder fails with ERROR_PATH_NOT_FOUND and still leaves the list empty.
  EXPECT_FALSE(corvane::ListNames("C:\\QK\\Nowhere\\*", names));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(names.empty());
  // Unlike FindFirstFileA, which fails on no match, ListNames succeeds with an empty list when the
  // folder exists.
  EXPECT_TRUE(corvane::ListNames("C:\\QK\\Data\\*.none", names));
  EXPECT_TRUE(names.empty());
}

TEST_F(FileTest, DriveRootHasNoDotEntries) {
  // The drive root lists only real entries: no "." or "..".
  EXPECT_EQ(List("C:\\*"), Names{"QK"});
  Names names;
  EXPECT_TRUE(corvane::ListNames("C:\\*", names));
  EXPECT_EQ(names, Names{"QK"});
}

TEST_F(FileTest, FindReportsKindSizeAndTimes) {
  Put("QK\\big.bin", std::string(5000, 'x'));
  // The write time is set as Unix seconds; UnixFromFileTime below must give back the same value.
  ASSERT_TRUE(corvane::SetFileWriteTime("C:\\QK\\big.bin", 1700000000));
  WIN32_FIND_DATAA fd;
  // Looked up in upper case, yet cFileName carries the host spelling.
  HANDLE h = FindFirstFileA("C:\\QK\\BIG.BIN", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(fd.cFileName, "big.bin");
  // A plain file reports FILE_ATTRIBUTE_NORMAL alone, with no other bits.
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(fd.nFileSizeLow, 5000u);
  EXPECT_EQ(fd.nFileSizeHigh, 0u);
  EXPECT_EQ(corvane::UnixFromFileTime(fd.ftLastWriteTime), 1700000000);
  FindClose(h);
  h = FindFirstFileA("C:\\QK", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
}

TEST_F(FileTest, FindDescribesEveryKindOfEntry) {
  Put("QK\\L\\plain.txt", std::string(300, 'x'));
  Put("QK\\L\\locked.txt", "abc");
  // Write permission is removed for owner, group and others; this is what shows up as
  // FILE_ATTRIBUTE_READONLY.
  fs::permissions(Host("QK/L/locked.txt"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directories(Host("QK/L/sub"));
  fs::create_symlink("plain.txt", Host("QK/L/tofile"));
  fs::create_symlink("sub", Host("QK/L/todir"));
  fs::create_symlink("nowhere", Host("QK/L/dangling"));
  // Past 4 GiB the size needs its high part (sparse: costs no disk).
  Put("QK\\L\\huge.bin", "");
  // 5 GiB + 7 is 5368709127 bytes. The expected pieces are nFileSizeHigh 1 and nFileSizeLow
  // 1073741831.
  fs::resize_file(Host("QK/L/huge.bin"), (5ULL << 30) + 7);
  for (const char* n : {"plain.txt", "locked.txt", "tofile", "huge.bin"}) {
    ASSERT_TRUE(corvane::SetFileWriteTime((std::string("C:\\QK\\L\\") + n).c_str(), 1600000000)) << n;
  }
  struct Want {
    DWORD attributes;
    uint64_t size;
    bool writeTimeSet;
  };
  std::map<std::string, Want> want = {
      {".", {FILE_ATTRIBUTE_DIRECTORY, 0, false}},
      {"..", {FILE_ATTRIBUTE_DIRECTORY, 0, false}},
      {"dangling", {FILE_ATTRIBUTE_NORMAL, std::strlen("nowhere"), false}},  // the link itself
      {"huge.bin", {FILE_ATTRIBUTE_NORMAL, (5ULL << 30) + 7, true}},
      {"locked.txt", {FILE_ATTRIBUTE_READONLY, 3, true}},
      {"plain.txt", {FILE_ATTRIBUTE_NORMAL, 300, true}},
      {"sub", {FILE_ATTRIBUTE_DIRECTORY, 0, false}},
      {"todir", {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0, false}},
      {"tofile", {FILE_ATTRIBUTE_NORMAL, 300, true}},  // the target, as Windows follows links
  };
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA("C:\\QK\\L\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  size_t seen = 0;
  do {
    SCOPED_TRACE(fd.cFileName);
    auto it = want.find(fd.cFileName);
    ASSERT_NE(it, want.end());
    ++seen;
    EXPECT_EQ(fd.dwFileAttributes, it->second.attributes);
    // Rebuilds the 64-bit size from its two 32-bit halves.
    EXPECT_EQ((static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow, it->second.size);
    if (it->second.writeTimeSet) {
      EXPECT_EQ(corvane::UnixFromFileTime(fd.ftLastWriteTime), 1600000000);
      // Created now, before the write time was set back (the same where
      // the file system keeps no creation time).
      EXPECT_GE(CompareFileTime(&fd.ftCreationTime, &fd.ftLastWriteTime), 0);
    }
    // Every entry, including dot entries and links, carries a nonzero access time.
    EXPECT_GT(corvane::UnixFromFileTime(fd.ftLastAccessTime), 0);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // ASSERT_NE above catches extra entries; this count catches missing ones.
  EXPECT_EQ(seen, want.size());
}

// A host file name Windows cannot have would climb out of its folder (or
// name a drive, or hold wildcards) once put into a path: never listed.
TEST_F(FileTest, FindNeverListsNamesNoWindowsFileCanHave) {
  // Linux allows backslashes and control characters in names, so the first entry becomes a single
  // file whose name contains backslashes.
  const std::string bad[] = {"..\\..\\..\\Program Files\\Halvorn\\TQMSG.DLL", "a:b.ini", "star*.ini", "q?.ini",
                             "quote\".ini", "lt<.ini", "gt>.ini", "pipe|.ini", "tab\t.ini", "nl\n.ini",
                             "esc\x1b.ini", "del\x7f.ini"};
  // Put creates QK\D, which the bare ofstream writes below need, since they do not create folders.
  Put("QK\\D\\placeholder", "");
  for (const auto& n : bad) std::ofstream(Host("QK/D/") + n) << "x";
  Put("QK\\D\\good.ini", "x");
  // Bad names are skipped without disturbing the order or the count of the good ones.
  EXPECT_EQ(List("C:\\QK\\D\\*"), (Names{".", "..", "good.ini", "placeholder"}));
  EXPECT_EQ(List("C:\\QK\\D\\*.ini"), (Names{"good.ini"}));
  // Only bad names: nothing found, as for an empty folder.
  fs::remove(Host("QK/D/good.ini"));
  fs::remove(Host("QK/D/placeholder"));
  WIN32_FIND_DATAA fd;
  // With only bad names left, "*.ini" matches nothing, not even the dot entries, so the search
  // fails as in an empty folder.
  EXPECT_EQ(FindFirstFileA("C:\\QK\\D\\*.ini", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileTest, FindMarksDotNamesHiddenAndFolderLinks) {
  Put("QK\\H\\.hidden.ini", "x");
  Put("QK\\H\\shown.ini", "x");
  fs::create_directories(Host("QK/H/.cfg"));
  fs::create_directories(Host("QK/H/real"));
  fs::create_symlink("real", Host("QK/H/link"));
  fs::create_symlink("/", Host("QK/H/up"));
  std::map<std::string, DWORD> got;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA("C:\\QK\\H\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do got[fd.cFileName] = fd.dwFileAttributes;
  while (FindNextFileA(h, &fd));
  FindClose(h);
  const std::map<std::string, DWORD> want = {
      {".", FILE_ATTRIBUTE_DIRECTORY},
      {"..", FILE_ATTRIBUTE_DIRECTORY},
      {".cfg", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {".hidden.ini", FILE_ATTRIBUTE_HIDDEN},
      {"link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"real", FILE_ATTRIBUTE_DIRECTORY},
      {"shown.ini", FILE_ATTRIBUTE_NORMAL},
      {"up", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
  };
  EXPECT_EQ(got, want);
}

TEST_F(FileTest, FindFailuresCarryWindowsCodes) {
  struct Case {
    const char* pattern;
    DWORD error;
  } cases[] = {
      {"C:\\QK\\*.ini", ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\nofolder\\*.*", ERROR_PATH_NOT_FOUND},
      {"C:\\QK\\", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAA fd;
    EXPECT_EQ(FindFirstFileA(c.pattern, &fd), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
  }
}

TEST_F(FileTest, WildcardMatchEdgeCases) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"abc", "*", true},        {"abc", "*.*", true},      {"a.b.c", "*.c", true},  {"abc", "a?c", true},
      {"ac", "a?c", false},      {"abc", "A*C", true},      {"abcd", "a*c", false},  {"aXbXc", "a*b*c", true},
      {"abc.", "abc.", true},    {"abc.txt", "abc.", false}, {"", "*", true},        {"x.ini", "*.ini*", true},
      {"x.in", "*.ini", false},  {"abc", "abc.*", true},    {"abc.d", "abc.*", true}, {"abcd", "abc.*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(corvane::WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(FileTest, FoldersAndDeletionSetWindowsErrors) {
  EXPECT_TRUE(CreateDirectoryA("C:\\QK\\New", nullptr));
  EXPECT_TRUE(fs::is_directory(Host("QK/New")));
  // Names are compared without regard to case, so the other spelling already exists.
  EXPECT_FALSE(CreateDirectoryA("C:\\qk\\NEW", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Parents are not created: a missing "a" gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryA("C:\\QK\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  Put("QK\\New\\f.txt", "x");
  EXPECT_FALSE(RemoveDirectoryA("C:\\QK\\New"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // DeleteFileA refuses a folder with ERROR_ACCESS_DENIED rather than removing it.
  EXPECT_FALSE(DeleteFileA("C:\\QK\\New"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(PathFileExistsA("c:\\qk\\new\\F.TXT"));
  EXPECT_TRUE(DeleteFileA("c:\\qk\\new\\F.TXT"));
  EXPECT_FALSE(PathFileExistsA("C:\\QK\\New\\f.txt"));
  // The file is missing but its folder exists, so the code is ERROR_FILE_NOT_FOUND. The next call,
  // with the folder also missing, gets ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(DeleteFileA("C:\\QK\\New\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA("C:\\QK\\Gone\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(RemoveDirectoryA("C:\\QK\\NEW"));
  EXPECT_FALSE(fs::exists(Host("QK/New")));
}

TEST_F(FileTest, AttributesAndReadOnlyFiles) {
  Put("QK\\ro.ini", "keep");
  EXPECT_EQ(GetFileAttributesA("C:\\QK\\RO.INI"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("C:\\QK"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\QK\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA("C:\\none\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // Sets the read-only state that the delete and write attempts below must respect.
  ASSERT_TRUE(SetFileAttributesA("C:\\QK\\ro.ini", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("C:\\QK\\ro.ini"), FILE_ATTRIBUTE_READONLY);
  // Read-only holds even for an administrator, as on Windows.
  EXPECT_FALSE(DeleteFileA("C:\\QK\\ro.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Opening for writing fails both through WinFopen and through CreateFileA; the content checked
  // next stays "keep".
  EXPECT_EQ(corvane::WinFopen("C:\\QK\\ro.ini", "wt"), nullptr);
  EXPECT_EQ(CreateFileA("C:\\QK\\ro.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Get("QK/ro.ini"), "keep");
  // Clearing the attribute makes the file deletable again.
  ASSERT_TRUE(SetFileAttributesA("C:\\QK\\ro.ini", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\QK\\ro.ini"));
}

TEST_F(FileTest, CopyFileErrorsAndTimes) {
  Put("QK\\src.ini", "source");
  Put("QK\\dst.ini", "old");
  ASSERT_TRUE(corvane::SetFileWriteTime("C:\\QK\\src.ini", 1600000000));

  // With fail-if-exists set, a target found under another case counts as existing.
  EXPECT_FALSE(CopyFileA("C:\\QK\\src.ini", "C:\\QK\\DST.INI", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Get("QK/dst.ini"), "old");
  EXPECT_TRUE(CopyFileA("C:\\QK\\SRC.ini", "C:\\QK\\DST.INI", FALSE));
  EXPECT_EQ(Get("QK/dst.ini"), "source");
  // The overwrite reuses the existing host name; no second file with the target's spelling
  // appears.
  EXPECT_FALSE(fs::exists(Host("QK/DST.INI")));  // the existing file was overwritten
  // The copy carries the source's write time.
  EXPECT_EQ(fs::last_write_time(Host("QK/dst.ini")), fs::last_write_time(Host("QK/src.ini")));

  EXPECT_TRUE(CopyFileA("C:\\QK\\src.ini", "C:\\QK\\New.ini", TRUE));
  EXPECT_EQ(Get("QK/New.ini"), "source");

  struct Case {
    const char* from;
    const char* to;
    DWORD error;
  } cases[] = {
      {"C:\\QK\\missing.ini", "C:\\QK\\x.ini", ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\no\\missing.ini", "C:\\QK\\x.ini", ERROR_PATH_NOT_FOUND},
      {"C:\\QK\\src.ini", "C:\\QK\\no\\x.ini", ERROR_PATH_NOT_FOUND},
      // Copying a file onto itself must not wipe it.
      {"C:\\QK\\src.ini", "c:\\qk\\SRC.INI", ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CopyFileA(c.from, c.to, FALSE)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Get("QK/src.ini"), "source");
}

TEST_F(FileTest, MoveFileRefusesExistingTargets) {
  Put("QK\\a.ini", "a");
  Put("QK\\b.ini", "b");
  // MoveFileA never replaces, even when the target differs only in case.
  EXPECT_FALSE(MoveFileA("C:\\QK\\a.ini", "C:\\QK\\B.INI"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Get("QK/b.ini"), "b");
  EXPECT_FALSE(MoveFileA("C:\\QK\\none.ini", "C:\\QK\\c.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileA("C:\\QK\\a.ini", "C:\\QK\\no\\c.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_TRUE(MoveFileA("C:\\QK\\A.INI", "C:\\QK\\c.ini"));
  EXPECT_FALSE(fs::exists(Host("QK/a.ini")));
  EXPECT_EQ(Get("QK/c.ini"), "a");
  // Same file, other case: a rename of the case.
  EXPECT_TRUE(MoveFileA("C:\\QK\\c.ini", "C:\\QK\\C.INI"));
  EXPECT_EQ(Get("QK/C.INI"), "a");
  EXPECT_FALSE(fs::exists(Host("QK/c.ini")));
  // The REPLACE_EXISTING flag is what allows overwriting b.ini.
  EXPECT_TRUE(MoveFileExA("C:\\QK\\C.INI", "C:\\QK\\b.ini", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Get("QK/b.ini"), "a");
  // Folders move too.
  fs::create_directories(Host("QK/Dir/In"));
  // "dir" resolves to the host folder "Dir", and the folder moves with its contents.
  EXPECT_TRUE(MoveFileA("C:\\QK\\dir", "C:\\QK\\Moved"));
  EXPECT_TRUE(fs::is_directory(Host("QK/Moved/In")));
}

TEST_F(FileTest, TextModeWritesCrLfAndReadsWithoutCr) {
  // In text mode each "\n" is written as "\r\n".
  FILE* f = corvane::WinFopen("C:\\QK\\HVUPDCLI.Log", "wt+");
  ASSERT_NE(f, nullptr);
  fprintf(f, "%s\n", "In Fill");
  fputs("two\nlines\n", f);
  fclose(f);
  EXPECT_EQ(Get("QK/HVUPDCLI.Log"), "In Fill\r\ntwo\r\nlines\r\n");

  // A lower-case spelling reaches the same file, and "at+" appends after the existing text.
  f = corvane::WinFopen("c:\\qk\\hvupdcli.log", "at+");
  ASSERT_NE(f, nullptr);
  fprintf(f, "%s\n", "Out Fill");
  fclose(f);
  EXPECT_EQ(Get("QK/HVUPDCLI.Log"), "In Fill\r\ntwo\r\nlines\r\nOut Fill\r\n");

  // Reading drops the CR of CRLF only; a lone CR or LF passes.
  Put("QK\\mixed.txt", "a\r\nb\nc\rd\r\n\r\ne\r");
  f = corvane::WinFopen("C:\\QK\\mixed.txt", "rt");
  ASSERT_NE(f, nullptr);
  char line[64];
  std::vector<std::string> lines;
  while (fgets(line, sizeof line, f)) lines.push_back(line);
  fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n", "c\rd\n", "\n", "e\r"}));

  f = corvane::WinFopen("C:\\QK\\mixed.txt", "rb");
  ASSERT_NE(f, nullptr);
  char raw[64] = {};
  // Binary mode reads all 14 bytes with every CR intact.
  EXPECT_EQ(fread(raw, 1, sizeof raw, f), 14u);
  fclose(f);
  EXPECT_EQ(std::string(raw, 3), "a\r\n");
}

TEST_F(FileTest, TextModeReadKeepsCrLfPairsSplitAcrossReads) {
  // An unbuffered stream reads one byte at a time: every CR is at a
  // boundary.
  Put("QK\\crlf.txt", "x\r\ny\r\r\nz");
  FILE* f = corvane::WinFopen("C:\\QK\\crlf.txt", "r");
  ASSERT_NE(f, nullptr);
  setvbuf(f, nullptr, _IONBF, 0);
  std::string got;
  for (int c; (c = fgetc(f)) != EOF;) got += static_cast<char>(c);
  fclose(f);
  EXPECT_EQ(got, "x\ny\r\nz");

  std::string big;
  // 5000 lines make the file large enough that CRLF pairs fall across internal buffer edges.
  for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";
  Put("QK\\big.txt", big);
  f = corvane::WinFopen("C:\\QK\\big.txt", "r");
  ASSERT_NE(f, nullptr);
  std::string text(big.size(), '\0');
  // Each CRLF yields one byte, so the read returns 5000 fewer bytes than the file holds; the
  // resize keeps only what was read.
  text.resize(fread(text.data(), 1, text.size(), f));
  fclose(f);
  std::string expect;
  for (int i = 0; i < 5000; ++i) expect += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(text, expect);
}

TEST_F(FileTest, FopenModes) {
  struct Case {
    const char* mode;
    bool existing;  // the file exists before
    bool opens;
    const char* write;  // what is written, if anything
    const char* after;  // file bytes afterwards
  } cases[] = {
      {"r", false, false, nullptr, nullptr},
      {"r", true, true, nullptr, "old\r\n"},
      {"wb", true, true, "n\n", "n\n"},
      {"w", true, true, "n\n", "n\r\n"},
      {"ab", true, true, "n\n", "old\r\nn\n"},
      {"a", false, true, "n\n", "n\r\n"},
      {"r+b", true, true, "N", "Nld\r\n"},
      {"rb+", false, false, nullptr, nullptr},
      {"x", true, false, nullptr, "old\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(Host("QK/m.txt"));
    if (c.existing) Put("QK\\m.txt", "old\r\n");
    // Another spelling finds the file; a new file keeps the spelling.
    FILE* f = corvane::WinFopen(c.existing ? "C:\\QK\\M.TXT" : "C:\\QK\\m.txt", c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.mode;
    if (!f) continue;
    if (c.write) fputs(c.write, f);
    fclose(f);
    EXPECT_EQ(Get("QK/m.txt"), c.after) << c.mode;
  }
}

// Opens and listings try the path as spelled first and look it up only on
// a miss: every spelling reaches the file, and a miss keeps its Windows code.
TEST_F(FileTest, OpensAndListingsTakeAnySpellingOfThePath) {
  Put("QK\\Data\\Jobs.psr", "jobs");
  struct Case {
    const char* path;
    DWORD error;  // 0: reaches Jobs.psr
  } cases[] = {
      {"C:\\QK\\Data\\Jobs.psr", 0},
      {"c:\\qk\\data\\JOBS.PSR", 0},
      {"C:\\QK\\DATA\\Jobs.psr", 0},
      {"C:\\QK\\.\\Data\\..\\data\\jobs.psr", 0},
      {"C:\\QK\\Data\\gone.psr", ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\Gone\\Jobs.psr", ERROR_PATH_NOT_FOUND},
      {"C:\\QK\\Data\\jobs.psr\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FILE* f = corvane::WinFopen(c.path, "rb");
    ASSERT_EQ(f == nullptr, c.error != 0);
    if (f) {
      char buf[8] = {};
      EXPECT_EQ(fread(buf, 1, sizeof buf, f), 4u);
      EXPECT_STREQ(buf, "jobs");
      fclose(f);
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
    HANDLE h = CreateFileA(c.path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h == INVALID_HANDLE_VALUE, c.error != 0);
    // On success the last error must read ERROR_SUCCESS, not a value left over from an earlier
    // call.
    EXPECT_EQ(GetLastError(), c.error ? c.error : static_cast<DWORD>(ERROR_SUCCESS));
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // Listed through its folder, the file keeps its own spelling.
    std::string folder(c.path);
    // Keeps everything through the last backslash. For "jobs.psr\\x" the folder is a file, so the
    // listing is empty; for "gone.psr" the folder exists and Jobs.psr is listed.
    folder.resize(folder.find_last_of('\\') + 1);
    EXPECT_EQ(List((folder + "*.psr").c_str()), c.error == ERROR_PATH_NOT_FOUND ? Names{} : Names{"Jobs.psr"});
  }
}

TEST_F(FileTest, HandlesReadWriteSeekAndDispositions) {
  HANDLE h = CreateFileA("C:\\QK\\h.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // Preset to a nonzero value, to show GetFileSize writes the high part.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);
  // 11 bytes minus 5 from the end puts the pointer at 6, the start of "world".
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: TRUE with 0 bytes
  EXPECT_EQ(n, 0u);
  // Seeking 100 bytes back from offset 11 would go before the start, so the call fails with
  // ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  // Moving to 5 and then calling SetEndOfFile truncates the file to "hello".
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(Get("QK/h.bin"), "hello");

  struct Case {
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* after;
  } existing[] = {
      {CREATE_NEW, false, ERROR_FILE_EXISTS, "hello"},
      {OPEN_EXISTING, true, ERROR_SUCCESS, "hello"},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "hello"},
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : existing) {
    Put("QK\\h.bin", "hello");
    HANDLE x = CreateFileA("C:\\QK\\H.BIN", GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(x != INVALID_HANDLE_VALUE, c.opens) << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition;
    if (x != INVALID_HANDLE_VALUE) CloseHandle(x);
    EXPECT_EQ(Get("QK/h.bin"), c.after) << c.disposition;
  }
  struct Missing {
    const char* path;
    DWORD disposition;
    DWORD error;  // 0: opens
  } missing[] = {
      {"C:\\QK\\new.bin", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\new.bin", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
      {"C:\\QK\\no\\new.bin", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\QK", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\QK\\no\\new.bin", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\QK\\new.bin", OPEN_ALWAYS, 0},
  };
  for (const auto& c : missing) {
    HANDLE x = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(x == INVALID_HANDLE_VALUE, c.error != 0) << c.path << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
    if (x != INVALID_HANDLE_VALUE) CloseHandle(x);
  }
  EXPECT_TRUE(fs::exists(Host("QK/new.bin")));
  // A folder is no file even to read.
  EXPECT_EQ(CreateFileA("C:\\QK", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, FileTimesRoundTrip) {
  Put("QK\\t.ini", "x");
  HANDLE h = CreateFileA("C:\\QK\\t.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Fields run year, month, day of week, day, hour, minute, second, ms. The day of week is given
  // as 0 here and is computed on the way back.
  SYSTEMTIME st{2023, 11, 0, 14, 22, 13, 20, 500};  // UTC
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  // Only the last-write time is set; the other two pointers are null.
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  FILETIME got, access;
  EXPECT_TRUE(GetFileTime(h, nullptr, &access, &got));
  EXPECT_EQ(CompareFileTime(&got, &ft), 0);
  CloseHandle(h);
  // The 500 ms fraction does not carry into the seconds.
  EXPECT_EQ(corvane::UnixFromFileTime(got), 1699999999 + 1);  // 2023-11-14 22:13:20 UTC

  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&got, &back));
  EXPECT_EQ(back.wYear, 2023);
  EXPECT_EQ(back.wMonth, 11);
  EXPECT_EQ(back.wDay, 14);
  EXPECT_EQ(back.wDayOfWeek, 2);  // Tuesday
  EXPECT_EQ(back.wHour, 22);
  EXPECT_EQ(back.wMinute, 13);
  EXPECT_EQ(back.wSecond, 20);
  EXPECT_EQ(back.wMilliseconds, 500);

  // Tests run with TZ=Asia/Kolkata: local time is UTC + 5:30.
  setenv("TZ", "Asia/Kolkata", 1);
  // The zone is set while the program runs, and tzset makes the C library read it. Adding 5:30 to
  // 22:13 gives 03:43 on the next day.
  tzset();
  FILETIME local, utc;
  ASSERT_TRUE(FileTimeToLocalFileTime(&got, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &back));
  EXPECT_EQ(back.wDay, 15);
  EXPECT_EQ(back.wHour, 3);
  EXPECT_EQ(back.wMinute, 43);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  EXPECT_EQ(CompareFileTime(&utc, &got), 0);
  // CompareFileTime returns exactly -1 or 1, and here the UTC value is the earlier one.
  EXPECT_EQ(CompareFileTime(&got, &local), -1);
  EXPECT_EQ(CompareFileTime(&local, &got), 1);
}

TEST_F(FileTest, SystemTimeConversionsCheckTheirInput) {
  struct Case {
    SYSTEMTIME st;
    bool ok;
  } cases[] = {
      {{1601, 1, 0, 1, 0, 0, 0, 0}, true},   {{2024, 2, 0, 29, 23, 59, 59, 999}, true},
      {{2023, 2, 0, 29, 0, 0, 0, 0}, false}, {{2023, 13, 0, 1, 0, 0, 0, 0}, false},
      {{2023, 4, 0, 31, 0, 0, 0, 0}, false}, {{2023, 1, 0, 1, 24, 0, 0, 0}, false},
      {{1600, 12, 0, 31, 0, 0, 0, 0}, false}, {{2023, 1, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    FILETIME ft{};
    EXPECT_EQ(SystemTimeToFileTime(&c.st, &ft) != FALSE, c.ok) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay;
    if (!c.ok) continue;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    // Four bytes cover wYear and wMonth together, skipping wDayOfWeek, which the input left at 0.
    EXPECT_EQ(std::memcmp(&back.wYear, &c.st.wYear, 4), 0);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
  }
  FILETIME zero{0, 0};
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&zero, &st));
  EXPECT_EQ(st.wYear, 1601);
  EXPECT_EQ(st.wDayOfWeek, 1);  // 1601-01-01 was a Monday
}

TEST_F(FileTest, TempAndSpecialFolders) {
  char buf[MAX_PATH];
  EXPECT_EQ(GetTempPathA(sizeof buf, buf), 16u);
  EXPECT_STREQ(buf, "C:\\Windows\\Temp\\");
  EXPECT_TRUE(fs::is_directory(Host("Windows/Temp")));
  // When the buffer is too small, the return value is the size needed, including the terminator:
  // 17.
  EXPECT_EQ(GetTempPathA(4, buf), 17u);

  // With TRUE as the last argument, the folder is created if missing.
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buf, CSIDL_COMMON_APPDATA, TRUE));
  EXPECT_STREQ(buf, "C:\\ProgramData");
  EXPECT_TRUE(fs::is_directory(Host("ProgramData")));
  // With CORVANE_TEST set, both desktop folders map to the same public desktop path.
  setenv("CORVANE_TEST", "1", 1);
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY}) {
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buf, csidl, FALSE));
    EXPECT_STREQ(buf, "C:\\Users\\Public\\Desktop");
  }
  // Under test the desktop is a plain folder inside the root.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Host("Users/Public/Desktop"))));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, buf, 0x7e, FALSE));
}

TEST_F(FileTest, DesktopOutsideTestsLinksToTheHostDesktop) {
  std::string desk = root_ + "/host-desktop";
  // Points the host desktop into root_, so the link target stays inside the test tree.
  setenv("XDG_DESKTOP_DIR", desk.c_str(), 1);
  unsetenv("CORVANE_TEST");
  char buf[MAX_PATH];
  bool ok = SHGetSpecialFolderPathA(nullptr, buf, CSIDL_DESKTOPDIRECTORY, FALSE);
  // The variables are restored before the ASSERT, so a failure cannot leave them changed for later
  // tests.
  setenv("CORVANE_TEST", "1", 1);
  unsetenv("XDG_DESKTOP_DIR");
  ASSERT_TRUE(ok);
  FILE* f = corvane::WinFopen("C:\\Users\\Public\\Desktop\\export.csv", "w");
  ASSERT_NE(f, nullptr);
  fputs("a,b\n", f);
  fclose(f);
  // The path climbs from drive_c to root_/host-desktop. The file written through the desktop link
  // appears there, with "\n" written as "\r\n" by text mode.
  EXPECT_EQ(Get("../host-desktop/export.csv"), "a,b\r\n");
}

}  // namespace
