// Flows of the main window and the dialogs of its own by real input: the
// searches of the client list and the LAN-scan list when the question box
// takes the focus, groups, group statistics, the console password, the
// discovery lists, the About box and the double click on a row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/aboutdlg.h"
#include "services/consolepwd.h"
#include "services/discovery.h"
#include "mainwindow/groupstats.h"
#include "services/lanscan.h"
#include "mainwindow/listsearch.h"
#include "mainwindow/views.h"
#include "platform/profile.h"
#include "reports/allreports.h"
#include "resources/menus.h"
#include "tests/mainwindow/flow_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kNoItem = "No item found. Search again ?";

class MainFlows : public FlowTest {
 protected:
  MainFlows() {
    g_nSortColumn = 0;
    for (int& f : g_bSortDescending) f = 0;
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
    d.m_editScanSearch.SetFocus();
    uitest::Pump();
    ASSERT_TRUE(uitest::TypeText(&d, 1052, "linux"));
    // The button's command as a keyboard accelerator sends it: the focus stays in the edit.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);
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

std::string Ini(const std::string& file, const char* section, const char* key) {
  char value[256];
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
  return value;
}

class DialogFlows : public FlowTest {};

// Groups: the row menu opens "Set Group" for the ticked PC; a group typed
// and created, chosen and assigned; Escape closes it.
TEST_F(DialogFlows, SetGroupCreatesAndAssigns) {
  Client("KEYGRPPC0001", "127.0.30.1", "PC-G1");
  Client("KEYGRPPC0002", "127.0.30.2", "PC-G2");
  const std::string status = std::string(kDataDir) + "\\ClientUPDH\\KEYGRPPC0002.ini";
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::ClickListCheckbox(&main.m_lstClients, RowOf("KEYGRPPC0002")));
    const bool ran = InModal([&] { RowMenu("KEYGRPPC0002", corvane::res::ID_SET_GROUP); }, [&](CDialog& d) {
      ASSERT_TRUE(uitest::TypeText(&d, 1161, "Ops"));
      ASSERT_TRUE(uitest::Click(&d, 1162));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1157, 1));
      ASSERT_TRUE(uitest::Click(&d, 1158));
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
    std::vector<std::string> groups;
    for (int i = 0; i < main.m_cmbGroup.GetCount(); ++i) {
      CString s;
      main.m_cmbGroup.GetLBText(i, s);
      groups.emplace_back(s.GetString());
    }
    EXPECT_EQ(groups.back(), "Ops");
  });
  EXPECT_EQ(script.texts(), (std::vector<std::string>{"New Group created", "Group assigned for selected PCs"}));
  EXPECT_EQ(Ini(root.hostPath(status), "Status", "GroupName"), "Ops");
}

// Group statistics: its button, a header click, the export, Escape.
TEST_F(DialogFlows, GroupStatisticsSortAndExport) {
  root.writeFile(std::string(kDataDir) + "\\Group\\GroupList.ini", "[Groups]\r\ncount=2\r\n1=Alpha\r\n2=Beta\r\n");
  root.writeFile(std::string(kDataDir) + "\\Group\\GroupStats.ini",
                 "[Alpha]\r\nTotalPC=5\r\nExpiredPC=1\r\nUpdateProblems=2\r\nOKPCs=2\r\n"
                 "[Beta]\r\nTotalPC=3\r\nExpiredPC=3\r\nUpdateProblems=0\r\nOKPCs=0\r\n");
  for (BOOL& b : g_bGroupStatAscending) b = FALSE;
  Inside([&](CCorvaneDlg& main) {
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1005)); }, [&](CDialog& d) {
      auto& stats = static_cast<CGroupStatistics&>(d);
      EXPECT_EQ(Column(stats.m_lstStats, 0), (std::vector<std::string>{"Beta", "Alpha"}));
      ASSERT_TRUE(uitest::ClickListHeader(&stats.m_lstStats, 2));  // "Expired" ascending
      EXPECT_EQ(Column(stats.m_lstStats, 0), (std::vector<std::string>{"Alpha", "Beta"}));
      ASSERT_TRUE(uitest::Click(&d, 1138));
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(root.readFile(CGroupStatistics::ExportPath()),
            "Group Name,Total PC Count,Expired,Not Updated,Ok PCs\r\nAlpha,5,1,2,2\r\nBeta,3,3,0,0\r\n");
}

// Console password: typed, Tab to the confirmation, typed again, Enter.
TEST_F(DialogFlows, ConsolePasswordTypedAndSavedByEnter) {
  Inside([&](CCorvaneDlg& main) {
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1004)); }, [&](CDialog& d) {
      d.GetDlgItem(1090)->SetFocus();
      ASSERT_TRUE(uitest::TypeText(&d, 1090, "Secret#2026"));
      ASSERT_TRUE(uitest::PressKey(&d, VK_TAB, 1090));
      EXPECT_TRUE(Focused(d, 1142));
      ASSERT_TRUE(uitest::TypeText(&d, 1142, "Secret#2026"));
      ASSERT_TRUE(uitest::PressKey(&d, VK_RETURN, 1142));
      uitest::Pump();
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{"Password saved successfully"});
  std::string stored;
  ASSERT_TRUE(ReadConsolePassword(&stored));
  EXPECT_EQ(stored, "Secret#2026");
}

