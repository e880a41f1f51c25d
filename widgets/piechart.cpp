// The pie-chart window: slices, layout, legend and its scrolling, mouse
// selection. The picture itself is drawn in piechartdraw.cpp.
#include "widgets/piechart.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

BYTE Channel(ARGB c, int shift) { return BYTE(c >> shift); }

}  // namespace

// Moves each channel towards 255 by amount scaled by the headroom left: v = 100 with amount 120
// gives 100 + 120 * 155 / 255 = 172.9, cut to 172. Alpha becomes 0xFF whatever the input held.
ARGB PieLighter(ARGB c, float amount) {
  auto ch = [&](int shift) {
    const int v = Channel(c, shift);
    float r = v + amount * ((255 - v) / 255.0f);
    if (r >= 255) r = 255;
    return BYTE(static_cast<int>(r));
  };
  return Color::MakeARGB(0xFF, ch(16), ch(8), ch(0));
}

// Takes from each channel in proportion to its own value: v = 200 with amount 10 gives 200 - 7.8 =
// 192.2, stored as 192; the floor at 0 only matters for amounts above 255.
ARGB PieDarker(ARGB c, float amount) {
  auto ch = [&](int shift) {
    const int v = Channel(c, shift);
    float r = v - amount * (v / 255.0f);
    if (r <= 0) r = 0;
    return BYTE(static_cast<int>(r));
  };
  return Color::MakeARGB(0xFF, ch(16), ch(8), ch(0));
}

BEGIN_MESSAGE_MAP(CPieChartWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CPieChartWnd::CPieChartWnd() : m_clrWindow(GetSysColor(COLOR_BTNHIGHLIGHT)) {}

CPieChartWnd::~CPieChartWnd() {
  m_slices.clear();
  if (m_gdiplusToken) GdiplusShutdown(m_gdiplusToken);
}

BOOL CPieChartWnd::Create(LPCSTR title, const RECT& rect, CWnd* parent, UINT nID) {
  m_strTitle = title ? title : "";
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, nID);
}

int CPieChartWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  GdiplusStartupInput input;
  GdiplusStartup(&m_gdiplusToken, &input, nullptr);
  CRect rc;
  GetClientRect(&rc);
  // Created without WS_VISIBLE; UpdateScrollBar shows it only when the rows are taller than the
  // legend, and RecalcLayout moves it beside the legend.
  m_scroll.Create(WS_CHILD | SBS_VERT, CRect(rc.right - 40, rc.top + 10, rc.right - 20, rc.bottom - 10), this, 1);
  return 0;
}

PieSlice* CPieChartWnd::Slice(int i) const {
  auto it = m_slices.find(i);
  return it == m_slices.end() ? nullptr : it->second.get();
}

PieSlice* CPieChartWnd::AddSlice(const CString& name, const CString& label, ARGB colour, double value) {
  // An empty or already used name adds nothing and returns nullptr; otherwise the slice stays
  // owned by m_slices until RemoveAllSlices.
  if (name.IsEmpty()) return nullptr;
  for (const auto& [i, s] : m_slices)
    if (s->name == name) return nullptr;
  auto slice = std::make_unique<PieSlice>();
  slice->label = label;
  slice->name = name;
  slice->value = value;
  // Keys run 0, 1, 2 in the order of adding, which PaintOrder and the legend use as indices.
  slice->index = m_nSlices;
  slice->colour = colour;
  slice->lighterAmount = 120.0f;
  slice->darkerAmount = 10.0f;
  slice->lighter = PieLighter(colour, slice->lighterAmount);
  slice->darker = PieDarker(colour, slice->darkerAmount);
  slice->selected = FALSE;
  slice->alpha = 0xFF;
  PieSlice* out = slice.get();
  m_slices[m_nSlices] = std::move(slice);
  ++m_nSlices;
  m_dTotal += value;
  // Every share is redone against the new total: values 1 and 3 give fractions 0.25 and 0.75,
  // sweeps 90 and 270. A total of zero or less leaves the old shares.
  if (m_dTotal > 0) {
    for (auto& [i, s] : m_slices) {
      s->fraction = static_cast<float>(s->value / m_dTotal);
      s->sweep = s->drawingSweep = s->fraction * 360.0f;
    }
  }
  UpdateLegendExtent();
  UpdateScrollBar();
  if (IsWindow()) Invalidate(TRUE);
  return out;
}

