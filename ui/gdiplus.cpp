/*
 * Implements a small GDI+-style drawing interface on Qt: every object owns one Impl and uses only
 * the fields its kind needs. A Graphics begins a QPainter on a Bitmap's QImage and fills, strokes
 * and writes text with the brushes, pens, fonts and paths that other objects keep in their own
 * Impl. GDI+ angles, which are clockwise and geometric, are turned into Qt's counter-clockwise
 * parametric angles by Parametric and QtArc before any arc reaches a QPainterPath. Saving looks up
 * a Qt format by encoder CLSID and writes through QSaveFile. Startup tokens are counted in a
 * mutex-guarded set.
 */
#include "ui/gdiplus.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/path.h"
#include "ui/gdi_qt.h"

namespace Gdiplus {

// One holder for whatever a GDI+ object keeps on the Qt side.
struct Impl {
  // Pixels of a Bitmap, premultiplied ARGB32; a Graphics paints straight into this image.
  QImage image;
  // A Brush's paint; FillRectangle, FillPath and DrawString read it.
  QBrush brush;
  // A Pen's stroke, used by DrawPath, DrawLine and DrawRectangle.
  QPen pen;
  QFont font;
  // False when a Font's size rounds to 0 px or less; DrawString then draws nothing and
  // MeasureString leaves the box empty.
  bool drawsText = true;
  // Each GraphicsPath's figures, and its fill rule for FillPath and IsVisible.
  QPainterPath path;
  // True while the last figure is open, so the next AddArc or AddLine joins it with a line instead
  // of starting a new figure; closed shapes, CloseFigure and StartFigure clear it.
  bool figureOpen = false;
  // Active only when Graphics was built on a bitmap; each Graphics method checks isActive before
  // painting.
  QPainter painter;
};

namespace {

// Guards g_tokens and g_nextToken, which any thread may reach through startup and shutdown.
std::mutex g_mutex;
// Tokens handed out and not yet shut down; their number is what GdiplusStartupCount reports.
std::set<ULONG_PTR> g_tokens;
// Starts at 1, so the first token is never 0.
ULONG_PTR g_nextToken = 1;

// Copies the four channels as they are; QColor receives straight (not premultiplied) alpha.
QColor Q(const Color& c) { return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA()); }

// Used to convert between degrees and radians.
constexpr double kPi = 3.14159265358979323846;

// The parametric angle (Qt's) of a geometric angle (GDI+'s) on an ellipse
// of radii a and b, in the same revolution as the geometric one.
double Parametric(double theta, double a, double b) {
  // A flat or inverted ellipse has no parametric form, so the angle passes through unchanged.
  if (a <= 0 || b <= 0) return theta;
  const double r = theta * kPi / 180.0;
  // Divides sine by b and cosine by a to undo the ellipse's stretch; for a=2, b=1 and 45 degrees
  // this is atan2(0.707, 0.354), about 63.43 degrees, the parameter whose point lies on the
  // 45-degree ray.
  double t = std::atan2(std::sin(r) / b, std::cos(r) / a) * 180.0 / kPi;
  // atan2 answers in (-180, 180]; whole turns are added to land nearest theta, so 350 on a circle
  // comes back as 350, not -10.
  t += 360.0 * std::round((theta - t) / 360.0);
  return t;
}

// Qt start and sweep of a GDI+ arc on rect.
void QtArc(const RectF& rc, REAL start, REAL sweep, double* qStart, double* qSweep) {
  // Half the width and height are the ellipse's radii.
  const double a = rc.Width / 2.0, b = rc.Height / 2.0;
  const double t0 = Parametric(start, a, b);
  // A sweep of a full turn or more keeps its length as given instead of converting the end angle,
  // so the arc still goes all the way round.
  double t1 = std::fabs(sweep) >= 360.0f ? t0 + sweep : Parametric(double(start) + sweep, a, b);
  *qStart = -t0;
  *qSweep = -(t1 - t0);
}

// Field-by-field copy into Qt's rectangle type.
QRectF QR(const RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

// Encoders returned by GetImageEncoders; QtFormatOf compares against these entries by position, so
// their order must match its checks.
const ImageCodecInfo kEncoders[] = {
    {CLSID{0x557CF400}, "BMP", "image/bmp"},
    {CLSID{0x557CF401}, "JPEG", "image/jpeg"},
    {CLSID{0x557CF406}, "PNG", "image/png"},
};

// Null or unknown CLSIDs give nullptr, which Save reports as InvalidParameter.
const char* QtFormatOf(const CLSID* clsid) {
  if (!clsid) return nullptr;
  if (*clsid == kEncoders[0].Clsid) return "BMP";
  if (*clsid == kEncoders[1].Clsid) return "JPEG";
  if (*clsid == kEncoders[2].Clsid) return "PNG";
  return nullptr;
}

// A negative length means the text ends at its NUL; null text gives an empty string.
QString Text(const char* text, int length) {
  if (!text) return QString();
  return QString::fromUtf8(text, length < 0 ? int(std::strlen(text)) : length);
}

}  // namespace

// ---- start-up

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*) {
  // A null token pointer is rejected before any token is spent.
  if (!token) return InvalidParameter;
  std::lock_guard<std::mutex> lock(g_mutex);
  *token = g_nextToken++;
  // Each call gets a new value, so two startups need two shutdowns.
  g_tokens.insert(*token);
  return Ok;
}

