/*
 * Implements the Windows Sockets calls declared in the header on top of the host's BSD socket
 * calls. Each call turns its SOCKET into a file descriptor and calls the host; on failure it
 * stores a Windows error code through SetLastError and returns SOCKET_ERROR, INVALID_SOCKET or
 * null. A process-wide counter, shared by WSAStartup, WSACleanup and Socket, blocks socket
 * creation until WSAStartup has run. When CORVANE_TEST is set, SendTo and GetHostByName keep
 * traffic and name lookups to loopback addresses. Where Windows and the host disagree, option
 * values and receive results are reshaped.
 */
#include "platform/winsock.h"

#include "platform/path.h"
#include "platform/readcap.h"

// The host calls under their own names from here on.
#undef socket
#undef sendto
#undef recvfrom
#undef setsockopt
#undef getsockopt
#undef getsockname
#undef gethostname
#undef gethostbyname

#include <fcntl.h>
#include <strings.h>
#include <sys/time.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Count of WSAStartup calls not yet matched by WSACleanup; Socket refuses to create sockets while
// it is zero. It is atomic because any thread may start or clean up.
std::atomic<int> g_startups{0};

// Stores the Windows code where WSAGetLastError reads it and yields SOCKET_ERROR, so a failing
// path can return in one step.
int Fail(int wsaError) {
  SetLastError(static_cast<DWORD>(wsaError));
  return SOCKET_ERROR;
}

// True only when the flags can be read and include O_NONBLOCK; a descriptor whose flags cannot be
// read counts as blocking.
bool NonBlocking(int fd) {
  int fl = fcntl(fd, F_GETFL);
  return fl >= 0 && (fl & O_NONBLOCK);
}

// Windows code for the errno of a failed call on fd.
int FromErrno(int e, int fd) {
  // Several host codes fold into one Windows code: EBADF and ENOTSOCK both give WSAENOTSOCK. Any
  // errno not listed becomes WSAEINVAL.
  switch (e) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // A blocking socket only gets here when its time-out ran out.
      return NonBlocking(fd) ? WSAEWOULDBLOCK : WSAETIMEDOUT;
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    default: return WSAEINVAL;
  }
}

// Reads errno at once, so it must run right after the failing host call.
int FailErrno(int fd) { return Fail(FromErrno(errno, fd)); }

// Handles above 0x7fffffff, INVALID_SOCKET among them, become -1. Host calls reject -1 with EBADF,
// which maps to WSAENOTSOCK.
int Fd(SOCKET s) { return s > 0x7fffffff ? -1 : static_cast<int>(s); }

bool TestMode() {
  // On when the variable is set to a non-empty value other than "0". It is read again on every
  // call.
  const char* t = std::getenv("CORVANE_TEST");
  return t && *t && std::strcmp(t, "0") != 0;
}

bool IsLoopback(uint32_t netOrder) { return (ntohl(netOrder) >> 24) == 127; }

bool IsTimeoutOption(int level, int optname) {
  return level == SOL_SOCKET && (optname == SO_RCVTIMEO || optname == SO_SNDTIMEO);
}

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (!lpWSAData) return WSAEFAULT;
  if (LOBYTE(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  // The low byte is the major version. A request of 2.2 or below is echoed back, so 1.1 gives
  // wVersion 1.1. Anything above, such as 3.0 or 2.5, is answered with 2.2.
  WORD highest = MAKEWORD(2, 2);
  bool above = LOBYTE(wVersionRequested) > 2 || (LOBYTE(wVersionRequested) == 2 && HIBYTE(wVersionRequested) > 2);
  lpWSAData->wVersion = above ? highest : wVersionRequested;
  lpWSAData->wHighVersion = highest;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  // Counted only after every check has passed, so a refused request needs no matching WSACleanup.
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int n = g_startups.load();
  // Decrements only while the count is positive. When it loses a race, compare_exchange_weak
  // reloads n and the loop retries, so two callers can never both take the last start.
  while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0 ? 0 : Fail(WSANOTINITIALISED);
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

int closesocket(SOCKET s) {
  int fd = Fd(s);
  if (fd < 0 || ::close(fd) != 0) return Fail(WSAENOTSOCK);
  return 0;
}

int bind(SOCKET s, const struct sockaddr* name, int namelen) {
  int fd = Fd(s);
  if (!name || namelen < 0) return Fail(WSAEFAULT);
  if (::bind(fd, name, static_cast<socklen_t>(namelen)) != 0) return FailErrno(fd);
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, unsigned long* argp) {
  int fd = Fd(s);
  if (!argp) return Fail(WSAEFAULT);
  // A non-zero *argp turns non-blocking mode on and zero turns it off; the other status flags are
  // kept.
  if (cmd == static_cast<long>(FIONBIO)) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0) return FailErrno(fd);
    fl = *argp ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, fl) == 0 ? 0 : FailErrno(fd);
  }
  if (cmd == static_cast<long>(FIONREAD)) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return FailErrno(fd);
    *argp = static_cast<unsigned long>(n);
    return 0;
  }
  // Every other command is refused with WSAEINVAL.
  return Fail(WSAEINVAL);
}

