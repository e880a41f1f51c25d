// Scan settings and the exclusion editor: what Save sends, refusals before
// any write, pre-set from the copy, and the four lists reaching the PCs
// whole.
#include <chrono>

#include "settings/scanexclude.h"
#include "settings/scansettings.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// The console's own store of the four exclusion lists; SaveToTwoPcs reads the lists it sends from
// here, and the editor saves its changes here.
const std::string kConsoleStore = std::string(kDataDir) + "\\TQScanExclude.ini";

// Casts without checking, so each id passed must belong to a combo box.
CComboBox* List(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }

// The stamp's date less days, as "dd/mm/yyyy".
std::string DateBefore(const std::string& stamp, int days) {
  // Parses the leading yyyy-mm-dd of a stamp; sscanf stops after the day, so the time part is
  // ignored.
  int y = 0, m = 0, d = 0;
  sscanf(stamp.c_str(), "%d-%d-%d", &y, &m, &d);
  using namespace std::chrono;
  // Going through sys_days lets the subtraction cross month and year ends: 2026-03-03 less 7 days
  // gives 2026-02-24.
  const year_month_day ymd{sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}} -
                           std::chrono::days(days)};
  char out[16];
  // Day first, both parts zero-padded, so that example prints as 24/02/2026.
  snprintf(out, sizeof out, "%02u/%02u/%d", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
           static_cast<int>(ymd.year()));
  return out;
}

class ScanSettings : public SettingsDialogTest {};

TEST_F(ScanSettings, SaveToTwoPcs) {
  PinnedClock clock(2026, 3, 3, 10, 15, 20);
  AddContractRows();
  // A's settings file holds an older, longer list: it is replaced whole.
  hub.root.writeFile(PushHub::settingsFile(kKeyA),
                     "[data]\r\nLOCAL=0\r\nForeign=keep\r\n[Exclude]\r\nCount=3\r\n1=C:\\a\r\n2=C:\\b\r\n3=C:\\c\r\n");
  // The store has no [Folder] section, yet the push below still sends [Folder] with Count=0.
  hub.root.writeFile(kConsoleStore,
                     "[Exclude]\r\nCount=2\r\n1=C:\\x.exe\r\n2=C:\\y.exe\r\n[ExFolder]\r\nCount=0\r\n"
                     "[File]\r\nCount=1\r\n1=C:\\Temp\\z.dll\r\n");
  CScanSettings dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  EXPECT_EQ(Text(&d, 1077), "Settings will be applied to 2 machines");
                  // The two-digit counters show the stored list sizes: 1374 the two Exclude
                  // entries, 1370 the one File entry.
                  EXPECT_EQ(Text(&d, 1374), "02");
                  EXPECT_EQ(Text(&d, 1370), "01");
                  ASSERT_TRUE(uitest::Click(&d, 1064));
                  // Item 2 of 1068 is weekly, item 3 of 1081 Wednesday, hour item 11 is 12, minute
                  // item 5 is 05 and marker item 0 is AM, giving Wednesday 12:05 AM.
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1068, 2));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1081, 3));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1070, 11));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1071, 5));
                  ASSERT_TRUE(uitest::SelectComboItem(&d, 1072, 0));
                  ASSERT_TRUE(uitest::Click(&d, 1383));  // not silent
                  // 1073 turns the scan option on and 1076 picks the user extension list, which
                  // makes 1078 take typed text.
                  ASSERT_TRUE(uitest::Click(&d, 1073));
                  ASSERT_TRUE(uitest::Click(&d, 1076));
                  ASSERT_TRUE(uitest::TypeText(&d, 1078, ".BAT.PIF.CMD"));
                  // With 1313 and 1314 ticked, the lists from the console store join the push.
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  ASSERT_TRUE(uitest::Click(&d, 1314));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  EXPECT_EQ(Stamp(), "2026-03-03 10:15:20");
  // After the day and time comes the date seven days before the stamp with the same time:
  // 2026-03-03 gives 24/02/2026.
  const std::string schedule = "Weekly,Wednesday 12:05 AM,24/02/2026 12:05 AM,Y";
  // Weekly is written as scanscheduletype=no, and SilentScan is FALSE because 1383 was unticked.
  const std::string data = "scanscheduletype=no\r\nscanschedule=" + schedule +
                           "\r\nSilentScan=FALSE\r\nScanScheduleONOFF=ON\r\n";
  const std::string scan = "[SCAN]\r\nuserextlist=.BAT.PIF.CMD\r\ncurextsel=USEREXT\r\n";
  // Each list is rewritten with its numbered entries before Count, whatever order the store held
  // them in.
  const std::string lists =
      "[ExFolder]\r\nCount=0\r\n[File]\r\n1=C:\\Temp\\z.dll\r\nCount=1\r\n[Folder]\r\nCount=0\r\n";
  const std::string exclude = "[Exclude]\r\n1=C:\\x.exe\r\n2=C:\\y.exe\r\nCount=2\r\n";
  // "Scan" and "SCAN" are one section: the first header written stays.
  const std::string copy = "[Scan]\r\n" + data + scan.substr(8) + exclude + lists;
  // In A's file the older three-entry Exclude list keeps its place before [SCAN] but holds only
  // the two new entries; B's new file gets [SCAN] first.
  ExpectContract("[data]\r\nLOCAL=2\r\nForeign=keep\r\n" + data + "LastSettingTime={T}\r\n" + exclude + scan + lists,
                 "[data]\r\n" + data + "LOCAL=1\r\nLastSettingTime={T}\r\n" + scan + exclude + lists,
                 "[Other]\r\nForeign=keep\r\n" + copy + "[data]\r\nLastSettingTime={T}\r\n",
                 copy + "[data]\r\nLastSettingTime={T}\r\n");
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings will apply shortly"}));
  EXPECT_NE(hub.log().find("Scan Settings"), std::string::npos);
}

