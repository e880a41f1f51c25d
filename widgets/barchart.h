// CBarChart: a titled column chart drawn into an off-screen bitmap, with a
// small pop-up tip (CChartTip) naming the bar under the mouse. CChartGCalc
// is the bar store and geometry the chart and its tip share.
#pragma once

#include <vector>

#include "platform/types.h"
#include "ui/afxwin.h"

class CChartGCalc {
 public:
  struct Bar {
    CString label;
    double value = 0.0;
    COLORREF colour = 0;
  };

  CChartGCalc();

  void AddBar(LPCSTR label, COLORREF colour, double value);
  void RemoveAllBars();
  int GetBarCount() const { return static_cast<int>(m_bars.size()); }
  const Bar* GetBar(int i) const;
  // -1.0 and colour 0 for an index outside the store.
  double GetValue(int i) const;
  COLORREF GetColour(int i) const;

  // The tip text for x in a window of width W: "" when no bar lies there.
  CString HitText(double x, double W);

  std::vector<Bar> m_bars;
  double m_dMax = 0.0;
  int m_nTotalWidth = 0;
  int m_nPlotHeight = 0;
  BOOL m_bShowNames = TRUE;
  BOOL m_bShowValues = TRUE;
  int m_nValueMode = 1;  // 0: share of the maximum, 1: the value
  int m_nBarWidth = 45;
  int m_nGap = 40;
  COLORREF m_clrStrip = 0xFFFFFF;
  CFont m_fontLabel;
  double m_dMargin = 0.0;
  double m_dHitScale = 0.0;
  double m_dHitIndex = 0.0;
};

class CChartTip : public CWnd {
 public:
  CChartTip();
  ~CChartTip() override;

  BOOL Create(CWnd* owner);
  // Shows text (lines separated by "\n") beside the screen point pt.
  void Show(const CString& text, CPoint pt);
  void Hide();
  BOOL IsShown() const { return m_bVisible; }
  const CString& GetText() const { return m_strText; }

  afx_msg void OnPaint() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
  afx_msg void OnTimer(UINT_PTR nIDEvent) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) override;

  static constexpr int kWidth = 140;
  static constexpr int kHeight = 80;
  static constexpr UINT kHideTimer = 1;
  static constexpr UINT kHideMs = 4000;

 private:
  CWnd* m_pOwner = nullptr;
  CString m_strText;
  BOOL m_bVisible = FALSE;
  CPoint m_ptLast{-1, -1};
  CBrush m_brFrame, m_brFill, m_brGrey;
  CFont m_fontHeading, m_fontLines;

  DECLARE_MESSAGE_MAP()
};

class CBarChart : public CWnd {
 public:
  CBarChart();
  ~CBarChart() override;

  // FALSE when the window exists already (callers then RemoveAll and refill).
  BOOL Create(const RECT& rect, CWnd* pParent, LPCSTR title);
  // The owners' refill protocol: create the window, or empty the existing
  // one (all bars removed, stretch cleared). kFailed: no window at all.
  enum Prepared { kFailed, kCreated, kEmptied };
  Prepared CreateOrEmpty(const RECT& rect, CWnd* pParent);
  void SetBKColor(COLORREF colour);
  void AddBar(LPCSTR label, COLORREF colour, BOOL bRepaint, double value);
  void SetTitle(LPCSTR title) { m_strTitle = title ? title : ""; }
  const CString& GetTitle() const { return m_strTitle; }
  void Redraw();
  void RemoveAll();

  BOOL m_bStretch = FALSE;  // callers clear it before refilling

  // Read access for owners and tests.
  const CChartGCalc& Bars() const { return m_calc; }
  CChartGCalc& Bars() { return m_calc; }
  CChartTip& Tip() { return m_tip; }
  const CRect& ChartRect() const { return m_rcChart; }
  COLORREF GetBKColor() const { return m_clrBk; }
  // The tip text for a client point (empty: no bar there).
  CString HitText(CPoint point);

  afx_msg BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
  afx_msg void OnPaint() override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) override;
  afx_msg void OnMouseLeave() override;

  static constexpr UINT kControlId = 1050;

 private:
  void RebuildBitmap(CDC* pRef);
  void DrawGrid(CDC& dc, const CRect& rc);
  void DrawBars(CDC& dc);
  void HideTip();

  COLORREF m_clrBk = 0xF0F0F0;
  CRect m_rcClient{0, 0, 0, 0};
  CBrush m_brFrame;
  int m_nGridCols = 0, m_nGridRows = 0, m_nGridStep = 0;
  CPen m_penGrid;
  BOOL m_bShowGrid = TRUE;
  CChartGCalc m_calc;
  CDC m_dcMem;
  BOOL m_bHasMemDC = FALSE;
  CBitmap m_bmpMem;
  CBitmap* m_pOldBitmap = nullptr;
  CRect m_rcChart{0, 0, 0, 0};
  CString m_strTitle;
  CString m_strTip;
  CChartTip m_tip;

  DECLARE_MESSAGE_MAP()
};
