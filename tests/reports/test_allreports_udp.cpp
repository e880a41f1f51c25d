// The report viewer: types and their combo items, the rows of the text
// reports, missing files, the command results, stepping between PCs, the
// uninstall and refresh requests and both software exports.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "reports/allreports.h"
#include "settings/commandsdb.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "ui/menu.h"
#include "ui/testing.h"

using corvane::test::FakeAgent;
using corvane::test::MessageEntry;
using corvane::test::PushHub;
namespace uitest = corvane::ui::test;

namespace {

// kReports ends in a backslash so that a key and an extension can be appended directly, as in
// kReports + "KEYBBBBBBB02.hwi".
const std::string kData = corvane::test::kDataDir;
const std::string kReports = kData + "\\TQNEWREPORTS\\";
constexpr const char* kDesktop = "C:\\Users\\Public\\Desktop";

// A test client. The key names its report and status files, the ip is where its datagrams must go,
// and the host is written into column 2 of the main client list.
struct Pc {
  const char* key;
  const char* ip;
  const char* host;
};
// The three clients are added in this order, so rows 0, 1 and 2 hold alpha, beta and gamma. The
// stepping, export numbering and row-based tests depend on that order.
const Pc kPcs[] = {
    {"KEYAAAAAAA01", "127.0.20.1", "alpha"},
    {"KEYBBBBBBB02", "127.0.20.2", "beta"},
    {"KEYCCCCCCC03", "127.0.20.3", "gamma"},
};

// Each test gets a fresh FakeAgent and PushHub. The hub supplies the main dialog (dlg), the file
// root, the message-box script and the log that the viewer is checked against.
class Viewer : public ::testing::Test {
 protected:
  // Records the datagrams the viewer sends. Datagrams() reads them back.
  FakeAgent agent;
  PushHub hub;

  // Builds the three-client world that every test starts from: a client row per PC with its host
  // in column 2, and a ClientUPDH status ini whose Host and IP match that row.
  void SetUp() override {
    for (const Pc& pc : kPcs) {
      int row = hub.addRow(pc.key, pc.ip, false);
      hub.dlg.m_lstClients.SetItemText(row, 2, pc.host);
      hub.root.writeFile(kData + "\\ClientUPDH\\" + pc.key + ".ini",
                         std::string("[Status]\r\nHost=") + pc.host + "\r\nIP=" + pc.ip + "\r\n");
    }
    // Creates the reports folder without any report in it. Each test writes only the report files
    // it needs, so every other type reads as missing.
    hub.root.writeFile(kReports + ".keep", "");
    hub.dlg.m_lstClients.SetSelectionMark(0);
  }

  // Opens the viewer on type with the main list's mark at row; act runs
  // inside it.
  void Open(int type, int row, const std::function<void(CAllReports&)>& act) {
    // Type and mark are set before the dialog is built, so it opens on them. TypesAndTheirItems
    // and PcComboInRowOrderAtTheMark check the opening selection against these two values.
    hub.dlg.m_nReportType = type;
    hub.dlg.m_lstClients.SetSelectionMark(row);
    CAllReports dlg;
    bool ran = false;
    // The hook runs once the dialog has gone modal. act works on the live dialog, and EndDialog
    // then lets DoModal return.
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // Clears the hook so that no later modal dialog runs this lambda after its captures have gone
    // out of scope.
    uitest::OnNextModal(nullptr);
    // Fails the test if DoModal returned without running act, which would otherwise pass with no
    // checks done.
    EXPECT_TRUE(ran);
  }

