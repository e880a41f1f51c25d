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

// ---------------------------------------------------------------- message maps

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, kSigEnd}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != kSigEnd; ++e) {
      if (e->nMessage != message) continue;
      if (message == WM_COMMAND || message == WM_NOTIFY) {
        if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
      } else {
        return e;
      }
    }
    if (map->pfnGetBaseMap == nullptr) break;
  }
  return nullptr;
}

BOOL CCmdTarget::DispatchCommand(UINT code, UINT id) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, code, id);
  if (!e) return FALSE;
  if (e->nSig == kSigVoid) e->pfnVoid(this);
  else if (e->nSig == kSigRange) e->pfnRange(this, id);
  return TRUE;
}

BOOL CCmdTarget::DispatchNotify(NMHDR* hdr, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const AFX_MSGMAP_ENTRY* e = FindEntry(WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
  if (!e) return FALSE;
  LRESULT dummy = 0;
  LRESULT* r = pResult ? pResult : &dummy;
  if (e->nSig == kSigNotify) e->pfnNotify(this, hdr, r);
  else if (e->nSig == kSigNotifyRange) e->pfnNotifyRange(this, static_cast<UINT>(hdr->idFrom), hdr, r);
  return TRUE;
}

BOOL CCmdTarget::DispatchUserMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0);
  if (!e || e->nSig != kSigMessage) return FALSE;
  LRESULT r = e->pfnMessage(this, wParam, lParam);
  if (pResult) *pResult = r;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- live windows

namespace {
std::mutex g_liveMutex;
std::set<const CWnd*>& Live() {
  static std::set<const CWnd*> live;
  return live;
}
std::mutex g_testMutex;
CRect g_workArea;
CSize g_screenSize;
// Widget whose cursor ::SetCursor changes (the one under the mouse).
QPointer<QWidget> g_cursorTarget;
// Manual caption drag when the platform cannot move the window itself: the
// window follows the mouse from the press that started it to the release.
QPointer<QWidget> g_dragWindow;
QPoint g_dragOffset;
bool g_leftHeld = false;  // between a left press and its release
QPoint g_leftPressAt;     // screen position of that press
}  // namespace

// ---------------------------------------------------------------- text

namespace corvane::ui {
QString Q(const char* text) { return FromAnsi(text ? text : ""); }
QString Q(const std::string& text) { return FromAnsi(text.c_str(), static_cast<int>(text.size())); }
std::string A(const QString& text) { return text.toUtf8().toStdString(); }
}  // namespace corvane::ui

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

// ---------------------------------------------------------------- CWnd

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (!peer_) return;
  WindowPeer* p = peer_;
  if (p->placeholder && p->placeholder.get() != this) {
    // A member bound to a template control goes before its dialog: the
    // dialog's own object takes the control back.
    OnGui([&] { p->Rebind(p->placeholder.get()); });
    return;
  }
  if (p->placeholder.get() == this) {
    p->placeholder.release();  // being destroyed by its owner
    p->owner = nullptr;
    return;
  }
  OnGui([&] {
    p->dying = true;
    p->owner = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_liveMutex);
      Live().erase(this);
    }
    peer_ = nullptr;
    m_hWnd = nullptr;
    UnregisterWindowTitle(this);
    delete p->widget;
  });
}

void CWnd::AttachPeer(WindowPeer* peer) { peer->Rebind(this); }
void CWnd::DetachPeer() {
  if (peer_) peer_->Rebind(nullptr);
}

QWidget* CWnd::GetQWidget() const { return peer_ ? peer_->widget : nullptr; }

CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_liveMutex);
  auto* w = static_cast<const CWnd*>(h);
  return Live().count(w) ? const_cast<CWnd*>(w) : nullptr;
}

BOOL CWnd::IsWindow() const { return peer_ != nullptr && !peer_->dying; }

