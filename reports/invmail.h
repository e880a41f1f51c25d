// The inventory report mail: the all-groups inventory CSV on the desktop is
// posted with the corporate ID and the tracking addresses to the web
// service, which mails it.
#pragma once

#include "reports/inventory.h"

// mode: the main window's inventory mail mode (1 scheduled, 2 "Send Now");
// only mode 2 shows the final result. totals: those of the load that wrote
// the CSV.
void SendInventoryReportMail(int mode, const InventoryTotals& totals);