  // Every cell of every row, row by row. Used for multi-column reports compared as a whole.
  static std::vector<std::vector<std::string>> Rows(CListCtrl& list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < list.GetColumnCount(); ++c) row.push_back(list.GetItemText(r, c).GetString());
      rows.push_back(row);
    }
    return rows;
  }
  // Column 0 only. Used for the single-column text reports.
  static std::vector<std::string> Lines(CListCtrl& list) {
    std::vector<std::string> lines;
    for (int r = 0; r < list.GetItemCount(); ++r) lines.push_back(list.GetItemText(r, 0).GetString());
    return lines;
  }
  static std::string Text(CWnd& d, int id) {
    CString s;
    d.GetDlgItemText(id, s);
    return s.GetString();
  }
  // Waits up to 3 s for the expected count, then 300 ms more for one extra datagram. The returned
  // size therefore catches a surplus send, including with expected 0.
  std::vector<corvane::test::AgentDatagram> Datagrams(size_t expected) {
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    return agent.datagrams();
  }
  // Returns "<missing>" when the key or the file is absent, so a missing key can be told apart
  // from an empty value. Values are read into a 512-byte buffer.
  std::string Value(const char* section, const char* key, const std::string& file) {
    char buf[512];
    GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, file.c_str());
    return buf;
  }
};

// Type 7 has no combo item, so the types after it move down by one: 8 maps to item 6, 9 to 7 and
// 10 to 8. Item texts must match exactly, including the trailing space of "Installed Software ".
TEST_F(Viewer, TypesAndTheirItems) {
  const char* items[] = {"Browlog",     "Module Viewer", "Lanmon",          "Installed Software ",
                         "Application Control", "Hardware Information", "Data Backup", "Memory Scan",
                         "Registry Backup"};
  // type, item of the type combo
  const int table[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}, {9, 7}, {10, 8}};
  // Opens the viewer once per type and checks that the combo always lists all 9 items and opens on
  // the item mapped to that type.
  for (const auto& t : table) {
    SCOPED_TRACE(t[0]);
    Open(t[0], 0, [&](CAllReports& d) {
      ASSERT_EQ(d.m_cmbType.GetCount(), 9);
      for (int i = 0; i < 9; ++i) {
        CString s;
        d.m_cmbType.GetLBText(i, s);
        EXPECT_STREQ(s.GetString(), items[i]);
      }
      EXPECT_EQ(d.m_cmbType.GetCurSel(), t[1]);
      // Export and Refresh only with the software list; the report combo
      // only with application control.
      EXPECT_EQ(d.m_btnExport.IsWindowVisible() != FALSE, t[0] == 4);
      EXPECT_EQ(d.m_btnRefresh.IsWindowVisible() != FALSE, t[0] == 4);
      EXPECT_EQ(d.m_cmbAppcon.IsWindowVisible() != FALSE, t[0] == 5);
    });
  }
  // Choosing an item stores its type in the main window.
  Open(1, 0, [&](CAllReports& d) {
    // Inside one open viewer, picking each item of the type combo (id 1131) in turn writes the
    // mapped type number back to the main window.
    for (const auto& t : table) {
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1131, t[1]));
      EXPECT_EQ(hub.dlg.m_nReportType, t[0]);
    }
  });
}

// With the mark on row 2 the PC combo opens on item 2. Picking item 1 of the PC combo (id 1130)
// moves the main list's mark to row 1.
TEST_F(Viewer, PcComboInRowOrderAtTheMark) {
  Open(1, 2, [&](CAllReports& d) {
    ASSERT_EQ(d.m_cmbPc.GetCount(), 3);
    EXPECT_EQ(d.m_cmbPc.GetCurSel(), 2);
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1130, 1));
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 1);
  });
}

