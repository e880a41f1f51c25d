// Scan settings: the scheduled scan, the files a scan covers, and the four
// exclusion lists (edited in CScanExclude) carried to the checked PCs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settingsframe.h"

class CScanSettings : public CSettingsFrame {
 public:
  enum { IDD = 187 };
  explicit CScanSettings(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char* mirrorFile) override;
  void PresetDefaults() override;
  BOOL ValidateSettings() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;
  std::span<const ControlTextColour> ColouredTextControls() const override;

  afx_msg void OnScheduleCheck();   // 1064
  afx_msg void OnStatusChange();    // 1066
  afx_msg void OnTypeChange();      // 1068
  afx_msg void OnOptionsCheck();    // 1073
  afx_msg void OnUserExtensions();  // 1076
  afx_msg void OnFixedExtensions();  // 1074, 1075
  afx_msg void OnShieldCheck();     // 1313
  afx_msg void OnScannerCheck();    // 1314
  afx_msg void OnShieldFiles();     // 1370
  afx_msg void OnShieldFolders();   // 1372
  afx_msg void OnScannerFiles();    // 1374
  afx_msg void OnScannerFolders();  // 1376

  // Runs the exclusion editor for a list, then shows the new counts.
  virtual void EditExclusions(int mode);

  CComboBox m_cmbStatus, m_cmbType, m_cmbHour, m_cmbMinute, m_cmbMarker, m_cmbDay;
  CEdit m_editExtensions;  // 1078

 private:
  bool Ticked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void ShowExtensionList(BOOL show);
  void ReadExclusionCounts(const char* storeFile);
  void EnableScheduleLists(BOOL enable);

  // The ticked lists as whole sections, read once per Save from the store.
  std::optional<std::vector<CSettingsContext::Section>> m_lists;

  DECLARE_MESSAGE_MAP()
};
