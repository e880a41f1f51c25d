/*
 * Draws a bar chart into an off-screen bitmap and shows the bar under the mouse in a small pop-up
 * tip. CChartGCalc holds the bars, the largest value and the total bar width. CBarChart creates
 * its memory DC on the first OnPaint, sizes the bitmap in RebuildBitmap and fills it in Redraw:
 * background, grid, bars, title strip, frame. OnPaint then copies or stretches the bitmap onto the
 * window. Redraw must run before HitText, because DrawBars sets the margin that HitText uses to
 * turn a mouse x back into a bar index. CChartTip shows that text and hides itself on a timer, a
 * click or a mouse move.
 */
#include "widgets/barchart.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

COLORREF Shade(COLORREF c, int minus) {
  // Each channel drops by minus, but abs reflects a channel below minus instead of clamping it: 30
  // minus 50 gives 20, not 0.
  return RGB(std::abs(Channel(c, 0) - minus), std::abs(Channel(c, 8) - minus), std::abs(Channel(c, 16) - minus));
}

// from + (to - from) * pct / 100 per channel, in integers.
COLORREF Blend(COLORREF from, COLORREF to, int pct) {
  auto ch = [&](int s) {
    int a = Channel(from, s), b = Channel(to, s);
    // Example: a 240, b 100, pct 40 gives 240 + (-140) * 40 / 100 = 184.
    return a + (b - a) * pct / 100;
  };
  return RGB(ch(0), ch(8), ch(16));
}

// L + j * (c - L) / width per channel (integer division).
COLORREF Ramp(COLORREF light, COLORREF c, int j, int width) {
  auto ch = [&](int s) {
    int l = Channel(light, s);
    // j 0 gives light and j equal to width gives c. With l 100, c 200, j 10 and width 45 this is
    // 100 + 1000 / 45 = 122.
    return l + j * (Channel(c, s) - l) / width;
  };
  return RGB(ch(0), ch(8), ch(16));
}

void MakeFont(CFont& font, int height, int weight, LPCSTR face) {
  font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ARABIC_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                  DRAFT_QUALITY, VARIABLE_PITCH, face);
}

}  // namespace

// ---------------------------------------------------------------- CChartGCalc

CChartGCalc::CChartGCalc() {
  CRect work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // A work area 1024 pixels wide or narrower gets 45-pixel bars.
  m_nBarWidth = work.Width() <= 1024 ? 45 : 65;
  MakeFont(m_fontLabel, -10, FW_NORMAL, "Tahoma");
}

void CChartGCalc::AddBar(LPCSTR label, COLORREF colour, double value) {
  m_bars.push_back(Bar{CString(label), value, colour});
  // The maximum only grows here; RemoveAllBars resets it to 0. If every value is negative it stays
  // 0, and the drawing code then divides by 1.
  if (value > m_dMax) m_dMax = value;
  m_nTotalWidth = (m_nBarWidth + m_nGap) * GetBarCount();
}

void CChartGCalc::RemoveAllBars() {
  m_bars.clear();
  m_dMax = 0.0;
  m_nTotalWidth = 0;
  m_nPlotHeight = 0;
}

const CChartGCalc::Bar* CChartGCalc::GetBar(int i) const {
  // An index out of range gives nullptr, so GetValue returns -1.0 and GetColour returns 0.
  return i >= 0 && i < GetBarCount() ? &m_bars[static_cast<size_t>(i)] : nullptr;
}

double CChartGCalc::GetValue(int i) const {
  const Bar* b = GetBar(i);
  return b ? b->value : -1.0;
}

COLORREF CChartGCalc::GetColour(int i) const {
  const Bar* b = GetBar(i);
  return b ? b->colour : 0;
}