BOOL CPieChartWnd::RemoveAllSlices() {
  m_slices.clear();
  m_nSlices = 0;
  m_dTotal = 0.0;
  UpdateLegendExtent();
  const int pos = m_scroll.IsWindow() ? m_scroll.GetScrollPos() : 0;
  const int pitch = m_nRowHeight + m_nRowGap;
  // A kept position of 40 at a pitch of 20 gives first row 2; a zero pitch gives row 0 instead of
  // a division by zero.
  m_nFirstRow = pos > 0 && pitch > 0 ? pos / pitch : 0;
  UpdateScrollBar();
  if (IsWindow()) Invalidate(TRUE);
  return TRUE;
}

void CPieChartWnd::SetColors(ARGB background) {
  m_clrBackground = background;
  m_clrDarkerBg = PieDarker(background, m_fDarkerAmount);
  m_clrLighterBg = PieLighter(background, m_fLighterAmount);
  if (IsWindow()) Invalidate(TRUE);
}

void CPieChartWnd::SetTiltAngle(float degrees) {
  m_fTilt = degrees >= 89.0f ? 89.0f : degrees <= 0.0f ? 0.0f : degrees;
  if (IsWindow()) Invalidate(TRUE);
}

BOOL CPieChartWnd::SetPieDepth(float depth) {
  if (depth < 0) return FALSE;
  // q is the squash a square pie gets at the top tilt of 89: width 200 gives q = 98, so depth 49
  // sets the ratio to 0.5, and ComputeDisc's thickness is squash times that ratio.
  const int q = (PieRect().Width() * 89) / 180;
  // A pie under 3 px wide has no depth to scale: the ratio stays.
  if (q == 0) return FALSE;
  m_fDepthRatio = depth / q;
  if (IsWindow()) Invalidate(TRUE);
  return TRUE;
}

CRect CPieChartWnd::ComputeRect(bool pie) const {
  const CRect& stored = pie ? m_rcPie : m_rcLegend;
  if (stored.left || stored.top || stored.right || stored.bottom) return stored;
  CRect client;
  GetClientRect(&client);
  // The area is cut square: a 600 by 400 client with a pie area of 400 gives (30, 100, 390, 370),
  // wider than tall, so its side becomes the height 270; a tall area is centred vertically; the
  // side is never under 150.
  CRect r(client.left + 30, client.top + 100, pie ? m_nPieAreaWidth - 10 : client.right, client.bottom - 30);
  if (r.Height() > r.Width()) {
    const int side = std::max(r.Width(), 150);
    r.right = r.left + side;
    r.top = (r.top + r.bottom) / 2 - side / 2;
    r.bottom = r.top + side;
  } else {
    const int side = std::max(r.Height(), 150);
    r.bottom = r.top + side;
    r.right = r.left + side;
  }
  if (pie && (r.Width() % 2)) {
    r.right += 1;
    r.bottom += 1;
  }
  r.left += m_nHorzOffset;
  r.right += m_nHorzOffset;
  return r;
}

CRect CPieChartWnd::PieRect() const { return ComputeRect(true); }
CRect CPieChartWnd::LegendRect() const { return ComputeRect(false); }

