// Common user password by the user's own input: a right click on a row of
// the PC list shows the list's menu and "Remove from List" takes that PC
// out of the order; the menu key, which names no point, shows nothing.
#include "resources/menus.h"
#include "settings/commonpwd.h"
#include "tests/settings/dialog_fixture.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

std::string Hwi(const std::string& key) { return std::string(kDataDir) + "\\TQNewReports\\" + key + ".hwi"; }

class CommonPasswordMenu : public SettingsDialogTest {
 protected:
  void SetUp() override {
    for (const char* key : {kKeyA, kKeyB})
      hub.root.writeFile(Hwi(key), "[USERS]\r\ncount=1\r\nUser1=Administrator$$Admin$$On$$x\r\n");
    dlg.m_arrPcs = {std::string(kKeyA) + "$#$" + kIpA + "$#$PC-A", std::string(kKeyB) + "$#$" + kIpB + "$#$PC-B"};
    uitest::ClearPoppedMenus();
  }
  std::vector<std::string> Ips() {
    std::vector<std::string> cells;
    for (int r = 0; r < dlg.m_lstPcs.GetItemCount(); ++r) cells.emplace_back(dlg.m_lstPcs.GetItemText(r, 1));
    return cells;
  }
  CCommonPassword dlg;
};

TEST_F(CommonPasswordMenu, RightClickRemovesTheRowAndThatPcGetsNothing) {
  Run(dlg, [&](CDialog& d) {
    ASSERT_EQ(Ips(), (std::vector<std::string>{kIpA, kIpB}));
    // The menu key on the list: no point, no menu.
    ASSERT_TRUE(uitest::ClickListItem(&dlg.m_lstPcs, 0, 1));
    ASSERT_TRUE(uitest::PressKey(&d, VK_APPS, CCommonPassword::kList));
    uitest::Pump();
    EXPECT_TRUE(uitest::PoppedMenus().empty());

    uitest::PickMenuItem(corvane::res::ID_REMOVE_FROM_LIST);
    ASSERT_TRUE(uitest::RightClickListItem(&dlg.m_lstPcs, 1, 1));
    uitest::Pump();
    ASSERT_EQ(uitest::PoppedMenus().size(), 1u);
    EXPECT_NE(uitest::PoppedMenus()[0].Find(corvane::res::ID_REMOVE_FROM_LIST), -1);
    EXPECT_EQ(Ips(), (std::vector<std::string>{kIpA}));
    ASSERT_TRUE(uitest::TypeText(&d, CCommonPassword::kPassword, "adm!n2"));
    ASSERT_TRUE(uitest::Click(&d, IDOK));
  });
  EXPECT_TRUE(hub.root.exists(PushHub::settingsFile(kKeyA)));
  EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyB)));
}

}  // namespace
