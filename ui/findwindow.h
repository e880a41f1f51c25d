// Finding the top-level window of another process by its title, for the
// single-instance rendezvous. A process registers each titled top-level
// window of its own under "$CORVANE_ROOT/.windows"; the registration names a
// local socket that the owning process serves. FindWindowA returns a proxy
// handle for a live registration; ShowWindow/SetForegroundWindow on it ask
// the owner to show and raise its window. The owner answers on a thread of
// its own; while a titled window has not been shown yet (its set-up runs),
// FindWindowA waits for it. A registration is deleted only once its
// process is gone.
#pragma once

#include "ui/wnd.h"

// Windows of this process first, then of other processes. className is ignored.
HWND FindWindowA(LPCSTR className, LPCSTR title);

namespace corvane::ui {
// TRUE when hwnd is a proxy for a window of another process.
bool IsRemoteWindow(HWND hwnd);
// Asks the owner of a remote window to show it with nCmdShow and raise it;
// waits up to timeoutMs for the acknowledgement.
bool RaiseRemoteWindow(HWND hwnd, int nCmdShow, int timeoutMs = 3000);
// Registration of a top-level window of this process (titles are registered
// automatically when a top-level window gets a title).
void RegisterWindowTitle(CWnd* wnd, const char* title);
void UnregisterWindowTitle(CWnd* wnd);
}  // namespace corvane::ui
