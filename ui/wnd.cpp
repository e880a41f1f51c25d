/*
 * Implements message-map lookup and dispatch, ANSI/UTF-8 text helpers and the CWnd methods that
 * carry Win32-style calls over to a Qt widget held by a WindowPeer. Methods touching the widget
 * wrap their work in OnGui, and most return at once with zero, null or FALSE when the object has
 * no peer. The peer records which CWnd owns it, and Rebind moves that binding, which is how a
 * subclassing member object takes a template control and hands it back to the placeholder object.
 * A live set guarded by g_liveMutex lets FromHandle and posted messages detect windows destroyed
 * in the meantime.
 */
#include "ui/wnd.h"
#include "ui/wnd_internal.h"

// ---------------------------------------------------------------- message maps

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The base map holds only the terminator and has no base, so a lookup climbing from derived maps
  // ends here.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, kSigEnd}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  // Walks from the most derived map toward its bases and returns the first match, so a derived
  // entry hides a base entry for the same message, code and id.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != kSigEnd; ++e) {
      if (e->nMessage != message) continue;
      // Command and notify entries match on notification code and an inclusive id range, e.g. an
      // entry for ids 100..110 takes id 105; any other message matches on its number alone.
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
  // Zeroed first so the caller sees 0 when no handler matches; a null pResult is replaced by a
  // local so a handler always gets a writable slot.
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
  // Code and id only matter for WM_COMMAND and WM_NOTIFY, so the first entry for the message is
  // taken; an entry of any other signature counts as unhandled.
  const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0);
  if (!e || e->nSig != kSigMessage) return FALSE;
  LRESULT r = e->pfnMessage(this, wParam, lParam);
  if (pResult) *pResult = r;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- text

namespace corvane::ui {
// A null pointer becomes an empty string; the std::string overload passes the length explicitly.
QString Q(const char* text) { return FromAnsi(text ? text : ""); }
QString Q(const std::string& text) { return FromAnsi(text.c_str(), static_cast<int>(text.size())); }
// The result is UTF-8, whatever encoding Q read its input as.
std::string A(const QString& text) { return text.toUtf8().toStdString(); }
}  // namespace corvane::ui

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
  // release() keeps the unique_ptr from deleting this object a second time while it is already
  // being destroyed.
  if (p->placeholder.get() == this) {
    p->placeholder.release();  // being destroyed by its owner
    p->owner = nullptr;
    return;
  }
  // Removing the window from Live() under the lock before clearing the handle makes later
  // FromHandle calls and queued posts for it find nothing.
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
    // The widget is deleted at once here, unlike the deferred delete in DestroyWindow.
    delete p->widget;
  });
}

void CWnd::AttachPeer(WindowPeer* peer) { peer->Rebind(this); }
void CWnd::DetachPeer() {
  if (peer_) peer_->Rebind(nullptr);
}

QWidget* CWnd::GetQWidget() const { return peer_ ? peer_->widget : nullptr; }

// The handle is the CWnd pointer itself; it is returned only while still in the live set, so a
// stale or unknown handle gives nullptr.
CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_liveMutex);
  auto* w = static_cast<const CWnd*>(h);
  return Live().count(w) ? const_cast<CWnd*>(w) : nullptr;
}

// A peer marked dying counts as no window.
BOOL CWnd::IsWindow() const { return peer_ != nullptr && !peer_->dying; }

BOOL CWnd::DestroyWindow() {
  if (!peer_) return FALSE;
  WindowPeer* p = peer_;
  OnGui([&] {
    // OnDestroy runs first, while peer and handle are still set, so an override can still reach
    // its controls.
    OnDestroy();
    // Timers are stopped so none fires into the window being torn down.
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
    // deleteLater waits for the event loop, so a widget whose own event handler led here is not
    // freed beneath it.
    p->widget->deleteLater();
  });
  return TRUE;
}

int CWnd::GetDlgCtrlID() const { return peer_ ? peer_->id : 0; }
void CWnd::SetDlgCtrlID(int id) {
  if (peer_) peer_->id = id;
}

