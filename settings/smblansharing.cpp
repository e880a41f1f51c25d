/*
 * Runs the SMB1 dialog. OnApply copies the chosen list entry into m_value, creates a fresh
 * CSettingsPush and starts SmbApplyThreadProc, which writes that value into the settings and
 * mirror of the checked rows. The worker then posts OnApplyDone to the GUI thread, which joins the
 * thread, reports the outcome, re-enables Apply and posts WM_CLOSE. m_hApplyThread is the busy
 * flag: it is non-null from CreateThread until OnApplyDone, and while it is set, Apply and Cancel
 * return at once. A process-wide hook, read under g_hookLock, runs first in each worker.
 */
#include "settings/smblansharing.h"

#include <cstdio>
#include <mutex>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/thread.h"
#include "settings/settingsframe.h"
#include "ui/guithread.h"
#include "ui/resload.h"

namespace {

constexpr int kCountLine = 1045;
constexpr int kSmbCheck = 1313;
constexpr int kApply = 1396;
constexpr int kSmbList = 1399;
constexpr int kWarningText = 1402;
constexpr int kWarning = 1403;
// COLORREF packs its bytes as 0x00BBGGRR, so this constant reads blue, green, red from the high
// byte down.
constexpr COLORREF kOrange = 0x347CED;

constexpr int kWhiteIds[] = {1313, 1398, 1400};
constexpr ControlTextColour kOrangeIds[] = {{kWarningText, kOrange}, {kWarning, kOrange}};
constexpr int kCursorIds[] = {1313, 1396};

// The worker copies g_applyHook under this lock, so replacing the hook while a thread starts does
// not race the read.
std::mutex g_hookLock;
std::function<void()> g_applyHook;

}  // namespace

// Affects every later worker. An empty function turns the hook off, because the worker calls it
// only when it is non-empty.
void CSmbLanSharing::SetApplyHookForTests(std::function<void()> hook) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  g_applyHook = std::move(hook);
}

CSmbLanSharing::CSmbLanSharing(CWnd* pParent) : CDialog(IDD, pParent) {}

CSmbLanSharing::~CSmbLanSharing() {
  // The dialog does not close while the thread runs; this only guards a
  // window torn down some other way.
  if (m_hApplyThread) {
    WaitForSingleObject(m_hApplyThread, INFINITE);
    CloseHandle(m_hApplyThread);
  }
}

BEGIN_MESSAGE_MAP(CSmbLanSharing, CDialog)
  ON_BN_CLICKED(kSmbCheck, OnSmbCheck)
  ON_BN_CLICKED(kApply, OnApply)
END_MESSAGE_MAP()

void CSmbLanSharing::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kApply, m_btnApply);
  DDX_Control(pDX, kSmbList, m_cmbSmb);
  DDX_Control(pDX, kCountLine, m_stcMachines);
}

BOOL CSmbLanSharing::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnApply.LoadBitmaps(199);
  if (HICON icon = corvane::ui::LoadIconById(274)) SetIcon(icon, FALSE);
  // Borrows the main dialog's link font, so g_pMainDlg must exist before this dialog opens.
  m_stcMachines.SetFont(&g_pMainDlg->m_fontLink);
  // Selects the first entry and keeps the list disabled until OnSmbCheck sees the box ticked.
  m_cmbSmb.SetCurSel(0);
  m_cmbSmb.EnableWindow(FALSE);
  char line[64];
  // The fixed text is 37 characters and an int is at most 11, so 64 bytes always fit; snprintf
  // would truncate rather than overrun.
  snprintf(line, sizeof line, "Settings will be applied to %d machines", g_pMainDlg->m_nCheckedCount);
  m_stcMachines.SetWindowText(line);
  // Height 13 and weight 700. The font is a member so it outlives the two controls that use it.
  m_fontBold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
  GetDlgItem(kWarning)->SetFont(&m_fontBold);
  GetDlgItem(kWarningText)->SetFont(&m_fontBold);
  return TRUE;
}

