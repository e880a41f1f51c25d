/*
 * Shared machinery of the settings dialogs. OnInitDialog binds the controls, runs the dialog's
 * InitControls, writes the machine-count line and pre-sets the controls from the first checked
 * PC's mirror file when fewer than two PCs are checked, else from the defaults. OnOK validates
 * refusable dialogs; PushToCheckedRows then walks the checked rows of the main client list,
 * calling Begin, WriteSettings, the stamps and Finish for each PC before Complete.
 * PushToCheckedRowsFromWorker runs the same per-PC steps over a snapshot of the rows. The colour
 * and cursor handlers match a control's id against the dialog's lists.
 */
#include "settings/settingsframe.h"

#include <algorithm>
#include <cstdio>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/profile.h"
#include "platform/timeutil.h"
#include "ui/resload.h"

namespace {

constexpr int kIpColumn = 1;
constexpr int kKeyColumn = 3;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGreen = 0x008000;

bool Listed(std::span<const int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void CopyCell(CListCtrl& list, int row, int col, char* out, int size) {
  // out is empty when nothing is copied and always ends inside size bytes; size must be at least
  // 1.
  out[0] = '\0';
  list.GetItemText(row, col, out, size);
  out[size - 1] = '\0';
}

}  // namespace

SYSTEMTIME CSettingsContext::Moment() const {
  SYSTEMTIME st{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Any stamp that does not yield all six fields falls back to the local clock, so Moment always
  // returns a filled time.
  if (sscanf(stamp_, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
  } else {
    GetLocalTime(&st);
  }
  return st;
}

HBRUSH SettingsCtlColor(CDialog& dlg, CDC* dc, CWnd* wnd, UINT ctlColor, int countLineId,
                        std::span<const int> whiteIds, std::span<const ControlTextColour> colouredIds) {
  // The base handler runs first so its brush is on hand for every control not listed.
  HBRUSH brush = dlg.CDialog::OnCtlColor(dc, wnd, ctlColor);
  HBRUSH white = g_pMainDlg->m_hbrWhite;
  // The dialog itself and a null window give id 0, which matches nothing below.
  const int id = wnd && wnd != &dlg ? wnd->GetDlgCtrlID() : 0;
  // The count line wins over both lists.
  if (id != 0 && id == countLineId) {
    dc->SetBkColor(kWhite);
    dc->SetTextColor(kGreen);
    return white;
  }
  if (id != 0) {
    // Coloured entries are tried before the plain white list, so a control in both gets its own
    // text colour.
    for (const ControlTextColour& c : colouredIds) {
      if (c.id != id) continue;
      dc->SetBkColor(kWhite);
      dc->SetTextColor(c.text);
      return white;
    }
    if (Listed(whiteIds, id)) {
      dc->SetBkColor(kWhite);
      return white;
    }
  }
  // Among unlisted parts only the dialog's own background is white.
  return ctlColor == CTLCOLOR_DLG ? white : brush;
}

BOOL SettingsHandCursor(CDialog& /*dlg*/, CWnd* wnd, std::span<const int> cursorIds) {
  // FALSE lets the caller fall back to the default cursor.
  if (!wnd || !Listed(cursorIds, wnd->GetDlgCtrlID())) return FALSE;
  SetCursor(g_pMainDlg->m_hHandCursor);
  return TRUE;
}

int PushToCheckedRowsFromWorker(CSettingsPush& push, const std::function<void(CSettingsContext&)>& write) {
  struct Row {
    int row;
    char keyNo[32];
    char ip[32];
  };
  std::vector<Row> rows;
  CListCtrl& list = g_pMainDlg->m_lstClients;
  {
    // The list is locked only while the checked rows are copied; the files are written afterwards
    // without holding it.
    CListCtrl::RowLock hold(list);
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (!list.GetCheck(row)) continue;
      Row r{row, {}, {}};
      CopyCell(list, row, kKeyColumn, r.keyNo, sizeof r.keyNo);
      CopyCell(list, row, kIpColumn, r.ip, sizeof r.ip);
      rows.push_back(r);
    }
  }
  int handled = 0;
  // Pointers into rows stay valid because rows is not resized after the snapshot.
  std::vector<const Row*> written;
  for (const Row& r : rows) {
    CSettingsTarget target;
    target.row = r.row;
    if (!push.Begin(target, r.keyNo, r.ip)) continue;
    CSettingsContext ctx(target, push.Stamp());
    write(ctx);
    // A skipped PC is neither stamped nor counted.
    if (ctx.Skipped()) continue;
    push.WriteStamps(target);
    ++handled;
    // A PC whose file could not be written keeps its row as it was.
    if (push.Finish(target)) written.push_back(&r);
  }
  // Rows are reset only after every PC was written, and each only if its key cell still holds the
  // same key.
  for (const Row* r : written)
    list.UpdateRowIfKey(r->row, kKeyColumn, r->keyNo, [](int row) { ResetPushedRow(row); });
  push.Complete();
  return handled;
}

CSettingsFrame::CSettingsFrame(UINT templateId, UINT iconId, const char* saveCaption, SaveShape shape,
                               CWnd* parent, int countLineId, FrameOptions options)
    : CDialog(templateId, parent),
      m_nIconId(iconId),
      m_pszSaveCaption(saveCaption),
      m_shape(shape),
      m_nCountLineId(countLineId),
      m_options(options) {}

void CSettingsFrame::FormatMachineCountLine(char* out, size_t size, int checkedCount, bool anyCount) {
  // Example: 0 or 1 checked gives "1 machine", 3 gives "3 machines", and with anyCount 3 gives "3
  // machine(s)".
  if (anyCount)
    snprintf(out, size, "Settings will be applied to %d machine(s)", checkedCount);
  else if (checkedCount < 2)
    snprintf(out, size, "Settings will be applied to 1 machine");
  else
    snprintf(out, size, "Settings will be applied to %d machines", checkedCount);
}

BOOL CSettingsFrame::FirstCheckedKeyNo(char* out, size_t size) {
  out[0] = '\0';
  CListCtrl& list = g_pMainDlg->m_lstClients;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (!list.GetCheck(row)) continue;
    // Read wider than a key so that a longer cell is refused, not cut to
    // another PC's name.
    char key[32];
    CopyCell(list, row, kKeyColumn, key, sizeof key);
    // Only the first checked row is looked at; an unusable key there returns FALSE without trying
    // later rows.
    if (!IsUsableKeyNo(key)) return FALSE;
    snprintf(out, size, "%s", key);
    return TRUE;
  }
  return FALSE;
}

void CSettingsFrame::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnSave);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, m_nCountLineId, m_stcMachines);
}

