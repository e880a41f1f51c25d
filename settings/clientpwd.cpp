/*
 * Lets the console change a Windows login password on one client PC. The user list comes from the
 * PC's hardware report (section USERS) and the password-change records from its status file
 * (section CHANGEP). Both are read through SectionMap and NumberedEntries, which keep the counted
 * entries in number order. In the dialog a user picks a row and types a password; CheckNewPassword
 * validates it before a confirmation question. SendPasswordOrder pushes "user$password" through
 * CSettingsPush (Begin, writes, Finish, Complete) and records the change in the PC's .pas file.
 * After that, one scrambled line is appended to master.pwd.
 */
#include "settings/clientpwd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "services/agentchannel.h"
#include "services/consolepwd.h"
#include "services/hub.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/readcap.h"
#include "services/reportfiles.h"
#include "settings/crypto.h"
#include "settings/settingsframe.h"
#include "ui/msgbox.h"
#include "ui/resload.h"

namespace {

// Counted in characters by PasswordCharacters, not in bytes.
constexpr size_t kMaxPassword = 31;
constexpr COLORREF kChosenBack = 0xFF9933;
constexpr COLORREF kErrorText = 0x0000FF;

std::string DataPath(const char* format, const char* keyNo) {
  char path[1400];
  // The format takes the data folder first and the key number second; a path longer than 1399
  // bytes is cut by snprintf.
  snprintf(path, sizeof path, format, g_pMainDlg->m_szDataFolder, keyNo);
  return path;
}

std::string UpperKey(std::string_view k) {
  // Trims blanks and tabs at both ends before upper-casing, so " user1\t" gives "USER1" and an
  // all-blank key gives "".
  size_t b = k.find_first_not_of(" \t"), e = k.find_last_not_of(" \t");
  std::string out = b == std::string_view::npos ? std::string() : std::string(k.substr(b, e - b + 1));
  for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

// The section read once, by upper-case key; the first of duplicate keys
// wins, as with the single-key reads.
std::unordered_map<std::string, std::string> SectionMap(const char* section, const std::string& path) {
  std::unordered_map<std::string, std::string> map;
  for (const std::string& e : corvane::reports::ReadWholeSection(section, path.c_str())) {
    // An entry with no "=" is skipped.
    const size_t eq = e.find('=');
    if (eq == std::string::npos) continue;
    std::string value = e.substr(eq + 1);
    // Only leading blanks and tabs are dropped from the value: "User1 = a$$b " gives key "USER1"
    // and value "a$$b ".
    const size_t b = value.find_first_not_of(" \t");
    value = b == std::string::npos ? std::string() : value.substr(b);
    map.emplace(UpperKey(std::string_view(e).substr(0, eq)), value);
  }
  return map;
}

// The values of prefix1 up to prefix<"COUNT">, in number order: what a
// loop over the count reads, but taken from the entries present, so a count
// far beyond them costs nothing.
std::vector<const std::string*> NumberedEntries(const std::unordered_map<std::string, std::string>& map,
                                                const char* prefix) {
  auto count = map.find("COUNT");
  // A missing or non-numeric COUNT reads as 0, and then no entry is returned.
  const long long n = count == map.end() ? 0 : atoll(count->second.c_str());
  const size_t plen = strlen(prefix);
  std::vector<std::pair<long long, const std::string*>> found;
  for (const auto& [key, value] : map) {
    // At most 18 digits after the prefix, so atoll cannot overflow a long long.
    if (key.size() <= plen || key.size() > plen + 18 || key.compare(0, plen, prefix) != 0) continue;
    // The key "USER%d" names exactly: no sign, no leading zero.
    if (key[plen] == '0' || key.find_first_not_of("0123456789", plen) != std::string::npos) continue;
    const long long i = atoll(key.c_str() + plen);
    // With COUNT=3 and keys USER1, USER3 and USER7, the result is USER1 then USER3; gaps are
    // skipped and entries past the count are dropped.
    if (i >= 1 && i <= n) found.emplace_back(i, &value);
  }
  // Orders the entries by their number rather than the map's hash order.
  std::sort(found.begin(), found.end());
  std::vector<const std::string*> values;
  for (const auto& f : found) values.push_back(f.second);
  return values;
}

// Splits text at every sep.
std::vector<std::string> Split(const std::string& text, const char* sep) {
  std::vector<std::string> parts;
  const size_t n = strlen(sep);
  size_t pos = 0;
  // "a$$b$$" split at "$$" gives "a", "b" and "". Every call yields at least one part, so callers
  // can read f[0] without a check.
  for (size_t at; (at = text.find(sep, pos)) != std::string::npos; pos = at + n) parts.push_back(text.substr(pos, at - pos));
  parts.push_back(text.substr(pos));
  return parts;
}

}  // namespace

BOOL HasSpecialCharacter(const CString& text) {
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Only ASCII letters and digits count as plain: "abc1" gives FALSE, while "abc!" and any
    // non-ASCII byte give TRUE.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return TRUE;
  }
  return FALSE;
}