// Keys absent from the file show "-". User2 has only two "$$" fields, so its second field lands
// under Last Login and no type or status lines are shown. In "C:=20.5 GB#100 GB#20" only the first
// two fields reach the row. The file time 2024-03-04 05:06 sets the report date.
TEST_F(Viewer, HardwareRows) {
  hub.root.writeFile(kReports + "KEYBBBBBBB02.hwi",
                     "[HWInfo]\r\nPhysicalMemory=8 GB\r\nProcessorName=CPU X\r\nHDDCount=1\r\nOSName=Win\r\n"
                     "[USERS]\r\nCurrent Login=ann\r\nStartup Time=09:00\r\ncount=2\r\n"
                     "User1=ann$$Admin$$Active$$today\r\nUser2=bob$$Guest\r\n"
                     "[Disk drives]\r\nCount=1\r\n[Disk1]\r\nName=WD\r\nSize=1 TB\r\nC:=20.5 GB#100 GB#20\r\n"
                     "[Network Cards]\r\n1=NIC\r\nIP1=127.0.20.2\r\n",
                     corvane::test::LocalTime(2024, 3, 4, 5, 6));
  // The separator row between sections is 194 underscores.
  const std::string u(194, '_');
  // The mark is on row 1, so the viewer reads KEYBBBBBBB02.hwi.
  Open(6, 1, [&](CAllReports& d) {
    EXPECT_EQ(Lines(d.m_lstReport),
              (std::vector<std::string>{"General :",
                                        "Physical Memory       :     8 GB",
                                        "Processor Name        :     CPU X",
                                        "Processor Speed       :     -",
                                        "HardDisk Count        :     1",
                                        "Manufacture           :     -",
                                        "Model                 :     -",
                                        "Operating System      :     Win",
                                        "OS Version            :     -",
                                        "OS Key                :     -",
                                        u,
                                        "",
                                        "User's Information :",
                                        "Current Login User    :    ann",
                                        "PC Startup Time       :    09:00",
                                        "",
                                        "User Name             :    ann",
                                        "User Type             :    Admin",
                                        "User Status           :    Active",
                                        "Last Login            :    today",
                                        "",
                                        "User Name             :    bob",
                                        "Last Login            :    Guest",
                                        u,
                                        "Hard Disk Information :",
                                        "",
                                        "Disk1",
                                        "Name                  :    WD",
                                        "Size                  :    1 TB",
                                        "(C:) 20.5 GB free of 100 GB",
                                        u,
                                        "Lan Card Information :",
                                        "NIC",
                                        "IP Addresses :",
                                        "127.0.20.2"}));
    // The date is written day first: 4 March 2024 appears as 04/03/2024.
    EXPECT_EQ(Text(d, 1122), "Report Date : 04/03/2024 05:06");
    // A single header-less column 1500 wide holds the whole text report.
    EXPECT_EQ(d.m_lstReport.GetColumnCount(), 1);
    EXPECT_EQ(d.m_lstReport.GetColumnWidth(0), 1500);
    EXPECT_TRUE(d.m_lstReport.GetStyle() & LVS_NOCOLUMNHEADER);
  });
}

// BACKUPDONE "No way" is shown as "No". Absent keys show "-", while Max Size 500, Modified within
// 90 and Auto Backup ON appear even though the file has none of them. Backup 1 to 3 come from
// monthly_bkpsets_last3, and each ExtBreakup value "count|size" becomes "ext:  count Files,
// size".
TEST_F(Viewer, DataBackupRows) {
  hub.root.writeFile(kReports + "KEYAAAAAAA01.bkp",
                     "[BKPSETTING]\r\nBkpPath=D:\\B\r\nBACKUPDONE=No way\r\nFILES_COUNT=12\r\n"
                     "[monthly_bkpsets_last3]\r\n1=Jan\r\n[ExtBreakup]\r\ndoc=3|1 MB\r\npdf=1|2 KB\r\n");
  Open(8, 0, [&](CAllReports& d) {
    EXPECT_EQ(Lines(d.m_lstReport),
              (std::vector<std::string>{"Backup Path              :      D:\\B",
                                        "Start Time               :      -",
                                        "Current Month            :      -",
                                        "Current Slot             :      -",
                                        "Backup Done              :      No",
                                        "File Count               :      12",
                                        "Backup Drive Free Space  :      -",
                                        "Backup Drive Total Space :      -",
                                        "End Time                 :      -",
                                        "Max Size(MB)             :      500",
                                        "Modified within(Days)    :      90",
                                        "Auto Backup              :      ON",
                                        "Backup 1                 :      Jan",
                                        "Backup 2                 :      -",
                                        "Backup 3                 :      -",
                                        "",
                                        "Extension Breakup        :",
                                        "doc:  3 Files,  1 MB",
                                        "pdf:  1 Files,  2 KB"}));
  });
}

