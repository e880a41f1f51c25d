/*
 * Implements the combo box, extended combo box and list box classes on Qt widgets. Most methods
 * find their QComboBox or QListWidget with As<>, run their work through OnGui and wrap edits to
 * the item list in Program(peer_, ...). Each combo item keeps the bytes it was added with under
 * Qt::UserRole + 1, so GetLBText can return them unchanged. Its DWORD_PTR data sits under
 * Qt::UserRole, and the extended box stores image indices under UserRole + 2 and + 3. A missing
 * widget or an out-of-range index mostly yields CB_ERR or LB_ERR before Qt is touched.
 */
#include "ui/controls.h"
#include "ui/controls_internal.h"

// ---------------------------------------------------------------- CComboBox

CComboBox::CComboBox() = default;
BOOL CComboBox::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  // Success depends only on whether CreateStandalone returned a non-null result for a COMBOBOX
  // with empty text.
  return CreateStandalone(this, "COMBOBOX", "", style, rc, parent, id) != nullptr;
}

int CComboBox::AddString(LPCSTR text) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb) return CB_ERR;
    return Program(peer_, [&]() -> int {
      QString q = Q(text);
      int at = cb->count();
      // With CBS_SORT the new item goes after every item that compares less or equal,
      // case-insensitively, so equal texts keep their order. Example: adding "b" to ["A","B","c"]
      // walks past "A" and "B" and stops at index 2.
      if (peer_->style & CBS_SORT) {
        at = 0;
        while (at < cb->count() && QString::compare(cb->itemText(at), q, Qt::CaseInsensitive) <= 0) ++at;
      }
      cb->insertItem(at, q);
      // The raw bytes are kept beside the display text so GetLBText can return them exactly while
      // they still match what is shown.
      cb->setItemData(at, QByteArray(text ? text : ""), Qt::UserRole + 1);
      // Inserting into an empty QComboBox makes the new item current, so a non-editable box is
      // reset to no selection until SetCurSel picks one.
      if (cb->count() == 1 && !cb->isEditable()) cb->setCurrentIndex(-1);
      // The index where the item landed is returned, which under CBS_SORT may differ from the end.
      return at;
    });
  });
}

int CComboBox::InsertString(int index, LPCSTR text) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    // An index equal to the count appends and a negative index appends too (below); only an index
    // past the count is rejected.
    if (!cb || index > cb->count()) return CB_ERR;
    return Program(peer_, [&]() -> int {
      int at = index < 0 ? cb->count() : index;
      // The current index is taken before inserting because the insert can make the new item
      // current.
      int cur = cb->currentIndex();
      cb->insertItem(at, Q(text));
      cb->setItemData(at, QByteArray(text ? text : ""), Qt::UserRole + 1);
      // A non-editable box that had no selection is put back to none after the insert.
      if (cur < 0 && !cb->isEditable()) cb->setCurrentIndex(-1);
      return at;
    });
  });
}

int CComboBox::DeleteString(UINT index) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb || static_cast<int>(index) >= cb->count()) return CB_ERR;
    return Program(peer_, [&]() -> int {
      cb->removeItem(static_cast<int>(index));
      // On success the number of items left is returned, not the removed index.
      return cb->count();
    });
  });
}

void CComboBox::ResetContent() {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this)) Program(peer_, [&] {
        cb->clear();
        // clear() empties the items but not an editable box's typed text, so that text is cleared
        // as well.
        if (cb->isEditable()) cb->setEditText(QString());
      });
  });
}
int CComboBox::GetCount() const {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    return cb ? cb->count() : 0;
  });
}
int CComboBox::GetCurSel() const {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb) return CB_ERR;
    int i = cb->currentIndex();
    // In an editable box the index stays set after the user types other text. When the edit text
    // no longer equals that item's text there is no real selection, so CB_ERR is reported.
    if (cb->isEditable() && i >= 0 && cb->currentText() != cb->itemText(i)) return CB_ERR;
    return i;
  });
}
int CComboBox::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb) return CB_ERR;
    return Program(peer_, [&]() -> int {
      // Any out-of-range index, including -1, clears the selection and the edit text and returns
      // CB_ERR, so SetCurSel(-1) is how a caller deselects.
      if (index < 0 || index >= cb->count()) {
        cb->setCurrentIndex(-1);
        if (cb->isEditable()) cb->setEditText(QString());
        return CB_ERR;
      }
      cb->setCurrentIndex(index);
      return index;
    });
  });
}