// Shutting down an unknown or already-released token changes nothing.
void GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tokens.erase(token);
}

// Number of startups still waiting for their shutdown.
int GdiplusStartupCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(g_tokens.size());
}

// The count is the encoder table's length and size is its byte size, the buffer GetImageEncoders
// needs.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size) {
  if (!numEncoders || !size) return InvalidParameter;
  *numEncoders = sizeof kEncoders / sizeof kEncoders[0];
  *size = sizeof kEncoders;
  return Ok;
}

// The caller must pass the exact count; a buffer smaller than the table gives InsufficientBuffer.
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  if (!encoders || numEncoders != sizeof kEncoders / sizeof kEncoders[0]) return InvalidParameter;
  if (size < sizeof kEncoders) return InsufficientBuffer;
  // Copies the entries whole, including their pointers to string literals, which stay valid for
  // the program's life.
  std::memcpy(static_cast<void*>(encoders), kEncoders, sizeof kEncoders);
  return Ok;
}

// For rect (0,0,4,2) at 45 degrees the radii are 2 and 1, the parameter about 63.43 degrees, and
// the point about (2.894, 1.894); y grows downward, so positive angles turn clockwise.
PointF EllipsePoint(const RectF& rc, REAL angle) {
  const double a = rc.Width / 2.0, b = rc.Height / 2.0;
  const double t = Parametric(angle, a, b) * kPi / 180.0;
  return PointF(REAL(rc.X + a + a * std::cos(t)), REAL(rc.Y + b + b * std::sin(t)));
}

// ---- bitmap

Bitmap::Bitmap(int width, int height, PixelFormat) : impl_(std::make_unique<Impl>()) {
  // A negative size clamps to 0 and yields an empty image; the requested pixel format is ignored.
  impl_->image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
  // New bitmaps start fully transparent rather than with undefined pixels.
  impl_->image.fill(Qt::transparent);
}
Bitmap::~Bitmap() = default;
UINT Bitmap::GetWidth() const { return UINT(impl_->image.width()); }
UINT Bitmap::GetHeight() const { return UINT(impl_->image.height()); }

Status Bitmap::GetPixel(int x, int y, Color* color) const {
  // Pixels outside the image, or a null out pointer, are rejected.
  if (!color || !impl_->image.valid(x, y)) return InvalidParameter;
  // pixelColor undoes the premultiplication, so Color gets straight alpha.
  const QColor c = impl_->image.pixelColor(x, y);
  *color = Color(BYTE(c.alpha()), BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
  return Ok;
}

// The encoder's CLSID picks the file format; unknown encoders are refused before anything is
// written.
Status Bitmap::Save(const char* path, const CLSID* clsid, const void*) const {
  const char* format = QtFormatOf(clsid);
  if (!path || !format) return InvalidParameter;
  QImage img = impl_->image;
  // JPEG carries no alpha, so it gets an opaque RGB32 copy; BMP and PNG get straight-alpha ARGB32.
  if (std::strcmp(format, "JPEG") == 0) img = img.convertToFormat(QImage::Format_RGB32);
  else img = img.convertToFormat(QImage::Format_ARGB32);
  // Written aside and put in place whole.
  QSaveFile file(QString::fromStdString(corvane::MapPath(path)));
  // A file that cannot be opened or committed is reported as Win32Error; an uncommitted QSaveFile
  // leaves the target untouched.
  if (!file.open(QIODevice::WriteOnly)) return Win32Error;
  if (!img.save(&file, format) || !file.commit()) return Win32Error;
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out) return InvalidParameter;
  // An opaque image the size of the bitmap, first filled with the background so translucent pixels
  // blend over it.
  QImage img(impl_->image.size(), QImage::Format_RGB32);
  img.fill(Q(background));
  {
    // The painter is scoped so it ends before the image is handed on; a QImage must not be used
    // elsewhere while a painter is active on it.
    QPainter p(&img);
    p.drawImage(0, 0, impl_->image);
  }
  *out = corvane::ui::BitmapFromImage(img);
  // A null handle from the conversion is reported as OutOfMemory.
  return *out ? Ok : OutOfMemory;
}