// Choosing OFF disables the schedule type, and Save sends only the status key: under [data] in the
// settings file and under [SCAN] in the copy.
TEST_F(ScanSettings, StatusOffWritesOnlyTheStatus) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CScanSettings dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1064));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1066, 1));
    EXPECT_FALSE(d.GetDlgItem(1068)->IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyB)),
            WithStamp("[data]\r\nScanScheduleONOFF=OFF\r\nLOCAL=1\r\nLastSettingTime={T}\r\n", Stamp()));
  EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyB)),
            WithStamp("[SCAN]\r\nScanScheduleONOFF=OFF\r\n[data]\r\nLastSettingTime={T}\r\n", Stamp()));
}

// Weekly enables the day list 1081, alternate day leaves it off, and status OFF disables every
// control after the status list.
TEST_F(ScanSettings, ScheduleControlsFollowTheTickStatusAndType) {
  hub.addRow(kKeyA, kIpA);
  CScanSettings dlg;
  // Enabled state of status, silent, type, hour, minute, marker and day.
  const auto enabled = [](CDialog& d) {
    std::string s;
    for (int id : {1066, 1383, 1068, 1070, 1071, 1072, 1081}) s += d.GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
    return s;
  };
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(enabled(d), "0000000");
    ASSERT_TRUE(uitest::Click(&d, 1064));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1068, 2));  // weekly
    EXPECT_EQ(enabled(d), "1111111");
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1066, 1));  // OFF
    EXPECT_EQ(enabled(d), "1000000");
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1066, 0));  // ON again: the type and silent scan only
    EXPECT_EQ(enabled(d), "1110000");
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1068, 1));  // alternate day: the time, not the day
    EXPECT_EQ(enabled(d), "1111110");
    ASSERT_TRUE(uitest::Click(&d, 1064));  // unticked: all of it off
    EXPECT_EQ(enabled(d), "0000000");
  });
}

