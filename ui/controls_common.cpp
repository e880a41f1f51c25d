/*
 * Implements scroll bar, IP-address, progress, tab, date-time, tree and tooltip controls on top of
 * the Qt widget held by each control's WindowPeer. Most calls reach the widget inside OnGui, and
 * changes made by the program are wrapped in Program so that Qt signals raised meanwhile send no
 * notification. The scroll bar keeps its own min, max, page and position in the peer and pushes
 * them to the QScrollBar through ShowScrollValues, while the progress, tab and tree calls read
 * their state straight from the Qt widget. Tree handles are the QTreeWidgetItem pointers
 * themselves. The tooltip control keeps a list of tools and writes each tool's text onto its
 * window's Qt tooltip, rewriting them all when activation changes.
 */
#include "ui/controls.h"
#include "ui/controls_internal.h"

// ---------------------------------------------------------------- CScrollBar

namespace {
// The Qt bar shows the program's values: a page makes the last position
// max - page + 1.
void ShowScrollValues(WindowPeer* p) {
  // A peer whose widget is not a QScrollBar is skipped, so its stored values are never shown.
  auto* sb = qobject_cast<QScrollBar*>(p->widget);
  if (!sb) return;
  Program(p, [&] {
    // Example: min 0, max 99, page 10 gives top 90, so Qt's range is 0..90 with a page step of 10.
    // With no page the top is max and the step falls back to 10. The std::max keeps top at or
    // above min when the page is wider than the range.
    int top = p->scrollPage > 0 ? std::max(p->scrollMin, p->scrollMax - static_cast<int>(p->scrollPage) + 1)
                                : p->scrollMax;
    sb->setRange(p->scrollMin, top);
    sb->setPageStep(p->scrollPage > 0 ? static_cast<int>(p->scrollPage) : 10);
    sb->setValue(p->scrollPos);
  });
}
// This is the same last position as in ShowScrollValues, used for clamping. Example: min 0, max 5,
// page 10 gives 5 - 10 + 1 = -4, which is raised to 0.
int ScrollLimit(const WindowPeer* p) {
  return p->scrollPage > 0 ? std::max(p->scrollMin, p->scrollMax - static_cast<int>(p->scrollPage) + 1)
                           : p->scrollMax;
}
}  // namespace

