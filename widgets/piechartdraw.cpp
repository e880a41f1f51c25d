// The pie chart's picture: panel and title, legend, the tilted disc drawn
// back to front, the shares on the slices, the hit test and the export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "widgets/piechart.h"

using namespace Gdiplus;

namespace {

constexpr double kPi = 3.14159265358979323846;

// fmod keeps the sign, so -30 becomes 330 and 370 becomes 10.
float Norm(float a) {
  float r = std::fmod(a, 360.0f);
  return r < 0 ? r + 360.0f : r;
}

ARGB WithAlpha(ARGB c, BYTE a) { return (c & 0x00FFFFFFu) | (ARGB(a) << 24); }

// The range [start, start + sweep) holds angle (all in degrees).
bool Holds(float start, float sweep, float angle) {
  if (sweep >= 360.0f) return true;
  // Start 300, sweep 100 and angle 20 give Norm(-280) = 80, under 100, so the range holds it
  // across 0.
  return Norm(angle - start) < sweep;
}

enum FaceKind { kTop = 0, kWall = 1, kCut = 2 };

// Pass codes: which faces of a slice one pass of the paint draws.
constexpr int kPassTop = 1, kPassWall = 2, kPassCut = 4, kPassAll = 7;

}  // namespace

CString PieShareText(float fraction, bool legend) {
  const float share = fraction * 100.0f;
  CString text;
  // Fraction 0.045 gives "4.50%" on the pie and "04.50%" in the legend.
  if (legend && share < 10.0f) text.Format("0%.2f%%", share);
  else text.Format("%.2f%%", share);
  return text;
}

CPieChartWnd::Disc CPieChartWnd::ComputeDisc() const {
  Disc d;
  const CRect P = PieRect();
  d.pie = RectF(REAL(P.left), REAL(P.top), REAL(P.Width()), REAL(P.Height()));
  // The flat styles show the disc face on, whatever tilt and depth are set.
  d.squash = IsFlat() ? 0 : static_cast<int>(P.Height() * m_fTilt / 180.0f);
  d.squashed = RectF(d.pie.X, d.pie.Y + d.squash, d.pie.Width, d.pie.Height - 2 * d.squash);
  d.thickness = d.squash * m_fDepthRatio;
  const int half = static_cast<int>(d.thickness * 0.5f);
  d.upper = d.squashed;
  d.upper.Y -= half;
  d.lower = d.squashed;
  d.lower.Y += half;
  return d;
}

void CPieChartWnd::Project() {
  if (m_slices.empty()) return;
  const Disc d = ComputeDisc();
  // Slice edges are laid on a circle from m_fStart in nominal degrees, mapped onto the squashed
  // ellipse and read back with atan2, so on a tilted disc the sweeps drawn differ from fraction *
  // 360.
  const double a = d.pie.Width / 2.0, b = d.squashed.Height / 2.0;
  const double cx = d.pie.X + a, cyUpper = d.upper.Y + b;
  auto apparent = [&](double nominal, float* rim) {
    const double r = nominal * kPi / 180.0;
    const double x = a * std::cos(r), y = b * std::sin(r);
    if (rim) {
      rim[0] = float(cx + x);
      rim[1] = float(cyUpper + y);
    }
    // With a = 100 and b = 50, nominal 45 gives x = 70.7, y = 35.4 and an apparent angle of about
    // 26.6.
    return Norm(float(std::atan2(y, x) * 180.0 / kPi));
  };
  m_fDrawingStart = apparent(m_fStart, nullptr);
  float prev = m_fDrawingStart;
  double nominal = m_fStart;
  for (auto& [i, s] : m_slices) {
    nominal += s->sweep;
    const float end = apparent(nominal, s->endRim);
    float sweep = end - prev;
    // A whole-disc slice ends where it starts, so 0 is forced to 360; a tiny negative from
    // rounding becomes 0; other negatives wrap, e.g. end 10 after 350 gives 20.
    if (s->sweep >= 359.999f) sweep = 360.0f;  // one slice of the whole disc
    else if (sweep < 0 && sweep > -1e-3f) sweep = 0.0f;
    else if (sweep < 0) sweep += 360.0f;
    s->drawingStart = prev;
    s->drawingSweep = sweep;
    prev = end;
  }
  // Each slice's start rim is the end rim before it, the first taking the last slice's end, so the
  // ring closes.
  const PieSlice* last = m_slices.rbegin()->second.get();
  const float* rim = last->endRim;
  for (auto& [i, s] : m_slices) {
    s->startRim[0] = rim[0];
    s->startRim[1] = rim[1];
    rim = s->endRim;
  }
  m_nFrontSlice = m_nBackSlice = -1;
  // 90 degrees is the bottom of the ellipse on screen and 270 the top: the front slice is the
  // first non-empty one holding 90, the back the first holding 270.
  for (auto& [i, s] : m_slices) {
    if (s->drawingSweep <= 0) continue;
    if (m_nFrontSlice < 0 && Holds(s->drawingStart, s->drawingSweep, 90.0f)) m_nFrontSlice = i;
    if (m_nBackSlice < 0 && Holds(s->drawingStart, s->drawingSweep, 270.0f)) m_nBackSlice = i;
  }
}

