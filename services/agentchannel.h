// The console's only direct traffic with the client agents: short UDP
// datagrams to the agent port, and one awaited reply for the status query.
// Every send opens and closes its own socket; nothing is kept between calls.
#pragma once

#include "platform/types.h"

class CHub;

// Port of the agent on every client PC, and the console's reply port.
inline constexpr unsigned short kClientPort = 23838;
inline constexpr unsigned short kConsoleReplyPort = 24606;
// How long the status query waits for its reply.
inline constexpr DWORD kStatusReplyTimeoutMs = 5000;

// Tells the agent at ip (dotted IPv4 text) to fetch its settings file
// ("GSUI"). Failures are only logged ("Error in notifying :%s"); an ip that
// is not a plain dotted address (it would turn into a broadcast) or lies in
// 0.0.0.0/8, 224.0.0.0/4 or 240.0.0.0/4 (but for 255.255.255.255) is never
// sent to.
void NotifyClientSettings(const char* ip);

// The filter of every send to an agent: TRUE with the address (network
// order) when ip is a plain dotted address that an agent can have (see
// NotifyClientSettings); FALSE, logged "Error in notifying :%s", otherwise.
BOOL AgentSendAddress(const char* ip, uint32_t* netOrder);

// Sends text to the agent at ip. When row is not -1 this is a status query:
// the reply port is bound before the text goes out, the reply is awaited and
// written into that row of dlg's client list, and the user is told the
// outcome.
void SendClientCommand(const char* ip, const char* text, CHub* dlg, int row);

// The waiting half of the status query: replySocket (a SOCKET) is already
// bound to kConsoleReplyPort; it is closed here.
void ReceiveStatusReply(uintptr_t replySocket, const char* ip, CHub* dlg, int row);

// Fields of one status reply ("8$key$host$update$expiry$"), each cut to
// its buffer; a field without its closing '$' and all after it are empty.
struct StatusReply {
  char keyNo[16];
  char host[64];
  char updateDate[32];
  char expiryDate[32];
};
// FALSE when the bytes are not a status reply the console can use: not
// starting with '8' (the byte after it is dropped unread), a key number
// that is not 12 letters or digits, or a field holding a control character.
BOOL ParseStatusReply(const char* bytes, int length, StatusReply* out);

// The messaging module's message box through the hub; 0 when the hub or
// the module is not there (headless callers, early start-up).
int HubMessageBox(int kind, int buttons, const char* text);
