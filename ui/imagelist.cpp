/*
 * Holds same-sized images for list views and similar controls, by index, in an ImageListData that
 * a CImageList shares through a shared_ptr. Each Add form turns its source (an icon, a bitmap
 * strip, or a bitmap with a key colour) into one or more QImages, scales them to the list's cell
 * size and stores them premultiplied. A mutex guards the image vector, so ImageListImage can copy
 * images out on the GUI thread while other threads add or remove. A list must be created before
 * anything is added; until then every Add returns -1.
 */
#include "ui/imagelist.h"

#include <QPixmap>
#include <mutex>
#include <vector>

#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/qtbridge.h"

namespace corvane::ui {
// Shared data of one list: cell size, set in Create before the data is shared, and the images
// under mutex.
struct ImageListData {
  int cx = 16;
  int cy = 16;
  // Guards only images; cx and cy do not change after Create.
  mutable std::mutex mutex;
  std::vector<QImage> images;  // QImage: usable off the GUI thread
};
}  // namespace corvane::ui

using corvane::ui::ImageListData;

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

// Flags and growth are ignored; calling Create again replaces the data, and anyone still holding
// the old shared data keeps it.
BOOL CImageList::Create(int cx, int cy, UINT, int initial, int) {
  if (cx <= 0 || cy <= 0) return FALSE;
  data_ = std::make_shared<ImageListData>();
  data_->cx = cx;
  data_->cy = cy;
  // Reserves room only; the list still starts empty.
  data_->images.reserve(initial > 0 ? initial : 0);
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  // After this every Add returns -1 and the count reads 0 until the next Create.
  data_.reset();
  return TRUE;
}

namespace {
// Returns the new index or -1 for an empty image; sizes other than cx by cy are stretched without
// keeping the aspect ratio.
int AddImage(ImageListData* d, QImage img) {
  if (!d || img.isNull()) return -1;
  if (img.width() != d->cx || img.height() != d->cy)
    img = img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The lock covers only the push, so scaling and conversion run unlocked.
  std::lock_guard<std::mutex> lock(d->mutex);
  d->images.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return static_cast<int>(d->images.size()) - 1;
}
}  // namespace

int CImageList::Add(HICON icon) {
  if (!data_ || !icon) return -1;
  // The icon's pixmap is made through OnGui, on the GUI thread, and converted to an image before
  // it is stored.
  QPixmap pm = corvane::ui::OnGui([&] { return corvane::ui::PixmapOf(icon); });
  return AddImage(data_.get(), pm.toImage());
}

int CImageList::Add(HBITMAP bitmap, HBITMAP) {
  QImage* img = bitmap ? corvane::ui::ImageOf(bitmap) : nullptr;
  if (!data_ || !img) return -1;
  // A strip of several images is split into cx-wide images.
  int first = -1;
  // A 48-pixel strip with cx 16 gives images at x 0, 16 and 32, and the first index is returned; a
  // bitmap narrower than cx yields one image.
  for (int x = 0; x + data_->cx <= std::max(img->width(), data_->cx); x += data_->cx) {
    int i = AddImage(data_.get(), img->copy(x, 0, data_->cx, std::min(img->height(), data_->cy)));
    if (first < 0) first = i;
    // A too-narrow bitmap is copied once, cx wide, and the loop stops.
    if (img->width() < data_->cx) break;
  }
  return first;
}

int CImageList::Add(HBITMAP bitmap, COLORREF mask) {
  QImage* img = bitmap ? corvane::ui::ImageOf(bitmap) : nullptr;
  if (!data_ || !img) return -1;
  QImage c = img->convertToFormat(QImage::Format_ARGB32);
  // Pixels whose RGB equals the key colour become fully transparent; alpha plays no part in the
  // match.
  QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
  for (int y = 0; y < c.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(c.scanLine(y));
    for (int x = 0; x < c.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
  }
  return AddImage(data_.get(), c);
}

BOOL CImageList::Remove(int index) {
  if (!data_) return FALSE;
  std::lock_guard<std::mutex> lock(data_->mutex);
  // An index of -1 empties the whole list.
  if (index == -1) {
    data_->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(data_->images.size())) return FALSE;
  data_->images.erase(data_->images.begin() + index);
  return TRUE;
}

int CImageList::GetImageCount() const {
  if (!data_) return 0;
  std::lock_guard<std::mutex> lock(data_->mutex);
  return static_cast<int>(data_->images.size());
}

CSize CImageList::GetImageSize() const { return data_ ? CSize(data_->cx, data_->cy) : CSize(); }

namespace corvane::ui {
// Image i of a list, null when out of range.
QImage ImageListImage(const CImageList* list, int i) {
  // A null list, no data or a negative index give a null image.
  ImageListData* d = list ? list->Data() : nullptr;
  if (!d || i < 0) return QImage();
  std::lock_guard<std::mutex> lock(d->mutex);
  // Returned by value while the lock is held, so the caller keeps its copy after later Removes.
  return i < static_cast<int>(d->images.size()) ? d->images[i] : QImage();
}
}  // namespace corvane::ui
