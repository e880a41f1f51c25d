// Windows login passwords of client PCs: the order to the agent (settings
// file key CHANGEP of [SETPASSWORD]), the PC's bookkeeping file ".pas", the
// console's history "master.pwd", and the one-PC dialog (350).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ui/afxwin.h"
#include "widgets/dialogsk.h"
#include "widgets/hoverbtn.h"

// TRUE when a character of text lies outside a-z, A-Z and 0-9.
BOOL HasSpecialCharacter(const CString& text);

// The password rules of both password dialogs: NULL when password may be
// sent, else the text for the error static.
const char* CheckNewPassword(const char* password);

// One local account of a PC, from "User%d" of the .hwi file's [USERS].
struct ClientUserAccount {
  std::string name, type, status, lastLogin;
};
// The accounts of the PC keyNo, in key order; the loop ends with the
// entries present, whatever "count" claims. currentLogin may be NULL.
std::vector<ClientUserAccount> ReadClientUsers(const char* keyNo, std::string* currentLogin);

// One entry of the .stat file's [CHANGEP]: the agent's last change of a
// user's password ("Y" set, "N" not set).
struct ClientPasswordChange {
  std::string user, date, flag;
};
std::vector<ClientPasswordChange> ReadPasswordChanges(const char* keyNo);
// "Set", "Not Set" or "" for the flag.
const char* PasswordStatusText(const std::string& flag);

// Writes the order for user and password to the PC (settings file, the
// console's copy, the stamp file), adds the bookkeeping entry to its .pas
// file and tells its agent. stamp receives the order's time stamp. FALSE
// (logged) when the key number cannot name a file or the settings file
// could not be written; then the PC gets no notice and no bookkeeping.
BOOL SendPasswordOrder(const char* keyNo, const char* ip, const char* user, const char* password,
                       std::string* stamp);

// "%s\master.pwd" opened for appending ("a+", or "w+" when it is new);
// NULL when it cannot be opened.
FILE* OpenPasswordHistory();
// One history line; the password is scrambled on the way.
void AppendPasswordHistory(FILE* file, const std::string& stamp, const char* keyNo, const char* pcName,
                           const char* ip, const char* password, const char* comment, const char* user);

// Strip of the password dialogs' close box, the one of every skinned dialog.
inline constexpr UINT kPasswordCloseBitmap = 167;
// Skins of the one-PC and the common password dialog, stretched.
inline constexpr UINT kPasswordSkin = 365, kCommonPasswordSkin = 370;
// Strips of their "Set Password" and "Cancel" buttons.
inline constexpr UINT kSetPasswordBitmap = 356, kPasswordCancelBitmap = 198;

class PasswordManagement : public CDialogSK {
 public:
  enum { IDD = 350 };
  static constexpr int kUsers = 1405, kPassword = 1406, kShow = 1409, kComment = 1413, kError = 1416;
  static constexpr int kLogin = 1404, kPcName = 1410, kIp = 1411, kClose = 1000;

  explicit PasswordManagement(CWnd* pParent = nullptr) : CDialogSK(IDD, pParent) {}

  char m_szKeyNo[20] = {0};
  char m_szIp[20] = {0};
  char m_szPcName[50] = {0};

  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedSetPassword();
  afx_msg void OnShowPassword();
  afx_msg void OnCloseButton() { EndDialog(IDCANCEL); }
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  CListCtrl m_lstUsers;
  CEdit m_edtPassword;
  CHoverBtn m_btnClose, m_btnSet, m_btnCancel;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnBnClickedSetPassword(); }

 private:
  void MarkChosenRow();
  void ShowError(const char* text);

  DECLARE_MESSAGE_MAP()
};

// Shared by the password dialogs: the show/hide toggle of a password edit.
void TogglePasswordShown(CDialog* dlg, CEdit& edit, int buttonId, bool& shown);
// Shared by the password dialogs: texts stand on the skin, the error line
// in red; the dialog's own background is white.
HBRUSH PasswordCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor, int errorId, HBRUSH brush);
// Shared by the password dialogs: the hand over their buttons (closeId:
// the close box), TRUE when it was set.
BOOL PasswordHandCursor(CDialog& dlg, CWnd* wnd, int showId, int closeId);
