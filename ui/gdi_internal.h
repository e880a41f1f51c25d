// What the GDI files share: the handles' and device contexts' insides.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/gdi.h"

namespace corvane::ui::gdi_detail {

enum class Kind { Brush, Pen, Font, Bitmap, Region, Icon, Cursor };

// What every handle points to. The attached C++ object (owner) or a
// wrapper made on demand (temp) answers FromHandle.
struct Handle {
  explicit Handle(Kind k) : kind(k) {}
  virtual ~Handle() = default;
  Kind kind;
  bool stock = false;
  CGdiObject* owner = nullptr;
  CGdiObject* temp = nullptr;
};

}  // namespace corvane::ui::gdi_detail

using corvane::ui::gdi_detail::Handle;
using corvane::ui::gdi_detail::Kind;

struct HBRUSH__ : Handle {
  HBRUSH__() : Handle(Kind::Brush) {}
  QBrush brush;  // Qt::NoBrush for a hollow brush
};
struct HPEN__ : Handle {
  HPEN__() : Handle(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};
struct HFONT__ : Handle {
  HFONT__() : Handle(Kind::Font) {}
  LOGFONTA lf{};
};
struct HBITMAP__ : Handle {
  HBITMAP__() : Handle(Kind::Bitmap) {}
  QImage image;
  int selected = 0;  // memory contexts it is selected into
};
struct HRGN__ : Handle {
  HRGN__() : Handle(Kind::Region) {}
  QRegion region;
};
struct HICON__ : Handle {
  HICON__() : Handle(Kind::Icon) {}
  QImage image;
};
struct HCURSOR__ : Handle {
  HCURSOR__() : Handle(Kind::Cursor) {}
  int shape = -1;  // a Qt::CursorShape, or -1 for the image
  QImage image;
  int hotX = 0, hotY = 0;
};

namespace corvane::ui::gdi_detail {
struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF text = 0x000000;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  int fillMode = ALTERNATE;
  std::optional<QRegion> clip;
  QPoint pos;
};
}  // namespace corvane::ui::gdi_detail

using corvane::ui::gdi_detail::DcState;

struct HDC__ {
  enum Type { Memory, Painter, Nowhere } type = Nowhere;
  QPainter* painter = nullptr;
  DcState st;
  std::vector<DcState> saved;
  CDC* owner = nullptr;
  CDC* temp = nullptr;
};

namespace corvane::ui::gdi_detail {
// All live handles, so that a stale or foreign handle is refused instead of
// followed (the set and its lock are in gdi.cpp).
extern std::mutex g_mutex;
std::unordered_map<void*, Handle*>& Live();

template <class T>
T* Register(T* h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Live()[static_cast<void*>(h)] = h;
  return h;
}

Handle* Find(const void* h);

template <class T>
T* FindAs(const void* h, Kind k) {
  Handle* x = Find(h);
  return x && x->kind == k ? static_cast<T*>(x) : nullptr;
}
HBRUSH__* BrushH(const void* h);
HPEN__* PenH(const void* h);
HFONT__* FontH(const void* h);
HBITMAP__* BitmapH(const void* h);
HRGN__* RgnH(const void* h);

bool Destroy(void* h, bool force);
HBRUSH__* NewBrush(const QBrush& b);
HFONT__* NewFont(const LOGFONTA& lf);

// Stock objects live for the whole process.
struct Stock {
  std::map<int, void*> objects;
  std::map<int, HBRUSH> sysBrushes;
  HBITMAP oneByOne = nullptr;  // what a new memory context holds
};

template <class T>
T* MakeStock(T* h) {
  h->stock = true;
  return h;
}

Stock& Stocks();

int CellToPixelSize(const QString& family, int cell);
QPen ToQPen(const HPEN__* h);
bool IsPlainSolidPen(const HPEN__* h);
QRect Normalised(int l, int t, int r, int b);
int RegionKind(const QRegion& r);

// The context drawing through a window's painter (in gdi_dc.cpp).
HDC__* PainterDc(QPainter* painter, CDC* owner);
}  // namespace corvane::ui::gdi_detail

using namespace corvane::ui::gdi_detail;
