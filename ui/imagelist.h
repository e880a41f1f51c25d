// CImageList: a list of same-sized images, by index (list controls, extended
// combo boxes, trees).
#pragma once

#include <memory>

#include "platform/types.h"
#include "ui/types.h"

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

namespace corvane::ui {
struct ImageListData;  // Qt side (ui/qtbridge.h)
}

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  // Index of the new image, -1 on failure (no list, NULL icon).
  int Add(HICON icon);
  int Add(HBITMAP bitmap, HBITMAP mask);
  int Add(HBITMAP bitmap, COLORREF maskColour);
  BOOL Remove(int index);
  int GetImageCount() const;
  CSize GetImageSize() const;
  void* GetSafeHandle() const { return data_.get(); }
  corvane::ui::ImageListData* Data() const { return data_.get(); }

 private:
  std::shared_ptr<corvane::ui::ImageListData> data_;
};