std::vector<int> CPieChartWnd::PaintOrder() const {
  std::vector<int> order;
  // No slice or nothing to share: no disc (the walk would never meet its end).
  if (m_slices.empty() || m_dTotal <= 0 || m_nFrontSlice < 0 || m_nBackSlice < 0) return order;
  const int n = m_nSlices, front = m_nFrontSlice, back = m_nBackSlice;
  std::vector<bool> seen(static_cast<size_t>(n), false);
  order.push_back(back);
  seen[size_t(back)] = true;
  if (front == back) {
    // One slice holds both directions: the others lie on one side of the
    // disc, from its end edge round to its start edge. An end edge in the
    // back half means they run from the back to the front in index order;
    // otherwise against it.
    const PieSlice* s = Slice(back);
    const float end = s ? Norm(s->drawingStart + s->drawingSweep) : 0.0f;
    // Four slices with slice 1 holding both: an end edge at or past 180 gives 1, 2, 3, 0, 1;
    // otherwise 1, 0, 3, 2, 1.
    const int step = end >= 180.0f ? 1 : n - 1;
    for (int i = (back + step) % n; i != back; i = (i + step) % n) order.push_back(i);
    order.push_back(front);
    return order;
  }
  // Five slices, back 0 and front 2: the downward walk adds 4 and 3, the upward one adds 1, giving
  // 0, 4, 3, 1, 2.
  for (int i = (back - 1 + n) % n; i != front && i != back; i = (i - 1 + n) % n) {
    order.push_back(i);
    seen[size_t(i)] = true;
  }
  for (int i = (back + 1) % n; i != front && i != back; i = (i + 1) % n)
    if (!seen[size_t(i)]) {
      order.push_back(i);
      seen[size_t(i)] = true;
    }
  order.push_back(front);
  return order;
}

int CPieChartWnd::PassOf(const std::vector<int>& order, size_t k) const {
  // A slice holding both the front and the back direction comes first and
  // last: its cut walls lie at the back, behind its neighbours, so they go
  // first; its top face and front wall go last, over them.
  if (order[k] != m_nFrontSlice || m_nFrontSlice != m_nBackSlice) return kPassAll;
  return k == 0 ? kPassCut : kPassTop | kPassWall;
}

std::vector<std::unique_ptr<GraphicsPath>> CPieChartWnd::FacePaths(const PieSlice& s, const Disc& d, float start,
                                                                  float sweep, int pass,
                                                                  std::vector<int>* kinds) const {
  std::vector<std::unique_ptr<GraphicsPath>> paths;
  // kinds must not be null; it ends with one FaceKind per path. Paths come as cut walls, outer
  // wall, top, so filling them in order puts the top over the walls. Without thickness, as in the
  // flat styles, only the top is made.
  kinds->clear();
  if (sweep <= 0) return paths;
  const bool walls = d.thickness > 0;
  const PointF cu(d.upper.X + d.upper.Width / 2, d.upper.Y + d.upper.Height / 2);
  const PointF cl(d.lower.X + d.lower.Width / 2, d.lower.Y + d.lower.Height / 2);
  // Cut walls where an edge of the slice faces the viewer.
  if (walls && sweep < 360.0f && (pass & kPassCut)) {
    const float edges[2] = {start, start + sweep};
    for (int e = 0; e < 2; ++e) {
      const float a = Norm(edges[e]);
      // The start edge's wall shows when the edge lies between 90 and 270, the end edge's when it
      // lies outside: start 120 draws a start cut wall.
      const bool facing = e == 0 ? (a > 90.0f && a < 270.0f) : (a > 270.0f || a < 90.0f);
      if (!facing) continue;
      const PointF ru = EllipsePoint(d.upper, a), rl = EllipsePoint(d.lower, a);
      const PointF quad[4] = {cu, ru, rl, cl};
      auto p = std::make_unique<GraphicsPath>();
      p->AddPolygon(quad, 4);
      paths.push_back(std::move(p));
      kinds->push_back(kCut);
    }
  }
  // The outer wall where the rim faces the viewer (0 to 180 degrees).
  if (walls && (pass & kPassWall)) {
    // s1 may pass 360, so the range is cut against both 0..180 and 360..540: start 300, sweep 100
    // gives an empty first piece and 360..400 for the second, the wall under 0..40. Pieces of 0.01
    // degrees or less are dropped.
    const float s0 = Norm(start), s1 = s0 + std::min(sweep, 360.0f);
    for (float k : {0.0f, 360.0f}) {
      const float a = std::max(s0, k), b = std::min(s1, 180.0f + k);
      if (b - a <= 0.01f) continue;
      auto p = std::make_unique<GraphicsPath>();
      p->AddArc(d.upper, a, b - a);
      p->AddLine(EllipsePoint(d.upper, b), EllipsePoint(d.lower, b));
      p->AddArc(d.lower, b, -(b - a));
      p->CloseFigure();
      paths.push_back(std::move(p));
      kinds->push_back(kWall);
    }
  }
  if (!(pass & kPassTop)) return paths;
  auto top = std::make_unique<GraphicsPath>();
  if (sweep >= 360.0f) top->AddEllipse(d.upper);
  else top->AddPie(d.upper, start, sweep);
  paths.push_back(std::move(top));
  kinds->push_back(kTop);
  return paths;
}