CString CChartGCalc::HitText(double x, double W) {
  CString text;
  if (m_bars.empty()) return text;
  // 2 * margin + total width is the chart width that DrawBars laid out, so the scale is 1 when the
  // bitmap is shown unstretched. Example: scale 1, margin 50, gap 5, bar width 45 and x 160 give
  // (160 - 50) / 50 = 2.2, which is bar 2.
  m_dHitScale = W / (2 * m_dMargin + m_nTotalWidth);
  m_dHitIndex = (x - m_dHitScale * m_dMargin) / (m_dHitScale * (m_nGap + m_nBarWidth));
  // Tested before truncation: a point just left of slot 0 gives -0.x, which
  // truncates to 0 and would name the first bar.
  if (!std::isfinite(m_dHitIndex) || m_dHitIndex < 0 || m_dHitIndex >= GetBarCount()) return text;
  const Bar& b = m_bars[static_cast<size_t>(m_dHitIndex)];
  const double max = m_dMax == 0 ? 1.0 : m_dMax;
  // Three lines: label, value with four decimals, percent of the maximum. The trailing newline
  // leaves an empty last part, which OnPaint skips.
  text.Format("%s\n%0.04f\n%0.02f%%\n", b.label.GetString(), b.value, b.value * 100 / max);
  return text;
}

// ---------------------------------------------------------------- CChartTip

BEGIN_MESSAGE_MAP(CChartTip, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CChartTip::CChartTip() {
  m_brFrame.CreateSolidBrush(0x50D2F0);
  m_brGrey.CreateSolidBrush(0x9B9B9B);
  m_brFill.CreateSolidBrush(0xDCFFFF);
  MakeFont(m_fontHeading, 20, FW_THIN, "Verdena");
  MakeFont(m_fontLines, 20, FW_THIN, "Verdena");
}

CChartTip::~CChartTip() {
  if (IsWindow()) DestroyWindow();
}

BOOL CChartTip::Create(CWnd* owner) {
  m_pOwner = owner;
  LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS);
  // No WS_VISIBLE style, so the tip starts hidden, which is what m_bVisible records below.
  if (!CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, CRect(0, 0, kWidth, kHeight), owner, 0)) return FALSE;
  m_bVisible = FALSE;
  // The radius of 12 matches the region that OnPaint fills and frames.
  SetWindowRgnRoundRect(kWidth, kHeight, 12);
  return TRUE;
}

