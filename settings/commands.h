// The commands dialog: one-shot orders to the checked PCs. Each order is a
// key in section "data" of the PC's settings file, mirrored into section
// "Commands" of the console's copy; process and web-control orders are also
// recorded in the command database, and their CmdID travels with the order.
//
// Save checks the ticked orders on the GUI thread; only then a worker writes
// every checked PC, resets their rows, stamps and notifies them, and the
// dialog closes with the outcome. Close is ignored while the worker runs.
#pragma once

#include <string>

#include "settings/settingsframe.h"
#include "widgets/pictureex.h"

// What Save sends, read from the controls once, before the worker starts.
struct CommandOrders {
  bool webControl = false;
  std::string webAction;  // "INSTALL" or "REMOVE"
  std::string webParam;
  bool process = false;
  std::string processWord;  // "LIST", "KILL", "BLOCK", "UNBLOCK"
  std::string processName;  // empty for "LIST"
  bool updateNow = false;
  bool scanNow = false;
  bool silentScan = false;
  bool backupNow = false;
  bool antivirus = false;
  std::string antivirusValue;  // "START", "STOP$10", ...
  bool powerOff = false;
  bool restart = false;
  std::string delay;
  bool autoShares = false;
  std::string sharesValue;  // "TURNONAS", "TURNOFFAS"
  bool updateServer = false;
  std::string updateServerValue;  // "StartUSvr", "StopUSvr"

  bool Any() const {
    return webControl || process || updateNow || scanNow || backupNow || antivirus || powerOff || autoShares ||
           updateServer;
  }
};

struct CommandSendResult {
  int attempted = 0;  // checked PCs
  int failed = 0;     // PCs that missed an order (database or settings file)
};

// The send over every checked row of the main client list (any thread):
// first every PC's orders, LOCAL and stamps, then the rows reset and the
// agents notified. Logs "in Command Settings" / "out Command Settings".
CommandSendResult SendCommandsToSelectedPCs(const CommandOrders& orders);

// The closing message of a send: the success text (kind 11), or kind 3
// "Commands could not be sent for %d of %d PC(s)".
void ReportCommandsOutcome(const CommandSendResult& result);

class CCommands : public CSettingsFrame {
 public:
  enum { IDD = 193 };
  explicit CCommands(CWnd* pParent = nullptr);
  ~CCommands() override;

  // Longest web-control parameter and process name.
  static constexpr int kMaxFieldChars = 64;

  BOOL OnInitDialog() override;
  afx_msg void OnOK() override;
  afx_msg void OnCancel() override;

  // TRUE while the worker sends.
  BOOL IsSending() const { return m_hSendThread != nullptr; }
  // The orders as the controls stand; FALSE (with the message and focus)
  // when one cannot be sent.
  BOOL CollectOrders(CommandOrders* orders);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PresetFromMirror(const char*) override {}
  void PresetDefaults() override {}
  void WriteSettings(CSettingsContext&) override {}
  std::span<const int> ColourControls() const override;
  std::span<const int> CursorControls() const override;

  afx_msg void OnWebControl();        // 1111
  afx_msg void OnRunningProcesses();  // 1116
  afx_msg void OnProcessCommand();    // 1118
  afx_msg void OnPowerOff();          // 1313
  afx_msg void OnAntivirus();         // 1366
  afx_msg void OnAntivirusMode();     // 1367
  afx_msg void OnScanNow();           // 1122
  afx_msg void OnAutoShares();        // 1388
  afx_msg void OnUpdateServer();      // 1389
  afx_msg void OnUpdateNow() {}       // 1121

  CButton m_chkWebControl, m_chkProcesses, m_chkPowerOff, m_chkUpdateNow, m_chkScanNow, m_chkSilentScan,
      m_chkBackupNow, m_chkAntivirus, m_chkAutoShares, m_chkUpdateServer;
  CComboBox m_cmbWebAction, m_cmbProcessCommand, m_cmbPowerType, m_cmbDelay, m_cmbAntivirus, m_cmbStopFor,
      m_cmbShares, m_cmbUpdateServer;
  CEdit m_editWebParam, m_editProcessName;
  CStatic m_stcStatus;  // 1133
  CPictureEx m_picBusy;  // 1146

 private:
  static DWORD WINAPI CommandsApplyThreadProc(LPVOID param);
  void OnSendDone(CommandSendResult result);
  void EnableWithCheck(CButton& check, CWnd& control);

  CommandOrders m_orders;
  HANDLE m_hSendThread = nullptr;

  DECLARE_MESSAGE_MAP()
};
