// Data backup settings: the extension text both ways, Add and the two-step
// Remove, pre-set from the client's report or the default file, and Save
// into the settings files only.
#include "settings/backupsetting.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// The default file spells its size key SIZE, while reports and saved settings use MAX_SIZE.
const std::string kDefaultFile = "C:\\Program Files\\Halvorn\\HVDATABKP.ini";
// Each client's backup report is looked up by its key.
std::string Report(const char* key) { return std::string(kDataDir) + "\\TQNewReports\\" + key + ".bkp"; }

std::vector<std::string> Listed(CDialog& d) {
  std::vector<std::string> out;
  auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1218));
  for (int i = 0; i < list->GetItemCount(); ++i) out.emplace_back(list->GetItemText(i, 0).GetString());
  return out;
}

// Returns an empty string when nothing is selected, which is how a period missing from the list
// shows.
std::string PeriodText(CDialog& d) {
  auto* list = static_cast<CComboBox*>(d.GetDlgItem(1225));
  CString text;
  if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), text);
  return text.GetString();
}

class BackupSetting : public SettingsDialogTest {};

// From these rows: the text between bars is an entry, with dots removed and letters uppercased
// (".tar.gz" gives TARGZ), empty entries skipped, text after the last bar dropped, and entries cut
// to 31 characters.
TEST(BackupExtensions, ParseAndFormat) {
  // text -> entries
  const struct {
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {
      {"|.DOC|.XLS|", {"DOC", "XLS"}},
      {"|.doc|.Xls|.tar.gz|", {"DOC", "XLS", "TARGZ"}},
      {"DOC|XLS|", {"DOC", "XLS"}},
      {"|.DOC|.XLS", {"DOC"}},  // nothing after the last bar is an entry
      {"-", {}},
      {"|", {}},
      {"", {}},
      {"||.PDF||", {"PDF"}},
      {"|.ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ|", {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBackupExtensions(c.text), c.entries) << c.text;
  EXPECT_EQ(FormatBackupExtensions({"DOC", "XLS"}), "|.DOC|.XLS|");
  EXPECT_EQ(FormatBackupExtensions({"PDF"}), "|.PDF|");
  EXPECT_EQ(FormatBackupExtensions({}), "");
  // Formatting and parsing again gives back the same entries, including the empty list through "".
  for (const auto& c : cases)
    EXPECT_EQ(ParseBackupExtensions(FormatBackupExtensions(c.entries).c_str()), c.entries) << c.text;
}

TEST_F(BackupSetting, SaveToTwoPcs) {
  // The push stamp is the pinned time, here the leap day, checked as "2024-02-29 23:59:58".
  PinnedClock clock(2024, 2, 29, 23, 59, 58);
  AddContractRows();
  // With no report, the list takes the default file's extensions, but size and period open as 500
  // and 90. SIZE and PERIOD from this file come in only through the Default button, as the Remove
  // test shows.
  hub.root.writeFile(kDefaultFile, "[BKPSETTING]\r\nEXTENSIONS=|.doc|.XLS|\r\nSIZE=200\r\nPERIOD=30\r\n");
  CBackupSetting dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Listed(d), (std::vector<std::string>{"DOC", "XLS"}));
                  EXPECT_EQ(Text(&d, 1223), "500");
                  EXPECT_EQ(PeriodText(d), "90");
                  EXPECT_EQ(d.IsDlgButtonChecked(1226), 1u);
                  ASSERT_TRUE(uitest::TypeText(&d, 1219, ".pdf"));
                  ASSERT_TRUE(uitest::Click(&d, 1220));
                  // The auto box opens checked; this click clears it, which Save writes as
                  // AutoHVDataBkp=OFF.
                  ASSERT_TRUE(uitest::Click(&d, 1226));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  // Extensions are saved uppercased and the size goes under MAX_SIZE. The mirror files get only
  // LastSettingTime, with no backup keys.
  const std::string keys = "[BKPSETTING]\r\nEXTENSIONS=|.DOC|.XLS|.PDF|\r\nMAX_SIZE=500\r\nPERIOD=90\r\nAutoHVDataBkp=OFF\r\n";
  EXPECT_EQ(Stamp(), "2024-02-29 23:59:58");
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\nLastSettingTime={T}\r\n" + keys,
                 "[data]\r\nLOCAL=1\r\nLastSettingTime={T}\r\n" + keys,
                 "[Other]\r\nForeign=keep\r\n[data]\r\nLastSettingTime={T}\r\n", "[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Backup Settings"), std::string::npos);
}