// Searches direct children only, skipping dying ones, and returns whichever CWnd currently owns
// the peer.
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
    // Dialogs and top-level windows keep their text in the peer and show it as the title; controls
    // go through SetControlText.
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

// Copies at most maxCount-1 bytes and always terminates: text "Hello" with maxCount 4 gives "Hel"
// and returns 3.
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
  // A missing control still leaves an empty string in the buffer.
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
  // The signed form reinterprets the value, so 0xFFFFFFFF prints as -1.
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
  // Valid only when the whole trimmed text is a base-10 number: "12" gives 12, "12a" or an empty
  // text give 0 with translated FALSE, and "-5" fails unless isSigned.
  bool ok = !s.IsEmpty() && end && *end == '\0' && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) {
  // static_cast checks nothing: the control must really be a CButton.
  if (auto* b = static_cast<CButton*>(GetDlgItem(id))) b->SetCheck(check);
}
UINT CWnd::IsDlgButtonChecked(int id) const {
  auto* b = static_cast<CButton*>(GetDlgItem(id));
  return b ? b->GetCheck() : 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Message-map handlers come first; only unmapped messages reach the built-in cases, and unknown
  // ones return 0.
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
        // Nothing here changes the check state; the parent only gets a BN_CLICKED notification.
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
  // Only the handle is captured, so the queued work looks the window up again and drops the
  // message if it was destroyed meanwhile.
  HWND self = m_hWnd;
  // A caption-drag request starts a window move instead of being delivered as a message.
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
      // Keeps the cursor's offset from the window's corner at the press, for moving the window
      // along with the mouse.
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
    // Slot 1 holds the big icon, slot 0 the small one; the previous handle is returned to the
    // caller, not freed.
    HICON prev = peer_->icons[big ? 1 : 0];
    peer_->icons[big ? 1 : 0] = icon;
    // Only top-level widgets show the icon; a null icon clears the slot but leaves the shown Qt
    // icon in place.
    if (icon && peer_->widget->isWindow()) peer_->widget->setWindowIcon(QIcon(PixmapOf(icon)));
    return prev;
  });
}
HICON CWnd::GetIcon(BOOL big) const { return peer_ ? peer_->icons[big ? 1 : 0] : nullptr; }