void CPieChartWnd::DrawSliceFaces(Graphics& g, const PieSlice& s, const Disc& d, float start, float sweep, int pass) {
  std::vector<int> kinds;
  auto paths = FacePaths(s, d, start, sweep, pass, &kinds);
  // Style 0 fills each slice in its own colour and parts the slices with a
  // light edge (the legend swatch's); the others shade the top face.
  const bool solid = m_nDrawingStyle == 0;
  Pen outline{Color(solid ? PieLighter(s.colour, 200.0f) : s.colour), solid ? 1.0f : 0.8f};
  Pen selPen{Color(m_clrSelection), 1.0f};
  SolidBrush selFill{Color(WithAlpha(m_clrSelection, 100))};
  for (size_t i = 0; i < paths.size(); ++i) {
    // Top faces fill plain in style 0 and otherwise with a top-to-bottom gradient from lighter to
    // darker; walls shade left to right at full opacity; cut walls fill with the lighter shade.
    if (kinds[i] == kTop && solid) {
      SolidBrush b{Color(WithAlpha(s.colour, s.alpha))};
      g.FillPath(&b, paths[i].get());
    } else if (kinds[i] == kTop) {
      LinearGradientBrush b(PointF(d.upper.X, d.upper.Y), PointF(d.upper.X, d.upper.Y + d.upper.Height),
                            Color(WithAlpha(s.lighter, s.alpha)), Color(WithAlpha(s.darker, s.alpha)));
      g.FillPath(&b, paths[i].get());
    } else if (kinds[i] == kWall) {
      LinearGradientBrush b(PointF(d.pie.X, 0), PointF(d.pie.X + d.pie.Width, 0), Color(s.lighter), Color(s.darker));
      g.FillPath(&b, paths[i].get());
    } else {
      SolidBrush b{Color(WithAlpha(s.lighter, s.alpha))};
      g.FillPath(&b, paths[i].get());
    }
    g.DrawPath(&outline, paths[i].get());
    // A selected slice gets a translucent overlay and outline on each face drawn in this pass.
    if (s.selected) {
      g.FillPath(&selFill, paths[i].get());
      g.DrawPath(&selPen, paths[i].get());
    }
  }
}

