// The application object: single-instance start, then the main window as a
// modal dialog.
#pragma once

#include "ui/afxwin.h"

// Name of the machine-wide single-instance mutex and the title by which a
// second start finds the running console.
inline constexpr const char* kInstanceMutexName = "Global\\Corporate Corvane";
inline constexpr const char* kMainWindowTitle = "Halvorn Dunmark";

class CCorvaneApp : public CWinApp {
 public:
  CCorvaneApp() = default;
  ~CCorvaneApp() override = default;

  BOOL InitInstance() override;

  // The help command: opens the product's web site (arrives with the help
  // button of the main window).
  afx_msg void OnHelp();

  DECLARE_MESSAGE_MAP()
};

extern CCorvaneApp theApp;