BOOL CWnd::DestroyWindow() {
  if (!peer_) return FALSE;
  WindowPeer* p = peer_;
  OnGui([&] {
    OnDestroy();
    for (auto& t : p->timers) t.second->stop();
    UnregisterWindowTitle(this);
    p->dying = true;
    if (p->placeholder) {
      p->placeholder.reset();
    }
    {
      std::lock_guard<std::mutex> lock(g_liveMutex);
      Live().erase(this);
    }
    peer_ = nullptr;
    m_hWnd = nullptr;
    p->owner = nullptr;
    p->widget->hide();
    p->widget->deleteLater();
  });
  return TRUE;
}

int CWnd::GetDlgCtrlID() const { return peer_ ? peer_->id : 0; }
void CWnd::SetDlgCtrlID(int id) {
  if (peer_) peer_->id = id;
}

CWnd* CWnd::GetDlgItem(int id) const {
  if (!peer_) return nullptr;
  return OnGui([&]() -> CWnd* {
    for (WindowPeer* c : peer_->children)
      if (c->id == id && !c->dying) return c->owner;
    return nullptr;
  });
}

CWnd* CWnd::GetParent() const { return peer_ ? peer_->Parent() : nullptr; }
CWnd* CWnd::GetTopLevelParent() const {
  WindowPeer* p = peer_;
  while (p && p->parentPeer && !p->widget->isWindow()) p = p->parentPeer;
  return p ? p->owner : nullptr;
}

void CWnd::SetWindowText(LPCSTR text) {
  if (!peer_) return;
  std::string t = text ? text : "";
  OnGui([&] {
    if (peer_->kind == Kind::Dialog || peer_->kind == Kind::Window) {
      peer_->text = t;
      peer_->widget->setWindowTitle(Q(t));
      TitleChanged(this);
    } else {
      SetControlText(peer_, t);
    }
  });
}

void CWnd::GetWindowText(CString& out) const {
  if (!peer_) {
    out.Empty();
    return;
  }
  out = OnGui([&]() -> std::string {
    if (peer_->kind == Kind::Dialog || peer_->kind == Kind::Window) return peer_->text;
    return GetControlText(peer_);
  });
}

int CWnd::GetWindowText(LPSTR buf, int maxCount) const {
  if (!buf || maxCount <= 0) return 0;
  CString s;
  GetWindowText(s);
  int n = std::min(s.GetLength(), maxCount - 1);
  std::memcpy(buf, s.GetString(), n);
  buf[n] = '\0';
  return n;
}

int CWnd::GetWindowTextLength() const {
  CString s;
  GetWindowText(s);
  return s.GetLength();
}

void CWnd::SetDlgItemText(int id, LPCSTR text) {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text);
}
int CWnd::GetDlgItemText(int id, LPSTR buf, int maxCount) const {
  if (CWnd* w = GetDlgItem(id)) return w->GetWindowText(buf, maxCount);
  if (buf && maxCount > 0) buf[0] = '\0';
  return 0;
}
int CWnd::GetDlgItemText(int id, CString& out) const {
  out.Empty();
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(out);
  return out.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  CString s;
  if (isSigned) s.Format("%d", static_cast<int>(value));
  else s.Format("%u", value);
  SetDlgItemText(id, s);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString s;
  GetDlgItemText(id, s);
  s.Trim();
  char* end = nullptr;
  long v = std::strtol(s.GetString(), &end, 10);
  bool ok = !s.IsEmpty() && end && *end == '\0' && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) {
  if (auto* b = static_cast<CButton*>(GetDlgItem(id))) b->SetCheck(check);
}
UINT CWnd::IsDlgButtonChecked(int id) const {
  auto* b = static_cast<CButton*>(GetDlgItem(id));
  return b ? b->GetCheck() : 0;
}

