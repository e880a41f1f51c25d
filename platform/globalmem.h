// Global memory blocks (GlobalAlloc and friends), as the clipboard and
// in-memory picture loading hand them around. A handle is checked on every
// call: an unknown or freed handle fails with ERROR_INVALID_HANDLE.
#pragma once

#include <cstddef>

#include "platform/types.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE GMEM_DDESHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);  // NULL + ERROR_NOT_ENOUGH_MEMORY
void* GlobalLock(HGLOBAL mem);                  // NULL for a bad handle
// TRUE while still locked; FALSE when the last lock went (error NO_ERROR)
// or the block was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // NULL on success, mem on failure
size_t GlobalSize(HGLOBAL mem);   // 0 for a bad handle
