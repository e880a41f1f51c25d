// The Windows and system folders and the program folder of the product.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sysdirs.h"

namespace {

// One directory query: a label for the trace, the API under test and the path it must produce.
struct DirCase {
  const char* name;
  UINT (*call)(LPSTR, UINT);
  const char* path;
};

const DirCase kDirs[] = {
    {"windows", GetWindowsDirectoryA, "C:\\Windows"},
    {"system", GetSystemDirectoryA, "C:\\Windows\\system32"},
};

TEST(SystemFolders, FitOrTellTheSizeNeeded) {
  for (const DirCase& c : kDirs) {
    SCOPED_TRACE(c.name);
    const UINT len = static_cast<UINT>(std::strlen(c.path));
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    // When the path fits, the return value is its length without the NUL.
    EXPECT_EQ(c.call(buf, sizeof buf), len);
    EXPECT_STREQ(buf, c.path);

    // Exactly room for the NUL: fits.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c.call(buf, len + 1), len);
    EXPECT_STREQ(buf, c.path);

    // One short: nothing written, the size with the NUL returned.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c.call(buf, len), len + 1);
    EXPECT_EQ(buf[0], 'x');
    // A null buffer of size 0 asks only for the size needed, NUL included.
    EXPECT_EQ(c.call(nullptr, 0), len + 1);
  }
}

// Everything from the last backslash on is dropped: a trailing backslash removes only itself, a
// name without one is kept whole, and null counts as empty.
TEST(ProgramFolder, CutAtTheLastBackslash) {
  struct Case {
    const char* install;
    const char* folder;
  } cases[] = {
      {"C:\\Program Files\\Halvorn\\", "C:\\Program Files\\Halvorn"},
      {"C:\\Program Files\\Halvorn", "C:\\Program Files"},
      {"C:\\", "C:"},
      {"Halvorn", "Halvorn"},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install ? c.install : "(null)");
    EXPECT_EQ(corvane::ProgramFolder(c.install), c.folder);
  }
}

TEST(ProgramFolder, PathIsCutToTheBuffer) {
  char buf[256];
  // The folder loses its trailing backslash before the relative part, which brings its own, is
  // added, so the joined path has no double backslash.
  EXPECT_STREQ(corvane::ProgramPath(buf, sizeof buf, "C:\\Program Files\\Halvorn\\", "\\FASTSCAN\\check445_KDS.EXE"),
               "C:\\Program Files\\Halvorn\\FASTSCAN\\check445_KDS.EXE");
  char small[12];
  std::memset(small, 'x', sizeof small);
  corvane::ProgramPath(small, sizeof small, "C:\\Program Files\\Halvorn\\", "\\DIVIRERI.exe");
  // Twelve bytes hold 11 characters and the NUL, which cuts the text after "C:\Program ".
  EXPECT_STREQ(small, "C:\\Program ");
  // A value far longer than any buffer never writes past it.
  std::string longFolder(2000, 'a');
  longFolder += "\\";
  char guard[40];
  std::memset(guard, 'g', sizeof guard);
  // The size passed is 20 although guard has 40 bytes, so at most 19 characters and the NUL are
  // written and guard[20] keeps its 'g'.
  corvane::ProgramPath(guard, 20, longFolder.c_str(), "\\x.exe");
  EXPECT_EQ(std::strlen(guard), 19u);
  EXPECT_EQ(guard[20], 'g');
}

}  // namespace