BOOL CWnd::ShowWindow(int cmd) {
  if (!peer_) return FALSE;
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
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER);
}
void CWnd::MoveWindow(LPCRECT rc, BOOL repaint) {
  if (rc) MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!peer_) return FALSE;
  OnGui([&] {
    QWidget* w = peer_->widget;
    if (!(flags & SWP_NOSIZE)) {
      // A top-level window's size includes its frame, as GetWindowRect reports it.
      QSize frame = w->isWindow() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
      w->resize(std::max(cx - frame.width(), 0), std::max(cy - frame.height(), 0));
    }
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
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
  OnGui([&] { *rc = RECT{0, 0, peer_->widget->width(), peer_->widget->height()}; });
}

void CWnd::GetWindowRect(LPRECT rc) const {
  if (!rc) return;
  *rc = RECT{0, 0, 0, 0};
  if (!peer_) return;
  OnGui([&] {
    QWidget* w = peer_->widget;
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
    QWidget* w = peer_->widget->window();
    w->raise();
    w->activateWindow();
  });
  return TRUE;
}
CWnd* CWnd::SetFocus() {
  CWnd* prev = GetFocus();
  if (peer_) OnGui([&] { peer_->widget->setFocus(Qt::OtherFocusReason); });
  return prev;
}
CWnd* CWnd::GetFocus() {
  return OnGui([]() -> CWnd* {
    WindowPeer* p = WindowPeer::Nearest(QApplication::focusWidget());
    return p ? p->owner : nullptr;
  });
}

void CWnd::Invalidate(BOOL erase) {
  if (!peer_) return;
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
    if (peer_->widget->isVisible()) peer_->widget->repaint();
  });
}
BOOL CWnd::RedrawWindow(LPCRECT rc, void*, UINT flags) {
  if (flags & RDW_UPDATENOW) UpdateWindow();
  else InvalidateRect(rc, TRUE);
  return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
  if (!peer_) return 0;
  OnGui([&] {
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
    it->second->deleteLater();
    peer_->timers.erase(it);
    return TRUE;
  });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return OnGui([&]() -> LRESULT {
    LRESULT r = 0;
    if (DispatchUserMessage(message, wParam, lParam, &r)) return r;
    switch (message) {
      case WM_CLOSE: OnClose(); return 0;
      case WM_SETFONT: SetFontHandle(reinterpret_cast<HFONT>(wParam), LOWORD(lParam)); return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(GetFontHandle());
      case WM_SETICON: return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam), wParam == ICON_BIG));
      case WM_SETTEXT: SetWindowText(reinterpret_cast<LPCSTR>(lParam)); return TRUE;
      case BM_SETCHECK: static_cast<CButton*>(this)->SetCheck(static_cast<int>(wParam)); return 0;
      case BM_GETCHECK: return static_cast<CButton*>(this)->GetCheck();
      case BM_CLICK:
        if (peer_ && peer_->Parent()) NotifyCommand(peer_, BN_CLICKED);
        return 0;
      case STM_SETIMAGE: return reinterpret_cast<LRESULT>(static_cast<CStatic*>(this)->SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
      case BM_SETIMAGE: return reinterpret_cast<LRESULT>(static_cast<CButton*>(this)->SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
      case WM_COMMAND: return OnCommand(wParam, lParam);
      case WM_NOTIFY: OnNotify(wParam, lParam, &r); return r;
      case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
      case WM_TIMER: OnTimer(wParam); return 0;
      default: return 0;
    }
  });
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!peer_) return FALSE;
  HWND self = m_hWnd;
  if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
    PostToGuiThread([self] {
      CWnd* w = CWnd::FromHandle(self);
      if (!w || !w->peer_) return;
      QWidget* top = w->peer_->widget->window();
      QWindow* handle = top->windowHandle();
      if (handle && handle->startSystemMove()) return;
      // No system move on this platform: follow the mouse while the button
      // is held. The press may already be over by the time this runs.
      if (!g_leftHeld) return;
      g_dragWindow = top;
      g_dragOffset = g_leftPressAt - top->pos();
    });
    return TRUE;
  }
  PostToGuiThread([self, message, wParam, lParam] {
    if (CWnd* w = CWnd::FromHandle(self)) w->SendMessage(message, wParam, lParam);
  });
  return TRUE;
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  if (!peer_) return nullptr;
  return OnGui([&]() -> HICON {
    HICON prev = peer_->icons[big ? 1 : 0];
    peer_->icons[big ? 1 : 0] = icon;
    if (icon && peer_->widget->isWindow()) peer_->widget->setWindowIcon(QIcon(PixmapOf(icon)));
    return prev;
  });
}
HICON CWnd::GetIcon(BOOL big) const { return peer_ ? peer_->icons[big ? 1 : 0] : nullptr; }

