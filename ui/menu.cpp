/*
 * Implements Win32-style menu handles in memory, with Qt used only to show a popup. Each HMENU
 * points to an HMENU__ whose items are kept in display order, and a popup item owns its child
 * menu. Every handle call takes one recursive lock and checks the handle against the set of live
 * menus before touching it. Registered templates let LoadMenuA build a menu tree by id.
 * TrackPopupMenu copies the menu's top level under the lock, then on the GUI thread records that
 * copy, runs a one-shot hook or a real QMenu, checks the answer against the menu again, and
 * returns it or posts it as WM_COMMAND.
 */
#include "ui/menu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "ui/app.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/qtbridge.h"

// The struct an HMENU points to; items are stored in the order they are shown.
struct HMENU__ {
  struct Item {
    UINT id = 0;
    std::string text;
    UINT state = 0;  // MF_GRAYED | MF_DISABLED | MF_CHECKED
    bool separator = false;
    // Freed with its parent: Destroy recurses into popups before deleting the menu itself.
    HMENU popup = nullptr;  // owned
    // Handles only, never freed here; FillQMenu shows the one that matches the check state in
    // place of a check mark.
    HBITMAP unchecked = nullptr;
    HBITMAP checked = nullptr;
  };
  std::vector<Item> items;
};

namespace corvane::ui {
// A one-shot answer for the next TrackPopupMenu: it is moved out and cleared before it runs, and
// its return value is taken as the chosen command.
std::function<UINT(const PoppedMenu&)>& NextMenuHook() {
  static std::function<UINT(const PoppedMenu&)> hook;
  return hook;
}
std::mutex& PoppedMenuMutex() {
  static std::mutex m;
  return m;
}
// Every menu TrackPopupMenu is about to show is appended here, guarded by PoppedMenuMutex and not
// by g_menuMutex.
std::vector<PoppedMenu>& PoppedMenus() {
  static std::vector<PoppedMenu> v;
  return v;
}
}  // namespace corvane::ui

using namespace corvane::ui;

namespace {
// Menus may be changed from any thread; one lock keeps them consistent.
std::recursive_mutex g_menuMutex;
// Handles created and not yet destroyed; Valid tests membership, and callers hold g_menuMutex.
std::set<HMENU>& LiveMenus() {
  static std::set<HMENU> s;
  return s;
}
// FromHandle wrappers; a destroyed menu's wrapper is kept (emptied) so a
// pointer a caller still holds never dangles.
std::map<HMENU, std::unique_ptr<CMenu>>& Wrappers() {
  static std::map<HMENU, std::unique_ptr<CMenu>> m;
  return m;
}
// Wrappers of destroyed menus, kept with a null handle for the life of the process so the pointers
// FromHandle gave out stay usable, and ~CMenu does nothing for them.
std::vector<std::unique_ptr<CMenu>>& Retired() {
  static std::vector<std::unique_ptr<CMenu>> v;
  return v;
}

std::mutex g_tmplMutex;
// Holds pointers only; a registered template must outlive every lookup and LoadMenuA that reaches
// it.
std::map<int, const MenuTemplate*>& Templates() {
  static std::map<int, const MenuTemplate*> m;
  return m;
}

bool Valid(HMENU m) { return m && LiveMenus().count(m); }

HMENU NewMenu() {
  HMENU m = new HMENU__;
  LiveMenus().insert(m);
  return m;
}

// Children go first, then the wrapper is emptied and retired, then the struct is deleted. It does
// not take m out of any parent menu; DestroyMenu does that before calling here.
void Destroy(HMENU m) {
  if (!Valid(m)) return;
  for (auto& it : m->items)
    if (it.popup) Destroy(it.popup);
  LiveMenus().erase(m);
  auto w = Wrappers().find(m);
  if (w != Wrappers().end()) {
    w->second->m_hMenu = nullptr;
    Retired().push_back(std::move(w->second));
    Wrappers().erase(w);
  }
  delete m;
}

// A null menu means not found; a hit may lie in a popup rather than in the menu searched.
struct Found {
  HMENU menu = nullptr;
  size_t index = 0;
};

// MF_BYPOSITION: index in this menu. MF_BYCOMMAND: the first item with that
// id, searching popups depth-first as Windows does.
Found FindItem(HMENU m, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (item < m->items.size()) return {m, item};
    return {};
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const auto& it = m->items[i];
    if (it.popup) {
      Found f = FindItem(it.popup, item, flags);
      if (f.menu) return f;
      if (reinterpret_cast<UINT_PTR>(it.popup) == item) return {m, i};
    } else if (!it.separator && it.id == item) {
      return {m, i};
    }
  }
  return {};
}

