/*
 * Reads string values from HKLM's configuration key in the 32-bit view. ReadConfigString asks for
 * the value's size, then reads the value and applies the caller's limit; GetConsoleKeyNo copies
 * the key number it returns into a caller's buffer.
 */
#include "services/productconfig.h"

#include <cstdio>

#include "platform/registry.h"

namespace {

constexpr const char* kConfigKey = "SOFTWARE\\Mirelund\\Halvorn\\Config";

}  // namespace

bool ReadConfigString(const char* name, std::string& out, size_t limit, bool whole) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConfigKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    // One byte beyond the reported size keeps the text terminated even when the stored value lacks
    // its own terminator.
    std::string buf(size + 1, '\0');
    DWORD got = size;
    ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) == ERROR_SUCCESS;
    if (ok) {
      out.assign(buf.c_str());
      // With limit 8 and a 10-character value, whole fails; otherwise 7 characters are kept.
      if (limit > 0 && whole && (size > limit || out.size() >= limit)) ok = false;
      else if (limit > 0 && out.size() >= limit) out.resize(limit - 1);
    }
  }
  RegCloseKey(key);
  return ok;
}

BOOL GetConsoleKeyNo(char* buf, size_t size) {
  if (!buf || size == 0) return FALSE;
  buf[0] = '\0';
  std::string key;
  if (!ReadConfigString(kConsoleKeyValue, key) || key.empty()) return FALSE;
  std::snprintf(buf, size, "%s", key.c_str());
  return TRUE;
}