// buf must hold GetLBTextLen(index) + 1 bytes because the terminator is copied too. A null buf
// only gets the length back, and a bad index returns CB_ERR.
int CComboBox::GetLBText(int index, LPSTR buf) const {
  CString s;
  int n = GetLBTextLen(index);
  if (n == CB_ERR) return CB_ERR;
  GetLBText(index, s);
  if (buf) std::memcpy(buf, s.GetString(), s.GetLength() + 1);
  return s.GetLength();
}
void CComboBox::GetLBText(int index, CString& out) const {
  out = OnGui([&]() -> std::string {
    auto* cb = As<QComboBox>(this);
    if (!cb || index < 0 || index >= cb->count()) return std::string();
    QVariant raw = cb->itemData(index, Qt::UserRole + 1);
    // The stored bytes are returned only while they still convert to the displayed text; otherwise
    // the display text is converted back with A.
    if (raw.isValid() && Q(raw.toByteArray().toStdString()) == cb->itemText(index)) return raw.toByteArray().toStdString();
    return A(cb->itemText(index));
  });
}
// The index is checked in one OnGui call and the text fetched in another, so the length is the
// byte count GetLBText yields, not Qt's character count.
int CComboBox::GetLBTextLen(int index) const {
  bool ok = OnGui([&] {
    auto* cb = As<QComboBox>(this);
    return cb && index >= 0 && index < cb->count();
  });
  if (!ok) return CB_ERR;
  CString s;
  GetLBText(index, s);
  return s.GetLength();
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb || index < 0 || index >= cb->count()) return CB_ERR;
    // Item data is a qulonglong under Qt::UserRole, apart from the text bytes under UserRole + 1.
    cb->setItemData(index, QVariant::fromValue<qulonglong>(data), Qt::UserRole);
    return 0;
  });
}
DWORD_PTR CComboBox::GetItemData(int index) const {
  return OnGui([&]() -> DWORD_PTR {
    auto* cb = As<QComboBox>(this);
    // A bad index returns CB_ERR converted to DWORD_PTR.
    if (!cb || index < 0 || index >= cb->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return cb->itemData(index, Qt::UserRole).value<qulonglong>();
  });
}

namespace {
// Visits every item once, starting just after start and wrapping around; a negative start scans
// from item 0. Example: with 4 items and start 2 the order is 3, 0, 1, 2. exact needs the whole
// text to match case-insensitively, otherwise a case-insensitive prefix is enough, and an empty
// box returns CB_ERR.
int FindIn(QComboBox* cb, int start, const QString& q, bool exact) {
  int n = cb->count();
  for (int k = 0; k < n; ++k) {
    int i = (start + 1 + k) % n;
    if (start < 0) i = k;
    const QString t = cb->itemText(i);
    if (exact ? QString::compare(t, q, Qt::CaseInsensitive) == 0 : t.startsWith(q, Qt::CaseInsensitive)) return i;
  }
  return CB_ERR;
}
}  // namespace

int CComboBox::FindStringExact(int start, LPCSTR text) const {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    return cb ? FindIn(cb, start, Q(text), true) : CB_ERR;
  });
}
int CComboBox::FindString(int start, LPCSTR text) const {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    return cb ? FindIn(cb, start, Q(text), false) : CB_ERR;
  });
}
// Selects the first prefix match after start; when nothing matches, the selection stays as it was
// and CB_ERR is returned.
int CComboBox::SelectString(int start, LPCSTR text) {
  int i = FindString(start, text);
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
void CComboBox::ShowDropDown(BOOL show) {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this)) {
      if (show) cb->showPopup();
      else cb->hidePopup();
    }
  });
}
BOOL CComboBox::GetDroppedState() const {
  return OnGui([&]() -> BOOL {
    auto* cb = As<QComboBox>(this);
    // The drop-down counts as open when the popup's view widget is visible.
    return cb && cb->view() && cb->view()->isVisible();
  });
}
int CComboBox::SetDroppedWidth(UINT width) {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this)) cb->view()->setMinimumWidth(static_cast<int>(width));
  });
  // The requested width is returned as given, whatever the view does with it.
  return static_cast<int>(width);
}
void CComboBox::LimitText(int max) {
  OnGui([&] {
    // Only an editable box has a line edit; a max of zero or less sets the limit to 32767.
    if (auto* cb = As<QComboBox>(this); cb && cb->lineEdit()) cb->lineEdit()->setMaxLength(max > 0 ? max : 32767);
  });
}

