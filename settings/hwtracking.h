// Hardware-tracking settings (dialog 306): whether agents watch their
// hardware, the inventory mail's addresses and frequency in the console's
// "PollingSet.ini", and the switch pushed to the clients of the group last
// chosen in the inventory.
#pragma once

#include <functional>

#include "ui/afxwin.h"
#include "widgets/hoverbtn.h"

// The longest tracking address; a longer one is refused, never cut (a cut
// address would mail someone else).
inline constexpr int kMaxMailAddress = 63;

// A mail address the web service may take as one form field: contains "@"
// and ".", and none of "&", "=", "#", "?", "%" or a blank (each would end
// or change the field).
BOOL IsUsableMailAddress(const char* address);

// Writes "TrackHW" = on ("1"/"0") and "HWInfoReport" = "ON" with LOCAL and
// the stamp into the settings file of every client of the last chosen
// group (all for "All Groups") and notifies each. FALSE when a PC's file
// could not be written (logged).
BOOL PushHardwareTracking(BOOL on);

class CTrackHW : public CDialog {
 public:
  enum { IDD = 306 };
  static constexpr int kTrack = 1313, kInstant = 1328, kAutoMail = 1319, kMail = 1322, kCc = 1324, kFreq = 1314,
                       kSendNow = 1325, kLastSent = 1327;

  explicit CTrackHW(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

  // Runs the inventory without a window to mail its report ("Send Now",
  // after the mode is set to 2); the hub's inventory page unless replaced.
  static std::function<void()> s_runInventoryMail;

  BOOL OnInitDialog() override;
  void LoadTrackingSettings();
  afx_msg void OnTrackHardwareChanges();
  afx_msg void OnSave();
  afx_msg void OnSendNow();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  CHoverBtn m_btnSave, m_btnCancel, m_btnSendNow;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnSave(); }

  CButton m_chkTrack, m_chkInstant, m_chkAutoMail;
  CEdit m_editMail, m_editCc;
  CComboBox m_cmbFreq;

 private:
  // FALSE (message shown, edit emptied and focused) when the edit's
  // address is not usable or longer than kMaxMailAddress.
  BOOL CheckAddressEdit(int id, CString* text, bool mayBeEmpty);
  void ShowLastSent();

  char m_szPollingIni[1400] = {0};

  DECLARE_MESSAGE_MAP()
};
