// A small GDI+ in its own terms for the pie chart: ARGB bitmaps, paths with
// a point test, solid and gradient brushes, fractional pens, fonts sized in
// points, strings placed by their top-left corner, and saving through an
// encoder chosen by MIME type (BMP, PNG and JPEG).
//
// Angles are GDI+ angles: degrees, clockwise from +x, measured
// geometrically on an ellipse (the arc point is where a ray at that angle
// meets the ellipse). Texts are UTF-8; invalid sequences read as U+FFFD, as
// a conversion with code page 65001 gives them. Use on the GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/msgmap.h"
#include "ui/types.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  FileNotFound = 10,
  UnknownImageFormat = 13,
};

enum SmoothingMode {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

typedef int PixelFormat;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

class Color {
 public:
  Color() : argb_(0xFF000000u) {}
  Color(ARGB argb) : argb_(argb) {}  // NOLINT: as in GDI+
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  ARGB GetValue() const { return argb_; }
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
  }

 private:
  ARGB argb_;
};

struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};

struct SizeF {
  REAL Width = 0, Height = 0;
};

struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
};

struct CLSID {
  DWORD Data1 = 0;
  bool operator==(const CLSID&) const = default;
};

struct ImageCodecInfo {
  CLSID Clsid;
  const char* FormatDescription;
  const char* MimeType;
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
};

// Counted: every startup needs its shutdown with the token it gave.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);
// Startups not shut down yet (tests).
int GdiplusStartupCount();

Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

struct Impl;

class Bitmap {
 public:
  Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  UINT GetWidth() const;
  UINT GetHeight() const;
  Status GetPixel(int x, int y, Color* color) const;
  // Saves the whole bitmap to a Windows path with the encoder of clsid.
  Status Save(const char* path, const CLSID* clsid, const void* params = nullptr) const;
  // A new GDI bitmap of the picture over background (the caller deletes it).
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

class Brush {
 public:
  virtual ~Brush();
  Impl* impl() const { return impl_.get(); }

 protected:
  Brush();
  std::unique_ptr<Impl> impl_;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color);
};

// Tiles past its end points, as GDI+ does by default.
class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
};

class Pen {
 public:
  explicit Pen(const Color& color, REAL width = 1.0f);
  ~Pen();
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

class Font {
 public:
  // emSize in points (96 dpi: 15 pt = 20 px). A size of 0 or less draws
  // nothing and measures nothing.
  Font(const char* face, REAL emSize, int style = FontStyleRegular);
  ~Font();
  REAL GetSize() const { return size_; }
  Impl* impl() const { return impl_.get(); }

 private:
  REAL size_;
  std::unique_ptr<Impl> impl_;
};

class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate);
  ~GraphicsPath();
  Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle);
  Status AddLine(const PointF& a, const PointF& b);
  Status AddPolygon(const PointF* points, int count);
  Status AddEllipse(const RectF& rect);
  Status CloseFigure();
  Status StartFigure();
  BOOL IsVisible(REAL x, REAL y) const;
  BOOL IsEmpty() const;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

class Graphics {
 public:
  explicit Graphics(Bitmap* bitmap);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  Status SetSmoothingMode(SmoothingMode mode);
  Status Clear(const Color& color);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b);
  Status DrawRectangle(const Pen* pen, const RectF& rect);
  // origin is the top-left corner of the text's layout box.
  Status DrawString(const char* text, int length, const Font* font, const PointF& origin, const Brush* brush);
  Status MeasureString(const char* text, int length, const Font* font, const PointF& origin, RectF* box);
  Status DrawImage(const Bitmap* bitmap, int x, int y);

 private:
  std::unique_ptr<Impl> impl_;
};

// A point of the ellipse inscribed in rect at a GDI+ angle.
PointF EllipsePoint(const RectF& rect, REAL angle);

}  // namespace Gdiplus
