#include "ui/wnd.h"
#include "ui/wnd_internal.h"

// ---------------------------------------------------------------- peer

WindowPeer::WindowPeer(QWidget* w, Kind k, CWnd* o, int i, DWORD st, DWORD ex)
    : QObject(w), widget(w), kind(k), owner(nullptr), id(i), style(st), exStyle(ex) {
  w->setProperty("corvane_peer", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
  w->installEventFilter(this);
  w->setMouseTracking(true);
  if (o) Rebind(o);
}

WindowPeer::~WindowPeer() {
  dying = true;
  if (parentPeer) {
    auto& c = parentPeer->children;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  for (WindowPeer* ch : children) ch->parentPeer = nullptr;
  if (owner && owner->peer_ == this) {
    owner->peer_ = nullptr;
    owner->m_hWnd = nullptr;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    Live().erase(owner);
  }
  if (placeholder && placeholder->peer_ == this) {
    placeholder->peer_ = nullptr;
    placeholder->m_hWnd = nullptr;
  }
  placeholder.reset();
}

WindowPeer* WindowPeer::Of(const QObject* w) {
  if (!w) return nullptr;
  QVariant v = w->property("corvane_peer");
  return v.isValid() ? reinterpret_cast<WindowPeer*>(v.value<quintptr>()) : nullptr;
}

WindowPeer* WindowPeer::Nearest(const QObject* w) {
  for (; w; w = w->parent()) {
    if (WindowPeer* p = Of(w)) return p;
  }
  return nullptr;
}

void WindowPeer::Rebind(CWnd* o) {
  if (owner == o) return;
  if (owner && owner->peer_ == this) {
    owner->peer_ = nullptr;
    owner->m_hWnd = nullptr;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    Live().erase(owner);
  }
  owner = o;
  if (o) {
    o->peer_ = this;
    o->m_hWnd = static_cast<HWND>(o);
    std::lock_guard<std::mutex> lock(g_liveMutex);
    Live().insert(o);
  }
}

namespace {
UINT MouseFlags(QMouseEvent* me) {
  UINT f = 0;
  if (me->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
  if (me->buttons() & Qt::RightButton) f |= MK_RBUTTON;
  if (me->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
  if (me->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// PreTranslateMessage from the window up to its top-level window.
bool WalkPreTranslate(WindowPeer* p, MSG* msg) {
  for (; p && !p->dying; p = p->parentPeer) {
    if (p->owner && p->owner->PreTranslateMessage(msg)) return true;
    if (p->widget->isWindow()) break;
  }
  return false;
}

MSG MakeMsg(WindowPeer* p, UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.hwnd = p && p->owner ? p->owner->m_hWnd : nullptr;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  QPoint g = QCursor::pos();
  m.pt = POINT{g.x(), g.y()};
  return m;
}

// WM_SETCURSOR goes to the parent first, as the default window procedure does.
void SetCursorFor(WindowPeer* p, UINT message) {
  g_cursorTarget = p->widget;
  for (WindowPeer* q = p->parentPeer; q && !q->dying; q = q->parentPeer) {
    if (q->owner && q->owner->OnSetCursor(p->owner, HTCLIENT, message)) return;
    if (q->widget->isWindow()) break;
  }
  if (p->owner && p->owner->OnSetCursor(p->owner, HTCLIENT, message)) return;
  if (p->cursor) p->widget->setCursor(CursorOf(p->cursor));
  else p->widget->unsetCursor();
}
}  // namespace

bool WindowPeer::eventFilter(QObject* obj, QEvent* ev) {
  if (obj != widget) {
    // The viewport of a multi-line edit or a list box paints its text.
    if (ev->type() == QEvent::Paint && !dying && owner && obj->parent() == widget) ApplyCtlColor();
    return false;
  }
  if (dying || !owner) return false;
  CWnd* o = owner;
  switch (ev->type()) {
    case QEvent::Paint:
      return Paint(ev);
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(ev);
      QPoint pt = me->position().toPoint();
      MSG m = MakeMsg(this, WM_MOUSEMOVE, MouseFlags(me), MAKELPARAM(pt.x(), pt.y()));
      if (WalkPreTranslate(this, &m)) return true;
      SetCursorFor(this, WM_MOUSEMOVE);
      o->OnMouseMove(MouseFlags(me), CPoint(pt.x(), pt.y()));
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(ev);
      QPoint pt = me->position().toPoint();
      bool left = me->button() == Qt::LeftButton;
      UINT msgId = ev->type() == QEvent::MouseButtonPress ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                   : ev->type() == QEvent::MouseButtonRelease ? (left ? WM_LBUTTONUP : WM_RBUTTONUP)
                                                              : WM_LBUTTONDBLCLK;
      MSG m = MakeMsg(this, msgId, MouseFlags(me), MAKELPARAM(pt.x(), pt.y()));
      if (WalkPreTranslate(this, &m)) return true;
      CPoint cp(pt.x(), pt.y());
      QPointer<QWidget> guard(widget);
      switch (msgId) {
        case WM_LBUTTONDOWN: o->OnLButtonDown(MouseFlags(me), cp); break;
        case WM_LBUTTONUP: o->OnLButtonUp(MouseFlags(me), cp); break;
        case WM_RBUTTONDOWN: o->OnRButtonDown(MouseFlags(me), cp); break;
        case WM_RBUTTONUP: o->OnRButtonUp(MouseFlags(me), cp); break;
        default: o->OnLButtonDblClk(MouseFlags(me), cp); break;
      }
      if (!guard) return true;
      if (kind == Kind::Static && (style & SS_NOTIFY) && widget->rect().contains(pt)) {
        if (msgId == WM_LBUTTONUP) NotifyCommand(this, STN_CLICKED);
        else if (msgId == WM_LBUTTONDBLCLK) NotifyCommand(this, STN_DBLCLK);
      }
      if (!guard) return true;
      if (msgId == WM_RBUTTONUP) {
        QPoint g = me->globalPosition().toPoint();
        o->OnContextMenu(o, CPoint(g.x(), g.y()));
      }
      return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Edits and combo boxes tell their parent of every focus change (the
      // program's own SetFocus too); the focus has moved already, so
      // GetFocus names the new owner. A menu or a drop-down opening leaves
      // the focus where it is.
      if (static_cast<QFocusEvent*>(ev)->reason() == Qt::PopupFocusReason) return false;
      if (kind == Kind::Edit) NotifyCommand(this, ev->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
      else if (kind == Kind::Combo) NotifyCommand(this, ev->type() == QEvent::FocusIn ? CBN_SETFOCUS : CBN_KILLFOCUS);
      return false;
    case QEvent::ContextMenu:
      // The menu key sent WM_CONTEXTMENU on its own (HandleKeyPress); a
      // mouse click on the button's release.
      return static_cast<QContextMenuEvent*>(ev)->reason() == QContextMenuEvent::Keyboard && kind != Kind::Edit;
    case QEvent::Enter:
      SetCursorFor(this, WM_MOUSEMOVE);
      return false;
    case QEvent::Leave:
      if (trackFlags & TME_LEAVE) {
        trackFlags = 0;
        o->OnMouseLeave();
      }
      trackFlags &= ~TME_HOVER;
      return false;
    case QEvent::Resize: {
      o->OnSize(widget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED, widget->width(), widget->height());
      QVariant key = widget->property("corvaneColourKey");
      if (key.isValid()) {
        // The colour key follows the new size once the window has settled.
        // Only a size not masked yet: grabbing a hidden window delivers its
        // pending resize again, which would re-mask it without end.
        QPointer<WindowPeer> self = this;
        QTimer::singleShot(0, this, [self, key] {
          if (!self || self->dying || !self->owner) return;
          if (self->widget->property("corvaneColourKeySize").toSize() == self->widget->size()) return;
          self->owner->SetLayeredWindowAttributes(key.toUInt(), 0, LWA_COLORKEY);
        });
      }
      return false;
    }
    case QEvent::Close:
      if (widget->isWindow()) {
        ev->ignore();
        o->SendMessage(WM_CLOSE);
        return true;
      }
      return false;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowTitleChange:
      if (widget->isWindow()) TitleChanged(o);
      return false;
    default:
      return false;
  }
}

namespace {
// True when no window manager draws a frame around this top-level window:
// platforms without one, or X11 with none running (the window then has no
// frame margins once shown).
bool Undecorated(const QWidget* w) {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return true;
  if (platform != QLatin1String("xcb")) return false;
  return w->frameGeometry().size() == w->size();
}
}  // namespace

namespace {
// The parent's text colour is for an enabled control: a disabled one draws
// its text greyed whatever the parent says, as on Windows.
void SetEnabledColor(QPalette& pal, QPalette::ColorRole role, const QColor& c) {
  pal.setColor(QPalette::Active, role, c);
  pal.setColor(QPalette::Inactive, role, c);
  pal.setColor(QPalette::Disabled, role, ToQColor(GetSysColor(COLOR_GRAYTEXT)));
}
}  // namespace

bool WindowPeer::ApplyCtlColor() {
  CWnd* parent = Parent();
  if (!parent || !owner) return false;
  UINT type;
  const DWORD buttonType = style & BS_TYPEMASK;
  switch (kind) {
    case Kind::Edit: {
      auto* le = qobject_cast<QLineEdit*>(widget);
      auto* pe = qobject_cast<QPlainTextEdit*>(widget);
      bool readOnly = (le && le->isReadOnly()) || (pe && pe->isReadOnly());
      // Read-only and disabled edits are coloured as statics.
      type = readOnly || !widget->isEnabled() ? CTLCOLOR_STATIC : CTLCOLOR_EDIT;
      break;
    }
    case Kind::ListBox: type = CTLCOLOR_LISTBOX; break;
    case Kind::Button:
      if (buttonType == BS_OWNERDRAW) return false;
      // Check boxes, radio buttons and group boxes are coloured as statics.
      type = buttonType <= BS_DEFPUSHBUTTON ? CTLCOLOR_BTN : CTLCOLOR_STATIC;
      break;
    default: return false;
  }
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter sp(&scratch);
  HBRUSH br;
  COLORREF text;
  {
    CPainterDC dc(&sp);
    br = parent->OnCtlColor(&dc, owner, type);
    text = dc.GetTextColor();
  }
  sp.end();
  if (!ownPalette) ownPalette = widget->palette();
  QPalette pal = *ownPalette;
  bool fill = false;
  if (br) {
    QColor bg = BrushColorOf(br);
    QColor fg = ToQColor(text);
    if (kind == Kind::Button && buttonType <= BS_DEFPUSHBUTTON) {
      // Push buttons are drawn by the theme: the colours are asked for
      // and not used, as with visual styles on Windows.
    } else if (kind == Kind::Button) {
      // A group box takes the text colour; its frame stays see-through.
      fill = bg.isValid() && buttonType != BS_GROUPBOX;
      if (fill) pal.setColor(QPalette::Window, bg);
      SetEnabledColor(pal, QPalette::WindowText, fg);
    } else {
      if (bg.isValid()) pal.setColor(QPalette::Base, bg);
      SetEnabledColor(pal, QPalette::Text, fg);
    }
  }
  if (pal != widget->palette()) widget->setPalette(pal);
  return fill;
}

bool WindowPeer::Paint(QEvent*) {
  CWnd* o = owner;
  if (kind == Kind::Static && o && o->FindEntry(WM_PAINT, 0, 0)) {
    QPainter p(widget);
    PaintScope scope(o, &p);
    o->OnPaint();
    return true;
  }
  if (kind == Kind::Edit || kind == Kind::ListBox ||
      (kind == Kind::Button && (style & BS_TYPEMASK) != BS_OWNERDRAW)) {
    // Check boxes and radio buttons draw no background of their own.
    if (ApplyCtlColor()) {
      QPainter p(widget);
      p.fillRect(widget->rect(), widget->palette().color(QPalette::Window));
    }
    return false;
  }
  if (kind == Kind::Dialog || kind == Kind::Window) {
    QPainter p(widget);
    PaintScope scope(o, &p);
    {
      CPainterDC dc(&p);
      o->OnEraseBkgnd(&dc);
    }
    o->OnPaint();
    if (widget->isWindow() && p.isActive() &&
        ((style & WS_CAPTION) == WS_BORDER || ((style & WS_CAPTION) == WS_CAPTION && Undecorated(widget)))) {
      // A thin border without a caption: no native frame, a 1-px line inside
      // the window rectangle, as the frame colour draws it. A captioned
      // window nobody decorates gets the same line, lest it show as a bare
      // rectangle.
      p.resetTransform();
      p.setClipping(false);
      p.setOpacity(1.0);
      p.setPen(QPen(ToQColor(GetSysColor(COLOR_WINDOWFRAME)), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(widget->rect().adjusted(0, 0, -1, -1));
    }
    return true;
  }
  if (kind == Kind::Button && (style & BS_TYPEMASK) == BS_OWNERDRAW) {
    QPainter p(widget);
    PaintScope scope(o, &p);
    CPainterDC dc(&p);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = id;
    dis.itemAction = ODA_DRAWENTIRE;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (pressed || (button && button->isDown())) dis.itemState |= ODS_SELECTED;
    if (widget->hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!widget->isEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = o->m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, widget->width(), widget->height()};
    o->DrawItem(&dis);
    return true;
  }
  if (kind == Kind::Static && (style & SS_TYPEMASK) != SS_BITMAP && (style & SS_TYPEMASK) != SS_ICON && Parent()) {
    QPainter p(widget);
    CPainterDC dc(&p);
    HBRUSH br = Parent()->OnCtlColor(&dc, o, CTLCOLOR_STATIC);
    if (!br) {
      p.end();
      return false;
    }
    QColor bg = BrushColorOf(br);
    if (bg.isValid() && dc.GetBkMode() != TRANSPARENT) p.fillRect(widget->rect(), bg);
    else if (bg.isValid()) p.fillRect(widget->rect(), bg);
    p.setFont(widget->font());
    p.setPen(ToQColor(dc.GetTextColor()));
    int align = Qt::AlignTop | Qt::TextWordWrap;
    DWORD t = style & SS_TYPEMASK;
    align |= t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (style & SS_CENTERIMAGE) align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    p.drawText(widget->rect(), align, Q(text));
    return true;
  }
  return false;
}

namespace corvane::ui {

// ---------------------------------------------------------------- keys

UINT VirtualKeyOf(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
  }
}

int QtKeyOf(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_APPS: return Qt::Key_Menu;
    default: return 0;
  }
}

bool HandleKeyPress(QWidget* target, int qtKey, Qt::KeyboardModifiers) {
  WindowPeer* p = WindowPeer::Nearest(target);
  if (!p || p->dying) return false;
  // A window that is not ours (a message box parented to one of our dialogs)
  // handles its own keys: Enter there must not also press our default button.
  if (p->widget && p->widget->window() != target->window()) return false;
  UINT vk = VirtualKeyOf(qtKey);
  if (!vk) return false;
  MSG m = MakeMsg(p, WM_KEYDOWN, vk, 1);
  if (WalkPreTranslate(p, &m)) return true;
  if (vk == VK_APPS) {
    // The menu key: WM_CONTEXTMENU without a point, to the focus window
    // (an edit shows its own menu).
    if (p->kind == Kind::Edit || !p->owner) return false;
    p->owner->OnContextMenu(p->owner, CPoint(-1, -1));
    return true;
  }
  if (vk != VK_RETURN && vk != VK_ESCAPE) return false;
  // The dialog that owns the focus handles Enter and Escape.
  WindowPeer* dlg = p;
  while (dlg && dlg->kind != Kind::Dialog) dlg = dlg->parentPeer;
  if (!dlg || !dlg->owner) return false;
  if (vk == VK_RETURN && p->kind == Kind::Edit && (p->style & ES_WANTRETURN) && (p->style & ES_MULTILINE)) return false;
  int id = IDCANCEL;
  WindowPeer* from = nullptr;
  if (vk == VK_RETURN) {
    DWORD bt = p->style & BS_TYPEMASK;
    if (p->kind == Kind::Button && bt <= BS_DEFPUSHBUTTON) {
      id = p->id;  // Enter on a focused push button presses it
      from = p;
    } else {
      id = static_cast<CDialog*>(dlg->owner)->GetDefID();
    }
  }
  // A dialog without such a control still gets IDOK / IDCANCEL.
  if (from) NotifyCommand(from, BN_CLICKED);
  else dlg->owner->OnCommand(MAKEWPARAM(id, BN_CLICKED), 0);
  return true;
}
}  // namespace corvane::ui

// ---------------------------------------------------------------- app-wide filter

namespace {
bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// The top-level window an event for obj reaches.
QWindow* EventWindow(QObject* obj) {
  if (auto* w = qobject_cast<QWidget*>(obj)) return w->window()->windowHandle();
  return qobject_cast<QWindow*>(obj);
}

class KeyAndDragFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // A window disabled by a modal run takes no input from the user; a
    // click on it brings the modal dialog forward instead.
    if (ev->spontaneous() && IsUserInput(ev->type()) && IsInputBlocked(EventWindow(obj))) {
      if (ev->type() == QEvent::MouseButtonPress)
        if (QWidget* modal = BlockingModal(EventWindow(obj))) modal->activateWindow();
      return true;
    }
    switch (ev->type()) {
      case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(ev);
        QWidget* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        // Key events travel up the parents; act once, at the first receiver.
        // Two key strokes may share an address and a millisecond: only a
        // parent of the last receiver sees the same one travelling, and
        // never the window's own focus widget, where a key stroke starts.
        QWidget* start = w->window()->focusWidget() ? w->window()->focusWidget() : w->window();
        if (w != start && ke == last_ && ke->timestamp() == lastTs_ && ke->key() == lastKey_ && lastTarget_ &&
            w->isAncestorOf(lastTarget_))
          return false;
        last_ = ke;
        lastTs_ = ke->timestamp();
        lastKey_ = ke->key();
        lastTarget_ = w;
        return HandleKeyPress(w, ke->key(), ke->modifiers());
      }
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton) {
          g_leftHeld = true;
          g_leftPressAt = me->globalPosition().toPoint();
        }
        return false;
      }
      case QEvent::MouseMove:
        if (g_dragWindow) {
          auto* me = static_cast<QMouseEvent*>(ev);
          // A real move without the button means its release went elsewhere.
          if (ev->spontaneous() && !(me->buttons() & Qt::LeftButton)) g_leftHeld = false;
          if (g_leftHeld) g_dragWindow->move(me->globalPosition().toPoint() - g_dragOffset);
          else g_dragWindow = nullptr;
        }
        return false;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
          g_leftHeld = false;
          g_dragWindow = nullptr;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  const QKeyEvent* last_ = nullptr;
  quint64 lastTs_ = ~0ull;
  int lastKey_ = 0;
  QPointer<QWidget> lastTarget_;
};
}  // namespace

namespace corvane::ui {
void InstallAppFilter();
void InstallAppFilter() {
  static KeyAndDragFilter* filter = nullptr;
  if (!filter && QCoreApplication::instance()) {
    filter = new KeyAndDragFilter;
    QCoreApplication::instance()->installEventFilter(filter);
  }
}
}  // namespace corvane::ui
