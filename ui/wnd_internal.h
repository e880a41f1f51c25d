// What the window files share: the headers they use and the set of live
// windows with the rest of the process-wide window state.
#pragma once

#include "ui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/findwindow.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/qtbridge.h"

using namespace corvane::ui;

// ---------------------------------------------------------------- live windows

// One instance for every window file (inline, not file-local).
namespace corvane::ui::wnd_detail {
inline std::mutex g_liveMutex;
inline std::set<const CWnd*>& Live() {
  static std::set<const CWnd*> live;
  return live;
}
inline std::mutex g_testMutex;
inline CRect g_workArea;
inline CSize g_screenSize;
// Widget whose cursor ::SetCursor changes (the one under the mouse).
inline QPointer<QWidget> g_cursorTarget;
// Manual caption drag when the platform cannot move the window itself: the
// window follows the mouse from the press that started it to the release.
inline QPointer<QWidget> g_dragWindow;
inline QPoint g_dragOffset;
inline bool g_leftHeld = false;  // between a left press and its release
inline QPoint g_leftPressAt;     // screen position of that press
}  // namespace corvane::ui::wnd_detail

using namespace corvane::ui::wnd_detail;