void CWnd::SetFont(CFont* font, BOOL redraw) {
  font_ = font;
  SetFontHandle(font ? static_cast<HFONT>(font->m_hObject) : nullptr, redraw);
}
// Lookup order: the CFont given to SetFont, then this peer's font handle wrapped by
// CFont::FromHandle, then the nearest template font up the parent chain.
CFont* CWnd::GetFont() const {
  if (font_) return font_;
  if (peer_ && peer_->font) return CFont::FromHandle(peer_->font);
  for (WindowPeer* p = peer_; p; p = p->parentPeer)
    if (p->templateFont) return p->templateFont.get();
  return nullptr;
}
// The redraw flag is ignored; a null font clears the record but leaves the widget's current Qt
// font.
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
    // WA_ForceDisabled is set only by setEnabled(false) on this widget itself, not by a disabled
    // ancestor.
    if (peer_->widget->testAttribute(Qt::WA_ForceDisabled)) s |= WS_DISABLED;
    return s;
  });
}
DWORD CWnd::GetExStyle() const { return peer_ ? peer_->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!peer_) return FALSE;
  OnGui([&] {
    DWORD before = peer_->style;
    // Removal is applied before addition, so a bit in both masks ends up set.
    peer_->style = (peer_->style & ~remove) | add;
    QWidget* w = peer_->widget;
    if (w->isWindow() && ((before ^ peer_->style) & (WS_MINIMIZEBOX | WS_SYSMENU))) {
      // Frameless windows keep no system buttons; only the flags are kept.
      bool wasVisible = w->isVisible();
      w->setWindowFlag(Qt::WindowMinimizeButtonHint, (peer_->style & WS_MINIMIZEBOX) != 0);
      w->setWindowFlag(Qt::WindowSystemMenuHint, (peer_->style & WS_SYSMENU) != 0);
      // Changing window flags hides a shown top-level widget in Qt, so it is shown again.
      if (wasVisible) w->show();
    }
    if ((add & WS_VISIBLE) && !w->isVisible()) w->show();
    if (remove & WS_VISIBLE) w->hide();
    if (add & WS_DISABLED) w->setEnabled(false);
    if (remove & WS_DISABLED) w->setEnabled(true);
    // List views react only to a real style change, while StaticMouseFromStyle runs on every call.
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
    // The region only builds the Qt mask, so it is deleted right after.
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
    // Alpha 0..255 maps to opacity 0.0..1.0; 128 gives about 0.50.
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
        // Runs one column past the edge so a run touching the right border is closed: width 4 with
        // all pixels opaque emits (0,y,4,1) at x = 4.
        for (int x = 0; x <= img.width(); ++x) {
          // Only RGB is compared; alpha bits are masked off.
          bool opaque = x < img.width() && (line[x] & 0xFFFFFF) != (k & 0xFFFFFF);
          if (opaque && start < 0) start = x;
          if (!opaque && start >= 0) {
            runs.emplace_back(start, y, x - start, 1);
            start = -1;
          }
        }
      }
      // When every pixel has the key colour no mask is set, and the window stays unmasked since
      // the mask was cleared above.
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
    // HOVER_DEFAULT becomes 400 ms; any other value is used as given.
    peer_->hoverMs = hoverMs == HOVER_DEFAULT ? 400 : static_cast<int>(hoverMs);
    if (flags & TME_HOVER) {
      QPointer<WindowPeer> p = peer_;
      // The timer belongs to the peer and the QPointer is checked, so a peer deleted or dying
      // meanwhile cancels the hover.
      QTimer::singleShot(peer_->hoverMs, peer_, [p] {
        if (!p || p->dying || !p->owner || !(p->trackFlags & TME_HOVER)) return;
        // Fires only while the cursor is still over the widget; clearing TME_HOVER makes one
        // request give at most one OnMouseHover.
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
      // Takes the first live child with the id: TRUE if already bound to this object, FALSE if
      // this object already has another peer.
      if (c->id != static_cast<int>(id) || c->dying) continue;
      if (c->owner == this) return TRUE;
      if (peer_) return FALSE;  // already bound to another window
      c->Rebind(this);
      // OnPeerAttached runs before PreSubclassWindow, so the latter sees a bound peer.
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
    // Hands the control back to its placeholder object; the old handle is still returned to the
    // caller.
    p->Rebind(p->placeholder.get());
  });
  return h;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::OnPaint() {}
BOOL CWnd::OnEraseBkgnd(CDC* dc) {
  if (!peer_ || !dc) return FALSE;
  HBRUSH br = nullptr;
  // Dialogs ask OnCtlColor for a brush, other windows use their class brush; without a usable
  // brush the button-face colour fills the widget.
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
  // Only top-level windows are destroyed by default; a child ignores WM_CLOSE.
  if (peer_ && peer_->widget->isWindow()) DestroyWindow();
}
void CWnd::OnDestroy() {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSysCommand(UINT id, LPARAM) {
  // The low four bits are masked off, so SC_CLOSE | 1 still closes.
  switch (id & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_RESTORE: ShowWindow(SW_RESTORE); break;
    case SC_MAXIMIZE: ShowWindow(SW_SHOWMAXIMIZED); break;
    // Goes through SendMessage so a mapped WM_CLOSE handler or an OnClose override gets the close.
    case SC_CLOSE: SendMessage(WM_CLOSE); break;
    default: break;
  }
}
void CWnd::OnShowWindow(BOOL, UINT) {}
// Not handled here: a child passes it to its parent, as the default window
// procedure does (an edit has its own menu and keeps it).
void CWnd::OnContextMenu(CWnd* wnd, CPoint pos) {
  // Edits, top-level and dying windows stop the bubbling; otherwise it moves one parent up, and
  // that parent's override decides whether to pass it on.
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

// The low word is the control id, the high word the notification code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return DispatchCommand(HIWORD(wParam), LOWORD(wParam)); }
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  return DispatchNotify(reinterpret_cast<NMHDR*>(lParam), pResult);
}
