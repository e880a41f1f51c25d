// The network neighbourhood of "network.txt": nested containers walked as a
// caller walks them, entries handed back to open the next level.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/netenum.h"
#include "platform/path.h"
#include "tests/support/machine_root.h"

namespace {

// Names repeat at every depth: a "WORKGROUP" under two networks, one more
// under a container of the second, and a container holding its namesake.
const char* const kNested =
    "Network A\n"
    "  WORKGROUP\n"
    "    \\\\PC-A1\n"
    "  Same\n"
    "    Same\n"
    "      \\\\DEEP\n"
    "    \\\\MID\n"
    "Network B\n"
    "  WORKGROUP\n"
    "    \\\\PC-B1\n"
    "    Inner\n"
    "      WORKGROUP\n"
    "        \\\\PC-B3\n"
    "address 127.0.1.1\n"
    "  \\\\LAST\n";

// Servers as "depth:name", walking into every other container. A walk that
// loops is cut at depth 8 and says so.
void Walk(LPNETRESOURCEA container, int depth, std::vector<std::string>* out, DWORD bufferSize = 16384) {
  if (depth > 8) {
    out->push_back("too deep");
    return;
  }
  HANDLE e = nullptr;
  ASSERT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container, &e), static_cast<DWORD>(NO_ERROR));
  std::vector<char> buffer(bufferSize);
  for (;;) {
    DWORD count = static_cast<DWORD>(-1), size = bufferSize;
    if (WNetEnumResourceA(e, &count, buffer.data(), &size) != NO_ERROR) break;
    auto* entries = reinterpret_cast<NETRESOURCEA*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (entries[i].dwDisplayType == RESOURCEDISPLAYTYPE_SERVER)
        out->push_back(std::to_string(depth) + ":" + entries[i].lpRemoteName);
      else
        Walk(&entries[i], depth + 1, out, bufferSize);
    }
  }
  WNetCloseEnum(e);
}

class NetEnum : public ::testing::Test {
 protected:
  void Write(const char* text) { std::ofstream(corvane::MachineRoot() + "/network.txt") << text; }
  corvane::test::MachineRoot machine_;
};

TEST_F(NetEnum, NamesakeContainersAreWalkedWhereTheyStand) {
  Write(kNested);
  const std::vector<std::string> want = {"2:\\\\PC-A1", "3:\\\\DEEP",   "2:\\\\MID",
                                         "2:\\\\PC-B1", "4:\\\\PC-B3", "1:\\\\LAST"};
  std::vector<std::string> got;
  Walk(nullptr, 0, &got);
  EXPECT_EQ(got, want);
  // One entry per call: the place travels with every entry.
  got.clear();
  Walk(nullptr, 0, &got, sizeof(NETRESOURCEA) + 32);
  EXPECT_EQ(got, want);
  EXPECT_EQ(corvane::OwnIpv4Addresses(), std::vector<std::string>{"127.0.1.1"});
}

TEST_F(NetEnum, ContainerBuiltByHandIsFoundByNameAndUnknownOnesFail) {
  Write(kNested);
  NETRESOURCEA r = {};
  char name[] = "WORKGROUP";
  r.lpRemoteName = name;
  std::vector<std::string> got;
  Walk(&r, 2, &got);
  EXPECT_EQ(got, std::vector<std::string>{"2:\\\\PC-A1"});

  // A place that is not that container's is no place: the name decides.
  char stale[] = "1.0";
  r.lpProvider = stale;
  got.clear();
  Walk(&r, 2, &got);
  EXPECT_EQ(got, (std::vector<std::string>{"2:\\\\PC-B1", "4:\\\\PC-B3"}));
  char wrong[] = "0.1";
  r.lpProvider = wrong;
  got.clear();
  Walk(&r, 2, &got);
  EXPECT_EQ(got, std::vector<std::string>{"2:\\\\PC-A1"});

  HANDLE e = nullptr;
  char none[] = "NOWHERE";
  r.lpRemoteName = none;
  r.lpProvider = nullptr;
  EXPECT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &r, &e), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char server[] = "\\\\MID";
  r.lpRemoteName = server;
  EXPECT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &r, &e), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(NetEnum, TooSmallABufferAsksForTheSizeOfOneEntry) {
  Write("Network A\n  \\\\PC\n");
  HANDLE e = nullptr;
  ASSERT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &e), static_cast<DWORD>(NO_ERROR));
  std::vector<char> buffer(sizeof(NETRESOURCEA) + 4);
  DWORD count = static_cast<DWORD>(-1), size = static_cast<DWORD>(buffer.size());
  EXPECT_EQ(WNetEnumResourceA(e, &count, buffer.data(), &size), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(size, sizeof(NETRESOURCEA) + std::strlen("Network A") + 1 + std::strlen("0") + 1);
  buffer.resize(size);
  EXPECT_EQ(WNetEnumResourceA(e, &count, buffer.data(), &size), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<NETRESOURCEA*>(buffer.data())->lpRemoteName, "Network A");
  EXPECT_EQ(WNetEnumResourceA(e, &count, buffer.data(), &size), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  WNetCloseEnum(e);
}

}  // namespace
