// The report pages as a user reaches them from the running console: opened
// by their button, chooser entry or menu item, worked by mouse and keys,
// closed by Escape or their close control.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "reports/allreports.h"
#include "reports/hwinventory.h"
#include "reports/threatreports.h"
#include "resources/menus.h"
#include "settings/hwtracking.h"
#include "tests/mainwindow/flow_fixture.h"
#include "tests/support/fake_agent.h"
#include "tests/support/shell_record.h"

using namespace corvane::test;
using namespace corvane::res;
namespace uitest = corvane::ui::test;

namespace {

const std::string kData = kDataDir;

std::string Ini(const char* section, const char* key, const std::string& file) {
  char value[256];
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
  return value;
}

class ReportFlows : public FlowTest {
 protected:
  // A client with its hardware file.
  void Pc(const std::string& key, const std::string& ip, const std::string& host) {
    Client(key, ip, host, "Sales");
    root.writeFile(kData + "\\TQNewReports\\" + key + ".hwi",
                   "[HWInfo]\r\nPhysicalMemory=8 GB\r\nProcessorName=Intel i5\r\nTotalHDDSize=500 GB\r\n"
                   "OSName=Windows 10 Pro\r\nHDDCount=1\r\n[Disk1]\r\nName=SSD\r\nSize=500 GB\r\n");
  }
};

// Inventory: a note typed for the clicked PC, taken away by the row menu.
TEST_F(ReportFlows, InventoryNoteSavedAndRemovedByTheRowMenu) {
  Pc("KEYINVPC0001", "127.0.6.1", "PC-A");
  Pc("KEYINVPC0002", "127.0.6.2", "PC-B");
  const std::string note = kData + "\\HOSTS\\PC-B.ini";
  Inside([&](CCorvaneDlg& main) {
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1045)); }, [&](CDialog& d) {
      auto& page = static_cast<CHWInventory&>(d);
      ASSERT_TRUE(page.WaitForLoad(20000));
      CListCtrl& list = page.m_lstInventory;
      const int row = RowWith(list, 1, "PC-B");
      ASSERT_GE(row, 0) << ::testing::PrintToString(Column(list, 1));
      ASSERT_TRUE(uitest::ClickListItem(&list, row, 1));
      EXPECT_EQ(Text(d, CHWInventory::kNotePc), "PC-B");
      ASSERT_TRUE(uitest::TypeText(&d, CHWInventory::kNote, "spare desk"));
      ASSERT_TRUE(uitest::Click(&d, CHWInventory::kSaveNote));
      EXPECT_EQ(script.texts(), std::vector<std::string>{"Note saved for PC - PC-B"});
      ASSERT_TRUE(root.exists(note));

      uitest::ClearPoppedMenus();
      uitest::PickMenuItem(ID_REMOVE_NOTE);
      script.answers({IDYES});
      ASSERT_TRUE(uitest::RightClickListItem(&list, row, 1));
      uitest::Pump();
      ASSERT_EQ(uitest::PoppedMenus().size(), 1u);
      EXPECT_NE(uitest::PoppedMenus()[0].Find(ID_REMOVE_NOTE), -1);
      EXPECT_EQ(std::string(list.GetItemText(row, 18)), "0");
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(Ini("COMMENT", "NOTE", note), "<none>");
}

// Report viewer: chosen in the reports chooser for the clicked PC, stepped
// to the next PC by its button, the type changed in its own chooser.
TEST_F(ReportFlows, ReportViewerStepsThroughThePcs) {
  Client("KEYREPPC0001", "127.0.20.1", "alpha");
  Client("KEYREPPC0002", "127.0.20.2", "beta");
  root.writeFile(kData + "\\TQNEWREPORTS\\KEYREPPC0001.brw", "alpha visited\r\n");
  root.writeFile(kData + "\\TQNEWREPORTS\\KEYREPPC0002.brw", "beta visited\r\n");
  root.writeFile(kData + "\\TQNEWREPORTS\\KEYREPPC0002.lan", "");
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::ClickListItem(&main.m_lstClients, RowOf("KEYREPPC0001"), 1));
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::SelectComboItem(&main, 1287, 2)); }, [&](CDialog& d) {
      auto& viewer = static_cast<CAllReports&>(d);
      EXPECT_EQ(Column(viewer.m_lstReport, 0), std::vector<std::string>{"alpha visited"});
      ASSERT_TRUE(uitest::Click(&d, 1043));  // next PC
      EXPECT_EQ(Column(viewer.m_lstReport, 0), std::vector<std::string>{"beta visited"});
      EXPECT_EQ(main.m_lstClients.GetSelectionMark(), RowOf("KEYREPPC0002"));
      ASSERT_TRUE(uitest::SelectComboItem(&d, 1131, 2));  // "Lanmon"
      EXPECT_EQ(main.m_nReportType, 3);
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
}

// Threat reports: the first chooser entry; the chart of the marked PC, the
// next PC by ">>".
TEST_F(ReportFlows, ThreatReportsChartPerPc) {
  Client("KEYTHRPC0001", "127.0.21.1", "PC-ONE");
  Client("KEYTHRPC0002", "127.0.21.2", "PC-TWO");
  root.writeFile(kData + "\\TQREPORTS\\KEYTHRPC0002\\OFFLINE\\01-12-2026.ofr",
                 "Time|Virus|Path\r\n10:00|V1|C:\\a.exe\r\n10:01|V2|C:\\b.exe\r\n");
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::ClickListItem(&main.m_lstClients, RowOf("KEYTHRPC0001"), 1));
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::SelectComboItem(&main, 1287, 1)); }, [&](CDialog& d) {
      auto& viewer = static_cast<CReports&>(d);
      EXPECT_EQ(Text(d, 1056), "PC Name : PC-ONE");
      EXPECT_EQ(viewer.m_chart.Bars().GetBarCount(), 0);
      ASSERT_TRUE(uitest::Click(&d, 1043));
      EXPECT_EQ(Text(d, 1056), "PC Name : PC-TWO");
      EXPECT_EQ(viewer.m_chart.Bars().GetValue(0), 2);
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
}