const char* CheckNewPassword(const char* password) {
  // The checks run in a fixed order — empty, special character, length, storable — and the first
  // failure's message is returned; nullptr means the password is accepted.
  if (!password || !*password) return "* Please Enter New Password";
  if (!HasSpecialCharacter(CString(password))) return "* Password must have a special character(e.g. !,$,#,%,@)";
  // Characters, not bytes: "äöüa" is four. The history's 256-byte field holds
  // 31 characters of any width.
  const size_t n = PasswordCharacters(password);
  // For example, "ab!" passes the special-character check but fails here with three characters.
  if (n <= 3) return "* Password length should be greater than 3";
  if (n > kMaxPassword) return "* Password length should not be greater than 31";
  // The history keeps one scrambled password per line: a byte that
  // scrambles into a line break (the lead byte of an emoji does) or into
  // the terminator would split or cut it.
  // The scrambler works on the bytes.
  const size_t bytes = strlen(password);
  // The scrambler works on a copy, with a zeroed work buffer one byte longer than the password.
  std::string scrambled(password), work(bytes + 1, '\0');
  CCrypto().ScrambleString(scrambled.data(), work.data());
  // A shorter strlen means some byte scrambled to zero.
  if (strlen(scrambled.c_str()) != bytes || scrambled.find_first_of("\r\n") != std::string::npos)
    return "* Password has a character that cannot be stored";
  return nullptr;
}

std::vector<ClientUserAccount> ReadClientUsers(const char* keyNo, std::string* currentLogin) {
  std::vector<ClientUserAccount> users;
  // "-" stays when the key number is unusable, the report is missing or the report has no CURRENT
  // LOGIN.
  if (currentLogin) *currentLogin = "-";
  if (!IsUsableKeyNo(keyNo)) return users;
  const auto map = SectionMap("USERS", DataPath("%s\\TQNewReports\\%s.hwi", keyNo));
  if (currentLogin) {
    auto it = map.find("CURRENT LOGIN");
    if (it != map.end()) *currentLogin = it->second;
  }
  for (const std::string* value : NumberedEntries(map, "USER")) {
    // Each value reads "name$$type$$status$$last login"; absent trailing fields keep the account's
    // constructed values.
    const std::vector<std::string> f = Split(*value, "$$");
    ClientUserAccount u;
    u.name = f[0];
    if (f.size() > 1) u.type = f[1];
    if (f.size() > 2) u.status = f[2];
    if (f.size() > 3) u.lastLogin = f[3];
    users.push_back(std::move(u));
  }
  return users;
}

std::vector<ClientPasswordChange> ReadPasswordChanges(const char* keyNo) {
  std::vector<ClientPasswordChange> changes;
  if (!IsUsableKeyNo(keyNo)) return changes;
  const auto map = SectionMap("CHANGEP", DataPath("%s\\TQSTATUS\\%s.stat", keyNo));
  for (const std::string* value : NumberedEntries(map, "USER")) {
    // Fields are separated by a single "$": "user$date$flag".
    const std::vector<std::string> f = Split(*value, "$");
    ClientPasswordChange c;
    c.user = f[0];
    if (f.size() > 1) c.date = f[1];
    if (f.size() > 2) c.flag = f[2];
    changes.push_back(std::move(c));
  }
  return changes;
}

