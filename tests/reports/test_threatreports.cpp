// Threat report viewer: the report lines, the latest dates as bars, the list
// of one report, Notepad, and the steps through the PCs of the main list.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "services/clientlist.h"
#include "reports/threatreports.h"
#include "tests/support/companion.h"
#include "tests/support/fleet.h"
#include "ui/testing.h"

using corvane::reports::ParseThreatRow;
using corvane::reports::ThreatReportLines;
using corvane::reports::ThreatRow;
using corvane::test::ClientListDialog;
namespace uitest = corvane::ui::test;

namespace {

// ParseThreatRow needs at least one "|". Fields are taken by position as time, virus and path, and
// empty ones stay empty, so the path keeps its column. A fourth field or more is ignored, and a
// missing path is empty. On a false return the row's fields are still empty.
TEST(ThreatRows, LinesAndFields) {
  struct Case {
    const char* line;
    bool row;
    const char* time;
    const char* virus;
    const char* path;
  };
  const Case cases[] = {
      {"10:00|Eicar|C:\\a.com", true, "10:00", "Eicar", "C:\\a.com"},
      {"11:00||C:\\x.exe", true, "11:00", "", "C:\\x.exe"},             // an empty field stays empty
      {"|Eicar|C:\\a.com", true, "", "Eicar", "C:\\a.com"},
      {"10:00|Eicar||", true, "10:00", "Eicar", ""},
      {"10:00|Eicar|C:\\a.com|more", true, "10:00", "Eicar", "C:\\a.com"},
      {"10:00|Eicar", true, "10:00", "Eicar", ""},                       // two fields: empty cell
      {"no bar at all", false, "", "", ""},
      {"", false, "", "", ""},
      {"|", true, "", "", ""},
  };
  for (const Case& c : cases) {
    ThreatRow r;
    EXPECT_EQ(ParseThreatRow(c.line, &r), c.row) << c.line;
    EXPECT_EQ(r.time, c.time) << c.line;
    EXPECT_EQ(r.virus, c.virus) << c.line;
    EXPECT_EQ(r.path, c.path) << c.line;
  }
  // Overlong fields are cut: time to 63, virus to 255 and path to 1023 bytes.
  ThreatRow r;
  ASSERT_TRUE(ParseThreatRow(std::string(100, 't') + "|" + std::string(300, 'v') + "|" + std::string(2000, 'p'), &r));
  EXPECT_EQ(r.time.size(), 63u);
  EXPECT_EQ(r.virus.size(), 255u);
  EXPECT_EQ(r.path.size(), 1023u);
}

// ThreatReportLines splits at LF and drops only a CR directly before it, so a CR inside a line
// stays. A last line without a break keeps every character, and empty text yields no lines.
TEST(ThreatRows, OnlyATrailingLineEndIsDropped) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"h\r\na|b|C:\\x.com\r\n", {"h", "a|b|C:\\x.com"}},
      {"h\na|b|C:\\x.com\n", {"h", "a|b|C:\\x.com"}},
      {"h\na|b|C:\\x.com", {"h", "a|b|C:\\x.com"}},  // last line without line end keeps its last character
      {"h\na|b|C:\\x\ry.com\r\n", {"h", "a|b|C:\\x\ry.com"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // The lines are views into c.text, so they are copied into strings before the comparison.
    for (std::string_view l : ThreatReportLines(c.text)) got.emplace_back(l);
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

// A main list of three PCs and their report folders.
class ThreatViewerTest : public ::testing::Test {
 protected:
  // Three rows with host and key cells, and the selection mark on row 0, so the viewer opens on
  // PC-ONE.
  void SetUp() override {
    CListCtrl& list = env.list();
    const char* hosts[] = {"PC-ONE", "PC-TWO", "PC-THREE"};
    const char* keys[] = {"KEY000000001", "KEY000000002", "KEY000000003"};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, "");
      list.SetItemText(i, kColHost, hosts[i]);
      list.SetItemText(i, kColKey, keys[i]);
    }
    list.SetSelectionMark(0);
  }
  void TearDown() override {
    if (dlg.IsWindow()) dlg.DestroyWindow();
  }
  std::string Folder(const char* key, const char* kind) {
    return env.data(std::string("TQREPORTS\\") + key + "\\" + kind);
  }
  void Report(const char* key, const char* kind, const std::string& date, const std::string& text) {
    // Files named by date take ".onr" in the ONLINE folder and ".ofr" in any other.
    const char* ext = std::string(kind) == "ONLINE" ? ".onr" : ".ofr";
    env.machine().writeFile(Folder(key, kind) + "\\" + date + ext, text);
  }
  // Lines(n) gives a header plus n rows, so a bar for that file expects the value n.
  static std::string Lines(int n) {
    std::string t = "Time|Virus|Path\r\n";
    for (int i = 0; i < n; ++i) t += "10:0" + std::to_string(i % 10) + "|Virus" + std::to_string(i) + "|C:\\f" + std::to_string(i) + ".exe\r\n";
    return t;
  }
  // Pumping messages after showing the dialog lets its first load of dates, bars and list run.
  void Open() {
    ASSERT_TRUE(dlg.Create(CReports::kTemplate));
    dlg.ShowWindow(SW_SHOW);
    uitest::Pump();
  }
  std::vector<std::string> Dates() {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.m_cmbDate.GetCount(); ++i) {
      CString s;
      dlg.m_cmbDate.GetLBText(i, s);
      out.push_back(s.GetString());
    }
    return out;
  }
  // Members are destroyed in reverse order, so dlg goes before the env that owns the main list.
  ClientListDialog env;
  CReports dlg;
};

