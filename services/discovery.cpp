/*
 * Walks the Windows network neighbourhood on one worker thread, appends each server not listed in
 * AllClients.ini to NonHV.ini, and shows that list in a dialog. StartDiscoveryThread reaps the
 * previous walk and starts DiscoveryMain, which runs the recursive EnumerateNetworkComputers.
 * RecordComputer filters each server through AllClients.ini and IsNewUnprotectedName before it
 * resolves the address and writes entry count+1 and the new COUNT. The shared g_stop flag, checked
 * between entries, lets StopDiscoveryThread and the Walker destructor end a walk early, and
 * g_threadMu serializes starting and joining.
 */
#include "services/discovery.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "services/hub.h"
#include "services/log.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/winsock.h"
#include "ui/guithread.h"
#include "ui/resload.h"

// Stays 0 until the call posted by DiscoveryMain sets it, and that call sets it only when
// ShowUnprotectedPcsFound returns true.
std::atomic<int> g_nNonProtectedBitmap{0};
// Set only by a walk that finished without being stopped.
std::atomic<BOOL> g_bUnprotectedScanDone{FALSE};

namespace {

// The most one neighbourhood entry may take.
constexpr DWORD kMaxEnumBuffer = 1 << 20;

std::string NonHvPath(const char* dataFolder) { return std::string(dataFolder) + "\\NonHV.ini"; }

std::mutex g_threadMu;
// The stop request of the current walk; StartDiscoveryThread clears it after reaping the previous
// thread.
std::atomic<bool> g_stop{false};
// Joined at close; a walk still running at exit is stopped and joined too.
struct Walker {
  std::unique_ptr<std::thread> thread;
  ~Walker() {
    // At static destruction a running walk is asked to stop, so the join ends at its next entry.
    g_stop = true;
    if (thread && thread->joinable()) thread->join();
  }
} g_walker;

void RecordComputer(const char* name, const char* dataFolder) {
  const std::string all = std::string(dataFolder) + "\\AllClients.ini";
  char known[64];
  // A name already in the Clients section of AllClients.ini reads as something other than the
  // default "-" and is not recorded.
  GetPrivateProfileStringA("Clients", name, "-", known, sizeof known, all.c_str());
  if (std::strcmp(known, "-") != 0) return;
  const std::string ini = NonHvPath(dataFolder);
  // The count read here also numbers the new entry: with COUNT 4, the new PC is written as key "5"
  // and COUNT becomes 5.
  const int count = corvane::BoundedProfileCount("NONHV", "COUNT", "", ini.c_str());
  if (!IsNewUnprotectedName(name, count, ini.c_str())) return;
  std::string value = name;
  // The first address from the name lookup is stored after a comma; a failed lookup stores "-", as
  // in "PC7,-".
  if (hostent* h = gethostbyname(name); h && h->h_addr_list && h->h_addr_list[0]) {
    in_addr a;
    std::memcpy(&a, h->h_addr_list[0], sizeof a);
    value += std::string(",") + inet_ntoa(a);
  } else {
    value += ",-";
  }
  char key[16];
  std::snprintf(key, sizeof key, "%d", count + 1);
  // No count past an entry that was not written.
  if (!WritePrivateProfileStringA("NONHV", key, value.c_str(), ini.c_str()) ||
      !WritePrivateProfileStringA("NONHV", "COUNT", std::to_string(count + 1).c_str(), ini.c_str()))
    WriteLog(("Error in writing :" + ini).c_str());
}

void DiscoveryMain(std::string dataFolder) {
  // nullptr starts the walk at the top of the neighbourhood; the call returns early once g_stop is
  // set.
  EnumerateNetworkComputers(nullptr, dataFolder.c_str(), g_stop);
  // A stopped walk leaves both the done flag and the bitmap untouched.
  if (g_stop.load()) return;
  g_bUnprotectedScanDone = TRUE;
  const std::string ini = NonHvPath(dataFolder.c_str());
  // Nothing is posted when the file lists no PC (COUNT missing or 0).
  if (GetPrivateProfileIntA("NONHV", "COUNT", 0, ini.c_str()) == 0) return;
  // Controls belong to the GUI thread: the picture changes by a posted call.
  corvane::ui::PostToGuiThread([] {
    // Runs later on the GUI thread. If the main dialog is gone or ShowUnprotectedPcsFound returns
    // false, the bitmap stays as it was.
    if (!g_pMainDlg || !g_pMainDlg->ShowUnprotectedPcsFound()) return;
    g_nNonProtectedBitmap = 341;
  });
}

}  // namespace