// Looks up a menu item, setting the Windows error when it cannot.
bool Lookup(HMENU m, UINT item, UINT flags, Found* out) {
  if (!Valid(m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  *out = FindItem(m, item, flags);
  if (!out->menu) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  return true;
}

// A popup takes its handle from idOrPopup and keeps id 0; a separator keeps no id and no text.
// Only the grayed, disabled and checked bits of flags are kept as state.
HMENU__::Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  HMENU__::Item it;
  it.separator = (flags & MF_SEPARATOR) != 0;
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else if (!it.separator) it.id = static_cast<UINT>(idOrPopup);
  if (text && !it.separator) it.text = text;
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  return it;
}

// Only popup inserts are checked: the popup must be live and not the menu it goes into.
bool Insertable(UINT flags, UINT_PTR idOrPopup, HMENU into) {
  if (!(flags & MF_POPUP)) return true;
  HMENU p = reinterpret_cast<HMENU>(idOrPopup);
  return Valid(p) && p != into;
}

// An entry with null text is made a separator even without MF_SEPARATOR; each popup entry gets a
// new live menu filled from its own entries.
void BuildFrom(HMENU m, const MenuTemplateItem* items, int count) {
  for (int i = 0; i < count; ++i) {
    const MenuTemplateItem& t = items[i];
    HMENU__::Item it;
    it.separator = (t.flags & MF_SEPARATOR) || !t.text;
    it.text = it.separator ? "" : t.text;
    it.state = t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (t.flags & MF_POPUP) {
      it.popup = NewMenu();
      BuildFrom(it.popup, t.popup, t.popupCount);
    } else if (!it.separator) {
      it.id = t.id;
    }
    m->items.push_back(std::move(it));
  }
}

// Copies the top level only: popups show as flagged items and are not expanded, and popups and
// separators get id 0.
void Snapshot(HMENU m, PoppedMenu* out) {
  for (const auto& it : m->items) {
    PoppedMenuItem p;
    p.id = it.popup || it.separator ? 0 : it.id;
    p.text = it.text;
    p.state = it.state;
    p.separator = it.separator;
    p.popup = it.popup != nullptr;
    p.hasBitmap = it.unchecked || it.checked;
    out->items.push_back(std::move(p));
  }
}

// A command the user can choose: an enabled command item of m or its popups.
bool Choosable(HMENU m, UINT id) {
  if (!id) return false;
  for (const auto& it : m->items) {
    if (it.state & (MF_GRAYED | MF_DISABLED)) continue;
    if (it.popup) {
      if (Choosable(it.popup, id)) return true;
    } else if (!it.separator && it.id == id) {
      return true;
    }
  }
  return false;
}

// Each action carries its command id as data, read back by RunQMenu. An action is made checkable
// only while checked, and a bitmap, when present, replaces the check mark.
void FillQMenu(QMenu* q, HMENU m) {
  for (const auto& it : m->items) {
    if (it.separator) {
      q->addSeparator();
      continue;
    }
    if (it.popup) {
      QMenu* sub = q->addMenu(Q(it.text));
      sub->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
      FillQMenu(sub, it.popup);
      continue;
    }
    QAction* a = q->addAction(Q(it.text));
    a->setData(QVariant::fromValue<uint>(it.id));
    a->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
    if (it.state & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    HBITMAP bm = (it.state & MF_CHECKED) ? it.checked : it.unchecked;
    if (QImage* img = bm ? ImageOf(bm) : nullptr) {
      a->setIcon(QIcon(QPixmap::fromImage(*img)));
      if (it.state & MF_CHECKED) a->setCheckable(false);  // the bitmap shows the state
    }
  }
}

// The user's choice from a real menu on screen.
UINT RunQMenu(HMENU m, UINT flags, int x, int y, CWnd* owner) {
  QMenu menu(owner ? owner->GetQWidget() : nullptr);
  FillQMenu(&menu, m);
  QSize sz = menu.sizeHint();
  QPoint at(x, y);
  if (flags & TPM_RIGHTALIGN) at.rx() -= sz.width();
  else if (flags & TPM_CENTERALIGN) at.rx() -= sz.width() / 2;
  if (flags & TPM_BOTTOMALIGN) at.ry() -= sz.height();
  else if (flags & TPM_VCENTERALIGN) at.ry() -= sz.height() / 2;
  QAction* a = menu.exec(at);
  return a ? a->data().toUInt() : 0;
}

}  // namespace

namespace corvane::ui {
// A template registered under an id already used replaces the earlier one.
void RegisterMenuTemplate(const MenuTemplate* tmpl) {
  if (!tmpl) return;
  std::lock_guard<std::mutex> lock(g_tmplMutex);
  Templates()[tmpl->id] = tmpl;
}
const MenuTemplate* FindMenuTemplate(int id) {
  std::lock_guard<std::mutex> lock(g_tmplMutex);
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : it->second;
}

namespace {
// Depth-first like FindItem; a bitmap of 0 reads as not found, so the search goes on past it.
int BitmapIn(const MenuTemplateItem* items, int count, UINT id) {
  for (int i = 0; i < count; ++i) {
    if (items[i].flags & MF_POPUP) {
      if (int b = BitmapIn(items[i].popup, items[i].popupCount, id)) return b;
    } else if (items[i].text && items[i].id == id) {
      return items[i].bitmap;
    }
  }
  return 0;
}
}  // namespace

int MenuItemBitmapResource(int menuId, UINT commandId) {
  const MenuTemplate* t = FindMenuTemplate(menuId);
  return t ? BitmapIn(t->items, t->count, commandId) : 0;
}

// Index of the first command item with that id, or -1; separators and popups never match.
int PoppedMenu::Find(UINT id) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].separator && !items[i].popup && items[i].id == id) return static_cast<int>(i);
  return -1;
}
// One id per item, separators and popups included as 0, so positions line up with items.
std::vector<UINT> PoppedMenu::Ids() const {
  std::vector<UINT> v;
  for (const auto& it : items) v.push_back(it.id);
  return v;
}
}  // namespace corvane::ui

