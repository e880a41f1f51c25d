#include "ui/testing.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QWindow>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <deque>
#include <mutex>
#include <optional>

#include "ui/app.h"
#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/qtbridge.h"

namespace corvane::ui {
std::function<void(CWnd*)>& NextModalHook();
std::function<UINT(const PoppedMenu&)>& NextMenuHook();
std::mutex& PoppedMenuMutex();
std::vector<PoppedMenu>& PoppedMenus();
std::mutex& ChooserMutex();
std::deque<std::optional<std::string>>& ChooserAnswers();
std::vector<ChooserShown>& ShownChoosers();
}

// The window system's way in, as QTest uses it: an event enters at a
// top-level window and Qt applies modality, routing and focus to it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace corvane::ui::test {
namespace {
WindowPeer* Control(CWnd* dlg, int id) {
  CWnd* c = dlg ? dlg->GetDlgItem(id) : nullptr;
  return c ? c->Peer() : nullptr;
}

// Simulated clock of the input: a click's events are close together, and
// separate clicks far apart, so that only a double click is one.
int g_inputTime = 0;
Qt::MouseButtons g_buttons;
QPointer<QWindow> g_mouseWindow;  // the window the mouse is in

// The shown top-level window of w; null when a user could not reach it.
QWindow* TopWindow(QWidget* w) {
  if (!w || !w->isVisible()) return nullptr;
  return w->window()->windowHandle();
}

// A click on a window the user is not in activates it first, as the
// window manager does; a window disabled by a modal run stays as it is.
void Activate(QWindow* win) {
  if (QGuiApplication::focusWindow() == win || IsInputBlocked(win)) return;
  win->requestActivate();
  for (int i = 0; i < 50 && QGuiApplication::focusWindow() != win; ++i) ProcessPendingEvents(1);
}

// One mouse event at pos of w (w's coordinates), entering at w's window.
bool SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
  QWindow* win = TopWindow(w);
  if (!win) return false;
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, pos);
  if (type == QEvent::MouseButtonPress) {
    Activate(win);
    g_buttons |= button;
  } else if (type == QEvent::MouseButtonRelease) {
    g_buttons &= ~Qt::MouseButtons(button);
  }
  g_inputTime += 1;
  QPointer<QWindow> guard(win);
  if (g_mouseWindow != win) {
    // The mouse comes into this window: the window system says so first.
    if (g_mouseWindow) {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(g_mouseWindow, &leave);
    }
    g_mouseWindow = win;
    const QPointF local(at);
    QEnterEvent enter(local, local, win->mapToGlobal(local));
    QCoreApplication::sendEvent(win, &enter);
    if (!guard) return true;
  }
  qt_handleMouseEvent(win, QPointF(at), win->mapToGlobal(QPointF(at)), g_buttons,
                      type == QEvent::MouseMove ? Qt::NoButton : button, type, Qt::NoModifier, g_inputTime);
  return true;
}

bool ClickAt(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  QPointer<QWidget> guard(w);
  if (!SendMouse(w, QEvent::MouseButtonPress, pos, button)) return false;
  // The window may have gone with the press: the release still comes.
  if (guard) SendMouse(w, QEvent::MouseButtonRelease, pos, button);
  else g_buttons &= ~Qt::MouseButtons(button);
  g_inputTime += 1000;
  return true;
}

bool DoubleClickAt(QWidget* w, QPoint pos, Qt::MouseButton button) {
  QPointer<QWidget> guard(w);
  if (!SendMouse(w, QEvent::MouseButtonPress, pos, button)) return false;
  if (guard) SendMouse(w, QEvent::MouseButtonRelease, pos, button);
  // Qt makes the second press a double click.
  if (guard) SendMouse(w, QEvent::MouseButtonPress, pos, button);
  if (guard) SendMouse(w, QEvent::MouseButtonRelease, pos, button);
  g_buttons &= ~Qt::MouseButtons(button);
  g_inputTime += 1000;
  return true;
}

