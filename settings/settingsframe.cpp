#include "settings/settingsframe.h"

#include <algorithm>
#include <cstdio>

#include "app/agentchannel.h"
#include "app/corvanedlg.h"
#include "app/log.h"
#include "ui/resload.h"

namespace {

constexpr int kIpColumn = 1;
constexpr int kKeyColumn = 3;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGreen = 0x008000;

bool Listed(std::span<const int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void CopyCell(CListCtrl& list, int row, int col, char* out, int size) {
  out[0] = '\0';
  list.GetItemText(row, col, out, size);
  out[size - 1] = '\0';
}

}  // namespace

CSettingsFrame::CSettingsFrame(UINT templateId, UINT iconId, const char* saveCaption, SaveShape shape,
                               CWnd* parent, int countLineId)
    : CDialog(templateId, parent),
      m_nIconId(iconId),
      m_pszSaveCaption(saveCaption),
      m_shape(shape),
      m_nCountLineId(countLineId) {}

void CSettingsFrame::FormatMachineCountLine(char* out, size_t size, int checkedCount) {
  if (checkedCount < 2)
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

  char line[64];
  const int count = g_pMainDlg->m_nCheckedCount;
  FormatMachineCountLine(line, sizeof line, count);
  m_bPresetFromCopy = FALSE;
  if (count < 2) {
    char key[16];
    if (FirstCheckedKeyNo(key, sizeof key)) {
      char mirror[256];
      FormatLastSettingsFile(mirror, sizeof mirror, key);
      PresetFromMirror(mirror);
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
  const PushOrder order = m_shape == SaveShape::Refusable ? PushOrder::WriteFirst : PushOrder::ResetFirst;
  CSettingsPush push;
  WriteLog(m_pszSaveCaption);
  CListCtrl& list = g_pMainDlg->m_lstClients;
  int handled = 0;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (!list.GetCheck(row)) continue;
    char keyNo[32], ip[32];
    CopyCell(list, row, kKeyColumn, keyNo, sizeof keyNo);
    CopyCell(list, row, kIpColumn, ip, sizeof ip);
    CSettingsTarget target;
    target.row = row;
    if (!push.Begin(target, keyNo, ip)) continue;
    if (order == PushOrder::ResetFirst) ResetPushedRow(row);
    CSettingsContext ctx(target, push.Stamp());
    WriteSettings(ctx);
    if (order == PushOrder::WriteFirst) ResetPushedRow(row);
    push.WriteStamps(target);
    push.Finish(target);
    ++handled;
  }
  // Stamps of the whole push, then the notices.
  push.Complete();
  if (m_shape == SaveShape::NoValidation || handled > 0) push.ReportOutcome("Settings will apply shortly");
  return handled;
}

void CSettingsFrame::OnOK() {
  if (m_shape == SaveShape::Refusable && !ValidateSettings()) return;
  PushToCheckedRows();
  CDialog::OnOK();
}

HBRUSH CSettingsFrame::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  HBRUSH white = g_pMainDlg->m_hbrWhite;
  const int id = wnd && wnd != this ? wnd->GetDlgCtrlID() : 0;
  if (id != 0 && id == m_nCountLineId) {
    dc->SetBkColor(kWhite);
    dc->SetTextColor(kGreen);
    return white;
  }
  if (id != 0 && Listed(ColourControls(), id)) {
    dc->SetBkColor(kWhite);
    return white;
  }
  return ctlColor == CTLCOLOR_DLG ? white : brush;
}

BOOL CSettingsFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (wnd && wnd != this && Listed(CursorControls(), wnd->GetDlgCtrlID())) {
    SetCursor(g_pMainDlg->m_hHandCursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}
