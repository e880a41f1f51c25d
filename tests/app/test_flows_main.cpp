// Flows of the main window by real input: the searches of the client list
// and the LAN-scan list when the question box takes the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lanscan.h"
#include "app/listsearch.h"
#include "app/views.h"
#include "tests/app/main_dialog_run.h"
#include "tests/app/main_window_fixture.h"
#include "ui/testing.h"

using corvane::test::kDataDir;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kNoItem = "No item found. Search again ?";

// A shown message box takes the focus and gives it back when answered: the
// scripted answer does the same around the real (scripted) call.
PFN_SETMESSAGEBOX g_scriptedBox = nullptr;
CWnd* g_focusWhileAsked = nullptr;
int FocusTakingBox(int kind, int buttons, const char* text) {
  CWnd* had = CWnd::GetFocus();
  if (g_focusWhileAsked) g_focusWhileAsked->SetFocus();
  uitest::Pump();
  const int answer = g_scriptedBox(kind, buttons, text);
  if (had) had->SetFocus();
  uitest::Pump();
  return answer;
}

class MainFlows : public corvane::test::MainWindowTest {
 protected:
  MainFlows() {
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
  }
  ~MainFlows() override { g_focusWhileAsked = nullptr; }
  void Client(const std::string& key, const std::string& ip, const std::string& host) {
    root.writeFile(std::string(kDataDir) + "\\ClientUPDH\\" + key + ".ini",
                   "[Status]\nIP=" + ip + "\nHost=" + host + "\n");
  }
  // Message boxes of this window take the focus to `holder` while asked.
  void BoxesTakeFocus(CCorvaneDlg& d, CWnd* holder) {
    g_scriptedBox = d.m_pfnSetMessageBox;
    g_focusWhileAsked = holder;
    d.m_pfnSetMessageBox = FocusTakingBox;
  }
  static CString Text(CWnd& w) {
    CString s;
    w.GetWindowText(s);
    return s;
  }
};

// Enter in the search edit: the question takes the focus (the cue comes
// back, the edit empties when the focus returns), yet "yes" searches again
// from the first row with the text the search started with.
TEST_F(MainFlows, SearchByEnterRepeatsWithTheTypedText) {
  Client("KEYAAAAAAA01", "127.0.0.1", "lab-a");
  Client("KEYAAAAAAA02", "127.0.0.10", "desk");
  Client("KEYAAAAAAA03", "127.0.1.5", "lab-b");
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CListCtrl& list = d.m_lstClients;
    ASSERT_TRUE(uitest::Click(&d, 1006));  // Update: the rows keep their order
    BoxesTakeFocus(d, &list);
    d.m_editSearch.SetFocus();
    uitest::Pump();
    EXPECT_EQ(Text(d.m_editSearch), "");
    ASSERT_TRUE(uitest::TypeText(&d, 1025, "LAB"));
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
    EXPECT_EQ(list.GetSelectionMark(), 0);
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
    EXPECT_EQ(list.GetSelectionMark(), 2);

    script.answers({6});
    ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1025));
    EXPECT_EQ(script.texts(), std::vector<std::string>{kNoItem});
    EXPECT_EQ(list.GetSelectionMark(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(CWnd::GetFocus(), &d.m_editSearch);
  });
}

// The scan list's search is the same function: run with the focus in its
// edit, the repeat after "yes" finds the first matching row again.
TEST_F(MainFlows, ScanSearchRepeatsWithTheTypedText) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1417));
    AppendScanRows(d.m_lstLanScan, {{{"127.0.9.9", "lab-a", "Linux", "01"}},
                                    {{"127.0.9.10", "desk", "Windows", "02"}},
                                    {{"127.0.9.11", "lab-b", "linux", "03"}}});
    CListCtrl& list = d.m_lstLanScan;
    BoxesTakeFocus(d, &list);
    d.m_editScanSearch.SetFocus();
    uitest::Pump();
    ASSERT_TRUE(uitest::TypeText(&d, 1052, "linux"));
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);  // the focus stays in the edit
    EXPECT_EQ(list.GetSelectionMark(), 0);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    script.answers({6});
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);
    EXPECT_EQ(script.texts(), std::vector<std::string>{kNoItem});
    EXPECT_EQ(list.GetSelectionMark(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  });
}

}  // namespace