// One key stroke into the window of w, to whatever has its focus there.
bool SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QWindow* win = TopWindow(w);
  if (!win) return false;
  QPointer<QWindow> guard(win);
  qt_handleKeyEvent(win, QEvent::KeyPress, key, mods, text, false, 1);
  if (guard) qt_handleKeyEvent(win, QEvent::KeyRelease, key, mods, text, false, 1);
  return true;
}

// Where a user aims at a control: a check box or radio button by its box
// (Qt takes clicks only on the box and label), anything else by its middle.
QPoint AimPoint(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    QStyle::SubElement box = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxIndicator
                             : qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonIndicator
                                                               : QStyle::SE_PushButtonContents;
    if (box != QStyle::SE_PushButtonContents) {
      QRect r = b->style()->subElementRect(box, &opt, b);
      if (r.isValid()) return r.center();
    }
  }
  return w->rect().center();
}

// Where a user can click w: the preferred point when nothing covers it
// there, else the first point of w that shows (a control partly under
// another is clicked where it shows). False when all of w is covered.
bool Reachable(QWidget* w, QPoint preferred, QPoint* out) {
  QWidget* top = w->window();
  auto shows = [&](QPoint p) {
    if (!w->rect().contains(p)) return false;
    QWidget* at = top->childAt(w->mapTo(top, p));
    return at == w || (at && w->isAncestorOf(at));
  };
  if (shows(preferred)) {
    *out = preferred;
    return true;
  }
  for (int iy = 1; iy < 4; ++iy)
    for (int ix = 1; ix < 8; ++ix) {
      const QPoint p(w->width() * ix / 8, w->height() * iy / 4);
      if (shows(p)) {
        *out = p;
        return true;
      }
    }
  return false;
}

// Gives the control the focus as the user's click into it would, keeping
// an edit's selection.
void FocusControl(QWidget* w) {
  if (QWindow* win = TopWindow(w)) Activate(win);
  if (!w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
}

QTableView* ViewOf(CListCtrl* list) {
  WindowPeer* p = list ? list->Peer() : nullptr;
  return p ? qobject_cast<QTableView*>(p->widget) : nullptr;
}

QRect CellRect(QTableView* v, int row, int col) {
  Pump(0);  // the rows must have reached the view
  QModelIndex i = v->model()->index(row, col);
  if (!i.isValid()) return QRect();
  v->scrollTo(i);
  return v->visualRect(i);
}
}  // namespace

bool Click(CWnd* dlg, int id) {
  WindowPeer* p = Control(dlg, id);
  if (!p) return false;
  return OnGui([&]() -> bool {
    QWidget* w = p->widget;
    if (!w->isVisibleTo(w->window()) || !w->isEnabled()) return false;
    QPoint at;
    return Reachable(w, AimPoint(w), &at) && ClickAt(w, at);
  });
}

bool SelectComboItem(CWnd* dlg, int id, int index) {
  WindowPeer* p = Control(dlg, id);
  if (!p) return false;
  return OnGui([&]() -> bool {
    auto* cb = qobject_cast<QComboBox*>(p->widget);
    if (!cb || !cb->isEnabled() || index < 0 || index >= cb->count() || !TopWindow(cb)) return false;
    // A click on the arrow drops the list down; the keys then pick the
    // item and Enter takes it, as a user does.
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    QRect arrow = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, cb);
    if (!arrow.isValid()) arrow = QRect(cb->width() - 8, 0, 8, cb->height());
    QPoint at;
    if (!Reachable(cb, arrow.center(), &at) || !ClickAt(cb, at)) return false;
    QAbstractItemView* v = cb->view();
    if (!v || !v->isVisible()) return false;
    SendKey(v, Qt::Key_Home);
    for (int i = 0; i < index; ++i) SendKey(v, Qt::Key_Down);
    SendKey(v, Qt::Key_Return);
    // The drop-down's window is gone: the dialog is active again once the
    // window system has said so.
    ProcessPendingEvents(0);
    if (QWindow* win = TopWindow(cb)) Activate(win);
    return true;
  });
}

