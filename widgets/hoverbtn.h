// CHoverBtn: owner-drawn push button over a three-frame bitmap strip
// (normal, pressed, hovered side by side) with an optional tooltip.
#pragma once

#include "platform/types.h"
#include "ui/afxwin.h"

class CHoverBtn : public CBitmapButton {
  DECLARE_DYNAMIC(CHoverBtn)

 public:
  CHoverBtn();
  ~CHoverBtn() override;

  // Loads the strip from the program's resources and sizes the button to
  // one frame (strip width / 3 by strip height). Always TRUE.
  BOOL LoadBitmaps(UINT nIDBitmap);
  // Sets the hint shown over the button; the tool is added on first use.
  void SetToolTipText(CString& text);
  void SetToolTipText(CString* text);

  // Source x of the frame drawn for an item state: pressed wins over hover.
  int FrameSourceX(UINT itemState) const;

  BOOL IsHovering() const { return m_bHover; }
  BOOL IsTracking() const { return m_bTracking; }
  int GetFrameWidth() const { return m_nFrameWidth; }
  int GetFrameHeight() const { return m_nFrameHeight; }
  CToolTipCtrl* GetToolTip() { return m_pToolTip; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  afx_msg void OnMouseMove(UINT nFlags, CPoint point) override;
  afx_msg void OnMouseHover(UINT nFlags, CPoint point) override;
  afx_msg void OnMouseLeave() override;

 protected:
  BOOL m_bHover = FALSE;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  CBitmap m_bmpStrip;
  BOOL m_bTracking = FALSE;
  CToolTipCtrl* m_pToolTip = nullptr;  // created on first use

  void EnsureToolTip();

  DECLARE_MESSAGE_MAP()
};
