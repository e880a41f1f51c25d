// Export of the client list to a CSV file on the common desktop, read back
// with a CSV parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/clientlist.h"
#include "services/groups.h"
#include "services/listexport.h"
#include "mainwindow/views.h"
#include "platform/file.h"
#include "platform/shell.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

// Every export path in these tests is built from this all-users desktop folder and read back
// through the machine root, so nothing lands on the real desktop.
const std::string kDesktop = "C:\\Users\\Public\\Desktop";
// The only message the export button test expects to see; the trailing blanks are part of the
// text, which is compared in full.
constexpr const char* kSaved = "Report saved on desktop            ";

// Records of a CSV text (quotes, doubled quotes, CRLF or LF line ends).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  // A quote opens quoted mode anywhere in a field, not only at its start, so ab"c,d"e reads back
  // as the single field abc,de; commas and line feeds split fields and rows only outside quotes.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes appends the second quote and skips it, so "a""b" reads back
      // as a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
    } else {
      field += c;
    }
    any = true;
  }
  // Keeps a last row that has no line end after it; text ending in a line feed leaves field and
  // row empty, so no empty extra row is added, and empty text gives no rows at all.
  if (any && (!field.empty() || !row.empty())) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Each test gets a fresh machine root and a list control whose columns are the client list's own,
// so column indexes match those the exporter maps.
class ExportRows : public ::testing::Test {
 protected:
  ExportRows() {
    char desktop[MAX_PATH];
    // With its last argument TRUE the call creates the common desktop folder if it is missing; the
    // buffer is not used afterwards.
    SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
    for (int col = 0; col < kClientColumnCount; ++col) list.InsertColumn(col, kClientColumns[col].header);
  }
  // Adds a row whose first column is n and whose every other column is "c" plus its column index;
  // the golden test rebuilds the expected plain row from this same pattern.
  int Plain(int n) {
    const int row = list.InsertItem(list.GetItemCount(), std::to_string(n).c_str());
    for (int col = 1; col < kClientColumnCount; ++col) list.SetItemText(row, col, ("c" + std::to_string(col)).c_str());
    return row;
  }
  std::string Read(const std::string& path) { return root.readFile(path); }
  MachineRoot root;
  CListCtrl list;
};

