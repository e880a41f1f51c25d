// Data backup settings: which extensions the client's automatic backup
// takes, up to which size, how recently modified, and whether it runs.
// Pre-set from the client's own backup report (one PC) or the product's
// default file; the keys go into the PCs' settings files only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settingsframe.h"

// "|.DOC|.XLS|" -> DOC, XLS: dots removed, upper case; "-" (missing) and
// empty entries give nothing.
std::vector<std::string> ParseBackupExtensions(const char* text);
// DOC, XLS -> "|.DOC|.XLS|"; no entry -> "".
std::string FormatBackupExtensions(const std::vector<std::string>& extensions);
// The product's default backup file: the program folder (the installation
// folder cut at its last backslash) with "\HVDATABKP.ini".
std::string BackupDefaultFile();

class CBackupSetting : public CSettingsFrame {
 public:
  enum { IDD = 236 };
  explicit CBackupSetting(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char*) override {}
  void PresetForPc(const char* keyNo, const char* mirrorFile) override;
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnAdd();      // 1220
  afx_msg void OnRemove();   // 1221
  afx_msg void OnDefault();  // 1227

  CListCtrl m_lstExtensions;  // 1218
  CEdit m_editExtension;      // 1219
  CEdit m_editSize;           // 1223
  CComboBox m_cmbPeriod;      // 1225
  CHoverBtn m_btnAdd, m_btnRemove, m_btnDefault;

 private:
  void FillExtensions(const char* text);
  void SelectPeriod(int days);

  struct Values {
    std::string extensions, size, period, autoBackup;
  };
  std::optional<Values> m_values;  // taken once per Save

  DECLARE_MESSAGE_MAP()
};
