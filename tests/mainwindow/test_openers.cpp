// The main window's openers: what each control, command and chooser entry
// opens, what it refuses, and what it sets before and after.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mainwindow/aboutdlg.h"
#include "mainwindow/openers.h"
#include "remote/dirbrowser.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "services/discovery.h"
#include "ui/testing.h"

using corvane::test::MachineRoot;
using corvane::test::MessageEntry;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;
namespace uitest = corvane::ui::test;

namespace {

constexpr const char* kApply = "Please select PC to apply settings";
constexpr const char* kCommands = "Please select PC to send commands";
constexpr int kAdvertiseBlocker = 220;
constexpr int kAboutBox = 100;
constexpr int kSetGroup = 213;
constexpr int kReportViewer = 195;
constexpr int kThreatReports = 130;
constexpr int kNoReport = -1;  // the opener leaves m_nReportType alone

using Handler = void (CCorvaneDlg::*)();

// Every settings opener: handler, dialog template, whether "Select All" is
// cleared after the run.
const struct {
  Handler open;
  int templateId;
  bool clearsSelectAll;
} kSettingsOpeners[] = {
    {&CCorvaneDlg::OnSettingsGeneral, 183, true},        {&CCorvaneDlg::OnSettingsDeviceControl, 339, true},
    {&CCorvaneDlg::OnSettingsReports, 189, true},        {&CCorvaneDlg::OnSettingsCommands, 193, true},
    {&CCorvaneDlg::OnSettingsLanMon, 185, true},         {&CCorvaneDlg::OnSettingsUpdate, 191, true},
    {&CCorvaneDlg::OnSettingsScan, 187, true},           {&CCorvaneDlg::OnSettingsAdvertiseBlocker, 220, true},
    {&CCorvaneDlg::OnSettingsWebShield, 219, true},      {&CCorvaneDlg::OnSettingsBackup, 236, true},
    {&CCorvaneDlg::OnSettingsInstallSoftware, 315, true}, {&CCorvaneDlg::OnSettingsClientLog, 217, true},
    {&CCorvaneDlg::OnLdmSettings, 349, true},            {&CCorvaneDlg::OnOsProtection, 372, true},
    {&CCorvaneDlg::OnSetGroup, 213, false},              {&CCorvaneDlg::OnSmbLanSharing, 348, false},
};

class Openers : public ::testing::Test {
 protected:
  MachineRoot root;
  MessageScript script{root.root()};
  CCorvaneDlg dlg;
  std::vector<int> opened;

  void SetUp() override {
    dlg.m_openProbe = [this](int target) { opened.push_back(target); };
    g_bUnprotectedScanDone = FALSE;
  }
  void TearDown() override { g_nCurrentView = 0; }

  // Runs the main window; inside acts on it once it is up.
  void Inside(const std::function<void()>& inside) {
    RunMainDialog(dlg, [&](CCorvaneDlg&) {
      // The choosers show beside a list, not on Home.
      ASSERT_TRUE(uitest::Click(&dlg, 1006));
      g_nCurrentView = 0;
      dlg.m_lstClients.DeleteAllItems();
      inside();
    });
  }

  int AddRow(const char* key, const char* ip, bool checked) {
    CListCtrl& list = dlg.m_lstClients;
    int row = list.InsertItem(list.GetItemCount(), "1", 2);
    list.SetItemText(row, 1, ip);
    list.SetItemText(row, 3, key);
    list.SetCheck(row, checked);
    return row;
  }

  // Templates of the dialogs that really ran modally, in order.
  std::vector<UINT> ran;

  // Every dialog that is built runs for real: close it as soon as it runs,
  // noting which template came up.
  void CloseNextDialog() {
    uitest::OnNextModal([this](CWnd* w) {
      auto* d = static_cast<CDialog*>(w);
      ran.push_back(d->GetTemplateId());
      d->EndDialog(IDCANCEL);
    });
  }

  // What one action opened, with m_nReportType checked when expected.
  void ExpectOpened(const std::function<void()>& act, std::vector<int> targets, int reportType = kNoReport) {
    opened.clear();
    script.clear();
    dlg.m_nReportType = 99;
    if (!targets.empty()) CloseNextDialog();
    act();
    uitest::OnNextModal(nullptr);
    EXPECT_EQ(opened, targets);
    EXPECT_EQ(dlg.m_nReportType, reportType == kNoReport ? 99 : reportType);
  }

