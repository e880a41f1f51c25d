// The About box, opened from the system menu of the main window.
#pragma once

#include "widgets/dialogsk.h"

class CAboutDlg : public CDialogSK {
 public:
  // Skinned base defaults: easy move on, no background bitmap, stretch.
  explicit CAboutDlg(CWnd* pParent = nullptr) : CDialogSK(kTemplateId, pParent) {}

  static constexpr UINT kTemplateId = 100;

  DECLARE_MESSAGE_MAP()
};
