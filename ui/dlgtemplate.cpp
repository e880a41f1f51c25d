#include "ui/dlgtemplate.h"

#include <map>
#include <mutex>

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
}  // namespace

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

CSize DialogBaseUnits(const char*, int pointSize) {
  if (pointSize <= 0) pointSize = 8;
  // 8 pt -> 6 x 13 px, linear in the point size.
  return CSize(MulDivRound(6, pointSize, 8), MulDivRound(13, pointSize, 8));
}

CRect DialogUnitsToPixels(const CRect& dlu, const char* face, int pointSize) {
  CSize b = DialogBaseUnits(face, pointSize);
  return CRect(MulDivRound(dlu.left, b.cx, 4), MulDivRound(dlu.top, b.cy, 8), MulDivRound(dlu.right, b.cx, 4),
               MulDivRound(dlu.bottom, b.cy, 8));
}
}  // namespace corvane::ui
