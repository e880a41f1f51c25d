// Resources by numeric id from the Qt resource files, with test overrides.
#include "ui/resload.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyle>

#include <map>
#include <mutex>
#include <utility>

#include "ui/gdi_qt.h"

namespace corvane::ui {
namespace {

// One mutex guards both override maps; lookups in the Qt resource files run outside it. The maps
// are created with new and never deleted, so they stay usable while statics are being destroyed.
std::mutex g_mutex;
// Test images keyed by (ResKind as int, id). They are checked before the resource files, so a
// registered image hides a real one.
std::map<std::pair<int, int>, QImage>& TestImages() {
  static auto* m = new std::map<std::pair<int, int>, QImage>;
  return *m;
}
std::map<std::pair<std::string, int>, std::string>& TestRaw() {
  static auto* m = new std::map<std::pair<std::string, int>, std::string>;
  return *m;
}

// The directory name in the resource path. The empty string is reached only for a value outside
// the three enumerators.
const char* Folder(ResKind kind) {
  switch (kind) {
    case ResKind::Bitmap: return "bitmap";
    case ResKind::Icon: return "icon";
    case ResKind::Cursor: return "cursor";
  }
  return "";
}

// Returns a copy taken under the lock, so later registrations do not affect it. Without an
// override, bitmap 130 loads ":/res/bitmap/130.png"; a missing or undecodable file gives a null
// image, which callers treat as not found.
QImage FindImage(ResKind kind, int id) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = TestImages().find({int(kind), id});
    if (it != TestImages().end()) return it->second;
  }
  return QImage(QStringLiteral(":/res/%1/%2.png").arg(QLatin1String(Folder(kind))).arg(id));
}

// Sets the last error and returns a null handle of type H, so all three loaders report a missing
// image the same way.
template <class H>
H NotFound() {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Hot spot from ":/res/cursor/<id>.hot" ("x y"); (0, 0) without it.
std::pair<int, int> HotSpot(int id) {
  // For a file holding "5 7\n", simplified() gives "5 7" and the split gives (5, 7); a part that
  // is not a number becomes 0 through toInt.
  QFile f(QStringLiteral(":/res/cursor/%1.hot").arg(id));
  if (!f.open(QIODevice::ReadOnly)) return {0, 0};
  QList<QByteArray> parts = f.readAll().simplified().split(' ');
  // An empty file or a single number gives (0, 0), the same as having no file.
  if (parts.size() < 2) return {0, 0};
  return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace

HBITMAP LoadBitmapById(int id) {
  QImage img = FindImage(ResKind::Bitmap, id);
  return img.isNull() ? NotFound<HBITMAP>() : BitmapFromImage(img);
}

HICON LoadIconById(int id) {
  QImage img = FindImage(ResKind::Icon, id);
  return img.isNull() ? NotFound<HICON>() : IconFromImage(img);
}

// The hot spot is read only once the image exists.
HCURSOR LoadCursorById(int id) {
  QImage img = FindImage(ResKind::Cursor, id);
  if (img.isNull()) return NotFound<HCURSOR>();
  auto hot = HotSpot(id);
  return CursorFromImage(img, hot.first, hot.second);
}

// On any failure *out is left untouched. For ("IDR_GIF", 203), any override wins; otherwise
// ":/res/raw/IDR_GIF/203" is read.
bool LoadResourceBytes(const char* type, int id, std::string* out) {
  if (!type || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = TestRaw().find({type, id});
    if (it != TestRaw().end()) {
      *out = it->second;
      return true;
    }
  }
  QFile f(QStringLiteral(":/res/raw/%1/%2").arg(QString::fromLatin1(type)).arg(id));
  if (!f.open(QIODevice::ReadOnly)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  QByteArray bytes = f.readAll();
  // The explicit size keeps any zero bytes inside the data.
  out->assign(bytes.constData(), size_t(bytes.size()));
  return true;
}

void RegisterImageForTesting(ResKind kind, int id, const QImage& image) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Replaces any earlier image registered under the same kind and id.
  TestImages()[{int(kind), id}] = image;
}

void RegisterRawForTesting(const char* type, int id, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  TestRaw()[{type, id}] = bytes;
}

void ClearResourcesForTesting() {
  std::lock_guard<std::mutex> lock(g_mutex);
  TestImages().clear();
  TestRaw().clear();
}

}  // namespace corvane::ui

namespace {
// An integer resource name carries its id in the pointer value itself. Callers check
// IS_INTRESOURCE first, so only the low 16 bits can be set.
int IdOf(LPCSTR name) { return int(reinterpret_cast<uintptr_t>(name)); }

// The ids match the IDC_* values in resload.h. Every other id, IDC_ARROW (32512) included, gives
// the arrow.
Qt::CursorShape SystemCursorShape(int id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

// Icon ids overlap cursor ids with other meanings: 32513 is IDI_ERROR here. Unlisted ids,
// IDI_APPLICATION included, get the desktop icon.
HICON SystemIcon(int id) {
  QStyle::StandardPixmap sp = QStyle::SP_DesktopIcon;
  switch (id) {
    case 32513: sp = QStyle::SP_MessageBoxCritical; break;
    case 32514: sp = QStyle::SP_MessageBoxQuestion; break;
    case 32515: sp = QStyle::SP_MessageBoxWarning; break;
    case 32516: sp = QStyle::SP_MessageBoxInformation; break;
    default: break;
  }
  QImage img;
  // With no QApplication there is no style to ask, so a blank transparent 32x32 image is used
  // instead.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    img = app->style()->standardIcon(sp).pixmap(32, 32).toImage();
  }
  if (img.isNull()) {
    img = QImage(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
  }
  return corvane::ui::IconFromImage(img);
}
}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A non-null instance means the program's own icon; a null instance means a system icon.
  return instance ? corvane::ui::LoadIconById(IdOf(name)) : SystemIcon(IdOf(name));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!instance) return corvane::ui::CursorFromShape(SystemCursorShape(IdOf(name)));
  return corvane::ui::LoadCursorById(IdOf(name));
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return corvane::ui::LoadBitmapById(IdOf(name));
}

// The type selects the loader; the size and flags are ignored. An unknown type sets
// ERROR_INVALID_PARAMETER.
HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  switch (type) {
    case IMAGE_BITMAP: return corvane::ui::LoadBitmapById(IdOf(name));
    case IMAGE_ICON: return corvane::ui::LoadIconById(IdOf(name));
    case IMAGE_CURSOR: return corvane::ui::LoadCursorById(IdOf(name));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
