// A PC whose settings file cannot be written is not shown as sent: its row,
// its console copy and its stamp stay as they were, the user is told, and
// the other PCs of the push go on. Every road of a settings push is held
// to this.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/settingspush.h"
#include "platform/profile.h"
#include "settings/addblock.h"
#include "settings/settingsframe.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "ui/testing.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGoodA = "GOODAAAAAA01";
constexpr const char* kLocked = "LOCKEDBBBB02";
constexpr const char* kGoodC = "GOODCCCCCC03";

constexpr const char* kOldCopy = "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n[Commands]\r\nUpdateNow=FALSE\r\n"
                                 "[data]\r\nLastSettingTime=2020-01-01 00:00:00\r\n";
constexpr const char* kOldStamps = "[downloaded-files]\r\nLOCKEDBBBB02=2020-01-01 00:00:00\r\n";

class PushFailure : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;

  // Three checked PCs, the middle one's settings file unwritable; its
  // copy and stamp from an earlier push.
  void Prepare() {
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kGoodA, "127.0.12.1");
    hub.addRow(kLocked, "127.0.12.2");
    hub.addRow(kGoodC, "127.0.12.3");
    hub.root.writeFile(PushHub::lastSettingsFile(kLocked), kOldCopy);
    hub.root.writeFile(PushHub::stampIni(), kOldStamps);
    // A folder where the PC's settings file should be: no write gets in.
    hub.root.writeFile(PushHub::settingsFile(kLocked) + "\\x", "");
    corvane::ProfileCacheClear();
    hub.dlg.UpdateCheckedCount();
  }

  std::vector<std::string> Destinations(size_t expected) {
    agent.waitFor(expected, 5000);
    agent.waitFor(expected + 1, 200);
    std::vector<std::string> to;
    for (const auto& d : agent.datagrams()) to.push_back(d.to);
    return to;
  }
};

std::string Value(const char* section, const char* key) {
  char buf[256];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, PushHub::stampIni().c_str());
  return buf;
}

std::string AdBlockCopy(const std::string& stamp) {
  return "[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n[data]\r\nLastSettingTime=" + stamp + "\r\n";
}

BOOL WriteAdBlock(CSettingsTarget& t) {
  t.WriteSetting("data", "AddBlock", "1");
  t.WriteLastSetting("ADD_BLOCK", "BLOCK_STATUS", "1");
  return TRUE;
}

TEST_F(PushFailure, TheUnwrittenPcKeepsRowCopyAndStampAndTheOthersGoOn) {
  const struct {
    const char* road;
    std::function<void(PushHub&)> push;
    std::function<std::string(const std::string&)> copy;  // a written PC's copy, given the stamp
  } roads[] = {
      {"settings dialog Save",
       [](PushHub&) {
         CAddURLBlocker dlg;
         corvane::ui::test::OnNextModal([&](CWnd*) { ASSERT_TRUE(corvane::ui::test::Click(&dlg, IDOK)); });
         dlg.DoModal();
         corvane::ui::test::OnNextModal(nullptr);
       },
       AdBlockCopy},
      {"push procedure", [](PushHub&) { PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr); },
       AdBlockCopy},
      {"push from a worker",
       [](PushHub&) {
         CSettingsPush push;
         PushToCheckedRowsFromWorker(push, [](CSettingsContext& ctx) {
           ctx.WriteSetting("data", "AddBlock", "1");
           ctx.WriteMirror("ADD_BLOCK", "BLOCK_STATUS", "1");
         });
         push.ReportOutcome("Settings will apply shortly");
       },
       AdBlockCopy},
      {"command button", [](PushHub& h) { h.dlg.FireCommandToSelectedPcs("UpdateNow"); },
       [](const std::string& stamp) {
         return "[data]\r\nLastSettingTime=" + stamp + "\r\n[Commands]\r\nUpdateNow=TRUE\r\n";
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    Prepare();
    r.push(hub);

    CListCtrl& list = hub.dlg.m_lstClients;
    const int locked = 1;
    EXPECT_TRUE(list.GetCheck(locked));
    EXPECT_EQ(hub.image(locked), 2);
    EXPECT_EQ(list.GetItemText(locked, 22), "2");
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kLocked)), kOldCopy);
    EXPECT_EQ(Value("downloaded-files", kLocked), "2020-01-01 00:00:00");
    EXPECT_NE(hub.log().find(std::string(kLocked) + ".bin"), std::string::npos) << hub.log();
    EXPECT_EQ(hub.script.entries(),
              (std::vector<MessageEntry>{{"TQMSG", 3, 1, "Settings could not be saved for 1 of 3 PC(s)", 1}}));

    for (int row : {0, 2}) {
      EXPECT_FALSE(list.GetCheck(row)) << row;
      EXPECT_EQ(hub.image(row), 0) << row;
      EXPECT_EQ(list.GetItemText(row, 22), "0") << row;
    }
    for (const char* key : {kGoodA, kGoodC}) {
      const std::string stamp = Value("downloaded-files", key);
      EXPECT_EQ(hub.read(PushHub::lastSettingsFile(key)), r.copy(stamp)) << key;
    }
    EXPECT_EQ(Destinations(2), (std::vector<std::string>{"127.0.12.1", "127.0.12.3"}));

    // The next road starts from scratch.
    agent.clear();
    hub.script.clear();
    for (const char* key : {kGoodA, kGoodC}) {
      std::remove(hub.root.hostPath(PushHub::settingsFile(key)).c_str());
      std::remove(hub.root.hostPath(PushHub::lastSettingsFile(key)).c_str());
    }
  }
}

// The same for a link planted in the settings or data folders: a write
// through it to a place outside the machine root is refused, so the PC is
// not counted as sent and nothing outside changes.
TEST(PushFence, PlantedFolderLinksOutOfTheRootTakeNoWrite) {
  const struct {
    const char* folder;  // replaced by a link out of the root
    const char* message;
  } cases[] = {
      {"C:\\Program Files\\Halvorn\\QKUPDATE\\CMSET", "Settings could not be saved for 1 of 1 PC(s)"},
      {"C:\\ProgramData\\Halvorn\\TQLastSettings", "Settings will apply shortly"},  // the PC got its file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    FakeAgent agent;
    PushHub hub;
    char tmpl[] = "/tmp/corvane-outside-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string outside = tmpl;
    fs::remove_all(hub.root.hostPath(c.folder));
    fs::create_symlink(outside, hub.root.hostPath(c.folder));
    corvane::ProfileCacheClear();
    hub.addRow("KEYFENCE0001", "127.0.13.1");

    PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);

    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{c.message}));
    fs::remove_all(outside);
  }
}

}  // namespace