// ---------------------------------------------------------------- Win32 calls

HMENU CreateMenu() {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  return NewMenu();
}
HMENU CreatePopupMenu() { return CreateMenu(); }

// Each other menu loses at most one item holding m, and only after that is m destroyed, so no
// parent keeps a pointer to freed memory.
BOOL DestroyMenu(HMENU m) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // A popup still inside another menu is taken out of it first.
  for (HMENU other : LiveMenus()) {
    auto& v = other->items;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->popup == m) {
        v.erase(it);
        break;
      }
    }
  }
  Destroy(m);
  return TRUE;
}

BOOL IsMenu(HMENU m) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  return Valid(m) ? TRUE : FALSE;
}

// Only integer names (high bits zero) are looked up; string names always fail. The template lookup
// takes its own lock before the menu lock.
HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  const MenuTemplate* t = (v >> 16) == 0 ? FindMenuTemplate(static_cast<int>(v)) : nullptr;
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU m = NewMenu();
  BuildFrom(m, t->items, t->count);
  return m;
}

// A command item or a position out of range gives nullptr without setting an error.
HMENU GetSubMenu(HMENU m, int pos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  if (pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[pos].popup;
}

int GetMenuItemCount(HMENU m) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

// -1 for a popup or a bad handle or position, 0 for a separator.
UINT GetMenuItemID(HMENU m, int pos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m) || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const auto& it = m->items[pos];
  if (it.popup) return static_cast<UINT>(-1);
  return it.separator ? 0 : it.id;
}

