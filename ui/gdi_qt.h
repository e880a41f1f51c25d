// Qt side of the drawing objects, for ui/*.cpp only (system code includes
// ui/gdi.h). The window classes call SetCurrentPainter around their paint
// and wrap a QPainter in a CPainterDC for OnEraseBkgnd/OnPaint.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <string>

#include "ui/gdi.h"

class QPainter;

namespace corvane::ui {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// GDI rectangles exclude right/bottom: width = right - left.
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT FromQRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The program's 8-bit text: UTF-8 when valid, else Latin-1.
QString FromAnsi(const char* text, int count = -1);

// The painter a window paints with, while it paints (nullptr clears).
// CPaintDC(wnd) and CClientDC(wnd) draw with it on the painting thread;
// other threads get no painter.
void SetCurrentPainter(CWnd* wnd, QPainter* painter);
QPainter* CurrentPainter(CWnd* wnd);

// Sets the window's current painter for one scope.
class PaintScope {
 public:
  PaintScope(CWnd* wnd, QPainter* painter) : wnd_(wnd), prev_(CurrentPainter(wnd)) {
    SetCurrentPainter(wnd, painter);
  }
  ~PaintScope() { SetCurrentPainter(wnd_, prev_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  CWnd* wnd_;
  QPainter* prev_;
};

// A context drawing with an open painter (a widget's paint, an image). The
// painter's own state is saved and restored around every call.
class CPainterDC : public CDC {
 public:
  explicit CPainterDC(QPainter* painter);
  ~CPainterDC() override;
};

// What the handles hold.
QImage* ImageOf(HBITMAP bitmap);       // nullptr for an unknown handle
QFont FontOf(HFONT font);              // the default GUI font for NULL
QFont ToQFont(const LOGFONTA& lf);
QRegion RegionOf(HRGN rgn);
QColor BrushColorOf(HBRUSH brush);     // invalid QColor for a hollow or pattern brush
QPixmap PixmapOf(HICON icon);
QCursor CursorOf(HCURSOR cursor);      // arrow for NULL

// New handles over Qt images (the caller owns them: DeleteObject / DestroyIcon).
HBITMAP BitmapFromImage(const QImage& image);
HICON IconFromImage(const QImage& image);
HCURSOR CursorFromImage(const QImage& image, int hotX, int hotY);
// A shared system cursor (never destroyed).
HCURSOR CursorFromShape(Qt::CursorShape shape);

// Test-only resources: registered images win over the Qt resource files.
enum class ResKind { Bitmap, Icon, Cursor };
void RegisterImageForTesting(ResKind kind, int id, const QImage& image);
void RegisterRawForTesting(const char* type, int id, const std::string& bytes);
void ClearResourcesForTesting();

}  // namespace corvane::ui
