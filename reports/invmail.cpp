#include "reports/invmail.h"

void SendInventoryReportMail(int, const InventoryTotals&) {}
