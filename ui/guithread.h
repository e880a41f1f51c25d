// Running work on the GUI thread from any thread.
#pragma once

#include <functional>

namespace corvane::ui {
// TRUE on the thread that runs the Qt event loop (or before one exists).
bool IsGuiThread();
// Runs fn on the GUI thread and waits for it; runs it directly when already
// there. The GUI thread must never wait for a thread that is blocked here.
void RunOnGuiThread(const std::function<void()>& fn);
// Queues fn to the GUI thread and returns at once.
void PostToGuiThread(std::function<void()> fn);
// Lets queued GUI work run (tests, and waits that must keep the UI alive).
void ProcessPendingEvents(int maxMs = 0);
}  // namespace corvane::ui
