/*
 * Implements CButton, CBitmapButton and CStatic on top of Qt widgets. Each call runs on the GUI
 * thread through OnGui and finds the widget with As<>. When the peer is not that widget type, the
 * call does nothing or returns a neutral value. Button and static styles are kept in peer_->style.
 * Bitmap handles are remembered in bitmap_ apart from the widget.
 */
#include "ui/controls.h"
#include "ui/controls_internal.h"

// ---------------------------------------------------------------- CButton

CButton::CButton() = default;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "BUTTON", caption, style, rc, parent, id) != nullptr;
}

int CButton::GetCheck() const {
  return OnGui([&]() -> int {
    auto* b = As<QAbstractButton>(this);
    if (!b || !b->isCheckable()) return BST_UNCHECKED;
    // Only a check box whose state is partial reports BST_INDETERMINATE; every other checkable
    // button is checked or unchecked.
    if (auto* cb = qobject_cast<QCheckBox*>(b); cb && cb->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  });
}

void CButton::SetCheck(int check) {
  OnGui([&] {
    auto* b = As<QAbstractButton>(this);
    if (!b || !b->isCheckable()) return;
    // The change runs inside Program, keeping to the rule that program calls fire no
    // notifications.
    Program(peer_, [&] {
      if (auto* cb = qobject_cast<QCheckBox*>(b); cb && check == BST_INDETERMINATE) {
        cb->setTristate(true);
        cb->setCheckState(Qt::PartiallyChecked);
        return;
      }
      QButtonGroup* g = b->group();
      bool excl = g && g->exclusive();
      // An exclusive Qt button group will not let its checked member be unchecked, so exclusivity
      // is lifted around setChecked(false) and restored; without this SetCheck(0) on a radio
      // button would do nothing.
      if (excl && !check) g->setExclusive(false);
      b->setChecked(check != 0);
      if (excl && !check) g->setExclusive(true);
    });
  });
}

UINT CButton::GetState() const {
  return OnGui([&]() -> UINT {
    auto* b = As<QAbstractButton>(this);
    if (!b) return 0;
    // The low bit reports the check; being pressed down and having focus each OR in their own bit.
    UINT s = b->isCheckable() && b->isChecked() ? BST_CHECKED : 0;
    if (b->isDown()) s |= 0x0004;
    if (b->hasFocus()) s |= 0x0008;
    return s;
  });
}
void CButton::SetState(BOOL highlight) {
  OnGui([&] {
    if (auto* b = As<QAbstractButton>(this)) b->setDown(highlight);
  });
}
// The low 16 bits of peer_->style hold the button style and the high bits are kept, e.g.
// 0x50010000 with SetButtonStyle(0x0B) becomes 0x5001000B; the redraw flag is ignored and the
// widget is always updated.
UINT CButton::GetButtonStyle() const { return peer_ ? (peer_->style & 0xFFFF) : 0; }
void CButton::SetButtonStyle(UINT style, BOOL) {
  if (!peer_) return;
  OnGui([&] {
    peer_->style = (peer_->style & ~0xFFFFu) | (style & 0xFFFF);
    peer_->widget->update();
  });
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  // bitmap_ is stored even when there is no button widget, so GetBitmap still returns it; a null
  // bitmap clears the icon.
  HBITMAP prev = bitmap_;
  bitmap_ = bitmap;
  OnGui([&] {
    auto* b = As<QAbstractButton>(this);
    QImage* img = bitmap ? ImageOf(bitmap) : nullptr;
    if (b) {
      b->setIcon(img ? QIcon(QPixmap::fromImage(*img)) : QIcon());
      if (img) b->setIconSize(img->size());
    }
  });
  return prev;
}
HBITMAP CButton::GetBitmap() const { return bitmap_; }
HICON CButton::SetIcon(HICON icon) {
  OnGui([&] {
    if (auto* b = As<QAbstractButton>(this)) b->setIcon(icon ? QIcon(PixmapOf(icon)) : QIcon());
  });
  // The previous icon is not tracked, so this always returns nullptr.
  return nullptr;
}

void CBitmapButton::PreSubclassWindow() {
  if (peer_) {
    OnGui([&] {
      // Only the type bits are replaced with BS_OWNERDRAW; the other style bits stay.
      peer_->style = (peer_->style & ~BS_TYPEMASK) | BS_OWNERDRAW;
      peer_->widget->update();
    });
  }
}

// ---------------------------------------------------------------- CStatic

CStatic::CStatic() = default;
BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "STATIC", text, style, rc, parent, id) != nullptr;
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  HBITMAP prev = bitmap_;
  bitmap_ = bitmap;
  OnGui([&] {
    auto* l = As<QLabel>(this);
    if (!l) return;
    QImage* img = bitmap ? ImageOf(bitmap) : nullptr;
    if (img) {
      l->setPixmap(QPixmap::fromImage(*img));
      // Unless SS_CENTERIMAGE or SS_REALSIZEIMAGE is set, the label is resized to the bitmap's
      // size.
      if (!(peer_->style & SS_CENTERIMAGE) && !(peer_->style & SS_REALSIZEIMAGE)) l->resize(img->size());
    } else {
      l->setPixmap(QPixmap());
    }
  });
  return prev;
}
HBITMAP CStatic::GetBitmap() const { return bitmap_; }
HICON CStatic::SetIcon(HICON icon) {
  OnGui([&] {
    if (auto* l = As<QLabel>(this)) l->setPixmap(icon ? PixmapOf(icon) : QPixmap());
  });
  return nullptr;
}
