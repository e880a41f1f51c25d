// What the flow tests share: the real main window running modal on a
// throw-away machine with client PCs, and the user's ways into the dialogs
// it opens (buttons, choosers, the row menu, double clicks).
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "services/clientlist.h"
#include "mainwindow/corvanedlg.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "ui/dialog.h"
#include "ui/qtbridge.h"
#include "ui/testing.h"

namespace corvane::test {

class FlowTest : public MainWindowTest {
 protected:
  // The folders an installed product has: settings files, console copies.
  FlowTest() {
    root.writeFile(std::string(kInstallDir) + "QKUPDATE\\CMSET\\.keep", "");
    root.writeFile(std::string(kDataDir) + "\\TQLastSettings\\.keep", "");
  }
  ~FlowTest() override { ui::test::OnNextModal(nullptr); }

  // A client PC as its agent leaves it: a status file with its address,
  // host name and group.
  void Client(const std::string& key, const std::string& ip, const std::string& host,
              const std::string& group = "") {
    std::string text = "[Status]\r\nIP=" + ip + "\r\nHost=" + host + "\r\n";
    if (!group.empty()) text += "GroupName=" + group + "\r\n";
    root.writeFile(std::string(kDataDir) + "\\ClientUPDH\\" + key + ".ini", text);
  }

  // Runs the main window; inside acts on it on a list view (Update), where
  // the rows keep the order of their files.
  void Inside(const std::function<void(CCorvaneDlg&)>& inside) {
    RunMainDialog(dlg, [&](CCorvaneDlg& d) {
      ASSERT_TRUE(ui::test::Click(&d, 1006));
      inside(d);
    });
  }

  int RowOf(const std::string& key) {
    for (int r = 0; r < dlg.m_lstClients.GetItemCount(); ++r)
      if (std::string(dlg.m_lstClients.GetItemText(r, kColKey)) == key) return r;
    return -1;
  }

  // Runs act in the next modal dialog (the one `open` brings up) and checks
  // that it has closed when open returns. FALSE when none came up.
  bool InModal(const std::function<void()>& open, const std::function<void(CDialog&)>& act) {
    bool ran = false;
    ui::test::OnNextModal([&](CWnd* w) {
      ran = true;
      auto* d = static_cast<CDialog*>(w);
      act(*d);
      if (d->IsWindow() && d->IsWindowVisible()) {
        ADD_FAILURE() << "dialog " << d->GetTemplateId() << " still open";
        d->EndDialog(IDCANCEL);
      }
    });
    open();
    ui::test::OnNextModal(nullptr);
    return ran;
  }

  // The row menu of the client list on key's row: a click selects it, the
  // right click shows the menu and command is chosen.
  void RowMenu(const std::string& key, UINT command) {
    const int row = RowOf(key);
    ASSERT_GE(row, 0) << key;
    ASSERT_TRUE(ui::test::ClickListItem(&dlg.m_lstClients, row, 1));
    ui::test::PickMenuItem(command);
    ASSERT_TRUE(ui::test::RightClickListItem(&dlg.m_lstClients, row, 1));
    ui::test::Pump();  // delivers the chosen command
  }

  // Closes a dialog by Escape and says whether it went.
  static bool Escape(CDialog& d) {
    ui::test::PressKey(&d, VK_ESCAPE);
    ui::test::Pump();
    return !(d.IsWindow() && d.IsWindowVisible());
  }

  // Whether control id holds the focus of d's window (tests run without a
  // window manager, so the window itself need not be the active one).
  static bool Focused(CWnd& d, int id) {
    CWnd* c = d.GetDlgItem(id);
    if (!c || !c->Peer() || !d.Peer()) return false;
    return d.Peer()->widget->window()->focusWidget() == c->Peer()->widget;
  }

  template <class Pred>
  static bool PumpUntil(Pred done, int ms = 15000) {
    for (int i = 0; i < ms / 10; ++i) {
      if (done()) return true;
      ui::test::Pump(10);
    }
    return done();
  }

  static std::string Text(CWnd& w, int id = 0) {
    CString s;
    if (id) w.GetDlgItemText(id, s);
    else w.GetWindowText(s);
    return static_cast<const char*>(s);
  }
  static std::vector<std::string> Column(const CListCtrl& list, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.emplace_back(list.GetItemText(r, col));
    return out;
  }
  static int RowWith(const CListCtrl& list, int col, const std::string& text) {
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (std::string(list.GetItemText(r, col)) == text) return r;
    return -1;
  }
  static CListCtrl& List(CWnd& d, int id) { return *static_cast<CListCtrl*>(d.GetDlgItem(id)); }
};

}  // namespace corvane::test
