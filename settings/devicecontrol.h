// Device control: how the client treats USB removable drives and mobile
// devices (0 disabled, 1 read and write, 2 read only); each sent only when
// its box is ticked.
#pragma once

#include "settings/settingsframe.h"

class CDeviceControl : public CSettingsFrame {
 public:
  enum { IDD = 339 };
  explicit CDeviceControl(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnUsbCheck();     // 1046
  afx_msg void OnMobileCheck();  // 1313

  CComboBox m_cmbUsb;     // 1032
  CComboBox m_cmbMobile;  // 1033

  DECLARE_MESSAGE_MAP()
};