// The text splits on $SEP$. The first part holds the title and the shared folders, split on $ENT$.
// "No Report" in the second part gives the yesterday banner. The third part starts with the day
// label, followed by $ENT$ entries of time$HV$file$HV$ip.
TEST_F(Viewer, LanMonitorRows) {
  hub.root.writeFile(kReports + "KEYAAAAAAA01.lan",
                     "LAN Monitor$ENT$C:\\Share$ENT$D:\\Docs$ENT$$SEP$No Report$SEP$Tue 12$ENT$"
                     "10:00$HV$a.doc$HV$127.0.0.9$ENT$11:00$HV$b.doc$HV$127.0.0.8$ENT$");
  Open(3, 0, [&](CAllReports& d) {
    // Control 1122 shows the first entry as the title. Control 1126 shows the folders joined with
    // ", ".
    EXPECT_EQ(Text(d, 1122), "LAN Monitor");
    EXPECT_EQ(Text(d, 1126), "C:\\Share, D:\\Docs");
    // Each banner sits between blank rows. Entries are numbered from 1 in column 0, so 10:00 is
    // "1" and 11:00 is "2".
    EXPECT_EQ(Rows(d.m_lstReport),
              (std::vector<std::vector<std::string>>{
                  {"", "", "", ""},
                  {"*****", "*************", "No Report for Yesterday", "*************"},
                  {"", "", "", ""},
                  {"", "", "", ""},
                  {"*****", "*************", "Todays Report :Tue 12", "*************"},
                  {"", "", "", ""},
                  {"1", "10:00", "a.doc", "127.0.0.9"},
                  {"2", "11:00", "b.doc", "127.0.0.8"}}));
  });
}

// Every file-based type except 5 shows "Report not available" with an empty list when its file is
// absent. Type 7 reads a database and is covered on its own.
TEST_F(Viewer, MissingFileAndNoMarkedRow) {
  for (int type : {1, 2, 3, 4, 6, 8, 9, 10}) {
    SCOPED_TRACE(type);
    Open(type, 0, [&](CAllReports& d) {
      EXPECT_EQ(Text(d, 1122), "Report not available");
      EXPECT_EQ(d.m_lstReport.GetItemCount(), 0);
    });
  }
  // A browse report exists for row 0, but a mark of -1 means no PC is chosen, so nothing is shown.
  hub.root.writeFile(kReports + "KEYAAAAAAA01.brw", "line\r\n");
  Open(1, -1, [&](CAllReports& d) {
    EXPECT_EQ(Text(d, 1122), "Report not available");
    EXPECT_EQ(d.m_lstReport.GetItemCount(), 0);
  });
  // A key that is no key number never names a file.
  hub.dlg.m_lstClients.SetItemText(1, 3, "..\\..\\x");
  hub.root.writeFile(kData + "\\x.brw", "outside\r\n");
  // Row 1's column 3 now holds a path instead of a key. The viewer must not read a file through
  // it, even though an x.brw exists under the data folder.
  Open(1, 1, [&](CAllReports& d) { EXPECT_EQ(Text(d, 1122), "Report not available"); });
  // The log must show the browse reader being entered and left, each line ending in CRLF.
  const std::string log = hub.log();
  EXPECT_NE(log.find("In Brw rpt\r\n"), std::string::npos);
  EXPECT_NE(log.find("out Brw rpt\r\n"), std::string::npos);
}