// Cases: a report without EXTENSIONS falls back to the default file's list, but "EXTENSIONS=|"
// gives an empty list. A period missing from the list, or "abc", leaves no selection. The auto box
// is checked only where the report has no AutoHVDataBkp key.
TEST_F(BackupSetting, PresetFromTheReportWithItsFallbacks) {
  hub.root.writeFile(kDefaultFile, "[BKPSETTING]\r\nEXTENSIONS=|.PST|\r\nSIZE=200\r\nPERIOD=30\r\n");
  // report (nullptr: none) -> extensions, size, period, auto
  const struct {
    const char* report;
    std::vector<std::string> extensions;
    const char* size;
    const char* period;
    bool autoBackup;
  } cases[] = {
      {nullptr, {"PST"}, "500", "90", true},
      {"[BKPSETTING]\r\nEXTENSIONS=|.JPG|\r\nMAX_SIZE=50\r\nPERIOD=7\r\nAutoHVDataBkp=OFF\r\n", {"JPG"}, "50", "7", false},
      {"[BKPSETTING]\r\nMAX_SIZE=70\r\nPERIOD=180\r\n", {"PST"}, "70", "180", true},
      {"[BKPSETTING]\r\nEXTENSIONS=|\r\nPERIOD=45\r\nAutoHVDataBkp=on\r\n", {}, "500", "", false},
      {"[BKPSETTING]\r\nPERIOD=abc\r\n", {"PST"}, "500", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report ? c.report : "no report");
    // Each case starts from one fresh row. The report is deleted for the no-report case so that
    // another case's file cannot leak in.
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kKeyA, kIpA);
    if (c.report) hub.root.writeFile(Report(kKeyA), c.report);
    else std::remove(hub.root.hostPath(Report(kKeyA)).c_str());
    CBackupSetting dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(Listed(d), c.extensions);
      EXPECT_EQ(Text(&d, 1223), c.size);
      EXPECT_EQ(PeriodText(d), c.period);
      EXPECT_EQ(d.IsDlgButtonChecked(1226), c.autoBackup ? 1u : 0u);
    });
  }
}

// 45 matches no list entry, so nothing is selected and PERIOD is saved empty; the extensions still
// reach the settings file but not the mirror.
TEST_F(BackupSetting, UnlistedPeriodSendsAnEmptyPeriod) {
  hub.root.writeFile(Report(kKeyA), "[BKPSETTING]\r\nEXTENSIONS=|.DOC|\r\nPERIOD=45\r\n");
  hub.addRow(kKeyA, kIpA);
  CBackupSetting dlg;
  Run(dlg, [&](CDialog& d) { ASSERT_TRUE(uitest::Click(&d, IDOK)); });
  EXPECT_EQ(Value("BKPSETTING", "PERIOD", PushHub::settingsFile(kKeyA)), "");
  EXPECT_EQ(Value("BKPSETTING", "EXTENSIONS", PushHub::settingsFile(kKeyA)), "|.DOC|");
  EXPECT_EQ(Value("BKPSETTING", "EXTENSIONS", PushHub::lastSettingsFile(kKeyA)), "<missing>");
}