void CWnd::SetFont(CFont* font, BOOL redraw) {
  font_ = font;
  SetFontHandle(font ? static_cast<HFONT>(font->m_hObject) : nullptr, redraw);
}
CFont* CWnd::GetFont() const {
  if (font_) return font_;
  if (peer_ && peer_->font) return CFont::FromHandle(peer_->font);
  for (WindowPeer* p = peer_; p; p = p->parentPeer)
    if (p->templateFont) return p->templateFont.get();
  return nullptr;
}
void CWnd::SetFontHandle(HFONT font, BOOL) {
  if (!peer_) return;
  OnGui([&] {
    peer_->font = font;
    if (font) peer_->widget->setFont(FontOf(font));
  });
}
HFONT CWnd::GetFontHandle() const {
  CFont* f = GetFont();
  return f ? static_cast<HFONT>(f->m_hObject) : nullptr;
}
void CWnd::SetWindowCursor(HCURSOR cursor) {
  if (!peer_) return;
  OnGui([&] {
    peer_->cursor = cursor;
    if (cursor) peer_->widget->setCursor(CursorOf(cursor));
    else peer_->widget->unsetCursor();
  });
}

DWORD CWnd::GetStyle() const {
  if (!peer_) return 0;
  return OnGui([&]() -> DWORD {
    // The window's own flags: a child of a hidden or disabled parent keeps them.
    DWORD s = peer_->style & ~(WS_VISIBLE | WS_DISABLED);
    if (!peer_->widget->isHidden()) s |= WS_VISIBLE;
    if (peer_->widget->testAttribute(Qt::WA_ForceDisabled)) s |= WS_DISABLED;
    return s;
  });
}
DWORD CWnd::GetExStyle() const { return peer_ ? peer_->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!peer_) return FALSE;
  OnGui([&] {
    DWORD before = peer_->style;
    peer_->style = (peer_->style & ~remove) | add;
    QWidget* w = peer_->widget;
    if (w->isWindow() && ((before ^ peer_->style) & (WS_MINIMIZEBOX | WS_SYSMENU))) {
      // Frameless windows keep no system buttons; only the flags are kept.
      bool wasVisible = w->isVisible();
      w->setWindowFlag(Qt::WindowMinimizeButtonHint, (peer_->style & WS_MINIMIZEBOX) != 0);
      w->setWindowFlag(Qt::WindowSystemMenuHint, (peer_->style & WS_SYSMENU) != 0);
      if (wasVisible) w->show();
    }
    if ((add & WS_VISIBLE) && !w->isVisible()) w->show();
    if (remove & WS_VISIBLE) w->hide();
    if (add & WS_DISABLED) w->setEnabled(false);
    if (remove & WS_DISABLED) w->setEnabled(true);
    if (peer_->kind == Kind::List && before != peer_->style) ListStyleChanged(peer_);
    StaticMouseFromStyle(peer_);
  });
  return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  if (!peer_) return FALSE;
  OnGui([&] { peer_->exStyle = (peer_->exStyle & ~remove) | add; });
  return TRUE;
}

void CWnd::SetWindowRgnRoundRect(int w, int h, int e) {
  if (!peer_) return;
  OnGui([&] {
    HRGN r = CreateRoundRectRgn(0, 0, w, h, e, e);
    peer_->widget->setMask(RegionOf(r));
    ::DeleteObject(r);
  });
}

