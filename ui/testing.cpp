#include "ui/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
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

namespace corvane::ui::test {
namespace {
WindowPeer* Control(CWnd* dlg, int id) {
  CWnd* c = dlg ? dlg->GetDlgItem(id) : nullptr;
  return c ? c->Peer() : nullptr;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  if (type == QEvent::MouseMove) buttons = Qt::NoButton;
  QMouseEvent ev(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

void ClickAt(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, pos, button);
  SendMouse(w, QEvent::MouseButtonRelease, pos, button);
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
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // The press moves the focus first, as a mouse press does.
      if (b->focusPolicy() & Qt::ClickFocus) b->setFocus(Qt::MouseFocusReason);
      b->click();  // emits clicked as a mouse click does
      return true;
    }
    QPoint c = w->rect().center();
    ClickAt(w, c);
    return true;
  });
}

bool SelectComboItem(CWnd* dlg, int id, int index) {
  WindowPeer* p = Control(dlg, id);
  if (!p) return false;
  return OnGui([&]() -> bool {
    auto* cb = qobject_cast<QComboBox*>(p->widget);
    if (!cb || !cb->isEnabled() || index < 0 || index >= cb->count()) return false;
    cb->setCurrentIndex(index);  // no notification: programChange is not set, but currentIndexChanged is not bound
    emit cb->activated(index);
    return true;
  });
}

bool TypeText(CWnd* dlg, int id, const char* text) {
  WindowPeer* p = Control(dlg, id);
  if (!p) return false;
  return OnGui([&]() -> bool {
    if (!p->widget->isEnabled()) return false;
    if (auto* e = qobject_cast<QLineEdit*>(p->widget)) {
      if (e->isReadOnly()) return false;
      if (!e->hasSelectedText()) e->end(false);
      e->insert(Q(text));  // an edit by the user: emits textEdited
      return true;
    }
    if (auto* pe = qobject_cast<QPlainTextEdit*>(p->widget)) {
      if (pe->isReadOnly()) return false;
      pe->insertPlainText(Q(text));
      return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(p->widget); cb && cb->lineEdit()) {
      if (!cb->lineEdit()->hasSelectedText()) cb->lineEdit()->end(false);
      cb->lineEdit()->insert(Q(text));
      return true;
    }
    return false;
  });
}

bool TypeIpAddress(CWnd* dlg, int id, const char* fields) {
  WindowPeer* p = Control(dlg, id);
  if (!p || !fields) return false;
  return OnGui([&]() -> bool {
    if (!p->widget->isEnabled()) return false;
    const QList<QLineEdit*> edits = p->widget->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QStringList parts = QString::fromLatin1(fields).split('.');
    if (edits.size() != 4 || parts.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
      edits[i]->clear();
      edits[i]->insert(parts[i]);  // an edit by the user, as TypeText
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
    target->setFocus(Qt::OtherFocusReason);
    static quint64 ts = 1;
    QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
    ev.setTimestamp(++ts);
    QApplication::sendEvent(target, &ev);
    return true;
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
    ClickAt(v->viewport(), pos);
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
    ClickAt(v->viewport(), pos, button);
    if (dbl) {
      SendMouse(v->viewport(), QEvent::MouseButtonDblClick, pos, button);
      SendMouse(v->viewport(), QEvent::MouseButtonRelease, pos, button);
    }
    return true;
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
    ClickAt(h->viewport(), QPoint(x, h->height() / 2));
    return true;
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
    SendMouse(h->viewport(), QEvent::MouseMove, a, Qt::NoButton);
    SendMouse(h->viewport(), QEvent::MouseButtonPress, a, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(b), QPointF(h->viewport()->mapToGlobal(b)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    SendMouse(h->viewport(), QEvent::MouseButtonRelease, b, Qt::LeftButton);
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
  OnGui([&] {
    QWidget* w = wnd->GetQWidget();
    QEvent enter(QEvent::Enter);
    if (!w->underMouse()) QApplication::sendEvent(w, &enter);
    SendMouse(w, QEvent::MouseMove, QPoint(pt.x, pt.y), Qt::NoButton);
  });
  return true;
}
bool MouseLeave(CWnd* wnd) {
  if (!wnd || !wnd->GetQWidget()) return false;
  OnGui([&] {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(wnd->GetQWidget(), &leave);
  });
  return true;
}
bool MouseDown(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  OnGui([&] { SendMouse(wnd->GetQWidget(), QEvent::MouseButtonPress, QPoint(pt.x, pt.y), Qt::LeftButton); });
  return true;
}
bool MouseUp(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  OnGui([&] { SendMouse(wnd->GetQWidget(), QEvent::MouseButtonRelease, QPoint(pt.x, pt.y), Qt::LeftButton); });
  return true;
}
bool ClickPoint(CWnd* wnd, CPoint pt) {
  if (!wnd || !wnd->GetQWidget()) return false;
  return OnGui([&]() -> bool {
    QWidget* w = wnd->GetQWidget();
    const QPoint at(pt.x, pt.y);
    if (!w->rect().contains(at)) return false;
    QWidget* target = w->childAt(at);
    if (!target) target = w;
    ClickAt(target, target->mapFrom(w, at));
    return true;
  });
}
bool CloseWindow(CWnd* wnd) {
  if (!wnd || !wnd->GetQWidget()) return false;
  OnGui([&] { wnd->GetQWidget()->close(); });
  return true;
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
