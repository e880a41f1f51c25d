// Finding a PC in the client list by part of its IP, host name or key
// number, and narrowing the list to an address range.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CListCtrl;

// Cue text of the search edit; the search treats it as no text.
inline constexpr const char* kSearchCue = "Enter IP, Name or Key...";

// First row from `start` on whose IP, host name or key number (in that
// order) contains text without regard to case; -1 when none does.
int FindClientRowByText(const CListCtrl& list, int start, const char* text);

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
