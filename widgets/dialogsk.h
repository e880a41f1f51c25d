// CDialogSK: base of the dialogs that paint a bitmap as their whole
// background and can be dragged by any point of their client area.
#pragma once

#include "platform/types.h"
#include "ui/afxwin.h"

typedef BOOL(WINAPI* PFN_SETLAYEREDWINDOWATTRIBUTES)(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);

// The layered-window call, looked up by every CDialogSK constructor; NULL
// where the system has none. The home page uses it for its colour key.
extern PFN_SETLAYEREDWINDOWATTRIBUTES g_pfnSetLayeredWindowAttributes;

class CDialogSK : public CDialog {
 public:
  // How the background bitmap fills the client area.
  enum DrawStyle {
    kStyleNormal = 0,   // one copy at (0, 0)
    kStyleTile = 1,
    kStyleCenter = 2,
    kStyleStretch = 3,  // default
    kStyleResize = 4,   // drawn as kStyleNormal
  };

  CDialogSK(UINT nIDTemplate, CWnd* pParent);
  ~CDialogSK() override;

  // Takes ownership of hBitmap (NULL removes the skin). FALSE, and no skin,
  // when the bitmap's size cannot be read.
  BOOL SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const { return m_hBitmap; }
  int GetBitmapWidth() const { return m_dwWidth; }
  int GetBitmapHeight() const { return m_dwHeight; }

  void SetStyle(int style) { m_nStyle = style; }
  int GetStyle() const { return m_nStyle; }
  void EnableEasyMove(BOOL enable = TRUE) { m_bEasyMove = enable; }
  BOOL IsEasyMove() const { return m_bEasyMove; }

  BOOL OnInitDialog() override;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) override;
  afx_msg void OnSize(UINT nType, int cx, int cy) override;

  // Draws the skin onto pDC for a client area of cx by cy pixels by the
  // current style (what OnEraseBkgnd paints after the default erase).
  void DrawSkin(CDC* pDC, int cx, int cy);

 protected:
  BOOL m_bEasyMove = TRUE;
  HBITMAP m_hBitmap = nullptr;
  int m_dwWidth = 0;
  int m_dwHeight = 0;
  int m_nStyle = kStyleStretch;

  DECLARE_MESSAGE_MAP()
};
