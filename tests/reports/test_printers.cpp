// Printer activity: records cut into cells, the walk for ".psr" files, the
// picker, the column sorts and the export.
#include "reports/printers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mainwindow/corvanedlg.h"
#include "platform/file.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/services/push_hub.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

using Strings = std::vector<std::string>;
const std::string kReports = std::string(kDataDir) + "\\TQREPORTS\\";
const std::string kExport = "C:\\Users\\Public\\Desktop\\KDS_PrinterActivityRpt.CSV";

// A record as an agent writes it: fields joined by "##", then the break.
std::string Job(const std::string& id, const std::string& printer, const std::string& pages, const std::string& ip,
                const std::string& doc = "doc.txt") {
  return id + "##" + printer + "##2024-01-02 10:00##" + pages + "##\\\\PC-" + id + "##user##" + doc +
         "##1##2##4096##1##" + ip + "##KEY" + id + "\n";
}

TEST(PrinterRecords, CellsByColumn) {
  const struct {
    std::string line;
    Strings cells;  // by list column; empty: no row
  } cases[] = {
      {"7##Laser##2024-01-02##3##\\\\PC7##bob##a.doc##1##2##4096##1##127.0.0.7##KEY7\n",
       {"7", "127.0.0.7", "KEY7\n", "Laser", "2024-01-02", "3", "PC7", "bob", "a.doc", "1", "2", "4096", "1"}},
      // an empty date keeps the pages in their column
      {"7##Laser####3##PC7\n", {"7", "", "", "Laser", " ", "3", "PC7\n", "", "", "", "", "", ""}},
      // two empty fields in a row leave one blank field
      {"a######b", {"a", "", "", " ", "b", "", "", "", "", "", "", "", ""}},
      {"#", {}},
      {"", {}},
      {"\n", {"\n", "", "", "", "", "", "", "", "", "", "", "", ""}},
      // fields after the thirteenth are dropped
      {"0#1#2#3#4#5#6#7#8#9#10#11#12#13#14", {"0", "11", "12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const auto& c : cases) {
    const Strings got = PrinterRecordCells(WidenEmptyPrinterFields(c.line));
    EXPECT_EQ(got, c.cells) << c.line;
  }
  EXPECT_EQ(WidenEmptyPrinterFields("a######b"), "a## ####b");
}

TEST(PrinterRecords, EveryRunOfFourOrMoreHashesIsWidened) {
  const struct {
    std::string line, widened;
  } cases[] = {
      {"", ""},
      {"###", "###"},
      {"a##b###c", "a##b###c"},
      {"####", "## ##"},
      {"#####", "## ###"},
      {"a########b", "a## #### ##b"},
      {"#########", "## #### ###"},
      {"####a####", "## ##a## ##"},
      {"a###b####c##", "a###b## ##c##"},
      // a run starting at each place within four bytes, and runs of three
      {"x####", "x## ##"},
      {"xx####", "xx## ##"},
      {"xxx####y", "xxx## ##y"},
      {"xxxx####", "xxxx## ##"},
      {"xxxxx#####", "xxxxx## ###"},
      {"###x###x###x###", "###x###x###x###"},
      {"##x##x##x#x####", "##x##x##x#x## ##"},
      {"x##y\n####\n", "x##y\n## ##\n"},
      {std::string("#\0####", 6), std::string("#\0## ##", 7)},
  };
  for (const auto& c : cases) EXPECT_EQ(WidenEmptyPrinterFields(c.line), c.widened) << c.line;
}

class Printers : public ::testing::Test {
 protected:
  PushHub hub;
  CListCtrl& list = hub.dlg.m_lstPrinters;
  CDialog host;
  CComboBox picker;
  CPrinterActivity activity{hub.dlg.m_lstPrinters, picker};

  void SetUp() override {
    // The picker needs a window to live in; any dialog serves.
    ASSERT_TRUE(host.Create(269));
    ASSERT_TRUE(picker.Create(CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 100, 100), &host, 1428));
    for (int c = 0; c < kPrinterColumnCount; ++c) list.InsertColumn(c, "", LVCFMT_LEFT, 50);
  }
  Strings Column(int col) {
    Strings cells;
    for (int r = 0; r < list.GetItemCount(); ++r) cells.push_back(std::string(list.GetItemText(r, col)));
    return cells;
  }
  Strings Picker() {
    Strings items;
    for (int i = 0; i < picker.GetCount(); ++i) {
      CString s;
      picker.GetLBText(i, s);
      items.push_back(std::string(s));
    }
    return items;
  }
};

TEST_F(Printers, WalkReadsEveryPsrFileButHiddenOnesAndLinks) {
  hub.root.writeFile(kReports + "a.psr", Job("1", "Laser", "3", "127.0.0.1"));
  hub.root.writeFile(kReports + "deep\\deeper\\b.psr.old", Job("2", "LASER", "4", "127.0.0.2"));
  hub.root.writeFile(kReports + "c.PSR", Job("3", "Ink", "5", "127.0.0.3"));
  hub.root.writeFile(kReports + ".hidden\\d.psr", Job("4", "Ink", "6", "127.0.0.4"));
  hub.root.writeFile(kReports + ".e.psr", Job("5", "Ink", "7", "127.0.0.5"));
  hub.root.writeFile(kReports + "z\\f.psr", Job("6", "Plotter", "8", "127.0.0.6"));
  // A link back up the tree: never entered.
  std::filesystem::create_directory_symlink(hub.root.hostPath(kReports), hub.root.hostPath(kReports + "z") + "/loop");
  activity.FullRead(kDataDir);
  EXPECT_EQ(Column(0), (Strings{"1", "2", "6"}));
  EXPECT_EQ(Column(6), (Strings{"PC-1", "PC-2", "PC-6"}));
  EXPECT_EQ(Picker(), (Strings{"All Printer", "Laser", "Plotter"}));
  EXPECT_EQ(picker.GetCurSel(), 0);
}

TEST_F(Printers, LongAndBinaryLinesNeverOverrun) {
  const std::string longDoc(700, 'x');
  hub.root.writeFile(kReports + "a.psr", Job("1", "Laser", "3", "127.0.0.1", longDoc) +
                                             std::string("\x01\xff##\0##zz\n", 9) + "####\n");
  activity.FullRead(kDataDir);
  // 511 bytes per record: the long line comes as two rows.
  ASSERT_GE(list.GetItemCount(), 3);
  EXPECT_EQ(std::string(list.GetItemText(0, 8)).size(), 511u - std::string("1##Laser##2024-01-02 10:00##3##\\\\PC-1##user##").size());
}

TEST_F(Printers, RowsAreTheTextModeLinesOfA512ByteBuffer) {
  // Each file against what reading it in text mode with fgets and a
  // 512-byte buffer gives, record by record.
  const std::string line = "1##Laser##d##3##\\\\PC-1##u##";
  const std::string cases[] = {
      "a##b\r\nc##d\r\n",
      "a##b\rc##d\r",  // lone CRs stay
      "a##b\r\r\nc##d",
      "a##b\n\r\n\r\n##\n",
      line + std::string(511 - line.size(), 'x') + "\r\nnext\r\n",  // the break alone on the next record
      line + std::string(510 - line.size(), 'x') + "\r\nnext\r\n",  // CR LF across the cut
      std::string(1200, 'y') + "\n" + std::string(1022, '#') + "z\n",
      std::string("a#\0#b\nc\0\n\0\nd", 12),  // every byte but the literal's own end
      "######\n########x\n",
  };
  for (const std::string& text : cases) {
    hub.root.writeFile(kReports + "a.psr", text);
    list.DeleteAllItems();
    activity.FullRead(kDataDir);
    std::vector<Strings> want;
    FILE* f = corvane::WinFopen((kReports + "a.psr").c_str(), "r");
    ASSERT_TRUE(f);
    char buf[512];
    while (fgets(buf, sizeof buf, f)) {
      const Strings cells = PrinterRecordCells(WidenEmptyPrinterFields(buf));
      if (!cells.empty()) want.push_back(cells);
    }
    fclose(f);
    std::vector<Strings> got;
    for (int r = 0; r < list.GetItemCount(); ++r) {
      got.emplace_back();
      for (int c = 0; c < kPrinterColumnCount; ++c) got.back().push_back(std::string(list.GetItemText(r, c)));
    }
    EXPECT_EQ(got, want) << text;
  }
}

TEST_F(Printers, PickerKeepsEveryRecordHoldingTheText) {
  hub.root.writeFile(kReports + "a.psr", Job("1", "Laser", "3", "127.0.0.1") + Job("2", "Laser2", "3", "127.0.0.2") +
                                             Job("3", "Ink", "3", "127.0.0.3", "Laser notes") +
                                             Job("4", "Ink", "3", "127.0.0.4"));
  // Records of a second file, CR LF ended, one with an empty field.
  hub.root.writeFile(kReports + "z\\b.psr", "5##Laser####7##\\\\PC-5\r\n6##Ink##d##8##\\\\PC-6\r\n");
  activity.FullRead(kDataDir);
  EXPECT_EQ(Picker(), (Strings{"All Printer", "Laser", "Laser2", "Ink"}));
  picker.SetCurSel(1);
  activity.OnPickerChange(kDataDir);
  EXPECT_EQ(Column(0), (Strings{"1", "2", "3", "5"}));
  EXPECT_EQ(Column(4), (Strings{"2024-01-02 10:00", "2024-01-02 10:00", "2024-01-02 10:00", " "}));
  EXPECT_EQ(Column(6), (Strings{"PC-1", "PC-2", "PC-3", "PC-5\n"}));
  EXPECT_EQ(Picker().size(), 4u);
  picker.SetCurSel(0);
  activity.OnPickerChange(kDataDir);
  EXPECT_EQ(Column(0), (Strings{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(Printers, SortsFlipAndKeepWholeCells) {
  const std::string longDoc(400, 'd');
  hub.root.writeFile(kReports + "a.psr", Job("1", "P", "10", "127.0.0.10") + Job("2", "P", "9", "127.0.0.9", longDoc) +
                                             Job("3", "P", "100", "127.0.0.100"));
  activity.FullRead(kDataDir);
  activity.SortPrinterList(5);  // first click: descending, as text
  EXPECT_EQ(Column(5), (Strings{"9", "100", "10"}));
  EXPECT_EQ(Column(8)[0], longDoc);
  activity.SortPrinterList(5);
  EXPECT_EQ(Column(5), (Strings{"10", "100", "9"}));
  activity.SortPrinterList(1);  // descending as text
  EXPECT_EQ(Column(1), (Strings{"127.0.0.9", "127.0.0.100", "127.0.0.10"}));
  activity.SortPrinterList(1);  // ascending as addresses
  EXPECT_EQ(Column(1), (Strings{"127.0.0.9", "127.0.0.10", "127.0.0.100"}));
  EXPECT_EQ(Column(8)[0], longDoc);
  EXPECT_EQ(Column(2), (Strings{"KEY2\n", "KEY1\n", "KEY3\n"}));
}

TEST_F(Printers, SortFoldsCaseKeepsTiesAndDropsTheSelection) {
  // Printers (column 3): "_" sorts below letters once they are folded to
  // lower case; "laser" and "LASER" tie and keep their order.
  hub.root.writeFile(kReports + "a.psr", Job("1", "laser", "1", "127.0.0.1") + Job("2", "B", "1", "127.0.0.2") +
                                             Job("3", "_x", "1", "127.0.0.3") + Job("4", "LASER", "1", "127.0.0.4") +
                                             Job("5", "a", "1", "127.0.0.5"));
  activity.FullRead(kDataDir);
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_EQ(list.GetSelectionMark(), 2);
  activity.SortPrinterList(3);  // descending
  EXPECT_EQ(Column(0), (Strings{"1", "4", "2", "5", "3"}));
  EXPECT_EQ(list.GetSelectedCount(), 0u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
  EXPECT_EQ(list.GetSelectionMark(), -1);
  activity.SortPrinterList(3);  // ascending
  EXPECT_EQ(Column(0), (Strings{"3", "5", "2", "1", "4"}));
  EXPECT_EQ(Column(1), (Strings{"127.0.0.3", "127.0.0.5", "127.0.0.2", "127.0.0.1", "127.0.0.4"}));
}

TEST_F(Printers, ExportWritesTheListInOrder) {
  ASSERT_TRUE(activity.Export());
  const std::string header =
      "JobID,ClientIP,License Number,Printer Name,Print Date,Pages,Machine Name,User Name,Document Name,Priority,"
      "Position,Size In spooler,Number Of Copies\r\n";
  EXPECT_EQ(hub.read(kExport), header);
  hub.root.writeFile(kReports + "a.psr", Job("1", "Laser", "3", "127.0.0.1") + "5##Ink##d##2\n");
  activity.FullRead(kDataDir);
  activity.SortPrinterList(0);
  ASSERT_TRUE(activity.Export());
  EXPECT_EQ(hub.read(kExport), header + "5,,,Ink,d,2,,,,,,,\r\n"
                                        "1,127.0.0.1,KEY1,Laser,2024-01-02 10:00,3,PC-1,user,doc.txt,1,2,4096,1\r\n");
}

// Agents' texts through the export's field writer: a comma keeps its
// column, a formula is not run, no control byte reaches the file.
TEST_F(Printers, ExportKeepsAgentTextsInTheirColumns) {
  hub.root.writeFile(kReports + "a.psr", Job("1", "Laser, 2nd floor", "3", "127.0.0.1", "=cmd|' /C calc'!A0") +
                                             "2##@SUM(1)##d##-2+3##\x1b[2J\n");
  activity.FullRead(kDataDir);
  activity.SortPrinterList(0);
  ASSERT_TRUE(activity.Export());
  const std::string text = hub.read(kExport);
  EXPECT_NE(text.find("\r\n2,,,\"'@SUM(1)\",d,\"'-2+3\", [2J,,,,,,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n1,127.0.0.1,KEY1,\"Laser, 2nd floor\",2024-01-02 10:00,3,PC-1,user,"
                      "\"'=cmd|' /C calc'!A0\",1,2,4096,1\r\n"),
            std::string::npos)
      << text;
}

// The report is put in place whole: a link to the old report (a reader that
// has it open) keeps the old text, and nothing is left aside.
TEST_F(Printers, ExportReplacesTheReportWhole) {
  hub.root.writeFile(kExport, "old report\r\n");
  const std::string link = hub.root.hostPath(kExport) + ".held";
  std::filesystem::create_hard_link(hub.root.hostPath(kExport), link);
  ASSERT_TRUE(activity.Export());
  EXPECT_EQ(hub.read(kExport).rfind("JobID,", 0), 0u);
  std::string held;
  if (FILE* f = fopen(link.c_str(), "rb")) {
    char buf[64];
    held.assign(buf, fread(buf, 1, sizeof buf, f));
    fclose(f);
  }
  EXPECT_EQ(held, "old report\r\n");
  EXPECT_FALSE(hub.root.exists(kExport + ".tmp"));
}

TEST(PrinterView, OpensWithDateControlsAndOtherViewsHideThem) {
  AppFirst first;
  MachineRoot root;
  MessageScript script{root.root()};
  root.writeFile(kReports + "a.psr", Job("1", "Laser", "3", "127.0.0.1"));
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [](CCorvaneDlg& d) {
    auto visible = [&](int id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowVisible(); };
    for (int id : {1430, 1431, 1432, 1433, 1434}) EXPECT_FALSE(visible(id)) << id;
    ASSERT_TRUE(uitest::Click(&d, 1423));
    for (int id : {1407, 1139, 1424, 1429, 1428, 1430, 1431, 1432, 1433, 1434}) EXPECT_TRUE(visible(id)) << id;
    for (int id : {1013, 1138, 1405}) EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(d.m_lstPrinters.GetItemCount(), 1);
    d.OnLanScanView();
    for (int id : {1430, 1431, 1432, 1433, 1434, 1407}) EXPECT_FALSE(visible(id)) << id;
    ASSERT_TRUE(uitest::Click(&d, 1423));
    ASSERT_TRUE(uitest::Click(&d, 1006));
    for (int id : {1430, 1431, 1432, 1433, 1434, 1407}) EXPECT_FALSE(visible(id)) << id;
  });
}

}  // namespace