TEST_F(ScanSettings, AlternateDayCountsTwoDaysBack) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  CScanSettings dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1064));  // defaults: ON, Alternate Day, 05:30 PM, silent
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  const std::string file = PushHub::settingsFile(kKeyA);
  // Alternate day is written as Daily in scanschedule, with the date two days before the stamp: a
  // stamp of 2026-03-01 would give 27/02/2026.
  EXPECT_EQ(Value("data", "scanscheduletype", file), "Alternate");
  EXPECT_EQ(Value("data", "scanschedule", file), "Daily,05:30 PM," + DateBefore(Stamp(), 2) + " 05:30 PM,Y");
  EXPECT_EQ(Value("data", "SilentScan", file), "TRUE");
}

// Refused extension lists are the ones with a comma, the one with .MP3 and the one with a space;
// the day and extension refusals put focus on 1081 or 1078.
TEST_F(ScanSettings, RefusalsWriteNothingAndKeepTheDialogOpen) {
  // actions, message, focused control (0: none named)
  const struct {
    std::function<void(CDialog&)> act;
    const char* message;
    int focus;
  } cases[] = {
      {[](CDialog&) {}, "Please select atleast one setting to apply", 0},
      {[](CDialog& d) {
         uitest::Click(&d, 1064);
         uitest::SelectComboItem(&d, 1068, 2);
       },
       "Please select day setting", 1081},
      {[](CDialog& d) {
         uitest::Click(&d, 1073);
         uitest::Click(&d, 1076);
       },
       "Please select scan option", 1078},
      {[](CDialog& d) {
         uitest::Click(&d, 1073);
         uitest::Click(&d, 1076);
         uitest::TypeText(&d, 1078, ".BAT,.EXE");
       },
       "Please enter valid extensions", 1078},
      {[](CDialog& d) {
         uitest::Click(&d, 1073);
         uitest::Click(&d, 1076);
         uitest::TypeText(&d, 1078, ".MP3");
       },
       "Please enter valid extensions", 1078},
      {[](CDialog& d) {
         uitest::Click(&d, 1073);
         uitest::Click(&d, 1076);
         uitest::TypeText(&d, 1078, ".A B");
       },
       "Please enter valid extensions", 1078},
  };
  // ExpectRefusal runs each case in its own dialog and checks the message and the focused control.
  for (const auto& c : cases) ExpectRefusal<CScanSettings>(c.act, c.message, c.focus);
}

// A refused extension list is emptied.
TEST_F(ScanSettings, RefusedExtensionsAreEmptied) {
  hub.addRow(kKeyA, kIpA);
  CScanSettings dlg;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(uitest::Click(&d, 1073));
    ASSERT_TRUE(uitest::Click(&d, 1076));
    // The trailing digit makes .EXE1 refused, and the box is emptied rather than left for editing.
    ASSERT_TRUE(uitest::TypeText(&d, 1078, ".EXE1"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
    EXPECT_EQ(Text(&d, 1078), "");
  });
}