void CPieChartWnd::DrawLegend(Graphics& g) {
  const CRect L = LegendRect();
  const bool computed = !(m_rcLegend.left || m_rcLegend.top || m_rcLegend.right || m_rcLegend.bottom);
  // A set size wins; otherwise one point per 25 pixels of legend height, at most 11.
  const int size = m_nLegendFontSize > 0 ? m_nLegendFontSize : std::min(int(L.Height()) / 25, 11);
  Font font(m_strFontFace, REAL(size), FontStyleRegular);
  SolidBrush text{Color(m_clrText)};
  const int pitch = m_nRowHeight + m_nRowGap;
  int y0 = (L.top + L.bottom) / 2 - (pitch * m_nSlices) / 2;
  if (y0 <= L.top) y0 = L.top;

  RectF box;
  float labelWidth = 0;
  for (const auto& [i, s] : m_slices) {
    g.MeasureString(s->label, -1, &font, PointF(0, 0), &box);
    labelWidth = std::max(labelWidth, box.Width);
  }
  const int labelCol = int(labelWidth) + 1;
  g.MeasureString("100.00%", -1, &font, PointF(0, 0), &box);
  const int pctCol = int(box.Width) + 1;
  // Percent, label and swatch columns plus a tenth of the legend; the columns are placed right to
  // left from R.
  const int W = pctCol + labelCol + m_nSwatchWidth + L.Width() / 10;
  int R = L.left + W;
  // A computed legend too narrow for them puts R at the absolute x W + 150: W 200 with a legend
  // 270 wide gives R = 350.
  if (computed && W + 150 > L.Width()) R = W + 150;
  // A span of 300 gives gaps m = 10 and n = 8.
  const int m = (R - L.left) / 30, n = (R - L.left) / 35;

  SolidBrush band{Color(m_clrLegendFill)};
  g.FillRectangle(&band, RectF(REAL(R - pctCol - m), REAL(y0), REAL(pctCol),
                               REAL(std::min(m_nContentHeight, m_nVisibleHeight))));
  Pen separator{Color(m_clrText), 1.0f};
  int y = y0;
  bool first = true;
  // Rows start at the first visible row and stop when a whole row no longer fits above the
  // legend's bottom.
  for (int i = m_nFirstRow; i < m_nSlices && y + m_nRowHeight <= L.bottom; ++i, y += pitch) {
    const PieSlice* s = Slice(i);
    if (!s) break;
    const CString pct = PieShareText(s->fraction, true);
    const int xPct = R - pctCol - n;
    const int xLabel = xPct - m - labelCol;
    const int xSwatch = xLabel - m - m_nSwatchWidth;
    if (!first) g.DrawLine(&separator, PointF(REAL(R - pctCol - m), REAL(y - 1)), PointF(REAL(R - m), REAL(y - 1)));
    first = false;
    g.DrawString(pct, -1, &font, PointF(REAL(xPct), REAL(y)), &text);
    g.DrawString(s->label, -1, &font, PointF(REAL(xLabel), REAL(y)), &text);
    SolidBrush swatch{Color(s->colour)};
    const RectF sw{REAL(xSwatch), REAL(y), REAL(m_nSwatchWidth), REAL(m_nRowHeight)};
    g.FillRectangle(&swatch, sw);
    Pen edge{Color(PieLighter(s->colour, 200.0f)), 1.0f};
    g.DrawRectangle(&edge, sw);
  }
}

// Later steps paint over earlier ones: panel, title, legend, disc, shares. Project must run before
// PaintOrder, which reads the front and back slices it sets.
void CPieChartWnd::Render(Bitmap& bitmap) {
  Graphics g(&bitmap);
  g.SetSmoothingMode(SmoothingModeHighQuality);
  CRect rc;
  GetClientRect(&rc);

  // Panel and title.
  Color window;
  window.SetFromCOLORREF(m_clrWindow);
  g.Clear(window);
  // The panel is at least 300 by 150 even in a smaller client, with corner arcs 60 across.
  const REAL w = REAL(std::max(int(rc.Width()), 300)), h = REAL(std::max(int(rc.Height()), 150));
  const REAL x = REAL(rc.left), y = REAL(rc.top), e = 60;
  GraphicsPath panel;
  panel.AddArc(RectF(x + w - e, y, e, e), 270, 90);
  panel.AddArc(RectF(x + w - e, y + h - e, e, e), 0, 90);
  panel.AddArc(RectF(x, y + h - e, e, e), 90, 90);
  panel.AddArc(RectF(x, y, e, e), 180, 90);
  panel.CloseFigure();
  LinearGradientBrush panelBrush(PointF(REAL(rc.left), REAL(rc.top)), PointF(REAL(rc.right), REAL(rc.bottom)),
                                 Color(m_clrLighterBg), Color(m_clrDarkerBg));
  g.FillPath(&panelBrush, &panel);
  Font titleFont(m_strTitleFace, 15, m_nTitleFontStyle);
  SolidBrush text{Color(m_clrText)};
  RectF box;
  g.MeasureString(m_strTitle, -1, &titleFont, PointF(0, 0), &box);
  g.DrawString(m_strTitle, -1, &titleFont, PointF(REAL((rc.left + rc.right) / 2) - box.Width / 2, y + 10), &text);

  DrawLegend(g);

  Project();
  const Disc d = ComputeDisc();
  const std::vector<int> order = PaintOrder();
  for (size_t k = 0; k < order.size(); ++k) {
    const PieSlice* s = Slice(order[k]);
    if (s) DrawSliceFaces(g, *s, d, s->drawingStart, s->drawingSweep, PassOf(order, k));
  }

  // Shares on the slices.
  if (!order.empty()) {
    const CRect P = PieRect();
    // Shares are written only over a drawn disc; a pie 270 high gives a font of 10, always within
    // 7..11.
    const int size = std::clamp(int(P.Height()) / 25, 7, 11);
    Font font(m_strFontFace, REAL(size), m_nLabelFontStyle);
    const RectF inner(d.upper.X + d.upper.Width / 10, d.upper.Y + d.upper.Height / 10, d.upper.Width * 0.8f,
                      d.upper.Height * 0.8f);
    for (const auto& [i, s] : m_slices) {
      const CString pct = PieShareText(s->fraction, false);
      g.MeasureString(pct, -1, &font, PointF(0, 0), &box);
      // Each share is centred on its slice's middle apparent angle on an ellipse 80% the size of
      // the top face.
      const PointF at = EllipsePoint(inner, s->drawingStart + s->drawingSweep / 2);
      g.DrawString(pct, -1, &font, PointF(at.X - box.Width / 2, at.Y - box.Height / 2), &text);
    }
  }
}

