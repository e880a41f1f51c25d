// Plain message boxes (before the messaging module is loaded). In scripted
// mode (tests) they are answered by the script and recorded instead.
#pragma once

#include <functional>

#include "ui/wnd.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// Returns IDOK, IDCANCEL, IDYES, ... From a worker thread the box runs on the
// GUI thread and the answer comes back.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

namespace corvane::ui {
// Runs ask (a message box of ours or of the messaging module). A scripted
// box shows no window, yet it takes the focus while it answers and gives it
// back, as a shown box does: the control that had it gets its kill-focus
// and set-focus notifications. Any thread.
int AsMessageBox(const std::function<int()>& ask);
}  // namespace corvane::ui