// Without a database the list stays empty and no database file is created. With 120 commands the
// list shows 100, newest first and numbered from 1, so row 0 is pc120 and row 99 is pc21 (120 −
// 99).
TEST_F(Viewer, CommandResultsNewestHundredWithoutNavigation) {
  const std::string db = kData + "\\TQCommands.DB";
  Open(7, 0, [&](CAllReports& d) { EXPECT_EQ(d.m_lstReport.GetItemCount(), 0); });
  EXPECT_FALSE(hub.root.exists(db));  // the viewer never makes the database

  // The Commands table must exist, with PrepareCommandsDb reporting Ready, before rows are
  // inserted. MapPath turns the data path into one sqlite can open.
  ASSERT_EQ(corvane::commands::PrepareCommandsDb(db.c_str()), corvane::commands::UpkeepResult::Ready);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(corvane::MapPath(db).c_str(), &h), SQLITE_OK);
  // All 120 inserts share one transaction. Each row has status 0 and NULL result fields, which the
  // viewer shows as empty cells.
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= 120; ++i)
    sqlite3_exec(h, ("INSERT INTO Commands VALUES(NULL,'KILL','2024-01-01 10:00:00','K',0,null,null,'pc" +
                     std::to_string(i) + "')").c_str(),
                 nullptr, nullptr, nullptr);
  // Only pc120 gets a status string and a result date, so row 0 shows them and row 1 does not.
  sqlite3_exec(h, "UPDATE Commands SET StatusId=2, StatusString='Killed', ResultRecdDate='2024-01-01 10:01:00' "
                  "WHERE PCName='pc120'", nullptr, nullptr, nullptr);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  Open(7, 0, [&](CAllReports& d) {
    CString title;
    d.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Command Results :");
    // Type 7 hides Prev, Next, both combos and controls 1125 and 1132.
    for (int id : {1042, 1043, 1130, 1131, 1125, 1132}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
    auto rows = Rows(d.m_lstReport);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "KILL", "2024-01-01 10:00:00", "pc120", "2", "Killed",
                                                 "2024-01-01 10:01:00"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "KILL", "2024-01-01 10:00:00", "pc119", "0", "", ""}));
    EXPECT_EQ(rows[99][3], "pc21");
    // No stepping between PCs here.
    uitest::PressKey(&d, VK_RIGHT, 1019);
    // The Right key on the list (id 1019) left the mark on row 0, so type 7 has no stepping.
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 0);
  });
}

// Each PC's browse report holds its host name, so the list shows which PC is loaded. Starting on
// row 2: Next stays at 2, Prev moves to 1, Left moves to 0, Prev stays at 0 and Right moves to 1.
TEST_F(Viewer, PrevAndNextStopAtTheEnds) {
  for (const Pc& pc : kPcs) hub.root.writeFile(kReports + pc.key + ".brw", std::string(pc.host) + "\r\n");
  Open(1, 2, [&](CAllReports& d) {
    ASSERT_TRUE(uitest::Click(&d, 1043));  // Next on the last row
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 2);
    EXPECT_EQ(Lines(d.m_lstReport), (std::vector<std::string>{"gamma"}));
    ASSERT_TRUE(uitest::Click(&d, 1042));
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 1);
    // Stepping keeps the PC combo on the same row as the main list's mark.
    EXPECT_EQ(d.m_cmbPc.GetCurSel(), 1);
    EXPECT_EQ(Lines(d.m_lstReport), (std::vector<std::string>{"beta"}));
    uitest::PressKey(&d, VK_LEFT, 1019);
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 0);
    ASSERT_TRUE(uitest::Click(&d, 1042));  // Prev on row 0
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 0);
    EXPECT_EQ(Lines(d.m_lstReport), (std::vector<std::string>{"alpha"}));
    uitest::PressKey(&d, VK_RIGHT, 1019);
    EXPECT_EQ(hub.dlg.m_lstClients.GetSelectionMark(), 1);
  });
}

