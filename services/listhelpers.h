// Small helpers of the main window that other parts of the console share:
// the header sort arrow of any list and a walker over NUL-separated lists.
// (The checked-row counter is the hub's UpdateCheckedCount.)
#pragma once

#include "ui/afxwin.h"

// Shows the sort arrow in column col of list's header (bitmap 145 when
// ascending is set, else 146) and takes it off every other column. Nothing
// happens for a list without a header.
void SetHeaderSortArrow(BOOL ascending, CListCtrl* list, int col);

// Walks a buffer of NUL-terminated strings ended by an empty one (a profile
// section or name list): pass the buffer first, then NULL; an empty result
// is the end and stays so. The position is kept per thread, so walks on
// different threads do not disturb each other.
CString TokenizeNext(const char* start);
