/*
 * Ties the About box to an empty message map on the skinned base.
 */
#include "mainwindow/aboutdlg.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogSK)
END_MESSAGE_MAP()
