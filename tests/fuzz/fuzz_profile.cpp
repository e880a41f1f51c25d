// The private-profile parser and writer on any bytes: every read call on
// the file, then a write, which must read back as written.
#include <cstring>
#include <string>

#include "platform/profile.h"
#include "platform/profile_file.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string host = corvane::fuzz::Root() + "/drive_c/QK/Data/fuzz.ini";
  const char* win = "C:\\QK\\Data\\fuzz.ini";
  corvane::fuzz::Lay(host, data, size);
  static char buf[4096];
  DWORD n = GetPrivateProfileSectionNamesA(buf, sizeof buf, win);
  // Each section listed: its keys, its body and each key's value.
  std::string names(buf, n);
  for (size_t at = 0; at < names.size();) {
    const std::string sec = names.c_str() + at;
    at += sec.size() + 1;
    char keys[4096];
    DWORD k = GetPrivateProfileStringA(sec.c_str(), nullptr, "", keys, sizeof keys, win);
    GetPrivateProfileSectionA(sec.c_str(), buf, 64, win);
    corvane::ProfileSection section(win, sec.c_str());
    for (size_t kat = 0; kat < k;) {
      const std::string key = keys + kat;
      kat += key.size() + 1;
      char small[8];
      GetPrivateProfileStringA(sec.c_str(), key.c_str(), "d", small, sizeof small, win);
      GetPrivateProfileIntA(sec.c_str(), key.c_str(), -1, win);
      section.GetInt(key.c_str(), 0);
    }
  }
  corvane::ProfileFile file(win);
  file.Section("data").Get("key", "", 32);
  // A write of a key of the first section (or a new one) reads back.
  const std::string sec = names.empty() ? std::string("fuzz") : std::string(names.c_str());
  if (WritePrivateProfileStringA(sec.c_str(), "FuzzKey", "value 1", win)) {
    char back[16];
    GetPrivateProfileStringA(sec.c_str(), "FuzzKey", "", back, sizeof back, win);
    if (std::strcmp(back, "value 1") != 0 && !sec.empty() && sec.find_first_of("]\r\n") == std::string::npos &&
        sec.front() != ' ' && sec.back() != ' ' && sec.front() != '\t' && sec.back() != '\t')
      __builtin_trap();
  }
  return 0;
}
