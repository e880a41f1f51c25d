// The LAN monitor settings: monitoring of files travelling over the LAN on
// or off, and which files it watches. One key, "LanMon", in section "data"
// of the agent's settings file and section "LanMon" of the console's copy:
// "OFF", "ON,0" (applications), "ON,1" (all) or "ON,2,<extensions>" with
// the typed list's commas turned into "|".
#pragma once

#include "settings/settingsframe.h"

class CLanmonSetting : public CSettingsFrame {
 public:
  enum { IDD = 185 };
  explicit CLanmonSetting(CWnd* pParent = nullptr);

  // The warning a typed extension list is refused with, or nullptr.
  static const char* ExtensionsRefusal(const char* extensions);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnStatusChange();  // 1058
  afx_msg void OnTypeChange();    // 1060

  CComboBox m_cmbStatus;  // 1058
  CComboBox m_cmbType;    // 1060
  CEdit m_edtExtensions;  // 1062

 private:
  std::string Value();

  DECLARE_MESSAGE_MAP()
};
