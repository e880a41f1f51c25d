// Kernel object handles. Every HANDLE the layer hands out (file, find,
// process, thread, event, mutex) points at one of these, so CloseHandle and
// WaitForSingleObject work on all of them.
#pragma once

#include "platform/types.h"

namespace corvane {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Waits until the object is signalled or ms pass (INFINITE waits forever).
  // Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
  virtual DWORD Wait(DWORD ms);
};

inline KernelObject* ToObject(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<KernelObject*>(h);
}

}  // namespace corvane

BOOL CloseHandle(HANDLE h);
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
