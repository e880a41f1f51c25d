// The file-properties dialog over a ".fpr" answer.
#include <gtest/gtest.h>

#include <cstring>

#include "remote/fileprops.h"
#include "tests/remote/remote_hub.h"
#include "tests/remote/shot.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// The key that SetUp marks on the hub's row; Answer names the ".fpr" file after the same key, so
// the two must match.
constexpr const char* kKey = "KEYREMOTE001";

// Each test starts with one marked row in a fresh hub and the PC taken from it. Answer then writes
// the file the dialog reads, and Run drives the dialog through its modal loop.
class FileProps : public ::testing::Test {
 protected:
  RemoteHub hub;
  CRemotePc pc;
  void SetUp() override {
    hub.markRow(kKey, "127.0.4.1");
    // If no marked PC can be taken, the test stops here, so Run never opens the dialog over an
    // empty pc.
    ASSERT_TRUE(TakeMarkedPc(&pc));
  }
  // The answer must be written before Run, so that it is there when the dialog reads it.
  void Answer(const std::string& text) { hub.root.writeFile(DataFile("TQDIR\\KEYREMOTE001.fpr"), text); }
  // Runs the dialog for remotePath; act sees it open.
  void Run(const char* remotePath, const std::function<void(CFileProperties&)>& act) {
    // Set before the dialog is built, since the title and path shown in the test below come from
    // this path. "%s" with the buffer's size cuts an over-long path and keeps it terminated.
    snprintf(g_szFilePropPath, sizeof g_szFilePropPath, "%s", remotePath);
    CFileProperties dlg(pc);
    bool ran = false;
    // The hook fires once the modal loop is up, so act sees the controls already filled.
    // EndDialog(IDOK) then ends the loop and lets DoModal return.
    uitest::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    // Clearing the hook keeps a later modal from calling this lambda, which captures dlg and ran,
    // locals that end with Run.
    uitest::OnNextModal(nullptr);
    // False means the dialog never reached its modal loop, so none of act's checks ran.
    EXPECT_TRUE(ran);
  }
};

// Copies the control's text through CString's const char* conversion, so that EXPECT_EQ compares
// content rather than pointers.
std::string Text(CWnd& w, int id) {
  CString s;
  w.GetDlgItemText(id, s);
  return static_cast<const char*>(s);
}

std::string Title(CWnd& w) {
  CString s;
  w.GetWindowText(s);
  return static_cast<const char*>(s);
}