CScrollBar::CScrollBar() = default;
BOOL CScrollBar::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "SCROLLBAR", "", style, rc, parent, id) != nullptr;
}
int CScrollBar::GetScrollPos() const {
  // Without a peer the position reads as 0.
  return peer_ ? OnGui([&] { return peer_->scrollPos; }) : 0;
}
int CScrollBar::SetScrollPos(int pos, BOOL) {
  if (!peer_) return 0;
  return OnGui([&]() -> int {
    int prev = peer_->scrollPos;
    // The upper bound is raised to at least scrollMin so the clamp never gets hi below lo.
    // Example: min 0, max 99, page 10 and pos 200 stores 90. The previous position is returned.
    peer_->scrollPos = std::clamp(pos, peer_->scrollMin, std::max(peer_->scrollMin, ScrollLimit(peer_)));
    ShowScrollValues(peer_);
    return prev;
  });
}
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
  OnGui([&] {
    if (minPos) *minPos = peer_ ? peer_->scrollMin : 0;
    if (maxPos) *maxPos = peer_ ? peer_->scrollMax : 0;
  });
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  // Only SIF_RANGE is set, so page and position are kept, but SetScrollInfo still re-clamps the
  // position into the new range.
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(&si, redraw);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL) {
  if (!peer_ || !info) {
    // A missing window and a null info pointer set different error codes.
    SetLastError(peer_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  OnGui([&] {
    if (info->fMask & SIF_RANGE) {
      peer_->scrollMin = info->nMin;
      // An nMax below nMin collapses the range to the single value nMin.
      peer_->scrollMax = std::max(info->nMin, info->nMax);
    }
    // The page is applied after any range from the same call, so the cap uses the new bounds: min
    // 0, max 9 and nPage 50 store a page of 10.
    if (info->fMask & SIF_PAGE) {
      // The page is at most the whole range.
      peer_->scrollPage = std::min<UINT>(info->nPage, static_cast<UINT>(peer_->scrollMax - peer_->scrollMin + 1));
    }
    if (info->fMask & SIF_POS) peer_->scrollPos = info->nPos;
    // This runs whatever the mask is, so a change to the range or page alone also pulls the
    // position back in.
    peer_->scrollPos = std::clamp(peer_->scrollPos, peer_->scrollMin, std::max(peer_->scrollMin, ScrollLimit(peer_)));
    ShowScrollValues(peer_);
  });
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const {
  if (!peer_ || !info) {
    SetLastError(peer_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  OnGui([&] {
    // fMask is overwritten with the requested mask, and fields outside it are left as the caller
    // had them.
    info->fMask = mask;
    if (mask & SIF_RANGE) {
      info->nMin = peer_->scrollMin;
      info->nMax = peer_->scrollMax;
    }
    if (mask & SIF_PAGE) info->nPage = peer_->scrollPage;
    if (mask & SIF_POS) info->nPos = peer_->scrollPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = peer_->scrollTrack;
  });
  return TRUE;
}
int CScrollBar::GetScrollLimit() const {
  return peer_ ? OnGui([&] { return ScrollLimit(peer_); }) : 0;
}
// Showing and hiding act on the whole window.
void CScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
BOOL CScrollBar::EnableScrollBar(UINT arrows) {
  // Only ESB_DISABLE_BOTH disables the window; any other value enables all of it, and the call
  // reports TRUE.
  EnableWindow(arrows != ESB_DISABLE_BOTH);
  return TRUE;
}

// ---------------------------------------------------------------- CIPAddressCtrl

CIPAddressCtrl::CIPAddressCtrl() = default;

// The widget is found by dynamic_cast on IpWidget. With no peer or another widget type nothing
// happens. setText runs inside Program so that signals it raises send no notification.
void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    if (!ip) return;
    Program(peer_, [&] {
      BYTE f[4] = {f0, f1, f2, f3};
      for (int i = 0; i < 4; ++i) ip->fields[i]->setText(QString::number(f[i]));
    });
  });
}
// The high byte becomes field 0: 0x0A000001 gives 10, 0, 0, 1.
void CIPAddressCtrl::SetAddress(DWORD a) { SetAddress(a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF); }
// Returns the number of non-empty fields. An empty field reads as 0, and each value is clamped to
// 0..255.
int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  BYTE* out[4] = {&f0, &f1, &f2, &f3};
  return OnGui([&]() -> int {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
      QString t = ip ? ip->fields[i]->text() : QString();
      if (!t.isEmpty()) ++filled;
      *out[i] = static_cast<BYTE>(std::clamp(t.toInt(), 0, 255));
    }
    return filled;
  });
}
int CIPAddressCtrl::GetAddress(DWORD& a) const {
  BYTE f[4];
  int n = GetAddress(f[0], f[1], f[2], f[3]);
  // Field 0 goes back into the high byte, which is the reverse of SetAddress(DWORD).
  a = (DWORD(f[0]) << 24) | (DWORD(f[1]) << 16) | (DWORD(f[2]) << 8) | f[3];
  return n;
}
void CIPAddressCtrl::ClearAddress() {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    if (ip) Program(peer_, [&] {
        for (QLineEdit* f : ip->fields) f->clear();
      });
  });
}
// The control is blank when no field holds any text.
BOOL CIPAddressCtrl::IsBlank() const {
  BYTE a, b, c, d;
  return GetAddress(a, b, c, d) == 0;
}
void CIPAddressCtrl::SetFieldFocus(WORD field) {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    // Field numbers above 3 are ignored; WORD cannot be negative.
    if (ip && field < 4) ip->fields[field]->setFocus();
  });
}

// ---------------------------------------------------------------- CProgressCtrl

CProgressCtrl::CProgressCtrl() = default;
// The short bounds are widened and share the 32-bit path.
void CProgressCtrl::SetRange(short lo, short hi) { SetRange32(lo, hi); }
void CProgressCtrl::SetRange32(int lo, int hi) {
  OnGui([&] {
    if (auto* p = As<QProgressBar>(this)) p->setRange(lo, hi);
  });
}
void CProgressCtrl::GetRange(int& lo, int& hi) const {
  // Both bounds stay 0 when there is no progress widget.
  lo = hi = 0;
  OnGui([&] {
    if (auto* p = As<QProgressBar>(this)) {
      lo = p->minimum();
      hi = p->maximum();
    }
  });
}
int CProgressCtrl::SetPos(int pos) {
  return OnGui([&]() -> int {
    auto* p = As<QProgressBar>(this);
    if (!p) return 0;
    // A Qt value below the minimum (a bar with no progress) reads as the minimum. The previous
    // position is returned.
    int prev = std::max(p->value(), p->minimum());
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return prev;
  });
}
int CProgressCtrl::GetPos() const {
  return OnGui([&]() -> int {
    auto* p = As<QProgressBar>(this);
    return p ? std::max(p->value(), p->minimum()) : 0;
  });
}
// The new position is clamped by SetPos, so offsets past either end stop there.
int CProgressCtrl::OffsetPos(int d) { return SetPos(GetPos() + d); }
// step_ lives only in this object and is read by StepIt; Qt is not told.
int CProgressCtrl::SetStep(int s) {
  int prev = step_;
  step_ = s;
  return prev;
}
int CProgressCtrl::StepIt() {
  int lo, hi;
  GetRange(lo, hi);
  int next = GetPos() + step_;
  // Example: lo 0, hi 100, pos 95 and step 10 give next 105, which becomes 5. Only one wrap is
  // applied, so a larger overshoot or a negative step is left to SetPos's clamp.
  if (next > hi) next = lo + (next - hi);  // wraps as the original control does
  return SetPos(next);
}

