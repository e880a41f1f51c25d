/*
 * Sets one Windows login password for a user account on many client PCs at once. OnInitDialog
 * splits each inventory entry into key number, IP and PC name, reads that PC's accounts into
 * m_arrRecords, and counts in m_arrNames and m_arrCounts how many records carry each name; only
 * names counted twice or more go into the combo. ReadPasswordChangeStatus rebuilds the list from
 * m_arrRecords for one name. OnSetPassword then sends one order per row of the list as it stands,
 * including any removals, and writes a history line for each order that goes out.
 */
#include "settings/commonpwd.h"

#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "resources/menus.h"
#include "settings/clientpwd.h"
#include "ui/msgbox.h"
#include "ui/resload.h"

namespace {

// Kept for the whole run of the program, apart from the one-PC dialog's.
bool g_bCommonPasswordShown = false;

// Columns in display order. The cell indices used by ReadPasswordChangeStatus and OnSetPassword
// follow this order: 1 IP, 2 PC Name, 3 User Name, 7 License Key, and 8 and 9 for the change date
// and status. The last entry is a zero-width column, and OnInitDialog inserts all 11.
const struct {
  const char* title;
  int width;
} kColumns[] = {{"Sr", 25},          {"IP", 110},         {"PC Name", 110},    {"User Name", 90},
                {"User Type", 90},   {"User Status", 80}, {"Last Login", 130}, {"License Key", 100},
                {"Password Changed on", 140}, {"PWD Status", 95}, {"", 0}};

}  // namespace

BEGIN_MESSAGE_MAP(CCommonPassword, CDialogSK)
  ON_CBN_SELCHANGE(CCommonPassword::kUser, OnSelchangeUser)
  ON_CBN_EDITCHANGE(CCommonPassword::kUser, OnEditchangeUser)
  ON_BN_CLICKED(CCommonPassword::kShow, OnShowPasswordButton)
  ON_BN_CLICKED(CCommonPassword::kClose, OnCloseButton)
  ON_COMMAND(corvane::res::ID_REMOVE_FROM_LIST, OnRemoveFromList)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CCommonPassword::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_lstPcs);
  DDX_Control(pDX, kUser, m_cmbUser);
  DDX_Control(pDX, kPassword, m_edtPassword);
  DDX_Control(pDX, kClose, m_btnClose);
  DDX_Control(pDX, IDOK, m_btnSet);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CCommonPassword::OnInitDialog() {
  CDialogSK::OnInitDialog();
  SetBitmap(corvane::ui::LoadBitmapById(kCommonPasswordSkin));
  m_btnClose.LoadBitmaps(kPasswordCloseBitmap);
  m_btnSet.LoadBitmaps(kSetPasswordBitmap);
  m_btnCancel.LoadBitmaps(kPasswordCancelBitmap);
  m_lstPcs.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int i = 0; i < 11; ++i) m_lstPcs.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
  GetDlgItem(kError)->ShowWindow(SW_HIDE);
  m_edtPassword.SetPasswordChar('*');

  for (const std::string& entry : m_arrPcs) {
    const size_t a = entry.find("$#$");
    const size_t b = a == std::string::npos ? std::string::npos : entry.find("$#$", a + 3);
    if (b == std::string::npos) continue;
    Record pc;
    pc.keyNo = entry.substr(0, a);
    pc.ip = entry.substr(a + 3, b - a - 3);
    pc.pcName = entry.substr(b + 3);
    for (const ClientUserAccount& u : ReadClientUsers(pc.keyNo.c_str(), nullptr)) {
      Record r = pc;
      r.name = u.name;
      r.type = u.type;
      r.status = u.status;
      r.lastLogin = u.lastLogin;
      m_arrRecords.push_back(std::move(r));
      // Counts records, not distinct PCs, and the linear search keeps names in the order first
      // seen.
      size_t i = 0;
      while (i < m_arrNames.size() && m_arrNames[i] != u.name) ++i;
      if (i < m_arrNames.size()) {
        ++m_arrCounts[i];
      } else {
        m_arrNames.push_back(u.name);
        m_arrCounts.push_back(1);
      }
    }
  }
  for (size_t i = 0; i < m_arrNames.size(); ++i)
    if (m_arrCounts[i] >= 2) m_cmbUser.AddString(m_arrNames[i].c_str());
  // The text is set even when Administrator was counted fewer than two times, or not at all; the
  // list is still filled for that exact name.
  m_cmbUser.SetWindowText("Administrator");
  ReadPasswordChangeStatus("Administrator");
  return TRUE;
}

void CCommonPassword::ReadPasswordChangeStatus(const char* user) {
  m_lstPcs.DeleteAllItems();
  for (const Record& r : m_arrRecords) {
    if (r.name != user) continue;
    const int n = m_lstPcs.GetItemCount();
    char sr[16];
    snprintf(sr, sizeof sr, "%d", n + 1);
    const int row = m_lstPcs.InsertItem(n, sr);
    const std::string* cells[] = {&r.ip, &r.pcName, &r.name, &r.type, &r.status, &r.lastLogin, &r.keyNo};
    for (int c = 0; c < 7; ++c) m_lstPcs.SetItemText(row, c + 1, cells[c]->c_str());
    // Every change for this user is applied in turn, so the last one read sets the date and status
    // cells. Rows with no change keep those cells empty.
    for (const ClientPasswordChange& ch : ReadPasswordChanges(r.keyNo.c_str())) {
      if (ch.user != r.name) continue;
      m_lstPcs.SetItemText(row, 8, ch.date.c_str());
      m_lstPcs.SetItemText(row, 9, PasswordStatusText(ch.flag));
    }
  }
}

