/*
 * Sorts the client list by one column and compares addresses and dates given as text.
 * ClientColumnSortKind maps each column to a kind of key. SortClientRows parses every row's cell
 * once through MakeClientSortKey, stable-sorts row indices with CompareClientSortKeys, and moves
 * the rows in one PermuteRows. It then renumbers every row, resets its image from the icon column
 * and clears its check. Date and size keys carry a missing flag, so unreadable cells group
 * together instead of scattering through the order.
 */
#include "services/listsort.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "services/clientlist.h"
#include "services/listhelpers.h"
#include "platform/strings.h"
#include "ui/listctrl.h"

namespace {

// The leading integer as Windows' atoi reads it: blanks, a sign, digits;
// none gives 0, and a number beyond the int range is clamped to it.
long long IntegerOf(const char* text) {
  // strtoll already skips blanks and takes the sign; the clamp turns "99999999999" into INT_MAX.
  const long long v = std::strtoll(text, nullptr, 10);
  return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

// The leading decimal number (blanks, a sign, digits, a fraction); none
// gives 0. No "nan", "inf", hex or exponent: such a cell would break the
// order of every other row.
double DecimalOf(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // Read by hand: the process locale may not use "." as its decimal point.
  double value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  if (*p == '.')
    for (double unit = 0.1; *++p >= '0' && *p <= '9'; unit /= 10) value += (*p - '0') * unit;
  return negative ? -value : value;
}

// Four fields of an address, each read as atoi reads it; missing fields 0.
void ParseIp(const char* text, long long out[4]) {
  // Example: "10.0.5" gives {10, 0, 5, 0}; "abc" gives all zeros because no digits read as 0.
  const char* p = text ? text : "";
  for (int i = 0; i < 4; ++i) {
    out[i] = IntegerOf(p);
    const char* dot = std::strchr(p, '.');
    if (!dot) {
      for (int k = i + 1; k < 4; ++k) out[k] = 0;
      return;
    }
    p = dot + 1;
  }
}

int CompareParts(const long long a[4], const long long b[4]) {
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

bool IsMissing(const char* cell) { return cell[0] == '\0' || std::strcmp(cell, "-") == 0; }

// 12-hour clock to 0..23: 12 AM is midnight, 12 PM noon.
int Hour24(int hour, const char* ampm) {
  // Case-insensitive substring match: 1 PM gives 13, 12 PM gives 12, 12 AM gives 0, and no marker
  // keeps the hour.
  if (StrStrIA(ampm, "PM")) return hour == 12 ? 12 : hour + 12;
  if (StrStrIA(ampm, "AM") && hour == 12) return 0;
  return hour;
}

// Fills key.number most significant first, so CompareParts orders keys by time; false when the
// cell does not match the kind's layout.
bool ParseKey(ClientSortKind kind, const char* cell, ClientSortKey& key) {
  char month[16] = {0}, ampm[8] = {0};
  int y = 0, m = 0, d = 0, h = 0, mi = 0;
  switch (kind) {
    case kSortUpdateDate:
      // Layout "<day>-<month name> <year>"; an unknown month name makes MonthFromName return 0 and
      // the parse fail.
      if (std::sscanf(cell, "%d-%15[^ ] %d", &d, month, &y) != 3 || !(m = MonthFromName(month))) return false;
      key.number[0] = y, key.number[1] = m, key.number[2] = d;
      return true;
    case kSortConnectTime:
      // No year is read; at least 4 fields are needed, so AM/PM is optional.
      if (std::sscanf(cell, "%d-%15[^ ] %d:%d %7s", &d, month, &h, &mi, ampm) < 4 || !(m = MonthFromName(month)))
        return false;
      key.number[0] = m, key.number[1] = d, key.number[2] = Hour24(h, ampm), key.number[3] = mi;
      return true;
    case kSortScanDate:
      if (std::sscanf(cell, "%d/%d/%d %d:%d %7s", &y, &m, &d, &h, &mi, ampm) < 5) return false;
      // Slot 3 holds minutes of the day, so "1:05 PM" gives 13 * 60 + 5 = 785.
      key.number[0] = y, key.number[1] = m, key.number[2] = d, key.number[3] = Hour24(h, ampm) * 60 + mi;
      return true;
    case kSortExpiryDate:
      // Day first: "d/m/y".
      if (std::sscanf(cell, "%d/%d/%d", &d, &m, &y) != 3) return false;
      key.number[0] = y, key.number[1] = m, key.number[2] = d;
      return true;
    default:
      return false;
  }
}

template <class T>
int Sign(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareIpText(const char* a, const char* b) {
  long long pa[4], pb[4];
  ParseIp(a, pa);
  ParseIp(b, pb);
  // 1 when the first is the smaller: the sign its other callers rely on.
  return -CompareParts(pa, pb);
}

bool ParseDateText(const char* text, long long* key) {
  if (!text) return false;
  int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0;
  // Day-first "d-m-y" or year-first "y-m-d h:mi:s"; fewer than three numbers means the text is no
  // date.
  const int got = std::sscanf(text, "%d-%d-%d %d:%d:%d", &a, &b, &c, &h, &mi, &s);
  if (got < 3) return false;
  int y = c, m = b, d = a;
  // For a year-first date with only three fields, h, mi and s stay 0 from their start values.
  if (a >= 1900) y = a, d = c;  // year first
  else h = mi = s = 0;           // a day-first date names a day only
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  // s may be 60 to allow a leap second.
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return false;
  // Packs yyyymmddhhmmss into one number: y*10^10 + m*10^8 + d*10^6 + h*10^4 + mi*100 + s, so
  // numeric order is time order.
  if (key) *key = ((static_cast<long long>(y) * 100 + m) * 100 + d) * 1000000LL + h * 10000LL + mi * 100LL + s;
  return true;
}

int CompareDateText(const char* a, const char* b) {
  long long ka = 0, kb = 0;
  const bool va = ParseDateText(a, &ka), vb = ParseDateText(b, &kb);
  // Readable dates sort before unreadable ones; two unreadable dates compare equal.
  if (va != vb) return va ? -1 : 1;
  return va ? Sign(ka, kb) : 0;
}

ClientSortKind ClientColumnSortKind(int col) {
  switch (col) {
    case 1:
      return kSortIp;
    case 4:
      return kSortUpdateDate;
    case 5:
      return kSortConnectTime;
    case 9:
      return kSortScanDate;
    case 18:
      return kSortExpiryDate;
    // Integer columns compare only number[0]; the other slots stay as the key was built.
    case 10: case 12: case 25: case 46: case 47: case 48: case 49:
      return kSortInteger;
    case 26: case 34: case 41: case 42: case 43: case 44:
      return kSortSize;
    // kSortNone columns cannot be sorted; SortClientRows then only renumbers.
    case 6: case 7: case 11: case 19: case 20: case 21: case 22: case 23: case 24: case 28:
      return kSortNone;
    default:
      // Columns outside 0..kClientColumnCount-1 are not sortable.
      return col >= 0 && col < kClientColumnCount ? kSortText : kSortNone;
  }
}

bool IsSortableClientColumn(int col) { return ClientColumnSortKind(col) != kSortNone; }

ClientSortKey MakeClientSortKey(ClientSortKind kind, const char* cell) {
  ClientSortKey key;
  // A null cell is read as empty.
  if (!cell) cell = "";
  switch (kind) {
    case kSortNone:
      break;
    case kSortText:
      key.text = cell;
      for (char& c : key.text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      break;
    case kSortIp:
      ParseIp(cell, key.number);
      break;
    case kSortInteger:
      key.number[0] = IntegerOf(cell);
      break;
    case kSortSize:
      if (IsMissing(cell)) {
        key.missing = true;
      } else {
        key.size = DecimalOf(cell);
        // Example: "1.5 MB" gives 1.5 * 1048576 = 1572864. The units are tested in order KB, MB,
        // GB, so the first one found wins.
        if (StrStrIA(cell, "KB")) key.size *= 1024.0;
        else if (StrStrIA(cell, "MB")) key.size *= 1048576.0;
        else if (StrStrIA(cell, "GB")) key.size *= 1073741824.0;
      }
      break;
    default:
      // A date that cannot be read sorts with the missing ones.
      key.missing = IsMissing(cell) || !ParseKey(kind, cell, key);
      break;
  }
  return key;
}

int CompareClientSortKeys(ClientSortKind kind, const ClientSortKey& a, const ClientSortKey& b, bool descending) {
  int r = 0;
  switch (kind) {
    case kSortNone:
      return 0;
    case kSortText:
      r = a.text.compare(b.text);
      // compare returns any sign; this cuts it to -1, 0 or 1 like the other kinds.
      r = r < 0 ? -1 : (r > 0 ? 1 : 0);
      break;
    case kSortIp:
    case kSortInteger:
      r = CompareParts(a.number, b.number);
      break;
    default:
      // Missing keys come after present ones; descending flips this too, so they then come first.
      if (a.missing || b.missing) r = a.missing == b.missing ? 0 : (a.missing ? 1 : -1);
      else if (kind == kSortSize) r = Sign(a.size, b.size);
      else r = CompareParts(a.number, b.number);
      break;
  }
  // Equal keys give 0 in either direction, so stable_sort keeps their earlier order.
  return descending ? -r : r;
}

void SortClientRows(CListCtrl& list, int col, bool descending) {
  CListCtrl::RowLock lock(list);
  const int n = list.GetItemCount();
  const ClientSortKind kind = ClientColumnSortKind(col);
  if (kind != kSortNone && n > 1) {
    // Sorting by the serial-number column uses the icon column's text as its key.
    const int keyCol = col == kColSrNo ? kColIcon : col;
    std::vector<ClientSortKey> keys(n);
    // Most cells fit the buffer: no string made per row just to be parsed.
    char cell[256];
    for (int i = 0; i < n; ++i) {
      // A length reaching 255 may be truncated, so that cell is read again in full as a CString.
      if (list.GetItemText(i, keyCol, cell, sizeof cell) < static_cast<int>(sizeof cell) - 1)
        keys[i] = MakeClientSortKey(kind, cell);
      else
        keys[i] = MakeClientSortKey(kind, list.GetItemText(i, keyCol));
    }
    // The sort moves indices while keys stay at their original rows; PermuteRows then applies the
    // order once.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return CompareClientSortKeys(kind, keys[a], keys[b], descending) < 0;
    });
    list.PermuteRows(order);
  }
  char number[16];
  char mark[8];
  // Runs even when nothing was sorted: every row is numbered from 1, takes the image the icon
  // column's text names (atoi, e.g. "2" gives image 2), and is unchecked.
  for (int i = 0; i < n; ++i) {
    std::snprintf(number, sizeof number, "%d", i + 1);
    list.SetItemText(i, kColSrNo, number);
    list.GetItemText(i, kColIcon, mark, sizeof mark);
    list.SetItem(i, 0, LVIF_IMAGE, nullptr, std::atoi(mark), 0, 0, 0);
    list.SetCheck(i, FALSE);
  }
}