namespace {
// Types text key by key into the focused control of w's window; a line
// break ("\r\n" or "\n") is one Enter.
void TypeKeys(QWidget* w, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\b') {
      SendKey(w, Qt::Key_Backspace);
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      SendKey(w, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // A character beyond 16 bits (an emoji) is one key stroke, not two halves.
      SendKey(w, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 2));
      ++i;
      continue;
    }
    int key = c.toUpper().unicode();
    if (key >= 0x80 || !c.isPrint()) key = Qt::Key_unknown;
    SendKey(w, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
  }
}

// The widget that takes typing for an edit-like control; null when none.
QWidget* TypingTarget(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly() ? nullptr : e;
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return pe->isReadOnly() ? nullptr : pe;
  if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit()) return cb->lineEdit();
  // An address control: typing starts in its first field.
  const QList<QLineEdit*> fields = w->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
  if (WindowPeer* p = WindowPeer::Of(w); p && p->kind == Kind::IpAddress && !fields.isEmpty()) return fields[0];
  return nullptr;
}
}  // namespace

bool TypeText(CWnd* dlg, int id, const char* text) {
  WindowPeer* p = Control(dlg, id);
  if (!p) return false;
  return OnGui([&]() -> bool {
    QWidget* target = TypingTarget(p->widget);
    if (!target || !p->widget->isEnabled() || !TopWindow(target)) return false;
    FocusControl(target);
    if (!target->hasFocus()) return false;
    bool selected = false;
    if (auto* e = qobject_cast<QLineEdit*>(target)) selected = e->hasSelectedText();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(target)) selected = pe->textCursor().hasSelection();
    if (!selected) SendKey(target, Qt::Key_End, qobject_cast<QPlainTextEdit*>(target) ? Qt::ControlModifier : Qt::NoModifier);
    TypeKeys(target, Q(text ? text : ""));
    return true;
  });
}

bool TypeIpAddress(CWnd* dlg, int id, const char* fields) {
  WindowPeer* p = Control(dlg, id);
  if (!p || !fields) return false;
  return OnGui([&]() -> bool {
    if (!p->widget->isEnabled() || !TopWindow(p->widget)) return false;
    const QList<QLineEdit*> edits = p->widget->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    if (edits.size() != 4) return false;
    const QStringList parts = QString::fromLatin1(fields).split('.');
    if (parts.size() != 4) return false;
    // Each field clicked, emptied and typed into, as a user fills one field
    // after the other.
    for (int i = 0; i < 4; ++i) {
      FocusControl(edits[i]);
      if (!edits[i]->hasFocus()) return false;
      SendKey(edits[i], Qt::Key_End);
      for (int n = edits[i]->text().size(); n > 0; --n) SendKey(edits[i], Qt::Key_Backspace);
      TypeKeys(edits[i], parts[i]);
    }
    return true;
  });
}

bool PressKey(CWnd* dlg, UINT vk, int focusId) {
  if (!dlg || !dlg->Peer()) return false;
  QWidget* target = dlg->Peer()->widget;
  if (focusId) {
    WindowPeer* p = Control(dlg, focusId);
    if (!p) return false;
    target = p->widget;
  }
  int key = QtKeyOf(vk);
  if (!key) return false;
  return OnGui([&]() -> bool {
    QWindow* win = TopWindow(target);
    if (!win) return false;
    if (focusId) FocusControl(target);
    else Activate(win);
    return SendKey(target, key);
  });
}

bool ClickListCheckbox(CListCtrl* list, int row) {
  QTableView* v = ViewOf(list);
  if (!v) return false;
  return OnGui([&]() -> bool {
    QRect r = CellRect(v, row, 0);
    if (r.isEmpty()) return false;
    QModelIndex i = v->model()->index(row, 0);
    if (!(v->model()->flags(i) & Qt::ItemIsUserCheckable)) return false;
    // The box sits at the left of the first cell, as the style draws it.
    QPoint pos(r.left() + 8, r.center().y());
    QStyleOptionViewItem opt;
    opt.rect = r;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    QRect box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
    if (box.isValid()) pos = box.center();
    bool before = v->model()->data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
    if (!ClickAt(v->viewport(), pos)) return false;
    bool after = v->model()->data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
    return before != after;
  });
}

