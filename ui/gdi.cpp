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

// All live handles, so that a stale or foreign handle is refused instead of
// followed.
std::mutex g_mutex;
// Allocated on first use and never destroyed, so lookups made while static objects are torn down
// at exit still find a valid map; every handle created in this file goes through it, and Find and
// Destroy consult it under g_mutex.
std::unordered_map<void*, Handle*>& Live() {
  static auto* m = new std::unordered_map<void*, Handle*>;
  return *m;
}

// Returns the handle only if it is still live; the lock covers just the lookup, so the pointer is
// used afterwards without holding g_mutex. A null handle returns nullptr without taking the lock.
Handle* Find(const void* h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Live().find(const_cast<void*>(h));
  return it == Live().end() ? nullptr : it->second;
}

// Each typed lookup passes the kind it expects to FindAs, so a live handle of another kind is not
// returned as this one.
HBRUSH__* BrushH(const void* h) { return FindAs<HBRUSH__>(h, Kind::Brush); }
HPEN__* PenH(const void* h) { return FindAs<HPEN__>(h, Kind::Pen); }
HFONT__* FontH(const void* h) { return FindAs<HFONT__>(h, Kind::Font); }
HBITMAP__* BitmapH(const void* h) { return FindAs<HBITMAP__>(h, Kind::Bitmap); }
HRGN__* RgnH(const void* h) { return FindAs<HRGN__>(h, Kind::Region); }

// Removes a handle from the live set and frees it with its wrapper.
bool Destroy(void* h, bool force) {
  // Refuses unknown handles (false), keeps stock objects unless force is set (true, nothing
  // freed), and keeps a bitmap that is still selected (false). Only then is the entry erased and
  // freed.
  Handle* x = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Live().find(h);
    if (it == Live().end()) return false;
    x = it->second;
    if (x->stock && !force) return true;  // deleting a stock object is harmless
    if (x->kind == Kind::Bitmap && static_cast<HBITMAP__*>(x)->selected > 0) return false;
    Live().erase(it);
  }
  // The owning wrapper keeps its own pointer, so clearing it stops that wrapper's destructor from
  // deleting the handle a second time.
  if (x->owner) x->owner->m_hObject = nullptr;
  if (x->temp) {
    // The temporary wrapper's handle is cleared before it is deleted, so its destructor finds
    // nothing to delete and does not come back into Destroy.
    x->temp->m_hObject = nullptr;
    delete x->temp;
  }
  delete x;
  return true;
}

HBRUSH__* NewBrush(const QBrush& b) {
  auto* h = new HBRUSH__;
  h->brush = b;
  return Register(h);
}

HFONT__* NewFont(const LOGFONTA& lf) {
  auto* h = new HFONT__;
  h->lf = lf;
  // A caller's LOGFONTA may lack a terminator, so the last byte is forced to zero and later reads
  // of the face name stay inside the array.
  h->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return Register(h);
}