TEST_F(ExportRows, GoldenFileReadBack) {
  Plain(1);
  const int row = Plain(2);
  const std::string longOs(70, 'w');
  // The operating system column is expected back cut to its first 63 of 70 characters.
  const std::string cutOs = longOs.substr(0, 63);
  const struct {
    int col;
    const char* cell;
    // The test expects a leading = + - or @ to gain an apostrophe unless the text is a number or a
    // lone dash, commas to become blanks in the schedule columns and a colon in the MAC column,
    // and an empty web control cell to read back as "-".
    const char* read;  // what a CSV reader gets back
  } cells[] = {
      {kColHost, "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {kColOs, longOs.c_str(), cutOs.c_str()},
      {kColThreatsCleaned, "-5", "-5"},
      {kColThreatsBlocked, "-", "-"},
      {kColScanResult, "Abort, 3 files", "Abort, 3 files"},
      {kColScanSchedule, "Daily, 10:00, Mon", "Daily  10:00  Mon"},
      {kColWebControl, "", "-"},
      {kColUpdateSchedule, "Interval, 00:12", "Interval  00:12"},
      {kColPolicy, "say \"hi\"", "say \"hi\""},
      {kColPolicyAssigned, "-x", "'-x"},
      {kColPolicyApplied, "+1", "'+1"},
      {kColRegBackupDate, "@SUM(1)", "'@SUM(1)"},
      {kColMacId, "aa-bb,cc-dd", "aa-bb:cc-dd"},
      {kColLanCards, "2", "2"},
      {kColShield, "ON line\nbreak", "ON line"},  // cut to 7 before quoting
      {kColLastScan, "\x07" "bell, \x1b[31mred", " bell,  [31mred"},
      // buffer 32: the cut at 31 would split the last character
      {kColRemovableScans, "abcdefghijklmnopqrstuvwxyz1234\xC3\xA4", "abcdefghijklmnopqrstuvwxyz1234"},
  };
  for (const auto& c : cells) list.SetItemText(row, c.col, c.cell);
  const std::string path = kDesktop + "\\Dunmark - Sales.CSV";
  // The group name holds a comma, and the first row must still read it back as one field, so the
  // writer has to quote it.
  ASSERT_TRUE(WriteClientListCsv(list, "Sales, North", path.c_str()));

  const std::string text = Read(path);
  const auto rows = ParseCsv(text);
  // Five records: the group line, a line of seven empty fields, the header and the two client
  // rows.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"", "", "Group Name :", "Sales, North", "", "", ""}));
  EXPECT_EQ(rows[1], std::vector<std::string>(7, ""));
  ASSERT_EQ(rows[2].size(), 49u);
  // Readers of the export find their columns by these names, word for word.
  EXPECT_NE(text.find("\r\nSr.,Client IP,Host Name,Key No.,Current Update,Client Connect,Daily Connect,Info Date,"
                      "Operating System,Last Scan,Threats Cleaned,Removable Scan Count,Threats Blocked,Shield,"
                      "App Control,ScanPC Result,USB Drive Status,Scanning Schedule,Expiry Date,Web Control,"
                      "Update Schedule,Backup Path,Backup Month,Files,Size,Backup Drive Free Space,"
                      "Backup Drive Total Space,Last Auto Backup,Auto Data Backup,Web Shield,Web Scanning,"
                      "Traffic Monitor,Net Usage,Block Dangerous Sites,Anti-Phishing,Block Advertise,Group,"
                      "Policy Name,Policy Assign Date,Policy Applied,Policy Applied Date,Registry Backup Date,"
                      "Registry Backup Size,Mobile Devices,Critical Updates,Important Updates,Moderate Updates,"
                      "Lancard Number, LancardName\r\n"),
            std::string::npos)
      << text.substr(0, 600);
  for (size_t r = 3; r < 5; ++r) ASSERT_EQ(rows[r].size(), 49u) << r;

  // A plain row is the fields as they stand, in the file's column order.
  std::string plain = "1";
  // Export field 0 is the serial number, "1" for the first row; a field mapped to a negative
  // column is written empty.
  for (int i = 1; i < kClientExportFieldCount; ++i) {
    const int col = kClientExportFields[i].col;
    plain += "," + (col < 0 ? std::string() : "c" + std::to_string(col));
  }
  EXPECT_NE(text.find("\r\n" + plain + "\r\n"), std::string::npos);
  EXPECT_EQ(rows[3][39], "");  // the empty field

  for (const auto& c : cells) {
    int field = -1;
    // A scan over every export field that keeps the last one mapped to this list column.
    for (int i = 0; i < kClientExportFieldCount; ++i)
      if (kClientExportFields[i].col == c.col) field = i;
    ASSERT_GE(field, 0) << c.col;
    EXPECT_EQ(rows[4][field], c.read) << "column " << c.col;
  }
  // After a successful write no temporary file may remain beside the export.
  EXPECT_FALSE(root.exists(path + ".tmp"));
}

TEST_F(ExportRows, EmptyListOverwriteAndFailedWrite) {
  const std::string path = kDesktop + "\\Dunmark.CSV";
  // The old contents are longer than the new file, so a write that kept the file's tail would
  // leave "old contents" behind.
  root.writeFile(path, "old contents that are longer than the new file will be .........................");
  ASSERT_TRUE(WriteClientListCsv(list, "<All Groups>", path.c_str()));
  const auto rows = ParseCsv(Read(path));
  // An empty list still yields the group line, the blank line and the header.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][3], "<All Groups>");
  EXPECT_EQ(Read(path).find("old contents"), std::string::npos);

  // A folder in the way of the file: nothing written, nothing left behind.
  const std::string blocked = kDesktop + "\\Dunmark - Ops.CSV";
  // A folder at the target path makes the write fail, and the folder must still be there
  // afterwards.
  ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr));
  Plain(1);
  EXPECT_FALSE(WriteClientListCsv(list, "Ops", blocked.c_str()));
  EXPECT_FALSE(root.exists(blocked + ".tmp"));
  EXPECT_TRUE(PathFileExistsA(blocked.c_str()));
}