void CChartTip::Show(const CString& text, CPoint pt) {
  if (!IsWindow() || text.IsEmpty()) return;
  // Repeated moves with the same text at the same point return early, so they neither repaint nor
  // restart the hide timer.
  if (m_bVisible && pt == m_ptLast && text == m_strText) return;
  m_ptLast = pt;
  m_strText = text;
  KillTimer(kHideTimer);
  int x = pt.x + 10, y = pt.y + 10;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The tip sits 10 px right of and below the point. Example: x 1800, width 200, screen 1920 gives
  // 2000 >= 1920, so x drops by 84 to 1716 and the right edge ends 4 px inside the screen. A low
  // tip is moved up until its bottom meets the screen edge.
  if (x + kWidth >= sw) x -= x + kWidth - sw + 4;
  if (y + kHeight >= sh) y -= y + kHeight - sh;
  // SWP_NOACTIVATE leaves activation and focus with the window under the mouse.
  SetWindowPos(&wndTopMost, x, y, kWidth, kHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
  // The tip paints now rather than when the queue next empties.
  UpdateWindow();
  SetTimer(kHideTimer, kHideMs);
  m_bVisible = TRUE;
}

void CChartTip::Hide() {
  if (!IsWindow()) return;
  KillTimer(kHideTimer);
  m_bVisible = FALSE;
  ShowWindow(SW_HIDE);
}

void CChartTip::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CRgn rgn;
  rgn.CreateRoundRectRgn(0, 0, kWidth, kHeight, 12, 12);
  dc.FillRgn(&rgn, &m_brFill);
  dc.FrameRgn(&rgn, &m_brFrame, 1, 1);
  dc.SetBkMode(TRANSPARENT);
  const UINT fmt = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  const std::string& all = m_strText.str();
  size_t start = 0;
  for (int line = 0; start <= all.size(); ++line) {
    size_t nl = all.find('\n', start);
    std::string part = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Only the empty remainder after the final newline is skipped; an empty line between two
    // newlines still takes its row.
    if (!(nl == std::string::npos && part.empty())) {
      CRect r(rc.left + 6, rc.top + 2 + 20 * line, rc.right - 6, rc.top + 26 + 20 * line);
      dc.SelectObject(line == 0 ? &m_fontHeading : &m_fontLines);
      dc.SetTextColor(line == 0 ? 0x0064FF : line == 1 ? 0x0A640A : 0x969696);
      dc.DrawText(part.c_str(), &r, fmt);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void CChartTip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kHideTimer) Hide();
}

void CChartTip::OnLButtonDown(UINT, CPoint) { Hide(); }
void CChartTip::OnMouseMove(UINT, CPoint) { Hide(); }

// ---------------------------------------------------------------- CBarChart

BEGIN_MESSAGE_MAP(CBarChart, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CBarChart::CBarChart() { SetBKColor(0xF0F0F0); }

CBarChart::~CBarChart() {
  // The memory DC exists only after the first OnPaint. Its original bitmap goes back in before the
  // DC and the chart bitmap are deleted.
  if (m_bHasMemDC) {
    m_dcMem.SelectObject(m_pOldBitmap);
    m_bmpMem.DeleteObject();
    m_dcMem.DeleteDC();
  }
  m_tip.Hide();
}

BOOL CBarChart::Create(const RECT& rect, CWnd* pParent, LPCSTR title) {
  // A second Create on a live window fails, which CreateOrEmpty uses to tell a new chart from one
  // to reuse.
  if (IsWindow()) return FALSE;
  m_rcClient = rect;
  m_strTitle = title ? title : "";
  BOOL ok = CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, pParent, kControlId);
  // A tip that fails to create does not change the result.
  if (ok) m_tip.Create(this);
  return ok;
}

CBarChart::Prepared CBarChart::CreateOrEmpty(const RECT& rect, CWnd* pParent) {
  // Reuse clears the bars and turns stretching off; kFailed means Create failed and no window
  // exists.
  if (Create(rect, pParent, "")) return kCreated;
  if (!IsWindow()) return kFailed;
  RemoveAll();
  m_bStretch = FALSE;
  return kEmptied;
}

void CBarChart::SetBKColor(COLORREF colour) {
  m_clrBk = colour;
  m_brFrame.DeleteObject();
  // The frame brush is the background darkened by 50 per channel; the grid pen keeps a fixed
  // colour.
  m_brFrame.CreateSolidBrush(Shade(colour, 50));
  m_penGrid.DeleteObject();
  m_penGrid.CreatePen(PS_SOLID, 1, 0xF5F5F5);
  if (IsWindow()) Invalidate(TRUE);
}

void CBarChart::AddBar(LPCSTR label, COLORREF colour, BOOL bRepaint, double value) {
  m_calc.AddBar(label, colour, value);
  // Without bRepaint, or before the first paint, only the data changes; the bitmap waits for a
  // later rebuild.
  if (bRepaint && m_bHasMemDC) {
    RebuildBitmap(&m_dcMem);
    Redraw();
  }
}

void CBarChart::RemoveAll() {
  m_calc.RemoveAllBars();
  m_rcChart.SetRect(0, 0, 0, 0);
  if (m_bHasMemDC) {
    RebuildBitmap(&m_dcMem);
    Redraw();
  }
}

void CBarChart::RebuildBitmap(CDC* pRef) {
  // A bitmap still selected into a DC cannot be deleted, so the DC's original bitmap is selected
  // back first.
  if (m_pOldBitmap) m_dcMem.SelectObject(m_pOldBitmap);
  m_bmpMem.DeleteObject();
  // The chart is at least as big as the client area and wider when the bars need it: total 500
  // with a 300x200 client gives 500x200.
  m_rcChart.SetRect(0, 0, std::max(m_calc.m_nTotalWidth, m_rcClient.Width()),
                    std::max(m_calc.m_nPlotHeight, m_rcClient.Height()));
  // At least 1x1, so an empty client area still gets a valid bitmap.
  m_bmpMem.CreateCompatibleBitmap(pRef, std::max(1, m_rcChart.Width()), std::max(1, m_rcChart.Height()));
  m_pOldBitmap = m_dcMem.SelectObject(&m_bmpMem);
}

void CBarChart::DrawGrid(CDC& dc, const CRect& rc) {
  CPen* old = dc.SelectObject(&m_penGrid);
  // A column count divides the width (400 / 8 = 50); otherwise the fixed step applies. The step is
  // at least 1 so the loops end.
  int step = m_nGridCols ? rc.Width() / m_nGridCols : m_nGridStep;
  if (step < 1) step = 1;
  for (int x = rc.left; x < rc.right; x += step) {
    dc.MoveTo(x, 0);
    dc.LineTo(x, rc.Height());
  }
  step = m_nGridRows ? rc.Height() / m_nGridRows : m_nGridStep;
  if (step < 1) step = 1;
  // Rows start at the bottom edge and step upward.
  for (int y = rc.bottom; y >= rc.top; y -= step) {
    dc.MoveTo(0, y);
    dc.LineTo(rc.Width(), y);
  }
  dc.SelectObject(old);
}

void CBarChart::DrawBars(CDC& dc) {
  CChartGCalc& c = m_calc;
  const int ph = c.m_nPlotHeight;
  // Usable bar height. Example: plot height 198 with values and names gives 198 - 30 - 10 = 158.
  const int H = ph - (c.m_bShowValues ? 30 : 20) - (c.m_bShowNames ? 10 : 0);
  const CRect& rc = m_rcChart;
  if (c.m_bShowNames) dc.FillSolidRect(CRect(rc.left, rc.bottom - 31, rc.right, rc.bottom - 20), c.m_clrStrip);
  // Half the spare width, which centres the bars; HitText reads this value.
  c.m_dMargin = (rc.Width() - c.m_nTotalWidth) / 2.0;
  const double max = c.m_dMax == 0 ? 1.0 : c.m_dMax;
  const int bw = c.m_nBarWidth;
  const int base = ph - (c.m_bShowNames ? 30 : 20);
  CFont* oldFont = dc.SelectObject(&c.m_fontLabel);
  dc.SetBkMode(TRANSPARENT);
  const UINT fmt = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  for (int i = 0; i < c.GetBarCount(); ++i) {
    const CChartGCalc::Bar& bar = c.m_bars[static_cast<size_t>(i)];
    // Example: value 50, max 200, H 158 gives h 39.5 and a bar of 39 px.
    const double h = bar.value * H / max;
    const int hi = static_cast<int>(h);
    const int x = (bw + c.m_nGap) * i + 20 + static_cast<int>(c.m_dMargin);
    const int top = base - hi;
    const COLORREF col = bar.colour;
    // D is the outline and fill colour, and L starts the column ramp. A lies 40% of the way from
    // the background to D and softens the corners.
    const COLORREF D = Shade(col, 50), L = Shade(col, 36);
    const COLORREF A = Blend(c.m_clrStrip, D, 40);
    // A height of 0 or less draws no bar: a negative rectangle would fill
    // upwards from the base line.
    if (hi > 0) dc.FillSolidRect(x, top, bw, hi, D);
    const int inner = static_cast<int>(h - 2);
    if (inner > 0) {
      // Columns 1 to bw - 2 ramp from L toward the bar colour. Columns left of the middle are
      // lightened: column 1 sits 55% of the way from white to its colour, and each further column
      // adds 5%, up to 100%.
      for (int j = 1; j <= bw - 2; ++j) {
        COLORREF g = Ramp(L, col, j, bw);
        if (j < bw / 2) g = Blend(RGB(255, 255, 255), g, std::min(55 + 5 * (j - 1), 100));
        dc.FillSolidRect(x + j, top + 1, 1, inner, g);
      }
    }
    if (hi > 0) {
      // The top corners are rounded: the corner pixels take the background, their neighbours A,
      // and the pixels diagonally inside D.
      dc.SetPixel(x, top, c.m_clrStrip);
      dc.SetPixel(x + bw - 1, top, c.m_clrStrip);
      dc.SetPixel(x + 1, top, A);
      dc.SetPixel(x, top + 1, A);
      dc.SetPixel(x + bw - 2, top, A);
      dc.SetPixel(x + bw - 1, top + 1, A);
      dc.SetPixel(x + 1, top + 1, D);
      dc.SetPixel(x + bw - 2, top + 1, D);
    }
    if (c.m_bShowValues) {
      CString label;
      // Mode 0 shows the percent of the maximum; any other mode shows the value truncated to an
      // integer.
      if (c.m_nValueMode == 0) label.Format("%0.01f%%", bar.value * 100 / max);
      else label.Format("    %d", static_cast<int>(bar.value));
      CRect r(x, top - 10, x + bw + c.m_nGap - 1, top);
      dc.DrawText(label, &r, fmt);
    }
    if (c.m_bShowNames) {
      CRect r(x, base, x + bw + c.m_nGap - 1, base + 10);
      dc.DrawText(bar.label, &r, fmt);
    }
  }
  dc.SelectObject(oldFont);
}

void CBarChart::Redraw() {
  if (!IsWindow() || !m_bHasMemDC) return;
  CDC& dc = m_dcMem;
  // Invalidate at the end makes OnPaint copy the finished bitmap.
  dc.FillSolidRect(&m_rcChart, m_clrBk);
  if (m_bShowGrid) {
    CRect grid = m_rcChart;
    // The grid stops 23 px above the bottom, plus 10 when names are shown.
    grid.bottom -= 10 * (m_calc.m_bShowNames ? 1 : 0) + 23;
    DrawGrid(dc, grid);
  }
  m_calc.m_clrStrip = m_clrBk;
  // DrawBars reads both values, so they are set just before it.
  m_calc.m_nPlotHeight = m_rcChart.Height() - 2;
  DrawBars(dc);

  // The bottom 20 px are repainted over anything the bars drew there, then the title goes on top
  // with a grey copy offset 2 px as a shadow.
  CRect strip(m_rcChart.left, m_rcChart.bottom - 20, m_rcChart.right, m_rcChart.bottom);
  dc.FillSolidRect(&strip, m_clrBk);
  CFont* oldFont = dc.SelectObject(&m_calc.m_fontLabel);
  dc.SetBkMode(TRANSPARENT);
  const UINT fmt = DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  CRect shadow = strip;
  shadow.OffsetRect(2, 2);
  dc.SetTextColor(0xC8C8C8);
  dc.DrawText(m_strTitle, &shadow, fmt);
  dc.SetTextColor(0x000000);
  dc.DrawText(m_strTitle, &strip, fmt);
  dc.SelectObject(oldFont);

  dc.FrameRect(&m_rcChart, &m_brFrame);
  Invalidate(TRUE);
}

void CBarChart::OnPaint() {
  CPaintDC dc(this);
  // The client size is read on every paint, but the bitmap is rebuilt only here on the first paint
  // or by AddBar and RemoveAll.
  GetClientRect(&m_rcClient);
  if (!m_bHasMemDC) {
    m_dcMem.CreateCompatibleDC(&dc);
    m_bHasMemDC = TRUE;
    RebuildBitmap(&dc);
    Redraw();
  }
  if (!m_bStretch) {
    // Never read outside the chart bitmap: a window grown since the last
    // rebuild shows the background there.
    const int w = std::min(m_rcClient.Width(), m_rcChart.Width());
    const int h = std::min(m_rcClient.Height(), m_rcChart.Height());
    // A window larger than the bitmap gets the background first, then the bitmap in its top-left
    // corner.
    if (w < m_rcClient.Width() || h < m_rcClient.Height()) dc.FillSolidRect(&m_rcClient, m_clrBk);
    if (w > 0 && h > 0) dc.BitBlt(0, 0, w, h, &m_dcMem, 0, 0, SRCCOPY);
  } else if (m_rcChart.Width() > 0 && m_rcChart.Height() > 0) {
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.StretchBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), &m_dcMem, 0, 0, m_rcChart.Width(),
                  m_rcChart.Height(), SRCCOPY);
  }
}

CString CBarChart::HitText(CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The width the chart is shown at: the client width when stretched, else the bitmap width, which
  // is drawn at 0,0 so client x equals bitmap x.
  const double W = m_bStretch ? client.Width() : m_rcChart.Width();
  return m_calc.HitText(point.x, W);
}

void CBarChart::HideTip() { m_tip.Hide(); }

void CBarChart::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  CRect area;
  if (m_bStretch) GetClientRect(&area);
  else area = m_rcChart;
  if (area.PtInRect(point)) {
    // Leaving the chart must hide the tip, as the captured mouse did.
    TrackMouseEvent(TME_LEAVE);
    m_strTip = HitText(point);
    if (!m_strTip.IsEmpty()) {
      CPoint screen = point;
      ClientToScreen(&screen);
      m_tip.Show(m_strTip, screen);
      return;
    }
  }
  // Outside the chart, or where HitText finds no bar, the tip is hidden.
  HideTip();
}

void CBarChart::OnMouseLeave() {
  // The mouse left the chart (onto the tip or away): the tip goes.
  HideTip();
  CWnd::OnMouseLeave();
}