// ---- uninstall and refresh

TEST_F(Viewer, UninstallGoesToTheMatchingPcOnly) {
  // Rows are split on $ENT$ and fields on $HV$. Row 1 of the list is "Viewer", the software the
  // uninstall must name.
  hub.root.writeFile(kReports + "KEYBBBBBBB02.ins",
                     "AllSoft=Editor, Pro$HV$Maker$HV$2024$HV$1 MB$ENT$Viewer$HV$M2$HV$2023$HV$2 MB$ENT$");
  // A status file whose title is no key number claims the same host.
  hub.root.writeFile(kData + "\\ClientUPDH\\AAA.ini", "[Status]\r\nHost=BETA\r\nIP=127.0.20.9\r\n");
  // The mark is on row 1 (beta), so only KEYBBBBBBB02 is the target, even though AAA.ini names the
  // same host with another IP.
  Open(4, 1, [&](CAllReports& d) {
    ASSERT_EQ(d.m_lstReport.GetItemCount(), 2);
    // Queues item 32811 to be chosen when the next popup menu appears. The right-click on row 1
    // then opens that menu, and Pump lets the choice run.
    uitest::PickMenuItem(32811);
    ASSERT_TRUE(uitest::RightClickListItem(&d.m_lstReport, 1, 1));
    uitest::Pump(50);
    auto menus = uitest::PoppedMenus();
    ASSERT_FALSE(menus.empty());
    EXPECT_GE(menus.back().Find(32811), 0);
  });
  // The uninstall is written to beta's settings file with LOCAL=1 and a LastSettingTime. The same
  // stamp is recorded for the key in the stamp ini, and no last-settings file is created.
  const std::string file = PushHub::settingsFile("KEYBBBBBBB02");
  EXPECT_EQ(Value("data", "Uninstall Software", file), "Viewer");
  EXPECT_EQ(Value("data", "LOCAL", file), "1");
  EXPECT_NE(Value("data", "LastSettingTime", file), "<missing>");
  EXPECT_EQ(Value("downloaded-files", "KEYBBBBBBB02", PushHub::stampIni()), Value("data", "LastSettingTime", file));
  EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile("KEYBBBBBBB02")));
  // Exactly one "GSUI" datagram goes to beta's IP, not to the IP in AAA.ini.
  auto got = Datagrams(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to, "127.0.20.2");
  EXPECT_EQ(got[0].bytes, "GSUI");
  EXPECT_EQ(hub.script.entries(),
            (std::vector<MessageEntry>{{"TQMSG", 5, 1, "Selected software will be removed shortly..", 1}}));
}

// No status file has host "nobody", so no datagram is sent, the stamp ini is never created and no
// message is shown.
TEST_F(Viewer, NoHostMatchSendsNothing) {
  SendClientSettingCommand("Uninstall Software", "nobody", "x");
  EXPECT_TRUE(Datagrams(0).empty());
  EXPECT_FALSE(hub.root.exists(PushHub::stampIni()));
  EXPECT_TRUE(hub.script.entries().empty());
}