// ---------------------------------------------------------------- CComboBoxEx

int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item) {
  // Text goes through InsertString so it gets the same index rules and byte storage as a plain
  // combo item.
  if (!item) return -1;
  // The text is used only when CBEIF_TEXT is set and pszText is non-null; otherwise an empty item
  // is inserted.
  int at = InsertString(static_cast<int>(item->iItem), (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "");
  if (at < 0) return -1;
  COMBOBOXEXITEM copy = *item;
  copy.iItem = at;
  // The copy targets the index actually used and drops CBEIF_TEXT, so SetItem applies only the
  // remaining fields and does not store the text twice.
  copy.mask &= ~CBEIF_TEXT;
  SetItem(&copy);
  return at;
}

BOOL CComboBoxEx::SetItem(const COMBOBOXEXITEM* item) {
  if (!item) return FALSE;
  return OnGui([&]() -> BOOL {
    auto* cb = As<QComboBox>(this);
    int i = static_cast<int>(item->iItem);
    if (!cb || i < 0 || i >= cb->count()) return FALSE;
    Program(peer_, [&] {
      // Setting text rewrites both the display text and the stored bytes so GetLBText keeps
      // returning what was set.
      if ((item->mask & CBEIF_TEXT) && item->pszText) {
        cb->setItemText(i, Q(item->pszText));
        cb->setItemData(i, QByteArray(item->pszText), Qt::UserRole + 1);
      }
      if (item->mask & CBEIF_IMAGE) {
        // The image index is saved under UserRole + 2 so SetImageList can rebuild icons later; an
        // image ComboImage cannot produce gives an empty icon.
        cb->setItemData(i, item->iImage, Qt::UserRole + 2);
        QImage img = ComboImage(images_, item->iImage);
        cb->setItemIcon(i, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
      }
      // The selected image index is only stored for GetItem; no icon is built from it.
      if (item->mask & CBEIF_SELECTEDIMAGE) cb->setItemData(i, item->iSelectedImage, Qt::UserRole + 3);
      if (item->mask & CBEIF_LPARAM) cb->setItemData(i, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(item->lParam)), Qt::UserRole);
    });
    return TRUE;
  });
}

// The index is checked with GetCount first, so a bad index returns FALSE before any field is
// written.
BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) const {
  if (!item) return FALSE;
  int i = static_cast<int>(item->iItem);
  if (i < 0 || i >= GetCount()) return FALSE;
  if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    CString s;
    GetLBText(i, s);
    // Text is truncated to cchTextMax - 1 bytes and always terminated: "Hello" with cchTextMax 4
    // gives "Hel". Image fields that were never set read back as 0.
    int n = std::min(s.GetLength(), item->cchTextMax - 1);
    std::memcpy(item->pszText, s.GetString(), n);
    item->pszText[n] = '\0';
  }
  OnGui([&] {
    auto* cb = As<QComboBox>(this);
    if (item->mask & CBEIF_IMAGE) {
      QVariant v = cb->itemData(i, Qt::UserRole + 2);
      item->iImage = v.isValid() ? v.toInt() : 0;
    }
    if (item->mask & CBEIF_SELECTEDIMAGE) {
      QVariant v = cb->itemData(i, Qt::UserRole + 3);
      item->iSelectedImage = v.isValid() ? v.toInt() : 0;
    }
    if (item->mask & CBEIF_LPARAM) item->lParam = static_cast<LPARAM>(cb->itemData(i, Qt::UserRole).value<qulonglong>());
  });
  return TRUE;
}

int CComboBoxEx::DeleteItem(int index) { return DeleteString(static_cast<UINT>(index)); }

