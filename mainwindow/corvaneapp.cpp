#include "mainwindow/corvaneapp.h"

#include <cstdio>
#include <cstdlib>

#include "mainwindow/corvanedlg.h"
#include "platform/strings.h"
#include "platform/sync.h"

BEGIN_MESSAGE_MAP(CCorvaneApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

void CCorvaneApp::OnHelp() {
  // The product's web site, as the main window's help button opens it.
  if (CCorvaneDlg* dlg = MainWindow()) dlg->OnHelp();
}

BOOL CCorvaneApp::InitInstance() {
  // Every user of the machine may open the mutex (no access list), so a
  // console of another user is seen as well.
  SECURITY_ATTRIBUTES sa = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  HANDLE mutex = CreateMutexA(&sa, FALSE, kInstanceMutexName);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    HWND running = FindWindowA(nullptr, kMainWindowTitle);
    if (running) {
      // The whole argument text decides: only exactly "/S" (any case) runs
      // beside the open console; anything else, however long, raises it.
      const char* args = m_lpCmdLine ? m_lpCmdLine : "";
      if (_stricmp(args, "/S") != 0) {
        ::ShowWindow(running, SW_SHOWNORMAL);
        ::SetForegroundWindow(running);
        CloseHandle(mutex);
        std::fflush(nullptr);
        std::_Exit(0);
      }
      CloseHandle(mutex);
    }
  }

  INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey("Local AppWizard-Generated Applications");

  CCorvaneDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