int CWnd::SetWindowRgn(HRGN rgn, BOOL) {
  if (!peer_) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  OnGui([&] {
    if (rgn) peer_->widget->setMask(RegionOf(rgn));
    else peer_->widget->clearMask();
  });
  // The mask is a copy. The region is not deleted here: callers holding it
  // in a CRgn delete it themselves, and a handle freed twice could hit an
  // object made meanwhile at the same address.
  return 1;
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
  if (!peer_) return FALSE;
  OnGui([&] {
    QWidget* w = peer_->widget;
    if (flags & LWA_ALPHA) w->setWindowOpacity(alpha / 255.0);
    if (flags & LWA_COLORKEY) {
      // Colour key: the window is masked to the pixels of another colour.
      // Kept with the widget so that a new size (a stretched skin) is
      // masked again; the old mask must not clip the grab.
      w->setProperty("corvaneColourKey", QVariant::fromValue<uint>(key & 0xFFFFFF));
      w->clearMask();
      QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      w->setProperty("corvaneColourKeySize", w->size());
      QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
      // Runs of one row each, top to bottom and left to right: already the
      // banded form a region is made of, so it is set at once (a union per
      // run costs seconds on a full-screen page).
      std::vector<QRect> runs;
      for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= img.width(); ++x) {
          bool opaque = x < img.width() && (line[x] & 0xFFFFFF) != (k & 0xFFFFFF);
          if (opaque && start < 0) start = x;
          if (!opaque && start >= 0) {
            runs.emplace_back(start, y, x - start, 1);
            start = -1;
          }
        }
      }
      if (!runs.empty()) {
        QRegion keep;
        keep.setRects(runs.data(), static_cast<int>(runs.size()));
        w->setMask(keep);
      }
    }
  });
  return TRUE;
}

BOOL CWnd::TrackMouseEvent(DWORD flags, DWORD hoverMs) {
  if (!peer_) return FALSE;
  OnGui([&] {
    peer_->trackFlags |= flags;
    peer_->hoverMs = hoverMs == HOVER_DEFAULT ? 400 : static_cast<int>(hoverMs);
    if (flags & TME_HOVER) {
      QPointer<WindowPeer> p = peer_;
      QTimer::singleShot(peer_->hoverMs, peer_, [p] {
        if (!p || p->dying || !p->owner || !(p->trackFlags & TME_HOVER)) return;
        if (!p->widget->underMouse() && !p->widget->rect().contains(p->widget->mapFromGlobal(QCursor::pos()))) return;
        p->trackFlags &= ~TME_HOVER;
        QPoint pt = p->widget->mapFromGlobal(QCursor::pos());
        p->owner->OnMouseHover(0, CPoint(pt.x(), pt.y()));
      });
    }
  });
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->peer_) return FALSE;
  return OnGui([&]() -> BOOL {
    for (WindowPeer* c : parent->peer_->children) {
      if (c->id != static_cast<int>(id) || c->dying) continue;
      if (c->owner == this) return TRUE;
      if (peer_) return FALSE;  // already bound to another window
      c->Rebind(this);
      OnPeerAttached();
      PreSubclassWindow();
      return TRUE;
    }
    return FALSE;
  });
}