int CPieChartWnd::HitTest(CPoint point) {
  Project();
  const Disc d = ComputeDisc();
  const std::vector<int> order = PaintOrder();
  // Walks from the last painted slice, so the face on top wins, using the same paths painting
  // fills. Only the hit slice is marked; clearing the others falls to the caller.
  for (size_t k = order.size(); k-- > 0;) {
    PieSlice* s = Slice(order[k]);
    if (!s) continue;
    std::vector<int> kinds;
    for (const auto& p : FacePaths(*s, d, s->drawingStart, s->drawingSweep, PassOf(order, k), &kinds))
      if (p->IsVisible(REAL(point.x), REAL(point.y))) {
        s->selected = TRUE;
        return order[k];
      }
  }
  return -1;
}

BOOL CPieChartWnd::SaveAsImage(Bitmap& bitmap) {
  if (!m_bExportPending) return FALSE;
  // The request is cleared before saving, so one SaveImage writes at most once even if this save
  // fails.
  m_bExportPending = FALSE;
  // The type follows the file name's last ".": folders may hold dots too.
  const std::string path = m_strImagePath.str();
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  // chart.png gives image/png; a dot only in a folder name gives an empty type, which matches no
  // encoder.
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot + 1);
  const std::string mime = "image/" + ext;
  UINT num = 0, size = 0;
  GetImageEncodersSize(&num, &size);
  std::vector<ImageCodecInfo> encoders(num);
  if (num) GetImageEncoders(num, size, encoders.data());
  for (const ImageCodecInfo& codec : encoders)
    if (mime == codec.MimeType) {
      if (bitmap.Save(path.c_str(), &codec.Clsid) == Ok) return TRUE;
      std::fprintf(stderr, "pie chart: could not write %s\n", path.c_str());
      return FALSE;
    }
  std::fprintf(stderr, "pie chart: no encoder for %s (%s)\n", path.c_str(), mime.c_str());
  return FALSE;
}

// UpdateWindow paints at once and OnPaint exports and clears the request; when no paint comes, as
// for a hidden window or an empty client, the request is still pending and the picture is rendered
// off screen here, at least 1 by 1.
BOOL CPieChartWnd::SaveImage(LPCSTR path) {
  m_strImagePath = path ? path : "";
  m_bExportPending = TRUE;
  m_bLastExport = FALSE;
  if (IsWindow()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  if (m_bExportPending) {
    // Not painted (hidden window): draw off screen all the same.
    CRect rc;
    GetClientRect(&rc);
    Bitmap bitmap(std::max(1, int(rc.Width())), std::max(1, int(rc.Height())));
    Render(bitmap);
    m_bLastExport = SaveAsImage(bitmap);
  }
  return m_bLastExport;
}

void CPieChartWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // An empty client paints nothing and leaves a pending export to SaveImage.
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  Bitmap bitmap(rc.Width(), rc.Height());
  Render(bitmap);
  if (m_bExportPending) m_bLastExport = SaveAsImage(bitmap);
  HBITMAP hbm = nullptr;
  // The GDI+ picture becomes a device bitmap over white; Attach hands it to picture, which deletes
  // it on leaving scope, after the old bitmap is back in mem.
  if (bitmap.GetHBITMAP(Color(0xFFFFFFFF), &hbm) != Ok || !hbm) return;
  CBitmap picture;
  picture.Attach(hbm);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&picture);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}
