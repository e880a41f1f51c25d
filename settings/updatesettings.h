// Update settings: where the agents fetch their updates from (internet,
// directly or through a proxy, or a network share), memory scan after an
// update, and the update schedule; each group sent when its box is ticked.
#pragma once

#include "settings/settingsframe.h"

class CUpdateSettings : public CSettingsFrame {
 public:
  enum { IDD = 191 };
  explicit CUpdateSettings(CWnd* pParent = nullptr);

  // Whether the server information line names ip as a whole address.
  static bool NamesAddress(const char* serverLine, const char* ip);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override {}
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  // The main window's server information line (1039).
  virtual CString ServerLine() const;

  afx_msg void OnUpdateSettingCheck();     // 1082
  afx_msg void OnSelchangeUpdateFrom();    // 1084
  afx_msg void OnSelchangeProxy();         // 1086
  afx_msg void OnScanMemoryCheck();        // 1095
  afx_msg void OnUpdateScheduleCheck();    // 1098
  afx_msg void OnSelchangeScheduleStatus();  // 1100
  afx_msg void OnSelchangeScheduleType();  // 1102

  CComboBox m_cmbFrom, m_cmbProxy, m_cmbScanMem, m_cmbStatus, m_cmbType;
  CComboBox m_cmbDailyHour, m_cmbIntervalHours, m_cmbMinute, m_cmbMarker;
  CEdit m_editUser, m_editPassword, m_editPort, m_editPath;
  CIPAddressCtrl m_ipProxy;

 private:
  bool Ticked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void ApplyFromRule();   // enables the source controls as the choices say
  void ApplyProxyRule();
  void ApplyStatusRule();
  void ApplyTypeRule();

  DECLARE_MESSAGE_MAP()
};
