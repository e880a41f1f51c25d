/*
 * Keeps the console password and its prompt flag as two values under one HKLM key, and runs the
 * two dialogs built on them. ReadValue fetches the raw bytes. ReadConsolePassword cuts them at a
 * zero byte and unscrambles them with the same XOR that stores them, while ConsolePasswordAsked
 * reads the flag. RunConsolePasswordDialogs shows CValidatePass first only when the flag is "Y"
 * and a password is stored, then shows CSetPassword, whose Save handler checks lengths in
 * characters and writes the scrambled password and the flag. Both dialogs paint white with a brush
 * made in OnInitDialog and freed in the destructor.
 */
#include "services/consolepwd.h"

#include <cstring>
#include <vector>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ui/resload.h"

namespace {

// Built on the stack at every use; never stored. All bytes are control
// codes, so a printable or non-ASCII byte never meets its own key byte.
void PasswordKey(unsigned char key[16]) {
  const unsigned char k[16] = {0x13, 0x07, 0x1A, 0x05, 0x11, 0x1E, 0x02, 0x0C,
                               0x19, 0x0B, 0x16, 0x04, 0x1D, 0x09, 0x14, 0x0F};
  std::memcpy(key, k, sizeof k);
}

// A value of the password key read by its returned size, whatever its type.
bool ReadValue(const char* name, std::string* out, DWORD* typeOut = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // The first query passes a null buffer, so it only learns the type and the size in bytes.
  bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    // One zero byte past size means the buffer always ends in zero, even for a value stored
    // without a terminator. Out still gets only the got bytes, so a stored terminator stays in out
    // for the caller to strip.
    std::vector<char> buf(size + 1, '\0');
    DWORD got = size;
    ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) == ERROR_SUCCESS;
    if (ok) out->assign(buf.data(), got);
    // typeOut is set whenever the first query succeeded, even if the second read then fails.
    if (typeOut) *typeOut = type;
  }
  RegCloseKey(key);
  return ok;
}

// size is in bytes and is written as given. Callers pass 2 for a one-letter flag (the letter and
// its zero) and the bare length for the scrambled password.
bool WriteString(HKEY key, const char* name, const char* data, DWORD size) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Reads the text of control id through an MFC CString and returns a std::string copy.
std::string EditText(CWnd* dlg, int id) {
  CString s;
  dlg->GetDlgItemText(id, s);
  return s.GetString();
}

}  // namespace

void ScramblePassword(char* buf, size_t n) {
  unsigned char key[16];
  PasswordKey(key);
  // i & 15 repeats the key every 16 bytes: byte 16 uses key[0] again and byte 17 uses key[1].
  for (size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(static_cast<unsigned char>(buf[i]) ^ key[i & 15]);
}

// A null text counts as 0. For example, "é" is the two UTF-8 bytes 0xC3 0xA9; 0xA9 & 0xC0 is 0x80,
// so the pair counts once.
size_t PasswordCharacters(const char* text) {
  size_t n = 0;
  // Every byte but a UTF-8 continuation byte starts a character.
  for (const char* p = text ? text : ""; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  return n;
}

std::string WithoutControlCharacters(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and up are kept, so multi-byte UTF-8 characters pass through whole; only
    // 0x00-0x1F and 0x7F are dropped.
    if (u >= 0x20 && u != 0x7F) out += c;
  }
  return out;
}

BOOL ReadConsolePassword(std::string* out) {
  std::string stored;
  // A value of any registry type is read; a missing key or value means no password.
  if (!ReadValue("TQPass", &stored)) return FALSE;
  // Read up to its first zero byte: a REG_SZ written with its terminator
  // (by hand), or with bytes after one, ends there.
  const size_t end = stored.find('\0');
  if (end != std::string::npos) stored.resize(end);
  // A value that is empty, or that starts with a zero byte, counts as no password, and *out is
  // left as it was.
  if (stored.empty()) return FALSE;
  // The same XOR that scrambled the text on save restores the clear text in place.
  ScramblePassword(stored.data(), stored.size());
  *out = stored;
  return TRUE;
}

BOOL ConsolePasswordAsked() {
  std::string flag;
  DWORD type = 0;
  // Only a REG_SZ flag counts; a missing flag or one of another type means no prompt.
  if (!ReadValue("CheckTqPass", &flag, &type) || type != REG_SZ) return FALSE;
  while (!flag.empty() && flag.back() == '\0') flag.pop_back();
  // Trailing zeros are stripped first because the flag is written with its terminator (2 bytes)
  // and ReadValue keeps it, so "Y\0" becomes "Y".
  return _stricmp(flag.c_str(), "Y") == 0;
}

// ---- prompt

BEGIN_MESSAGE_MAP(CValidatePass, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CValidatePass::CValidatePass(CWnd* pParent) : CDialog(IDD, pParent) {}
CValidatePass::~CValidatePass() {
  // The brush comes from OnInitDialog, so a dialog that was never shown has none to free.
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

void CValidatePass::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Binds the hover buttons to the OK and Cancel controls so that LoadBitmaps can act on them in
  // OnInitDialog.
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CValidatePass::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnOk.LoadBitmaps(234);
  m_btnCancel.LoadBitmaps(198);
  if (CWnd* edit = GetDlgItem(1145)) edit->SetFocus();
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  // FALSE tells the dialog manager that focus was set here, so edit 1145 keeps it.
  return FALSE;
}

void CValidatePass::OnOK() {
  std::string stored;
  // The result is ignored: with no password stored, stored stays empty and the check below refuses
  // every entry.
  ReadConsolePassword(&stored);
  const std::string typed = EditText(this, 1145);
  // Whole texts: a stored value that once ended early at a zero byte no
  // longer passes for a prefix.
  if (!stored.empty() && typed == stored) {
    EndDialog(IDOK);
    return;
  }
  // On a wrong password the dialog stays open with the field cleared and focused; only a match or
  // Cancel ends it.
  HubMessageBox(3, 1, "Invalid password");
  SetDlgItemText(1145, "");
  if (CWnd* edit = GetDlgItem(1145)) edit->SetFocus();
}

HBRUSH CValidatePass::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base call runs for every message. Its brush is returned for all controls except the dialog
  // background and control 1144, which get the white brush.
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_DLG) return m_hbrWhite;
  if (pWnd && pWnd->GetDlgCtrlID() == 1144) {
    pDC->SetBkColor(0xFFFFFF);
    return m_hbrWhite;
  }
  return hbr;
}

