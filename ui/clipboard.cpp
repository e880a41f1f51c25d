#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <mutex>
#include <thread>

#include "ui/app.h"
#include "ui/qtbridge.h"

using namespace corvane::ui;

namespace {
std::mutex g_mutex;
bool g_open = false;
std::thread::id g_holder;
HGLOBAL g_lastRead = nullptr;  // the block GetClipboardData handed out

// The caller's thread holds the clipboard; else sets the error.
bool Held() {
  if (g_open && g_holder == std::this_thread::get_id()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

void DropLastRead() {
  if (g_lastRead) GlobalFree(g_lastRead);
  g_lastRead = nullptr;
}

QClipboard* Board() {
  EnsureApplication();
  return QGuiApplication::clipboard();
}
}  // namespace

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_open && g_holder != std::this_thread::get_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  g_open = true;
  g_holder = std::this_thread::get_id();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!Held()) return FALSE;
  g_open = false;
  return TRUE;
}

// The lock is let go before the clipboard itself is touched on the GUI
// thread: that thread may be waiting for the lock meanwhile.
BOOL EmptyClipboard() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (!Held()) return FALSE;
  DropLastRead();
  lock.unlock();
  OnGui([] { Board()->clear(); });
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Held()) return nullptr;
  }
  if (format != CF_TEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  size_t size = GlobalSize(mem);
  const char* p = size ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Up to the first NUL, never past the block.
  std::string text(p, strnlen(p, size));
  GlobalUnlock(mem);
  OnGui([&] { Board()->setText(Q(text)); });
  GlobalFree(mem);  // the clipboard owns the block now
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Held()) return nullptr;
  }
  if (format != CF_TEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  QString q = OnGui([] { return Board()->text(); });
  if (q.isNull()) {
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  std::string text = A(q);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!mem) return nullptr;
  std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
  GlobalUnlock(mem);
  std::lock_guard<std::mutex> lock(g_mutex);
  DropLastRead();
  g_lastRead = mem;
  return mem;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_TEXT) return FALSE;
  return OnGui([] { return !Board()->text().isEmpty(); }) ? TRUE : FALSE;
}

BOOL CWnd::OpenClipboard() { return ::OpenClipboard(m_hWnd); }
BOOL CWnd::OpenClipboard(HWND owner) { return ::OpenClipboard(owner); }
