// The client list's row menu and the row actions that belong to the list
// itself: remove PCs and take them out of their group.
#pragma once

class CListCtrl;

// Writes "%d" of i + 1 into column 0 of every row i.
void RenumberClientRows(CListCtrl& list);
