// The OS protection settings: whether the agents keep new executables out
// of the protected folders, which ones, and whether they block or only log.
// One key, "OSProtection" in section "data" of both the agent's settings
// file and the console's copy, e.g. "1$101$A". The dialog always opens with
// its defaults: the agents report their state elsewhere.
#pragma once

#include <string>

#include "settings/settingsframe.h"

class COSProtection : public CSettingsFrame {
 public:
  enum { IDD = 372 };
  explicit COSProtection(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char*) override { PresetDefaults(); }
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnBnClickedEnableProtection();  // 1313

  CComboBox m_cmbMode;  // 1427

 private:
  std::string Value();

  DECLARE_MESSAGE_MAP()
};
