// The network neighbourhood (WNetOpenEnumA, WNetEnumResourceA,
// WNetCloseEnum) and this machine's own IPv4 addresses.
//
// The neighbourhood is "network.txt" in the machine root: one entry a line,
// nesting by two blanks of indentation per level; "\\NAME" is a computer
// (server), any other text a container; "address A.B.C.D" lines (anywhere)
// list the machine's own addresses. Without the file the neighbourhood is
// empty and the own addresses come from the network interfaces.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

#define RESOURCE_GLOBALNET 0x00000002
#define RESOURCETYPE_ANY 0x00000000
#define RESOURCETYPE_DISK 0x00000001
#define RESOURCEUSAGE_CONNECTABLE 0x00000001
#define RESOURCEUSAGE_CONTAINER 0x00000002
#define RESOURCEDISPLAYTYPE_GENERIC 0x00000000
#define RESOURCEDISPLAYTYPE_DOMAIN 0x00000001
#define RESOURCEDISPLAYTYPE_SERVER 0x00000002
#define RESOURCEDISPLAYTYPE_NETWORK 0x00000006
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif

typedef struct _NETRESOURCEA {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPSTR lpLocalName;
  LPSTR lpRemoteName;
  LPSTR lpComment;
  LPSTR lpProvider;
} NETRESOURCEA, *LPNETRESOURCEA;

// container NULL: the top of the network; else an entry as
// WNetEnumResourceA gave it (its lpProvider names its place in the file, so
// namesakes at other depths are told apart) or, without a place, the first
// container of that remote name. *enumHandle is closed by WNetCloseEnum.
DWORD WNetOpenEnumA(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEA container, HANDLE* enumHandle);
// Fills buffer with up to *count entries (-1: as many as fit), their texts
// after the array; NO_ERROR, ERROR_NO_MORE_ITEMS at the end, ERROR_MORE_DATA
// when not even one entry fits.
DWORD WNetEnumResourceA(HANDLE enumHandle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize);
DWORD WNetCloseEnum(HANDLE enumHandle);

namespace corvane {
// The machine's own IPv4 addresses, dotted, in the order listed.
std::vector<std::string> OwnIpv4Addresses();
}  // namespace corvane
