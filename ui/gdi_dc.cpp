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

namespace corvane::ui::gdi_detail {

// Guards only the context registry below. Bitmap selection counts are changed under a separate
// mutex, g_mutex, in AdjustSelected, so the two locks are never held together here.
std::mutex g_dcMutex;
// Maps each live context handle to its record; the key and the value are the same pointer. The map
// is allocated once and never destroyed, so lookups made from destructors that run at program exit
// still find a valid map.
std::unordered_map<HDC, HDC__*>& LiveDcs() {
  static auto* m = new std::unordered_map<HDC, HDC__*>;
  return *m;
}

// Every new context starts with the stock black pen, white brush and system font. The stocks are
// read with at(), so a missing stock entry throws instead of yielding a null selection. The record
// is registered before it is returned, so DcH can resolve it straight away.
HDC__* NewDc(HDC__::Type type, QPainter* painter) {
  Stock& s = Stocks();
  auto* d = new HDC__;
  d->type = type;
  d->painter = painter;
  d->st.pen = static_cast<HPEN>(s.objects.at(BLACK_PEN));
  d->st.brush = static_cast<HBRUSH>(s.objects.at(WHITE_BRUSH));
  d->st.font = static_cast<HFONT>(s.objects.at(SYSTEM_FONT));
  // Memory contexts start with the stock one-by-one bitmap selected. ImageOfDc ignores stock
  // bitmaps, so drawing before a real bitmap is selected goes nowhere. Other kinds hold no bitmap,
  // and SelectInto refuses bitmaps for them.
  d->st.bitmap = type == HDC__::Memory ? s.oneByOne : nullptr;
  std::lock_guard<std::mutex> lock(g_dcMutex);
  LiveDcs()[d] = d;
  return d;
}

// A context drawing with a painter, or nowhere without one.
HDC__* PainterDc(QPainter* painter, CDC* owner) {
  // A null painter gives the Nowhere kind. Recording the owner lets DeleteDC clear the owner's
  // m_hDC and lets FromHandle return the owning object instead of a temporary wrapper.
  HDC__* d = NewDc(painter ? HDC__::Painter : HDC__::Nowhere, painter);
  d->owner = owner;
  return d;
}

// Resolves a handle only while it is registered. A deleted or never-created handle gives null,
// which every CDC method treats as "no context" and answers with its failure value.
HDC__* DcH(HDC h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_dcMutex);
  auto it = LiveDcs().find(h);
  return it == LiveDcs().end() ? nullptr : it->second;
}

// Keeps the count of context states, current or saved, that hold a bitmap. SelectInto uses the
// count to refuse a bitmap held elsewhere. Handles that are null, unknown or not bitmaps are
// ignored, so callers can pass whatever a context held without checking it first.
void AdjustSelected(HBITMAP bm, int delta) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Live().find(bm);
  if (it != Live().end() && it->second->kind == Kind::Bitmap) {
    static_cast<HBITMAP__*>(it->second)->selected += delta;
  }
}

// The image a context draws into or reads from, if it has one.
QImage* ImageOfDc(HDC__* d) {
  // A null record has no image; ImageOfDc(nullptr) is safe, and GetPixel relies on this.
  if (!d) return nullptr;
  if (d->type == HDC__::Memory) {
    HBITMAP__* b = BitmapH(d->st.bitmap);
    // Stock bitmaps are never drawn into or read, which keeps the shared one-by-one bitmap
    // unchanged.
    if (!b || b->stock) return nullptr;
    return &b->image;
  }
  // A painter context exposes an image only while its painter is active and targets a QImage.
  // Painters on widgets give null, so blits and GetPixel reading from them fail.
  if (d->type == HDC__::Painter && d->painter && d->painter->isActive() &&
      d->painter->device() && d->painter->device()->devType() == QInternal::Image) {
    return static_cast<QImage*>(d->painter->device());
  }
  return nullptr;
}

// Memory contexts report their bitmap's size and painter contexts their device's size. Nowhere
// contexts get an empty rectangle, which ClipBase widens to a large square.
QRect DeviceRect(HDC__* d) {
  if (d->type == HDC__::Memory) {
    if (HBITMAP__* b = BitmapH(d->st.bitmap)) return b->image.rect();
    return QRect();
  }
  if (d->type == HDC__::Painter && d->painter && d->painter->device()) {
    QPaintDevice* dev = d->painter->device();
    return QRect(0, 0, dev->width(), dev->height());
  }
  return QRect();
}

// Runs one drawing call with a painter set up for GDI: no antialiasing,
// the context's clip, source-over. Returns false when there is nowhere to
// draw.
template <class F>
bool Paint(HDC__* d, F&& f) {
  // A null record means nowhere to draw, so Paint returns false without calling f.
  if (!d) return false;
  // Antialiasing and smooth scaling are turned off so edges land on whole pixels as in GDI. Blits
  // switch smoothing back on for halftone stretching.
  auto setup = [&](QPainter& p, bool intersect) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (d->st.clip) p.setClipRegion(*d->st.clip, intersect ? Qt::IntersectClip : Qt::ReplaceClip);
  };
  // The window's painter is shared with its paint handler. It is saved and restored around each
  // call, and the context clip intersects with the paint's own clip instead of replacing it.
  if (d->type == HDC__::Painter) {
    if (!d->painter || !d->painter->isActive()) return false;
    QPainter& p = *d->painter;
    p.save();
    setup(p, true);
    f(p);
    p.restore();
    return true;
  }
  QImage* img = ImageOfDc(d);
  if (!img || img->isNull()) return false;
  // Memory contexts get a fresh painter on the bitmap's image for each call. It ends when this
  // scope closes, so the image is complete when Paint returns.
  QPainter p(img);
  setup(p, false);
  f(p);
  return true;
}

// Falls back to white when the selected brush handle no longer resolves to a live brush.
QBrush BrushOfDc(HDC__* d) {
  HBRUSH__* b = BrushH(d->st.brush);
  return b ? b->brush : QBrush(Qt::white);
}

QFont FontOfDc(HDC__* d) { return corvane::ui::FontOf(d->st.font); }

