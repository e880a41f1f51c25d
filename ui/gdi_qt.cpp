// Device contexts and drawing objects over QPainter/QImage.
#include "ui/gdi.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ui/gdi_qt.h"
#include "ui/resload.h"
#include "ui/gdi_internal.h"

// --- Qt side ------------------------------------------------------------------

namespace corvane::ui {

// A negative count measures the text up to its NUL. The bytes are decoded as UTF-8 first; if any
// sequence is invalid, the whole text is decoded again as Latin-1, so a lone 0xE9 byte after "caf"
// gives "café".
QString FromAnsi(const char* text, int count) {
  if (!text) return QString();
  qsizetype n = count < 0 ? qsizetype(std::strlen(text)) : qsizetype(count);
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = dec(QByteArrayView(text, n));
  if (dec.hasError()) return QString::fromLatin1(text, n);
  return s;
}

namespace {
// A painter belongs to the thread that paints: another thread asking for
// the window's painter (a worker measuring text) gets none.
struct PainterEntry {
  QPainter* painter;
  std::thread::id thread;
};
std::mutex g_painterMutex;
// Created on first use and never deleted; callers must hold g_painterMutex.
std::unordered_map<CWnd*, PainterEntry>& Painters() {
  static auto* m = new std::unordered_map<CWnd*, PainterEntry>;
  return *m;
}
}  // namespace

void SetCurrentPainter(CWnd* wnd, QPainter* painter) {
  std::lock_guard<std::mutex> lock(g_painterMutex);
  // The entry records the calling thread, and CurrentPainter checks against it. A null painter
  // removes the window's entry.
  if (painter) Painters()[wnd] = PainterEntry{painter, std::this_thread::get_id()};
  else Painters().erase(wnd);
}

QPainter* CurrentPainter(CWnd* wnd) {
  std::lock_guard<std::mutex> lock(g_painterMutex);
  auto it = Painters().find(wnd);
  // If another thread registered a painter for this window, the lookup still returns nullptr.
  if (it == Painters().end() || it->second.thread != std::this_thread::get_id()) return nullptr;
  return it->second.painter;
}

// The context is built over the given painter, with this object as its owner.
CPainterDC::CPainterDC(QPainter* painter) { m_hDC = PainterDc(painter, this); }
CPainterDC::~CPainterDC() = default;

QImage* ImageOf(HBITMAP bitmap) {
  HBITMAP__* b = BitmapH(bitmap);
  return b ? &b->image : nullptr;
}

QFont ToQFont(const LOGFONTA& lf) {
  // The buffer is one byte longer and zero-filled, so a face name that fills all LF_FACESIZE bytes
  // still ends in a NUL.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  QString family = FromAnsi(face);
  QFont f;
  if (!family.isEmpty()) f.setFamilies({family});
  // A zero height keeps 12 px. A negative height is used directly as the pixel size (-16 gives
  // 16). A positive height is converted by CellToPixelSize. The result is at least 1.
  int px = 12;
  if (lf.lfHeight < 0) px = -lf.lfHeight;
  else if (lf.lfHeight > 0) px = CellToPixelSize(family, lf.lfHeight);
  f.setPixelSize(std::max(1, px));
  // A weight of zero or less means FW_NORMAL. Other weights are clamped into 100..900, so 1000
  // becomes 900.
  int w = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(lf.lfWeight), 100, 900);
  f.setWeight(QFont::Weight(w));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  return f;
}

QFont FontOf(HFONT font) {
  HFONT__* h = FontH(font);
  // An unknown or null handle falls back to the stock DEFAULT_GUI_FONT. at() throws if that stock
  // entry is not in the map.
  if (!h) h = FontH(Stocks().objects.at(DEFAULT_GUI_FONT));
  return ToQFont(h->lf);
}

QRegion RegionOf(HRGN rgn) {
  HRGN__* h = RgnH(rgn);
  return h ? h->region : QRegion();
}

QColor BrushColorOf(HBRUSH brush) {
  HBRUSH__* h = BrushH(brush);
  // Unknown handles, hollow brushes and pattern brushes all give an invalid QColor.
  if (!h || h->brush.style() != Qt::SolidPattern) return QColor();
  return h->brush.color();
}

QPixmap PixmapOf(HICON icon) {
  auto* h = FindAs<HICON__>(icon, Kind::Icon);
  return h ? QPixmap::fromImage(h->image) : QPixmap();
}

QCursor CursorOf(HCURSOR cursor) {
  auto* h = FindAs<HCURSOR__>(cursor, Kind::Cursor);
  if (!h) return QCursor(Qt::ArrowCursor);
  // A non-negative shape means a Qt system cursor. Otherwise the stored image is used with its
  // hotspot.
  if (h->shape >= 0) return QCursor(Qt::CursorShape(h->shape));
  return QCursor(QPixmap::fromImage(h->image), h->hotX, h->hotY);
}

HBITMAP BitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* h = new HBITMAP__;
  // GDI bitmaps are opaque 32-bit surfaces.
  h->image = image.convertToFormat(QImage::Format_RGB32);
  return Register(h);
}

HICON IconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* h = new HICON__;
  // Icons keep their alpha channel, unlike bitmaps, which are converted to opaque RGB32.
  h->image = image.convertToFormat(QImage::Format_ARGB32);
  return Register(h);
}

HCURSOR CursorFromImage(const QImage& image, int hotX, int hotY) {
  if (image.isNull()) return nullptr;
  auto* h = new HCURSOR__;
  h->image = image.convertToFormat(QImage::Format_ARGB32);
  h->hotX = hotX;
  h->hotY = hotY;
  return Register(h);
}

HCURSOR CursorFromShape(Qt::CursorShape shape) {
  static std::mutex m;
  static std::map<int, HCURSOR> shared;
  std::lock_guard<std::mutex> lock(m);
  // operator[] inserts a null entry the first time a shape is requested. The handle is then made
  // once under the lock, and every later call returns that same handle.
  HCURSOR& c = shared[int(shape)];
  if (!c) {
    auto* h = new HCURSOR__;
    h->shape = int(shape);
    h->stock = true;  // system cursors are shared and never destroyed
    c = Register(h);
  }
  return c;
}

}  // namespace corvane::ui