  void Command(int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // The chooser has its entries from the set-up; up to count plain ones
  // are added when it has fewer (the openers go by position).
  void EnsureEntries(CComboBox& combo, int count) {
    while (combo.GetCount() < count) combo.AddString("entry");
  }
};

TEST_F(Openers, NoCheckedRowRefusesEverySettingsOpener) {
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", false);
    for (const auto& o : kSettingsOpeners) {
      SCOPED_TRACE(o.templateId);
      ExpectOpened([&] { (dlg.*o.open)(); }, {});
      const char* text = o.templateId == 193 ? kCommands : kApply;
      EXPECT_EQ(script.entries(), (std::vector<MessageEntry>{{"TQMSG", 1, 1, text, 1}}));
    }
  });
}

TEST_F(Openers, OneCheckedRowOpensTheDialogThenClearsSelectAll) {
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", true);
    for (const auto& o : kSettingsOpeners) {
      SCOPED_TRACE(o.templateId);
      dlg.m_lstClients.SetCheck(0, TRUE);
      ExpectOpened([&] { (dlg.*o.open)(); }, {o.templateId});
      EXPECT_EQ(dlg.m_nCheckedCount, 1);
      EXPECT_TRUE(script.entries().empty());
      // Every row is checked, so the count left "Select All" ticked.
      EXPECT_EQ(dlg.m_btnSelectAll.GetCheck(), o.clearsSelectAll ? 0 : 1);
    }
  });
}

TEST_F(Openers, CommandsButtonsAndMenuIdsReachTheirOpeners) {
  // id, what opens, report type stored
  const struct {
    int id;
    int target;
    int reportType;
  } cases[] = {
      {32773, 183, kNoReport}, {32774, 189, kNoReport}, {32775, 193, kNoReport}, {32776, 185, kNoReport},
      {32777, 191, kNoReport}, {32778, 187, kNoReport}, {32793, 213, kNoReport}, {1426, 349, kNoReport},
      {1425, 372, kNoReport},  {1401, 348, kNoReport},  {32781, kReportViewer, 1}, {32783, kReportViewer, 2},
      {32787, kReportViewer, 3}, {32788, kReportViewer, 4}, {32790, kReportViewer, 5},
      {32791, kReportViewer, 6}, {32789, kReportViewer, 7}, {32780, kThreatReports, 0},
      {1045, 228, kNoReport},  {32801, 265, kNoReport}, {1005, 216, kNoReport}, {1003, 323, kNoReport},
      {1004, kOpenConsolePassword, kNoReport}, {32799, 252, kNoReport},
  };
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", true);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      dlg.m_lstClients.SetCheck(0, TRUE);
      ExpectOpened([&] { Command(c.id); }, {c.target}, c.reportType);
    }
  });
  const std::string log = root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : "";
  EXPECT_NE(log.find("Task Mgr"), std::string::npos);
}

TEST_F(Openers, SettingsChooserOpensByEntryAndGoesBackToTheFirst) {
  // view, entry, what opens
  const struct {
    int view;
    int entry;
    std::vector<int> targets;
  } cases[] = {
      {0, 1, {183}},  {0, 2, {339}},  {0, 3, {189}},  {0, 4, {193}},  {0, 5, {185}},
      {0, 6, {191}},  {0, 7, {187}},  {0, 8, {220}},  {0, 9, {219}},  {0, 10, {236}},
      {0, 11, {315}}, {0, 12, {217}}, {0, 13, {349}}, {0, 0, {}},     {2, 8, {220}},
      {11, 1, {kOpenWindowsUpdatesTool}},             {11, 2, {}},
  };
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", true);
    EnsureEntries(dlg.m_cmbSettings, 14);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.view << "/" << c.entry);
      dlg.m_lstClients.SetCheck(0, TRUE);
      g_nCurrentView = c.view;
      dlg.m_cmbSettings.SetCurSel(c.entry == 0 ? 1 : 0);  // so that choosing entry 0 is a change
      ExpectOpened([&] { ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1286, c.entry)); }, c.targets);
      EXPECT_EQ(dlg.m_cmbSettings.GetCurSel(), 0);
    }
  });
}