// Pixels of a 1-px line from a to b, b excluded.
QPolygon LinePixels(QPoint a, QPoint b) {
  // Bresenham's line with a combined error term. The loop stops on reaching b before adding it, so
  // b is excluded and a == b gives no pixels. Example (0,0)→(3,1): dx=3, dy=-1, err=2; the loop
  // plots (0,0), (1,0), (2,1), then reaches (3,1) and stops.
  QPolygon pts;
  int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
  int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy;
  int x = a.x(), y = a.y();
  while (x != b.x() || y != b.y()) {
    pts << QPoint(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  return pts;
}

void DrawGdiLine(QPainter& p, HPEN__* pen, QPoint a, QPoint b) {
  // Zero-length lines, missing pens and null pens draw nothing, matching GDI, which draws no pixel
  // for a line whose only pixel is excluded.
  if (a == b || !pen || pen->style == PS_NULL) return;
  // Thin solid pens are plotted pixel by pixel, so the pixels match GDI exactly instead of
  // depending on Qt's rasteriser.
  if (pen->style == PS_SOLID && pen->width <= 1) {
    p.setPen(QPen(corvane::ui::ToQColor(pen->color), 1));
    p.drawPoints(LinePixels(a, b));
    return;
  }
  // Styled or wide pens: Qt's line with the end pulled back one pixel.
  int dx = b.x() - a.x(), dy = b.y() - a.y();
  // The end moves back one unit along the major axis and by the slope along the minor one. Example
  // (0,0)→(10,4) ends at (9,3.6). A zero dx with |dx| ≥ |dy| would need dy = 0 too, which returned
  // above, so neither division can be by zero.
  QPointF end = b;
  if (std::abs(dx) >= std::abs(dy)) {
    double step = dx > 0 ? 1.0 : -1.0;
    end = QPointF(b.x() - step, b.y() - step * dy / double(dx));
  } else {
    double step = dy > 0 ? 1.0 : -1.0;
    end = QPointF(b.x() - step * dx / double(dy), b.y() - step);
  }
  p.setPen(ToQPen(pen));
  p.drawLine(QPointF(a), end);
}

// Maps source-reading raster codes to Qt raster ops. Anything unlisted, SRCCOPY included, becomes
// plain Source, which also replaces destination alpha.
QPainter::CompositionMode RopMode(DWORD rop) {
  switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    default: return QPainter::CompositionMode_Source;
  }
}

// The four codes that combine source with destination. BlitImage computes these by hand when
// drawing onto an image; NOTSRCCOPY is not among them because it ignores the destination.
bool IsRasterOp(DWORD rop) { return rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT || rop == SRCERASE; }

// Raster operations on an opaque destination must not touch alpha: done on
// a copy and written back with Source.
void BlitImage(QPainter& p, const QRectF& dst, const QImage& src, DWORD rop, bool smooth) {
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  if (IsRasterOp(rop) && p.device() && p.device()->devType() == QInternal::Image) {
    QImage* target = static_cast<QImage*>(p.device());
    QRect r = dst.toAlignedRect().intersected(target->rect());
    if (r.isEmpty()) return;
    // The whole source is first stretched to the destination size, so the per-pixel loop below can
    // index both images one-to-one.
    QImage scaled(dst.toAlignedRect().size(), QImage::Format_RGB32);
    {
      QPainter sp(&scaled);
      sp.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
      sp.setCompositionMode(QPainter::CompositionMode_Source);
      sp.drawImage(QRectF(QPointF(0, 0), dst.size()), src);
    }
    // Only the part of the destination inside the target image is combined. Example: dst at
    // (-5,10) sized 20x20 on a 100x100 target gives r=(0,10,15,20) and off=(5,0), so each row
    // reads scaled from column 5.
    QImage out = target->copy(r).convertToFormat(QImage::Format_RGB32);
    QPoint off = r.topLeft() - dst.toAlignedRect().topLeft();
    for (int y = 0; y < out.height(); ++y) {
      QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
      const QRgb* s = reinterpret_cast<const QRgb*>(scaled.constScanLine(y + off.y())) + off.x();
      for (int x = 0; x < out.width(); ++x) {
        // Alpha is masked off both inputs and the result is forced opaque, so raster operations
        // act on colour alone.
        QRgb sv = s[x] & 0xFFFFFF, dv = o[x] & 0xFFFFFF, v = sv;
        switch (rop) {
          case SRCAND: v = sv & dv; break;
          case SRCPAINT: v = sv | dv; break;
          case SRCINVERT: v = sv ^ dv; break;
          case SRCERASE: v = sv & ~dv; break;
        }
        o[x] = 0xFF000000u | (v & 0xFFFFFF);
      }
    }
    // Source mode writes the combined pixels as they are instead of blending them over the old
    // ones.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), out);
    return;
  }
  p.setCompositionMode(RopMode(rop));
  // NOTSRCCOPY is done by inverting an RGB32 copy of the source and copying it in with Source
  // mode.
  if (rop == NOTSRCCOPY) {
    QImage inv = src.convertToFormat(QImage::Format_RGB32);
    inv.invertPixels();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dst, inv);
    return;
  }
  p.drawImage(dst, src);
}

// Clips a source rectangle to the image and moves the destination with it
// (scaled), so nothing outside the image is ever read.
bool ClipSource(const QImage& img, QRectF* src, QRectF* dst) {
  // Example: src (-10,0,40,20) onto dst (0,0,80,40) in a 100x100 image gives inside (0,0,30,20),
  // scale 2 both ways, and dst (20,0,60,40). Blt has already rejected zero sizes, so the divisions
  // are safe.
  QRectF inside = src->intersected(QRectF(img.rect()));
  if (inside.isEmpty()) return false;
  double sx = dst->width() / src->width(), sy = dst->height() / src->height();
  QRectF d(dst->x() + (inside.x() - src->x()) * sx, dst->y() + (inside.y() - src->y()) * sy,
           inside.width() * sx, inside.height() * sy);
  *src = inside;
  *dst = d;
  return true;
}

