// CWinApp: the application object. RunApp creates the Qt application,
// calls InitInstance and returns the exit code.
#pragma once

#include "ui/cstring.h"
#include "ui/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // FALSE: the program ends when InitInstance returns (dialog-based programs).
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return exitCode_; }
  // The event loop for programs whose InitInstance returned TRUE.
  virtual int Run();

  CWnd* m_pMainWnd = nullptr;
  // Arguments only (not the program), joined with blanks; arguments holding
  // blanks or quotes are quoted as the original platform's command line
  // would quote them.
  LPSTR m_lpCmdLine = nullptr;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;

  void SetRegistryKey(LPCSTR key) { registryKey_ = key; m_pszRegistryKey = registryKey_; }
  HICON LoadIcon(UINT id) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR id) const;

  void SetCommandLine(int argc, char** argv);
  void SetExitCode(int code) { exitCode_ = code; }

 private:
  CString cmdLine_;
  CString registryKey_;
  int exitCode_ = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
inline BOOL AfxEnableControlContainer() { return TRUE; }

#define ICC_WIN95_CLASSES 0x000000FF
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
inline void InitCommonControls() {}

// Arguments only, as m_lpCmdLine (the arguments of RunApp).
LPSTR GetCommandLineArgs();

namespace corvane::ui {
// Makes sure a Qt application object exists (tests call it; RunApp too).
void EnsureApplication();
// True where no person can answer a window that waits for one (headless
// platforms, test runs): menus and choosers are then answered by tests.
bool Unattended();
// Entry of the program: Qt application, InitInstance, then Run() when it
// returned TRUE; returns the process exit code.
int RunApp(CWinApp& app, int argc, char** argv);
}  // namespace corvane::ui
