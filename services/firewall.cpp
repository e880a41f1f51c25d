/*
 * Registers two programs as firewall exceptions and then pauses. AddConsoleFirewallExceptions
 * reads the install folder QKPath from the registry, initializes COM and gets the current and
 * standard profiles. It adds DOROZADI.EXE in that folder, then HVUPDCLI.EXE in its parent, to both
 * profiles, stopping at the first failure. WindowsFirewallAddApp skips a program that is already
 * enabled, and each failure is printed and logged.
 */
#include "services/firewall.h"

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "services/log.h"
#include "platform/registry.h"
#include "platform/timeutil.h"

namespace {
// Test programs (CORVANE_TEST) skip the pause unless a test asks for it:
// every main-window test would otherwise wait the two seconds.
unsigned DefaultPauseMs() {
  const char* t = std::getenv("CORVANE_TEST");
  // Any non-empty value other than "0" makes the pause 0; unset, empty or "0" gives 2000 ms.
  return t && *t && std::strcmp(t, "0") != 0 ? 0 : 2000;
}
}  // namespace

// Holds the kDefaultFirewallPause marker until a test sets a pause of its own.
unsigned g_nFirewallPauseMs = kDefaultFirewallPause;

namespace fw = corvane::firewall;

HRESULT WindowsFirewallInitialize(fw::ProfileType type, fw::Profile* out) { return fw::GetProfile(type, out); }

HRESULT WindowsFirewallAppIsEnabled(const fw::Profile& profile, const char* path, BOOL* enabled) {
  bool on = false;
  const HRESULT hr = fw::IsAppEnabled(profile, path, &on);
  *enabled = on ? TRUE : FALSE;
  return hr;
}

HRESULT WindowsFirewallAddApp(const fw::Profile& profile, const char* path, const char* name) {
  BOOL enabled = FALSE;
  HRESULT hr = WindowsFirewallAppIsEnabled(profile, path, &enabled);
  if (FAILED(hr)) return hr;
  // An already enabled program is left as it is, so repeated runs add no duplicate.
  if (enabled) return S_OK;
  return fw::AddApp(profile, path, name);
}

namespace {

// Both profiles, or the first failure.
HRESULT AddToBoth(const fw::Profile& current, const fw::Profile& standard, const char* path, const char* name) {
  HRESULT hr = WindowsFirewallAddApp(current, path, name);
  // The standard profile is tried only if the current one succeeded.
  if (SUCCEEDED(hr)) hr = WindowsFirewallAddApp(standard, path, name);
  return hr;
}

void ReportFailure(HRESULT hr, const char* program) {
  std::printf("WindowsFirewallAddApp failed: 0x%08lx\n", static_cast<unsigned long>(static_cast<unsigned>(hr)));
  std::fflush(stdout);
  char line[64];
  std::snprintf(line, sizeof line, "WindowsFirewallAddApp failed:%s", program);
  WriteLog(line);
}

}  // namespace

void AddConsoleFirewallExceptions() {
  WriteLog("in Add2FRWExceptionList");
  char qkPath[1024] = {0};
  // The size is one byte less than the buffer, and the last byte is forced to zero after the read,
  // so the path ends in zero even if the value was stored without one.
  DWORD type = 0, size = sizeof qkPath - 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Config", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExA(key, "QKPath", nullptr, &type, reinterpret_cast<BYTE*>(qkPath), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      qkPath[0] = 0;
    RegCloseKey(key);
  }
  qkPath[sizeof qkPath - 1] = 0;

  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // RPC_E_CHANGED_MODE means COM is already set up on this thread in another mode. The work goes
  // ahead, but CoUninitialize is called only after a successful init.
  if (SUCCEEDED(init) || init == RPC_E_CHANGED_MODE) {
    fw::Profile current, standard;
    if (SUCCEEDED(WindowsFirewallInitialize(fw::kCurrentProfile, &current)) &&
        SUCCEEDED(WindowsFirewallInitialize(fw::kStandardProfile, &standard))) {
      char path[1024 + 32];
      std::snprintf(path, sizeof path, "%s\\DOROZADI.EXE", qkPath);
      HRESULT hr = AddToBoth(current, standard, path, "Tessaro Remote");
      if (FAILED(hr)) {
        ReportFailure(hr, "DOROZADI.EXE");
      } else {
        // Cutting at the last backslash moves to the parent folder: "C:\P\Q" gives
        // "C:\P\HVUPDCLI.EXE".
        if (char* cut = std::strrchr(qkPath, '\\')) *cut = 0;
        std::snprintf(path, sizeof path, "%s\\HVUPDCLI.EXE", qkPath);
        hr = AddToBoth(current, standard, path, "Halvorn Dunmark");
        if (FAILED(hr)) ReportFailure(hr, "HVUPDCLI.EXE");
      }
    }
    if (SUCCEEDED(init)) CoUninitialize();
  }
  Sleep(g_nFirewallPauseMs == kDefaultFirewallPause ? DefaultPauseMs() : g_nFirewallPauseMs);
}
