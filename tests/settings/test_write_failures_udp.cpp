// Saves that report success only when their files were written: a failed
// write is shown instead of the success message, and a PC whose files were
// not written keeps its row.
#include <filesystem>

#include "settings/hwtracking.h"
#include "settings/policies.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// The settings store the Hardware Tracking dialog writes, in the data folder.
const std::string kPollingIni = std::string(kDataDir) + "\\PollingSet.ini";

class WriteFailures : public SettingsDialogTest {};

TEST_F(WriteFailures, HardwareTrackingSaveSaysWhenItsSettingsWereNotWritten) {
  // Each case blocks at most one file: writing "x" inside a file's path turns that path into a
  // folder, so writing the file itself fails.
  const struct {
    const char* name;
    bool pollingWritable;
    bool settingsWritable;
    const char* message;
  } cases[] = {
      {"all written", true, true, "Hardware Tracking Setting saved .."},
      {"settings store unwritable", false, true, "Failed to save Hardware Tracking Setting"},
      {"a PC's settings file unwritable", true, false, "Failed to save Hardware Tracking Setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case is undone first: the messages shown and any folder left in place of either
    // file.
    hub.script.clear();
    std::filesystem::remove_all(hub.root.hostPath(kPollingIni));
    std::filesystem::remove_all(hub.root.hostPath(PushHub::settingsFile(kKeyA)));
    // kKeyA becomes a client with a loopback address, so saving has a PC's settings file to write.
    hub.root.writeFile(std::string(kDataDir) + "\\ClientUPDH\\" + kKeyA + ".ini", "[Status]\r\nIP=127.0.11.1\r\n");
    if (c.pollingWritable)
      hub.root.writeFile(kPollingIni, "[HWIGroup]\r\nLastSelGroup=All Groups\r\n");
    else
      hub.root.writeFile(kPollingIni + "\\x", "");
    if (!c.settingsWritable) hub.root.writeFile(PushHub::settingsFile(kKeyA) + "\\x", "");
    corvane::ProfileCacheClear();
    CTrackHW dlg;
    Run(dlg, [&](CDialog& d) {
      d.SetDlgItemText(CTrackHW::kMail, "a@b.c");
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    // Exactly one message; it is the success text only when both files were written.
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{c.message}));
  }
}

TEST_F(WriteFailures, PolicyApplyKeepsTheRowOfAPcWhoseFilesWereNotWritten) {
  hub.root.writeFile(std::string(kDataDir) + "\\ClientUPDH\\.keep", "");
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  // Only kKeyB's settings file is blocked, so of the two rows, only kKeyA's can be applied.
  hub.root.writeFile(PushHub::settingsFile(kKeyB) + "\\x", "");
  corvane::ProfileCacheClear();

  // The result is the number of rows applied.
  EXPECT_EQ(ApplyPolicyToCheckedRows("No Policy"), 1);

  CListCtrl& list = hub.dlg.m_lstClients;
  // The applied row is unchecked with column 22 set to "0"; the failed row stays checked with "2".
  EXPECT_FALSE(list.GetCheck(0));
  EXPECT_STREQ(list.GetItemText(0, 22), "0");
  EXPECT_TRUE(list.GetCheck(1));
  EXPECT_STREQ(list.GetItemText(1, 22), "2");
  EXPECT_EQ(Datagrams(1).size(), 1u);
}

}  // namespace
