// The remote-desktop request of the main window's "Remote" button: asks
// the agent of the marked PC to accept remote control ("REMOTE", with the
// user's consent, or "REMOTE_NOPERM"), waits for its reply on the console
// reply port, and starts the remote viewer with the PC's IP.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

class CHub;
class CWnd;

// Consent flag of the last request: 1 "REMOTE", 0 "REMOTE_NOPERM".
extern int g_nRemoteConsent;

inline constexpr DWORD kRemoteReplyTimeoutMs = 5000;

// A reply is accepted when it comes from the PC's own address, is not
// empty, and its text (all length bytes) occurs in the word sent, case
// ignored.
bool AcceptRemoteReply(const char* reply, int length, const char* fromIp, const char* pcIp, const char* sentWord);

// The viewer's command line: its path quoted and the IP, as two arguments.
// FALSE when ip is not a plain dotted IPv4 address.
BOOL ViewerCommandLine(const char* viewerPath, const char* ip, std::string* commandLine);

// Stops a request in flight (its waits end at once) and joins it.
void StopRemoteRequest();
// TRUE while a request runs.
BOOL RemoteRequestRunning();

// The window that asked for a request and what the request shows on it: run
// on the GUI thread, and only while hub is still g_pMainDlg and hwnd still
// names window.
struct RemoteRequestView {
  CHub* hub = nullptr;
  CWnd* window = nullptr;
  HWND hwnd = nullptr;
  std::function<void()> hideBusy;      // the busy picture goes
  std::function<void()> requestEnded;  // the busy picture goes, "Remote" works again
};
// Starts the request for ip on a worker ("REMOTE" when consent is set,
// else "REMOTE_NOPERM"); the previous one must have been stopped.
void StartRemoteRequest(const std::string& ip, int consent, RemoteRequestView view);