// Swaps in the new list and returns the previous one. Each item with a stored image index gets its
// icon rebuilt; with a null list the icon size is left unchanged.
CImageList* CComboBoxEx::SetImageList(CImageList* list) {
  CImageList* prev = images_;
  images_ = list;
  OnGui([&] {
    auto* cb = As<QComboBox>(this);
    if (!cb) return;
    if (list) cb->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
    for (int i = 0; i < cb->count(); ++i) {
      QVariant v = cb->itemData(i, Qt::UserRole + 2);
      if (!v.isValid()) continue;
      QImage img = ComboImage(list, v.toInt());
      cb->setItemIcon(i, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
  });
  return prev;
}

// ---------------------------------------------------------------- CListBox

CListBox::CListBox() = default;
// Appending goes through InsertString with -1, the only path that sorts.
int CListBox::AddString(LPCSTR text) { return InsertString(-1, text); }
int CListBox::InsertString(int index, LPCSTR text) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l) return LB_ERR;
    // An explicit index is clamped to the count, so index 10 in a 3-item list inserts at 3.
    int at = index < 0 ? l->count() : std::min(index, l->count());
    // Only appends honour LBS_SORT; an explicit index inserts at that place even in a sorted list,
    // and sorted items go after equal texts.
    if (index < 0 && (peer_->style & LBS_SORT)) {
      at = 0;
      while (at < l->count() && QString::compare(l->item(at)->text(), Q(text), Qt::CaseInsensitive) <= 0) ++at;
    }
    Program(peer_, [&] { l->insertItem(at, Q(text)); });
    return at;
  });
}
int CListBox::DeleteString(UINT index) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l || static_cast<int>(index) >= l->count()) return LB_ERR;
    // takeItem gives the item to the caller, so it is deleted here. The count left is returned.
    Program(peer_, [&] { delete l->takeItem(static_cast<int>(index)); });
    return l->count();
  });
}
void CListBox::ResetContent() {
  OnGui([&] {
    if (auto* l = As<QListWidget>(this)) Program(peer_, [&] { l->clear(); });
  });
}
int CListBox::GetCount() const {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    return l ? l->count() : 0;
  });
}
int CListBox::GetCurSel() const {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    // currentRow is -1 when no row is current.
    return l ? l->currentRow() : LB_ERR;
  });
}
int CListBox::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l) return LB_ERR;
    // An index at or past the count clears the current row, and any index outside the list returns
    // LB_ERR.
    Program(peer_, [&] { l->setCurrentRow(index < l->count() ? index : -1); });
    return index >= 0 && index < l->count() ? index : LB_ERR;
  });
}
// The index is checked first so a bad index returns LB_ERR. buf must hold GetTextLen(index) + 1
// bytes, and a null buf only gets the length.
int CListBox::GetText(int index, LPSTR buf) const {
  CString s;
  if (index < 0 || index >= GetCount()) return LB_ERR;
  GetText(index, s);
  if (buf) std::memcpy(buf, s.GetString(), s.GetLength() + 1);
  return s.GetLength();
}
void CListBox::GetText(int index, CString& out) const {
  out = OnGui([&]() -> std::string {
    auto* l = As<QListWidget>(this);
    // List items keep no raw bytes, so the text is always converted back from Qt's string by A.
    return l && index >= 0 && index < l->count() ? A(l->item(index)->text()) : std::string();
  });
}
int CListBox::GetTextLen(int index) const {
  CString s;
  if (index < 0 || index >= GetCount()) return LB_ERR;
  GetText(index, s);
  return s.GetLength();
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
  });
}
DWORD_PTR CListBox::GetItemData(int index) const {
  return OnGui([&]() -> DWORD_PTR {
    auto* l = As<QListWidget>(this);
    if (!l || index < 0 || index >= l->count()) return static_cast<DWORD_PTR>(LB_ERR);
    return l->item(index)->data(Qt::UserRole).value<qulonglong>();
  });
}
int CListBox::FindStringExact(int start, LPCSTR text) const {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l) return LB_ERR;
    int n = l->count();
    for (int k = 0; k < n; ++k) {
      // Same wrap-around order as the combo search (after start, or from 0 when start is
      // negative); only whole-text case-insensitive matches count.
      int i = start < 0 ? k : (start + 1 + k) % n;
      if (QString::compare(l->item(i)->text(), Q(text), Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
  });
}