// Of ten files, only the first seven found are kept, listed newest first. The bars run in
// ascending date order, each valued at its line count minus the header.
TEST_F(ThreatViewerTest, TenFilesGiveTheFirstSevenFoundAsBars) {
  for (int d = 1; d <= 10; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d-12-2026", d);
    Report("KEY000000001", "OFFLINE", date, Lines(d));
  }
  Open();
  EXPECT_EQ(Dates(), (std::vector<std::string>{"07-12-2026", "06-12-2026", "05-12-2026", "04-12-2026",
                                                "03-12-2026", "02-12-2026", "01-12-2026"}));
  const CChartGCalc& bars = dlg.m_chart.Bars();
  ASSERT_EQ(bars.GetBarCount(), 7);
  for (int i = 0; i < 7; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d-12-2026", i + 1);
    EXPECT_STREQ(bars.GetBar(i)->label, date);
    EXPECT_EQ(bars.GetValue(i), i + 1);  // lines less the header
    EXPECT_EQ(bars.GetColour(i), COLORREF(0x4EB689));
  }
  EXPECT_STREQ(dlg.m_chart.GetTitle(), "Threats Cleaned");
  // Entry 0 is chosen and listed.
  EXPECT_EQ(dlg.m_cmbDate.GetCurSel(), 0);
  ASSERT_EQ(dlg.m_lstReport.GetItemCount(), 7);
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(0, 0), "C:\\f0.exe");
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(0, 1), "Virus0");
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(0, 2), "10:00");
  CString pc;
  dlg.GetDlgItemText(1056, pc);
  EXPECT_STREQ(pc, "PC Name : PC-ONE");
  CRect rc;
  dlg.m_chart.GetWindowRect(&rc);
  dlg.ScreenToClient(&rc);
  CRect client;
  dlg.GetClientRect(&client);
  // The chart sits 20 pixels in from each side, 83 from the top, and 268 above the client bottom.
  EXPECT_EQ(rc, CRect(20, 83, client.Width() - 20, client.Height() - 268));
}

