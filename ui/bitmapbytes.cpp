// Decoding image bytes into a bitmap handle.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "ui/gdi_qt.h"
#include "ui/resload.h"

namespace corvane::ui {

HBITMAP LoadBitmapFromBytes(const void* data, size_t size, COLORREF matte) {
  if (!data || size == 0 || size > size_t(INT32_MAX)) return nullptr;
  QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  if (image.hasAlphaChannel()) {
    // GDI bitmaps are opaque: lay the image over the matte.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(ToQColor(matte));
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
    p.end();
    image = opaque;
  }
  return BitmapFromImage(image);
}

}  // namespace corvane::ui