const char* PasswordStatusText(const std::string& flag) {
  // Any flag other than "N" or "Y" shows as an empty status.
  if (flag == "N") return "Not Set";
  if (flag == "Y") return "Set";
  return "";
}

BOOL SendPasswordOrder(const char* keyNo, const char* ip, const char* user, const char* password,
                       std::string* stamp) {
  CSettingsPush push(false);
  // The stamp is handed out before Begin, so the caller has it even when the push fails.
  if (stamp) *stamp = push.Stamp();
  CSettingsTarget target;
  if (!push.Begin(target, keyNo, ip)) return FALSE;
  // The value goes whole: a cut order would set a password nobody typed.
  const std::string value = std::string(user) + "$" + password;
  // If Finish fails the function returns FALSE before LastSettingTime goes to WriteLastSetting and
  // before the .pas record is written.
  target.WriteSetting("data", "LOCAL", target.localToggle);
  target.WriteLastSetting("SETPASSWORD", "CHANGEP", value.c_str());
  target.WriteSetting("data", "LastSettingTime", push.Stamp());
  target.WriteSetting("SETPASSWORD", "CHANGEP", value.c_str());
  if (!push.Finish(target)) return FALSE;
  target.WriteLastSetting("data", "LastSettingTime", push.Stamp());

  // Built from target.keyNo rather than the keyNo argument.
  const std::string pas = DataPath("%s\\TQNEWREPORTS\\%s.pas", target.keyNo);
  // A count beyond the entries present is read as the last one present.
  const int n = corvane::BoundedProfileCount("STATUS", "count", "USER", pas.c_str()) + 1;
  char text[32], key[32];
  snprintf(text, sizeof text, "%d", n);
  snprintf(key, sizeof key, "USER%d", n);
  const std::string entry = std::string(user) + "$" + push.Stamp();
  const std::pair<const char*, const char*> keys[] = {{"count", text}, {key, entry.c_str()}};
  // A failed write is only logged; the order has already gone, so TRUE is still returned.
  if (!corvane::WritePrivateProfileKeys(pas.c_str(), "STATUS", keys, 2)) {
    std::string line = "Error in writing :" + pas;
    WriteLog(line.c_str());
  }
  // Stamp file, then the notice.
  push.Complete();
  return TRUE;
}

FILE* OpenPasswordHistory() {
  const std::string path = std::string(g_pMainDlg->m_szDataFolder) + "\\master.pwd";
  // "a+" appends to an existing history; "w+" creates it.
  return corvane::WinFopen(path.c_str(), PathFileExistsA(path.c_str()) ? "a+" : "w+");
}

void AppendPasswordHistory(FILE* file, const std::string& stamp, const char* keyNo, const char* pcName,
                           const char* ip, const char* password, const char* comment, const char* user) {
  char scrambled[256] = {0};
  char work[256] = {0};
  // Passwords longer than 255 bytes would be cut here; CheckNewPassword limits them to 31
  // characters before this point.
  snprintf(scrambled, sizeof scrambled, "%s", password);
  CCrypto crypto;
  crypto.ScrambleString(scrambled, work);
  // One line per change, with the fields joined by "$#$": stamp, key, PC name, IP, scrambled
  // password, comment, user.
  fprintf(file, "%s$#$%s$#$%s$#$%s$#$%s$#$%s$#$%s\n", stamp.c_str(), keyNo, pcName, ip, scrambled, comment, user);
}

void TogglePasswordShown(CDialog* dlg, CEdit& edit, int buttonId, bool& shown) {
  (void)dlg;
  (void)buttonId;
  // A password character of 0 shows the text plainly; '*' masks it again. The flag is held by the
  // caller so it outlives the dialog.
  if (!shown) {
    edit.SetPasswordChar(0);
    shown = true;
  } else {
    edit.SetPasswordChar('*');
    shown = false;
  }
  edit.SetFocus();
}

HBRUSH PasswordCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor, int errorId, HBRUSH brush) {
  // Static controls are drawn transparent with a hollow brush over the skin, and only the error
  // label gets kErrorText.
  if (ctlColor == CTLCOLOR_STATIC) {
    if (wnd && wnd->GetDlgCtrlID() == errorId) dc->SetTextColor(kErrorText);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  }
  if (ctlColor == CTLCOLOR_DLG) return g_pMainDlg->m_hbrWhite;
  return brush;
}

