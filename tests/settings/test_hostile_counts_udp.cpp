// Counts in the console's copies and the agents' files that size nothing
// and run no loop beyond the entries the file holds: the exclusion lists
// and the password bookkeeping.
#include <climits>

#include "settings/clientpwd.h"
#include "settings/scanexclude.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;

namespace {

// The editor and the scan Save read the lists through this reader; a Count
// of two billion sized a vector of that many paths.
TEST(HostileExclusions, CountBeyondTheEntriesSizesNothing) {
  MachineRoot root;
  const std::string file = std::string(kDataDir) + "\\TQScanExclude.ini";
  root.writeFile(file, "[File]\r\nCount=2147483647\r\n1=C:\\a\r\n3=C:\\c\r\n2147483647=C:\\last\r\n"
                       "[Folder]\r\nCount=4294967295\r\n1=C:\\f\r\n"
                       "[Exclude]\r\nCount=2\r\n2=C:\\two\r\n1=C:\\one\r\n1=C:\\dup\r\n3=C:\\beyond\r\n");
  EXPECT_EQ(ReadExclusionList(file.c_str(), "File"), (std::vector<std::string>{"C:\\a", "C:\\c", "C:\\last"}));
  EXPECT_TRUE(ReadExclusionList(file.c_str(), "Folder").empty());  // a count that reads as -1
  EXPECT_EQ(ReadExclusionList(file.c_str(), "Exclude"), (std::vector<std::string>{"C:\\one", "C:\\two"}));
}

class HostilePasswordCount : public SettingsDialogTest {};

// The order's bookkeeping goes after the last entry the ".pas" holds: a
// count at the int limit no longer overflows into a negative number.
TEST_F(HostilePasswordCount, NextEntryFollowsTheLastPresent) {
  hub.addRow(kKeyA, kIpA);
  const std::string pas = std::string(kDataDir) + "\\TQNEWREPORTS\\" + kKeyA + ".pas";
  const struct {
    const char* count;
    const char* next;
  } cases[] = {
      {"2147483647", "3"},
      {"99999999999999", "3"},
      {"2", "3"},  // sound
      {"1", "2"},  // a count below the entries keeps its meaning
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    hub.root.writeFile(pas, std::string("[STATUS]\r\ncount=") + c.count + "\r\nUSER1=a$x\r\nUSER2=b$y\r\n");
    ASSERT_TRUE(SendPasswordOrder(kKeyA, kIpA, "alice", "n3w!pass", nullptr));
    EXPECT_EQ(Value("STATUS", "count", pas), c.next);
    EXPECT_EQ(Value("STATUS", (std::string("USER") + c.next).c_str(), pas).substr(0, 6), "alice$");
  }
}

}  // namespace