LOGFONTA MakeLogFont(LONG height, LONG weight, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  // lf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name is always
  // terminated; face must not be null, which is why callers pass "" instead.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Indexed by the same index GetSysColor takes; Stocks creates one brush per entry at the matching
// index in sysBrushes.
const COLORREF kSysColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

Stock& Stocks() {
  // Built once on the first call, under the language's guarantee for static initialisation, and
  // never freed, so stock handles stay live for the whole process.
  static Stock* s = [] {
    auto* st = new Stock;
    auto solid = [&](int id, COLORREF c) {
      st->objects[id] = MakeStock(NewBrush(QBrush(corvane::ui::ToQColor(c))));
    };
    solid(WHITE_BRUSH, 0xFFFFFF);
    solid(LTGRAY_BRUSH, 0xC0C0C0);
    solid(GRAY_BRUSH, 0x808080);
    solid(DKGRAY_BRUSH, 0x404040);
    solid(BLACK_BRUSH, 0x000000);
    st->objects[NULL_BRUSH] = MakeStock(NewBrush(QBrush(Qt::NoBrush)));
    auto pen = [&](int id, int style, COLORREF c) {
      auto* h = new HPEN__;
      h->style = style;
      h->color = c;
      st->objects[id] = MakeStock(Register(h));
    };
    pen(WHITE_PEN, PS_SOLID, 0xFFFFFF);
    pen(BLACK_PEN, PS_SOLID, 0x000000);
    pen(NULL_PEN, PS_NULL, 0x000000);
    auto font = [&](int id, LONG height, LONG weight, const char* face) {
      st->objects[id] = MakeStock(NewFont(MakeLogFont(height, weight, face)));
    };
    font(SYSTEM_FONT, 16, FW_BOLD, "System");
    font(DEVICE_DEFAULT_FONT, 16, FW_BOLD, "System");
    font(DEFAULT_GUI_FONT, -11, FW_NORMAL, "MS Shell Dlg");
    font(ANSI_VAR_FONT, -11, FW_NORMAL, "MS Sans Serif");
    font(ANSI_FIXED_FONT, -12, FW_NORMAL, "Courier New");
    font(OEM_FIXED_FONT, -12, FW_NORMAL, "Terminal");
    font(SYSTEM_FIXED_FONT, -12, FW_NORMAL, "Fixedsys");
    for (int i = 0; i < int(sizeof(kSysColors) / sizeof(kSysColors[0])); ++i) {
      st->sysBrushes[i] = MakeStock(NewBrush(QBrush(corvane::ui::ToQColor(kSysColors[i]))));
    }
    auto* bm = new HBITMAP__;
    bm->image = QImage(1, 1, QImage::Format_RGB32);
    bm->image.fill(Qt::black);
    st->oneByOne = MakeStock(Register(bm));
    return st;
  }();
  return *s;
}

// Pixel size of a font whose cell (ascent + descent) is `cell` pixels.
int CellToPixelSize(const QString& family, int cell) {
  // The ratio per family is measured once at 1000 pixels and cached; without a GUI application no
  // font can be measured, so 0.86 is used.
  static std::mutex m;
  static std::map<QString, double> ratios;
  double ratio = 0.86;
  if (QGuiApplication::instance()) {
    std::lock_guard<std::mutex> lock(m);
    auto it = ratios.find(family);
    if (it == ratios.end()) {
      QFont f(family);
      f.setPixelSize(1000);
      QFontMetricsF fm(f);
      // Example: if ascent plus descent at 1000 pixels is 1160, the ratio is about 0.862, and a
      // 16-pixel cell gives lround(13.79) = 14 pixels. A family reporting zero height falls back
      // to 0.86.
      double r = fm.ascent() + fm.descent() > 0 ? 1000.0 / (fm.ascent() + fm.descent()) : 0.86;
      it = ratios.emplace(family, r).first;
    }
    ratio = it->second;
  }
  // The result is at least 1, so a cell of 0 still gives a usable font size.
  return std::max(1, int(std::lround(cell * ratio)));
}

QPen ToQPen(const HPEN__* h) {
  // A null pen handle and PS_NULL both draw nothing.
  if (!h || h->style == PS_NULL) return QPen(Qt::NoPen);
  QPen p(corvane::ui::ToQColor(h->color));
  p.setWidth(std::max(1, h->width));
  // Cosmetic pens keep their width in device pixels whatever the painter's transform; a stored
  // width of 0 is drawn one pixel wide.
  p.setCosmetic(true);
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  switch (h->style) {
    case PS_DASH: p.setDashPattern({6, 2}); break;
    case PS_DOT: p.setDashPattern({1, 1}); break;
    case PS_DASHDOT: p.setDashPattern({3, 1, 1, 1}); break;
    case PS_DASHDOTDOT: p.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    default: break;
  }
  return p;
}

bool IsPlainSolidPen(const HPEN__* h) {
  // PS_INSIDEFRAME is treated the same as a solid pen here.
  return h && (h->style == PS_SOLID || h->style == PS_INSIDEFRAME);
}

QRect Normalised(int l, int t, int r, int b) {
  // Swapped corners give the same rectangle, right and bottom exclusive: (10, 10, 2, 4) becomes
  // QRect(2, 4, 8, 6).
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Rasterises a filled path the way GDI builds a region: no antialiasing,
// scanline runs merged into bands.
QRegion RegionFromPath(const QPainterPath& path, const QRect& bounds) {
  // bounds fixes both the image size and the region's origin; any part of the path outside it is
  // dropped.
  if (bounds.isEmpty()) return QRegion();
  QImage img(bounds.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-bounds.topLeft());
    p.fillPath(path, Qt::black);
  }
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> prevRuns;
  size_t bandStart = 0;
  // Each row is split into runs of painted pixels [start, end). When a row repeats the previous
  // row's runs, the rectangles of the current band are made one row taller instead of new ones
  // being added.
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width();) {
      if (qAlpha(line[x]) == 0) { ++x; continue; }
      int s = x;
      while (x < img.width() && qAlpha(line[x]) != 0) ++x;
      runs.emplace_back(s, x);
    }
    // Example: rows 0 to 2 each with the single run [2, 5) give one rectangle three rows high. An
    // empty row adds nothing and starts a new band, so the row after it always begins new
    // rectangles.
    if (y > 0 && runs == prevRuns && !runs.empty()) {
      for (size_t i = bandStart; i < rects.size(); ++i) rects[i].setBottom(rects[i].bottom() + 1);
      continue;
    }
    bandStart = rects.size();
    for (auto& r : runs) rects.emplace_back(bounds.x() + r.first, bounds.y() + y, r.second - r.first, 1);
    prevRuns = std::move(runs);
  }
  QRegion out;
  // setRects needs rectangles in bands, sorted and non-overlapping, which the row-by-row scan
  // produces.
  if (!rects.empty()) out.setRects(rects.data(), int(rects.size()));
  return out;
}

}  // namespace corvane::ui::gdi_detail