// With no buffer it returns the full length; otherwise it copies at most maxCount-1 bytes and
// terminates them. Example: "Open" with maxCount 3 gives "Op" and returns 2.
int GetMenuStringA(HMENU m, UINT item, LPSTR buf, int maxCount, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, flags, &f)) return 0;
  const std::string& t = f.menu->items[f.index].text;
  if (!buf || maxCount <= 0) return static_cast<int>(t.size());
  size_t n = std::min(t.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buf, t.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// Example: a popup with 3 items reports MF_POPUP | 0x300 plus its own state bits.
UINT GetMenuState(HMENU m, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, flags, &f)) return static_cast<UINT>(-1);
  const auto& it = f.menu->items[f.index];
  UINT s = it.state;
  if (it.separator) s |= MF_SEPARATOR;
  // A popup's state carries its item count in the high byte.
  if (it.popup) s |= MF_POPUP | (static_cast<UINT>(it.popup->items.size()) << 8);
  return s;
}

BOOL AppendMenuA(HMENU m, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!Insertable(flags, idOrPopup, m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  m->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

// By command the new item goes just before the found item, inside whichever menu or popup holds
// it. By position, -1 or any position past the end appends.
BOOL InsertMenuA(HMENU m, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  if (!Valid(m) || !Insertable(flags, idOrPopup, m)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  HMENU into = m;
  size_t at = m->items.size();  // a position past the end appends
  if (flags & MF_BYPOSITION) {
    if (position != static_cast<UINT>(-1) && position < m->items.size()) at = position;
  } else {
    Found f = FindItem(m, position, MF_BYCOMMAND);
    if (!f.menu) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    into = f.menu;
    at = f.index;
  }
  into->items.insert(into->items.begin() + static_cast<long>(at), MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
  return TRUE;
}

namespace {
// The popup handle is read before the erase because erasing invalidates the item reference.
// RemoveMenu leaves the popup alive for the caller, and DeleteMenu destroys it.
BOOL Remove(HMENU m, UINT item, UINT flags, bool destroyPopup) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, flags, &f)) return FALSE;
  HMENU popup = f.menu->items[f.index].popup;
  f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
  if (destroyPopup && popup) Destroy(popup);
  return TRUE;
}
}  // namespace

BOOL RemoveMenu(HMENU m, UINT item, UINT flags) { return Remove(m, item, flags, false); }
BOOL DeleteMenu(HMENU m, UINT item, UINT flags) { return Remove(m, item, flags, true); }

// One flags word both selects by position or command and carries the new bits; the previous grayed
// and disabled bits are returned.
UINT EnableMenuItem(HMENU m, UINT item, UINT enable) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, enable, &f)) return static_cast<UINT>(-1);
  auto& it = f.menu->items[f.index];
  UINT prev = it.state & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return prev;
}

DWORD CheckMenuItem(HMENU m, UINT item, UINT check) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, check, &f)) return static_cast<DWORD>(-1);
  auto& it = f.menu->items[f.index];
  DWORD prev = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return prev;
}

// The bitmaps are stored as handles and must stay alive while the menu can be shown.
BOOL SetMenuItemBitmaps(HMENU m, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  Found f;
  if (!Lookup(m, item, flags, &f)) return FALSE;
  auto& it = f.menu->items[f.index];
  it.unchecked = unchecked;
  it.checked = checked;
  return TRUE;
}