TEST_F(Openers, ReportsChooserStoresTheTypeBeforeTheViewerRuns) {
  Inside([&] {
    EnsureEntries(dlg.m_cmbReports, 13);
    int typeSeen = -1;
    dlg.m_openProbe = [&](int target) {
      opened.push_back(target);
      typeSeen = dlg.m_nReportType;
    };
    for (int entry = 2; entry <= 11; ++entry) {
      SCOPED_TRACE(entry);
      ExpectOpened([&] { ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1287, entry)); }, {kReportViewer}, entry - 1);
      EXPECT_EQ(typeSeen, entry - 1);
      EXPECT_EQ(dlg.m_cmbReports.GetCurSel(), 0);
    }
    ExpectOpened([&] { ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1287, 1)); }, {kThreatReports}, 0);
    ExpectOpened([&] { ASSERT_TRUE(uitest::SelectComboItem(&dlg, 1287, 12)); }, {kOpenWindowsUpdatesTool});
  });
}

TEST_F(Openers, SetAndRepButtonsOpenByView) {
  // view, what "Set" opens, what "Rep" opens, the report type "Rep" stores
  const struct {
    int view;
    std::vector<int> set;
    std::vector<int> rep;
    int repType;
  } cases[] = {
      {0, {}, {}, kNoReport},
      {1, {191}, {}, kNoReport},
      {2, {187}, {kThreatReports}, 0},
      {3, {183}, {}, kNoReport},
      {4, {339}, {}, kNoReport},
      {5, {187}, {}, kNoReport},
      {6, {189}, {}, kNoReport},
      {8, {236}, {kReportViewer}, 8},
      {9, {219}, {kOpenTrafficMonitor}, kNoReport},
      {10, {315}, {kReportViewer}, 5},
      {11, {kOpenWindowsUpdatesTool}, {kOpenWindowsUpdatesTool}, kNoReport},
  };
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", true);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.view);
      g_nCurrentView = c.view;
      dlg.m_lstClients.SetCheck(0, TRUE);
      ExpectOpened([&] { Command(1030); }, c.set);
      ExpectOpened([&] { Command(1017); }, c.rep, c.repType);
    }
  });
}

TEST_F(Openers, DoubleClickOnARowOpensHardwareInformation) {
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", false);
    NMHDR hdr = {dlg.m_lstClients.m_hWnd, 1013, NM_DBLCLK};
    LRESULT result = 5;
    opened.clear();
    dlg.m_nReportType = 0;
    CloseNextDialog();
    dlg.SendMessage(WM_NOTIFY, 1013, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(opened, std::vector<int>{kReportViewer});
    EXPECT_EQ(dlg.m_nReportType, 6);
    CloseNextDialog();
    dlg.OnClientListDblClk(&hdr, &result);
    uitest::OnNextModal(nullptr);
    EXPECT_EQ(result, 0);
  });
}

TEST_F(Openers, NonProtectedPcsWaitForTheDiscovery) {
  Inside([&] {
    // The set-up's walk of an empty neighbourhood ends at once: as if it
    // were still running.
    JoinDiscoveryThread();
    g_bUnprotectedScanDone = FALSE;
    ExpectOpened([&] { Command(1027); }, {});
    EXPECT_EQ(script.entries(),
              (std::vector<MessageEntry>{{"TQMSG", 5, 1, "Searching non protected PCs, please wait...", 1}}));
    g_bUnprotectedScanDone = TRUE;
    ExpectOpened([&] { Command(1027); }, {142});
    EXPECT_TRUE(script.entries().empty());
  });
}

// In mail mode the inventory button's page runs headless: never shown,
// the mode back at 0 afterwards.
TEST_F(Openers, InventoryInMailModeRunsUnseen) {
  Inside([&] {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(mode);
      opened.clear();
      dlg.m_nInventoryMailMode = mode;
      bool shown = false;
      uitest::OnNextModal([&](CWnd*) { shown = true; });
      Command(1045);
      uitest::OnNextModal(nullptr);
      EXPECT_EQ(opened, std::vector<int>{228});
      EXPECT_FALSE(shown);
      EXPECT_EQ(dlg.m_nInventoryMailMode, 0);
    }
  });
}