void CCommonPassword::OnSelchangeUser() {
  // GetLBText is used because the edit part still holds the previous text while CBN_SELCHANGE is
  // handled.
  const int sel = m_cmbUser.GetCurSel();
  if (sel < 0) return;
  CString user;
  m_cmbUser.GetLBText(sel, user);
  ReadPasswordChangeStatus(user);
}

void CCommonPassword::OnEditchangeUser() {
  // A typed name is the user of the orders: the list must show its PCs.
  CString user;
  m_cmbUser.GetWindowText(user);
  ReadPasswordChangeStatus(user);
}

void CCommonPassword::OnShowPasswordButton() {
  TogglePasswordShown(this, m_edtPassword, kShow, g_bCommonPasswordShown);
}

void CCommonPassword::OnContextMenu(CWnd*, CPoint pos) {
  // The menu appears only when the list has focus, the selection mark is a row with an IP, and the
  // click lies inside the list below its 22-pixel header.
  if (CWnd::GetFocus() != &m_lstPcs) return;
  const int mark = m_lstPcs.GetSelectionMark();
  if (mark < 0 || mark >= m_lstPcs.GetItemCount() || m_lstPcs.GetItemText(mark, 1).IsEmpty()) return;
  RECT rc;
  m_lstPcs.GetWindowRect(&rc);
  rc.top += 22;  // below the header
  if (pos.x < rc.left || pos.x >= rc.right || pos.y < rc.top || pos.y >= rc.bottom) return;
  CMenu menu;
  if (!menu.LoadMenu(corvane::res::IDR_MENU_COMMON_PASSWORD)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, this);
}

void CCommonPassword::OnRemoveFromList() {
  // Removes the marked row, then every selected row one at a time, from the list only. The records
  // stay, so choosing or typing a user again brings the removed PCs back. The row now at the mark,
  // if any, is then selected and focused for the next removal.
  const int mark = m_lstPcs.GetSelectionMark();
  if (mark >= 0 && mark < m_lstPcs.GetItemCount()) m_lstPcs.DeleteItem(mark);
  for (int row; (row = m_lstPcs.GetNextItem(-1, LVNI_SELECTED)) >= 0;) m_lstPcs.DeleteItem(row);
  const int now = m_lstPcs.GetSelectionMark();
  if (now >= 0 && now < m_lstPcs.GetItemCount()) {
    m_lstPcs.SetItemState(now, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lstPcs.SetFocus();
  }
}

HBRUSH CCommonPassword::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return PasswordCtlColor(dc, wnd, ctlColor, kError, CDialogSK::OnCtlColor(dc, wnd, ctlColor));
}

BOOL CCommonPassword::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (PasswordHandCursor(*this, wnd, kShow, kClose)) return TRUE;
  return CDialogSK::OnSetCursor(wnd, hitTest, message);
}

void CCommonPassword::ShowError(const char* text) {
  SetDlgItemText(kError, text);
  GetDlgItem(kError)->ShowWindow(SW_SHOW);
}

void CCommonPassword::OnSetPassword() {
  CString password;
  m_edtPassword.GetWindowText(password);
  if (const char* error = CheckNewPassword(password)) {
    ShowError(error);
    return;
  }
  GetDlgItem(kError)->ShowWindow(SW_HIDE);

  // The history file is opened before the question. If it cannot be opened, nothing is asked and
  // no order is sent.
  FILE* history = OpenPasswordHistory();
  if (!history) {
    WriteLog("Error in opening password history file");
    return;
  }
  CString user;
  m_cmbUser.GetWindowText(user);
  char question[512];
  snprintf(question, sizeof question, "Change Windows Login password for\n\nPC Count  : %d\nUser Name: %s\n\nAre you Sure ?",
           m_lstPcs.GetItemCount(), static_cast<const char*>(user));
  if (MessageBoxA(GetSafeHwnd(), question, "Change password confirmation", MB_YESNO) != IDYES) {
    fclose(history);
    return;
  }
  CString comment;
  GetDlgItemText(kComment, comment);
  const std::string note = std::string(comment) + "Command from set Common user password";
  int failed = 0;
  // Each order uses the user, key, PC name and IP read back from that row's cells. A failed row is
  // counted and gets no history line, and the loop goes on. With an empty list, nothing is sent or
  // written.
  for (int row = 0; row < m_lstPcs.GetItemCount(); ++row) {
    const CString rowUser = m_lstPcs.GetItemText(row, 3), keyNo = m_lstPcs.GetItemText(row, 7),
                  pcName = m_lstPcs.GetItemText(row, 2), ip = m_lstPcs.GetItemText(row, 1);
    std::string stamp;
    if (!SendPasswordOrder(keyNo, ip, rowUser, password, &stamp)) {
      ++failed;
      continue;
    }
    AppendPasswordHistory(history, stamp, keyNo, pcName, ip, password, note.c_str(), rowUser);
  }
  fclose(history);
  // With 2 failures among 10 rows, the box reads "Password could not be sent to 2 of 10 PC(s)".
  // The success message shows only when every row was sent.
  if (failed) {
    char text[128];
    snprintf(text, sizeof text, "Password could not be sent to %d of %d PC(s)", failed, m_lstPcs.GetItemCount());
    HubMessageBox(3, 1, text);
    return;
  }
  HubMessageBox(5, 1, "New Password will apply shortly");
}
