// The SMB1 sharing setting: "SMB1" = "ON" or "OFF" into section "data" of
// both the agent's settings file and the console's copy, sent from a
// worker thread by the one "Apply" button; the dialog closes itself when
// the push ends. Enter and Escape neither apply nor close it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/settingspush.h"
#include "platform/types.h"
#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

class CSmbLanSharing : public CDialog {
 public:
  enum { IDD = 348 };
  explicit CSmbLanSharing(CWnd* pParent = nullptr);
  ~CSmbLanSharing() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The close box: ignored while the push runs.
  afx_msg void OnCancel() override;
  afx_msg void OnOK() override {}
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  // TRUE while the apply thread runs.
  BOOL IsApplying() const { return m_hApplyThread != nullptr; }

  // Runs at the start of every apply thread (tests hold the push there).
  static void SetApplyHookForTests(std::function<void()> hook);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnSmbCheck();  // 1313
  afx_msg void OnApply();     // 1396

  CHoverBtn m_btnApply;   // 1396
  CComboBox m_cmbSmb;     // 1399
  CStatic m_stcMachines;  // 1045
  CFont m_fontBold;

 private:
  static DWORD WINAPI SmbApplyThreadProc(LPVOID param);
  void OnApplyDone(int handled);

  HANDLE m_hApplyThread = nullptr;
  std::string m_value;  // read from the list before the thread starts
  std::unique_ptr<CSettingsPush> m_push;

  DECLARE_MESSAGE_MAP()
};
