// One login password for a user account that several client PCs share
// (dialog 369): the accounts found on two or more of the given PCs, the PCs
// that have the chosen one, and the order of the one-PC dialog to each.
#pragma once

#include <string>
#include <vector>

#include "ui/afxwin.h"
#include "widgets/dialogsk.h"
#include "widgets/hoverbtn.h"

class CCommonPassword : public CDialogSK {
 public:
  enum { IDD = 369 };
  static constexpr int kUser = 1399, kList = 1405, kPassword = 1406, kComment = 1407, kShow = 1396;
  static constexpr int kError = 1416, kClose = 1422;

  explicit CCommonPassword(CWnd* pParent = nullptr) : CDialogSK(IDD, pParent) {}

  // "%s$#$%s$#$%s": key number, IP, PC name; one per PC of the inventory.
  std::vector<std::string> m_arrPcs;

  BOOL OnInitDialog() override;
  // Refills the PC list with the PCs that have user.
  void ReadPasswordChangeStatus(const char* user);
  afx_msg void OnSelchangeUser();
  afx_msg void OnEditchangeUser();
  afx_msg void OnShowPasswordButton();
  afx_msg void OnContextMenu(CWnd* wnd, CPoint pos) override;
  afx_msg void OnRemoveFromList();
  afx_msg void OnSetPassword();
  afx_msg void OnCloseButton() { EndDialog(IDCANCEL); }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  CListCtrl m_lstPcs;
  CComboBox m_cmbUser;
  CEdit m_edtPassword;
  CHoverBtn m_btnClose, m_btnSet, m_btnCancel;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnSetPassword(); }

 private:
  struct Record {
    std::string keyNo, ip, pcName, name, type, status, lastLogin;
  };
  std::vector<Record> m_arrRecords;
  std::vector<std::string> m_arrNames;
  std::vector<int> m_arrCounts;

  void ShowError(const char* text);

  DECLARE_MESSAGE_MAP()
};
