// CDialog: a window built from a dialog template; modal (DoModal, a nested
// event loop) or modeless (Create), top-level or a child page.
#pragma once

#include "ui/dlgtemplate.h"
#include "ui/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally; returns the EndDialog code (-1 when the template
  // is missing).
  virtual INT_PTR DoModal();
  // Modeless, or a child page when the template has WS_CHILD.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);
  // TRUE: controls -> members; FALSE: members -> controls. FALSE when a
  // DDX/DDV step failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void NextDlgCtrl();
  void GotoDlgCtrl(CWnd* ctrl);
  UINT GetTemplateId() const { return templateId_; }
  // Id of the BS_DEFPUSHBUTTON control, IDOK when none.
  int GetDefID() const;
  void SetDefID(int id);
  // Result given to EndDialog (modal: also what DoModal returns).
  int GetEndCode() const { return endCode_; }

  virtual BOOL OnInitDialog();
  afx_msg virtual void OnOK();
  afx_msg virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx) {}

  // Dialogs close through OnCancel on WM_CLOSE, as the original platform does.
  void OnClose() override;

 protected:
  UINT templateId_ = 0;
  CWnd* parentWnd_ = nullptr;
  int endCode_ = 0;
  bool modal_ = false;
  bool ended_ = false;
  int defId_ = IDOK;
  void* loop_ = nullptr;  // nested event loop of DoModal
  // Builds the Qt side and the controls; TRUE on success.
  BOOL BuildFromTemplate(UINT templateId, CWnd* parent, bool modal);

  DECLARE_MESSAGE_MAP()
};
typedef CDialog CDialogEx;

class CDataExchange {
 public:
  CDataExchange(CDialog* dlg, BOOL saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  // Marks the exchange failed (e.g. a control id missing from the template).
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// Binds member to the template's control id (first match). A second call
// for the same member is a no-op, as UpdateData runs DoDataExchange again.
void DDX_Control(CDataExchange* dx, int id, CWnd& member);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, char* buf, int maxLen);
void DDX_Check(CDataExchange* dx, int id, int& value);
// value: index of the checked radio button in the group starting at id, -1 none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