// A blit extent: a negative size runs from the given pixel leftwards or
// upwards, that pixel included.
QRect Span(int x, int y, int w, int h) {
  // Example: x=10, w=-3 gives left 8 and width 3, covering pixels 8, 9 and 10.
  int l = w < 0 ? x + w + 1 : x, t = h < 0 ? y + h + 1 : y;
  return QRect(l, t, std::abs(w), std::abs(h));
}

// Shared by BitBlt, StretchBlt and TransparentBlt. Only sources with a readable image, namely
// memory contexts or painters on images, can be copied from.
bool Blt(HDC__* d, int x, int y, int w, int h, HDC__* s, int sx, int sy, int sw, int sh,
         DWORD rop, std::optional<COLORREF> transparent) {
  if (!d || !s || w == 0 || h == 0 || sw == 0 || sh == 0) return FALSE;
  QImage* srcImg = ImageOfDc(s);
  if (!srcImg) return FALSE;
  // Mirroring happens when destination and source sizes differ in sign. Example: w=-20 with sw=20
  // flips horizontally; when both are negative the flips cancel.
  bool flipH = (w < 0) != (sw < 0), flipV = (h < 0) != (sh < 0);
  QRectF dst = QRectF(Span(x, y, w, h));
  QRectF src = QRectF(Span(sx, sy, sw, sh));
  if (flipH || flipV) {
    // Mirror in the source and keep the destination upright.
    QImage part = srcImg->copy(src.toAlignedRect()).mirrored(flipH, flipV);
    QRectF ps(0, 0, part.width(), part.height());
    if (!ClipSource(part, &ps, &dst)) return FALSE;
    part = part.copy(ps.toAlignedRect());
    bool smooth = d->st.stretchMode == HALFTONE;
    return Paint(d, [&](QPainter& p) { BlitImage(p, dst, part, rop, smooth); });
  }
  if (!ClipSource(*srcImg, &src, &dst)) return FALSE;
  // A copy, so that a context blitting onto itself reads the old pixels.
  QImage part = srcImg->copy(src.toAlignedRect());
  if (transparent) {
    part = part.convertToFormat(QImage::Format_ARGB32);
    // The key is matched with alpha forced on both sides. Matching pixels become fully transparent
    // zero, and SourceOver then leaves the destination showing through them.
    QRgb key = 0xFF000000u | corvane::ui::ToQColor(*transparent).rgb();
    for (int yy = 0; yy < part.height(); ++yy) {
      QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
      for (int xx = 0; xx < part.width(); ++xx) {
        if ((line[xx] | 0xFF000000u) == key) line[xx] = 0;
      }
    }
  }
  // Smoothing is used only in HALFTONE mode and only when the copy actually changes size.
  bool smooth = d->st.stretchMode == HALFTONE && dst.size() != src.size();
  return Paint(d, [&](QPainter& p) {
    if (transparent) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.drawImage(dst, part);
    } else {
      BlitImage(p, dst, part, rop, smooth);
    }
  });
}

// Selects a handle into a context; returns the previous one of its kind.
HGDIOBJ SelectInto(HDC__* d, HGDIOBJ obj) {
  if (!d) return nullptr;
  // Unknown or deleted handles select nothing and give null.
  Handle* h = Find(obj);
  if (!h) return nullptr;
  HGDIOBJ old = nullptr;
  switch (h->kind) {
    // Pens, brushes and fonts only swap the stored handle and keep no count, unlike bitmaps.
    case Kind::Pen: old = d->st.pen; d->st.pen = static_cast<HPEN>(obj); break;
    case Kind::Brush: old = d->st.brush; d->st.brush = static_cast<HBRUSH>(obj); break;
    case Kind::Font: old = d->st.font; d->st.font = static_cast<HFONT>(obj); break;
    case Kind::Bitmap: {
      // Bitmaps go only into memory contexts; window and Nowhere contexts refuse them.
      if (d->type != HDC__::Memory) return nullptr;
      // A bitmap lives in one memory context at a time.
      auto* b = static_cast<HBITMAP__*>(h);
      // A non-stock bitmap already held somewhere is refused unless it is already this context's
      // current bitmap. Stock bitmaps may be shared freely.
      if (!b->stock && b->selected > 0 && d->st.bitmap != obj) return nullptr;
      old = d->st.bitmap;
      // Counts move only on a real change, so reselecting the current bitmap leaves its count
      // unchanged.
      if (old != obj) {
        AdjustSelected(static_cast<HBITMAP>(old), -1);
        AdjustSelected(static_cast<HBITMAP>(obj), +1);
      }
      d->st.bitmap = static_cast<HBITMAP>(obj);
      break;
    }
    case Kind::Region: {
      // Region selection sets the clip and returns the region kind cast to a handle, not a
      // previous object. CDC::SelectObject(CGdiObject*) therefore returns null for regions.
      d->st.clip = static_cast<HRGN__*>(h)->region;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(RegionKind(*d->st.clip)));
    }
    default: return nullptr;
  }
  return old;
}

}  // namespace corvane::ui::gdi_detail

// The argument is ignored: every memory context is the same kind and starts with the one-by-one
// bitmap.
HDC CreateCompatibleDC(HDC) { return NewDc(HDC__::Memory, nullptr); }

BOOL DeleteDC(HDC dc) {
  HDC__* d = nullptr;
  {
    // The record leaves the registry first, under the lock, so no lookup can find it during
    // teardown. A second DeleteDC on the same handle returns FALSE.
    std::lock_guard<std::mutex> lock(g_dcMutex);
    auto it = LiveDcs().find(dc);
    if (it == LiveDcs().end()) return FALSE;
    d = it->second;
    LiveDcs().erase(it);
  }
  if (d->type == HDC__::Memory) AdjustSelected(d->st.bitmap, -1);
  for (auto& s : d->saved) {
    if (d->type == HDC__::Memory && s.bitmap != d->st.bitmap) AdjustSelected(s.bitmap, -1);
  }
  // The owner's handle is cleared so its destructor does not delete the context a second time.
  if (d->owner) d->owner->m_hDC = nullptr;
  if (d->temp) {
    // The temporary wrapper's handle is cleared before it is deleted, so its destructor does not
    // call back into DeleteDC.
    d->temp->m_hDC = nullptr;
    delete d->temp;
  }
  delete d;
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return SelectInto(DcH(dc), object); }

