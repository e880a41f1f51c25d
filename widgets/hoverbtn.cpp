/*
 * Draws an owner-drawn button from a strip of three equal frames, choosing the pressed frame, the
 * hover frame or the normal one. Hover is learned through mouse tracking: the first mouse move
 * asks the system for hover and leave notices, the hover notice sets the flag and repaints, and
 * the leave notice clears both flags and repaints. The tooltip control is created on first need
 * and is fed every message through PreTranslateMessage.
 */
#include "widgets/hoverbtn.h"

#include "ui/resload.h"

IMPLEMENT_DYNAMIC(CHoverBtn, CBitmapButton)

BEGIN_MESSAGE_MAP(CHoverBtn, CBitmapButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEHOVER()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CHoverBtn::CHoverBtn() = default;

CHoverBtn::~CHoverBtn() {
  // The tooltip was allocated by EnsureToolTip and belongs to the button, so its window is
  // destroyed before the object is deleted.
  if (m_pToolTip) {
    m_pToolTip->DestroyWindow();
    delete m_pToolTip;
    m_pToolTip = nullptr;
  }
  m_bmpStrip.DeleteObject();
}

BOOL CHoverBtn::LoadBitmaps(UINT nIDBitmap) {
  m_bmpStrip.DeleteObject();
  HANDLE image = ::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(nIDBitmap), IMAGE_BITMAP, 0, 0,
                              LR_LOADMAP3DCOLORS);
  BITMAP bm{};
  // A strip that did not load keeps the button as it is: resizing it to
  // nothing would hide it.
  if (!image || !m_bmpStrip.Attach(static_cast<HGDIOBJ>(image)) || m_bmpStrip.GetBitmap(&bm) == 0) {
    // If Attach failed the handle is not owned by m_bmpStrip and must be deleted directly; if it
    // did attach, the DeleteObject below frees it.
    if (image && !m_bmpStrip.GetSafeHandle()) ::DeleteObject(static_cast<HGDIOBJ>(image));
    m_bmpStrip.DeleteObject();
    m_nFrameWidth = m_nFrameHeight = 0;
    return TRUE;
  }
  // Example: a 150 by 40 strip gives 50 by 40 frames starting at x 0, 50 and 100; integer division
  // drops leftover columns.
  m_nFrameWidth = bm.bmWidth / 3;
  m_nFrameHeight = bm.bmHeight;
  // The resize is skipped while the button has no window.
  if (GetSafeHwnd()) SetWindowPos(nullptr, 0, 0, m_nFrameWidth, m_nFrameHeight, SWP_NOMOVE | SWP_NOOWNERZORDER);
  return TRUE;
}

void CHoverBtn::EnsureToolTip() {
  if (m_pToolTip) return;
  m_pToolTip = new CToolTipCtrl;
  // It stays inactive, so no hint shows until SetToolTipText supplies text.
  m_pToolTip->Create(this);
  m_pToolTip->Activate(FALSE);
}

void CHoverBtn::SetToolTipText(CString& text) { SetToolTipText(&text); }

void CHoverBtn::SetToolTipText(CString* text) {
  if (!text) return;
  EnsureToolTip();
  // The tool with id 1 is registered only once, covering the client rectangle as it is then; later
  // calls only replace its text.
  if (m_pToolTip->GetToolCount() == 0) {
    CRect rc;
    GetClientRect(&rc);
    m_pToolTip->AddTool(this, *text, &rc, 1);
  }
  m_pToolTip->UpdateTipText(*text, this, 1);
  m_pToolTip->Activate(TRUE);
}

BOOL CHoverBtn::PreTranslateMessage(MSG* pMsg) {
  EnsureToolTip();
  // The tooltip control sees mouse messages only when they are relayed, so every message passes
  // through it first.
  m_pToolTip->RelayEvent(pMsg);
  return CBitmapButton::PreTranslateMessage(pMsg);
}

int CHoverBtn::FrameSourceX(UINT itemState) const {
  // Example with 50-pixel frames: pressed gives 50, hovered gives 100, anything else gives 0.
  if (itemState & ODS_SELECTED) return m_nFrameWidth;
  if (m_bHover) return 2 * m_nFrameWidth;
  return 0;
}

void CHoverBtn::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!lpDrawItemStruct) return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC) return;
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return;
  CBitmap* old = dcMem.SelectObject(&m_bmpStrip);
  pDC->BitBlt(0, 0, m_nFrameWidth, m_nFrameHeight, &dcMem, FrameSourceX(lpDrawItemStruct->itemState), 0,
              SRCCOPY);
  if (old) dcMem.SelectObject(old);
  dcMem.DeleteDC();
}

void CHoverBtn::OnMouseMove(UINT nFlags, CPoint point) {
  // The result is kept so tracking is requested once per stay over the button; OnMouseLeave clears
  // it so the next move asks again.
  if (!m_bTracking) m_bTracking = TrackMouseEvent(TME_HOVER | TME_LEAVE, 1);
  CBitmapButton::OnMouseMove(nFlags, point);
}

void CHoverBtn::OnMouseHover(UINT nFlags, CPoint point) {
  m_bHover = TRUE;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CHoverBtn::OnMouseLeave() {
  m_bTracking = FALSE;
  m_bHover = FALSE;
  if (GetSafeHwnd()) Invalidate(TRUE);
}
