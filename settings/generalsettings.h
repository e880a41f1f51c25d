// Shield settings: the agent's services, the shield password, optimising,
// privacy cleaning and web reports; each sent only when its box is ticked,
// into section "data" of the settings file and "General" of the copy.
#pragma once

#include "settings/settingsframe.h"

class CGeneralSettings : public CSettingsFrame {
 public:
  enum { IDD = 183 };
  explicit CGeneralSettings(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnAppControlCheck();   // 1048
  afx_msg void OnShieldServiceCheck();  // 1050
  afx_msg void OnPasswordCheck();     // 1052
  afx_msg void OnPasswordAction();    // 1135 selection
  afx_msg void OnOptimizeCheck();     // 1054
  afx_msg void OnPrivacyCheck();      // 1392
  afx_msg void OnWebReportCheck();    // 1056
  // The device controls of the template belong to their own dialog.
  afx_msg void OnDeviceCheck() {}

  CComboBox m_cmbAppControl;    // 1049
  CComboBox m_cmbShield;        // 1051
  CComboBox m_cmbPasswordAction;  // 1135
  CEdit m_editPassword;         // 1053
  CComboBox m_cmbOptimize;      // 1055
  CComboBox m_cmbPrivacy;       // 1058
  CComboBox m_cmbWebReport;     // 1057

 private:
  void DisableLists();
  bool Ticked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

  DECLARE_MESSAGE_MAP()
};