// --- CDC -------------------------------------------------------------------------

namespace {
// A null object, a detached one or one whose handle is stale all give null.
HDC__* D(const CDC* dc) { return dc ? DcH(dc->m_hDC) : nullptr; }
}  // namespace

// Deletes the attached context, so a CPaintDC or CClientDC frees its context at end of scope. Call
// Detach first to keep the handle alive.
CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

// Returns the owning object when one is attached. Otherwise a single wrapper per context is
// created lazily; DeleteDC frees it, so it lives exactly as long as the context.
CDC* CDC::FromHandle(HDC dc) {
  HDC__* d = DcH(dc);
  if (!d) return nullptr;
  if (d->owner) return d->owner;
  if (!d->temp) {
    d->temp = new CDC;
    d->temp->m_hDC = dc;
  }
  return d->temp;
}

BOOL CDC::Attach(HDC dc) {
  HDC__* d = DcH(dc);
  if (!d) return FALSE;
  // A different context held before is deleted first; attaching the handle already held does
  // nothing beyond setting the owner.
  if (m_hDC && m_hDC != dc) DeleteDC();
  m_hDC = dc;
  d->owner = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  if (HDC__* d = DcH(h)) {
    // Ownership is cleared only if this object holds it, so detaching a wrapper does not break
    // another owner's link.
    if (d->owner == this) d->owner = nullptr;
  }
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

// Returns FALSE when nothing was attached.
BOOL CDC::DeleteDC() {
  HDC h = Detach();
  return h ? ::DeleteDC(h) : FALSE;
}

// The previous object of the same kind is returned through FromHandle. A failed selection gives
// null.
CPen* CDC::SelectObject(CPen* pen) {
  return pen ? CPen::FromHandle(static_cast<HPEN>(SelectInto(D(this), pen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? CBrush::FromHandle(static_cast<HBRUSH>(SelectInto(D(this), brush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* font) {
  return font ? CFont::FromHandle(static_cast<HFONT>(SelectInto(D(this), font->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(SelectInto(D(this), bitmap->m_hObject)))
                : nullptr;
}
// Regions and unknown handles give null, because the region path of SelectInto returns a kind, not
// a handle.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  Handle* h = Find(object->m_hObject);
  if (!h || h->kind == Kind::Region) {
    SelectInto(D(this), object->m_hObject);
    return nullptr;
  }
  return CGdiObject::FromHandle(SelectInto(D(this), object->m_hObject));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return SelectInto(D(this), object); }
CGdiObject* CDC::SelectStockObject(int index) {
  // An unknown index makes GetStockObject return null, which Find does not resolve, so nothing
  // changes and null is returned.
  return CGdiObject::FromHandle(SelectInto(D(this), GetStockObject(index)));
}
CFont* CDC::GetCurrentFont() const {
  HDC__* d = D(this);
  return d ? CFont::FromHandle(d->st.font) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
  HDC__* d = D(this);
  return d && d->st.bitmap ? CBitmap::FromHandle(d->st.bitmap) : nullptr;
}

namespace {
template <class T>
T Exchange(T& field, T value) {
  // Returns the old value, which is how each setter below reports its previous setting.
  T old = field;
  field = value;
  return old;
}
}  // namespace

COLORREF CDC::SetTextColor(COLORREF c) {
  HDC__* d = D(this);
  // The high byte is stripped before storing. Without a context CLR_INVALID is returned and
  // nothing changes.
  return d ? Exchange(d->st.text, c & 0xFFFFFF) : CLR_INVALID;
}
COLORREF CDC::GetTextColor() const {
  HDC__* d = D(this);
  return d ? d->st.text : CLR_INVALID;
}
COLORREF CDC::SetBkColor(COLORREF c) {
  HDC__* d = D(this);
  return d ? Exchange(d->st.bk, c & 0xFFFFFF) : CLR_INVALID;
}
COLORREF CDC::GetBkColor() const {
  HDC__* d = D(this);
  return d ? d->st.bk : CLR_INVALID;
}
int CDC::SetBkMode(int mode) {
  HDC__* d = D(this);
  // Modes other than TRANSPARENT and OPAQUE are rejected with 0 and leave the mode unchanged.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return Exchange(d->st.bkMode, mode);
}
int CDC::GetBkMode() const {
  HDC__* d = D(this);
  return d ? d->st.bkMode : 0;
}
int CDC::SetStretchBltMode(int mode) {
  HDC__* d = D(this);
  // Accepts only 1 through 4, BLACKONWHITE to HALFTONE. Of these, only HALFTONE changes how blits
  // draw.
  if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange(d->st.stretchMode, mode);
}
int CDC::GetStretchBltMode() const {
  HDC__* d = D(this);
  return d ? d->st.stretchMode : 0;
}
int CDC::SetPolyFillMode(int mode) {
  HDC__* d = D(this);
  // Only ALTERNATE and WINDING are accepted; Polygon maps them to odd-even and winding fill.
  if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
  return Exchange(d->st.fillMode, mode);
}

// Pushes a full copy of the state and returns the new depth, 1 for the first save. Without a
// context it returns 0.
int CDC::SaveDC() {
  HDC__* d = D(this);
  if (!d) return 0;
  d->saved.push_back(d->st);
  if (d->type == HDC__::Memory) AdjustSelected(d->st.bitmap, +1);  // the saved copy holds it too
  return int(d->saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  HDC__* d = D(this);
  if (!d) return FALSE;
  int n = int(d->saved.size());
  // Negative values count back from the top. Example with three saves: -1 gives level 3, and -2
  // gives level 2, which discards save 3, restores save 2 and leaves one save.
  int level = saved < 0 ? n + 1 + saved : saved;
  if (level < 1 || level > n) return FALSE;
  while (int(d->saved.size()) > level) {
    // Each discarded saved state gives up its bitmap hold. The restored state's bitmap keeps the
    // hold it took at SaveDC, now as the current bitmap.
    if (d->type == HDC__::Memory) AdjustSelected(d->saved.back().bitmap, -1);
    d->saved.pop_back();
  }
  if (d->type == HDC__::Memory) AdjustSelected(d->st.bitmap, -1);
  d->st = d->saved.back();
  d->saved.pop_back();
  return TRUE;
}

// Returns fixed values of 96 dpi, 32 bits and one plane, whatever the real screen. Only the
// resolution comes from the primary screen, with 1024x768 when there is no application or screen;
// unknown indexes give 0.
int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES:
    case VERTRES: {
      QSize s(1024, 768);
      if (QGuiApplication::instance() && QGuiApplication::primaryScreen()) {
        s = QGuiApplication::primaryScreen()->geometry().size();
      }
      return index == HORZRES ? s.width() : s.height();
    }
    default: return 0;
  }
}

namespace {
// Starts from the current clip, else the device, else a 65536-pixel square. Clip calls on a
// Nowhere context therefore still produce a sensible region.
QRegion ClipBase(HDC__* d) {
  if (d->st.clip) return *d->st.clip;
  QRect r = DeviceRect(d);
  return QRegion(r.isEmpty() ? QRect(-32768, -32768, 65536, 65536) : r);
}
}  // namespace

int CDC::SelectClipRgn(CRgn* rgn) {
  HDC__* d = D(this);
  if (!d) return RGN_ERROR;
  // A null region removes the clip and reports SIMPLEREGION.
  if (!rgn) {
    d->st.clip.reset();
    return SIMPLEREGION;
  }
  HRGN__* h = RgnH(rgn->m_hObject);
  if (!h) return RGN_ERROR;
  d->st.clip = h->region;
  return RegionKind(h->region);
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
  HDC__* d = D(this);
  if (!d) return RGN_ERROR;
  // Each call narrows the current clip. Calling it on a context without a clip first adopts the
  // device bounds as the clip.
  d->st.clip = ClipBase(d).intersected(Normalised(l, t, r, b));
  return RegionKind(*d->st.clip);
}
int CDC::IntersectClipRect(LPCRECT rc) { return rc ? IntersectClipRect(rc->left, rc->top, rc->right, rc->bottom) : RGN_ERROR; }

int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  HDC__* d = D(this);
  if (!d) return RGN_ERROR;
  d->st.clip = ClipBase(d).subtracted(Normalised(l, t, r, b));
  return RegionKind(*d->st.clip);
}

int CDC::GetClipBox(LPRECT rect) const {
  HDC__* d = D(this);
  if (!d || !rect) return RGN_ERROR;
  // With no clip the base is reported, so the box is the device's bounds.
  QRegion r = ClipBase(d);
  *rect = corvane::ui::FromQRect(r.boundingRect());
  return RegionKind(r);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  HDC__* d = D(this);
  HBRUSH__* b = brush ? BrushH(brush->m_hObject) : nullptr;
  // A missing context, rectangle or brush draws nothing; the brush used is the one passed, not the
  // selected one.
  if (!d || !rect || !b) return;
  QRect r = corvane::ui::ToQRect(*rect);
  // Empty and inverted rectangles draw nothing.
  if (r.width() <= 0 || r.height() <= 0) return;
  Paint(d, [&](QPainter& p) { p.fillRect(r, b->brush); });
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect) FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  HDC__* d = D(this);
  if (!d) return;
  // Set before the size check, so even an empty fill changes the background colour.
  d->st.bk = color & 0xFFFFFF;  // the class library fills through the background colour
  if (cx <= 0 || cy <= 0) return;
  Paint(d, [&](QPainter& p) { p.fillRect(QRect(x, y, cx, cy), corvane::ui::ToQColor(color)); });
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  HDC__* d = D(this);
  HBRUSH__* b = brush ? BrushH(brush->m_hObject) : nullptr;
  if (!d || !rect || !b) return;
  QRect r = corvane::ui::ToQRect(*rect);
  if (r.width() <= 0 || r.height() <= 0) return;
  Paint(d, [&](QPainter& p) {
    // Four one-pixel strips inside the rectangle. Example (0,0,10,5): row 0, row 4, column 0 and
    // column 9.
    p.fillRect(QRect(r.x(), r.y(), r.width(), 1), b->brush);
    p.fillRect(QRect(r.x(), r.y() + r.height() - 1, r.width(), 1), b->brush);
    p.fillRect(QRect(r.x(), r.y(), 1, r.height()), b->brush);
    p.fillRect(QRect(r.x() + r.width() - 1, r.y(), 1, r.height()), b->brush);
  });
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF tl, COLORREF br) {
  if (rect) Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  // The top and left strips are one pixel short, so the bottom-right colour owns the two far
  // corners. Example (0,0,10,5): top (0,0,9,1), left (0,0,1,4), right (9,0,1,5), bottom
  // (0,4,10,1). It leaves the background colour set to bottomRight.
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  FillSolidRect(x + cx - 1, y, 1, cy, br);
  FillSolidRect(x, y + cy - 1, cx, 1, br);
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) {
  HDC__* d = D(this);
  HRGN__* r = rgn ? RgnH(rgn->m_hObject) : nullptr;
  HBRUSH__* b = brush ? BrushH(brush->m_hObject) : nullptr;
  if (!d || !r || !b) return FALSE;
  return Paint(d, [&](QPainter& p) {
    // Fills each rectangle of the region with the brush passed in.
    for (const QRect& rc : r->region) p.fillRect(rc, b->brush);
  });
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height) {
  HDC__* d = D(this);
  HRGN__* r = rgn ? RgnH(rgn->m_hObject) : nullptr;
  HBRUSH__* b = brush ? BrushH(brush->m_hObject) : nullptr;
  if (!d || !r || !b || width < 1 || height < 1) return FALSE;
  // The frame is the region minus itself shrunk by width/height.
  QRegion inner = r->region.translated(width, 0)
                      .intersected(r->region.translated(-width, 0))
                      .intersected(r->region.translated(0, height))
                      .intersected(r->region.translated(0, -height))
                      .intersected(r->region);
  // A pixel stays inner only if the region also holds the pixels width and height away in each
  // direction. Example: a 10x10 square with width 2 and height 1 keeps columns 2 to 7 and rows 1
  // to 8, leaving two-column sides and one-row top and bottom.
  QRegion frame = r->region.subtracted(inner);
  return Paint(d, [&](QPainter& p) {
    for (const QRect& rc : frame) p.fillRect(rc, b->brush);
  });
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  HDC__* d = D(this);
  if (!d) return FALSE;
  QRect r = Normalised(left, top, right, bottom);
  // Shapes under two pixels draw nothing but still report success.
  if (r.width() < 2 || r.height() < 2) return TRUE;
  HPEN__* pen = PenH(d->st.pen);
  QBrush brush = BrushOfDc(d);
  return Paint(d, [&](QPainter& p) {
    if (!pen || pen->style == PS_NULL) {
      // Without a pen GDI fills one pixel less on the right and bottom.
      if (brush.style() != Qt::NoBrush) p.fillRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1), brush);
      return;
    }
    // The border width is capped at half the size so opposite edges meet instead of overlapping.
    // Example: a 10x4 box with a width-3 solid pen gives w=2.
    int w = IsPlainSolidPen(pen) ? std::max(1, pen->width) : 1;
    w = std::min({w, r.width() / 2, r.height() / 2});
    // The interior is inset by the border width, so fill and border never overdraw each other.
    if (brush.style() != Qt::NoBrush) p.fillRect(r.adjusted(w, w, -w, -w), brush);
    if (IsPlainSolidPen(pen)) {
      QColor c = corvane::ui::ToQColor(pen->color);
      // The border is four bands inside the rectangle, so wide pens grow inwards and never spill
      // past the right and bottom edges.
      p.fillRect(QRect(r.x(), r.y(), r.width(), w), c);
      p.fillRect(QRect(r.x(), r.bottom() + 1 - w, r.width(), w), c);
      p.fillRect(QRect(r.x(), r.y(), w, r.height()), c);
      p.fillRect(QRect(r.right() + 1 - w, r.y(), w, r.height()), c);
    } else {
      p.setPen(ToQPen(pen));
      p.setBrush(Qt::NoBrush);
      // Styled pens outline the rectangle less its excluded right and bottom edge.
      p.drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
    }
  });
}

BOOL CDC::Rectangle(LPCRECT rc) { return rc ? Rectangle(rc->left, rc->top, rc->right, rc->bottom) : FALSE; }

namespace {
// Shapes drawn with the context's pen and brush inside (l,t)-(r,b) less
// the excluded right/bottom edge.
template <class F>
BOOL Shape(HDC__* d, const QRect& r, F&& draw) {
  if (!d) return FALSE;
  // Shapes under two pixels succeed without drawing. TRUE is returned even when Paint found
  // nowhere to draw.
  if (r.width() < 2 || r.height() < 2) return TRUE;
  HPEN__* pen = PenH(d->st.pen);
  QBrush brush = BrushOfDc(d);
  Paint(d, [&](QPainter& p) {
    p.setPen(ToQPen(pen));
    p.setBrush(brush);
    draw(p, QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
  });
  return TRUE;
}
}  // namespace

BOOL CDC::RoundRect(int l, int t, int r, int b, int ew, int eh) {
  return Shape(D(this), Normalised(l, t, r, b), [&](QPainter& p, const QRectF& box) {
    // GDI gives the corner ellipse's width and height, while Qt wants radii, hence the halving.
    // Example: ew=10 gives radius 5.
    p.drawRoundedRect(box, std::abs(ew) / 2.0, std::abs(eh) / 2.0);
  });
}
BOOL CDC::RoundRect(LPCRECT rc, POINT e) { return rc ? RoundRect(rc->left, rc->top, rc->right, rc->bottom, e.x, e.y) : FALSE; }

BOOL CDC::Ellipse(int l, int t, int r, int b) {
  return Shape(D(this), Normalised(l, t, r, b), [](QPainter& p, const QRectF& box) { p.drawEllipse(box); });
}
BOOL CDC::Ellipse(LPCRECT rc) { return rc ? Ellipse(rc->left, rc->top, rc->right, rc->bottom) : FALSE; }

BOOL CDC::Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  QRect box = Normalised(l, t, r, b);
  QPointF c = QRectF(box).center();
  // The y difference is negated because device y grows downwards, while atan2 and Qt count angles
  // counter-clockwise with y growing upwards.
  double a1 = std::atan2(-(y3 - c.y()), x3 - c.x()) * 180.0 / M_PI;
  double a2 = std::atan2(-(y4 - c.y()), x4 - c.x()) * 180.0 / M_PI;
  double sweep = a2 - a1;
  while (sweep <= 0) sweep += 360.0;
  return Shape(D(this), box, [&](QPainter& p, const QRectF& rect) {
    p.drawPie(rect, int(std::lround(a1 * 16)), int(std::lround(sweep * 16)));
  });
}

BOOL CDC::Polygon(const POINT* points, int count) {
  HDC__* d = D(this);
  // Fewer than two points, a null array or a missing context fail.
  if (!d || !points || count < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  HPEN__* pen = PenH(d->st.pen);
  QBrush brush = BrushOfDc(d);
  Qt::FillRule rule = d->st.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  return Paint(d, [&](QPainter& p) {
    p.setPen(ToQPen(pen));
    p.setBrush(brush);
    p.drawPolygon(poly, rule);
  });
}

// Each segment excludes its end pixel, which the next segment then starts on. The last point is
// therefore not drawn, as with LineTo.
BOOL CDC::Polyline(const POINT* points, int count) {
  HDC__* d = D(this);
  if (!d || !points || count < 2) return FALSE;
  HPEN__* pen = PenH(d->st.pen);
  return Paint(d, [&](QPainter& p) {
    for (int i = 1; i < count; ++i) {
      DrawGdiLine(p, pen, QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    }
  });
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  HDC__* d = D(this);
  if (!d) return FALSE;
  QRect r = Normalised(x, y, x + w, y + h);
  // An empty area succeeds without drawing.
  if (r.isEmpty()) return TRUE;
  QBrush brush = BrushOfDc(d);
  return Paint(d, [&](QPainter& p) {
    switch (rop) {
      case BLACKNESS: p.fillRect(r, Qt::black); break;
      case WHITENESS: p.fillRect(r, Qt::white); break;
      // The black fill only drives the fill; NotDestination inverts whatever is underneath.
      case DSTINVERT:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(r, Qt::black);
        break;
      case PATINVERT:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(r, brush);
        break;
      // PATCOPY and unknown codes fill with the selected brush; a null brush draws nothing.
      default:
        if (brush.style() != Qt::NoBrush) p.fillRect(r, brush);
        break;
    }
  });
}

CPoint CDC::MoveTo(int x, int y) {
  HDC__* d = D(this);
  // Without a context it returns a default CPoint and stores nothing.
  if (!d) return CPoint();
  QPoint old = Exchange(d->st.pos, QPoint(x, y));
  return CPoint(old.x(), old.y());
}

BOOL CDC::LineTo(int x, int y) {
  HDC__* d = D(this);
  if (!d) return FALSE;
  // The position moves even when there is nowhere to draw, and TRUE is returned either way, so
  // later LineTo calls chain correctly.
  QPoint a = Exchange(d->st.pos, QPoint(x, y));
  HPEN__* pen = PenH(d->st.pen);
  Paint(d, [&](QPainter& p) { DrawGdiLine(p, pen, a, QPoint(x, y)); });
  return TRUE;
}

CPoint CDC::GetCurrentPosition() const {
  HDC__* d = D(this);
  return d ? CPoint(d->st.pos.x(), d->st.pos.y()) : CPoint();
}

COLORREF CDC::GetPixel(int x, int y) const {
  HDC__* d = D(this);
  QImage* img = ImageOfDc(d);
  // Only memory contexts and painters on images can be read. Points outside the image or outside
  // the clip give CLR_INVALID.
  if (!img || !img->rect().contains(x, y)) return CLR_INVALID;
  if (d->st.clip && !d->st.clip->contains(QPoint(x, y))) return CLR_INVALID;
  return corvane::ui::FromQColor(QColor::fromRgb(img->pixel(x, y)));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  HDC__* d = D(this);
  if (!d) return CLR_INVALID;
  if (d->st.clip && !d->st.clip->contains(QPoint(x, y))) return CLR_INVALID;
  QImage* img = ImageOfDc(d);
  if (img && d->type == HDC__::Memory) {
    // Straight into the image: per-pixel painters would be far too slow.
    if (!img->rect().contains(x, y)) return CLR_INVALID;
    // Alpha is forced opaque. The value returned is the requested colour with its high byte
    // stripped, not a reading back from the image.
    img->setPixel(x, y, 0xFF000000u | corvane::ui::ToQColor(color).rgb());
    return color & 0xFFFFFF;
  }
  bool ok = Paint(d, [&](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), corvane::ui::ToQColor(color)); });
  return ok ? color & 0xFFFFFF : CLR_INVALID;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
  // Pattern-only codes never read a source, so they go to PatBlt and src is ignored.
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT) {
    return PatBlt(x, y, w, h, rop);
  }
  // The source size equals the destination size, so nothing is scaled.
  return Blt(D(this), x, y, w, h, D(src), sx, sy, w, h, rop, std::nullopt);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
  return Blt(D(this), x, y, w, h, D(src), sx, sy, sw, sh, rop, std::nullopt);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                         UINT transparent) {
  // Non-positive sizes fail, so mirroring is never applied to transparent copies.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
  // The key loses its high byte, and the copy itself is always SRCCOPY over the destination.
  return Blt(D(this), x, y, w, h, D(src), sx, sy, sw, sh, SRCCOPY, COLORREF(transparent & 0xFFFFFF));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  HDC__* d = D(this);
  auto* h = FindAs<HICON__>(icon, Kind::Icon);
  if (!d || !h) return FALSE;
  // The icon image is drawn at its own size, blended over the destination.
  return Paint(d, [&](QPainter& p) { p.drawImage(QPoint(x, y), h->image); });
}

// --- text ------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
  return ExtTextOut(x, y, 0, nullptr, text, count, nullptr);
}

// A null string is sent on with count 0 and draws nothing.
BOOL CDC::TextOut(int x, int y, LPCSTR text) { return TextOut(x, y, text, text ? int(std::strlen(text)) : 0); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, int count, const int* dx) {
  HDC__* d = D(this);
  if (!d) return FALSE;
  // A null string is treated as empty, so ETO_OPAQUE still fills its rectangle.
  QString s = corvane::ui::FromAnsi(text ? text : "", text ? count : 0);
  QFont f = FontOfDc(d);
  QFontMetrics fm(f);
  QRect box = rect ? corvane::ui::ToQRect(*rect) : QRect();
  Paint(d, [&](QPainter& p) {
    if ((options & ETO_OPAQUE) && rect && !box.isEmpty()) p.fillRect(box, corvane::ui::ToQColor(d->st.bk));
    // The clip lasts only for this call, because Paint restores or discards the painter
    // afterwards.
    if ((options & ETO_CLIPPED) && rect) p.setClipRect(box, Qt::IntersectClip);
    if (s.isEmpty()) return;
    if (d->st.bkMode == OPAQUE) {
      // In opaque mode the cell behind the text, its advance width by the font height, is filled
      // with the background colour.
      p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), corvane::ui::ToQColor(d->st.bk));
    }
    p.setFont(f);
    p.setPen(corvane::ui::ToQColor(d->st.text));
    if (dx) {
      // Explicit advances, one per byte of the string.
      int cx = x;
      for (int i = 0; i < s.size() && i < count; ++i) {
        // Qt draws at the baseline while GDI's y is the cell top, so the ascent is added.
        p.drawText(QPoint(cx, y + fm.ascent()), QString(s[i]));
        cx += dx[i];
      }
    } else {
      p.drawText(QPoint(x, y + fm.ascent()), s);
    }
  });
  return TRUE;
}