HWND CWnd::UnsubclassWindow() {
  if (!peer_) return nullptr;
  HWND h = m_hWnd;
  OnGui([&] {
    WindowPeer* p = peer_;
    p->Rebind(p->placeholder.get());
  });
  return h;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::OnPaint() {}
BOOL CWnd::OnEraseBkgnd(CDC* dc) {
  if (!peer_ || !dc) return FALSE;
  HBRUSH br = nullptr;
  if (peer_->kind == Kind::Dialog) br = OnCtlColor(dc, this, CTLCOLOR_DLG);
  else if (peer_->classBrush) br = peer_->classBrush;
  QColor c = br ? BrushColorOf(br) : QColor();
  COLORREF fill = c.isValid() ? FromQColor(c) : GetSysColor(COLOR_BTNFACE);
  dc->FillSolidRect(0, 0, peer_->widget->width(), peer_->widget->height(), fill);
  return TRUE;
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnMouseHover(UINT, CPoint) {}
void CWnd::OnMouseLeave() {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnClose() {
  if (peer_ && peer_->widget->isWindow()) DestroyWindow();
}
void CWnd::OnDestroy() {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSysCommand(UINT id, LPARAM) {
  switch (id & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_RESTORE: ShowWindow(SW_RESTORE); break;
    case SC_MAXIMIZE: ShowWindow(SW_SHOWMAXIMIZED); break;
    case SC_CLOSE: SendMessage(WM_CLOSE); break;
    default: break;
  }
}
void CWnd::OnShowWindow(BOOL, UINT) {}
// Not handled here: a child passes it to its parent, as the default window
// procedure does (an edit has its own menu and keeps it).
void CWnd::OnContextMenu(CWnd* wnd, CPoint pos) {
  if (!peer_ || peer_->dying || peer_->kind == Kind::Edit || peer_->widget->isWindow()) return;
  WindowPeer* parent = peer_->parentPeer;
  if (parent && !parent->dying && parent->owner) parent->owner->OnContextMenu(wnd, pos);
}
int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return DispatchCommand(HIWORD(wParam), LOWORD(wParam)); }
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  return DispatchNotify(reinterpret_cast<NMHDR*>(lParam), pResult);
}

// ---------------------------------------------------------------- notifications

namespace corvane::ui {
void NotifyCommand(WindowPeer* ctrl, UINT code) {
  if (!ctrl || ctrl->dying) return;
  CWnd* parent = ctrl->Parent();
  if (!parent) return;
  parent->OnCommand(MAKEWPARAM(ctrl->id, code), reinterpret_cast<LPARAM>(ctrl->owner ? ctrl->owner->m_hWnd : nullptr));
}

LRESULT NotifyParent(WindowPeer* ctrl, NMHDR* hdr) {
  if (!ctrl || ctrl->dying) return 0;
  CWnd* parent = ctrl->Parent();
  if (!parent) return 0;
  if (!hdr->hwndFrom) hdr->hwndFrom = ctrl->owner ? ctrl->owner->m_hWnd : nullptr;
  LRESULT r = 0;
  parent->OnNotify(hdr->idFrom, reinterpret_cast<LPARAM>(hdr), &r);
  return r;
}
}  // namespace corvane::ui

// ---------------------------------------------------------------- free functions

namespace {
CWnd* Local(HWND h) { return CWnd::FromHandle(h); }
}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (IsRemoteWindow(hwnd)) return RaiseRemoteWindow(hwnd, cmd) ? TRUE : FALSE;
  CWnd* w = Local(hwnd);
  return w ? w->ShowWindow(cmd) : FALSE;
}
BOOL SetForegroundWindow(HWND hwnd) {
  if (IsRemoteWindow(hwnd)) return RaiseRemoteWindow(hwnd, -1) ? TRUE : FALSE;
  CWnd* w = Local(hwnd);
  return w ? w->SetForegroundWindow() : FALSE;
}
BOOL IsWindow(HWND hwnd) {
  if (IsRemoteWindow(hwnd)) return TRUE;
  CWnd* w = Local(hwnd);
  return w && w->IsWindow();
}
BOOL IsWindowVisible(HWND hwnd) {
  CWnd* w = Local(hwnd);
  return w && w->IsWindowVisible();
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWnd* w = Local(hwnd);
  return w ? w->EnableWindow(enable) : FALSE;
}
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = Local(hwnd);
  return w ? w->SendMessage(message, wParam, lParam) : 0;
}
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = Local(hwnd);
  return w ? w->PostMessage(message, wParam, lParam) : FALSE;
}
BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->InvalidateRect(rc, erase);
  return TRUE;
}
BOOL UpdateWindow(HWND hwnd) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->UpdateWindow();
  return TRUE;
}
BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->GetClientRect(rc);
  return TRUE;
}
BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->GetWindowRect(rc);
  return TRUE;
}
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->MoveWindow(x, y, cx, cy, repaint);
  return TRUE;
}
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  CWnd* w = Local(hwnd);
  if (!w) return FALSE;
  w->SetWindowText(text);
  return TRUE;
}
int GetWindowTextA(HWND hwnd, LPSTR buf, int maxCount) {
  CWnd* w = Local(hwnd);
  if (!w) {
    if (buf && maxCount > 0) buf[0] = '\0';
    return 0;
  }
  return w->GetWindowText(buf, maxCount);
}
HWND GetDlgItem(HWND dlg, int id) {
  CWnd* w = Local(dlg);
  CWnd* c = w ? w->GetDlgItem(id) : nullptr;
  return c ? c->m_hWnd : nullptr;
}
LONG GetWindowLongA(HWND hwnd, int index) {
  CWnd* w = Local(hwnd);
  if (!w) return 0;
  return static_cast<LONG>(index == GWL_EXSTYLE ? w->GetExStyle() : index == GWL_STYLE ? w->GetStyle() : 0);
}
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  CWnd* w = Local(hwnd);
  if (!w) return 0;
  LONG prev = GetWindowLongA(hwnd, index);
  if (index == GWL_EXSTYLE) w->ModifyStyleEx(0xFFFFFFFFu, static_cast<DWORD>(value));
  else if (index == GWL_STYLE) w->ModifyStyle(static_cast<DWORD>(prev) & ~static_cast<DWORD>(value), static_cast<DWORD>(value) & ~static_cast<DWORD>(prev));
  return prev;
}
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  CWnd* w = Local(hwnd);
  return w ? w->SetLayeredWindowAttributes(key, alpha, flags) : FALSE;
}
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme) return FALSE;
  CWnd* w = Local(tme->hwndTrack);
  return w ? w->TrackMouseEvent(tme->dwFlags, tme->dwHoverTime) : FALSE;
}
HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR prev = current;
  current = cursor;
  OnGui([&] {
    if (g_cursorTarget) {
      if (cursor) g_cursorTarget->setCursor(CursorOf(cursor));
      else g_cursorTarget->unsetCursor();
    }
  });
  return prev;
}
BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  QPoint p = OnGui([] { return QCursor::pos(); });
  pt->x = p.x();
  pt->y = p.y();
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* pv, UINT) {
  if (action != SPI_GETWORKAREA || !pv) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_testMutex);
    if (!g_workArea.IsRectEmpty()) {
      *static_cast<RECT*>(pv) = g_workArea;
      return TRUE;
    }
  }
  QRect r = OnGui([] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  });
  *static_cast<RECT*>(pv) = FromQRect(r);
  return TRUE;
}

int GetSystemMetrics(int index) {
  {
    std::lock_guard<std::mutex> lock(g_testMutex);
    if (g_screenSize.cx > 0 && (index == SM_CXSCREEN || index == SM_CYSCREEN))
      return index == SM_CXSCREEN ? g_screenSize.cx : g_screenSize.cy;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      QRect r = OnGui([] {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry() : QRect(0, 0, 1024, 768);
      });
      return index == SM_CXSCREEN ? r.width() : r.height();
    }
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL MessageBeep(UINT) { return TRUE; }

namespace corvane::ui {
void SetWorkAreaForTesting(const CRect& rc) {
  std::lock_guard<std::mutex> lock(g_testMutex);
  g_workArea = rc;
}
void SetScreenSizeForTesting(const CSize& sz) {
  std::lock_guard<std::mutex> lock(g_testMutex);
  g_screenSize = sz;
}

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