namespace {
bool ListMouse(CListCtrl* list, int row, int col, Qt::MouseButton button, bool dbl) {
  QTableView* v = ViewOf(list);
  if (!v) return false;
  return OnGui([&]() -> bool {
    QRect r = CellRect(v, row, col);
    if (r.isEmpty()) return false;
    // Away from the check box of the first column.
    QPoint pos(std::min(r.right() - 2, r.left() + r.width() * 3 / 4), r.center().y());
    return dbl ? DoubleClickAt(v->viewport(), pos, button) : ClickAt(v->viewport(), pos, button);
  });
}
}  // namespace

bool ClickListItem(CListCtrl* list, int row, int col) { return ListMouse(list, row, col, Qt::LeftButton, false); }
bool DoubleClickListItem(CListCtrl* list, int row, int col) { return ListMouse(list, row, col, Qt::LeftButton, true); }
bool RightClickListItem(CListCtrl* list, int row, int col) { return ListMouse(list, row, col, Qt::RightButton, false); }

bool ClickListHeader(CListCtrl* list, int col) {
  QTableView* v = ViewOf(list);
  if (!v) return false;
  return OnGui([&]() -> bool {
    Pump(0);
    QHeaderView* h = v->horizontalHeader();
    if (col < 0 || col >= h->count() || h->isSectionHidden(col)) return false;
    int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
    if (x < 0 || x >= h->viewport()->width()) {
      // Out of sight: the user scrolls the list sideways to it first.
      if (v->model()->rowCount() > 0) v->scrollTo(v->model()->index(std::max(v->rowAt(0), 0), col));
      else h->setOffsetToSectionPosition(h->visualIndex(col));
      x = h->sectionViewportPosition(col) + std::min(h->sectionSize(col), h->viewport()->width()) / 2;
    }
    return ClickAt(h->viewport(), QPoint(x, h->height() / 2));
  });
}

bool DragListHeaderDivider(CListCtrl* list, int col, int dx) {
  QTableView* v = ViewOf(list);
  if (!v) return false;
  return OnGui([&]() -> bool {
    Pump(0);
    QHeaderView* h = v->horizontalHeader();
    if (col < 0 || col >= h->count()) return false;
    int before = h->sectionSize(col);
    int edge = h->sectionViewportPosition(col) + h->sectionSize(col) - 1;
    QPoint a(edge, h->height() / 2), b(edge + dx, h->height() / 2);
    if (!SendMouse(h->viewport(), QEvent::MouseMove, a, Qt::NoButton)) return false;
    SendMouse(h->viewport(), QEvent::MouseButtonPress, a, Qt::LeftButton);
    SendMouse(h->viewport(), QEvent::MouseMove, b, Qt::NoButton);
    SendMouse(h->viewport(), QEvent::MouseButtonRelease, b, Qt::LeftButton);
    g_inputTime += 1000;
    return h->sectionSize(col) != before;
  });
}

bool Scroll(CScrollBar* bar, UINT code, int pos) {
  WindowPeer* p = bar ? bar->Peer() : nullptr;
  auto* sb = p ? qobject_cast<QScrollBar*>(p->widget) : nullptr;
  if (!sb) return false;
  return OnGui([&]() -> bool {
    if (!sb->isEnabled()) return false;
    switch (code) {
      case SB_LINEUP: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
      case SB_LINEDOWN: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
      case SB_PAGEUP: sb->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
      case SB_PAGEDOWN: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
      case SB_TOP: sb->triggerAction(QAbstractSlider::SliderToMinimum); return true;
      case SB_BOTTOM: sb->triggerAction(QAbstractSlider::SliderToMaximum); return true;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        sb->setSliderDown(true);
        sb->setSliderPosition(pos);
        if (code == SB_THUMBPOSITION) sb->setSliderDown(false);
        return true;
      default: return false;
    }
  });
}

