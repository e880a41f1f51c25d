// Runs the main window headless on a throw-away machine: the set-up runs
// for real, then `inside` looks at the open window before it is cancelled.
#pragma once

#include <functional>

#include "mainwindow/corvanedlg.h"
#include "resources/resources.h"
#include "ui/testing.h"

namespace corvane::test {

// Returns what DoModal returned. `inside` may end the dialog itself.
inline INT_PTR RunMainDialog(CCorvaneDlg& dlg, const std::function<void(CCorvaneDlg&)>& inside) {
  corvane::ui::EnsureApplication();
  corvane::res::InstallResources();
  corvane::ui::test::OnNextModal([&](CWnd*) {
    inside(dlg);
    if (dlg.IsWindow() && dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
  });
  return dlg.DoModal();
}

// Position of a child in its parent's client area.
inline CRect ChildRect(CWnd* parent, int id) {
  CRect rc;
  CWnd* w = parent->GetDlgItem(id);
  if (!w) return rc;
  w->GetWindowRect(&rc);
  parent->ScreenToClient(&rc);
  return rc;
}

}  // namespace corvane::test