namespace {
int QtTextFlags(UINT format) {
  int f = 0;
  // DT_CENTER wins over DT_RIGHT; neither gives left alignment.
  if (format & DT_CENTER) f |= Qt::AlignHCenter;
  else if (format & DT_RIGHT) f |= Qt::AlignRight;
  else f |= Qt::AlignLeft;
  // Vertical alignment applies only to single lines, as in GDI; multi-line text is always
  // top-aligned.
  if (format & DT_SINGLELINE) {
    f |= Qt::TextSingleLine;
    if (format & DT_VCENTER) f |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM) f |= Qt::AlignBottom;
    else f |= Qt::AlignTop;
  } else {
    f |= Qt::AlignTop;
    if (format & DT_WORDBREAK) f |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) f |= Qt::TextExpandTabs;
  // Without DT_NOPREFIX, an ampersand marks the next character as a mnemonic and is not shown.
  if (!(format & DT_NOPREFIX)) f |= Qt::TextShowMnemonic;
  return f;
}

QString Elide(const QString& s, const QFontMetrics& fm, UINT format, int width) {
  // Path ellipsis cuts the middle; end and word ellipsis both cut the end.
  Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
  if (format & DT_SINGLELINE) return fm.elidedText(s, mode, width);
  // Multi-line text is elided line by line against the same width.
  QStringList lines = s.split('\n');
  for (QString& l : lines) l = fm.elidedText(l, mode, width);
  return lines.join('\n');
}
}  // namespace

