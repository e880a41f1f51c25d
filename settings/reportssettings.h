// The report collection settings: which reports the agents produce and
// leave for the console ("ONCE", "ON" or "OFF" each), in section "data" of
// the agent's settings file and section "REPORTS" of the console's copy.
// Only the ticked reports are sent.
#pragma once

#include "settings/settingsframe.h"

class CReportsSettings : public CSettingsFrame {
 public:
  enum { IDD = 189 };
  explicit CReportsSettings(CWnd* pParent = nullptr);

 protected:
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnHardwareCheck();      // 1080
  afx_msg void OnAppConCheck();        // 1082
  afx_msg void OnBrowserLogCheck();    // 1084
  afx_msg void OnNewModulesCheck();    // 1086
  afx_msg void OnInstalledSwCheck();   // 1088

 private:
  void EnableWithTick(int checkId, int listId);
  CComboBox* List(int id) { return static_cast<CComboBox*>(GetDlgItem(id)); }

  DECLARE_MESSAGE_MAP()
};