BOOL CValidatePass::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // pWnd != this keeps the dialog itself from matching. Over OK or Cancel the cursor becomes
  // resource 129, and TRUE stops the default handler from resetting it.
  if (pWnd && pWnd != this && (pWnd->GetDlgCtrlID() == IDOK || pWnd->GetDlgCtrlID() == IDCANCEL)) {
    SetCursor(corvane::ui::LoadCursorById(129));
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

// ---- set password

BEGIN_MESSAGE_MAP(CSetPassword, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedSave)
  ON_EN_CHANGE(1090, OnPasswordChange)
  ON_EN_CHANGE(1142, OnConfirmChange)
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSetPassword::CSetPassword(CWnd* pParent) : CDialog(IDD, pParent) {}
CSetPassword::~CSetPassword() {
  if (m_hbrWhite) DeleteObject(m_hbrWhite);
}

void CSetPassword::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnSave);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSetPassword::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnSave.LoadBitmaps(199);
  m_btnCancel.LoadBitmaps(198);
  m_hbrWhite = CreateSolidBrush(0xFFFFFF);
  std::string flag;
  DWORD type = 0;
  // Box 1143 starts checked only when the stored flag is "N". A missing flag, another type or "Y"
  // leaves it clear, and Save writes "N" back for a checked box.
  if (ReadValue("CheckTqPass", &flag, &type) && type == REG_SZ) {
    while (!flag.empty() && flag.back() == '\0') flag.pop_back();
    if (_stricmp(flag.c_str(), "N") == 0) CheckDlgButton(1143, BST_CHECKED);
  }
  if (CWnd* edit = GetDlgItem(1090)) edit->SetFocus();
  // FALSE keeps the focus that was given to password field 1090.
  return FALSE;
}

void CSetPassword::DropControlCharacters(int id) {
  const std::string text = EditText(this, id);
  const std::string clean = WithoutControlCharacters(text);
  // The text is reset only when something changed. SetDlgItemText raises EN_CHANGE again, and the
  // second pass finds clean text and stops instead of looping.
  if (clean != text) SetDlgItemText(id, clean.c_str());
}
void CSetPassword::OnPasswordChange() { DropControlCharacters(1090); }
void CSetPassword::OnConfirmChange() { DropControlCharacters(1142); }

// kind is passed through to HubMessageBox. emptyBoth clears both the password and the
// confirmation, and focus always returns to the password field.
void CSetPassword::Refuse(int kind, const char* text, bool emptyBoth) {
  HubMessageBox(kind, 1, text);
  if (emptyBoth) {
    SetDlgItemText(1090, "");
    SetDlgItemText(1142, "");
  }
  if (CWnd* edit = GetDlgItem(1090)) edit->SetFocus();
}

