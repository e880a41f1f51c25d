// What the main window's dialog openers share with the rest of the console:
// the current view that picks what "Set" and "Rep" open, the ids of the
// companion tools the openers start, and
// the replacement of the one modeless directory browser.
#pragma once

#include <atomic>

#include "platform/types.h"

// Current view of the main window: 0 Home, 1 Update, 2 Scan, 3 Shield,
// 4 Device Control, 5 Schedule, 6 Consolidated, 8 Data Backup, 9 Web Shield,
// 10 Application Control, 11 Windows Updates. Defined in openers.cpp.
extern int g_nCurrentView;

// System-menu command of the About box.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// What an opener hands to CCorvaneDlg::m_openProbe: a dialog's template id,
// or one of these for what is not a dialog of the console.
inline constexpr int kOpenWindowsUpdatesTool = -1;
inline constexpr int kOpenTrafficMonitor = -2;
inline constexpr int kOpenConsolePassword = -3;

// Puts fresh into slot. The window held before is destroyed when it still
// exists and its object is deleted in any case: a browser the user closed
// keeps its object until the next open, and must not delete itself.
template <class Window>
void ReplaceModeless(Window*& slot, Window* fresh) {
  if (slot != nullptr) {
    if (slot->IsWindow()) slot->DestroyWindow();
    delete slot;
  }
  slot = fresh;
}
