/*
 * Gives CCorvaneDlg an empty client-list fill and a duplicate-host removal that returns -1.
 */
#include "app/corvanedlg.h"

void CCorvaneDlg::FillClientList() {}
int CCorvaneDlg::RemoveOlderHostDuplicate(const char*, const char* ) { return -1; }