// A copy with no scan keys sets the same defaults as no copy; [Scan] and [SCAN] are both read, and
// a status of OFF sets only the status list.
TEST_F(ScanSettings, PresetFromTheCopy) {
  // copy (nullptr: none); status, type, hour, minute, marker, day indexes;
  // silent, radio checked, extension text shown (nullptr: hidden)
  const struct {
    const char* copy;
    int status, type, hour, minute, marker, day;
    bool silent;
    int radio;
    const char* extensions;
  } cases[] = {
      {nullptr, 0, 1, 4, 30, 1, -1, true, 1074, nullptr},
      {"[Scan]\r\nOther=1\r\n", 0, 1, 4, 30, 1, -1, true, 1074, nullptr},
      {"[Scan]\r\nScanScheduleONOFF=OFF\r\nscanschedule=Daily,01:00 AM,x,Y\r\ncurextsel=ALLFILES\r\n", 1, -1,
       -1, -1, -1, -1, false, 1075, nullptr},
      {"[SCAN]\r\nScanScheduleONOFF=ON\r\nscanscheduletype=no\r\nscanschedule=Weekly,Friday 11:45 AM,x,Y\r\n"
       "SilentScan=FALSE\r\ncurextsel=USEREXT\r\nuserextlist=.DOC\r\n",
       0, 2, 10, 45, 0, 5, false, 1076, ".DOC"},
      {"[SCAN]\r\nscanscheduletype=Daily\r\nscanschedule=Daily,13:00 PM,x,Y\r\ncurextsel=odd\r\n", 0, 0, -1, 0, 1, -1,
       true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy ? c.copy : "no copy");
    OnePcWithCopy(c.copy);
    CScanSettings dlg;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(List(d, 1066)->GetCurSel(), c.status);
      EXPECT_EQ(List(d, 1068)->GetCurSel(), c.type);
      EXPECT_EQ(List(d, 1070)->GetCurSel(), c.hour);
      EXPECT_EQ(List(d, 1071)->GetCurSel(), c.minute);
      EXPECT_EQ(List(d, 1072)->GetCurSel(), c.marker);
      EXPECT_EQ(List(d, 1081)->GetCurSel(), c.day);
      EXPECT_EQ(d.IsDlgButtonChecked(1383), c.silent ? 1u : 0u);
      for (int id : {1074, 1075, 1076}) EXPECT_EQ(d.IsDlgButtonChecked(id), id == c.radio ? 1u : 0u) << id;
      // The extension box is shown only when the copy picks USEREXT, that is radio 1076.
      EXPECT_EQ(d.GetDlgItem(1078)->IsWindowVisible() != FALSE, c.extensions != nullptr);
      if (c.extensions) {
        EXPECT_EQ(Text(&d, 1078), c.extensions);
      }
      EXPECT_EQ(Text(&d, 1077), "Settings will be applied to 1 machine");
    });
  }
}

// What Save writes for one PC pre-sets the same lists when it is opened
// again.
// The lists of a PC go in one write of its file: where that fails, each
// list is logged as failed (as its own write would have been) and the PC is
// told of nothing, while the next PC gets its lists.
TEST_F(ScanSettings, UnwritableSettingsFileLogsEachListAndSkipsThatPc) {
  hub.addRow("LOCKED000001", "127.0.0.41");
  hub.addRow("GOOD00000002", "127.0.0.42");
  // A file inside a folder at the PC's settings path turns that path into a folder, so writing the
  // settings file there fails.
  hub.root.writeFile(PushHub::settingsFile("LOCKED000001") + "\\x", "");
  hub.root.writeFile(kConsoleStore, "[Exclude]\r\nCount=1\r\n1=C:\\x.exe\r\n");
  CScanSettings dlg;
  EXPECT_EQ(Run(dlg,
                [&](CDialog& d) {
                  ASSERT_TRUE(uitest::Click(&d, 1313));
                  ASSERT_TRUE(uitest::Click(&d, 1314));
                  ASSERT_TRUE(uitest::Click(&d, IDOK));
                }),
            IDOK);
  EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Settings could not be saved for 1 of 2 PC(s)"}));
  // Four lists, LOCAL and LastSettingTime of the locked PC.
  const std::string log = hub.log();
  size_t lines = 0;
  // Each failure line runs up to the next carriage return, and every such line must name the
  // locked PC's file.
  for (size_t at = log.find("Failed to write settings to :"); at != std::string::npos;
       at = log.find("Failed to write settings to :", at + 1)) {
    ++lines;
    EXPECT_NE(log.substr(at, log.find('\r', at) - at).find("LOCKED000001.bin"), std::string::npos);
  }
  EXPECT_EQ(lines, 6u) << log;
  // 39 characters cover "[Exclude]\r\n" (11), the entry line (12), "Count=1\r\n" (9) and "[ExFold"
  // (7), so the good PC still got its Exclude list.
  EXPECT_EQ(hub.read(PushHub::settingsFile("GOOD00000002")).substr(0, 39),
            "[Exclude]\r\n1=C:\\x.exe\r\nCount=1\r\n[ExFold");
}

