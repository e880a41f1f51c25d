// File and folder choosers answered by the test queue: the Windows path
// handed back, the chooser's own checks (must exist, overwrite prompt,
// default extension), and refusal of anything outside the machine root.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <memory>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/afxwin.h"
#include "ui/qtbridge.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    test::ClearChoosers();
    root.writeFile("C:\\QK\\Tools\\Setup.exe", "x");
    root.writeFile("C:\\QK\\report.csv", "a,b\r\n");
  }
  void TearDown() override { test::ClearChoosers(); }
  corvane::test::MachineRoot root;
  corvane::test::MessageScript boxes;
};

TEST_F(ChooserTest, OpenDialogGivesTheChosenWindowsPath) {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "All Files (*.*)|*.*|");
  // Case and separators as the user typed them; the file's own spelling comes back.
  test::QueueChooserAnswer("c:/qk//tools\\setup.EXE");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.GetPathName().GetString(), "C:\\QK\\Tools\\Setup.exe");
  EXPECT_STREQ(dlg.GetFileName().GetString(), "Setup.exe");
  EXPECT_STREQ(dlg.GetFileExt().GetString(), "exe");
  EXPECT_STREQ(dlg.GetFileTitle().GetString(), "Setup");
  EXPECT_STREQ(dlg.GetFolderPath().GetString(), "C:\\QK\\Tools");
  auto shown = test::ShownChoosers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, ChooserShown::Open);
  EXPECT_EQ(shown[0].filters, (std::vector<std::pair<std::string, std::string>>{{"All Files (*.*)", "*.*"}}));
  EXPECT_TRUE(shown[0].flags & OFN_FILEMUSTEXIST);
}

TEST_F(ChooserTest, RefusalsAndCancel) {
  struct Case {
    const char* name;
    BOOL open;
    DWORD flags;
    const char* answer;  // nullptr: Cancel
    DWORD error;         // CommDlgExtendedError after the refusal
    size_t boxes;        // message boxes the chooser showed
  };
  // A link inside the root that leads out of it.
  ASSERT_EQ(::symlink("/tmp", root.hostPath("C:\\QK\\out").c_str()), 0);
  const Case cases[] = {
      {"cancel", TRUE, OFN_FILEMUSTEXIST, nullptr, 0, 0},
      {"missing file", TRUE, OFN_FILEMUSTEXIST, "C:\\QK\\none.exe", 0, 1},
      {"missing folder", FALSE, OFN_OVERWRITEPROMPT, "C:\\Nowhere\\a.csv", 0, 1},
      {"host path", TRUE, 0, "/etc/passwd", FNERR_INVALIDFILENAME, 0},
      {"relative", TRUE, 0, "a.txt", FNERR_INVALIDFILENAME, 0},
      {"link out of the root", TRUE, 0, "C:\\QK\\out\\x.txt", FNERR_INVALIDFILENAME, 0},
      {"a folder", TRUE, 0, "C:\\QK\\Tools", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    CFileDialog dlg(c.open, nullptr, nullptr, c.flags, "All Files (*.*)|*.*||");
    test::QueueChooserAnswer(c.answer);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    EXPECT_EQ(boxes.entries().size(), c.boxes);
  }
  // Nothing queued: dismissed.
  CFileDialog dlg(TRUE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ChooserTest, SaveAsksBeforeReplacingAndAddsTheExtension) {
  boxes.answers({IDNO, IDYES});
  {
    CFileDialog dlg(FALSE, "csv", "report.csv", OFN_OVERWRITEPROMPT, "CSV Files (*.csv)|*.csv||");
    test::QueueChooserAnswer("C:\\QK\\report.csv");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // "No"
  }
  {
    CFileDialog dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT, "CSV Files (*.csv)|*.csv||");
    test::QueueChooserAnswer("C:\\QK\\report");  // the default extension is added
    ASSERT_EQ(dlg.DoModal(), IDOK);            // "Yes"
    EXPECT_STREQ(dlg.GetPathName().GetString(), "C:\\QK\\report.csv");
  }
  std::vector<std::string> texts = boxes.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "report.csv already exists.\nDo you want to replace it?");
  {
    CFileDialog dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT, nullptr);
    test::QueueChooserAnswer("C:\\QK\\new.csv");  // a new file asks nothing
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName().GetString(), "C:\\QK\\new.csv");
  }
  EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(ChooserTest, ShortBufferTellsTheSizeNeeded) {
  char file[8] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  test::QueueChooserAnswer("C:\\QK\\report.csv");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  unsigned short need = 0;
  std::memcpy(&need, file, sizeof need);
  EXPECT_EQ(need, sizeof "C:\\QK\\report.csv");
}