// Hardware tracking: "HWI Setting" of the inventory stores the group, the
// address typed and the frequency chosen reach "PollingSet.ini".
TEST_F(ReportFlows, TrackingSettingsFromTheInventory) {
  Pc("KEYINVPC0001", "127.0.6.1", "PC-A");
  FakeAgent agent;
  const std::string ini = kData + "\\PollingSet.ini";
  Inside([&](CCorvaneDlg& main) {
    const bool ran = InModal([&] { ASSERT_TRUE(uitest::Click(&main, 1045)); }, [&](CDialog& d) {
      ASSERT_TRUE(static_cast<CHWInventory&>(d).WaitForLoad(20000));
      const bool inner = InModal([&] { ASSERT_TRUE(uitest::Click(&d, CHWInventory::kHwiSetting)); },
                                 [&](CDialog& track) {
                                   ASSERT_TRUE(uitest::Click(&track, CTrackHW::kAutoMail));
                                   track.SetDlgItemText(CTrackHW::kMail, "");
                                   ASSERT_TRUE(uitest::TypeText(&track, CTrackHW::kMail, "admin@corp.example"));
                                   ASSERT_TRUE(uitest::SelectComboItem(&track, CTrackHW::kFreq, 1));
                                   ASSERT_TRUE(uitest::Click(&track, IDOK));
                                   EXPECT_EQ(script.texts(),
                                             std::vector<std::string>{"Hardware Tracking Setting saved .."});
                                   EXPECT_TRUE(Escape(track));  // Save leaves it open
                                 });
      EXPECT_TRUE(inner);
      EXPECT_TRUE(Escape(d));
    });
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(Ini("TrackHW", "TrackMail", ini), "admin@corp.example");
  EXPECT_EQ(Ini("TrackHW", "TrackingMail", ini), "1");
  EXPECT_EQ(Ini("TrackHW", "TrackingMailFreq", ini), "1");
  EXPECT_EQ(Ini("HWIGroup", "LastSelGroup", ini), "All Groups");
  // Save switched tracking for the group's PC and told it.
  const std::string settings = std::string(kInstallDir) + "QKUPDATE\\CMSET\\KEYINVPC0001.bin";
  EXPECT_EQ(Ini("data", "TrackHW", settings), "0");
  EXPECT_EQ(Ini("data", "HWInfoReport", settings), "ON");
  ASSERT_TRUE(agent.waitFor(1, 5000));
  EXPECT_EQ(agent.datagrams()[0].to + " " + agent.datagrams()[0].bytes, "127.0.6.1 GSUI");
}

// Printer activity: its view button, the printer chooser, a header click,
// the export to the desktop.
TEST_F(ReportFlows, PrinterActivityPickSortExport) {
  auto job = [](const std::string& id, const std::string& printer, const std::string& ip) {
    return id + "##" + printer + "##2024-01-02 10:00##3##\\\\PC-" + id + "##user##doc.txt##1##2##4096##1##" + ip +
           "##KEY" + id + "\n";
  };
  root.writeFile(kData + "\\TQREPORTS\\a.psr",
                 job("1", "Laser", "127.0.0.1") + job("2", "Ink", "127.0.0.2") + job("3", "Laser", "127.0.0.3"));
  const std::string csv = "C:\\Users\\Public\\Desktop\\KDS_PrinterActivityRpt.CSV";
  Inside([&](CCorvaneDlg& main) {
    ASSERT_TRUE(uitest::Click(&main, 1423));
    CListCtrl& list = main.m_lstPrinters;
    EXPECT_EQ(list.GetItemCount(), 3);
    ASSERT_TRUE(uitest::SelectComboItem(&main, 1428, 1));  // "Laser"
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "3"}));
    ASSERT_TRUE(uitest::ClickListHeader(&list, 1));
    ASSERT_TRUE(uitest::ClickListHeader(&list, 1));  // ascending by address
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"127.0.0.1", "127.0.0.3"}));
    ASSERT_TRUE(uitest::Click(&main, 1139));
  });
  const std::vector<std::string> lines = root.readLines(csv);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 12), "1,127.0.0.1,");
  EXPECT_EQ(lines[2].substr(0, 12), "3,127.0.0.3,");
}

// Disk information: the row menu builds the PC's page and opens it.
TEST_F(ReportFlows, DiskInformationFromTheRowMenu) {
  Pc("KEYDSKPC0001", "127.0.6.9", "PC-DISK");
  ShellRecord shell{root.root()};
  Inside([&](CCorvaneDlg&) {
    RowMenu("KEYDSKPC0001", ID_DISK_INFORMATION);
  });
  const std::string page = root.readFile("C:\\QK\\DiskInfo.htm");
  EXPECT_NE(page.find("PC Name &nbsp&nbsp: PC-DISK<br/> &nbspIP Address : 127.0.6.9</br>"), std::string::npos);
  EXPECT_FALSE(shell.lines().empty());
}

}  // namespace
