// Exclusion lists are never lost to a failed write or an unreadable store:
// the editor says when its Save did not reach the store and stays open
// with the list; the scan settings Save refuses to send lists it cannot
// read (they would reach every PC as empty ones).
#include <filesystem>
#include <fstream>

#include "settings/scanexclude.h"
#include "settings/scansettings.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

const std::string kConsoleStore = std::string(kDataDir) + "\\TQScanExclude.ini";

class ExclusionFailures : public SettingsDialogTest {
 protected:
  // Something at winPath that is there but cannot be read as a profile.
  void MakeUnreadable(const std::string& winPath, bool folder) {
    if (folder) {
      hub.root.writeFile(winPath + "\\x", "");
      return;
    }
    // Past the INI layer's size limit (sparse: costs no disk).
    hub.root.writeFile(winPath, "[Exclude]\r\nCount=1\r\n1=C:\\kept.exe\r\n");
    std::filesystem::resize_file(hub.root.hostPath(winPath), std::uintmax_t(40) << 20);
  }
};

TEST_F(ExclusionFailures, EditorSaveThatFailsIsReportedAndTheEditorStaysOpen) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  MakeUnreadable(kConsoleStore, true);
  CScanExclude editor(kScannerFiles);
  bool open = false;
  Run(
      editor,
      [&](CDialog& d) {
        ASSERT_TRUE(uitest::TypeText(&d, 1342, "C:\\added.exe"));
        ASSERT_TRUE(uitest::Click(&d, 1374));
        ASSERT_TRUE(uitest::Click(&d, 1378));
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1375));
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_STREQ(list->GetItemText(0, 0), "C:\\added.exe");
      },
      &open);
  EXPECT_TRUE(open);
  EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Failed to save exclusion list", 1}}));
  EXPECT_NE(hub.log().find("Failed to save exclusion list :"), std::string::npos) << hub.log();
}

TEST_F(ExclusionFailures, ScanSaveRefusesAStoreThatIsThereButUnreadable) {
  const struct {
    const char* name;
    bool onePc;   // the store is the PC's copy, else the console-wide file
    bool folder;  // a folder in its place, else a file past the size limit
  } cases[] = {
      {"console store, a folder", false, true},
      {"console store, too big", false, false},
      {"one PC's copy, a folder", true, true},
      {"one PC's copy, too big", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.script.clear();
    for (const std::string& f : {kConsoleStore, PushHub::lastSettingsFile(kKeyA)})
      std::filesystem::remove_all(hub.root.hostPath(f));
    corvane::ProfileCacheClear();
    hub.addRow(kKeyA, kIpA);
    if (!c.onePc) hub.addRow(kKeyB, kIpB);
    MakeUnreadable(c.onePc ? PushHub::lastSettingsFile(kKeyA) : kConsoleStore, c.folder);

    CScanSettings dlg;
    bool open = false;
    Run(
        dlg,
        [&](CDialog& d) {
          ASSERT_TRUE(uitest::Click(&d, 1313));
          ASSERT_TRUE(uitest::Click(&d, 1314));
          ASSERT_TRUE(uitest::Click(&d, IDOK));
        },
        &open);
    EXPECT_TRUE(open);
    EXPECT_EQ(hub.script.entries(), (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Failed to read exclusion list", 1}}));
    for (const char* key : {kKeyA, kKeyB}) EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(key))) << key;
    for (int row = 0; row < hub.dlg.m_lstClients.GetItemCount(); ++row)
      EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(row)) << row;
    EXPECT_TRUE(Datagrams(0).empty());
  }
}

// A store that is simply not there yet holds empty lists: Save goes on.
TEST_F(ExclusionFailures, AMissingStoreIsEmptyListsNotAFailure) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CScanSettings dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  ASSERT_TRUE(uitest::Click(&d, 1314));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_EQ(Value("Exclude", "Count", PushHub::settingsFile(kKeyA)), "0");
}

}  // namespace
