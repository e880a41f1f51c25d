#include "services/agentchannel.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/hub.h"
#include "services/log.h"
#include "platform/strings.h"
#include "platform/timeutil.h"
#include "platform/winsock.h"
#include "ui/msgbox.h"

namespace {

void LogWithText(const char* format, const char* text) {
  char line[128];
  snprintf(line, sizeof(line), format, text);
  WriteLog(line);
}

// Addresses no agent can have: "this network" (0.0.0.0/8), multicast
// (224.0.0.0/4) and the reserved block (240.0.0.0/4) but for the all-ones
// broadcast, which the channel allows.
bool AgentAddress(uint32_t netOrder) {
  const uint32_t a = ntohl(netOrder);
  if (a == 0xFFFFFFFFu) return true;
  return (a >> 24) != 0 && (a >> 28) != 0xE && (a >> 28) != 0xF;
}

// One datagram socket for a send to the agent, broadcast allowed as the
// agents have always been reached; INVALID_SOCKET (logged) on failure.
// A target that is not a plain dotted address is refused here: the address
// parser would turn it into the all-ones broadcast.
SOCKET OpenAgentSocket(const char* ip, SOCKADDR_IN* to) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(1, 1), &wsa);
  uint32_t addr = 0;
  if (!AgentSendAddress(ip, &addr)) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    LogWithText("Error in notifying :%s", ip);
    return INVALID_SOCKET;
  }
  BOOL broadcast = 1;
  setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&broadcast), sizeof(broadcast));
  memset(to, 0, sizeof(*to));
  to->sin_family = AF_INET;
  to->sin_port = htons(kClientPort);
  to->sin_addr.s_addr = addr;
  return s;
}

// The reply socket of the status query, bound before the query goes out so
// that a fast answer is not lost. INVALID_SOCKET after telling the user.
SOCKET OpenReplySocket() {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    HubMessageBox(3, 1, "Failed to update status");
    return INVALID_SOCKET;
  }
  DWORD timeout = kStatusReplyTimeoutMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  SOCKADDR_IN local;
  memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  local.sin_port = htons(kConsoleReplyPort);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(s, reinterpret_cast<const SOCKADDR*>(&local), sizeof(local)) == SOCKET_ERROR) {
    closesocket(s);
    WriteLog("bind failed from Update Row");
    HubMessageBox(3, 1, "Failed to update status");
    return INVALID_SOCKET;
  }
  return s;
}

// Copies the text up to the next '$' into out (cut to size); advances *pos
// past the '$'. Without a '$' the field is empty and the walk ends there.
// FALSE when the field holds a control character (escape sequences
// included): that is no text an agent sends, and it would be shown as is.
bool NextReplyField(const char** pos, const char* end, char* out, size_t size) {
  out[0] = '\0';
  if (*pos == nullptr) return true;
  const char* start = *pos;
  const char* dollar = static_cast<const char*>(memchr(start, '$', end - start));
  if (dollar == nullptr) {
    *pos = nullptr;
    return true;
  }
  for (const char* c = start; c < dollar; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
  size_t n = static_cast<size_t>(dollar - start);
  if (n >= size) n = size - 1;
  memcpy(out, start, n);
  out[n] = '\0';
  *pos = dollar + 1;
  return true;
}

}  // namespace

int HubMessageBox(int kind, int buttons, const char* text) {
  if (g_pMainDlg == nullptr || g_pMainDlg->m_pfnSetMessageBox == nullptr) return 0;
  auto* ask = g_pMainDlg->m_pfnSetMessageBox;
  return corvane::ui::AsMessageBox([&] { return ask(kind, buttons, text); });
}

BOOL AgentSendAddress(const char* ip, uint32_t* netOrder) {
  uint32_t addr = 0;
  if (ip == nullptr || !corvane::ParseIPv4Strict(ip, &addr) || !AgentAddress(addr)) {
    LogWithText("Error in notifying :%s", ip ? ip : "");
    return FALSE;
  }
  if (netOrder) *netOrder = addr;
  return TRUE;
}