// --- free functions ------------------------------------------------------------

COLORREF GetSysColor(int index) {
  // An index outside the table returns 0 (black) instead of reading past the end.
  if (index < 0 || index >= int(sizeof(kSysColors) / sizeof(kSysColors[0]))) return 0;
  return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  // The first call of either lookup builds every stock object; an unknown index returns nullptr.
  auto& m = Stocks().sysBrushes;
  auto it = m.find(index);
  return it == m.end() ? nullptr : it->second;
}

HGDIOBJ GetStockObject(int index) {
  auto& m = Stocks().objects;
  auto it = m.find(index);
  return it == m.end() ? nullptr : it->second;
}

HBRUSH CreateSolidBrush(COLORREF color) { return NewBrush(QBrush(corvane::ui::ToQColor(color))); }

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  HBITMAP__* b = BitmapH(bitmap);
  if (!b || b->image.isNull()) return nullptr;
  return NewBrush(QBrush(b->image));  // the brush keeps its own copy, as GDI does
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // Styles outside the PS_SOLID to PS_INSIDEFRAME range are refused; a negative width is stored as
  // 0, and only the low 24 bits of the colour are kept.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto* h = new HPEN__;
  h->style = style;
  h->width = std::max(0, width);
  h->color = color & 0xFFFFFF;
  return Register(h);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) { return lf ? NewFont(*lf) : nullptr; }

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  // Each DWORD flag is cut to a BYTE, so only its low eight bits reach the LOGFONTA.
  LOGFONTA lf = MakeLogFont(height, weight, face ? face : "");
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  return NewFont(lf);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // The device context is not used; every bitmap is 32-bit RGB, filled black, and sizes outside 1
  // to 32767 return nullptr, as does an image that could not be allocated.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  QImage img(width, height, QImage::Format_RGB32);
  if (img.isNull()) return nullptr;
  img.fill(Qt::black);
  return corvane::ui::BitmapFromImage(img);
}