// A bar counts every line after the header, including "no bar here", so 02-12-2026 gives 4. The
// list shows only the 3 lines that hold a "|". A name with backslashes and ".." is not offered as
// a date.
TEST_F(ThreatViewerTest, OddFilesAndLines) {
  Report("KEY000000001", "OFFLINE", "01-12-2026", "Header only\r\n");
  Report("KEY000000001", "OFFLINE", "02-12-2026",
         "Header\nno bar here\n11:00|Trojan\n11:00||C:\\x.exe\n13:00|Eicar|C:\\last.com");
  Report("KEY000000001", "OFFLINE", "03-12-2026", "");
  // A name with path characters is skipped.
  const std::string odd = env.machine().hostPath(Folder("KEY000000001", "OFFLINE")) + "/x\\..\\y.ofr";
  std::ofstream(odd) << "h\n";
  Open();
  EXPECT_EQ(Dates(), (std::vector<std::string>{"03-12-2026", "02-12-2026", "01-12-2026"}));
  const CChartGCalc& bars = dlg.m_chart.Bars();
  ASSERT_EQ(bars.GetBarCount(), 3);
  EXPECT_EQ(bars.GetValue(0), 0);  // header only
  EXPECT_EQ(bars.GetValue(1), 4);
  EXPECT_EQ(bars.GetValue(2), 0);  // empty file
  // Entry 0 is the newest date, 03-12-2026, whose file is empty, so no rows are listed.
  EXPECT_EQ(dlg.m_lstReport.GetItemCount(), 0);

  ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1023, 1));
  ASSERT_EQ(dlg.m_lstReport.GetItemCount(), 3);
  // "11:00|Trojan" has only two fields, so the path cell is empty and the time moves to column 2.
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(0, 0), "");
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(0, 1), "Trojan");
  // An empty virus name stays an empty cell: the path keeps its column.
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(1, 0), "C:\\x.exe");
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(1, 1), "");
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(1, 2), "11:00");
  // The last line of that file has no break and still keeps its final character.
  EXPECT_STREQ(dlg.m_lstReport.GetItemText(2, 0), "C:\\last.com");

  ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1023, 2));
  EXPECT_EQ(dlg.m_lstReport.GetItemCount(), 0);
}

// With no report folder everything stays empty, and clicking 1035 starts no program.
TEST_F(ThreatViewerTest, NoFolderShowsNothing) {
  Open();
  EXPECT_EQ(dlg.m_cmbDate.GetCount(), 0);
  EXPECT_EQ(dlg.m_chart.Bars().GetBarCount(), 0);
  EXPECT_EQ(dlg.m_lstReport.GetItemCount(), 0);
  uitest::Click(&dlg, 1035);  // nothing to open
  EXPECT_TRUE(corvane::test::ReadCompanionLog().empty());
}

// Choosing item 1 on 1020 loads the ONLINE files, and choosing it again adds no second load.
// ONLINE uses another bar colour and the title "Threats Blocked". Going back to item 0 reloads the
// OFFLINE dates.
TEST_F(ThreatViewerTest, OnlineTwiceLoadsOnce) {
  Report("KEY000000001", "OFFLINE", "01-12-2026", Lines(1));
  Report("KEY000000001", "ONLINE", "05-12-2026", Lines(2));
  Report("KEY000000001", "ONLINE", "06-12-2026", Lines(3));
  Open();
  const int loads = dlg.m_nLoads;
  ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1020, 1));
  ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1020, 1));
  EXPECT_EQ(dlg.m_nLoads, loads + 1);
  EXPECT_EQ(Dates(), (std::vector<std::string>{"06-12-2026", "05-12-2026"}));
  EXPECT_EQ(dlg.m_chart.Bars().GetColour(0), COLORREF(0x468EF0));
  EXPECT_EQ(dlg.m_chart.Bars().GetValue(0), 2);
  EXPECT_EQ(dlg.m_chart.Bars().GetValue(1), 3);
  EXPECT_STREQ(dlg.m_chart.GetTitle(), "Threats Blocked");
  EXPECT_EQ(dlg.m_lstReport.GetItemCount(), 3);
  ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1020, 0));
  EXPECT_EQ(dlg.m_nLoads, loads + 2);
  EXPECT_EQ(Dates(), (std::vector<std::string>{"01-12-2026"}));
}