void CPieChartWnd::RecalcLayout() {
  CRect client;
  GetClientRect(&client);
  // Client width 600 gives a pie area of 400; it never drops under 180.
  m_nPieAreaWidth = 2 * client.Width() / 3;
  if (m_nPieAreaWidth <= 180) m_nPieAreaWidth = 180;
  const CRect L = LegendRect();
  // A legend 270 high gives rows of 270 / 15 + 1 = 19, at most 26; a legend 270 wide gives
  // swatches of 33.
  m_nRowHeight = std::min(L.Height() / 15, 25) + 1;
  m_nSwatchWidth = std::min(int(L.Width()), 375) / 8;
  if (m_scroll.IsWindow()) {
    m_scroll.MoveWindow(client.right - m_nScrollInset, L.top, 20, L.Height(), TRUE);
    m_scroll.Invalidate();
  }
  // From the first layout on, rows are one pixel apart rather than the initial 10.
  m_nRowGap = 1;
  UpdateLegendExtent();
  UpdateScrollBar();
  const int pos = m_scroll.IsWindow() ? m_scroll.GetScrollPos() : 0;
  m_nFirstRow = pos > 0 ? pos / (m_nRowHeight + m_nRowGap) : 0;
}

void CPieChartWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

// Pitch 20, gap 1, five slices, legend 70 high: sums 19, 39, 59, 79, 99 give a visible height of
// 59 and content of 99. Without slices the visible height keeps its old value.
void CPieChartWnd::UpdateLegendExtent() {
  const int pitch = m_nRowHeight + m_nRowGap;
  const int lh = LegendRect().Height();
  int sum = 0;
  for (size_t i = 0; i < m_slices.size(); ++i) {
    sum += pitch;
    if (lh >= sum - m_nRowGap) m_nVisibleHeight = sum - m_nRowGap;
  }
  m_nContentHeight = std::max(0, sum - m_nRowGap);
}

void CPieChartWnd::UpdateScrollBar() {
  if (!m_scroll.IsWindow()) return;
  const CRect L = LegendRect();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = m_nContentHeight;
  si.nPage = static_cast<UINT>(std::max(0, int(L.Height())));
  m_scroll.SetScrollInfo(&si, TRUE);
  m_scroll.ShowScrollBar(m_nContentHeight > L.Height());
}

void CPieChartWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  const CRect L = LegendRect();
  const int pitch = m_nRowHeight + m_nRowGap;
  // last is the first row shown at the end of the list: 10 slices, a legend 100 high, rows of 19
  // and pitch 20 give 10 - 81 / 20 - 1 = 5.
  const int last = m_nSlices - (L.Height() - m_nRowHeight) / pitch - 1;
  const int limit = m_scroll.GetScrollLimit();
  int p = m_scroll.GetScrollPos();
  int r = m_nFirstRow;
  switch (nSBCode) {
    case SB_LINEUP:
      if (r != 0) {
        p -= pitch;
        r -= 1;
        // Row 0 puts the thumb exactly at 0, and the last row pins it to the limit, so pixel steps
        // cannot drift off either end.
        if (r == 0) p = 0;
      }
      break;
    case SB_LINEDOWN:
      if (r != m_nSlices && r != last) {
        p += pitch;
        r += 1;
        if (r == last) p = limit;
      }
      break;
    case SB_PAGEUP:
      p = std::max(0, p - int(L.Height()));
      r = p / pitch;
      break;
    case SB_PAGEDOWN:
      p = std::min(limit, p + int(L.Height()));
      r = p / pitch;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      p = static_cast<int>(nPos);
      // Closeness to the limit is judged by the bar's current position, not nPos.
      if (limit != 0 && limit - m_scroll.GetScrollPos() < m_nRowHeight) r = last;
      else r = p == 0 ? 0 : p / pitch;
      break;
    default:
      return;
  }
  m_nFirstRow = r;
  Invalidate(TRUE);
  m_scroll.SetScrollPos(p, TRUE);
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CPieChartWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // Every click clears all selections; HitTest then marks at most one slice, so a click beside the
  // pie leaves none selected.
  for (auto& [i, s] : m_slices) s->selected = FALSE;
  HitTest(point);
  Invalidate(TRUE);
  CWnd::OnLButtonDown(nFlags, point);
}