TEST_F(Openers, AboutBoxOnItsSystemCommandOnly) {
  Inside([&] {
    ran.clear();
    ExpectOpened([&] { dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }, {kAboutBox});
    EXPECT_EQ(ran, std::vector<UINT>{CAboutDlg::kTemplateId});
  });
}

// A window that counts its deletions.
struct CountedDialog : CDialog {
  explicit CountedDialog(int* deleted) : CDialog(kAdvertiseBlocker), deleted_(deleted) {}
  ~CountedDialog() override { ++*deleted_; }
  int* deleted_;
};

TEST(ReplaceModeless, OldObjectGoesWhateverTheStateOfItsWindow) {
  corvane::ui::EnsureApplication();
  corvane::res::InstallResources();
  enum class State { Never, Open, ClosedByUser };
  for (State state : {State::Never, State::Open, State::ClosedByUser}) {
    SCOPED_TRACE(static_cast<int>(state));
    int deleted = 0;
    CDialog* slot = new CountedDialog(&deleted);
    if (state != State::Never) {
      ASSERT_TRUE(slot->Create(kAdvertiseBlocker));
      slot->ShowWindow(SW_SHOWNORMAL);
    }
    if (state == State::ClosedByUser) slot->DestroyWindow();
    int freshDeleted = 0;
    CDialog* fresh = new CountedDialog(&freshDeleted);
    ReplaceModeless(slot, fresh);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(slot, fresh);
    ReplaceModeless(slot, static_cast<CDialog*>(nullptr));
    EXPECT_EQ(freshDeleted, 1);
    EXPECT_EQ(slot, nullptr);
  }
}

// A browser that counts its deletions.
struct CountedBrowser : CDirectoryBrowser {
  CountedBrowser(const CRemotePc& pc, int* deleted) : CDirectoryBrowser(pc), deleted_(deleted) {}
  ~CountedBrowser() override { ++*deleted_; }
  int* deleted_;
};

// The modeless browser, open (its first listing on its way) or closed by the
// user, is deleted when the main window ends.
TEST_F(Openers, DirectoryBrowserGoesWithTheMainWindow) {
  CRemotePc pc;
  std::snprintf(pc.keyNo, sizeof pc.keyNo, "ABCDEF123456");
  std::snprintf(pc.ip, sizeof pc.ip, "127.0.0.9");
  std::snprintf(pc.host, sizeof pc.host, "LAB-1");
  for (bool closedByUser : {false, true}) {
    SCOPED_TRACE(closedByUser);
    CCorvaneDlg hub;
    int deleted = 0;
    RunMainDialog(hub, [&](CCorvaneDlg& d) {
      d.m_pDirBrowser = new CountedBrowser(pc, &deleted);
      ASSERT_TRUE(d.m_pDirBrowser->Create(CDirectoryBrowser::IDD, nullptr));
      if (closedByUser) d.m_pDirBrowser->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(hub.m_pDirBrowser, nullptr);
  }
}

// The report viewer and the commands dialog, opened from the main window,
// paint their background with the main window's white brush.
TEST_F(Openers, ViewerAndCommandsDialogAreWhite) {
  Inside([&] {
    AddRow("KEYAAAAAAA01", "127.0.9.1", true);
    for (int id : {32781, 32775}) {
      SCOPED_TRACE(id);
      dlg.m_lstClients.SetCheck(0, TRUE);
      COLORREF seen = 0x123456;
      uitest::OnNextModal([&](CWnd* w) {
        CRect rc;
        w->GetClientRect(&rc);
        seen = uitest::GrabPixel(w, CPoint(2, rc.bottom - 2));
        static_cast<CDialog*>(w)->EndDialog(IDCANCEL);
      });
      Command(id);
      uitest::OnNextModal(nullptr);
      EXPECT_EQ(seen, 0xFFFFFFu);
    }
  });
}

}  // namespace