namespace corvane {

bool ParseIPv4Strict(const char* text, uint32_t* out) {
  if (!text) return false;
  uint32_t host = 0;
  const char* p = text;
  for (int field = 0; field < 4; ++field) {
    if (field > 0 && *p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    if (*p == '0' && p[1] >= '0' && p[1] <= '9') return false;
    unsigned v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (++digits > 3 || (v = v * 10 + static_cast<unsigned>(*p - '0')) > 255) return false;
    host = (host << 8) | v;
  }
  if (*p) return false;
  // out may be null when the caller only wants to validate the text.
  if (out) *out = htonl(host);
  return true;
}

namespace ws {

SOCKET Socket(int af, int type, int protocol) {
  if (g_startups.load() <= 0) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
  int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    FailErrno(-1);
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int SendTo(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  int fd = Fd(s);
  if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
  // Only full IPv4 destinations are checked for broadcast and loopback. A null destination, as on
  // a connected socket, skips every check.
  if (to && to->sa_family == AF_INET && tolen >= static_cast<int>(sizeof(sockaddr_in))) {
    uint32_t addr = reinterpret_cast<const sockaddr_in*>(to)->sin_addr.s_addr;
    if (addr == INADDR_BROADCAST) {
      // The all-ones broadcast goes out only from a socket that allows
      // broadcasts, as on Windows.
      int on = 0;
      socklen_t len = sizeof on;
      // Fails with WSAEACCES, and sends nothing, when the option is off or cannot be read.
      if (::getsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, &len) != 0 || !on) return Fail(WSAEACCES);
    }
    if (TestMode() && !IsLoopback(addr)) return Fail(WSAENETUNREACH);
  } else if (to && TestMode()) {
    // In test mode, any destination that is not a full IPv4 address is refused.
    return Fail(WSAENETUNREACH);
  }
  ssize_t n;
  do {
    // MSG_NOSIGNAL keeps a send from raising SIGPIPE. Interrupted sends are retried, so callers
    // never see WSAEINTR here.
    n = ::sendto(fd, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, to, static_cast<socklen_t>(tolen));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? FailErrno(fd) : static_cast<int>(n);
}

int RecvFrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  int fd = Fd(s);
  if (len < 0 || (!buf && len > 0) || (from && !fromlen)) return Fail(WSAEFAULT);
  // Uses recvmsg because only it returns msg_flags, where the host marks a cut datagram with
  // MSG_TRUNC.
  struct iovec iov = {buf, static_cast<size_t>(len)};
  struct msghdr msg = {};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_name = from;
  msg.msg_namelen = from ? static_cast<socklen_t>(*fromlen) : 0;
  ssize_t n;
  do {
    n = ::recvmsg(fd, &msg, flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailErrno(fd);
  // Written before the truncation check, so the sender's address is valid even when WSAEMSGSIZE is
  // returned.
  if (from) *fromlen = static_cast<int>(msg.msg_namelen);
  // Windows fills the buffer and still reports the datagram as too long.
  if (msg.msg_flags & MSG_TRUNC) return Fail(WSAEMSGSIZE);
  return static_cast<int>(n);
}

int SetSockOpt(SOCKET s, int level, int optname, const void* optval, int optlen) {
  int fd = Fd(s);
  if (!optval || optlen < 0) return Fail(WSAEFAULT);
  if (IsTimeoutOption(level, optname)) {
    if (optlen < static_cast<int>(sizeof(DWORD))) return Fail(WSAEFAULT);
    DWORD ms;
    std::memcpy(&ms, optval, sizeof ms);
    // Milliseconds become a timeval: 1500 gives 1 s and 500000 µs. A value of 0 gives a zero
    // timeval, which means no time-out.
    struct timeval tv = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    return ::setsockopt(fd, level, optname, &tv, sizeof tv) == 0 ? 0 : FailErrno(fd);
  }
  // Only the level and length decide this path, so any SOL_SOCKET option given 1 to 3 bytes takes
  // it.
  if (level == SOL_SOCKET && optlen > 0 && optlen < static_cast<int>(sizeof(int))) {
    // Windows takes a one-byte flag for on/off options; the host wants an int.
    int on = 0;
    // Any non-zero byte turns the option on, so one byte 0x01 becomes the int 1.
    for (int i = 0; i < optlen; ++i) on |= static_cast<const unsigned char*>(optval)[i];
    on = on != 0;
    return ::setsockopt(fd, level, optname, &on, sizeof on) == 0 ? 0 : FailErrno(fd);
  }
  return ::setsockopt(fd, level, optname, optval, static_cast<socklen_t>(optlen)) == 0 ? 0 : FailErrno(fd);
}

int GetSockOpt(SOCKET s, int level, int optname, void* optval, int* optlen) {
  int fd = Fd(s);
  if (!optval || !optlen || *optlen < 0) return Fail(WSAEFAULT);
  if (IsTimeoutOption(level, optname)) {
    if (*optlen < static_cast<int>(sizeof(DWORD))) return Fail(WSAEFAULT);
    struct timeval tv = {};
    socklen_t l = sizeof tv;
    if (::getsockopt(fd, level, optname, &tv, &l) != 0) return FailErrno(fd);
    // Converts back: 2 s and 250000 µs give 2250 ms. Parts under a millisecond are dropped.
    DWORD ms = static_cast<DWORD>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    // The caller's length becomes the size of a DWORD, however large the buffer it offered.
    std::memcpy(optval, &ms, sizeof ms);
    *optlen = sizeof ms;
    return 0;
  }
  socklen_t l = static_cast<socklen_t>(*optlen);
  if (::getsockopt(fd, level, optname, optval, &l) != 0) return FailErrno(fd);
  *optlen = static_cast<int>(l);
  return 0;
}

int GetSockName(SOCKET s, struct sockaddr* name, int* namelen) {
  int fd = Fd(s);
  if (!name || !namelen || *namelen < 0) return Fail(WSAEFAULT);
  socklen_t l = static_cast<socklen_t>(*namelen);
  if (::getsockname(fd, name, &l) != 0) return FailErrno(fd);
  *namelen = static_cast<int>(l);
  return 0;
}

int GetHostName(char* name, int namelen) {
  // The buffer is zeroed and one byte is held back, so the name stays terminated even if the host
  // truncates it.
  char host[256] = {};
  if (!name || namelen <= 0) return Fail(WSAEFAULT);
  if (::gethostname(host, sizeof host - 1) != 0) return FailErrno(-1);
  size_t n = std::strlen(host);
  // The buffer must hold the name and its terminator, or nothing is written. With namelen 5, a
  // four-character name fits and a five-character name does not.
  if (n + 1 > static_cast<size_t>(namelen)) return Fail(WSAEFAULT);
  std::memcpy(name, host, n + 1);
  return 0;
}

namespace {
// The machine's hosts file ("C:\\Windows\\System32\\drivers\\etc\\hosts" in the
// root): the first line naming the host, without regard to case. Read
// capped: anything may be planted there (a FIFO, a huge file).
bool HostsFileAddress(const std::string& name, uint32_t* addr) {
  std::string text;
  if (!corvane::ReadCappedFile("C:\\Windows\\System32\\drivers\\etc\\hosts", &text)) return false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Everything from '#' on is dropped. The first word must be a strict IPv4 address, so lines
    // with any other address form are skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string address, host;
    if (!(words >> address)) continue;
    uint32_t a = 0;
    if (!ParseIPv4Strict(address.c_str(), &a)) continue;
    // Every later word on the line names that address, and the first match in file order wins.
    while (words >> host)
      if (strcasecmp(host.c_str(), name.c_str()) == 0) {
        *addr = a;
        return true;
      }
  }
  return false;
}
}  // namespace

struct hostent* GetHostByName(const char* name) {
  // One answer per thread, valid until the thread's next call, as Windows.
  thread_local struct {
    hostent h;
    std::string name;
    in_addr addr;
    char* addrs[2];
    char* aliases[1];
  } r;
  // A null name looks up the machine's own name. selfShort is that name up to its first dot, so
  // "box.home" gives "box".
  char self[256] = {};
  ::gethostname(self, sizeof self - 1);
  std::string n = name ? name : self;
  std::string selfShort = std::string(self).substr(0, std::string(self).find('.'));
  uint32_t addr = 0;
  bool found = ParseIPv4Strict(n.c_str(), &addr);
  // Tests resolve names only to loopback addresses.
  if (!found && HostsFileAddress(n, &addr)) found = !TestMode() || IsLoopback(addr);
  if (!found && (strcasecmp(n.c_str(), "localhost") == 0 ||
                 (TestMode() && (strcasecmp(n.c_str(), self) == 0 || strcasecmp(n.c_str(), selfShort.c_str()) == 0)))) {
    addr = htonl(INADDR_LOOPBACK);
    found = true;
  }
  if (!found && !TestMode()) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Asks for IPv4 answers only and takes the first result.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(n.c_str(), nullptr, &hints, &res) == 0 && res) {
      addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
      found = true;
    }
    if (res) ::freeaddrinfo(res);
  }
  if (!found) {
    Fail(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  // Filled only on success, so a failed lookup leaves this thread's previous answer in place.
  r.name = n;
  r.addr.s_addr = addr;
  // The address list holds one entry in the same per-thread storage, then a null; the alias list
  // is empty.
  r.addrs[0] = reinterpret_cast<char*>(&r.addr);
  r.addrs[1] = nullptr;
  r.aliases[0] = nullptr;
  r.h.h_name = r.name.data();
  r.h.h_aliases = r.aliases;
  r.h.h_addrtype = AF_INET;
  r.h.h_length = sizeof(in_addr);
  r.h.h_addr_list = r.addrs;
  return &r.h;
}

}  // namespace ws
}  // namespace corvane
