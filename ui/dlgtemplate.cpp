#include "ui/dlgtemplate.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "ui/qtbridge.h"

namespace corvane::ui {
namespace {
std::mutex g_mutex;
std::map<int, const DlgTemplate*>& Templates() {
  static std::map<int, const DlgTemplate*> t;
  return t;
}
int MulDivRound(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}
// Windows' average character width of a font: the extent of the 52 letters
// over 26, halved and rounded.
int AverageCharWidth(const QFont& f) {
  const int extent =
      QFontMetrics(f).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return (extent / 26 + 1) / 2;
}
}  // namespace

double TextWidthScale(const QFont& font) {
  // The original's dialog font: 6 px of average width for 11 px of em.
  const int px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  if (px <= 0) return 1.0;
  return std::max(1.0, AverageCharWidth(font) / (6.0 * px / 11.0));
}

void RegisterDialogTemplate(const DlgTemplate* tmpl) {
  if (!tmpl) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  Templates()[tmpl->id] = tmpl;
}

const DlgTemplate* FindDialogTemplate(int id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : it->second;
}

CSize DialogBaseUnits(const char* face, int pointSize) {
  if (pointSize <= 0) pointSize = 8;
  // The original's units: 8 pt -> 6 x 13 px, linear in the point size.
  const CSize original(MulDivRound(6, pointSize, 8), MulDivRound(13, pointSize, 8));
  if (!QGuiApplication::instance()) return original;
  static std::mutex m;
  static std::map<std::pair<std::string, int>, int> widths;
  std::lock_guard<std::mutex> lock(m);
  const auto key = std::make_pair(std::string(face ? face : ""), pointSize);
  auto it = widths.find(key);
  if (it == widths.end()) {
    // Windows' average character width of a dialog font, on the font the
    // dialog is drawn with (the dialog's pixel size: points at 96 dpi).
    QFont f(QString::fromUtf8(key.first.c_str()));
    f.setPixelSize((pointSize * 96 + 36) / 72);
    it = widths.emplace(key, std::max<int>(original.cx, AverageCharWidth(f))).first;
  }
  return CSize(it->second, original.cy);
}

CRect DialogUnitsToPixels(const CRect& dlu, const char* face, int pointSize) {
  CSize b = DialogBaseUnits(face, pointSize);
  return CRect(MulDivRound(dlu.left, b.cx, 4), MulDivRound(dlu.top, b.cy, 8), MulDivRound(dlu.right, b.cx, 4),
               MulDivRound(dlu.bottom, b.cy, 8));
}
}  // namespace corvane::ui
