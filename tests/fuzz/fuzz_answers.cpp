// The readers of the agents' answer files on any bytes: the folder listing,
// the folder properties, the process list and the file properties.
#include <string>

#include "remote/answers.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = corvane::fuzz::Root();
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/a.dir", data, size);
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/a.dpr", data, size);
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/a.fpr", data, size);
  DirListing listing;
  if (ReadDirListing("C:\\QK\\Data\\a.dir", &listing)) SpaceText(listing);
  for (const DirEntry& e : listing.entries) {
    ParseSizeText(e.size);
    ParseDateText(e.modified);
    bool checks[4];
    AttributeChecks(e.attributes, checks);
  }
  DirProperties props;
  ReadDirProperties("C:\\QK\\Data\\a.dpr", &props);
  FileProperties file;
  ReadFileProperties("C:\\QK\\Data\\a.fpr", "C:\\x.exe", &file);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ProcessList processes;
  ParseProcessList(text, &processes);
  PermissionText(text);
  return 0;
}