TEST_F(ScanSettings, SavedScheduleReadsBack) {
  // type, day, hour, minute, marker indexes
  const struct {
    int type, day, hour, minute, marker;
  } cases[] = {{0, -1, 0, 0, 0}, {1, -1, 11, 59, 1}, {2, 6, 11, 59, 0}, {2, 0, 4, 30, 1}};
  for (const auto& c : cases) {
    OnePcWithCopy(nullptr);
    CScanSettings save;
    Run(save, [&](CDialog& d) {
      ASSERT_TRUE(uitest::Click(&d, 1064));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1068, c.type));
      if (c.day >= 0) {
        ASSERT_TRUE(uitest::SelectComboItem(&d, 1081, c.day));
      }
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1070, c.hour));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1071, c.minute));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1072, c.marker));
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    // A sent row comes back unchecked, so it is checked again for the second dialog to read the
    // copy just written.
    hub.dlg.m_lstClients.SetCheck(0, TRUE);
    CScanSettings load;
    Run(load, [&](CDialog& d) {
      EXPECT_EQ(List(d, 1068)->GetCurSel(), c.type);
      EXPECT_EQ(List(d, 1081)->GetCurSel(), c.day);
      EXPECT_EQ(List(d, 1070)->GetCurSel(), c.hour);
      EXPECT_EQ(List(d, 1071)->GetCurSel(), c.minute);
      EXPECT_EQ(List(d, 1072)->GetCurSel(), c.marker);
    });
  }
}

TEST_F(ScanSettings, CountersAreBlueOnWhite) {
  // The counters are drawn with the dashboard's white brush, so it is set before the dialog opens.
  hub.dlg.m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  hub.addRow(kKeyA, kIpA);
  CScanSettings dlg;
  Run(dlg, [&](CDialog& d) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (int id : {1370, 1372, 1374, 1376}) {
      // Resetting the text colour before each call means a colour left by the previous counter
      // cannot pass; 0xFF0000 is blue in COLORREF's 0x00BBGGRR order.
      dc.SetTextColor(0);
      EXPECT_EQ(d.OnCtlColor(&dc, d.GetDlgItem(id), CTLCOLOR_STATIC), hub.dlg.m_hbrWhite);
      EXPECT_EQ(dc.GetTextColor(), 0xFF0000u) << id;
    }
  });
}

// ---- the exclusion editor

class ScanExclude : public SettingsDialogTest {
 protected:
  // Runs the editor in mode over the checked rows; act inside.
  INT_PTR Edit(int mode, const std::function<void(CDialog&)>& act) {
    // The mode picks which of the four lists the editor works on, and its title.
    CScanExclude editor(mode);
    return Run(editor, act);
  }
  // Reads column 0 of the editor's list 1375, top to bottom.
  static std::vector<std::string> Paths(CDialog& d) {
    std::vector<std::string> out;
    auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1375));
    for (int i = 0; i < list->GetItemCount(); ++i) out.emplace_back(list->GetItemText(i, 0).GetString());
    return out;
  }
};