// ---- brushes, pens, fonts

Brush::Brush() : impl_(std::make_unique<Impl>()) {}
Brush::~Brush() = default;

// Brush's constructor has already made impl_, so only the brush is set here.
SolidBrush::SolidBrush(const Color& color) { impl_->brush = QBrush(Q(color)); }

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2) {
  // The gradient runs from c1 at p1 to c2 at p2 in the painter's coordinates.
  QLinearGradient g(QPointF(p1.X, p1.Y), QPointF(p2.X, p2.Y));
  g.setColorAt(0, Q(c1));
  g.setColorAt(1, Q(c2));
  g.setSpread(QGradient::RepeatSpread);
  impl_->brush = QBrush(g);
}

Pen::Pen(const Color& color, REAL width) : impl_(std::make_unique<Impl>()) {
  // QPen keeps the fractional width; miter joins give paths sharp corners.
  impl_->pen = QPen(Q(color), width);
  impl_->pen.setJoinStyle(Qt::MiterJoin);
}
Pen::~Pen() = default;

Font::Font(const char* face, REAL emSize, int style) : size_(emSize), impl_(std::make_unique<Impl>()) {
  QFont f;
  f.setFamilies({QString::fromUtf8(face ? face : "")});
  // Points to pixels at 96 dpi: 9 pt gives 12 px, while 0.3 pt rounds to 0 and turns text off.
  const int px = int(std::lround(emSize * 96.0 / 72.0));
  impl_->drawsText = px > 0;
  // setPixelSize needs a positive value, so a zero size still gets 1 px even though nothing is
  // drawn with it.
  f.setPixelSize(std::max(px, 1));
  f.setBold(style & FontStyleBold);
  f.setItalic(style & FontStyleItalic);
  f.setUnderline(style & FontStyleUnderline);
  f.setStrikeOut(style & FontStyleStrikeout);
  impl_->font = f;
}
Font::~Font() = default;

// ---- paths

GraphicsPath::GraphicsPath(FillMode mode) : impl_(std::make_unique<Impl>()) {
  // Winding maps to Qt's nonzero rule and every other mode to even-odd, which Qt and GDI+ both use
  // by default.
  impl_->path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}
GraphicsPath::~GraphicsPath() = default;

Status GraphicsPath::AddArc(const RectF& rc, REAL start, REAL sweep) {
  double qs, qw;
  QtArc(rc, start, sweep, &qs, &qw);
  // Starting a figure moves to the arc's start without a line; on an open figure, arcTo joins the
  // current point to the arc's start.
  if (!impl_->figureOpen) impl_->path.arcMoveTo(QR(rc), qs);
  impl_->path.arcTo(QR(rc), qs, qw);
  impl_->figureOpen = true;
  return Ok;
}

// A pie is its own closed figure from the centre, so it never joins the figure before it.
Status GraphicsPath::AddPie(const RectF& rc, REAL start, REAL sweep) {
  double qs, qw;
  QtArc(rc, start, sweep, &qs, &qw);
  impl_->path.moveTo(QR(rc).center());
  impl_->path.arcTo(QR(rc), qs, qw);
  impl_->path.closeSubpath();
  impl_->figureOpen = false;
  return Ok;
}

// On an open figure the first point is joined by a line to where the figure ended, as GDI+ paths
// connect consecutive segments.
Status GraphicsPath::AddLine(const PointF& a, const PointF& b) {
  if (!impl_->figureOpen) impl_->path.moveTo(a.X, a.Y);
  else impl_->path.lineTo(a.X, a.Y);
  impl_->path.lineTo(b.X, b.Y);
  impl_->figureOpen = true;
  return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, int count) {
  // Fewer than three points cannot enclose an area and are refused.
  if (!points || count < 3) return InvalidParameter;
  impl_->path.moveTo(points[0].X, points[0].Y);
  for (int i = 1; i < count; ++i) impl_->path.lineTo(points[i].X, points[i].Y);
  impl_->path.closeSubpath();
  impl_->figureOpen = false;
  return Ok;
}

// addEllipse adds a closed subpath, so later segments start a fresh figure.
Status GraphicsPath::AddEllipse(const RectF& rc) {
  impl_->path.addEllipse(QR(rc));
  impl_->figureOpen = false;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  impl_->path.closeSubpath();
  impl_->figureOpen = false;
  return Ok;
}

// The current figure is left open but not closed; only the next Add call starts anew.
Status GraphicsPath::StartFigure() {
  impl_->figureOpen = false;
  return Ok;
}

