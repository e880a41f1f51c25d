// The readers of what agents leave and send, on any bytes: a client's
// status and connect files, and the status reply datagram.
#include <string>

#include "services/agentchannel.h"
#include "services/clientstatus.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = corvane::fuzz::Root();
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/ABCDEF123456.ini", data, size);
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/connect.ini", data, size);
  const char* stat = "C:\\QK\\Data\\ABCDEF123456.ini";
  ClientRow row;
  ReadStatFileColumns(stat, row, true);
  ReadClientSmb1Status(stat, row);
  ReadClientLanCards(stat, row);
  ReadClientLdmStatus(stat, row);
  ReadClientConnect("C:\\QK\\Data\\connect.ini", row, false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  time_t day;
  FormatUpdateDate(text.c_str(), &day);
  FormatConnectTime(text.c_str());
  StatusReply reply;
  ParseStatusReply(reinterpret_cast<const char*>(data), static_cast<int>(size), &reply);
  return 0;
}
