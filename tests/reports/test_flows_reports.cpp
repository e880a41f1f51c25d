// The report pages as a user reaches them from the running console: opened
// by their button, chooser entry or menu item, worked by mouse and keys,
// closed by Escape or their close control.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "reports/hwinventory.h"
#include "resources/menus.h"
#include "tests/app/flow_fixture.h"

using namespace corvane::test;
using namespace corvane::res;
namespace uitest = corvane::ui::test;

namespace {

const std::string kData = kDataDir;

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
  char value[64];
  GetPrivateProfileStringA("COMMENT", "NOTE", "<none>", value, sizeof value, note.c_str());
  EXPECT_STREQ(value, "<none>");
}

}  // namespace
