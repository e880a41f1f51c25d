#include "services/listhelpers.h"


#ifndef LVCFMT_IMAGE
#define LVCFMT_IMAGE 0x0800
#endif
#ifndef LVCFMT_BITMAP_ON_RIGHT
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#endif

namespace {

// Column format bits of the arrow column: the picture on the right of the
// text, and which of the two arrow pictures (bitmap 145 or 146) it is.
constexpr int kArrowFormat = LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT;
constexpr int kArrow145 = 0x0200;
constexpr int kArrow146 = 0x0400;
constexpr int kArrowBits = kArrowFormat | kArrow145 | kArrow146;

// Per thread: one walk per thread at a time, never one walk across threads.
thread_local const char* g_pszTokenPos = nullptr;

}  // namespace

void SetHeaderSortArrow(BOOL ascending, CListCtrl* list, int col) {
  if (list == nullptr) return;
  CHeaderCtrl* header = list->GetHeaderCtrl();
  if (header == nullptr) return;
  int columns = header->GetItemCount();
  for (int i = 0; i < columns; ++i) {
    char text[256] = {0};
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = sizeof(text);
    if (!list->GetColumn(i, &column)) continue;
    column.fmt &= ~kArrowBits;
    if (i == col) column.fmt |= kArrowFormat | (ascending ? kArrow145 : kArrow146);
    list->SetColumn(i, &column);
  }
}

CString TokenizeNext(const char* start) {
  if (start != nullptr) g_pszTokenPos = start;
  const char* pos = g_pszTokenPos;
  if (pos == nullptr || *pos == '\0') return CString();
  CString token(pos);
  g_pszTokenPos = pos + token.GetLength() + 1;
  return token;
}