// Matching ignores case and a trailing backslash; a path that is a parent of an entry is refused,
// while a child or a sibling with a shared prefix is added; drive roots, relative paths and UNC
// shares are refused.
TEST_F(ScanExclude, AddRefusesDuplicatesParentsInvalidPathsAndRoots) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  hub.root.writeFile(kConsoleStore, "[Folder]\r\nCount=1\r\n1=C:\\Program Files\\X\r\n");
  // typed path, message (nullptr: added)
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"C:\\Prog", nullptr},  // a sibling prefix, not a parent
      {"c:\\program files\\x", "This path is already added to exclude list"},
      {"C:\\Program Files", "This path is already added to exclude list"},
      {"C:\\Program Files\\", "This path is already added to exclude list"},
      {"C:\\Program Files\\X\\Sub", nullptr},
      {"C:\\Program Files\\X\\Sub\\", "This path is already added to exclude list"},
      {"D:", "Please enter valid path"},
      {"D:\\", "Please enter valid path"},
      {"relative\\path", "Please enter valid path"},
      {"\\\\host\\share", "Please enter valid path"},
      {"x", "Please enter path"},
  };
  Edit(kShieldFolders, [&](CDialog& d) {
    CString title;
    d.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Folders Excluded From Online Protection");
    EXPECT_EQ(Text(&d, 1376), "Count : 01");
    std::vector<std::string> expected = {"C:\\Program Files\\X"};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      hub.script.clear();
      // Emptying the field before typing stops text left by a refused case from mixing with the
      // next path.
      d.SetDlgItemText(1342, "");
      ASSERT_TRUE(uitest::TypeText(&d, 1342, c.path));
      ASSERT_TRUE(uitest::Click(&d, 1374));
      if (c.message) {
        EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{c.message}));
      } else {
        EXPECT_TRUE(hub.script.texts().empty());
        expected.push_back(c.path);
      }
      // Only "Please enter path" keeps what was typed.
      EXPECT_EQ(Text(&d, 1342), std::string(c.message && std::string(c.message) == "Please enter path" ? c.path : ""));
      EXPECT_EQ(Paths(d), expected);
    }
    // The counter pads to two digits; after the three added paths it reads Count : 03.
    char count[16];
    snprintf(count, sizeof count, "Count : %02d", static_cast<int>(expected.size()));
    EXPECT_EQ(Text(&d, 1376), count);
  });
}

TEST_F(ScanExclude, SaveRewritesTheSectionAndCancelLeavesIt) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  // The stored entries are out of order (1, 3, 2) but are shown by number.
  const std::string before = "[Exclude]\r\nCount=3\r\n1=C:\\a.exe\r\n3=C:\\c.exe\r\n2=C:\\b.exe\r\n[File]\r\nCount=0\r\n";
  hub.root.writeFile(kConsoleStore, before);
  Edit(kScannerFiles, [&](CDialog& d) {
    EXPECT_EQ(Paths(d), (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}));
    ASSERT_TRUE(uitest::TypeText(&d, 1342, "C:\\d.exe"));
    ASSERT_TRUE(uitest::Click(&d, 1374));
    ASSERT_TRUE(uitest::Click(&d, IDCANCEL));
  });
  // Cancel leaves the store byte for byte as it was, even after a path was added.
  EXPECT_EQ(hub.read(kConsoleStore), before);

  Edit(kScannerFiles, [&](CDialog& d) {
    auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1375));
    // Ticking item 1 (C:\b.exe) and deleting it leaves two entries.
    ASSERT_TRUE(uitest::ClickListCheckbox(list, 1));
    ASSERT_TRUE(uitest::Click(&d, 1377));
    EXPECT_EQ(Text(&d, 1376), "Count : 02");
    ASSERT_TRUE(uitest::TypeText(&d, 1342, "C:\\d.exe"));
    ASSERT_TRUE(uitest::Click(&d, 1378));  // typed but not added
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{"Please click on \"Add\" button first"}));
    ASSERT_TRUE(uitest::Click(&d, 1374));
    ASSERT_TRUE(uitest::Click(&d, 1378));
  });
  // Saving renumbers the remaining entries from 1, puts Count after them and leaves the [File]
  // section untouched.
  EXPECT_EQ(hub.read(kConsoleStore),
            "[Exclude]\r\n1=C:\\a.exe\r\n2=C:\\c.exe\r\n3=C:\\d.exe\r\nCount=3\r\n[File]\r\nCount=0\r\n");
  EXPECT_TRUE(Datagrams(0).empty());  // editing alone sends nothing
}