int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
  HDC__* d = D(this);
  if (!d || !rect || !text) return 0;
  QString s = corvane::ui::FromAnsi(text, count);
  QFont f = FontOfDc(d);
  QFontMetrics fm(f);
  QRect r = corvane::ui::ToQRect(*rect);
  int flags = QtTextFlags(format);
  // Ellipses apply only when the text is not wrapping, or when it is a single line.
  bool elide = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) &&
               (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE));
  if (elide && !(format & DT_CALCRECT)) s = Elide(s, fm, format, r.width());

  // DT_CALCRECT measures without drawing. It widens or narrows the rectangle to the text, moves
  // its bottom and returns the height.
  if (format & DT_CALCRECT) {
    bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // Wrapping text measures against the rectangle's width, at least 1; otherwise width and height
    // are effectively unbounded at 1<<20.
    QRect room(r.x(), r.y(), wrap ? std::max(1, r.width()) : 1 << 20, 1 << 20);
    QRect br = fm.boundingRect(room, (flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter |
                                                 Qt::AlignBottom)) | Qt::AlignLeft | Qt::AlignTop, s);
    // GDI lines are the font's height apart, without Qt's leading.
    int lines = (format & DT_SINGLELINE) ? 1 : std::max(1, (br.height() + fm.leading()) / fm.lineSpacing());
    // Example: a bounding height of 44 with leading 1 and line spacing 15 gives (44+1)/15 = 3
    // lines, and at font height 14 a result of 42.
    int height = lines * fm.height();
    rect->right = rect->left + br.width();
    rect->bottom = rect->top + height;
    return height;
  }

  // Where Qt places the text. It sets the opaque fill and the return value.
  QRect br = fm.boundingRect(r, flags, s);
  Paint(d, [&](QPainter& p) {
    // Drawing is clipped to the rectangle unless DT_NOCLIP is given.
    if (!(format & DT_NOCLIP)) p.setClipRect(r, Qt::IntersectClip);
    if (d->st.bkMode == OPAQUE) p.fillRect(br.intersected(r), corvane::ui::ToQColor(d->st.bk));
    p.setFont(f);
    p.setPen(corvane::ui::ToQColor(d->st.text));
    p.drawText(r, flags, s);
  });
  // Vertically placed single lines return the distance from the rectangle's top to the text's
  // bottom. Example: top 0, rectangle height 20, font height 14 centred gives text rows 3 to 16,
  // so 17.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return br.bottom() + 1 - r.top();
  // Otherwise the text block's own height is returned.
  return br.height();
}

