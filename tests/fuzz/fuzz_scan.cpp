// The readers of the LAN scanner's files on any bytes: a result list, the
// subnet groups file, and subnet prefixes as typed.
#include <string>

#include "services/lanscan.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = corvane::fuzz::Root();
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/127.0.9.csv", data, size);
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/IpGroup.ini", data, size);
  ReadScanCsv("C:\\QK\\Data\\127.0.9.csv");
  ReadIpGroups("C:\\QK\\Data");
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScanPrefixes(text.c_str());
  return 0;
}
