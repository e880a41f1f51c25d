// The address control (1092) typed into as a user types an address: in the
// client log dialog what Save sends, in the main window's IP filter what
// the filter keeps.
#include <gtest/gtest.h>

#include "services/clientlist.h"
#include "remote/clientlog.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/fake_agent.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Typed text and the address it gives: "." and a third digit move on, a
// field keeps at most 255, only digits enter.
const struct {
  const char* typed;
  const char* address;
} kTyped[] = {
    {"127.0.9.9", "127.0.9.9"},
    {"127.10.200.300", "127.10.200.255"},
    {"127001002003", "127.1.2.3"},
    {"127.x0.5.6", "127.0.5.6"},
};

TEST(AddressTyping, ClientLogSendsTheTypedServerAddress) {
  for (const auto& c : kTyped) {
    FakeAgent agent;
    RemoteHub hub;
    hub.root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    hub.addRow("KEYLOGIPAA01", "127.0.5.1", true);
    hub.dlg.UpdateCheckedCount();
    CClientLog dlg;
    uitest::OnNextModal([&](CWnd*) {
      ASSERT_TRUE(uitest::Click(&dlg, CClientLog::kIpCheck));
      ASSERT_TRUE(uitest::TypeText(&dlg, CClientLog::kIpAddress, c.typed));
      ASSERT_TRUE(uitest::Click(&dlg, IDOK));
      if (dlg.IsWindow() && dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    uitest::OnNextModal(nullptr);
    EXPECT_EQ(hub.script.texts(), std::vector<std::string>{"Settings will apply shortly"}) << c.typed;
    ASSERT_TRUE(agent.waitFor(1, 3000)) << c.typed;
    EXPECT_EQ(agent.texts()[0], std::string("SETIP ") + c.address) << c.typed;
  }
}

class MainIpFilter : public MainWindowTest {
 protected:
  void SetUp() override {
    const std::string data = "C:\\ProgramData\\Halvorn\\ClientUPDH\\";
    root.writeFile(data + "KEYFILTERA01.ini", "[Status]\r\nIP=127.0.9.9\r\nHost=pc-a\r\n");
    root.writeFile(data + "KEYFILTERB02.ini", "[Status]\r\nIP=127.1.2.3\r\nHost=pc-b\r\n");
    root.writeFile(data + "KEYFILTERC03.ini", "[Status]\r\nIP=127.10.200.255\r\nHost=pc-c\r\n");
  }
  static std::vector<std::string> Ips(CListCtrl& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.emplace_back(list.GetItemText(r, kColIp));
    return out;
  }
};

TEST_F(MainIpFilter, TypedAddressFiltersTheList) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    ASSERT_TRUE(uitest::Click(&d, 1006));  // a list view shows the filter box
    ASSERT_TRUE(uitest::Click(&d, 1308));
    for (const auto& c : kTyped) {
      d.m_ipFilter.ClearAddress();
      ASSERT_TRUE(uitest::TypeText(&d, 1092, c.typed)) << c.typed;
      ASSERT_TRUE(uitest::Click(&d, 1154));
      const std::vector<std::string> ips = Ips(d.m_lstClients);
      if (c.address == std::string("127.0.5.6")) EXPECT_TRUE(ips.empty()) << c.typed;
      else EXPECT_EQ(ips, std::vector<std::string>{c.address}) << c.typed;
    }
    EXPECT_EQ(script.texts(), std::vector<std::string>{});
  });
}

}  // namespace