// ---------------------------------------------------------------- CTabCtrl

CTabCtrl::CTabCtrl() = default;
LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
  return OnGui([&]() -> LONG {
    auto* t = As<QTabBar>(this);
    if (!t) return -1;
    // Returns the index Qt gives the new tab, or -1 when there is no tab bar.
    return Program(peer_, [&] { return t->insertTab(index, Q(text)); });
  });
}
LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
  // A null item, or one without TCIF_TEXT, gets an empty label.
  return InsertItem(index, item && (item->mask & TCIF_TEXT) ? item->pszText : "");
}
BOOL CTabCtrl::DeleteItem(int index) {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTabBar>(this);
    if (!t || index < 0 || index >= t->count()) return FALSE;
    Program(peer_, [&] { t->removeTab(index); });
    return TRUE;
  });
}
BOOL CTabCtrl::DeleteAllItems() {
  while (GetItemCount() > 0) DeleteItem(0);
  return TRUE;
}
int CTabCtrl::GetItemCount() const {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    return t ? t->count() : 0;
  });
}
int CTabCtrl::GetCurSel() const {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    return t ? t->currentIndex() : -1;
  });
}
int CTabCtrl::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    if (!t) return -1;
    int prev = t->currentIndex();
    // An out-of-range index returns -1 and leaves the selection unchanged.
    if (index < 0 || index >= t->count()) return -1;
    Program(peer_, [&] { t->setCurrentIndex(index); });
    return prev;
  });
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rc) {
  if (!rc) return;
  // h is the tab bar's preferred height, or 20 when there is no tab bar. Only the top edge moves:
  // it goes up by h when larger is set and down by h otherwise.
  int h = OnGui([&] {
    auto* t = As<QTabBar>(this);
    return t ? t->sizeHint().height() : 20;
  });
  if (larger) rc->top -= h;
  else rc->top += h;
}

// ---------------------------------------------------------------- CDateTimeCtrl

CDateTimeCtrl::CDateTimeCtrl() = default;
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* t) {
  if (!t) return FALSE;
  return OnGui([&]() -> BOOL {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return FALSE;
    // Milliseconds are not used. An out-of-range field such as month 13 makes the QDateTime
    // invalid, and the control is left unchanged.
    QDateTime dt(QDate(t->wYear, t->wMonth, t->wDay), QTime(t->wHour, t->wMinute, t->wSecond));
    if (!dt.isValid()) return FALSE;
    Program(peer_, [&] { d->setDateTime(dt); });
    return TRUE;
  });
}
DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* t) const {
  if (!t) return GDT_NONE;
  return OnGui([&]() -> DWORD {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return GDT_NONE;
    QDateTime dt = d->dateTime();
    *t = SYSTEMTIME{};
    t->wYear = dt.date().year();
    t->wMonth = dt.date().month();
    t->wDay = dt.date().day();
    // Qt numbers Monday 1 to Sunday 7, and the modulo turns Sunday into 0 as SYSTEMTIME counts it.
    t->wDayOfWeek = dt.date().dayOfWeek() % 7;
    t->wHour = dt.time().hour();
    t->wMinute = dt.time().minute();
    t->wSecond = dt.time().second();
    return GDT_VALID;
  });
}
BOOL CDateTimeCtrl::SetFormat(LPCSTR format) {
  // The original picture letters map to Qt's for the formats in use.
  QString f = Q(format);
  // Example: "hh:mm tt" becomes "hh:mm AP".
  f.replace("tt", "AP");
  return OnGui([&]() -> BOOL {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return FALSE;
    d->setDisplayFormat(f);
    return TRUE;
  });
}

// ---------------------------------------------------------------- CTreeCtrl

