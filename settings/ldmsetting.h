// The lock-down mode settings: one switch, "LDM" in section "data" of the
// agent's settings file and "Status" in section "LDM" of the console's copy
// ("ON" or "OFF").
#pragma once

#include "settings/settingsframe.h"

class LDMSetting : public CSettingsFrame {
 public:
  enum { IDD = 349 };
  explicit LDMSetting(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  CButton m_rdoEnable;   // 1201
  CButton m_rdoDisable;  // 1202

 private:
  void CheckProtection(BOOL enable);
};