BOOL IsNewUnprotectedName(const char* name, int count, const char* nonHvIni) {
  // "tsclient" is never recorded, whatever the file holds.
  if (_stricmp(name, "tsclient") == 0) return FALSE;
  // The entries present only: a missing one names no PC.
  for (int i : corvane::ProfileKeyNumbers("NONHV", "", count, nonHvIni)) {
    char key[16], entry[512];
    std::snprintf(key, sizeof key, "%d", i);
    GetPrivateProfileStringA("NONHV", key, "-", entry, sizeof entry, nonHvIni);
    std::string part = entry;
    // The address follows the last comma: a name may hold commas itself.
    part = part.substr(0, part.rfind(','));
    if (_stricmp(part.c_str(), name) == 0) return FALSE;
  }
  return TRUE;
}

void EnumerateNetworkComputers(LPNETRESOURCEA container, const char* dataFolder, const std::atomic<bool>& stop) {
  HANDLE e = nullptr;
  if (WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container, &e) != NO_ERROR) return;
  std::vector<char> buffer(16384);
  for (;;) {
    // A count of -1 asks for as many entries as fit in size bytes.
    DWORD count = static_cast<DWORD>(-1), size = static_cast<DWORD>(buffer.size());
    const DWORD result = WNetEnumResourceA(e, &count, buffer.data(), &size);
    // An entry larger than the buffer: room for it, and the walk goes on
    // with the rest of the container.
    if (result == ERROR_MORE_DATA && size > buffer.size() && size <= kMaxEnumBuffer) {
      buffer.resize(size);
      continue;
    }
    // Any other result ends this container, including ERROR_NO_MORE_ITEMS at its end and a needed
    // size above kMaxEnumBuffer.
    if (result != NO_ERROR) break;
    auto* entries = reinterpret_cast<NETRESOURCEA*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (stop.load()) {
        // The handle is closed before returning. Callers up the recursion see the same flag at
        // their next entry and return too.
        WNetCloseEnum(e);
        return;
      }
      NETRESOURCEA& r = entries[i];
      if (r.dwDisplayType == RESOURCEDISPLAYTYPE_SERVER) {
        // The first two characters, the leading backslashes of a UNC server name, are skipped; a
        // name of two or fewer characters is ignored.
        if (r.lpRemoteName && std::strlen(r.lpRemoteName) > 2) RecordComputer(r.lpRemoteName + 2, dataFolder);
      } else if (r.dwUsage & RESOURCEUSAGE_CONTAINER) {
        // Containers are entered depth-first while this container's entries stay in its buffer;
        // the child call uses its own buffer and handle.
        EnumerateNetworkComputers(&r, dataFolder, stop);
      }
    }
  }
  WNetCloseEnum(e);
}

void StartDiscoveryThread(const char* dataFolder) {
  std::lock_guard<std::mutex> lock(g_threadMu);
  // One walk per main window: a finished one is reaped first.
  if (g_walker.thread && g_walker.thread->joinable()) g_walker.thread->join();
  // The flag is cleared only after the join, so the new thread does not start out already stopped.
  g_stop = false;
  // The folder is copied into a std::string, so the caller's buffer need not outlive the thread.
  g_walker.thread = std::make_unique<std::thread>(DiscoveryMain, std::string(dataFolder));
}

