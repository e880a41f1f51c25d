// The console password: a prompt at start-up and before a change, and the
// dialog that sets it. The stored value is a scramble (a repeating XOR with
// a fixed key), not encryption; the console is its only reader.
#pragma once

#include <string>

#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

// HKLM key of the two values "TQPass" and "CheckTQPass".
inline constexpr const char* kConsolePasswordKey = "Software\\Microsoft\\NewTQ";

// XOR with the sixteen-byte key, in place; applying it twice restores the
// text. Every key byte lies in 0x01-0x1F, so no accepted character (no
// control characters) scrambles to zero.
void ScramblePassword(char* buf, size_t n);
// Characters of a UTF-8 text, as a person counts them: the length rules of
// every password dialog count these, not bytes.
size_t PasswordCharacters(const char* text);
// Drops control characters (0x01-0x1F, 0x7F) that a password may not hold.
std::string WithoutControlCharacters(const std::string& text);
// The stored password in clear; FALSE when there is none (missing or empty).
BOOL ReadConsolePassword(std::string* out);
// "CheckTqPass" is "Y" (any case): the prompt is asked for.
BOOL ConsolePasswordAsked();
// The flag asks and a password is stored. With the flag alone no typed text
// could pass the prompt, so nothing is asked: there is nothing to guard.
BOOL ConsolePasswordRequired();

class CValidatePass : public CDialog {
 public:
  enum { IDD = 209 };
  explicit CValidatePass(CWnd* pParent = nullptr);
  ~CValidatePass() override;
  CHoverBtn m_btnOk, m_btnCancel;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  HBRUSH m_hbrWhite = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CSetPassword : public CDialog {
 public:
  enum { IDD = 208 };
  explicit CSetPassword(CWnd* pParent = nullptr);
  ~CSetPassword() override;
  CHoverBtn m_btnSave, m_btnCancel;

  afx_msg void OnBnClickedSave();  // IDOK
  afx_msg void OnPasswordChange();  // EN_CHANGE 1090
  afx_msg void OnConfirmChange();   // EN_CHANGE 1142

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnBnClickedSave(); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void Refuse(int kind, const char* text, bool emptyBoth);
  void DropControlCharacters(int id);
  HBRUSH m_hbrWhite = nullptr;
  DECLARE_MESSAGE_MAP()
};

// "P": the prompt first when the flag asks for it, then the set dialog.
void RunConsolePasswordDialogs();
