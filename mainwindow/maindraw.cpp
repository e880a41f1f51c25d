// The main window's own drawing: colours of its controls, the colour of the
// client rows by their "OK" column, the hand cursor with the hover texts,
// and the icon while dragged minimised.
#include <cstring>

#include "services/clientlist.h"
#include "mainwindow/corvanedlg.h"
#include "mainwindow/dashboard.h"
#include "mainwindow/openers.h"
#include "platform/strings.h"

namespace {

bool In(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// The badges the colour and cursor rules cover: 1295 is in neither.
bool IsCountedBadge(int id) { return In(id, {1292, 1293, 1294, 1296, 1299, 1300, 1307}); }

struct HoverText {
  int id;
  const char* text;
};
const HoverText kHoverTexts[] = {
    {1026, "Search"}, {1040, "Search"},
    {1138, "Export report to desktop"}, {1139, "Export report to desktop"},
    {1018, "Remote"},
    {1292, "Old Update PCs"}, {1293, "Scan Aborted PCs"}, {1294, "Shield Off PCs"},
    {1296, "Application Control Off PCs"}, {1299, "Auto Data Backup Off PCs"}, {1300, "Web Shield Off PCs"},
    {1307, "Low Disk Space PCs"},
    {1027, "Non Protected PCs"}, {1005, "Groups Statistics"}, {1004, "Set Password"}, {1147, "Help"},
    {1028, "Support"}, {1003, "Some PCs not added in Dunmark"},
    {1360, "Scan Now"}, {1361, "Update Now"}, {1368, "Backup Now"},
    {1303, "Apply Policy"}, {1304, "Edit Policy"}, {1306, "Create Policy"},
    {1401, "SMB Setting"}, {1417, "Local Network PCs"}, {1423, "Printer Reports"},
    {1419, "Add Group"}, {1420, "Scan Network"}, {1422, "Refresh"},
    {1425, "OS Protection Setting"}, {1426, "LDM Protection Setting"},
};

// "Set" (1030) and "Rep" (1017) say what they open in the current view.
const char* SetText(int view) {
  switch (view) {
    case 1: return "Update Settings";
    case 2: return "Scan Settings";
    case 3: return "Shield Settings";
    case 4: return "Device Control Settings";
    case 5: return "Scan Schedule Settings";
    case 6: return "Reports Settings";
    case 8: return "Data Backup Settings";
    case 9: return "Web Shield && Traffic Monitor Settings";
    case 10: return "Install Software";
    case 11: return "Windows Updates";
    default: return nullptr;
  }
}
const char* RepText(int view) {
  switch (view) {
    case 2: return "Scan Reports";
    case 8: return "Data Backup Reports";
    case 9: return "Traffic Monitor Report";
    case 10: return "Application Control Report";
    case 11: return "Windows Updates";
    default: return nullptr;
  }
}

const int kHandOnly[] = {1000, 1001, 1002, 1006, 1007, 1008, 1009, 1010, 1011, 1034, 1041, 1042, 1045, 1047,
                         1049, 1051, 1154, 1286, 1287, 1288, 1289, 1297, 1298, 1302, 1308, 1309, 1353};

// The last hover target whose tooltip was set, and the text it got.
int g_nLastHoverId = 0;
CString g_strLastHoverText;

}  // namespace

void ResetMainWindowHoverTarget() {
  g_nLastHoverId = 0;
  g_strLastHoverText.Empty();
}

HBRUSH CCorvaneDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH base = CDialogSK::OnCtlColor(pDC, pWnd, nCtlColor);
  (void)base;
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (pWnd == this || !pWnd) return m_hbrWhite;
  if (In(id, {1000, 1001})) {
    if (!m_hbrWindowButtons) m_hbrWindowButtons = CreateSolidBrush(0x9A9A99);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(0x9A9A99);
    return m_hbrWindowButtons;
  }
  if (id == 1051 && pWnd->GetWindowTextLength() == 0) {
    // No backup line yet: an empty white box would stand alone on the skin.
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  }
  if (In(id, {1041, 1051, 1309, 1421, 1431, 1433})) {
    pDC->SetBkColor(0xFFFFFF);
    pDC->SetTextColor(0xFF0000);
    return m_hbrWhite;
  }
  if (In(id, {1025, 1052, 1305})) {
    pDC->SetBkColor(0xFFFFFF);
    pDC->SetTextColor(0x828282);
    return m_hbrWhite;
  }
  if (IsCountedBadge(id)) {
    if (*BadgeCounter(id) >= 1) {
      pDC->SetTextColor(0x323232);
      pDC->SetBkColor(0x8BE1FE);
      return m_hbrAmber;
    }
    return m_hbrWhite;
  }
  if (id == 1136) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0x8BE1FE);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  }
  if (In(id, {1034, 1039, 1127, 1297, 1298, 1301, 1044, 1308, 1429})) {
    // White text meant to stand on the dark skin: a white brush would paint
    // a white box under it, so the skin is left to show.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0xFFFFFF);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  }
  return m_hbrWhite;
}

BOOL CCorvaneDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  const int id = pWnd && pWnd != this ? pWnd->GetDlgCtrlID() : 0;
  const char* text = nullptr;
  bool hover = false;
  if (id == 1030 || id == 1017) {
    hover = true;
    text = id == 1030 ? SetText(g_nCurrentView) : RepText(g_nCurrentView);
  } else {
    for (const HoverText& h : kHoverTexts)
      if (h.id == id) {
        hover = true;
        text = h.text;
        break;
      }
  }
  // A badge with nothing to count is a plain number: default cursor.
  if (hover && IsCountedBadge(id) && *BadgeCounter(id) == 0) hover = false;
  if (hover) {
    SetCursor(m_hHandCursor);
    // The text is set again only on another control, or when the view gave
    // "Set"/"Rep" another meaning since.
    if (text && (id != g_nLastHoverId || g_strLastHoverText != text)) {
      if (CHoverBtn* b = HoverButton(id)) {
        CString t(text);
        b->SetToolTipText(t);
      }
      g_nLastHoverId = id;
      g_strLastHoverText = text;
    }
    return TRUE;
  }
  for (int h : kHandOnly)
    if (h == id) {
      SetCursor(m_hHandCursor);
      return TRUE;
    }
  return CDialogSK::OnSetCursor(pWnd, nHitTest, message);
}

// The window's icon, handed over in the cursor type as the original does.
HCURSOR CCorvaneDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(GetIcon(TRUE)); }

void CCorvaneDlg::OnCustomDrawClientList(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    char ok[3] = "";
    m_lstClients.GetItemText(static_cast<int>(cd->nmcd.dwItemSpec), kColOk, ok, sizeof ok);
    if (_stricmp(ok, "Y") == 0) cd->clrText = 0x7A7A7A;
    else if (_stricmp(ok, "N") == 0) cd->clrText = 0x000000;
    *pResult = CDRF_NEWFONT;
  }
}