BOOL CSettingsFrame::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnSave.LoadBitmaps(199);
  m_btnCancel.LoadBitmaps(198);
  if (m_nIconId != 0)
    if (HICON icon = corvane::ui::LoadIconById(static_cast<int>(m_nIconId))) SetIcon(icon, FALSE);
  m_stcMachines.SetFont(&g_pMainDlg->m_fontLink);
  // The dialog's lists are filled before any pre-set selects from them.
  InitControls();

  char line[64];
  const int count = g_pMainDlg->m_nCheckedCount;
  FormatMachineCountLine(line, sizeof line, count, m_options.countLineAnyCount);
  m_bPresetFromCopy = FALSE;
  // Zero checked rows lands here too; FirstCheckedKeyNo then fails and the defaults are used.
  if (count < 2) {
    char key[16];
    if (FirstCheckedKeyNo(key, sizeof key)) {
      char mirror[256];
      FormatLastSettingsFile(mirror, sizeof mirror, key);
      PresetForPc(key, mirror);
      m_bPresetFromCopy = TRUE;
    } else {
      // No usable row to read: the defaults, as for a missing copy.
      PresetDefaults();
    }
  } else {
    PresetDefaults();
  }
  m_stcMachines.SetWindowText(line);
  return TRUE;
}

int CSettingsFrame::PushToCheckedRows() {
  CSettingsPush push(m_options.stampCopy);
  WriteLog(m_pszSaveCaption);
  CListCtrl& list = g_pMainDlg->m_lstClients;
  int handled = 0;
  // Unlike the worker push, this reads the live list on the dialog's own thread, with no snapshot.
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (!list.GetCheck(row)) continue;
    char keyNo[32], ip[32];
    CopyCell(list, row, kKeyColumn, keyNo, sizeof keyNo);
    CopyCell(list, row, kIpColumn, ip, sizeof ip);
    CSettingsTarget target;
    target.row = row;
    if (!push.Begin(target, keyNo, ip)) continue;
    CSettingsContext ctx(target, push.Stamp());
    if (m_options.stampsFirst) push.WriteStamps(target);
    WriteSettings(ctx);
    // A skip comes before anything of this PC is written (stamps first
    // has no skipping step).
    if (ctx.Skipped()) continue;
    if (!m_options.stampsFirst) push.WriteStamps(target);
    ++handled;
    // The row is reset only once the PC's file holds what it says; a PC
    // whose file could not be written keeps its row, copy and stamp.
    if (push.Finish(target)) ResetPushedRow(row);
  }
  // Stamps of the whole push, then the notices.
  push.Complete();
  // Example: NoValidation without closingOnlyWhenHandled reports even when no PC was handled; a
  // Refusable dialog reports only when handled > 0.
  const bool always = m_shape == SaveShape::NoValidation && !m_options.closingOnlyWhenHandled;
  if (always || handled > 0) push.ReportOutcome("Settings will apply shortly");
  return handled;
}

void CSettingsFrame::OnOK() {
  // A refusal returns before any PC is written, so the dialog stays open.
  if (m_shape == SaveShape::Refusable && !ValidateSettings()) return;
  PushToCheckedRows();
  // The dialog closes after the push even when no PC was handled.
  CDialog::OnOK();
}

HBRUSH CSettingsFrame::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return SettingsCtlColor(*this, dc, wnd, ctlColor, m_nCountLineId, ColourControls(), ColouredTextControls());
}

BOOL CSettingsFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // The dialog's own background keeps the default cursor.
  if (wnd && wnd != this && SettingsHandCursor(*this, wnd, CursorControls())) return TRUE;
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
