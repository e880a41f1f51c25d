// The advertise-blocker settings: one switch, "AddBlock" in the agent's
// settings file and "BLOCK_STATUS" in the console's copy ("1" on, "0" off).
#pragma once

#include "settings/settingsframe.h"

class CAddURLBlocker : public CSettingsFrame {
 public:
  enum { IDD = 220 };
  explicit CAddURLBlocker(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  // The hidden check box of the template; a click does nothing.
  afx_msg void OnHiddenSettingCheck() {}

  CButton m_rdoEnable;   // 1201
  CButton m_rdoDisable;  // 1202

 private:
  void CheckProtection(BOOL enable);

  DECLARE_MESSAGE_MAP()
};
