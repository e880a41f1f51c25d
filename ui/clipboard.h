// The clipboard, text only (CF_TEXT: the program's 8-bit text). Between
// OpenClipboard and CloseClipboard one window holds it; the other calls
// fail with ERROR_CLIPBOARD_NOT_OPEN when it is not held by the caller.
// SetClipboardData takes over the memory block; a block GetClipboardData
// returns belongs to the clipboard and stays valid until the clipboard is
// emptied or read again.
#pragma once

#include "platform/globalmem.h"
#include "ui/wnd.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_UNICODETEXT 13
#define ERROR_CLIPBOARD_NOT_OPEN 1418L

BOOL OpenClipboard(HWND owner);  // FALSE (ERROR_ACCESS_DENIED) when another thread holds it
BOOL CloseClipboard();
BOOL EmptyClipboard();
// CF_TEXT only (ERROR_NOT_SUPPORTED otherwise); mem holds NUL-terminated text.
HANDLE SetClipboardData(UINT format, HANDLE mem);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
