// The readers of the agents' report files on any bytes: the text reports
// (module viewer, LAN monitor, installed software, application control,
// threats, registry backups, line reports) and the INI ones (backup,
// hardware).
#include <string>

#include "services/reportfiles.h"
#include "tests/fuzz/fuzz_common.h"

using namespace corvane::reports;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = corvane::fuzz::Root();
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/a.rep", data, size);
  const char* path = "C:\\QK\\Data\\a.rep";
  std::string text;
  if (!ReadWholeFile(path, &text)) return 0;
  for (bool tabs : {false, true})
    ForEachReportLine(text, tabs, [](const std::string& line) { ParseRegistryBackupLine(line); });
  ParseModv(text);
  ParseLan(text);
  ParseInstalledSoftware(text);
  ParseAppcon(text);
  ParseThreatReport(text);
  ReadBackupReport(path);
  const HardwareReport hw = ReadHardwareReport(path);
  HardwarePartition part;
  for (const HardwareDisk& d : hw.disks)
    for (const HardwarePartition& p : d.partitions) ParsePartitionEntry(p.letter + "=" + p.free, &part);
  ParseHardwareUser(text);
  return 0;
}