int CDC::DrawText(LPCSTR text, LPRECT rect, UINT format) { return DrawText(text, -1, rect, format); }

// Width is the advance of the decoded string; height is one font height whatever the string
// contains.
CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  HDC__* d = D(this);
  if (!d || !text) return CSize();
  QFontMetrics fm(FontOfDc(d));
  return CSize(fm.horizontalAdvance(corvane::ui::FromAnsi(text, count)), fm.height());
}

CSize CDC::GetTextExtent(LPCSTR text) const { return GetTextExtent(text, -1); }

BOOL CDC::GetTextMetrics(TEXTMETRICA* out) const {
  HDC__* d = D(this);
  if (!d || !out) return FALSE;
  QFont f = FontOfDc(d);
  QFontMetrics fm(f);
  // Charset comes from the LOGFONT the font was created with, falling back to ANSI_CHARSET.
  HFONT__* h = FontH(d->st.font);
  TEXTMETRICA tm{};
  tm.tmHeight = fm.height();
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = f.weight();
  // The fixed 96 matches GetDeviceCaps.
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = f.italic();
  tm.tmUnderlined = f.underline();
  tm.tmStruckOut = f.strikeOut();
  // Low bit set means variable pitch; vector and TrueType bits as well.
  tm.tmPitchAndFamily = BYTE(0x06 | (f.fixedPitch() ? 0 : 0x01));
  tm.tmCharSet = h ? h->lf.lfCharSet : ANSI_CHARSET;
  *out = tm;
  return TRUE;
}

// --- window contexts --------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd) { m_hDC = PainterDc(corvane::ui::CurrentPainter(wnd), this); }
// The inherited destructor deletes the context; the window's painter is not ended by it.
CPaintDC::~CPaintDC() = default;

// Uses the same painter lookup as CPaintDC. With no current painter the context is of the Nowhere
// kind, where drawing calls do nothing and text measuring still works.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd) { m_hDC = PainterDc(corvane::ui::CurrentPainter(wnd), this); }
CClientDC::~CClientDC() = default;
