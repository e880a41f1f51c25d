// Software installation: a program file is copied into the update share's
// "QKUPDATE\TOOLS" folder and the checked PCs are told to fetch and run it,
// "RunEXE" = "<file name>$<command line or ->$<User|SYSTEM or ->" in section
// "data" of their settings files. The console's copy is not touched.
#pragma once

#include <string>

#include "settings/settingsframe.h"

// The file part of a path: after its last "\" or "/".
std::string SourceFileName(const char* path);

class CInstallSW : public CSettingsFrame {
 public:
  enum { IDD = 315 };
  explicit CInstallSW(CWnd* pParent = nullptr);

  // Longest path and command line the edits take.
  static constexpr int kMaxPath = 255;
  static constexpr int kMaxCommandLine = 127;

  afx_msg void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitControls() override;
  void PresetFromMirror(const char*) override { PresetDefaults(); }
  void PresetDefaults() override;
  void WriteSettings(CSettingsContext& ctx) override;
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnBrowse();  // 1343

  CEdit m_edtPath;         // 1342
  CEdit m_edtCommandLine;  // 1193
  CComboBox m_cmbRunAs;    // 1195
  CHoverBtn m_btnBrowse;   // 1343

 private:
  // Copies the file into the tools folder; FALSE when it is not there.
  BOOL CopyToTools(const std::string& path, const std::string& name);

  std::string m_runExe;  // the value of this Save

  DECLARE_MESSAGE_MAP()
};