bool MouseMove(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&] { return SendMouse(wnd->GetQWidget(), QEvent::MouseMove, QPoint(pt.x, pt.y), Qt::NoButton); });
}
bool MouseLeave(CWnd* wnd) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&]() -> bool {
    QWidget* w = wnd->GetQWidget();
    if (!TopWindow(w)) return false;
    // The mouse goes to a place of the window outside w; when w fills its
    // window, out of the window (no way in for that: Qt's own leave).
    const QRect mine(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    const QRect all = w->window()->rect();
    for (QPoint p : {all.topLeft(), all.bottomRight(), all.topRight(), all.bottomLeft()}) {
      if (!mine.contains(p)) return SendMouse(w->window(), QEvent::MouseMove, p, Qt::NoButton);
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    return true;
  });
}
bool MouseDown(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&] { return SendMouse(wnd->GetQWidget(), QEvent::MouseButtonPress, QPoint(pt.x, pt.y), Qt::LeftButton); });
}
bool MouseUp(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&] {
    bool ok = SendMouse(wnd->GetQWidget(), QEvent::MouseButtonRelease, QPoint(pt.x, pt.y), Qt::LeftButton);
    g_inputTime += 1000;
    return ok;
  });
}
namespace {
bool ClickPointWith(CWnd* wnd, CPoint pt, Qt::MouseButton button) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&]() -> bool {
    QWidget* w = wnd->GetQWidget();
    if (!w->rect().contains(QPoint(pt.x, pt.y))) return false;
    return ClickAt(w, QPoint(pt.x, pt.y), button);
  });
}
}  // namespace
bool ClickPoint(CWnd* wnd, CPoint pt) { return ClickPointWith(wnd, pt, Qt::LeftButton); }
bool RightClickPoint(CWnd* wnd, CPoint pt) { return ClickPointWith(wnd, pt, Qt::RightButton); }
bool CloseWindow(CWnd* wnd) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&]() -> bool {
    QWindow* win = TopWindow(wnd->GetQWidget());
    // A window disabled by a modal run takes no click on its close box.
    if (!win || IsInputBlocked(win) || !wnd->GetQWidget()->window()->isEnabled()) return false;
    wnd->GetQWidget()->window()->close();
    return true;
  });
}

COLORREF GrabPixel(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return CLR_INVALID;
  return OnGui([&]() -> COLORREF {
    QImage img = wnd->GetQWidget()->grab().toImage();
    if (!img.rect().contains(pt.x, pt.y)) return CLR_INVALID;
    return FromQColor(img.pixelColor(pt.x, pt.y));
  });
}

void Pump(int ms) { ProcessPendingEvents(ms); }

void OnNextModal(std::function<void(CWnd*)> fn) {
  EnsureApplication();
  NextModalHook() = std::move(fn);
}

void OnNextMenu(std::function<UINT(const PoppedMenu&)> fn) {
  EnsureApplication();
  OnGui([&] { NextMenuHook() = std::move(fn); });
}
void PickMenuItem(UINT commandId) {
  OnNextMenu([commandId](const PoppedMenu&) { return commandId; });
}
std::vector<PoppedMenu> PoppedMenus() {
  std::lock_guard<std::mutex> lock(PoppedMenuMutex());
  return corvane::ui::PoppedMenus();
}
void ClearPoppedMenus() {
  std::lock_guard<std::mutex> lock(PoppedMenuMutex());
  corvane::ui::PoppedMenus().clear();
}

void QueueChooserAnswer(const char* winPath) {
  std::lock_guard<std::mutex> lock(ChooserMutex());
  ChooserAnswers().push_back(winPath ? std::optional<std::string>(winPath) : std::nullopt);
}
std::vector<ChooserShown> ShownChoosers() {
  std::lock_guard<std::mutex> lock(ChooserMutex());
  return corvane::ui::ShownChoosers();
}
void ClearChoosers() {
  std::lock_guard<std::mutex> lock(ChooserMutex());
  corvane::ui::ShownChoosers().clear();
  ChooserAnswers().clear();
}
}  // namespace corvane::ui::test