// LOCAL starts at 5 so that its reset to 0 can be seen. The wait is cut to 300 ms, and the new
// two-row .ins written before the click plays the PC's answer, so the reload shows 2 rows and the
// Refresh button is enabled again.
TEST_F(Viewer, RefreshAsksForANewListAndReloads) {
  hub.root.writeFile(PushHub::settingsFile("KEYAAAAAAA01"), "[data]\r\nLOCAL=5\r\n");
  hub.root.writeFile(kReports + "KEYAAAAAAA01.ins", "AllSoft=Old$HV$M$HV$D$HV$S$ENT$");
  Open(4, 0, [&](CAllReports& d) {
    d.m_dwRefreshWaitMs = 300;
    // The PC answers while the viewer waits.
    hub.root.writeFile(kReports + "KEYAAAAAAA01.ins", "AllSoft=New$HV$M$HV$D$HV$S$ENT$A$HV$B$HV$C$HV$D$ENT$");
    ASSERT_TRUE(uitest::Click(&d, 1040));
    EXPECT_EQ(d.m_lstReport.GetItemCount(), 2);
    EXPECT_TRUE(d.m_btnRefresh.IsWindowEnabled());
  });
  // Refresh asks the PC for its list once with InstalledSoftwares=ONCE, sends one datagram and
  // shows no message.
  EXPECT_EQ(Value("data", "InstalledSoftwares", PushHub::settingsFile("KEYAAAAAAA01")), "ONCE");
  EXPECT_EQ(Value("data", "LOCAL", PushHub::settingsFile("KEYAAAAAAA01")), "0");
  EXPECT_EQ(Datagrams(1).size(), 1u);
  EXPECT_TRUE(hub.script.entries().empty());
}

// ---- exports

TEST_F(Viewer, NetworkExportSkipsPcsWithoutHost) {
  // Answer 6 (IDYES) exports every PC's list. KEYZZZZZZZ09 has no status file and is skipped. Rows
  // are numbered across PCs (1, 2 for alpha, 3 for gamma), and commas inside fields become two
  // spaces, so "A, one" becomes "A  one".
  hub.root.writeFile(kReports + "KEYAAAAAAA01.ins", "AllSoft=A, one$HV$P, Inc$HV$2024$HV$1 MB$ENT$B$HV$Q$HV$d$HV$s$ENT$");
  hub.root.writeFile(kReports + "KEYCCCCCCC03.ins", "AllSoft=C$HV$R$HV$d$HV$s$ENT$");
  hub.root.writeFile(kReports + "KEYZZZZZZZ09.ins", "AllSoft=Lost$HV$X$HV$d$HV$s$ENT$");  // no status file
  hub.script.answers({6});
  Open(4, 0, [&](CAllReports& d) { ASSERT_TRUE(uitest::Click(&d, 1138)); });
  const std::string csv = std::string(kDesktop) + "\\Installed Software Report.CSV";
  ASSERT_TRUE(hub.root.exists(csv));
  EXPECT_EQ(hub.root.readFile(csv),
            "Sr.,User,Software Name,Publisher,Installed Date,Size\r\n"
            "1,alpha,A  one,P  Inc,2024,1 MB\r\n"
            "2,alpha,B,Q,d,s\r\n"
            "3,gamma,C,R,d,s\r\n");
  auto entries = hub.script.entries();
  // First the question box with buttons 3 (MB_YESNOCANCEL), then the saved message.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, 6);
  EXPECT_EQ(entries[0].buttons, 3);
  EXPECT_EQ(entries[1], (MessageEntry{"TQMSG", 11, 1, "Report saved on desktop.", 1}));
}

// Agents' texts go through the exports' field writer: no formula is run,
// no field leaves its column.
TEST_F(Viewer, NetworkExportNeutralisesAgentTexts) {
  // Fields starting with =, @, - or + get a leading apostrophe and quotes, and a comma inside them
  // stays in the quotes ("'+5,0 MB"). A tab becomes a space, and quotes are doubled inside a
  // quoted field.
  hub.root.writeFile(kReports + "KEYAAAAAAA01.ins",
                     "AllSoft==cmd|' /C calc'!A0$HV$@pub$HV$-1+1$HV$+5,0 MB$ENT$Tab\tbed$HV$\"Q\"$HV$d$HV$s$ENT$");
  hub.script.answers({6});
  Open(4, 0, [&](CAllReports& d) { ASSERT_TRUE(uitest::Click(&d, 1138)); });
  EXPECT_EQ(hub.root.readFile(std::string(kDesktop) + "\\Installed Software Report.CSV"),
            "Sr.,User,Software Name,Publisher,Installed Date,Size\r\n"
            "1,alpha,\"'=cmd|' /C calc'!A0\",\"'@pub\",\"'-1+1\",\"'+5,0 MB\"\r\n"
            "2,alpha,Tab bed,\"\"\"Q\"\"\",d,s\r\n");
}

