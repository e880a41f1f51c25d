// The set-group dialog: assigns PCs to groups, creates and deletes groups.
#pragma once

#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

class CGroup : public CDialog {
 public:
  enum { IDD = 213 };
  explicit CGroup(CWnd* pParent = nullptr);

  CComboBox m_cmbAssign;   // 1157
  CComboBox m_cmbDelete;   // 1164
  CButton m_chkMultiple;   // 1166
  CEdit m_editKeys;        // 1167
  CEdit m_editName;        // 1161
  CHoverBtn m_btnAssign;   // 1158
  CHoverBtn m_btnCreate;   // 1162
  CHoverBtn m_btnDelete;   // 1165

  afx_msg void OnAssign();
  afx_msg void OnCreate();
  afx_msg void OnDelete();
  afx_msg void OnMultipleKeysCheck();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // Adds key to the group's member file and writes the group into the PC's
  // status file. FALSE when a write failed (logged).
  BOOL AssignKey(const char* key, const char* group, const char* groupId);

  DECLARE_MESSAGE_MAP()
};

// Runs the set-group dialog modally.
void RunSetGroupDialog();