BOOL CSmbLanSharing::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape keys only: other messages carrying 13 or 27 pass.
  const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR;
  // Returning TRUE swallows the key, so the default OK and Cancel handling never sees it.
  if (key && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CSmbLanSharing::OnSmbCheck() { m_cmbSmb.EnableWindow(IsDlgButtonChecked(kSmbCheck) == BST_CHECKED); }

void CSmbLanSharing::OnApply() {
  // Catches a second click that arrives before the disabled button takes effect.
  if (IsApplying()) return;
  // The opening line comes before the per-PC check, so a refusal logs it too.
  WriteLog("Start Smb1 Lan Sharing onoff");
  if (IsDlgButtonChecked(kSmbCheck) != BST_CHECKED) {
    HubMessageBox(1, 1, "Please select setting to apply");
    return;
  }
  CString text;
  // GetCurSel gives -1 when nothing is selected; text then stays empty and so does m_value.
  if (m_cmbSmb.GetCurSel() >= 0) m_cmbSmb.GetLBText(m_cmbSmb.GetCurSel(), text);
  // The copy is made here, before the thread starts, so the worker never reads the combo box from
  // its own thread.
  m_value = text.GetString();
  m_push = std::make_unique<CSettingsPush>();
  // One push at a time: Apply comes back when this one ends.
  m_btnApply.EnableWindow(FALSE);
  // Storing the handle makes IsApplying true. The raw this passed to the worker stays valid
  // because Cancel is refused and the destructor waits.
  m_hApplyThread = CreateThread(nullptr, 0, SmbApplyThreadProc, this, 0, nullptr);
  // On failure the handle stays null, so the dialog is usable again; the new m_push is simply
  // replaced on the next Apply.
  if (!m_hApplyThread) {
    WriteLog("Failed to start the SMB1 thread");
    m_btnApply.EnableWindow(TRUE);
  }
}

DWORD WINAPI CSmbLanSharing::SmbApplyThreadProc(LPVOID param) {
  CSmbLanSharing* self = static_cast<CSmbLanSharing*>(param);
  {
    // The hook is copied under the lock and called outside it, so a hook that blocks does not hold
    // g_hookLock.
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> hold(g_hookLock);
      hook = g_applyHook;
    }
    if (hook) hook();
  }
  // A local copy that the lambda below captures by reference for every row.
  const std::string value = self->m_value;
  const int handled = PushToCheckedRowsFromWorker(*self->m_push, [&](CSettingsContext& ctx) {
    ctx.WriteSetting("data", "SMB1", value.c_str());
    ctx.WriteMirror("data", "SMB1", value.c_str());
  });
  // The last act: the rest, ending in the close, runs on the dialog's thread.
  corvane::ui::PostToGuiThread([self, handled] { self->OnApplyDone(handled); });
  return 0;
}

void CSmbLanSharing::OnApplyDone(int handled) {
  // The worker posted this as its last step, so the wait ends as soon as it returns. Clearing the
  // handle then ends IsApplying.
  WaitForSingleObject(m_hApplyThread, INFINITE);
  CloseHandle(m_hApplyThread);
  m_hApplyThread = nullptr;
  // When no row was handled and none failed, no outcome message is shown.
  if (handled > 0 || m_push->Failed() > 0) m_push->ReportOutcome("Settings will apply shortly");
  m_btnApply.EnableWindow(TRUE);
  WriteLog("END Smb1 Lan Sharing onoff");
  // The close is posted, so it runs after this handler, when OnCancel already sees IsApplying
  // false and closes.
  PostMessage(WM_CLOSE);
}

void CSmbLanSharing::OnCancel() {
  // WM_CLOSE reaches here too, so the close box is also refused while a push runs.
  if (IsApplying()) return;
  CDialog::OnCancel();
}

HBRUSH CSmbLanSharing::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return SettingsCtlColor(*this, dc, wnd, ctlColor, kCountLine, kWhiteIds, kOrangeIds);
}

BOOL CSmbLanSharing::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Only child controls listed in kCursorIds get the hand; the dialog itself uses the default
  // cursor.
  if (wnd && wnd != this && SettingsHandCursor(*this, wnd, kCursorIds)) return TRUE;
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
