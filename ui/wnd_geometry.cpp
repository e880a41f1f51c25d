/*
 * Implements CWnd's visibility, placement, coordinate mapping, focus, repaint and timer members
 * over the Qt widget in peer_->widget. Members needing the widget return FALSE, NULL or a zeroed
 * result when there is no peer, and otherwise run their work through OnGui, which executes it on
 * the GUI thread and waits. Invalidate and InvalidateRect instead post to the GUI thread when
 * called from another thread. Top-level widgets get minimize, maximize, stay-on-top and
 * activation, while child widgets are only shown, raised or lowered. Timers live in peer_->timers
 * by id.
 */
#include "ui/wnd.h"
#include "ui/wnd_internal.h"

// ---------------------------------------------------------------- CWnd: show, place, focus, paint, timers

BOOL CWnd::ShowWindow(int cmd) {
  if (!peer_) return FALSE;
  // Returns the widget's own shown flag before the command, not the effective visibility; minimize
  // and maximize apply only to top-level widgets, children are just shown.
  return OnGui([&]() -> BOOL {
    QWidget* w = peer_->widget;
    BOOL was = !w->isHidden();  // its own flag, whatever its parents
    switch (cmd) {
      case SW_HIDE: w->hide(); break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        if (w->isWindow()) w->showMinimized();
        else w->show();
        break;
      case SW_SHOWMAXIMIZED:
        if (w->isWindow()) w->showMaximized();
        else w->show();
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        if (w->isWindow()) {
          // Both states are cleared first so a restore leaves neither minimized nor maximized.
          w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
          w->showNormal();
        } else {
          w->show();
        }
        break;
      default: w->show(); break;
    }
    // These commands activate a top-level window on Windows; without a
    // window manager nothing else would, and its keys would go elsewhere.
    const bool activates = cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED;
    if (activates && w->isWindow() && w->isVisible() && !IsInputBlocked(w->windowHandle())) w->activateWindow();
    // OnShowWindow fires only on a real change of the own flag, always with status 0.
    if (was != BOOL(!w->isHidden())) OnShowWindow(!w->isHidden(), 0);
    return was;
  });
}

// TRUE only when the window and all its parents are visible; its own flag
// alone is the WS_VISIBLE of GetStyle.
BOOL CWnd::IsWindowVisible() const {
  if (!peer_) return FALSE;
  return OnGui([&]() -> BOOL { return peer_->widget->isVisible(); });
}
BOOL CWnd::IsIconic() const {
  if (!peer_) return FALSE;
  return OnGui([&]() -> BOOL { return peer_->widget->isMinimized(); });
}
BOOL CWnd::EnableWindow(BOOL enable) {
  if (!peer_) return FALSE;
  return OnGui([&]() -> BOOL {
    BOOL wasDisabled = !peer_->widget->isEnabled();
    peer_->widget->setEnabled(enable);
    // The WS_DISABLED bit in peer_->style is kept in step, so GetStyle reports it.
    if (enable) peer_->style &= ~WS_DISABLED;
    else peer_->style |= WS_DISABLED;
    return wasDisabled;
  });
}
BOOL CWnd::IsWindowEnabled() const {
  if (!peer_) return FALSE;
  return OnGui([&]() -> BOOL { return peer_->widget->isEnabled(); });
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint) {
  // repaint is ignored; with SWP_NOZORDER the null insertAfter, equal to HWND_TOP, does not raise
  // the window.
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER);
}
void CWnd::MoveWindow(LPCRECT rc, BOOL repaint) {
  // {10, 20, 110, 70} becomes x 10, y 20, cx 100, cy 50.
  if (rc) MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!peer_) return FALSE;
  OnGui([&] {
    QWidget* w = peer_->widget;
    if (!(flags & SWP_NOSIZE)) {
      // A top-level window's size includes its frame, as GetWindowRect reports it.
      QSize frame = w->isWindow() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
      // With a frame 8 wider and 31 taller than the client, cx 400 and cy 300 give a 392x269
      // widget; too small values clamp at 0.
      w->resize(std::max(cx - frame.width(), 0), std::max(cy - frame.height(), 0));
    }
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
    // Raise and lower affect only child widgets; stay-on-top changes only top-level ones, and only
    // when the flag differs.
    const bool top = insertAfter == HWND_TOP || insertAfter == &wndTop;
    const bool topMost = insertAfter == HWND_TOPMOST || insertAfter == &wndTopMost;
    const bool notTopMost = insertAfter == HWND_NOTOPMOST || insertAfter == &wndNoTopMost;
    if (!(flags & SWP_NOZORDER) && top && !w->isWindow()) w->raise();
    if (!(flags & SWP_NOZORDER) && insertAfter == &wndBottom && !w->isWindow()) w->lower();
    if (!(flags & SWP_NOZORDER) && (topMost || notTopMost) && w->isWindow() &&
        w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topMost) {
      bool shown = w->isVisible();  // changing the flags hides the window
      w->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
      if (shown) w->show();
    }
    // The attribute stays on the widget, so later shows also skip activation.
    if (flags & SWP_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
  });
  return TRUE;
}

void CWnd::GetClientRect(LPRECT rc) const {
  if (!rc) return;
  *rc = RECT{0, 0, 0, 0};
  if (!peer_) return;
  // Client origin is always 0,0; the rect was zeroed above so a missing peer yields an empty rect.
  OnGui([&] { *rc = RECT{0, 0, peer_->widget->width(), peer_->widget->height()}; });
}