// The lock is released before the GUI-thread wait and taken again afterwards. TPM_RETURNCMD
// returns the command or 0; otherwise a chosen command is posted, and TRUE is returned even when
// nothing was chosen.
BOOL TrackPopupMenu(HMENU m, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  PoppedMenu shown;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    if (!Valid(m)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    Snapshot(m, &shown);
  }
  CWnd* wnd = CWnd::FromHandle(owner);
  if (!wnd || !wnd->IsWindow()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  shown.pos = POINT{x, y};
  shown.flags = flags;
  shown.owner = owner;
  EnsureApplication();
  UINT chosen = OnGui([&]() -> UINT {
    {
      std::lock_guard<std::mutex> lock(PoppedMenuMutex());
      PoppedMenus().push_back(shown);
    }
    auto hook = std::move(NextMenuHook());
    NextMenuHook() = nullptr;
    if (hook) return hook(shown);
    // Unattended runs with no hook choose nothing instead of opening a blocking menu.
    if (Unattended()) return 0;
    return RunQMenu(m, flags, x, y, wnd);
  });
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    // The menu may have been destroyed or the item disabled while it was shown, so the answer is
    // checked again and dropped if it no longer fits.
    if (!Valid(m) || !Choosable(m, chosen)) chosen = 0;
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) wnd->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

// ---------------------------------------------------------------- CMenu

CMenu::~CMenu() {
  // Only wrappers that own their handle through Attach destroy it; FromHandle wrappers never do.
  if (!temporary_ && m_hMenu) ::DestroyMenu(m_hMenu);
}

// The handle is not validated; one wrapper is made per handle and reused, owned by the map and not
// by the caller.
CMenu* CMenu::FromHandle(HMENU m) {
  if (!m) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  auto& w = Wrappers()[m];
  if (!w) {
    w = std::make_unique<CMenu>();
    w->m_hMenu = m;
    w->temporary_ = true;
  }
  return w.get();
}

// The low 16 bits of id become an integer resource name, which LoadMenuA accepts.
BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id & 0xFFFF))); }
BOOL CMenu::LoadMenu(LPCSTR name) {
  HMENU m = ::LoadMenuA(nullptr, name);
  return m ? Attach(m) : FALSE;
}
BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
// Detaching first leaves the wrapper empty, so its destructor will not destroy the menu a second
// time.
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  HMENU m = Detach();
  return ::DestroyMenu(m);
}
// Refuses to replace a handle already held, so the old menu is not lost.
BOOL CMenu::Attach(HMENU m) {
  if (!m || m_hMenu) return FALSE;
  m_hMenu = m;
  temporary_ = false;
  return TRUE;
}
HMENU CMenu::Detach() {
  HMENU m = m_hMenu;
  m_hMenu = nullptr;
  return m;
}

CMenu* CMenu::GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
int CMenu::GetMenuString(UINT item, LPSTR buf, int maxCount, UINT flags) const {
  return ::GetMenuStringA(m_hMenu, item, buf, maxCount, flags);
}
// The first call measures the text and the second fills a buffer with room for the terminator.
int CMenu::GetMenuString(UINT item, CString& out, UINT flags) const {
  int n = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  n = ::GetMenuStringA(m_hMenu, item, buf.data(), n + 1, flags);
  out = buf.c_str();
  return n;
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text) { return ::AppendMenuA(m_hMenu, flags, idOrPopup, text); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(m_hMenu, item, flags); }
BOOL CMenu::DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(m_hMenu, item, flags); }
UINT CMenu::EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
  return ::SetMenuItemBitmaps(m_hMenu, item, flags, unchecked ? static_cast<HBITMAP>(*unchecked) : nullptr,
                              checked ? static_cast<HBITMAP>(*checked) : nullptr);
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