// An invalid text stays in the edit box for correction. A duplicate (".doc" against DOC, ignoring
// case) and an added extension clear it. The focus returns to the edit box every time.
TEST_F(BackupSetting, AddRefusesEmptyInvalidAndDuplicateExtensions) {
  hub.root.writeFile(kDefaultFile, "[BKPSETTING]\r\nEXTENSIONS=|.DOC|\r\n");
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  // typed, message (nullptr: added), edit afterwards
  const struct {
    const char* typed;
    const char* message;
    const char* left;
  } cases[] = {
      {"", "Please enter file extension to add", ""},
      {"...", "Please enter valid extension to add", "..."},
      {"a b", "Please enter valid extension to add", "a b"},
      {"x|y", "Please enter valid extension to add", "x|y"},
      {".doc", "Extension already added", ""},
      {".xls", nullptr, ""},
  };
  CBackupSetting dlg;
  Run(dlg, [&](CDialog& d) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      hub.script.clear();
      d.SetDlgItemText(1219, "");
      // The edit box was just emptied, so the empty case types nothing.
      if (*c.typed) {
        ASSERT_TRUE(uitest::TypeText(&d, 1219, c.typed));
      }
      ASSERT_TRUE(uitest::Click(&d, 1220));
      EXPECT_EQ(hub.script.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
      EXPECT_EQ(Text(&d, 1219), c.left);
      EXPECT_TRUE(Focused(d, 1219));
    }
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"DOC", "XLS"}));
  });
}

TEST_F(BackupSetting, RemoveAsksForTicksFirstAndDefaultRefills) {
  hub.root.writeFile(kDefaultFile,
                     "[BKPSETTING]\r\nEXTENSIONS=|.DOC|.XLS|.PDF|\r\nSIZE=200\r\nPERIOD=30\r\nAutoHVDataBkp=OFF\r\n");
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CBackupSetting dlg;
  Run(dlg, [&](CDialog& d) {
    auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1218));
    // The first Remove click with only a selection ticks that row and asks for ticks; the second
    // click removes what is ticked.
    ASSERT_TRUE(uitest::ClickListItem(list, 1));
    ASSERT_TRUE(uitest::Click(&d, 1221));
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please tick the extensions to remove"}));
    EXPECT_EQ(Listed(d).size(), 3u);
    EXPECT_TRUE(list->GetCheck(1));
    ASSERT_TRUE(uitest::Click(&d, 1221));
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"DOC", "PDF"}));
    hub.script.clear();
    ASSERT_TRUE(uitest::Click(&d, 1221));  // nothing ticked
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please tick the extensions to remove"}));
    // The size is changed so that Default is seen restoring SIZE 200, PERIOD 30, the list and the
    // auto box from the default file.
    d.SetDlgItemText(1223, "1");
    ASSERT_TRUE(uitest::Click(&d, 1227));
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"DOC", "XLS", "PDF"}));
    EXPECT_EQ(Text(&d, 1223), "200");
    EXPECT_EQ(PeriodText(d), "30");
    EXPECT_EQ(d.IsDlgButtonChecked(1226), 0u);
  });
  // The dialog was never saved; the runner cancelled it, so no datagram was sent.
  EXPECT_TRUE(Datagrams(0).empty());
}

TEST_F(BackupSetting, EmptyListAndNoHandledPc) {
  hub.addRow(kKeyA, kIpA);
  CBackupSetting dlg;
  Run(dlg, [&](CDialog& d) {
    // No report and no default file leave the list empty; saving then writes an empty EXTENSIONS
    // value.
    EXPECT_TRUE(Listed(d).empty());  // no report, no default file
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(Value("BKPSETTING", "EXTENSIONS", PushHub::settingsFile(kKeyA)), "");
  // A row whose key names no file is never handled: no closing message.
  hub.script.clear();
  hub.dlg.m_lstClients.DeleteAllItems();
  // This key names no valid file, so the row is never handled: the dialog still returns IDOK but
  // shows no closing message.
  hub.addRow("..\\bad", "127.0.11.5");
  CBackupSetting none;
  EXPECT_EQ(Run(none, [&](CDialog& d) { ASSERT_TRUE(uitest::Click(&d, IDOK)); }), IDOK);
  for (const std::string& text : hub.script.texts()) EXPECT_NE(text, "Settings will apply shortly");
}

}  // namespace
