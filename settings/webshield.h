// The web shield settings: every switch is sent as shown ("1" or "0") with
// the traffic report interval, into section "data" of the agent's settings
// file and section "WebShield" of the console's copy.
#pragma once

#include "settings/settingsframe.h"

class CWebShield : public CSettingsFrame {
 public:
  enum { IDD = 219 };
  explicit CWebShield(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnEnableWebShield();  // 1196
  afx_msg void OnTrafficMonitoring();  // 1201

  CComboBox m_cmbInterval;  // 1280

 private:
  void EnableSubSettings(BOOL enable);
  void EnableInterval();

  DECLARE_MESSAGE_MAP()
};
