/*
 * Holds one bitmap as the dialog's skin and paints it over the default background whenever the
 * client area is erased, in one of five draw styles. The dialog owns that bitmap: it is freed when
 * replaced and on destruction. A resize re-erases the whole client area so stretched or centred
 * skins follow the new size, and a left press anywhere in the client area can be turned into a
 * window drag.
 */
#include "widgets/dialogsk.h"

PFN_SETLAYEREDWINDOWATTRIBUTES g_pfnSetLayeredWindowAttributes = nullptr;

BEGIN_MESSAGE_MAP(CDialogSK, CDialog)
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDialogSK::CDialogSK(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  // The window layer offers the layered-window call itself.
  g_pfnSetLayeredWindowAttributes = &::SetLayeredWindowAttributes;
}

CDialogSK::~CDialogSK() {
  // The bitmap handed to SetBitmap belongs to the dialog, so it is released here.
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

BOOL CDialogSK::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

// Any held bitmap is deleted before the new one is taken, so a NULL argument leaves the dialog
// unskinned and still returns TRUE.
BOOL CDialogSK::SetBitmap(HBITMAP hBitmap) {
  if (m_hBitmap) {
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
  }
  if (hBitmap) {
    m_hBitmap = hBitmap;
    BITMAP bm{};
    // On failure the handle just handed over is deleted as well, so the caller must not use it
    // afterwards.
    if (::GetObject(m_hBitmap, sizeof(bm), &bm) == 0) {
      ::DeleteObject(m_hBitmap);
      m_hBitmap = nullptr;
      return FALSE;
    }
    // These sizes drive the tile steps, the centre offset and the stretch source rectangle in
    // DrawSkin.
    m_dwWidth = bm.bmWidth;
    m_dwHeight = bm.bmHeight;
  }
  if (IsWindow()) Invalidate(TRUE);
  return TRUE;
}

void CDialogSK::OnLButtonDown(UINT nFlags, CPoint point) {
  // Posting a non-client press with HTCAPTION makes the system treat the click as one on the title
  // bar, which starts a window drag.
  if (m_bEasyMove) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(nFlags, point);
}

BOOL CDialogSK::OnEraseBkgnd(CDC* pDC) {
  // The default erase runs first, so parts the skin leaves uncovered, such as the tile style's
  // bottom strip, still get the class background.
  BOOL result = CDialog::OnEraseBkgnd(pDC);
  if (!m_hBitmap) return result;
  CRect rc;
  GetClientRect(&rc);
  DrawSkin(pDC, rc.Width(), rc.Height());
  return result;
}

void CDialogSK::DrawSkin(CDC* pDC, int cx, int cy) {
  if (!pDC || !m_hBitmap) return;
  const int bw = m_dwWidth, bh = m_dwHeight;
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return;
  HGDIOBJ old = dcMem.SelectObject(static_cast<HGDIOBJ>(m_hBitmap));
  switch (m_nStyle) {
    case kStyleNormal:
    case kStyleResize:
      pDC->BitBlt(0, 0, cx, cy, &dcMem, 0, 0, SRCCOPY);
      break;
    case kStyleTile:
      // The bottom four pixels stay uncovered; a bitmap without size would
      // never advance.
      if (bw <= 0 || bh <= 0) break;
      for (int y = 0; y < cy - 4; y += bh) {
        for (int x = 0; x < cx; x += bw) pDC->BitBlt(x, y, bw, bh, &dcMem, 0, 0, SRCCOPY);
      }
      break;
    case kStyleCenter:
      // Example: a 300 by 200 client area and a 100 by 50 bitmap put the copy's corner at (100,
      // 75).
      pDC->BitBlt((cx - bw) / 2, (cy - bh) / 2, cx, cy, &dcMem, 0, 0, SRCCOPY);
      break;
    case kStyleStretch:
      pDC->StretchBlt(0, 0, cx, cy, &dcMem, 0, 0, bw, bh, SRCCOPY);
      break;
    default:
      break;
  }
  if (old) dcMem.SelectObject(old);
  dcMem.DeleteDC();
}

void CDialogSK::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Erasing is requested only when a skin exists.
  if (m_hBitmap) Invalidate(TRUE);
}
