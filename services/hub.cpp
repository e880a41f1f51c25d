/*
 * Defines g_pMainDlg, the shared hub pointer; it starts out null.
 */
#include "services/hub.h"

CHub* g_pMainDlg = nullptr;
