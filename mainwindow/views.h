// Views of the main window: which columns, banner and controls each view
// of the client list shows, and the sort state the views hand to the
// client-list re-sort.
#pragma once

#include "services/clientlist.h"
#include "mainwindow/openers.h"  // g_nCurrentView
#include "platform/types.h"

// View numbers kept in g_nCurrentView.
enum MainView {
  kViewHome = 0,
  kViewUpdate = 1,
  kViewScan = 2,
  kViewShield = 3,
  kViewDeviceControl = 4,
  kViewSchedule = 5,
  kViewConsolidated = 6,
  kViewDataBackup = 8,
  kViewWebShield = 9,
  kViewApplicationControl = 10,
  kViewWindowsUpdates = 11,
};

// Sort state read by the client-list re-sort: the column, and one
// direction flag per column (0 ascending, 1 descending).
extern BYTE g_nSortColumn;
extern int g_bSortDescending[kClientColumnCount];

// The seven dates of the traffic panel, today first and one day earlier
// each time, as "%02d-%02d-%04d" (day, month, year).
void TrafficDateTexts(const SYSTEMTIME& today, char out[7][16]);
