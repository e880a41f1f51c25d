// What the settings dialog tests share: a hub with client rows, the fake
// agent, running a dialog modally with a script of user actions, and the
// contract check of a Save to two PCs (exact bytes of every file).
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/services/push_hub.h"
#include "tests/support/fake_agent.h"
#include "tests/support/test_clock.h"
#include "ui/qtbridge.h"
#include "ui/testing.h"

namespace corvane::test {

inline constexpr const char* kKeyA = "KEYAAAAAAA01";
inline constexpr const char* kKeyB = "KEYBBBBBBB02";
inline constexpr const char* kIpA = "127.0.11.1";
inline constexpr const char* kIpB = "127.0.11.2";

inline std::string Value(const char* section, const char* key, const std::string& winPath) {
  char buf[1024];
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, winPath.c_str());
  return buf;
}

inline std::string Text(CWnd* dlg, int id) {
  CString s;
  dlg->GetDlgItemText(id, s);
  return static_cast<const char*>(s);
}

// Replaces every "{T}" of text with stamp.
inline std::string WithStamp(std::string text, const std::string& stamp) {
  for (size_t at; (at = text.find("{T}")) != std::string::npos;) text.replace(at, 3, stamp);
  return text;
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  FakeAgent agent;
  PushHub hub;

  // Runs dlg modally after counting the checked rows as the opener does;
  // act runs inside it. A dialog still open afterwards is cancelled; open
  // tells whether it was.
  INT_PTR Run(CDialog& dlg, const std::function<void(CDialog&)>& act, bool* open = nullptr) {
    hub.dlg.UpdateCheckedCount();
    bool ran = false;
    ui::test::OnNextModal([&](CWnd*) {
      ran = true;
      act(dlg);
      const bool stillOpen = dlg.IsWindow() && dlg.IsWindowVisible();
      if (open) *open = stillOpen;
      if (stillOpen) dlg.EndDialog(IDCANCEL);
    });
    INT_PTR result = dlg.DoModal();
    ui::test::OnNextModal(nullptr);
    EXPECT_TRUE(ran);
    return result;
  }

  // Datagrams that reached the agent, after a pause long enough for strays.
  std::vector<AgentDatagram> Datagrams(size_t expected) {
    agent.waitFor(expected, 3000);
    agent.waitFor(expected + 1, 300);
    return agent.datagrams();
  }

  // The two PCs of the contract: A has a settings file with LOCAL 0 and a
  // key of another writer, B has nothing yet; an unchecked row between.
  void AddContractRows() {
    hub.root.writeFile(PushHub::settingsFile(kKeyA), "[data]\r\nLOCAL=0\r\nForeign=keep\r\n");
    hub.root.writeFile(PushHub::lastSettingsFile(kKeyA), "[Other]\r\nForeign=keep\r\n");
    hub.addRow(kKeyA, kIpA);
    hub.addRow("KEYUNCHECKED", "127.0.11.9", false);
    hub.addRow(kKeyB, kIpB);
  }

  // The stamp of the last push (from the stamp file).
  std::string Stamp() { return Value("downloaded-files", kKeyA, PushHub::stampIni()); }

  // Exact bytes of both PCs' files and the stamp file, "{T}" standing for
  // the push's stamp; one "GSUI" per PC, in row order; both rows reset.
  void ExpectContract(const std::string& settingsA, const std::string& settingsB, const std::string& mirrorA,
                      const std::string& mirrorB) {
    const std::string t = Stamp();
    EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyA)), WithStamp(settingsA, t));
    EXPECT_EQ(hub.read(PushHub::settingsFile(kKeyB)), WithStamp(settingsB, t));
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyA)), WithStamp(mirrorA, t));
    EXPECT_EQ(hub.read(PushHub::lastSettingsFile(kKeyB)), WithStamp(mirrorB, t));
    EXPECT_EQ(hub.read(PushHub::stampIni()),
              WithStamp("[downloaded-files]\r\nKEYAAAAAAA01={T}\r\nKEYBBBBBBB02={T}\r\n", t));
    EXPECT_FALSE(hub.root.exists(PushHub::settingsFile("KEYUNCHECKED")));
    auto got = Datagrams(2);
    std::vector<std::string> seen;
    for (const auto& d : got) seen.push_back(d.to + " " + d.bytes);
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(kIpA) + " GSUI", std::string(kIpB) + " GSUI"}));
    CListCtrl& list = hub.dlg.m_lstClients;
    for (int row : {0, 2}) {
      EXPECT_FALSE(list.GetCheck(row)) << row;
      EXPECT_EQ(hub.image(row), 0) << row;
      EXPECT_STREQ(list.GetItemText(row, 22), "0") << row;
    }
    EXPECT_FALSE(list.GetCheck(1));  // the unchecked row stays as it was
    EXPECT_EQ(hub.image(1), 2);
  }

  // Nothing of a push happened: no file, every row checked, no datagram.
  void ExpectNothingPushed() {
    for (const char* key : {kKeyB}) {
      EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(key))) << key;
      EXPECT_FALSE(hub.root.exists(PushHub::lastSettingsFile(key))) << key;
    }
    EXPECT_FALSE(hub.root.exists(PushHub::stampIni()));
    for (int row = 0; row < hub.dlg.m_lstClients.GetItemCount(); ++row)
      EXPECT_TRUE(hub.dlg.m_lstClients.GetCheck(row)) << row;
    EXPECT_TRUE(Datagrams(0).empty());
  }

  // One checked PC whose copy holds copy (nullptr: it has none).
  void OnePcWithCopy(const char* copy) {
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kKeyA, kIpA);
    const std::string file = PushHub::lastSettingsFile(kKeyA);
    if (copy) hub.root.writeFile(file, copy);
    else std::remove(hub.root.hostPath(file).c_str());
  }

  // Save of a fresh Dlg over three checked PCs after act is refused: the
  // message shown once, the focus on focusId (0: none named), the dialog
  // still open, nothing written or sent.
  template <class Dlg>
  void ExpectRefusal(const std::function<void(CDialog&)>& act, const char* message, int focusId) {
    SCOPED_TRACE(message);
    hub.script.clear();
    hub.dlg.m_lstClients.DeleteAllItems();
    hub.addRow(kKeyA, kIpA);
    hub.addRow(kKeyB, kIpB);
    hub.addRow("KEYCCCCCCC03", "127.0.11.3");
    Dlg dlg;
    bool open = false, focused = false;
    Run(dlg,
        [&](CDialog& d) {
          act(d);
          ASSERT_TRUE(ui::test::Click(&d, IDOK));
          focused = focusId == 0 || Focused(d, focusId);
        },
        &open);
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    EXPECT_EQ(hub.script.texts(), (std::vector<std::string>{message}));
    EXPECT_FALSE(hub.root.exists(PushHub::settingsFile(kKeyA)));
    ExpectNothingPushed();
  }

  // Whether id holds the focus of dlg's window (the window itself need not
  // be the active one: tests run without a window manager).
  static bool Focused(CDialog& dlg, int id) {
    CWnd* c = dlg.GetDlgItem(id);
    if (!c || !c->Peer() || !dlg.Peer()) return false;
    QWidget* f = dlg.Peer()->widget->window()->focusWidget();
    while (f && f != c->Peer()->widget) f = f->parentWidget();
    return f != nullptr;
  }
};

}  // namespace corvane::test
