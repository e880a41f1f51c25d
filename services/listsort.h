// Sorting of the client list by one column: the comparison of each column
// class and the re-sort that moves the rows in place.
#pragma once

#include <string>

#include "platform/types.h"

class CListCtrl;

// IP addresses compared number by number (four fields split at '.'):
// 1 when a is the smaller, -1 when it is the larger, 0 when both are equal.
int CompareIpText(const char* a, const char* b);

// A date text as day, month and year divided by "-" ("25-03-2026"), or the
// year-first stamp of the password bookkeeping ("2026-03-25 14:05:09", its
// time counted): year 1900 or later, month 1 to 12, day 1 to 31. FALSE for
// "-" and anything else; key orders readable dates in calendar order.
bool ParseDateText(const char* text, long long* key);
// Three-way and consistent: -1 when a is the earlier date, 1 when the
// later, 0 when both are the same time. A text that is no date sorts after
// every date; two such texts compare equal.
int CompareDateText(const char* a, const char* b);

// How a column of the client list compares.
enum ClientSortKind {
  kSortNone,         // not sortable: every row compares equal
  kSortText,         // text without regard to case
  kSortIp,           // CompareIpText
  kSortInteger,      // decimal number
  kSortUpdateDate,   // "%02d-%s %d": day, month name, year
  kSortConnectTime,  // "%02d-%s %s:%s %s": day, month name, hour, minute, AM/PM
  kSortScanDate,     // "year/month/day hour:minute AM|PM"
  kSortExpiryDate,   // "day/month/year"
  kSortSize,         // leading number times KB/MB/GB
};
ClientSortKind ClientColumnSortKind(int col);
bool IsSortableClientColumn(int col);

// One cell turned into what the comparison needs, parsed once per sort.
// Column 0 sorts by the text of column 22 (the acknowledgement mark).
struct ClientSortKey {
  bool missing = false;  // "-" or empty in a date, time or size column
  long long number[4] = {0, 0, 0, 0};
  double size = 0;
  std::string text;  // lower-cased, for text columns
};
ClientSortKey MakeClientSortKey(ClientSortKind kind, const char* cell);

// Order of two keys of one column: negative when a goes first in the given
// direction, 0 when they compare equal, positive otherwise. A missing date,
// time or size goes after every proper value ascending, before them
// descending.
int CompareClientSortKeys(ClientSortKind kind, const ClientSortKey& a, const ClientSortKey& b, bool descending);

// Sorts list's rows by col in one step under the list's row lock: stable,
// every cell kept whole. Afterwards column 0 holds 1..n, every row's image
// is the number in its column 22 and no row is checked. A column that is not
// sortable keeps the order and still renumbers.
void SortClientRows(CListCtrl& list, int col, bool descending);