// Answer 7 (IDNO) exports only the marked PC, without a User column. Each unsafe character of the
// host becomes "_": after "1" the seven characters *?"<>| and the tab become "_______", while ".."
// stays but no separator remains, so the file stays in kDesktop.
TEST_F(Viewer, CurrentPcExportStaysOnTheDesktop) {
  const char* hostile = "..\\evil/pc:1*?\"<>|\t";
  hub.dlg.m_lstClients.SetItemText(0, 2, hostile);
  hub.root.writeFile(kReports + "KEYAAAAAAA01.ins", "AllSoft=A, one$HV$P, Inc$HV$2024$HV$1 MB$ENT$");
  hub.script.answers({7});
  Open(4, 0, [&](CAllReports& d) { ASSERT_TRUE(uitest::Click(&d, 1138)); });
  const std::string csv = std::string(kDesktop) + "\\Installed Software Report - .._evil_pc_1_______.CSV";
  ASSERT_TRUE(hub.root.exists(csv));
  EXPECT_EQ(hub.root.readFile(csv), "Sr.,Software Name,Publisher,Installed Date,Size\r\n1,A  one,P  Inc,2024,1 MB\r\n");
  // Control characters such as \x01 are also replaced.
  EXPECT_EQ(SafeFileNamePart("a\\b/c:d*e?f\"g<h>i|j\x01k"), "a_b_c_d_e_f_g_h_i_j_k");
}

// A write that fails part way (here past a file-size limit) is reported,
// not claimed, and the report already on the desktop stays as it was.
TEST_F(Viewer, AnExportThatCannotBeWrittenWholeIsReportedAndKeepsTheOldFile) {
  // 4000 rows far exceed the 16 KB limit set below, so both export modes fail part way through
  // writing.
  std::string soft = "AllSoft=";
  for (int i = 0; i < 4000; ++i) soft += "Software " + std::to_string(i) + "$HV$Publisher$HV$2024$HV$1 MB$ENT$";
  hub.root.writeFile(kReports + "KEYAAAAAAA01.ins", soft);
  struct Case {
    const char* name;
    int answer;
    std::string csv;
  };
  const Case cases[] = {
      {"network", 6, std::string(kDesktop) + "\\Installed Software Report.CSV"},
      {"current PC", 7, std::string(kDesktop) + "\\Installed Software Report - alpha.CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeds an old report and clears the script, so entries[1] belongs to this case's export.
    hub.root.writeFile(c.csv, "old report\r\n");
    hub.script.clear();
    hub.script.answers({c.answer});
    Open(4, 0, [&](CAllReports& d) {
      // Past 16 KB no file grows: the export's rows need far more.
      rlimit old{};
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      small.rlim_cur = 16 << 10;
      auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &small);
      uitest::Click(&d, 1138);
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldSignal);
    });
    // The old content survives and no .tmp file is left behind. Together with the failure message,
    // this shows a failed write is reported and never claimed as saved.
    EXPECT_EQ(hub.root.readFile(c.csv), "old report\r\n");
    EXPECT_FALSE(hub.root.exists(c.csv + ".tmp"));
    auto entries = hub.script.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (MessageEntry{"TQMSG", 3, 1, "Report could not be saved on desktop.", 1}));
  }
}

// Row 0 has no .ins, so the list is empty and the export shows no message at all, not even the
// question.
TEST_F(Viewer, ExportOfAnEmptyListDoesNothing) {
  Open(4, 0, [&](CAllReports& d) { uitest::Click(&d, 1138); });
  EXPECT_TRUE(hub.script.entries().empty());
}

}  // namespace