// "<<" on row 0 and ">>" on the last row change nothing. Otherwise the step moves the main list's
// selection mark and loads that PC's reports. Arrow keys on 1019 step the same way, and PC-THREE
// has no folder, so it shows no bars.
TEST_F(ThreatViewerTest, StepsThroughThePcsOfTheMainList) {
  Report("KEY000000002", "OFFLINE", "01-12-2026", Lines(4));
  Open();
  CListCtrl& list = env.list();
  const int loads = dlg.m_nLoads;
  ASSERT_TRUE(uitest::Click(&dlg, 1042));  // "<<" on the first row
  EXPECT_EQ(list.GetSelectionMark(), 0);
  EXPECT_EQ(dlg.m_nLoads, loads);
  ASSERT_TRUE(uitest::Click(&dlg, 1043));
  EXPECT_EQ(list.GetSelectionMark(), 1);
  CString pc;
  dlg.GetDlgItemText(1056, pc);
  EXPECT_STREQ(pc, "PC Name : PC-TWO");
  EXPECT_EQ(dlg.m_chart.Bars().GetValue(0), 4);
  ASSERT_TRUE(uitest::PressKey(&dlg, VK_RIGHT, 1019));
  EXPECT_EQ(list.GetSelectionMark(), 2);
  EXPECT_EQ(dlg.m_chart.Bars().GetBarCount(), 0);
  ASSERT_TRUE(uitest::Click(&dlg, 1043));  // ">>" on the last row
  EXPECT_EQ(list.GetSelectionMark(), 2);
  ASSERT_TRUE(uitest::PressKey(&dlg, VK_LEFT, 1019));
  EXPECT_EQ(list.GetSelectionMark(), 1);
}

// The steps through the PCs read "<<" and ">>" (their pictures carry the same).
TEST_F(ThreatViewerTest, StepButtonsReadPreviousAndNext) {
  Open();
  const std::pair<int, const char*> steps[] = {{1042, "<<"}, {1043, ">>"}};
  for (const auto& [id, caption] : steps) {
    CString text;
    dlg.GetDlgItemText(id, text);
    EXPECT_STREQ(text, caption) << id;
  }
}

// The report path goes to notepad as one argument even though the date holds spaces. The companion
// log is polled up to 100 times because the start arrives asynchronously.
TEST_F(ThreatViewerTest, NotepadGetsThePathAsOneArgument) {
  corvane::test::InstallCompanion("C:\\Windows\\system32\\notepad.exe");
  Report("KEY000000001", "OFFLINE", "01 12 2026", Lines(1));
  Open();
  ASSERT_TRUE(uitest::Click(&dlg, 1035));
  std::vector<corvane::test::CompanionStart> starts;
  for (int i = 0; i < 100 && starts.empty(); ++i) {
    uitest::Pump(20);
    starts = corvane::test::ReadCompanionLog();
  }
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].name, "notepad.exe");
  EXPECT_EQ(starts[0].args,
            std::vector<std::string>{"C:\\ProgramData\\Halvorn\\TQREPORTS\\KEY000000001\\OFFLINE\\01 12 2026.ofr"});
}

// For 1035 and 1056, OnCtlColor returns a brush and sets text 0xFF0000 on 0xFFFFFF. In COLORREF's
// 0x00BBGGRR layout that is blue on white. Other statics, such as 1021, keep the colour already in
// the DC.
TEST_F(ThreatViewerTest, LinkAndPcNameAreBlueOnWhite) {
  Open();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  for (int id : {1035, 1056}) {
    dc.SetTextColor(0);
    dc.SetBkColor(0);
    EXPECT_NE(dlg.OnCtlColor(&dc, dlg.GetDlgItem(id), CTLCOLOR_STATIC), nullptr) << id;
    EXPECT_EQ(dc.GetTextColor(), 0xFF0000u) << id;
    EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu) << id;
  }
  // The labels stay in the default text colour.
  dc.SetTextColor(0);
  dlg.OnCtlColor(&dc, dlg.GetDlgItem(1021), CTLCOLOR_STATIC);
  EXPECT_EQ(dc.GetTextColor(), 0u);
}

}  // namespace
