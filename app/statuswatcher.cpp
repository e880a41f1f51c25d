/*
 * Holds the global watcher pointer, null at start, and the dialog's watcher methods, which do
 * nothing except that pause returns TRUE.
 */
#include "app/statuswatcher.h"

#include "app/corvanedlg.h"

CStatusWatcher* g_pStatusWatcherThread = nullptr;

void CCorvaneDlg::StartStatusWatcher() {}
void CCorvaneDlg::StopStatusWatcher() {}
BOOL CCorvaneDlg::PauseStatusWatcher(DWORD) { return TRUE; }
void CCorvaneDlg::ResumeStatusWatcher() {}
void CCorvaneDlg::UpdateClientRowFromStatus(const char*) {}
void CCorvaneDlg::UpdateSettingsAckColumn(const char*) {}