BOOL PasswordHandCursor(CDialog& dlg, CWnd* wnd, int showId, int closeId) {
  // FALSE sends the caller on to the default cursor, both over the dialog itself and when the hub
  // has no hand cursor.
  if (!wnd || wnd == &dlg || !g_pMainDlg || !g_pMainDlg->m_hHandCursor) return FALSE;
  const int ids[] = {IDOK, IDCANCEL, showId, closeId};
  return SettingsHandCursor(dlg, wnd, ids);
}

// ---- the one-PC dialog

namespace {
// Kept for the whole run of the program, as the button's state is.
bool g_bPasswordShown = false;

// The eighth column has no title and no width; it holds the "Yes" marker that custom draw uses to
// highlight the chosen row.
const struct {
  const char* title;
  int width;
} kUserColumns[] = {{"Sr", 25},         {"User Name", 95},           {"User Type", 95},  {"Status", 70},
                    {"Last Login", 140}, {"Password Changed on", 140}, {"PWD Status", 95}, {"", 0}};
}  // namespace

BEGIN_MESSAGE_MAP(PasswordManagement, CDialogSK)
  ON_BN_CLICKED(PasswordManagement::kShow, OnShowPassword)
  ON_BN_CLICKED(PasswordManagement::kClose, OnCloseButton)
  ON_NOTIFY(NM_CLICK, PasswordManagement::kUsers, OnListClick)
  ON_NOTIFY(LVN_ITEMCHANGING, PasswordManagement::kUsers, OnItemChanging)
  ON_NOTIFY(NM_CUSTOMDRAW, PasswordManagement::kUsers, OnCustomDraw)
END_MESSAGE_MAP()

void PasswordManagement::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, kUsers, m_lstUsers);
  DDX_Control(pDX, kPassword, m_edtPassword);
  DDX_Control(pDX, kClose, m_btnClose);
  DDX_Control(pDX, IDOK, m_btnSet);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL PasswordManagement::OnInitDialog() {
  CDialogSK::OnInitDialog();
  SetBitmap(corvane::ui::LoadBitmapById(kPasswordSkin));
  m_btnClose.LoadBitmaps(kPasswordCloseBitmap);
  m_btnSet.LoadBitmaps(kSetPasswordBitmap);
  m_btnCancel.LoadBitmaps(kPasswordCancelBitmap);
  m_lstUsers.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int i = 0; i < 8; ++i) m_lstUsers.InsertColumn(i, kUserColumns[i].title, LVCFMT_LEFT, kUserColumns[i].width);
  m_edtPassword.SetPasswordChar('*');
  GetDlgItem(kError)->ShowWindow(SW_HIDE);

  std::string login;
  // login is "-" when the report gives none.
  const std::vector<ClientUserAccount> users = ReadClientUsers(m_szKeyNo, &login);
  char line[160];
  snprintf(line, sizeof line, "Current Login : %s", login.c_str());
  SetDlgItemText(kLogin, line);
  snprintf(line, sizeof line, "PC Name : %s", m_szPcName);
  SetDlgItemText(kPcName, line);
  snprintf(line, sizeof line, "IP Address : %s", m_szIp);
  SetDlgItemText(kIp, line);
  for (size_t i = 0; i < users.size(); ++i) {
    char sr[16];
    snprintf(sr, sizeof sr, "%d", static_cast<int>(i + 1));
    const int row = m_lstUsers.InsertItem(static_cast<int>(i), sr);
    m_lstUsers.SetItemText(row, 1, users[i].name.c_str());
    m_lstUsers.SetItemText(row, 2, users[i].type.c_str());
    m_lstUsers.SetItemText(row, 3, users[i].status.c_str());
    m_lstUsers.SetItemText(row, 4, users[i].lastLogin.c_str());
  }
  // A record fills every row whose name matches exactly, including case; later-numbered records
  // for the same user overwrite earlier ones.
  for (const ClientPasswordChange& c : ReadPasswordChanges(m_szKeyNo)) {
    for (int row = 0; row < m_lstUsers.GetItemCount(); ++row) {
      if (std::string(m_lstUsers.GetItemText(row, 1)) != c.user) continue;
      m_lstUsers.SetItemText(row, 5, c.date.c_str());
      m_lstUsers.SetItemText(row, 6, PasswordStatusText(c.flag));
    }
  }
  return TRUE;
}