TEST(ExportPath, NamePerGroupChoice) {
  const struct {
    int index;
    const char* group;
    const char* path;
  } cases[] = {
      {0, "[Select Group]", "D\\Dunmark.CSV"}, {1, "<All Groups>", "D\\Dunmark.CSV"},
      {2, "<No Group>", "D\\Dunmark.CSV"},     {3, "Sales", "D\\Dunmark - Sales.CSV"},
      {4, "a/b:c*", "D\\Dunmark - a_b_c_.CSV"}, {5, "..\\up", "D\\Dunmark - .._up.CSV"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClientExportPath("D", c.index, c.group), c.path) << c.group;
}

// Only the first non-blank character decides the apostrophe, so "1=2" stays as it is; "-12" is a
// number and stays, "-1-1" is not; each control byte becomes a blank, so CR LF gives two blanks.
TEST(ExportField, QuotesAndFormulas) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},   {"", ""},           {"-", "-"},          {"-12", "-12"},    {"-1.5", "-1.5"},
      {"a,b", "\"a,b\""},   {"a\"b", "\"a\"\"b\""}, {"=1+1", "\"'=1+1\""},
      {"+1", "\"'+1\""},    {"@x", "\"'@x\""},  {"-x", "\"'-x\""}, {"-1-1", "\"'-1-1\""},
      {"--", "\"'--\""},    {"1=2", "1=2"},
      // control bytes never reach the file; blanks do not hide a formula
      {"a\nb", "a b"},      {"a\r\nb,c", "\"a  b,c\""}, {"\x1b[2Jx\x7f", " [2Jx "}, {"\tx", " x"},
      {"\t=1+1", "\"' =1+1\""}, {"  @x", "\"'  @x\""}, {" -12", " -12"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

// The writer of the files that never quote: the same neutralising, the
// separator replaced instead.
TEST(ExportField, BareFieldsReplaceTheSeparator) {
  // Same neutralising as CsvField, but no quotes are ever added; each comma becomes the given
  // separator character, and passing ',' leaves the commas in place.
  const struct {
    const char* in;
    char comma;
    const char* out;
  } cases[] = {
      {"plain", '.', "plain"},      {"a,b", '.', "a.b"},        {"a,b", ';', "a;b"},
      {"a,b", ',', "a,b"},          {"=HYPERLINK(1)", '.', "'=HYPERLINK(1)"},
      {"-2+3", '.', "'-2+3"},       {"-12", '.', "-12"},        {"-", '.', "-"},
      {"a\"b", '.', "a\"b"},        {"x\r\ny", ';', "x  y"},    {"\t+1,2", ';', "' +1;2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvBareField(c.in, c.comma), c.out) << c.in;
}

TEST(ExportField, CutsNeverSplitACharacter) {
  const struct {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab", 4, "ab"},
      {"a\xC3\xA4" "b", 2, "a"},                          // two-byte character at the cut
      {"a\xC3\xA4" "b", 3, "a\xC3\xA4"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},  // four-byte
      {"\xE2\x82\xAC", 1, ""},
      {"\x80\x80\x80\x80\x80\x80", 5, "\x80\x80"},          // no UTF-8: at most three bytes back
  };
  // The cut keeps at most max bytes and then backs off over continuation bytes, three at most: six
  // 0x80 bytes with max 5 back off three to two bytes.
  for (const auto& c : cases) {
    std::string text = c.in;
    CutUtf8(text, c.max);
    EXPECT_EQ(text, c.out) << c.in << " " << c.max;
  }
}

TEST(ExportMain, ExportButtonWritesToTheDesktop) {
  // The dialog is built with view 0 selected, one client file and a group list holding only Ops.
  g_nCurrentView = 0;
  MachineRoot root;
  MessageScript script{root.root()};
  root.writeFile("C:\\ProgramData\\Halvorn\\ClientUPDH\\KEYAAAAAAA01.ini", "[Status]\nIP=127.0.0.1\nHost=pc1\n");
  root.writeFile("C:\\ProgramData\\Halvorn\\Group\\GroupList.ini", "[Groups]\ncount=1\n1=Ops\n");
  root.writeFile("C:\\ProgramData\\Halvorn\\Group\\Ops.ini", "");
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    char desktop[MAX_PATH];
    SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
    // A folder put where Ops's export file goes makes the second export fail.
    ASSERT_TRUE(CreateDirectoryA((kDesktop + "\\Dunmark - Ops.CSV").c_str(), nullptr));
    ASSERT_TRUE(uitest::Click(&d, 1011));  // Consolidated shows "Export"
    // The first export runs with the combo's first choice selected, so it writes the plain
    // Dunmark.CSV.
    ASSERT_TRUE(uitest::Click(&d, 1138));
    ASSERT_TRUE(uitest::SelectComboItem(&d, 1288, 3));  // Ops: nobody in it
    ASSERT_TRUE(uitest::Click(&d, 1138));
  });
  // The second export met a folder where its file goes: no message, the
  // path in the log.
  EXPECT_EQ(script.texts(), (std::vector<std::string>{kSaved}));
  // Group line, blank line, header and the single client row, whose fourth field is the client's
  // key.
  const auto all = ParseCsv(root.readFile(kDesktop + "\\Dunmark.CSV"));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0][3], "[Select Group]");
  EXPECT_EQ(all[3][3], "KEYAAAAAAA01");
  // The failed export is expected in the log with its full path, not in a message.
  EXPECT_NE(root.readFile("C:\\QK\\HVUPDCLI.Log").find("Export failed : " + kDesktop + "\\Dunmark - Ops.CSV"),
            std::string::npos);
}

}  // namespace
