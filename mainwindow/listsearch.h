// Finding a PC in the client list by part of its IP, host name or key
// number, and narrowing the list to an address range.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/types.h"

class CEdit;
class CListCtrl;

// Cue text of the search edit; the search treats it as no text.
inline constexpr const char* kSearchCue = "Enter IP, Name or Key...";
// Cue text of the LAN-scan panel's search edit 1052.
inline constexpr const char* kScanSearchCue = "Enter IP, Host or OS Name...";

// First row from `start` on with a cell of `columns` (in that order) that
// contains text without regard to case; -1 when none does.
int FindRowByText(const CListCtrl& list, int start, const char* text, std::initializer_list<int> columns);
// The same over the IP, host name and key number of the client list.
int FindClientRowByText(const CListCtrl& list, int start, const char* text);

// The search of a list by the text of its search edit (nothing for no text
// or the cue): from the row after the selection mark (the first row when
// there is none), the hit becomes the one selected row, marked and scrolled
// into view; no hit asks "No item found. Search again ?" and, yes, searches
// again from the first row for the same text.
void SearchListByText(CListCtrl& list, CEdit& edit, const char* cue, std::initializer_list<int> columns);
// Focus leaving a search edit puts its cue back, unless it went to the
// edit's search button.
void RestoreSearchCue(CEdit& edit, int buttonId, const char* cue);

// The filter pattern of the address fields, each 0..255 or -1 for a blank
// field: "%d." .. "%d.%d.%d." for the first one to three fields, the whole
// address for four. Returns the number of fields used, 0 (no pattern) when
// the first field is blank or a blank field comes before a filled one.
int BuildIpFilterPattern(const int fields[4], char* out, size_t size);

// The fields of the address control (-1 for blank) from what it tells: the
// number of filled fields and the four values, a blank one reading 0. A
// value other than 0 is filled; of the fields reading 0 the filled ones are
// taken to be the first.
void IpFieldsOfControl(int filled, const BYTE values[4], int fields[4]);

// Whether ip passes the pattern of `fields` fields: a prefix for one to
// three, the whole address for four.
bool IpPassesFilter(const char* ip, const char* pattern, int fields);