namespace {
HRGN NewRegion(const QRegion& r) {
  auto* h = new HRGN__;
  h->region = r;
  return Register(h);
}
QRegion RoundRectRegion(int l, int t, int r, int b, int ew, int eh) {
  QRect box = Normalised(l, t, r, b);
  // Like GDI, the shape stops one pixel short of right and bottom.
  QPainterPath path;
  // The corner ellipse sizes are diameters, so their halves are the radii; a negative size is
  // taken as its magnitude.
  path.addRoundedRect(QRectF(box.x(), box.y(), box.width() - 1, box.height() - 1),
                      std::abs(ew) / 2.0, std::abs(eh) / 2.0);
  return RegionFromPath(path, box);
}
QRegion EllipseRegion(int l, int t, int r, int b) {
  QRect box = Normalised(l, t, r, b);
  QPainterPath path;
  path.addEllipse(QRectF(box.x(), box.y(), box.width() - 1, box.height() - 1));
  return RegionFromPath(path, box);
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(QRegion(Normalised(left, top, right, bottom)));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH) {
  return NewRegion(RoundRectRegion(left, top, right, bottom, ellipseW, ellipseH));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(EllipseRegion(left, top, right, bottom));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  HRGN__* d = RgnH(dest);
  HRGN__* a = RgnH(src1);
  HRGN__* b = RgnH(src2);
  // src2 is checked only when the mode needs it, so RGN_COPY accepts a null src2. dest may be one
  // of the sources, because each QRegion operation returns a new value before it is assigned.
  if (!d || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: d->region = a->region.intersected(b->region); break;
    case RGN_OR: d->region = a->region.united(b->region); break;
    case RGN_XOR: d->region = a->region.xored(b->region); break;
    case RGN_DIFF: d->region = a->region.subtracted(b->region); break;
    case RGN_COPY: d->region = a->region; break;
    default: return RGN_ERROR;
  }
  return RegionKind(d->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  HRGN__* h = RgnH(rgn);
  return h && h->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  HRGN__* h = RgnH(rgn);
  if (!h || !rect) return RGN_ERROR;
  *rect = corvane::ui::FromQRect(h->region.boundingRect());
  return RegionKind(h->region);
}

BOOL DeleteObject(HGDIOBJ object) {
  Handle* h = Find(object);
  // Icons and cursors are refused here and must go through DestroyIcon or DestroyCursor. A stock
  // object returns TRUE but stays live.
  if (!h || h->kind == Kind::Icon || h->kind == Kind::Cursor) return FALSE;
  return Destroy(object, false);
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  Handle* h = Find(object);
  if (!h) return 0;
  if (h->kind == Kind::Bitmap) {
    // A null buffer asks for the size needed; a buffer too small for a BITMAP gets nothing and 0.
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    const QImage& img = static_cast<HBITMAP__*>(h)->image;
    // Every bitmap is reported as 32 bits per pixel with a stride of width * 4 bytes, matching the
    // RGB32 images created above.
    BITMAP bm{0, img.width(), img.height(), img.width() * 4, 1, 32, nullptr};
    std::memcpy(out, &bm, sizeof bm);
    return int(sizeof bm);
  }
  if (h->kind == Kind::Font) {
    if (!out) return int(sizeof(LOGFONTA));
    // A font may be copied in part: only the first size bytes of the LOGFONTA are written, and
    // that count is returned.
    int n = std::min(size, int(sizeof(LOGFONTA)));
    if (n <= 0) return 0;
    std::memcpy(out, &static_cast<HFONT__*>(h)->lf, size_t(n));
    return n;
  }
  return 0;
}

BOOL DestroyIcon(HICON icon) {
  return FindAs<HICON__>(icon, Kind::Icon) ? Destroy(icon, false) : FALSE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  return FindAs<HCURSOR__>(cursor, Kind::Cursor) ? Destroy(cursor, false) : FALSE;
}

// --- CGdiObject and kin ---------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  Handle* h = Find(object);
  if (!h) return FALSE;
  // A handle that is not live leaves the current one in place. Attaching a different handle
  // deletes the one held before; re-attaching the same handle keeps it.
  if (m_hObject && m_hObject != object) DeleteObject();
  m_hObject = object;
  // Stock handles get no owner, so the wrapper's destruction does nothing to them and Destroy
  // leaves them in place.
  if (!h->stock) h->owner = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  if (Handle* x = Find(h)) {
    // The owner link is cleared only when it points at this wrapper, so detaching a borrowed
    // handle leaves its real owner in charge.
    if (x->owner == this) x->owner = nullptr;
  }
  return h;
}

BOOL CGdiObject::DeleteObject() {
  HGDIOBJ h = Detach();
  if (!h) return FALSE;
  // May delete this very object when it is the wrapper of the handle.
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(GetStockObject(index)); }

int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }

namespace {
template <class T>
T* WrapperFor(HGDIOBJ object) {
  // A wrapper that owns the handle is preferred, then the handle's temporary wrapper; only when
  // neither fits is a temporary created, and it is freed with the handle in Destroy.
  Handle* h = Find(object);
  if (!h) return nullptr;
  if (auto* o = dynamic_cast<T*>(h->owner)) return o;
  if (auto* o = dynamic_cast<T*>(h->temp)) return o;
  std::lock_guard<std::mutex> lock(g_mutex);
  // The second check, made under the lock, keeps two callers from each creating a temporary for
  // the same handle.
  if (!h->temp) {
    T* w = new T;
    w->m_hObject = object;
    h->temp = w;
  }
  return static_cast<T*>(h->temp);
}

CGdiObject* AnyWrapper(HGDIOBJ object) {
  Handle* h = Find(object);
  if (!h) return nullptr;
  // The wrapper class follows the handle's kind; icons, cursors and any other kind get a plain
  // CGdiObject.
  switch (h->kind) {
    case Kind::Brush: return WrapperFor<CBrush>(object);
    case Kind::Pen: return WrapperFor<CPen>(object);
    case Kind::Font: return WrapperFor<CFont>(object);
    case Kind::Bitmap: return WrapperFor<CBitmap>(object);
    case Kind::Region: return WrapperFor<CRgn>(object);
    default: return WrapperFor<CGdiObject>(object);
  }
}
}  // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return AnyWrapper(object); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
CPen* CPen::FromHandle(HPEN pen) { return WrapperFor<CPen>(pen); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}
// Unlike GetSysColorBrush, this creates a new brush owned by this object rather than sharing the
// stock system brush.
BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return WrapperFor<CBrush>(brush); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR face) {
  return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                              strikeOut, charSet, outPrecision, clipPrecision, quality,
                              pitchAndFamily, face));
}
BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR face, CDC*) {
  // Tenths of a point become pixels at 96 dpi: 120 (12 pt) gives 120 * 96 / 720 = 16, stored as
  // height -16. The device context is not used.
  LOGFONTA lf = MakeLogFont(-LONG(std::lround(pointSizeTenths * 96.0 / 720.0)), FW_NORMAL,
                            face ? face : "");
  lf.lfCharSet = DEFAULT_CHARSET;
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONTA* lf) const { return GetObject(int(sizeof(LOGFONTA)), lf); }
CFont* CFont::FromHandle(HFONT font) { return WrapperFor<CFont>(font); }

BOOL CBitmap::LoadBitmap(UINT resourceId) { return Attach(corvane::ui::LoadBitmapById(int(resourceId))); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Only single-plane 32-bit data is accepted. bits are read as width values per row, top row
  // first; the high byte of each is replaced by full opacity.
  if (planes != 1 || bitsPerPixel != 32) return FALSE;
  HBITMAP h = ::CreateCompatibleBitmap(nullptr, width, height);
  if (!h) return FALSE;
  if (bits) {
    QImage& img = BitmapH(h)->image;
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | (src[size_t(y) * width + x] & 0xFFFFFF);
    }
  }
  return Attach(h);
}
int CBitmap::GetBitmap(BITMAP* out) const { return GetObject(int(sizeof(BITMAP)), out); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return WrapperFor<CBitmap>(bitmap); }

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : FALSE;
}
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  return Attach(::CreateRoundRectRgn(l, t, r, b, ew, eh));
}
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  // Null sources become null handles, which ::CombineRgn rejects except for the second source with
  // RGN_COPY.
  return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
}
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
int CRgn::OffsetRgn(int dx, int dy) {
  // The region is moved in place; the return value reports the kind of region afterwards, or
  // RGN_ERROR when no live region is held.
  HRGN__* h = RgnH(m_hObject);
  if (!h) return RGN_ERROR;
  h->region.translate(dx, dy);
  return RegionKind(h->region);
}
CRgn* CRgn::FromHandle(HRGN rgn) { return WrapperFor<CRgn>(rgn); }
