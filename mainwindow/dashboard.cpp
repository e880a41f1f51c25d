/*
 * Shows the home view's dashboard: the count badges next to the navigation buttons and a bar chart
 * of the client counters. ApplyDashboardShare adds or removes one row's flags from the main
 * window's counters. ShowDashboardChart first refreshes the badges from those counters through
 * BadgeCounter, then sizes, titles and fills the chart from them. Every call to ShowDashboardChart
 * reads the counters as they stand, so they must be up to date before it runs.
 */
#include "mainwindow/dashboard.h"

#include <cstdio>

#include "services/agentchannel.h"
#include "services/clientlist.h"
#include "mainwindow/corvanedlg.h"
#include "platform/module.h"

// Owner-draws the badge. It fills the badge with the brush the parent returns for a static
// control, then draws the centred text on a transparent background so that fill shows through.
void CBadgeBtn::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CWnd* parent = GetParent();
  if (!dc || !parent) return;
  CRect rc(dis->rcItem);
  HBRUSH brush = parent->OnCtlColor(dc, this, CTLCOLOR_STATIC);
  if (brush) dc->FillRect(&rc, CBrush::FromHandle(brush));
  CString text;
  GetWindowText(text);
  CFont* old = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc->SelectObject(old);
}

// Maps a badge control id to the counter it shows. Each id in kBadgeIds has a case here, and any
// other id gives nullptr.
int* CCorvaneDlg::BadgeCounter(int id) {
  switch (id) {
    case 1292: return &m_nOldUpdates;
    case 1293: return &m_nScanAborted;
    case 1294: return &m_nShieldOff;
    case 1295: return &m_nExpiringSoon;
    case 1296: return &m_nAppControlOff;
    case 1299: return &m_nAutoBackupOff;
    case 1300: return &m_nWebShieldOff;
    case 1307: return &m_nLowDiskPcs;
    default: return nullptr;
  }
}

// A count below 1 leaves the badge empty: 0 gives "" and 12 gives "12". Invalidate makes the
// owner-drawn badge repaint with the new text.
void CCorvaneDlg::ShowNavigationCounters() {
  for (int id : kBadgeIds) {
    const int n = *BadgeCounter(id);
    char text[16] = "";
    if (n >= 1) std::snprintf(text, sizeof text, "%d", n);
    SetDlgItemText(id, text);
    if (CWnd* w = GetDlgItem(id)) w->Invalidate();
  }
}

void CCorvaneDlg::ShowDashboardChart() {
  ShowNavigationCounters();

  CRect work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int W = work.Width(), H = work.Height();
  // The chart's rectangle is a fixed share of the work area. For a 1920x1040 area it is left 384,
  // top 253, right 1882 and bottom 873, with each value truncated toward zero.
  const CRect rc(W / 5, static_cast<int>(H / 4.1), static_cast<int>(W / 1.02), static_cast<int>(H / 1.19));
  const CBarChart::Prepared prepared = m_chartDashboard.CreateOrEmpty(rc, this);
  if (prepared == CBarChart::kFailed) {
    HubMessageBox(1, 1, "Unable to create the chart control");
    return;
  }
  // Behind the home page: its green areas show the chart.
  if (prepared == CBarChart::kCreated) {
    m_chartDashboard.SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PutHomeBannerUnderChart(this);
  }

  CString title = "Halvorn Dunmark";
  // Index 0 is the filter's placeholder, and -1 means no selection or no combo window. Only a real
  // choice appends the group name to the title, cut to 255 characters.
  const int sel = m_cmbGroup.GetSafeHwnd() ? m_cmbGroup.GetCurSel() : -1;
  if (sel > 0) {
    CString group;
    m_cmbGroup.GetLBText(sel, group);
    title.Format("Halvorn Dunmark - %s", group.Left(255).GetString());
  }
  m_chartDashboard.SetTitle(title);
  m_chartDashboard.SetBKColor(kDashboardBackground);

  struct BarSpec {
    const char* label;
    COLORREF colour;
    int counter;
  };
  // The bars appear in this fixed order, and each takes the counter's value at the time of this
  // call.
  const BarSpec bars[] = {
      {"Total PCs", 0xF8D8AF, m_nTotalPcs},
      {"Expiry in 30 days", 0x468EFF, m_nExpiringSoon},
      {"Shield Off", 0x4646D6, m_nShieldOff},
      {"App Control Off", 0x8E468E, m_nAppControlOff},
      {"Old Updates", 0x0FBDF6, m_nOldUpdates},
      {"Threats Cleaned", 0x268558, m_nThreatsCleaned},
      {"Threats Blocked", 0x00BA8B, m_nThreatsBlocked},
      {"Scan Aborted", 0x8E8E00, m_nScanAborted},
  };
  for (const BarSpec& b : bars) m_chartDashboard.AddBar(b.label, b.colour, FALSE, static_cast<double>(b.counter));
  m_chartDashboard.Redraw();
}

// Does nothing when the window is null or has no control 1012.
void PutHomeBannerUnderChart(CWnd* mainWindow) {
  if (CWnd* banner = mainWindow ? mainWindow->GetDlgItem(1012) : nullptr)
    banner->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CCorvaneDlg::ShowDashboardPanel(int nCmdShow) {
  if (m_chartDashboard.IsWindow()) m_chartDashboard.ShowWindow(nCmdShow);
}

// Looks up the export by name on every call. Nothing happens when the module is not loaded or the
// export is missing.
void CCorvaneDlg::OnShowLowDriveList() {
  if (!m_hMessagingModule) return;
  typedef void (*PFN_SHOWLOWDRIVELIST)();
  auto fn = reinterpret_cast<PFN_SHOWLOWDRIVELIST>(
      reinterpret_cast<void*>(GetProcAddress(m_hMessagingModule, "ShowLowDriveList")));
  if (fn) fn();
}

// Each bit set in share moves one counter by sign. For example, shield-off and old-update bits
// with sign -1 lower both counters by one. Calling with +1 and then -1 for the same share leaves
// the counters as they were. m_nTotalPcs and m_nLowDiskPcs are never changed here.
void ApplyDashboardShare(CCorvaneDlg* dlg, unsigned share, int sign) {
  if (!dlg) return;
  auto add = [&](unsigned bit, int& counter) {
    if (share & bit) counter += sign;
  };
  add(kShareOldUpdate, dlg->m_nOldUpdates);
  add(kShareShieldOff, dlg->m_nShieldOff);
  add(kShareAppControlOff, dlg->m_nAppControlOff);
  add(kShareScanAborted, dlg->m_nScanAborted);
  add(kShareThreatsCleaned, dlg->m_nThreatsCleaned);
  add(kShareThreatsBlocked, dlg->m_nThreatsBlocked);
  add(kShareExpiringSoon, dlg->m_nExpiringSoon);
  add(kShareAutoBackupOff, dlg->m_nAutoBackupOff);
  add(kShareWebShieldOff, dlg->m_nWebShieldOff);
}
