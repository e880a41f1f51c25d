/*
 * Closes and waits on any handle through the KernelObject base: null and INVALID_HANDLE_VALUE fail
 * with ERROR_INVALID_HANDLE, and the base Wait fails unless a derived object overrides it.
 */
#include "platform/handle.h"

namespace corvane {
DWORD KernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}
}  // namespace corvane

BOOL CloseHandle(HANDLE h) {
  corvane::KernelObject* o = corvane::ToObject(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete o;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
  corvane::KernelObject* o = corvane::ToObject(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return o->Wait(ms);
}
