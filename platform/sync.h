// Events and mutexes. Both are kernel objects: WaitForSingleObject and
// CloseHandle work on them.
//
// A named mutex is machine-wide: GetLastError() is ERROR_ALREADY_EXISTS after
// CreateMutexA when another holder (this process or another) has the name
// open, and the name is free again once every holder closed it or ended,
// crashes included. Ownership by waiting is per process.
#pragma once

#include <string>

#include "platform/handle.h"
#include "platform/types.h"

// Event names are ignored: events are private to the process.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);
// FALSE (ERROR_NOT_OWNER) when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

namespace corvane {
// The file name a mutex name is kept under: separators become '_'
// ("Global\Corporate Corvane" -> "Global_Corporate Corvane").
std::string MutexFileName(const char* name);
}  // namespace corvane