namespace {
// A handle is the item's address, so it stays usable only while its item exists.
QTreeWidgetItem* Item(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM Handle(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }
}  // namespace

CTreeCtrl::CTreeCtrl() = default;
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, -1, -1, parent, after);
}
// The two image indexes are ignored.
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int, int, HTREEITEM parent, HTREEITEM after) {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    if (!t) return nullptr;
    return Program(peer_, [&]() -> HTREEITEM {
      auto* item = new QTreeWidgetItem(QStringList(Q(text)));
      // A null parent or TVI_ROOT inserts at the top level.
      QTreeWidgetItem* p = (parent == TVI_ROOT || !parent) ? nullptr : Item(parent);
      int count = p ? p->childCount() : t->topLevelItemCount();
      int at = count;
      // TVI_FIRST puts the item at index 0, and TVI_LAST and TVI_SORT append it without sorting.
      // Any other handle places the item just after that sibling: with A, B, C, inserting after B
      // gives index 2. A handle that is not a sibling appends the item.
      if (after == TVI_FIRST) at = 0;
      else if (after != TVI_LAST && after != TVI_SORT && after) {
        int i = p ? p->indexOfChild(Item(after)) : t->indexOfTopLevelItem(Item(after));
        if (i >= 0) at = i + 1;
      }
      if (p) p->insertChild(at, item);
      else t->insertTopLevelItem(at, item);
      return Handle(item);
    });
  });
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  return OnGui([&]() -> BOOL {
    // A null handle or TVI_ROOT clears the whole tree.
    if (!h || h == TVI_ROOT) return DeleteAllItems();
    // Deleting a QTreeWidgetItem removes it and its children from the tree.
    Program(peer_, [&] { delete Item(h); });
    return TRUE;
  });
}
BOOL CTreeCtrl::DeleteAllItems() {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTreeWidget>(this);
    if (t) Program(peer_, [&] { t->clear(); });
    // FALSE is returned only when there is no tree widget.
    return t != nullptr;
  });
}
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
  // Only column 0 is read, and a null handle gives an empty string.
  return CString(OnGui([&] { return h ? A(Item(h)->text(0)) : std::string(); }));
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCSTR text) {
  if (!h) return FALSE;
  OnGui([&] { Item(h)->setText(0, Q(text)); });
  return TRUE;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
  if (!h) return FALSE;
  // The value is kept as a qulonglong under Qt::UserRole in column 0, and GetItemData reads it
  // back, giving 0 when none was set.
  OnGui([&] { Item(h)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data)); });
  return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  if (!h) return 0;
  return OnGui([&]() -> DWORD_PTR { return Item(h)->data(0, Qt::UserRole).value<qulonglong>(); });
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    // A tree with no current item returns a null handle.
    return t ? Handle(t->currentItem()) : nullptr;
  });
}
BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTreeWidget>(this);
    if (!t) return FALSE;
    Program(peer_, [&] { t->setCurrentItem(Item(h)); });
    return TRUE;
  });
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    return t && t->topLevelItemCount() ? Handle(t->topLevelItem(0)) : nullptr;
  });
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM { return h && Item(h)->childCount() ? Handle(Item(h)->child(0)) : nullptr; });
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM {
    if (!h) return nullptr;
    QTreeWidgetItem* i = Item(h);
    // A child finds its next sibling in its parent's list. A top-level item has no parent and is
    // looked up in the widget's top-level list.
    if (QTreeWidgetItem* p = i->parent()) {
      int k = p->indexOfChild(i);
      return k + 1 < p->childCount() ? Handle(p->child(k + 1)) : nullptr;
    }
    auto* t = As<QTreeWidget>(this);
    int k = t ? t->indexOfTopLevelItem(i) : -1;
    return t && k >= 0 && k + 1 < t->topLevelItemCount() ? Handle(t->topLevelItem(k + 1)) : nullptr;
  });
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM { return h ? Handle(Item(h)->parent()) : nullptr; });
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  return OnGui([&]() -> BOOL { return h && Item(h)->childCount() > 0; });
}
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  if (!h) return FALSE;
  // Any code other than TVE_EXPAND collapses the item.
  OnGui([&] { Item(h)->setExpanded(code == TVE_EXPAND); });
  return TRUE;
}
UINT CTreeCtrl::GetCount() const {
  return OnGui([&]() -> UINT {
    auto* t = As<QTreeWidget>(this);
    if (!t) return 0;
    UINT n = 0;
    // The iterator visits items at every depth, so the count covers the whole tree.
    for (QTreeWidgetItemIterator it(t); *it; ++it) ++n;
    return n;
  });
}
// Images are not shown, and null is returned.
CImageList* CTreeCtrl::SetImageList(CImageList*, int) { return nullptr; }