BOOL ParseStatusReply(const char* bytes, int length, StatusReply* out) {
  memset(out, 0, sizeof(*out));
  if (bytes == nullptr || length < 1 || bytes[0] != '8') return FALSE;
  // The text ends at its first NUL, as the agent's string did.
  const char* nul = static_cast<const char*>(memchr(bytes, '\0', length));
  const char* end = nul ? nul : bytes + length;
  // The kind and the byte after it (the agent's '$') are dropped unread.
  const char* pos = end - bytes >= 2 ? bytes + 2 : end;
  // The key number is a file-name stem everywhere else: take it only whole.
  char key[64];
  NextReplyField(&pos, end, key, sizeof(key));
  if (strlen(key) != 12) return FALSE;
  for (const char* c = key; *c; ++c)
    if (!isalnum(static_cast<unsigned char>(*c))) return FALSE;
  memcpy(out->keyNo, key, 13);
  if (!NextReplyField(&pos, end, out->host, sizeof(out->host)) ||
      !NextReplyField(&pos, end, out->updateDate, sizeof(out->updateDate)) ||
      !NextReplyField(&pos, end, out->expiryDate, sizeof(out->expiryDate))) {
    memset(out, 0, sizeof(*out));
    return FALSE;
  }
  return TRUE;
}

void NotifyClientSettings(const char* ip) {
  SOCKADDR_IN to;
  SOCKET s = OpenAgentSocket(ip, &to);
  if (s == INVALID_SOCKET) return;
  const int sent = sendto(s, "GSUI", 4, 0, reinterpret_cast<const SOCKADDR*>(&to), sizeof(to));
  closesocket(s);
  // The log tells what happened: a datagram that did not go out was no notice.
  LogWithText(sent == SOCKET_ERROR ? "Error in notifying :%s" : "notified to:%s", ip);
}

void SendClientCommand(const char* ip, const char* text, CHub* dlg, int row) {
  SOCKADDR_IN to;
  SOCKET s = OpenAgentSocket(ip, &to);
  if (s == INVALID_SOCKET) {
    // A status query that cannot go out has no reply to wait for.
    if (row != -1) HubMessageBox(3, 1, "Failed to update status");
    return;
  }
  char buf[1024];
  snprintf(buf, sizeof(buf), "%s", text ? text : "");
  // A failed reply socket was already reported; the text still goes out.
  SOCKET reply = row != -1 ? OpenReplySocket() : INVALID_SOCKET;
  const int sent =
      sendto(s, buf, static_cast<int>(strlen(buf)), 0, reinterpret_cast<const SOCKADDR*>(&to), sizeof(to));
  if (reply != INVALID_SOCKET) {
    if (sent == SOCKET_ERROR) {
      closesocket(reply);
      HubMessageBox(3, 1, "Failed to update status");
    } else {
      ReceiveStatusReply(reply, ip, dlg, row);
    }
  }
  closesocket(s);
  LogWithText(sent == SOCKET_ERROR ? "Error in notifying :%s" : "notified to:%s", ip);
  Sleep(10);
}

void ReceiveStatusReply(uintptr_t replySocket, const char* ip, CHub* dlg, int row) {
  SOCKET s = static_cast<SOCKET>(replySocket);
  char buf[1025];
  memset(buf, 0, sizeof(buf));
  SOCKADDR_IN from;
  int fromLen = sizeof(from);
  int got = recvfrom(s, buf, 1024, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLen);
  if (got == SOCKET_ERROR) {
    int error = WSAGetLastError();
    HubMessageBox(3, 1, "Failed to update status");
    closesocket(s);
    char line[64];
    snprintf(line, sizeof(line), "RecvFrom : %d", error);
    WriteLog(line);
    return;
  }
  closesocket(s);
  StatusReply reply;
  const char* sender = inet_ntoa(from.sin_addr);
  if (_stricmp(sender, ip) != 0 || !ParseStatusReply(buf, got, &reply) || dlg == nullptr) {
    HubMessageBox(3, 1, "Failed to update status");
    return;
  }
  CListCtrl& list = dlg->m_lstClients;
  list.SetItemText(row, 2, reply.host);
  list.SetItemText(row, 3, reply.keyNo);
  list.SetItemText(row, 4, reply.updateDate);
  list.SetItemText(row, 18, reply.expiryDate);
  HubMessageBox(11, 1, "Status updated successfully");
}
