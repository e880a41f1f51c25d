// Shared libraries loaded by Windows path.
#pragma once

#include "platform/types.h"

// Loads the library at a Windows path (mapped onto the machine root) with
// its symbols resolved now and kept local. ERROR_MOD_NOT_FOUND (126) when the
// file is missing or does not load. Loading one file twice gives one handle
// with a use count, as on Windows.
HMODULE LoadLibraryA(LPCSTR fileName);
// ERROR_PROC_NOT_FOUND (127) for an unknown name; ordinals are not supported.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// The Windows path of a loaded library, or of the running program for NULL
// (a host path when it lies outside the machine root). Cut to size - 1
// characters with ERROR_INSUFFICIENT_BUFFER and size returned when too long.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