void PasswordManagement::MarkChosenRow() {
  const int mark = m_lstUsers.GetSelectionMark();
  // Only the selection-mark row is marked "Yes", and none is marked when the mark is -1.
  for (int row = 0; row < m_lstUsers.GetItemCount(); ++row) m_lstUsers.SetItemText(row, 7, row == mark ? "Yes" : "");
}

void PasswordManagement::OnListClick(NMHDR*, LRESULT* pResult) {
  MarkChosenRow();
  // Redraws all rows so that both the old and the new chosen rows repaint.
  m_lstUsers.RedrawItems(0, m_lstUsers.GetItemCount());
  *pResult = 0;
}

void PasswordManagement::OnItemChanging(NMHDR*, LRESULT* pResult) {
  // Runs on every pending item change, not only on mouse clicks.
  MarkChosenRow();
  *pResult = 0;  // the change is allowed
}

void PasswordManagement::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // Pre-paint asks for a notification per item; item pre-paint gives the "Yes" row white text on
  // kChosenBack, and CDRF_NEWFONT makes the control apply those colours.
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    if (std::string(m_lstUsers.GetItemText(static_cast<int>(cd->nmcd.dwItemSpec), 7)) == "Yes") {
      cd->clrText = 0xFFFFFF;
      cd->clrTextBk = kChosenBack;
    }
    *pResult = CDRF_NEWFONT;
  }
}

HBRUSH PasswordManagement::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return PasswordCtlColor(dc, wnd, ctlColor, kError, CDialogSK::OnCtlColor(dc, wnd, ctlColor));
}

BOOL PasswordManagement::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (PasswordHandCursor(*this, wnd, kShow, kClose)) return TRUE;
  return CDialogSK::OnSetCursor(wnd, hitTest, message);
}

void PasswordManagement::OnShowPassword() { TogglePasswordShown(this, m_edtPassword, kShow, g_bPasswordShown); }

void PasswordManagement::ShowError(const char* text) {
  SetDlgItemText(kError, text);
  GetDlgItem(kError)->ShowWindow(SW_SHOW);
}

void PasswordManagement::OnBnClickedSetPassword() {
  CString password;
  m_edtPassword.GetWindowText(password);
  const int mark = m_lstUsers.GetSelectionMark();
  // The user is checked before the password, so a missing selection is reported first.
  if (mark < 0 || mark >= m_lstUsers.GetItemCount()) {
    ShowError("* Please select user from list!");
    return;
  }
  if (const char* error = CheckNewPassword(password)) {
    ShowError(error);
    return;
  }
  GetDlgItem(kError)->ShowWindow(SW_HIDE);

  const CString user = m_lstUsers.GetItemText(mark, 1);
  char question[512];
  snprintf(question, sizeof question,
           "Change Windows Login password for\n\nPC Name   : %s\nIP Address : %s\nUser Name: %s\n\nAre you Sure ?",
           m_szPcName, m_szIp, static_cast<const char*>(user));
  // Any answer but Yes returns without sending anything.
  if (MessageBoxA(GetSafeHwnd(), question, "Change password confirmation", MB_YESNO) != IDYES) return;

  std::string stamp;
  // On failure nothing is written to the history.
  if (!SendPasswordOrder(m_szKeyNo, m_szIp, user, password, &stamp)) {
    HubMessageBox(3, 1, "Password could not be sent to the PC");
    return;
  }
  HubMessageBox(5, 1, "New Password will apply shortly");

  // The history is written only after a successful send; failing to open it is logged, but the
  // order stands.
  FILE* history = OpenPasswordHistory();
  if (!history) {
    WriteLog("Error in opening password history file");
    return;
  }
  CString comment;
  GetDlgItemText(kComment, comment);
  AppendPasswordHistory(history, stamp, m_szKeyNo, m_szPcName, m_szIp, password,
                        comment.IsEmpty() ? "NA" : static_cast<const char*>(comment), user);
  fclose(history);
}