void JoinDiscoveryThread() {
  std::lock_guard<std::mutex> lock(g_threadMu);
  if (g_walker.thread && g_walker.thread->joinable()) g_walker.thread->join();
  // reset leaves no thread for the Walker destructor to join.
  g_walker.thread.reset();
}

void StopDiscoveryThread() {
  // The flag is set before the lock is taken, so the walk can end while this call waits for it.
  g_stop = true;
  JoinDiscoveryThread();
}

// ---- the list of PCs without the product

BEGIN_MESSAGE_MAP(CNonHV, CDialogSK)
  ON_BN_CLICKED(1000, OnCloseButton)
  ON_WM_SETCURSOR()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CNonHV::CNonHV(CWnd* pParent) : CDialogSK(IDD, pParent) {}
CNonHV::~CNonHV() {
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

void CNonHV::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, 1029, m_lstPcs);
  DDX_Control(pDX, 1000, m_btnClose);
}

BOOL CNonHV::OnInitDialog() {
  CDialogSK::OnInitDialog();
  ModifyStyle(0, WS_SYSMENU);
  SetBitmap(corvane::ui::LoadBitmapById(152));
  m_btnClose.LoadBitmaps(167);
  m_lstPcs.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_lstPcs.InsertColumn(0, "Machine Name", LVCFMT_LEFT, 250);
  m_lstPcs.InsertColumn(1, "IP Address", LVCFMT_LEFT, 185);
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  char common[MAX_PATH] = {0};
  SHGetSpecialFolderPathA(nullptr, common, CSIDL_COMMON_APPDATA, TRUE);
  // Reads NonHV.ini from the common application data folder; the TRUE argument asks
  // SHGetSpecialFolderPathA to create that folder if it is missing.
  LoadUnprotectedPcs((std::string(common) + "\\Halvorn\\NonHV.ini").c_str());
  return TRUE;
}

void CNonHV::LoadUnprotectedPcs(const char* path) {
  const int count = corvane::ProfileCount("NONHV", "COUNT", path);
  for (int i : corvane::ProfileKeyNumbers("NONHV", "", count, path)) {
    char key[16], entry[512];
    std::snprintf(key, sizeof key, "%d", i);
    GetPrivateProfileStringA("NONHV", key, "-", entry, sizeof entry, path);
    // Keys that the file lacks read back as "-" and are skipped.
    if (std::strcmp(entry, "-") == 0) continue;
    const std::string text = entry;
    const size_t first = text.find(','), last = text.rfind(',');
    const std::string name = first == std::string::npos ? "-" : text.substr(0, first);
    const std::string ip = last == std::string::npos ? "-" : text.substr(last + 1);
    // Each entry is appended at the end of the list, so rows follow entry numbers.
    const int row = m_lstPcs.InsertItem(m_lstPcs.GetItemCount(), name.c_str());
    m_lstPcs.SetItemText(row, 1, ip.c_str());
  }
}

void CNonHV::OnCloseButton() { EndDialog(IDCANCEL); }

BOOL CNonHV::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The hand cursor is taken from the main dialog only when both the dialog and its cursor exist;
  // otherwise the default handler runs.
  if (pWnd && pWnd != this && pWnd->GetDlgCtrlID() == 1000 && g_pMainDlg && g_pMainDlg->m_hHandCursor) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialogSK::OnSetCursor(pWnd, nHitTest, message);
}

HBRUSH CNonHV::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CDialogSK::OnCtlColor(pDC, pWnd, nCtlColor); }

BEGIN_MESSAGE_MAP(CNonKDSPCs, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CNonKDSPCs::CNonKDSPCs(CWnd* pParent) : CDialog(IDD, pParent) {}
CNonKDSPCs::~CNonKDSPCs() {
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

HBRUSH CNonKDSPCs::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // The brush is created on the first color message, and every control and the background get
  // white.
  if (!m_hbrWhite) m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  pDC->SetBkColor(0xFFFFFF);
  return m_hbrWhite;
}