void CWnd::GetWindowRect(LPRECT rc) const {
  if (!rc) return;
  *rc = RECT{0, 0, 0, 0};
  if (!peer_) return;
  OnGui([&] {
    QWidget* w = peer_->widget;
    // Top-level: frame geometry including the frame; child: its own area mapped to screen, no
    // frame.
    if (w->isWindow()) {
      QRect g = w->frameGeometry();
      *rc = FromQRect(g);
    } else {
      QPoint tl = w->mapToGlobal(QPoint(0, 0));
      *rc = RECT{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
    }
  });
}

void CWnd::ScreenToClient(LPPOINT pt) const {
  if (!pt || !peer_) return;
  OnGui([&] {
    QPoint p = peer_->widget->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x();
    pt->y = p.y();
  });
}
void CWnd::ScreenToClient(LPRECT rc) const {
  if (!rc) return;
  // Rects convert by their two corners, each through the point overload.
  POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rc = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::ClientToScreen(LPPOINT pt) const {
  if (!pt || !peer_) return;
  OnGui([&] {
    QPoint p = peer_->widget->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x();
    pt->y = p.y();
  });
}
void CWnd::ClientToScreen(LPRECT rc) const {
  if (!rc) return;
  POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *rc = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!peer_) return;
  OnGui([&] {
    QWidget* w = peer_->widget;
    QRect area;
    // A top-level window centres on the frame of rel's top-level window, else on the primary
    // screen's available area; a child centres in its parent. Area 0,0 1000x800 and widget 300x200
    // give 350,300.
    CWnd* rel = alternateOwner ? alternateOwner : GetParent();
    if (w->isWindow()) {
      if (rel && rel->peer_) area = rel->peer_->widget->window()->frameGeometry();
      else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    } else if (w->parentWidget()) {
      area = QRect(QPoint(0, 0), w->parentWidget()->size());
    }
    if (area.isValid()) w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
  });
}

void CWnd::BringWindowToTop() {
  if (!peer_) return;
  OnGui([&] { peer_->widget->raise(); });
}
BOOL CWnd::SetForegroundWindow() {
  if (!peer_) return FALSE;
  OnGui([&] {
    // Acts on the whole top-level window holding this widget.
    QWidget* w = peer_->widget->window();
    w->raise();
    w->activateWindow();
  });
  return TRUE;
}
CWnd* CWnd::SetFocus() {
  // The previous focus is read before moving it.
  CWnd* prev = GetFocus();
  if (peer_) OnGui([&] { peer_->widget->setFocus(Qt::OtherFocusReason); });
  return prev;
}
CWnd* CWnd::GetFocus() {
  return OnGui([]() -> CWnd* {
    // The focus widget's nearest WindowPeer gives the CWnd; NULL when none owns it.
    WindowPeer* p = WindowPeer::Nearest(QApplication::focusWidget());
    return p ? p->owner : nullptr;
  });
}

void CWnd::Invalidate(BOOL erase) {
  if (!peer_) return;
  // The QPointer lets a posted update skip a widget destroyed meanwhile; erase is ignored.
  QPointer<QWidget> w = peer_->widget;
  if (IsGuiThread()) w->update();
  else PostToGuiThread([w] {
    if (w) w->update();
  });
}
void CWnd::InvalidateRect(LPCRECT rc, BOOL erase) {
  if (!peer_) return;
  if (!rc) {
    Invalidate(erase);
    return;
  }
  QPointer<QWidget> w = peer_->widget;
  QRect r = ToQRect(*rc);
  if (IsGuiThread()) w->update(r);
  else PostToGuiThread([w, r] {
    if (w) w->update(r);
  });
}
void CWnd::UpdateWindow() {
  if (!peer_) return;
  OnGui([&] {
    // Paints now, but only a visible widget.
    if (peer_->widget->isVisible()) peer_->widget->repaint();
  });
}
BOOL CWnd::RedrawWindow(LPCRECT rc, void*, UINT flags) {
  // RDW_UPDATENOW paints pending areas and ignores rc; otherwise rc, or the whole window if NULL,
  // is invalidated. rgn is ignored.
  if (flags & RDW_UPDATENOW) UpdateWindow();
  else InvalidateRect(rc, TRUE);
  return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
  if (!peer_) return 0;
  OnGui([&] {
    // Reusing an id restarts the same timer with the new interval; 0 ms becomes 1. Timers are
    // children of the peer and go with it.
    QTimer*& t = peer_->timers[id];
    if (!t) {
      t = new QTimer(peer_);
      QObject::connect(t, &QTimer::timeout, peer_, [this, id] {
        if (peer_ && !peer_->dying) OnTimer(id);
      });
    }
    t->start(static_cast<int>(std::max<UINT>(elapseMs, 1)));
  });
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  if (!peer_) return FALSE;
  return OnGui([&]() -> BOOL {
    auto it = peer_->timers.find(id);
    if (it == peer_->timers.end()) return FALSE;
    it->second->stop();
    // deleteLater defers deletion to the event loop, so OnTimer may call KillTimer for the timer
    // currently firing. An unknown id gives FALSE.
    it->second->deleteLater();
    peer_->timers.erase(it);
    return TRUE;
  });
}