void CSetPassword::OnBnClickedSave() {
  std::string stored;
  // Whether a password is stored decides the rules below. With one, an empty field saves only the
  // flag and an empty confirmation is a mismatch; without one, both fields are required.
  const bool hasPassword = ReadConsolePassword(&stored);
  // Pasted text may have skipped the change filter's pass: filter again.
  std::string password = WithoutControlCharacters(EditText(this, 1090));
  // The password is cut to 255 bytes before its characters are counted, so an over-long paste is
  // refused by the 16-character rule.
  if (password.size() > 255) password.resize(255);
  const std::string confirm = WithoutControlCharacters(EditText(this, 1142));
  // A checked box 1143 stores "N", otherwise "Y"; ConsolePasswordAsked prompts only for "Y".
  const char* flag = IsDlgButtonChecked(1143) == BST_CHECKED ? "N" : "Y";

  HKEY key = nullptr;
  if (hasPassword) {
    // The existing key is opened for writing before any check. If that fails, the dialog closes as
    // cancelled with nothing written.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) {
      EndDialog(IDCANCEL);
      return;
    }
    if (password.empty()) {
      // An empty new password, with one already stored, changes only the flag, so the prompt can
      // be turned on or off without retyping the password.
      const bool ok = WriteString(key, "CheckTQPass", flag, 2);
      RegCloseKey(key);
      if (!ok) {
        Refuse(3, "Password could not be saved", false);
        return;
      }
      EndDialog(IDOK);
      return;
    }
  } else {
    if (password.empty()) return Refuse(1, "Please enter password", false);
  }
  const char* refusal = nullptr;
  int kind = 1;
  bool both = true;
  const size_t characters = PasswordCharacters(password.c_str());
  // The limits count characters, not bytes: six two-byte characters (12 bytes) pass the lower
  // limit, while five ASCII letters fail it.
  if (characters < 6) {
    refusal = "Password should not be less than 6 characters";
  } else if (characters > 16) {
    refusal = "Password should not be more than 16 characters";
  } else if (!hasPassword && confirm.empty()) {
    refusal = "Re-enter password";
    both = false;
  } else if (confirm != password) {
    refusal = "Password doesn't match";
    kind = 3;
  }
  if (refusal) {
    // key is open here only when a password was stored, and it is closed before the refusal
    // returns.
    if (key) RegCloseKey(key);
    Refuse(kind, refusal, both);
    return;
  }
  // Without a stored password the key is created, or opened if it is present. On failure key stays
  // null and ok below is false, which gives the save-failed message.
  if (!key && RegCreateKeyExA(HKEY_LOCAL_MACHINE, kConsolePasswordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    key = nullptr;
  // The clear text in password is kept; only a copy is scrambled for writing.
  std::string scrambled = password;
  ScramblePassword(scrambled.data(), scrambled.size());
  // Stored by its length, without a terminator; both values or a message.
  const bool ok = key && WriteString(key, "TQPass", scrambled.data(), static_cast<DWORD>(scrambled.size())) &&
                  WriteString(key, "CheckTQPass", flag, 2);
  if (key) RegCloseKey(key);
  if (!ok) {
    Refuse(3, "Password could not be saved", false);
    return;
  }
  // On success the message is shown first, then the dialog closes with IDOK.
  HubMessageBox(11, 1, "Password saved successfully");
  EndDialog(IDOK);
}

HBRUSH CSetPassword::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_DLG) return m_hbrWhite;
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // The dialog background and controls 1089, 1141 and 1143 get the white brush and background;
  // other controls get the base brush.
  if (id == 1089 || id == 1141 || id == 1143) {
    pDC->SetBkColor(0xFFFFFF);
    return m_hbrWhite;
  }
  return hbr;
}

BOOL CSetPassword::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // id is 0 for a null window or for the dialog itself, so only child controls can match.
  const int id = pWnd && pWnd != this ? pWnd->GetDlgCtrlID() : 0;
  if (id == IDOK || id == IDCANCEL || id == 1143) {
    SetCursor(corvane::ui::LoadCursorById(129));
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

BOOL ConsolePasswordRequired() {
  std::string stored;
  // The flag is checked first and both conditions must hold, so a flag of "Y" without a stored
  // password shows no prompt.
  return ConsolePasswordAsked() && ReadConsolePassword(&stored);
}

void RunConsolePasswordDialogs() {
  if (ConsolePasswordRequired()) {
    CValidatePass prompt;
    // Cancel at the prompt ends everything. The prompt returns IDOK only for a matching password,
    // so the set dialog opens only after a match or when no prompt is needed.
    if (prompt.DoModal() == IDCANCEL) return;
  }
  CSetPassword dlg;
  dlg.DoModal();
}
