/*
 * Shows plain message boxes with Qt or, when messages are scripted, lets the script answer without
 * a window. Scripted calls go through AsMessageBox, which takes focus away before the answer and
 * gives it back after. Otherwise MessageBoxA builds a QMessageBox on the GUI thread from the
 * type's button and icon bits and maps the pressed button back to an ID code.
 */
#include "ui/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/msgscript.h"
#include "ui/app.h"
#include "ui/qtbridge.h"

namespace {
// Gives the script a code for the button set in the low four bits; MB_RETRYCANCEL and any other
// set give 1, as MB_OK does.
int ScriptButtons(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return 2;
    case MB_YESNOCANCEL: return 3;
    case MB_YESNO: return 4;
    default: return 1;
  }
}
}  // namespace

namespace corvane::ui {
int AsMessageBox(const std::function<int()>& ask) {
  if (!corvane::MessagesScripted() || !QCoreApplication::instance()) return ask();
  // The QPointer turns null if the focused widget is deleted while the script answers, so focus is
  // not given back to a dead widget.
  QPointer<QWidget> had = OnGui([] {
    QPointer<QWidget> f = QApplication::focusWidget();
    if (f) f->clearFocus();
    return f;
  });
  const int answer = ask();
  OnGui([&] {
    // Gives focus back only if nothing else took it in the meantime.
    if (had && had->isVisible() && had->isEnabled() && !QApplication::focusWidget()) had->setFocus(Qt::ActiveWindowFocusReason);
  });
  return answer;
}
}  // namespace corvane::ui

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (corvane::MessagesScripted()) {
    return corvane::ui::AsMessageBox([&] {
      int answer = 0;
      corvane::ScriptedMessage("PLAIN", 0, ScriptButtons(type), text ? text : "", &answer);
      return answer;
    });
  }
  corvane::ui::EnsureApplication();
  return corvane::ui::OnGui([&]() -> int {
    QMessageBox box;
    box.setText(corvane::ui::Q(text));
    box.setWindowTitle(corvane::ui::Q(caption ? caption : "Error"));
    // Example: MB_YESNO | MB_ICONQUESTION (0x24) gives icon 0x20, a Question icon and Yes/No
    // buttons; unknown icon bits give no icon.
    UINT icon = type & 0xF0;
    box.setIcon(icon == MB_ICONERROR ? QMessageBox::Critical
                : icon == MB_ICONQUESTION ? QMessageBox::Question
                : icon == MB_ICONWARNING ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    switch (type & 0xF) {
      case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
      case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
      default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Parents the box to the owner's top-level window, so it is modal to it.
    if (CWnd* w = CWnd::FromHandle(owner); w && w->GetQWidget()) box.setParent(w->GetQWidget()->window(), Qt::Dialog);
    switch (box.exec()) {
      case QMessageBox::Cancel: return IDCANCEL;
      case QMessageBox::Yes: return IDYES;
      case QMessageBox::No: return IDNO;
      case QMessageBox::Retry: return IDRETRY;
      // Ok and any unlisted result come back as IDOK.
      default: return IDOK;
    }
  });
}

// The help id is ignored; with no app name the caption is empty rather than "Error".
int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  return MessageBoxA(app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr, text,
                     app && app->m_pszAppName ? app->m_pszAppName : "", type);
}