// With a password stored, the button first asks for it: typed and Enter
// lead on to the password dialog, which Escape closes.
TEST_F(DialogFlows, ConsolePasswordAskedBeforeItsDialog) {
  RunMainDialog(dlg, [&](CCorvaneDlg& main) {
    const bool saved = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1004)); }, [&](CDialog& d) {
      ASSERT_TRUE(uitest::TypeText(&d, 1090, "Secret#2026"));
      ASSERT_TRUE(uitest::TypeText(&d, 1142, "Secret#2026"));
      ASSERT_TRUE(uitest::Click(&d, IDOK));
    });
    ASSERT_TRUE(saved);
    bool setOpened = false;
    const bool asked = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1004)); }, [&](CDialog& prompt) {
      uitest::OnNextModal([&](CWnd* w) {
        setOpened = static_cast<CDialog*>(w)->GetTemplateId() != 209u;
        EXPECT_TRUE(Escape(*static_cast<CDialog*>(w)));
      });
      ASSERT_EQ(prompt.GetTemplateId(), 209u);
      EXPECT_TRUE(Focused(prompt, 1145));
      ASSERT_TRUE(uitest::TypeText(&prompt, 1145, "Secret#2026"));
      ASSERT_TRUE(uitest::PressKey(&prompt, VK_RETURN, 1145));
      uitest::Pump();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(setOpened);
  });
}

// The discovery's lists: the non-protected PCs it found (closed by the
// list's close control) and the warning about PCs without the product.
TEST_F(DialogFlows, DiscoveryListsOpenAndClose) {
  std::ofstream(root.root() + "/network.txt") << "Microsoft Windows Network\n  WORKGROUP\n    \\\\PC10\n"
                                                 "address 127.0.1.1\n";
  root.writeFile("C:\\Windows\\System32\\drivers\\etc\\hosts", "127.0.5.10 PC10\r\n");
  Inside([&](CCorvaneDlg& main) {
    JoinDiscoveryThread();
    uitest::Pump();
    const bool listed = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1027)); }, [&](CDialog& d) {
      auto& pcs = static_cast<CNonHV&>(d);
      EXPECT_EQ(Column(pcs.m_lstPcs, 0), std::vector<std::string>{"PC10"});
      EXPECT_EQ(Column(pcs.m_lstPcs, 1), std::vector<std::string>{"127.0.5.10"});
      ASSERT_TRUE(uitest::Click(&d, 1000));
      uitest::Pump();
    });
    EXPECT_TRUE(listed);
    // Its "Warning" button is never shown: the button's command opens it.
    const bool warned = InModal([&] { main.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0); },
                                [&](CDialog& d) { EXPECT_TRUE(Escape(d)); });
    EXPECT_TRUE(warned);
  });
}

// The About box (system command 0x10) closes by Escape; a double click on
// a row opens that PC's hardware report.
TEST_F(DialogFlows, AboutBoxAndRowDoubleClick) {
  Client("KEYDBLPC0001", "127.0.31.1", "PC-DBL");
  root.writeFile(std::string(kDataDir) + "\\TQNEWREPORTS\\KEYDBLPC0001.hwi",
                 "[HWInfo]\r\nPhysicalMemory=8 GB\r\nProcessorName=CPU X\r\nHDDCount=0\r\nOSName=Win\r\n");
  Inside([&](CCorvaneDlg& main) {
    const bool about = InModal([&] { main.SendMessage(WM_SYSCOMMAND, 0x10, 0); },
                               [&](CDialog& d) {
                                 EXPECT_EQ(d.GetTemplateId(), CAboutDlg::kTemplateId);
                                 EXPECT_TRUE(Escape(d));
                               });
    EXPECT_TRUE(about);
    const bool report = InModal(
        [&] { ASSERT_TRUE(uitest::DoubleClickListItem(&main.m_lstClients, RowOf("KEYDBLPC0001"), 1)); },
        [&](CDialog& d) {
          auto& viewer = static_cast<CAllReports&>(d);
          EXPECT_EQ(main.m_nReportType, 6);
          const std::vector<std::string> lines = Column(viewer.m_lstReport, 0);
          ASSERT_GE(lines.size(), 2u);
          EXPECT_EQ(lines[1], "Physical Memory       :     8 GB");
          EXPECT_TRUE(Escape(d));
        });
    EXPECT_TRUE(report);
  });
}

// The pages: Home hides the list a view showed; the LAN-scan page's "+"
// opens its subnet edit for typing, and the text stays when the focus
// moves on; the exit button ends the console.
TEST_F(DialogFlows, PagesAndTheExitButton) {
  Client("KEYPAGPC0001", "127.0.32.1", "PC-PAGE");
  bool ended = false;
  const INT_PTR result = RunMainDialog(dlg, [&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::Click(&main, 1006));
    EXPECT_TRUE(main.m_lstClients.IsWindowVisible());
    ASSERT_TRUE(uitest::Click(&main, 1002));
    EXPECT_FALSE(main.m_lstClients.IsWindowVisible());

    ASSERT_TRUE(uitest::Click(&main, 1417));
    EXPECT_FALSE(main.m_editIpGroup.IsWindowEnabled());
    ASSERT_TRUE(uitest::Click(&main, 1419));
    EXPECT_TRUE(main.m_editIpGroup.IsWindowEnabled());
    EXPECT_TRUE(Focused(main, 1406));
    ASSERT_TRUE(uitest::TypeText(&main, 1406, " , 127.0.40"));
    main.m_lstLanScan.SetFocus();
    uitest::Pump();
    EXPECT_EQ(Text(main, 1406).substr(Text(main, 1406).size() - 11), " , 127.0.40");

    ASSERT_TRUE(uitest::Click(&main, 1000));
    uitest::Pump();
    ended = !main.IsWindow() || !main.IsWindowVisible();
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