TEST_F(ChooserTest, FolderChooserGivesAnItemListOfTheFolder) {
  char name[MAX_PATH] = "";
  BROWSEINFOA bi{};
  bi.pszDisplayName = name;
  bi.lpszTitle = "Select folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  test::QueueChooserAnswer("c:\\qk\\tools");
  LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
  ASSERT_NE(pidl, nullptr);
  char path[MAX_PATH] = "";
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_STREQ(path, "C:\\QK\\Tools");
  EXPECT_STREQ(name, "Tools");
  CoTaskMemFree(pidl);
  EXPECT_EQ(test::ShownChoosers().back().title, "Select folder");
  EXPECT_EQ(test::ShownChoosers().back().kind, ChooserShown::Folder);

  // A drive root comes back with its backslash (three characters).
  test::QueueChooserAnswer("c:");
  pidl = SHBrowseForFolderA(&bi);
  ASSERT_NE(pidl, nullptr);
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_STREQ(path, "C:\\");
  CoTaskMemFree(pidl);

  // Only existing folders, inside the root; Cancel gives NULL.
  for (const char* answer : {"C:\\QK\\report.csv", "C:\\QK\\Missing", "/tmp", static_cast<const char*>(nullptr)}) {
    test::QueueChooserAnswer(answer);
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr) << (answer ? answer : "cancel");
  }
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

// The chooser a person sees: each filter's text once, as the program gives
// it, "*.*" listing every file, and "Look in" naming Windows folders of the
// machine only.
TEST_F(ChooserTest, ShownChooserSpeaksWindowsPathsAndFilterTextsOnce) {
  root.writeFile("C:\\QK\\NoDot", "x");
  ChooserShown req;
  req.kind = ChooserShown::Open;
  req.title = "Open";
  req.filters = {{"CSV Files (*.csv)", "*.csv"}, {"All Files (*.*)", "*.*"}};
  req.initialDir = "C:\\QK";
  std::unique_ptr<QFileDialog> dlg = MakeChooserDialog(req, nullptr, 2);
  dlg->show();
  test::Pump();
  auto* types = dlg->findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(0).toStdString(), "CSV Files (*.csv)");
  EXPECT_EQ(types->itemText(1).toStdString(), "All Files (*.*)");
  EXPECT_EQ(types->currentIndex(), 1);
  // "*.*" lists a name without a dot too.
  auto* files = dlg->findChild<QListView*>("listView");
  ASSERT_NE(files, nullptr);
  QStringList names;
  for (int i = 0; i < 200 && !names.contains("NoDot"); ++i) {
    test::Pump(10);
    names.clear();
    const QModelIndex at = files->rootIndex();
    for (int r = 0; r < files->model()->rowCount(at); ++r) names << files->model()->index(r, 0, at).data().toString();
  }
  EXPECT_TRUE(names.contains("NoDot")) << names.join(',').toStdString();
  EXPECT_TRUE(names.contains("report.csv"));
  // "Look in": the folder by its Windows path, and no host folder offered.
  auto* lookIn = dlg->findChild<QComboBox*>("lookInCombo");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->currentText().toStdString(), "C:\\QK");
  lookIn->showPopup();
  test::Pump();
  auto* view = qobject_cast<QListView*>(lookIn->view());
  ASSERT_NE(view, nullptr);
  int shown = 0;
  for (int i = 0; i < lookIn->count(); ++i) {
    if (view->isRowHidden(i)) continue;
    ++shown;
    const std::string text = lookIn->itemText(i).toStdString();
    EXPECT_TRUE(text.size() >= 2 && text[1] == ':') << text;
  }
  EXPECT_GE(shown, 2);  // the folder and its drive
  lookIn->hidePopup();
  // The places beside the files: the machine's drives.
  auto* places = dlg->findChild<QListView*>("sidebar");
  ASSERT_NE(places, nullptr);
  ASSERT_GE(places->model()->rowCount(), 1);
  EXPECT_EQ(places->model()->index(0, 0).data().toString().toStdString(), "C:\\");
  dlg->hide();
}
}  // namespace
