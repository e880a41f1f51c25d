// Windows Sockets names over BSD sockets, for UDP datagrams.
//
// Address types (sockaddr_in, in_addr, hostent), AF_INET, SOCK_DGRAM,
// SOL_SOCKET, SO_* option names, htons/ntohs, inet_addr and inet_ntoa are
// the host's; the calls whose Windows behaviour differs are ours:
// - SOCKET is an unsigned handle, INVALID_SOCKET and SOCKET_ERROR mark
//   failure, and the reason is a Windows code from WSAGetLastError (also
//   GetLastError): a receive time-out is WSAETIMEDOUT, a busy port
//   WSAEADDRINUSE, a datagram longer than the buffer WSAEMSGSIZE.
// - SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds.
// - socket() fails with WSANOTINITIALISED until WSAStartup was called;
//   WSAStartup and WSACleanup are counted.
// - sendto refuses 255.255.255.255 (WSAEINVAL, nothing sent): it is also
//   what inet_addr answers for text that is no address, so a typo must not
//   become a broadcast to the whole LAN. Use corvane::ParseIPv4Strict to
//   check addresses typed by a user.
// - Under CORVANE_TEST=1 sendto sends only to 127.0.0.0/8 (others fail with
//   WSAENETUNREACH) and gethostbyname answers only loopback names, numeric
//   addresses and this host's name (as 127.0.0.1).
// socket, sendto, recvfrom, setsockopt, getsockopt, getsockname,
// gethostname and gethostbyname are macros for our calls, so a file that
// includes this header must not use those words for anything else. bind is
// an overload taking a SOCKET instead, which leaves std::bind alone.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/types.h"

typedef uintptr_t SOCKET;
#define INVALID_SOCKET (~(SOCKET)0)
#define SOCKET_ERROR (-1)

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* PSOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in* PSOCKADDR_IN;
typedef struct sockaddr_in* LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR;
typedef struct hostent HOSTENT;
typedef struct hostent* LPHOSTENT;

#ifndef LOBYTE
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((uintptr_t)(w)) >> 8) & 0xff))
#endif
#ifndef MAKEWORD
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#endif

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// Returns 0 or a WSA error code (not through WSAGetLastError).
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
// SOCKET_ERROR with WSANOTINITIALISED when called more often than
// WSAStartup.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);
int closesocket(SOCKET s);
// Chosen over the host's bind for a SOCKET argument.
int bind(SOCKET s, const struct sockaddr* name, int namelen);
// FIONBIO switches non-blocking mode; FIONREAD gives the bytes waiting.
int ioctlsocket(SOCKET s, long cmd, unsigned long* argp);

namespace corvane {

// Dotted IPv4 text with exactly four decimal fields 0-255, no leading
// zeros (inet_addr reads those as octal), no blanks or extra characters.
// *out receives the address in network byte order, as sin_addr.s_addr
// holds it.
bool ParseIPv4Strict(const char* text, uint32_t* out);

namespace ws {
SOCKET Socket(int af, int type, int protocol);
int SendTo(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen);
int RecvFrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen);
int SetSockOpt(SOCKET s, int level, int optname, const void* optval, int optlen);
int GetSockOpt(SOCKET s, int level, int optname, void* optval, int* optlen);
int GetSockName(SOCKET s, struct sockaddr* name, int* namelen);
int GetHostName(char* name, int namelen);
struct hostent* GetHostByName(const char* name);
}  // namespace ws

}  // namespace corvane

#define socket(...) corvane::ws::Socket(__VA_ARGS__)
#define sendto(...) corvane::ws::SendTo(__VA_ARGS__)
#define recvfrom(...) corvane::ws::RecvFrom(__VA_ARGS__)
#define setsockopt(...) corvane::ws::SetSockOpt(__VA_ARGS__)
#define getsockopt(...) corvane::ws::GetSockOpt(__VA_ARGS__)
#define getsockname(...) corvane::ws::GetSockName(__VA_ARGS__)
#define gethostname(...) corvane::ws::GetHostName(__VA_ARGS__)
#define gethostbyname(...) corvane::ws::GetHostByName(__VA_ARGS__)