// The test follows the path's fill rule, so a point in a hole of an even-odd path is outside.
BOOL GraphicsPath::IsVisible(REAL x, REAL y) const { return impl_->path.contains(QPointF(x, y)); }
BOOL GraphicsPath::IsEmpty() const { return impl_->path.isEmpty(); }

// ---- graphics

Graphics::Graphics(Bitmap* bitmap) : impl_(std::make_unique<Impl>()) {
  // Without a bitmap the painter stays inactive, and every drawing call then fails instead of
  // painting.
  if (bitmap) impl_->painter.begin(&bitmap->impl()->image);
}
Graphics::~Graphics() {
  // Ending the painter finishes all pending drawing into the bitmap's image.
  if (impl_->painter.isActive()) impl_->painter.end();
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (!impl_->painter.isActive()) return WrongState;
  // Only HighQuality and AntiAlias turn smoothing on; Default, HighSpeed and None draw aliased.
  const bool aa = mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
  impl_->painter.setRenderHint(QPainter::Antialiasing, aa);
  impl_->painter.setRenderHint(QPainter::TextAntialiasing, aa);
  return Ok;
}

Status Graphics::Clear(const Color& color) {
  if (!impl_->painter.isActive()) return WrongState;
  impl_->painter.save();
  // Source mode stores the colour as given, alpha included, instead of blending it over the old
  // pixels; save and restore put the previous mode back.
  impl_->painter.setCompositionMode(QPainter::CompositionMode_Source);
  impl_->painter.fillRect(QRect(0, 0, impl_->painter.device()->width(), impl_->painter.device()->height()), Q(color));
  impl_->painter.restore();
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rc) {
  // A missing brush or an inactive painter gives InvalidParameter.
  if (!impl_->painter.isActive() || !brush) return InvalidParameter;
  impl_->painter.fillRect(QR(rc), brush->impl()->brush);
  return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  if (!impl_->painter.isActive() || !brush || !path) return InvalidParameter;
  // fillPath and strokePath take the brush or pen as arguments and leave the painter's own pen and
  // brush unchanged.
  impl_->painter.fillPath(path->impl()->path, brush->impl()->brush);
  return Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (!impl_->painter.isActive() || !pen || !path) return InvalidParameter;
  impl_->painter.strokePath(path->impl()->path, pen->impl()->pen);
  return Ok;
}

Status Graphics::DrawLine(const Pen* pen, const PointF& a, const PointF& b) {
  if (!impl_->painter.isActive() || !pen) return InvalidParameter;
  // The pen is set on the painter and stays there for later calls.
  impl_->painter.setPen(pen->impl()->pen);
  impl_->painter.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
  return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rc) {
  if (!impl_->painter.isActive() || !pen) return InvalidParameter;
  impl_->painter.setPen(pen->impl()->pen);
  // drawRect would also fill with the painter's brush, so the brush is cleared to draw an outline
  // only.
  impl_->painter.setBrush(Qt::NoBrush);
  impl_->painter.drawRect(QR(rc));
  return Ok;
}

Status Graphics::DrawString(const char* text, int length, const Font* font, const PointF& origin,
                            const Brush* brush) {
  if (!impl_->painter.isActive() || !font || !brush) return InvalidParameter;
  // A zero-size font succeeds without drawing.
  if (!font->impl()->drawsText) return Ok;
  impl_->painter.setFont(font->impl()->font);
  // QPainter draws text with its pen, so the brush is wrapped in a one-pixel pen.
  impl_->painter.setPen(QPen(brush->impl()->brush, 1));
  // The large layout box keeps text from wrapping or clipping, and top-left alignment puts the
  // text's top-left corner at origin.
  impl_->painter.drawText(QRectF(origin.X, origin.Y, 1e5, 1e5), Qt::AlignLeft | Qt::AlignTop, Text(text, length));
  return Ok;
}

Status Graphics::MeasureString(const char* text, int length, const Font* font, const PointF& origin, RectF* box) {
  // Needs no painter: metrics come from the font alone.
  if (!font || !box) return InvalidParameter;
  *box = RectF(origin.X, origin.Y, 0, 0);
  if (!font->impl()->drawsText) return Ok;
  QFontMetricsF fm(font->impl()->font);
  // Width is the advance of the whole string and height one line of the font; a zero-size font
  // leaves both at 0.
  box->Width = REAL(fm.horizontalAdvance(Text(text, length)));
  box->Height = REAL(fm.height());
  return Ok;
}

Status Graphics::DrawImage(const Bitmap* bitmap, int x, int y) {
  if (!impl_->painter.isActive() || !bitmap) return InvalidParameter;
  // The image is composited at an integer offset with the painter's current composition mode.
  impl_->painter.drawImage(QPoint(x, y), bitmap->impl()->image);
  return Ok;
}

}  // namespace Gdiplus
