// The registry file reader and writer on any text: the whole tree walked,
// every value read, then one change saved, after which every value read
// before reads the same.
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

using Values = std::map<std::string, std::pair<DWORD, std::vector<BYTE>>>;

// Every value below key, by its path; depth-first with a stack of its own.
void Walk(HKEY root, Values* out) {
  std::vector<std::pair<std::string, HKEY>> stack{{"", root}};
  int keys = 0;
  while (!stack.empty() && keys < 2000) {
    auto [path, key] = stack.back();
    stack.pop_back();
    ++keys;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    for (DWORD i = 0;; ++i) {
      char name[512];
      DWORD cch = sizeof name, type = 0;
      static BYTE data[1 << 16];
      DWORD cb = sizeof data;
      if (RegEnumValueA(key, i, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS) break;
      (*out)[path + "|" + name] = {type, std::vector<BYTE>(data, data + cb)};
    }
    for (DWORD i = 0;; ++i) {
      char name[512];
      if (RegEnumKeyA(key, i, name, sizeof name) != ERROR_SUCCESS) break;
      HKEY sub = nullptr;
      if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) stack.emplace_back(path + "\\" + name, sub);
    }
    if (key != root) RegCloseKey(key);
  }
  for (auto& [p, k] : stack)
    if (k != root) RegCloseKey(k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::fuzz::Lay(corvane::fuzz::Root() + "/registry.txt", data, size);
  Values before, after;
  Walk(HKEY_LOCAL_MACHINE, &before);
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return 0;
  const DWORD one = 1;
  RegSetValueExA(k, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(k);
  Walk(HKEY_LOCAL_MACHINE, &after);
  if (before != after) __builtin_trap();  // a save lost or changed a value
  return 0;
}
