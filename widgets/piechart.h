// CPieChartWnd: a titled pie chart drawn as a tilted disc with a visible
// thickness, a legend with colour swatches beside it that scrolls by rows,
// selection of a slice by the mouse, and export of the picture to an image
// file. All drawing goes through the GDI+ layer into an off-screen bitmap.
// Use on the GUI thread only.
#pragma once

#include <map>
#include <memory>

#include "platform/types.h"
#include "ui/afxwin.h"
#include "ui/gdiplus.h"

using Gdiplus::ARGB;

struct PieSlice {
  double value = 0.0;
  float fraction = 0.0f;
  float sweep = 0.0f;
  float lighterAmount = 120.0f;
  float darkerAmount = 10.0f;
  ARGB lighter = 0;
  ARGB darker = 0;
  ARGB colour = 0;
  CString label;
  CString name;
  float drawingSweep = 0.0f;
  BYTE alpha = 0xFF;
  float startRim[2] = {0, 0};
  float endRim[2] = {0, 0};
  int index = 0;
  BOOL selected = FALSE;
  float drawingStart = 0.0f;  // apparent start angle, set with the drawing sweep
};

// A slice's share as the pie shows it ("4.50%") and as the legend shows it,
// with a leading zero below 10 ("04.50%").
CString PieShareText(float fraction, bool legend);

// Shades per channel; the result is opaque.
ARGB PieLighter(ARGB colour, float amount);
ARGB PieDarker(ARGB colour, float amount);

class CPieChartWnd : public CWnd {
 public:
  CPieChartWnd();
  ~CPieChartWnd() override;

  virtual BOOL Create(LPCSTR title, const RECT& rect, CWnd* parent, UINT nID);

  PieSlice* AddSlice(const CString& name, const CString& label, ARGB colour, double value);
  BOOL RemoveAllSlices();
  void RecalcLayout();
  void SetColors(ARGB background);
  void SetTiltAngle(float degrees);
  BOOL SetPieDepth(float depth);
  // Stores the path, asks for the export and paints at once; TRUE when the
  // picture was written.
  BOOL SaveImage(LPCSTR path);

  // Public as owners write them directly.
  COLORREF m_clrWindow;
  // 2: the tilted disc with its walls. 0 and 1 are flat: the disc seen face
  // on (tilt and depth are kept but not shown), 0 with each slice in its
  // plain colour parted by light edges, 1 with the shaded faces of style 2.
  // Any other value draws as 2.
  int m_nDrawingStyle = 2;
  CRect m_rcPie{0, 0, 0, 0};
  CRect m_rcLegend{0, 0, 0, 0};

  // Read access (owners, tests).
  int GetSliceCount() const { return m_nSlices; }
  const std::map<int, std::unique_ptr<PieSlice>>& Slices() const { return m_slices; }
  PieSlice* Slice(int i) const;
  float GetTiltAngle() const { return m_fTilt; }
  bool IsFlat() const { return m_nDrawingStyle == 0 || m_nDrawingStyle == 1; }
  float GetDepthRatio() const { return m_fDepthRatio; }
  double GetTotal() const { return m_dTotal; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetRowGap() const { return m_nRowGap; }
  int GetSwatchWidth() const { return m_nSwatchWidth; }
  int GetFirstVisibleRow() const { return m_nFirstRow; }
  int GetContentHeight() const { return m_nContentHeight; }
  int GetVisibleHeight() const { return m_nVisibleHeight; }
  int GetFrontSlice() const { return m_nFrontSlice; }
  int GetBackSlice() const { return m_nBackSlice; }
  float GetDrawingStartAngle() const { return m_fDrawingStart; }
  CScrollBar& LegendScrollBar() { return m_scroll; }
  const CString& GetTitle() const { return m_strTitle; }
  void SetLegendFontSize(int points) { m_nLegendFontSize = points; }

  // Geometry of the disc for the current rectangles and angles.
  struct Disc {
    Gdiplus::RectF pie, squashed, upper, lower;
    int squash = 0;
    float thickness = 0;
  };
  Disc ComputeDisc() const;
  CRect PieRect() const;
  CRect LegendRect() const;
  // The paint order of the slices, back to front (a slice holding both the
  // front and the back direction comes first and last).
  std::vector<int> PaintOrder() const;
  // Draws the whole picture into bitmap (the paint's off-screen step).
  void Render(Gdiplus::Bitmap& bitmap);
  // Marks the slice under a client point; -1 when none.
  int HitTest(CPoint point);
  // The export step of every paint.
  BOOL SaveAsImage(Gdiplus::Bitmap& bitmap);

  afx_msg void OnPaint() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
  afx_msg int OnCreate(LPCREATESTRUCT cs) override;
  afx_msg void OnSize(UINT nType, int cx, int cy) override;
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) override;

 private:
  CRect ComputeRect(bool pie) const;
  void UpdateLegendExtent();
  void UpdateScrollBar();
  void Project();
  void DrawLegend(Gdiplus::Graphics& g);
  void DrawSliceFaces(Gdiplus::Graphics& g, const PieSlice& s, const Disc& d, float start, float sweep, int pass);
  // Which faces the slice at position k of the paint order draws there.
  int PassOf(const std::vector<int>& order, size_t k) const;
  // The faces of a slice's range that a pass draws, as paths (what painting fills).
  std::vector<std::unique_ptr<Gdiplus::GraphicsPath>> FacePaths(const PieSlice& s, const Disc& d, float start,
                                                               float sweep, int pass, std::vector<int>* kinds) const;

  CScrollBar m_scroll;
  int m_nSlices = 0;
  float m_fStart = 0.0f;
  float m_fDrawingStart = 0.0f;
  float m_fTilt = 0.0f;
  float m_fDepthRatio = 0.5f;
  double m_dTotal = 0.0;
  int m_nSwatchWidth = 50;
  int m_nRowHeight = 20;
  int m_nPieAreaWidth = 200;
  int m_nScrollInset = 20;
  int m_nRowGap = 10;
  CString m_strFontFace = "Verdana";
  int m_nLabelFontStyle = 0;
  int m_nLegendFontSize = -1;
  int m_nContentHeight = 0;
  int m_nFirstRow = 0;
  int m_nVisibleHeight = 1000;
  ARGB m_clrText = 0xFF000000;
  ARGB m_clrLegendFill = 0xFFF5F5DC;
  ARGB m_clrBackground = 0xFFFFFFFF;
  ARGB m_clrLighterBg = 0xFFFFFFFF;
  ARGB m_clrDarkerBg = 0xFFFFFFFF;
  float m_fLighterAmount = 200.0f;
  float m_fDarkerAmount = 10.0f;
  CString m_strTitle;
  CString m_strTitleFace = "Verdana";
  int m_nTitleFontStyle = 0;
  int m_nHorzOffset = 0;
  int m_nFrontSlice = -1;
  int m_nBackSlice = -1;
  ARGB m_clrSelection = 0xFF6BE6FF;
  CString m_strImagePath;
  BOOL m_bExportPending = FALSE;
  BOOL m_bLastExport = FALSE;
  std::map<int, std::unique_ptr<PieSlice>> m_slices;
  ULONG_PTR m_gdiplusToken = 0;

  DECLARE_MESSAGE_MAP()
};
