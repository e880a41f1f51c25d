// Menus: pop-up menus loaded from menu resources (data in resources/, as a
// resource script would hold them) or built at run time, shown with
// TrackPopupMenu. A chosen command is posted to the owner as WM_COMMAND
// (code 0), so it reaches the owner's message map once the menu is gone.
// Calls on a handle that is not a live menu fail with
// ERROR_INVALID_MENU_HANDLE; a missing item with ERROR_MENU_ITEM_NOT_FOUND.
#pragma once

#include <string>
#include <vector>

#include "ui/cstring.h"
#include "ui/types.h"
#include "ui/wnd.h"

class CBitmap;

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_DEFAULT 0x00001000L
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// A menu resource: top-level items, each a command, a separator or a popup
// with items of its own.
struct MenuTemplateItem {
  const char* text;  // nullptr for a separator
  UINT id;           // command id (0 for popups and separators)
  UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  // The bitmap resource the program shows beside this item
  // (SetMenuItemBitmaps); 0 when none. Loading the menu does not attach it.
  int bitmap;
  const MenuTemplateItem* popup;
  int popupCount;
};

struct MenuTemplate {
  int id;
  const MenuTemplateItem* items;
  int count;
};

namespace corvane::ui {
// Later registrations of the same id replace earlier ones.
void RegisterMenuTemplate(const MenuTemplate* tmpl);
const MenuTemplate* FindMenuTemplate(int id);
// Bitmap resource id noted for command id in menu resource menuId (0: none).
int MenuItemBitmapResource(int menuId, UINT commandId);
}  // namespace corvane::ui

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
// Numeric names only (MAKEINTRESOURCE); the instance is ignored.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetSubMenu(HMENU menu, int pos);  // NULL when the item is no popup
int GetMenuItemCount(HMENU menu);       // -1 on failure
UINT GetMenuItemID(HMENU menu, int pos);  // (UINT)-1 for popups and bad positions
int GetMenuStringA(HMENU menu, UINT item, LPSTR buf, int maxCount, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // (UINT)-1 when missing
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);  // a popup is detached, not destroyed
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);  // a popup is destroyed
// Previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED bits), (UINT)-1 when missing.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Previous check state (MF_CHECKED or MF_UNCHECKED), (DWORD)-1 when missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
// Shows the menu at (x, y) (screen) and waits for the choice. Without
// TPM_RETURNCMD: TRUE when the menu was shown; a chosen command is posted
// to owner as WM_COMMAND. With TPM_RETURNCMD: the chosen id (0: none), and
// nothing is posted.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);
#define LoadMenu LoadMenuA
#define GetMenuString GetMenuStringA
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA

class CMenu {
 public:
  CMenu() = default;
  // Destroys the menu it holds (not one it only wraps by FromHandle).
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  // A wrapper that lives as long as the menu does; NULL for NULL.
  static CMenu* FromHandle(HMENU menu);

  BOOL LoadMenu(UINT resourceId);
  BOOL LoadMenu(LPCSTR resourceName);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();

  CMenu* GetSubMenu(int pos) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int pos) const;
  int GetMenuString(UINT item, LPSTR buf, int maxCount, UINT flags) const;
  int GetMenuString(UINT item, CString& out, UINT flags) const;
  UINT GetMenuState(UINT item, UINT flags) const;
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
  BOOL RemoveMenu(UINT item, UINT flags);
  BOOL DeleteMenu(UINT item, UINT flags);
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  BOOL SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

 private:
  bool temporary_ = false;  // made by FromHandle: does not own the menu
};

namespace corvane::ui {
// What a shown menu held, for tests.
struct PoppedMenuItem {
  UINT id = 0;            // command id, 0 for separators and popups
  std::string text;       // as given, with '&' and "\t..." kept
  UINT state = 0;         // MF_GRAYED / MF_DISABLED / MF_CHECKED bits
  bool separator = false;
  bool popup = false;
  bool hasBitmap = false;  // SetMenuItemBitmaps gave it a picture
};
struct PoppedMenu {
  std::vector<PoppedMenuItem> items;
  POINT pos{0, 0};
  UINT flags = 0;
  HWND owner = nullptr;
  // Index of the item with that command id, -1 when absent.
  int Find(UINT id) const;
  // Command ids in order (separators as 0).
  std::vector<UINT> Ids() const;
};
}  // namespace corvane::ui