TEST_F(FileProps, ShowsTheAnswerOnFourTabs) {
  // FileSize 1536 is 1536 / 1024 = 1.50 KB. "RA--" sets read-only and archive and leaves system
  // and hidden clear. The "$" in FILEPERMISSION splits the two entries, which show with a blank
  // line between them.
  Answer("[DATA]\r\nFileCreatedDate=01/02/2021 10:00:00 AM\r\nFileModifiedDate=03/04/2022 11:00:00 PM\r\n"
         "FileSize=1536\r\nFileAttributes=RA--\r\nFileDescription=Update agent\r\nFileVersion=5.1\r\n"
         "ProdName=Halvorn\r\ncomapanyName=Mirelund\r\nFILEPERMISSION=SYSTEM  : Full$Users : Read\r\n"
         "FMd5=0123abcd\r\nDigitalSign=Mirelund Ltd\r\n");
  Run("C:\\Program Files\\Halvorn\\HVAGENT.EXE", [&](CFileProperties& d) {
    EXPECT_EQ(Title(d), "File Properties : HVAGENT.EXE");
    EXPECT_EQ(Text(d, CFileProperties::kPath), "C:\\Program Files\\Halvorn\\HVAGENT.EXE");
    EXPECT_EQ(Text(d, CFileProperties::kSize), "1.50 KB");
    EXPECT_EQ(Text(d, CFileProperties::kCreated), "01/02/2021 10:00:00 AM");
    EXPECT_EQ(d.IsDlgButtonChecked(CFileProperties::kReadOnly), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(CFileProperties::kArchive), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(CFileProperties::kSystem), 0u);
    EXPECT_EQ(d.IsDlgButtonChecked(CFileProperties::kHidden), 0u);
    auto* details = static_cast<CListCtrl*>(d.GetDlgItem(CFileProperties::kDetails));
    // Six detail rows. Row 3 has no value in the answer and shows "-", and row 4 holds the company
    // name.
    ASSERT_EQ(details->GetItemCount(), 6);
    EXPECT_EQ(std::string(details->GetItemText(0, 0)), "File Desription");
    EXPECT_EQ(std::string(details->GetItemText(0, 1)), "Update agent");
    EXPECT_EQ(std::string(details->GetItemText(3, 1)), "-");
    EXPECT_EQ(std::string(details->GetItemText(4, 1)), "Mirelund");
    EXPECT_EQ(Text(d, CFileProperties::kSecurity), "SYSTEM: Full\n\nUsers : Read");
    auto* other = static_cast<CListCtrl*>(d.GetDlgItem(CFileProperties::kOther));
    ASSERT_EQ(other->GetItemCount(), 5);
    EXPECT_EQ(std::string(other->GetItemText(0, 1)), "0123abcd");
    EXPECT_EQ(std::string(other->GetItemText(4, 1)), "Mirelund Ltd");
    // Only the chosen tab's controls show.
    EXPECT_TRUE(d.GetDlgItem(CFileProperties::kSize)->IsWindowVisible());
    EXPECT_FALSE(details->IsWindowVisible());
    SaveShot(&d, "fileprops_general");
    const struct {
      int tab;
      int shown;
    } tabs[] = {{1, CFileProperties::kDetails}, {2, CFileProperties::kSecurity}, {3, CFileProperties::kOther},
                {0, CFileProperties::kReadOnly}};
    // Each pass shows one tab and checks that, of these four controls, one per tab, only that
    // tab's control is visible. The last pass returns to tab 0.
    for (const auto& t : tabs) {
      d.ShowTab(t.tab);
      for (int id : {CFileProperties::kReadOnly, CFileProperties::kDetails, CFileProperties::kSecurity,
                     CFileProperties::kOther})
        EXPECT_EQ(d.GetDlgItem(id)->IsWindowVisible(), id == t.shown) << t.tab << " " << id;
    }
    // Switches back to Details so the second shot captures that tab.
    d.ShowTab(1);
    SaveShot(&d, "fileprops_details");
  });
}

TEST_F(FileProps, TextFilesHaveNoOtherTabAndMissingAnswersShowDefaults) {
  // Size "0" gives "0 bytes" and attributes "-" leave all four boxes clear. For the ".txt" path
  // the Other list stays empty even though FMd5 is given.
  Answer("[DATA]\r\nFileSize=0\r\nFileAttributes=-\r\nFMd5=abc\r\n");
  Run("C:\\notes.txt", [&](CFileProperties& d) {
    EXPECT_EQ(static_cast<CListCtrl*>(d.GetDlgItem(CFileProperties::kOther))->GetItemCount(), 0);
    EXPECT_EQ(Text(d, CFileProperties::kSize), "0 bytes");
    for (int id : {CFileProperties::kReadOnly, CFileProperties::kArchive, CFileProperties::kSystem,
                   CFileProperties::kHidden})
      EXPECT_EQ(d.IsDlgButtonChecked(id), 0u) << id;
  });
  // With the answer removed, the next run shows defaults: a blank size, "-" for details, and five
  // Other rows for the ".exe" name.
  std::remove(hub.root.hostPath(DataFile("TQDIR\\KEYREMOTE001.fpr")).c_str());
  // A path without "\" is its own name.
  Run("standalone.exe", [&](CFileProperties& d) {
    EXPECT_EQ(Title(d), "File Properties : standalone.exe");
    EXPECT_EQ(Text(d, CFileProperties::kSize), "");
    auto* details = static_cast<CListCtrl*>(d.GetDlgItem(CFileProperties::kDetails));
    EXPECT_EQ(std::string(details->GetItemText(0, 1)), "-");
    EXPECT_EQ(static_cast<CListCtrl*>(d.GetDlgItem(CFileProperties::kOther))->GetItemCount(), 5);
  });
}

}  // namespace
