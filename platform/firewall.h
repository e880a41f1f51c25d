// The firewall's authorised applications and per-thread COM initialisation.
//
// There is no firewall here: the authorised applications are a record only
// ("firewall.txt" in the machine root), kept so the console's start-up step
// has the store it expects. Nothing filters traffic.
//
// Store: one line per entry, "<profile>\t<enabled 0|1>\t<image path>\t<name>",
// profile "current" or "standard". Image paths compare without regard to case
// and with runs of separators read as one. Changes are written whole (a
// temporary file renamed into place) under the registry's lock file; a
// read-only store is not changed.
#pragma once

#include <string>

#include "platform/types.h"

typedef int HRESULT;  // 32 bits: failure codes are negative
#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106u)
#define E_OUTOFMEMORY_HR ((HRESULT)0x8007000Eu)
#define E_ACCESSDENIED_HR ((HRESULT)0x80070005u)
#define E_FAIL_HR ((HRESULT)0x80004005u)
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4

// Counted per thread: the first call of a thread gives S_OK, later ones
// S_FALSE; a call with other flags than the thread's first gives
// RPC_E_CHANGED_MODE and counts nothing.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

namespace corvane::firewall {

enum ProfileType { kCurrentProfile = 0, kStandardProfile = 1 };

struct Profile {
  ProfileType type = kCurrentProfile;
};

// Fails (E_ACCESSDENIED) when the store is there but cannot be read.
HRESULT GetProfile(ProfileType type, Profile* out);
// A missing entry is no error: enabled false.
HRESULT IsAppEnabled(const Profile& profile, const char* imagePath, bool* enabled);
// Adds the application, or replaces the entry of the same path, enabled.
// An empty name fails with E_OUTOFMEMORY (0x8007000E), as the firewall's
// string allocation does.
HRESULT AddApp(const Profile& profile, const char* imagePath, const char* name);

// Host path of the store.
std::string StorePath();

}  // namespace corvane::firewall