// ---------------------------------------------------------------- CToolTipCtrl
// Tips are shown by Qt from the tool windows' tooltip texts.

CToolTipCtrl::CToolTipCtrl() = default;
// Tooltip text is cleared only on tool windows that are still registered and still have a widget.
CToolTipCtrl::~CToolTipCtrl() {
  for (const Tool& t : tools_) {
    if (CWnd::FromHandle(t.wnd) && t.wnd->GetQWidget()) OnGui([&] { t.wnd->GetQWidget()->setToolTip(QString()); });
  }
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // A second Create returns TRUE and changes nothing.
  if (peer_) return TRUE;
  parent_ = parent;
  style_ = style;
  return OnGui([&]() -> BOOL {
    QWidget* pw = parent ? parent->GetQWidget() : nullptr;
    // The control's own widget stays hidden, because Qt shows the tips from the tool windows.
    auto* w = new QWidget(pw);
    w->hide();
    new WindowPeer(w, Kind::Tooltip, this, 0, 0, 0);
    return TRUE;
  });
}

// A tool is identified by its window and id pair, and the first match is returned.
const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(CWnd* wnd, UINT_PTR id) const {
  for (const Tool& t : tools_)
    if (t.wnd == wnd && t.id == id) return &t;
  return nullptr;
}

namespace {
// A tip shows "&&" as "&" and drops a single '&', as menus and buttons do,
// unless made with TTS_NOPREFIX.
std::string TipText(const char* text, bool noPrefix) {
  // Example: "Save && &Quit" becomes "Save & Quit". A lone '&' at the end is dropped.
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&' && !noPrefix) {
      if (p[1] == '&') out += *++p;
      continue;
    }
    out += *p;
  }
  return out;
}
}  // namespace

void CToolTipCtrl::ApplyTip(CWnd* wnd, const CString& text, bool active) const {
  // The window must still be registered and have a widget. An inactive control clears the tip
  // instead of setting it.
  if (!wnd || !CWnd::FromHandle(wnd->m_hWnd) || !wnd->GetQWidget()) return;
  const std::string shown = TipText(text.GetString(), (style_ & TTS_NOPREFIX) != 0);
  OnGui([&] { wnd->GetQWidget()->setToolTip(active ? Q(shown) : QString()); });
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!wnd) return FALSE;
  // An existing window and id pair only has its text updated, so no duplicates are added.
  if (FindTool(wnd, id)) {
    UpdateTipText(text, wnd, id);
    return TRUE;
  }
  // The rectangle is stored with a flag for when none was given, but the tip covers the whole
  // widget either way.
  tools_.push_back(Tool{wnd, id, rect ? CRect(*rect) : CRect(), rect == nullptr, CString(text)});
  ApplyTip(wnd, CString(text), active_);
  return TRUE;
}
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  for (auto it = tools_.begin(); it != tools_.end(); ++it) {
    if (it->wnd == wnd && it->id == id) {
      // The tip is cleared on the window before the entry is removed.
      ApplyTip(wnd, CString(), false);
      tools_.erase(it);
      return;
    }
  }
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
  // Every matching entry is updated.
  for (Tool& t : tools_) {
    if (t.wnd == wnd && t.id == id) {
      t.text = text;
      ApplyTip(wnd, t.text, active_);
    }
  }
}
void CToolTipCtrl::GetText(CString& out, CWnd* wnd, UINT_PTR id) const {
  const Tool* t = FindTool(wnd, id);
  out = t ? t->text : CString();
}
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(tools_.size()); }
void CToolTipCtrl::Activate(BOOL activate) {
  // An unchanged state returns early; otherwise every tool's tip is rewritten, or cleared when
  // inactive.
  if (active_ == bool(activate)) return;
  active_ = activate;
  for (const Tool& t : tools_) ApplyTip(t.wnd, t.text, active_);
}
// Qt shows the tips from the widgets itself, so no events are relayed.
void CToolTipCtrl::RelayEvent(MSG*) {}
void CToolTipCtrl::SetDelayTime(UINT ms) { initialDelay_ = static_cast<int>(ms); }
void CToolTipCtrl::SetDelayTime(DWORD which, int ms) {
  // Any value other than TTDT_AUTOPOP sets the initial delay. The delays are kept in fields;
  // nothing in this file passes them to Qt.
  if (which == TTDT_AUTOPOP) autoPop_ = ms;
  else initialDelay_ = ms;
}
int CToolTipCtrl::SetMaxTipWidth(int width) {
  int prev = maxWidth_;
  maxWidth_ = width;
  return prev;
}
void CToolTipCtrl::Pop() {}