// One PC: the editor keeps the first checked row's lists in its copy, and
// an emptied list reaches the PC as an empty list.
TEST_F(ScanExclude, EmptiedListOfOnePcReachesIt) {
  // The unchecked first row holds the selection mark, yet the lists come from kKeyA, the first
  // checked row.
  hub.addRow("KEYUNCHECKED", "127.0.11.9", false);
  hub.addRow(kKeyA, kIpA);
  hub.dlg.m_lstClients.SetSelectionMark(0);
  const std::string copy = PushHub::lastSettingsFile(kKeyA);
  hub.root.writeFile(copy, "[File]\r\nCount=1\r\n1=C:\\old.dll\r\n");
  hub.root.writeFile(PushHub::settingsFile(kKeyA), "[File]\r\nCount=1\r\n1=C:\\old.dll\r\n");
  CScanSettings dlg;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Text(&d, 1370), "01");
    ASSERT_TRUE(uitest::Click(&d, 1313));
    // The handler runs when the editor opens from the click on counter 1370, empties its one File
    // entry and saves.
    uitest::OnNextModal([&](CWnd* w) {
      CDialog& editor = *static_cast<CDialog*>(w);
      auto* list = static_cast<CListCtrl*>(editor.GetDlgItem(1375));
      ASSERT_EQ(list->GetItemCount(), 1);
      ASSERT_TRUE(uitest::ClickListCheckbox(list, 0));
      ASSERT_TRUE(uitest::Click(&editor, 1377));
      ASSERT_TRUE(uitest::Click(&editor, 1378));
    });
    ASSERT_TRUE(uitest::Click(&d, 1370));
    EXPECT_EQ(Text(&d, 1370), "00");
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  // The emptied list is sent as Count=0 with no entries, the copy matches it, and the console
  // store is not created.
  EXPECT_EQ(Value("File", "Count", PushHub::settingsFile(kKeyA)), "0");
  EXPECT_EQ(Value("File", "1", PushHub::settingsFile(kKeyA)), "<missing>");
  EXPECT_EQ(Value("File", "Count", copy), "0");
  EXPECT_FALSE(hub.root.exists(kConsoleStore));
}

TEST_F(ScanExclude, BrowseFillsThePath) {
  hub.addRow(kKeyA, kIpA);
  hub.addRow(kKeyB, kIpB);
  hub.root.writeFile("C:\\QK\\a.exe", "x");
  // mode, chooser answer, path shown
  const struct {
    int mode;
    const char* answer;
    const char* shown;
  } cases[] = {
      {kScannerFiles, "C:\\QK\\a.exe", "C:\\QK\\a.exe"},
      {kShieldFiles, nullptr, ""},
      {kScannerFolders, "C:\\QK", "C:\\QK"},
      {kShieldFolders, "C:\\", "C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // One answer is queued per case, and the count check below holds each editor to a single
    // chooser.
    uitest::ClearChoosers();
    uitest::QueueChooserAnswer(c.answer);
    Edit(c.mode, [&](CDialog& d) {
      ASSERT_TRUE(uitest::Click(&d, 1343));
      EXPECT_EQ(Text(&d, 1342), c.shown);
    });
    auto shown = uitest::ShownChoosers();
    ASSERT_EQ(shown.size(), 1u);
    const bool files = c.mode == kScannerFiles || c.mode == kShieldFiles;
    EXPECT_EQ(shown[0].kind, files ? corvane::ui::ChooserShown::Open : corvane::ui::ChooserShown::Folder);
    if (!files) {
      EXPECT_EQ(shown[0].title, "Please select path to exclude..");
    }
  }
}

// With Count=4 the reader tries keys 1 to 4, skipping the missing 2 and the empty 4 and ignoring
// 5; a non-numeric Count or a missing section gives an empty list.
TEST(ScanExclusionStore, ReadSkipsMissingNumbersAndStopsAtCount) {
  corvane::test::MachineRoot root;
  const std::string file = std::string(kDataDir) + "\\list.ini";
  root.writeFile(file, "[X]\r\nCount=4\r\n1=C:\\a\r\n3=C:\\c\r\n4=\r\n5=C:\\e\r\n[Y]\r\nCount=abc\r\n1=C:\\a\r\n");
  EXPECT_EQ(ReadExclusionList(file.c_str(), "X"), (std::vector<std::string>{"C:\\a", "C:\\c"}));
  EXPECT_TRUE(ReadExclusionList(file.c_str(), "Y").empty());
  EXPECT_TRUE(ReadExclusionList(file.c_str(), "Z").empty());
}

}  // namespace
