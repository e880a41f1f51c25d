/*
 * Implements global memory handles as pointers to heap Block records, tracked in one process-wide
 * set guarded by a single mutex. Every call looks the handle up in that set first, so a freed or
 * unknown pointer is rejected without being read. Locking only counts; the data never moves.
 */
#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {
struct Block {
  size_t size;
  int locks;
  unsigned char* data;
};
std::mutex g_mutex;
// Function-local static, so the set is built on first use.
std::set<Block*>& Live() {
  static std::set<Block*> s;
  return s;
}
Block* Find(HGLOBAL mem) {
  auto* b = static_cast<Block*>(mem);
  return b && Live().count(b) ? b : nullptr;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* b = new (std::nothrow) Block{bytes, 0, nullptr};
  // A zero-byte request still gets one byte, so data is never null, while GlobalSize reports 0.
  if (b) b->data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!b || !b->data) {
    delete b;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(b->data, 0, bytes ? bytes : 1);
  std::lock_guard<std::mutex> lock(g_mutex);
  Live().insert(b);
  return b;
}

void* GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Example: two locks then two unlocks give TRUE, then FALSE with ERROR_SUCCESS.
  if (--b->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  // The block is freed whatever its lock count.
  Live().erase(b);
  std::free(b->data);
  delete b;
  return nullptr;
}

size_t GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}
