/*
 * Puts a Windows-style list control on a QTableView: CListCtrl keeps columns and rows in a
 * ListStore under a recursive mutex, and the view reads the same store. Mutators on any thread
 * change the store, set its rowsChanged, colsChanged, stateChanged and appendOnly flags and call
 * Touch; the store's post hook, installed by CreateListWidget, queues the view's Flush onto the
 * GUI thread, which turns the flags into a model reset or append and reapplies column widths and
 * selection. ListModel shows only the row and column counts of the last flush and reads cells from
 * the store on demand. User actions (selection, check boxes, clicks, header presses) update the
 * store and are sent to the parent as notifications after the lock is released, and each paint
 * pass asks the parent for colours through custom draw.
 */
#include "ui/listctrl.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <map>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/strings.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/liststore.h"
#include "ui/qtbridge.h"
#include "ui/resload.h"

using namespace corvane::ui;

namespace corvane::ui {

namespace {
const int kUserStateRole = Qt::UserRole + 10;

// Table model over the store; its counts are those of the last Flush, so the store may hold more
// or fewer rows than the view knows of.
class ListModel : public QAbstractTableModel {
 public:
  explicit ListModel(std::shared_ptr<ListStore> s, QObject* parent) : QAbstractTableModel(parent), store(std::move(s)) {}
  std::shared_ptr<ListStore> store;
  // Rows and columns as last told to the view; only Reset and Append change them, always between
  // begin and end calls.
  int shownRows = 0;
  int shownCols = 0;
  // Set by CreateListWidget; check-box notifications are sent only when it is set.
  WindowPeer* peer = nullptr;

  void Reset(int rows, int cols) {
    beginResetModel();
    shownRows = rows;
    shownCols = cols;
    endResetModel();
  }
  void Append(int rows) {
    // Announces rows shownRows to rows-1; with 10 shown and 13 stored it inserts rows 10 to 12.
    // Callers pass a larger count.
    beginInsertRows(QModelIndex(), shownRows, rows - 1);
    shownRows = rows;
    endInsertRows();
  }

  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : shownRows; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : shownCols; }

  QVariant data(const QModelIndex& idx, int role) const override {
    // Reads the store under its lock; a row the view still shows may have been deleted already,
    // and Valid then gives no data.
    std::lock_guard<std::recursive_mutex> lock(store->mutex);
    int r = idx.row(), c = idx.column();
    if (!store->Valid(r)) return QVariant();
    const ListStore::Row& row = store->rows[r];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole: {
        // Tooltips repeat the cell text, but only with label or info tips on.
        if (role == Qt::ToolTipRole && !(store->exStyle & (LVS_EX_LABELTIP | LVS_EX_INFOTIP))) return QVariant();
        std::string_view v = row.Cell(c);
        // Cell text is ANSI and converted for display; a missing cell reads as empty.
        return FromAnsi(v.data(), static_cast<int>(v.size()));
      }
      case Qt::CheckStateRole:
        // The check box lives in the first column only, and only with check-box style.
        if (c == 0 && (store->exStyle & LVS_EX_CHECKBOXES)) return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
      case Qt::DecorationRole: {
        int img = -1;
        // Column 0 uses the row's image; later columns use sub-item images only with that extended
        // style.
        if (c == 0) img = row.image;
        else if ((store->exStyle & LVS_EX_SUBITEMIMAGES) && c < static_cast<int>(row.subImages.size())) img = row.subImages[c];
        // Images come only from the small image list; -1 or an index past its end shows none.
        if (img < 0 || !store->small) return QVariant();
        QImage i = ImageListImage(store->small, img);
        return i.isNull() ? QVariant() : QVariant(i);
      }
      case Qt::TextAlignmentRole: {
        if (c >= static_cast<int>(store->cols.size())) return QVariant();
        // The low two bits of the column format pick the horizontal alignment, and text is always
        // centred vertically.
        int f = store->cols[c].fmt & 3;
        return int((f == LVCFMT_RIGHT ? Qt::AlignRight : f == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
      }
      default:
        return QVariant();
    }
  }

  // Only horizontal headers have data; headings are left-aligned whatever the column's format.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal) return QVariant();
    std::lock_guard<std::recursive_mutex> lock(store->mutex);
    if (section < 0 || section >= static_cast<int>(store->cols.size())) return QVariant();
    if (role == Qt::DisplayRole) return Q(store->cols[section].text);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    // Cells can be selected but never edited; only column 0 can be checked.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (idx.column() == 0 && (store->exStyle & LVS_EX_CHECKBOXES)) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  // Only the user changes data through the view: a check box click.
  bool setData(const QModelIndex& idx, const QVariant& v, int role) override {
    if (role != Qt::CheckStateRole || idx.column() != 0) return false;
    bool now = v.toInt() == Qt::Checked;
    LPARAM param = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      // A row deleted since the last flush cannot be checked.
      if (!store->Valid(idx.row())) return false;
      ListStore::Row& row = store->rows[idx.row()];
      // Setting the state the row already has succeeds without a notification.
      if (row.checked == now) return true;
      row.checked = now;
      // Item data is read under the lock; the notification is sent after the lock is released.
      param = static_cast<LPARAM>(row.data);
    }
    emit dataChanged(idx, idx);
    NMLISTVIEW nm{};
    nm.hdr.idFrom = peer ? peer->id : 0;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = idx.row();
    nm.uChanged = LVIF_STATE;
    // State image index 1 means unchecked and 2 checked, as GetItem reports them.
    nm.uOldState = INDEXTOSTATEIMAGEMASK(now ? 1 : 2);
    nm.uNewState = INDEXTOSTATEIMAGEMASK(now ? 2 : 1);
    nm.lParam = param;
    // The parent learns of the change as LVN_ITEMCHANGED with the row's item data.
    if (peer) NotifyParent(peer, &nm.hdr);
    return true;
  }
};

// The sort arrows, loaded once.
const QImage& ArrowImage(bool up) {
  // Each arrow is loaded once on first use: the resource bitmap is copied into a QImage and its
  // handle deleted, so only the image stays; a failed load leaves a null image and no arrow.
  static const QImage down = [] {
    HBITMAP b = LoadBitmapById(145);
    QImage img = b && ImageOf(b) ? *ImageOf(b) : QImage();
    if (b) DeleteObject(b);
    return img;
  }();
  static const QImage upImg = [] {
    HBITMAP b = LoadBitmapById(146);
    QImage img = b && ImageOf(b) ? *ImageOf(b) : QImage();
    if (b) DeleteObject(b);
    return img;
  }();
  return up ? upImg : down;
}

// Draws the header items' bitmaps: the item's own (HDF_BITMAP) or a sort
// arrow (HDF_SORTUP / HDF_SORTDOWN), beside the text.
class ListHeader : public QHeaderView {
 public:
  ListHeader(QWidget* parent, std::shared_ptr<ListStore> s) : QHeaderView(Qt::Horizontal, parent), store(std::move(s)) {}
  std::shared_ptr<ListStore> store;

 protected:
  // The native section is painted first, then the image over it; column format and bitmap are read
  // under the lock.
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    QHeaderView::paintSection(p, rect, logical);
    int fmt = 0;
    HBITMAP hbm = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      if (logical < 0 || logical >= static_cast<int>(store->cols.size())) return;
      fmt = store->cols[logical].fmt;
      hbm = store->cols[logical].hbm;
    }
    QImage img;
    bool right = (fmt & HDF_BITMAP_ON_RIGHT) != 0;
    // A column's own bitmap wins over a sort arrow; arrows always sit at the right.
    if ((fmt & HDF_BITMAP) && hbm && ImageOf(hbm)) {
      img = *ImageOf(hbm);
    } else if (fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      img = ArrowImage((fmt & HDF_SORTUP) != 0);
      right = true;
    }
    if (img.isNull()) return;
    const int margin = 6;
    // With rect left 100 and width 80, right is 179, and a 9-pixel image goes to x 165; too narrow
    // a column skips the image.
    int x = right ? rect.right() - margin - img.width() + 1 : rect.left() + margin;
    if (x < rect.left()) return;
    p->save();
    // The clip keeps the image inside its section.
    p->setClipRect(rect);
    p->drawImage(QPoint(x, rect.top() + (rect.height() - img.height()) / 2), img);
    p->restore();
  }
};

class ListView;

// Check box, icon and text of a cell closer together, as the native list
// lays them out: the style's gaps would leave a 65-pixel first column room
// for two digits only.
class ListItemStyle : public QProxyStyle {
 public:
  // Changes only cells with a check box: the icon moves 4 px left and the text starts 4 px
  // earlier, so its room widens by 4.
  QRect subElementRect(SubElement e, const QStyleOption* opt, const QWidget* w) const override {
    QRect r = QProxyStyle::subElementRect(e, opt, w);
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(opt);
    if (!item || !(item->features & QStyleOptionViewItem::HasCheckIndicator)) return r;
    if (e == SE_ItemViewItemDecoration && !r.isEmpty()) r.translate(-kCloser, 0);
    if (e == SE_ItemViewItemText && (item->features & QStyleOptionViewItem::HasDecoration)) r.setLeft(r.left() - kCloser);
    return r;
  }
  // One style for all lists, owned by the application; the QPointer makes a new one if it has been
  // deleted.
  static QStyle* Shared() {
    static QPointer<ListItemStyle> style;
    if (!style) {
      style = new ListItemStyle;
      style->setParent(qApp);
    }
    return style;
  }

 private:
  static constexpr int kCloser = 4;
};

// Paints cells with the colours the parent gives in NM_CUSTOMDRAW.
class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ListView* v);
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override;

 private:
  void KeepNearlyFittingText(QStyleOptionViewItem& o, const QModelIndex& idx) const;
  ListView* view;
};

class ListView : public QTableView {
 public:
  // The view shares the list's store with its header and model, so all three read the same columns
  // and rows.
  ListView(QWidget* parent, std::shared_ptr<ListStore> s) : QTableView(parent), store(s) {
    setHorizontalHeader(new ListHeader(this, s));
    setStyle(ListItemStyle::Shared());
    setItemDelegate(new ListDelegate(this));
    model = new ListModel(s, this);
    setModel(model);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header's viewport is filtered so a press on a divider can be offered to the parent
    // first.
    horizontalHeader()->viewport()->installEventFilter(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A drag by the user is stored in the program's units: at a scale of 1.25, a 100-pixel section
    // is stored as 80; resizes made by ApplyColumns are skipped.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
      if (programResize) return;
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      if (i < static_cast<int>(store->cols.size()))
        store->cols[i].width = static_cast<int>(std::lround(w / WidthScale()));
    });
    // A header click becomes LVN_COLUMNCLICK with no item and the clicked column.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int i) {
      NMLISTVIEW nm{};
      nm.hdr.idFrom = peer->id;
      nm.hdr.code = LVN_COLUMNCLICK;
      nm.iItem = -1;
      nm.iSubItem = i;
      NotifyParent(peer, &nm.hdr);
    });
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection& sel, const QItemSelection& desel) { UserSelection(sel, desel); });
    // The focused flag follows the view's current row, and that row becomes the selection mark;
    // changes made by the program itself are skipped.
    QObject::connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
      if (programSelect) return;
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      for (auto& r : store->rows) r.state &= ~LVIS_FOCUSED;
      if (store->Valid(cur.row())) {
        store->rows[cur.row()].state |= LVIS_FOCUSED;
        store->selectionMark = cur.row();
      }
    });
  }

  // Shared with the CListCtrl and the model; each access locks its mutex.
  std::shared_ptr<ListStore> store;
  ListModel* model;
  // Set by CreateListWidget right after construction.
  WindowPeer* peer = nullptr;
  // Custom draw of the current paint pass.
  struct RowDraw {
    LRESULT result;
    COLORREF text, bk;
  };
  // The parent's answer to CDDS_PREPAINT in the current pass; item notifications are sent only
  // when it asks for them.
  LRESULT prepaint = CDRF_DODEFAULT;
  // Each row's answer to CDDS_ITEMPREPAINT in this pass, so the parent is asked once per row
  // rather than once per cell.
  std::map<int, RowDraw> rowDraws;
  // Drawing through the notification's hdc lands on this image, not the view.
  QImage scratch{1, 1, QImage::Format_RGB32};  // hdc of the notifications

  // Fills in the header and rectangle, lends the parent a DC over the scratch image and returns
  // its answer.
  LRESULT SendCustomDraw(NMLVCUSTOMDRAW* cd, DWORD stage, const QRect& rc) {
    cd->nmcd.hdr.idFrom = peer->id;
    cd->nmcd.hdr.code = NM_CUSTOMDRAW;
    cd->nmcd.dwDrawStage = stage;
    cd->nmcd.rc = FromQRect(rc);
    QPainter sp(&scratch);
    CPainterDC dc(&sp);
    cd->nmcd.hdc = dc.GetSafeHdc();
    LRESULT r = NotifyParent(peer, &cd->nmcd.hdr);
    // The DC ends with this call, so the handle is cleared before the structure can be used again.
    cd->nmcd.hdc = nullptr;
    return r;
  }

  // Colours of a cell in this pass; false when the parent draws nothing
  // special (or skip is set when it draws the cell itself).
  bool CellColours(const QModelIndex& idx, const QStyleOptionViewItem& opt, COLORREF* text, COLORREF* bk, bool* skip) {
    *skip = false;
    // No parent, a window going away, or a prepaint that asked for no item notifications: the cell
    // paints with default colours.
    if (!peer || peer->dying || !(prepaint & CDRF_NOTIFYITEMDRAW)) return false;
    int row = idx.row();
    COLORREF defText, defBk;
    LPARAM param = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      // A row deleted since the last flush is painted without asking the parent.
      if (!store->Valid(row)) return false;
      defText = store->textColour;
      defBk = store->textBk;
      param = static_cast<LPARAM>(store->rows[row].data);
    }
    // Selection and focus are passed as custom-draw item states.
    UINT state = (opt.state & QStyle::State_Selected) ? CDIS_SELECTED : 0;
    if (opt.state & QStyle::State_HasFocus) state |= CDIS_FOCUS;
    auto it = rowDraws.find(row);
    // The first cell of a row in a pass sends the item notification, with the rectangle from the
    // first to the last shown column and the store's colours for the parent to change.
    if (it == rowDraws.end()) {
      NMLVCUSTOMDRAW cd{};
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      cd.nmcd.uItemState = state;
      cd.nmcd.lItemlParam = param;
      cd.clrText = defText;
      cd.clrTextBk = defBk;
      QRect rr = visualRect(model->index(row, 0)).united(visualRect(model->index(row, model->shownCols - 1)));
      LRESULT r = SendCustomDraw(&cd, CDDS_ITEMPREPAINT, rr);
      it = rowDraws.emplace(row, RowDraw{r, cd.clrText, cd.clrTextBk}).first;
    }
    *text = it->second.text;
    *bk = it->second.bk;
    // The parent drew the whole row itself, so no cell of it is painted.
    if (it->second.result & CDRF_SKIPDEFAULT) {
      *skip = true;
      return true;
    }
    // Per-cell notifications start from the row's colours; what the parent changes applies to that
    // cell only and is not cached.
    if (it->second.result & CDRF_NOTIFYSUBITEMDRAW) {
      NMLVCUSTOMDRAW cd{};
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      cd.nmcd.uItemState = state;
      cd.nmcd.lItemlParam = param;
      cd.iSubItem = idx.column();
      cd.clrText = *text;
      cd.clrTextBk = *bk;
      LRESULT r = SendCustomDraw(&cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, opt.rect);
      if (r & CDRF_SKIPDEFAULT) *skip = true;
      *text = cd.clrText;
      *bk = cd.clrTextBk;
    }
    return true;
  }

  // The cache is cleared before and after each pass, so colours never carry over between paints.
  void paintEvent(QPaintEvent* e) override {
    rowDraws.clear();
    prepaint = CDRF_DODEFAULT;
    if (peer && !peer->dying) {
      NMLVCUSTOMDRAW cd{};
      cd.clrText = CLR_DEFAULT;
      cd.clrTextBk = CLR_DEFAULT;
      prepaint = SendCustomDraw(&cd, CDDS_PREPAINT, viewport()->rect());
    }
    // Cells paint here, through the delegate, with prepaint and the row cache in place.
    QTableView::paintEvent(e);
    if ((prepaint & CDRF_NOTIFYPOSTPAINT) && peer && !peer->dying) {
      NMLVCUSTOMDRAW cd{};
      SendCustomDraw(&cd, CDDS_POSTPAINT, viewport()->rect());
    }
    rowDraws.clear();
  }

  bool programResize = false;
  bool programSelect = false;
  bool afterDouble = false;

  // Taking the focus moves the toolkit's current row to the first row; a
  // Windows list keeps its selection mark until a row is chosen.
  void focusInEvent(QFocusEvent* e) override {
    // Saving and restoring programSelect keeps this correct when called inside another
    // programmatic change.
    bool was = programSelect;
    bool had = currentIndex().isValid();
    programSelect = true;
    // Qt's focus handling may move the current row; with programSelect set, that move does not
    // reach the store.
    QTableView::focusInEvent(e);
    // Nor does the view keep a current row the list does not know of.
    if (!had && currentIndex().isValid()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    programSelect = was;
  }

  // Styles are read under the lock and applied after it is released.
  void ApplyStyles() {
    DWORD ex, st;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      ex = store->exStyle;
      st = store->style;
    }
    setShowGrid(ex & LVS_EX_GRIDLINES);
    // Single selection comes from the list style; otherwise extended selection.
    setSelectionMode((st & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setVisible(!(st & LVS_NOCOLUMNHEADER));
    // Makes the view query cells again, so changed check-box or image styles show.
    model->layoutChanged();
  }

  // Column widths are the program's, set for the original's narrower font:
  // shown scaled to the font the list draws with, so texts keep their room.
  double WidthScale() const { return corvane::ui::TextWidthScale(font()); }

  void changeEvent(QEvent* e) override {
    QTableView::changeEvent(e);
    // A new font means a new width scale, so every column is resized again.
    if (e->type() == QEvent::FontChange) ApplyColumns();
  }

  // Widths are copied under the lock and applied without it; a stored width of 80 at scale 1.25
  // becomes 100 px.
  void ApplyColumns() {
    const double scale = WidthScale();
    // Keeps the sectionResized handler from writing the scaled widths back into the store.
    programResize = true;
    std::vector<ListStore::Column> cols;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      cols = store->cols;
    }
    // Columns the header does not have yet are skipped; the next reset covers them.
    for (int i = 0; i < static_cast<int>(cols.size()) && i < horizontalHeader()->count(); ++i) {
      int w = cols[i].width;
      // A column of width 0 is there but cannot be seen.
      horizontalHeader()->setSectionHidden(i, w <= 0);
      if (w > 0) horizontalHeader()->resizeSection(i, static_cast<int>(std::lround(w * scale)));
    }
    programResize = false;
  }

  // programSelect stops the selection and current-row handlers from turning this into
  // notifications.
  void ApplySelection() {
    programSelect = true;
    QItemSelection sel;
    int focus = -1;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      int n = std::min<int>(model->shownRows, static_cast<int>(store->rows.size()));
      int start = -1;
      // Runs one past the last row so a run of selected rows that reaches the end is closed; rows
      // 1, 2 and 4 of 5 become the ranges 1-2 and 4-4.
      for (int r = 0; r <= n; ++r) {
        bool s = r < n && (store->rows[r].state & LVIS_SELECTED);
        if (s && start < 0) start = r;
        if (!s && start >= 0) {
          sel.select(model->index(start, 0), model->index(r - 1, std::max(0, model->shownCols - 1)));
          start = -1;
        }
        if (r < n && (store->rows[r].state & LVIS_FOCUSED)) focus = r;
      }
    }
    // Replaces the view's selection with the store's in one step.
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // The last focused row becomes current without changing the selection.
    if (focus >= 0) selectionModel()->setCurrentIndex(model->index(focus, 0), QItemSelectionModel::NoUpdate);
    programSelect = false;
  }

  // Runs on the GUI thread, once per event-loop turn with changes.
  void Flush() {
    // Cleared first, so changes made while this runs queue another flush.
    store->flushPending = false;
    bool rows, cols, state, append;
    int n, c;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      rows = store->rowsChanged;
      cols = store->colsChanged;
      state = store->stateChanged;
      append = store->appendOnly;
      // Flags are taken and reset under the lock; appendOnly returns to true until a non-append
      // change clears it.
      store->rowsChanged = store->colsChanged = store->stateChanged = false;
      store->appendOnly = true;
      n = static_cast<int>(store->rows.size());
      c = static_cast<int>(store->cols.size());
    }
    // New or removed columns need a full reset; the vertical scroll position is put back
    // afterwards.
    if (cols || c != model->shownCols) {
      int v = verticalScrollBar()->value();
      model->Reset(n, c);
      ApplyColumns();
      ApplySelection();
      verticalScrollBar()->setValue(v);
    } else if (rows) {
      // Rows only added at the end are inserted, which keeps selection and scroll as they were.
      if (append && n > model->shownRows) {
        model->Append(n);
      } else if (append && n == model->shownRows) {
        // nothing structural
      } else {
        // Deletes, inserts in the middle, sorts or shrinking need a reset, after which widths,
        // selection and both scroll positions are restored.
        int v = verticalScrollBar()->value();
        int h = horizontalScrollBar()->value();
        model->Reset(n, model->shownCols);
        ApplyColumns();
        ApplySelection();
        verticalScrollBar()->setValue(v);
        horizontalScrollBar()->setValue(h);
      }
      // Selection changes are applied after the row change, so they index the new rows.
      if (state) ApplySelection();
    } else if (state) {
      ApplySelection();
    }
    // Repaints in every case, so cell text changes that set no flag still show.
    viewport()->update();
  }

  void UserSelection(const QItemSelection& sel, const QItemSelection& desel) {
    if (programSelect) return;
    std::vector<std::pair<int, bool>> changes;
    // Selections cover whole rows, so column 0 alone stands for each row.
    for (const QModelIndex& i : desel.indexes())
      if (i.column() == 0) changes.push_back({i.row(), false});
    for (const QModelIndex& i : sel.indexes())
      if (i.column() == 0) changes.push_back({i.row(), true});
    std::vector<NMLISTVIEW> out;
    {
      std::lock_guard<std::recursive_mutex> lock(store->mutex);
      for (auto [r, on] : changes) {
        // Rows that have gone from the store, or whose selected flag is unchanged, give no
        // notification.
        if (!store->Valid(r)) continue;
        UINT old = store->rows[r].state;
        UINT now = on ? (old | LVIS_SELECTED) : (old & ~LVIS_SELECTED);
        if (old == now) continue;
        store->rows[r].state = now;
        // A newly selected row becomes the selection mark.
        if (on) store->selectionMark = r;
        NMLISTVIEW nm{};
        nm.hdr.idFrom = peer->id;
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = r;
        nm.uChanged = LVIF_STATE;
        nm.uOldState = old;
        nm.uNewState = now;
        nm.lParam = static_cast<LPARAM>(store->rows[r].data);
        out.push_back(nm);
      }
    }
    // Notifications are sent after the lock is released, in the order the changes were collected.
    for (NMLISTVIEW& nm : out) NotifyParent(peer, &nm.hdr);
  }

  // The item is -1 off the rows; ptAction is in the view's own coordinates, not the viewport's.
  LRESULT SendClick(UINT code, const QPoint& pos) {
    QModelIndex idx = indexAt(pos);
    NMITEMACTIVATE nm{};
    nm.hdr.idFrom = peer->id;
    nm.hdr.code = code;
    nm.iItem = idx.isValid() ? idx.row() : -1;
    nm.iSubItem = idx.isValid() ? idx.column() : 0;
    QPoint vp = viewport()->mapTo(this, pos);
    nm.ptAction = POINT{vp.x(), vp.y()};
    return NotifyParent(peer, &nm.hdr);
  }

  void mousePressEvent(QMouseEvent* e) override {
    // A press starts a new click: the release of a double click that went
    // elsewhere (the list was disabled meanwhile) leaves nothing behind.
    afterDouble = false;
    QTableView::mousePressEvent(e);
  }
  // The QPointer detects a view deleted while Qt's release handling ran.
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPointer<ListView> self(this);
    QTableView::mouseReleaseEvent(e);
    if (!self || !peer || peer->dying) return;
    // The release that ends a double click sends no click of its own.
    bool second = afterDouble;
    afterDouble = false;
    if (second) return;
    // A left release sends NM_CLICK; a right release sends NM_RCLICK first.
    if (e->button() == Qt::LeftButton) {
      SendClick(NM_CLICK, e->position().toPoint());
    } else if (e->button() == Qt::RightButton && !SendClick(NM_RCLICK, e->position().toPoint()) && self && peer &&
               !peer->dying && peer->owner) {
      // An NM_RCLICK left to the default becomes WM_CONTEXTMENU at the
      // mouse, which the list passes to its parent unless it handles it.
      const QPoint g = e->globalPosition().toPoint();
      // A right click the parent left unhandled (zero answer) is passed to the owner as a context
      // menu at the mouse.
      peer->owner->OnContextMenu(peer->owner, CPoint(g.x(), g.y()));
    }
  }
  // Marks the double click so the release that follows is not also sent as a click: press, release
  // (NM_CLICK), double click (NM_DBLCLK), release (nothing).
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPointer<ListView> self(this);
    QTableView::mouseDoubleClickEvent(e);
    if (!self || !peer || peer->dying) return;
    afterDouble = true;
    if (e->button() == Qt::LeftButton) SendClick(NM_DBLCLK, e->position().toPoint());
  }

  // The header: a press on a divider starts a track that the parent may refuse.
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Only presses on the header's viewport, while the list is alive, are checked for a divider.
    if (obj == horizontalHeader()->viewport() && ev->type() == QEvent::MouseButtonPress && peer && !peer->dying) {
      auto* me = static_cast<QMouseEvent*>(ev);
      int col = DividerAt(me->position().toPoint().x());
      if (col >= 0) {
        NMHEADER nh{};
        nh.hdr.idFrom = 0;  // the header's own id
        nh.hdr.code = HDN_BEGINTRACK;
        nh.iItem = col;
        nh.iButton = 0;
        // Swallowing the press keeps the header from starting the resize.
        if (NotifyParent(peer, &nh.hdr)) return true;  // TRUE refuses the drag
      }
    }
    return QTableView::eventFilter(obj, ev);
  }

  // Column whose right edge is under x (within the grip margin), or -1.
  int DividerAt(int x) const {
    QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
      int i = h->logicalIndex(v);
      if (h->isSectionHidden(i)) continue;
      int edge = h->sectionViewportPosition(i) + h->sectionSize(i);
      if (std::abs(x - edge) <= 3) return i;
    }
    return -1;
  }
};

ListDelegate::ListDelegate(ListView* v) : QStyledItemDelegate(v), view(v) {}

// A text a few pixels wider than its room is drawn whole into the cell's
// margin rather than cut to "...": the check box and icon here take more
// room than the native list gives them, and a narrow first column would
// otherwise show "..." for every row number from 100 up.
void ListDelegate::KeepNearlyFittingText(QStyleOptionViewItem& o, const QModelIndex& idx) const {
  QStyleOptionViewItem t(o);
  initStyleOption(&t, idx);
  if (t.text.isEmpty()) return;
  const QWidget* w = o.widget;
  QStyle* st = w ? w->style() : QApplication::style();
  const int room = st->subElementRect(QStyle::SE_ItemViewItemText, &t, w).width() -
                   2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1);
  const int need = t.fontMetrics.horizontalAdvance(t.text);
  if (need > room && need <= room + 3) o.textElideMode = Qt::ElideNone;
}

// The parent's colours apply only to cells that are not selected, so selection keeps the style's
// highlight.
void ListDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const {
  COLORREF text = 0, bk = 0;
  bool skip = false;
  QStyleOptionViewItem o(opt);
  KeepNearlyFittingText(o, idx);
  // Without custom draw the cell paints normally, keeping only the elision change.
  if (!view->CellColours(idx, opt, &text, &bk, &skip)) {
    QStyledItemDelegate::paint(p, o, idx);
    return;
  }
  // The parent drew this cell itself.
  if (skip) return;
  if (!(opt.state & QStyle::State_Selected)) {
    // Default and none colours leave the style's background; any other colour fills the cell
    // before the default paint.
    if (bk != CLR_DEFAULT && bk != CLR_NONE) p->fillRect(opt.rect, ToQColor(bk));
    if (text != CLR_DEFAULT && text != CLR_NONE) o.palette.setColor(QPalette::Text, ToQColor(text));
  }
  QStyledItemDelegate::paint(p, o, idx);
}

// Null for a window without a peer or whose widget is not a list view.
ListView* ViewOf(const CWnd* w) {
  WindowPeer* p = w ? w->Peer() : nullptr;
  return p ? dynamic_cast<ListView*>(p->widget) : nullptr;
}
}  // namespace

QWidget* CreateListWidget(QWidget* parent, WindowPeer** peerOut, CWnd* owner, int id, DWORD style, DWORD exStyle) {
  // Lists are only made for CListCtrl owners, so the cast matches the owner.
  auto* list = static_cast<CListCtrl*>(owner);
  // The list object's own store becomes the view's.
  std::shared_ptr<ListStore> store = list->SharedStore();
  auto* view = new ListView(parent, store);
  auto* peer = new WindowPeer(view, Kind::List, owner, id, style, exStyle);
  view->peer = peer;
  view->model->peer = peer;
  QPointer<ListView> guard(view);
  {
    std::lock_guard<std::recursive_mutex> lock(store->mutex);
    store->style = style;
    // The post hook is set under the store's lock because any thread may call it; the QPointer
    // lets a Flush queued for a deleted view do nothing.
    store->post = [guard] {
      PostToGuiThread([guard] {
        if (guard) guard->Flush();
      });
    };
  }
  // The styles just stored take effect before the widget is returned.
  view->ApplyStyles();
  *peerOut = peer;
  return view;
}

}  // namespace corvane::ui

// Copies the window's new style into the store, then reapplies it to the view.
void corvane::ui::ListStyleChanged(WindowPeer* p) {
  auto* view = p ? dynamic_cast<ListView*>(p->widget) : nullptr;
  if (!view) return;
  {
    std::lock_guard<std::recursive_mutex> lock(view->store->mutex);
    view->store->style = p->style;
  }
  view->ApplyStyles();
}

// ---------------------------------------------------------------- CListCtrl

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

// The list has a store from the start, so rows and columns can be added before the window exists.
CListCtrl::CListCtrl() : store_(std::make_shared<ListStore>()) { header_.list_ = this; }

CListCtrl::~CListCtrl() {
  // The view may outlive this object for a moment; it must not post for it.
  Lock lock(store_->mutex);
  // Cleared under the lock, so no thread can queue a flush for this list once it is gone.
  store_->post = nullptr;
}

void CListCtrl::OnPeerAttached() {
  ListView* v = ViewOf(this);
  // When the view already uses this list's store there is nothing to move.
  if (!v || v->store.get() == store_.get()) return;
  // Rows added before the binding move into the view's store.
  std::shared_ptr<ListStore> mine = store_;
  {
    // Both stores are locked, this list's first, while rows, columns and extended style are
    // copied.
    Lock a(mine->mutex);
    Lock b(v->store->mutex);
    if (!mine->cols.empty() || !mine->rows.empty()) {
      v->store->cols = mine->cols;
      v->store->rows = mine->rows;
      v->store->colsChanged = v->store->rowsChanged = true;
      // Clearing appendOnly forces the first flush to reset the model rather than append.
      v->store->appendOnly = false;
    }
    // An extended style set before binding wins; a zero one leaves the view's.
    if (mine->exStyle) v->store->exStyle = mine->exStyle;
  }
  store_ = v->store;
  // From here the list writes into the view's store.
  store_->Touch();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  // Fails without a parent window, or when this list already has one.
  if (!parent || !parent->Peer() || peer_) return FALSE;
  // The control is made, bound and attached through OnGui, the widget side on the GUI thread.
  return OnGui([&]() -> BOOL {
    WindowPeer* p = CreateControl(parent->Peer(), "SysListView32", static_cast<int>(id), "", style, 0, ToQRect(rc));
    p->Rebind(this);
    OnPeerAttached();
    return TRUE;
  });
}

// Returns the previous style; the view applies the new one through OnGui.
DWORD CListCtrl::SetExtendedStyle(DWORD ex) {
  DWORD prev;
  {
    Lock lock(store_->mutex);
    prev = store_->exStyle;
    store_->exStyle = ex;
  }
  if (ListView* v = ViewOf(this)) OnGui([&] { v->ApplyStyles(); });
  return prev;
}
DWORD CListCtrl::GetExtendedStyle() const {
  Lock lock(store_->mutex);
  return store_->exStyle;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  CImageList* prev = nullptr;
  // Only the small list is drawn: it goes into the store and the rows repaint.
  if (which == LVSIL_SMALL) {
    prev = small_;
    small_ = list;
    Lock lock(store_->mutex);
    store_->small = list;
    store_->rowsChanged = true;
    store_->Touch();
    // Rows grow to fit the images, at least 18 px: 16-pixel images keep 18, 24-pixel ones give 26.
    if (ListView* v = ViewOf(this); v && list && list->GetImageSize().cy > 0)
      PostToGuiThread([p = QPointer<ListView>(v), h = list->GetImageSize().cy] {
        if (p) p->verticalHeader()->setDefaultSectionSize(std::max(18, h + 2));
      });
  } else if (which == LVSIL_NORMAL) {
    prev = normal_;
    normal_ = list;
  } else {
    prev = state_;
    state_ = list;
  }
  return prev;
}
CImageList* CListCtrl::GetImageList(int which) const {
  return which == LVSIL_SMALL ? small_ : which == LVSIL_NORMAL ? normal_ : state_;
}

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int) {
  Lock lock(store_->mutex);
  // A negative column is refused; one past the end is appended.
  if (col < 0) return -1;
  col = std::min<int>(col, static_cast<int>(store_->cols.size()));
  ListStore::Column c;
  c.text = heading ? heading : "";
  c.fmt = format;
  // A width of -1 guesses 8 px per character plus 12, so a heading of four characters gets 44.
  c.width = width < 0 ? 8 * static_cast<int>(c.text.size()) + 12 : width;
  store_->cols.insert(store_->cols.begin() + col, c);
  // Cells of later columns move right, as the original control keeps sub-items by column.
  if (col < static_cast<int>(store_->cols.size()) - 1) {
    for (auto& r : store_->rows) {
      r.cells.InsertEmpty(col);
      if (static_cast<size_t>(col) < r.subImages.size()) r.subImages.insert(r.subImages.begin() + col, -1);
    }
  }
  store_->colsChanged = true;
  store_->Touch();
  return col;
}

int CListCtrl::InsertColumn(int col, const LVCOLUMN* c) {
  if (!c) return -1;
  return InsertColumn(col, (c->mask & LVCF_TEXT) ? c->pszText : "", (c->mask & LVCF_FMT) ? c->fmt : LVCFMT_LEFT,
                      (c->mask & LVCF_WIDTH) ? c->cx : -1);
}

// The column's cells and sub-item images go with it.
BOOL CListCtrl::DeleteColumn(int col) {
  Lock lock(store_->mutex);
  if (col < 0 || col >= static_cast<int>(store_->cols.size())) return FALSE;
  store_->cols.erase(store_->cols.begin() + col);
  for (auto& r : store_->rows) {
    r.cells.Erase(col);
    if (static_cast<size_t>(col) < r.subImages.size()) r.subImages.erase(r.subImages.begin() + col);
  }
  store_->colsChanged = true;
  store_->Touch();
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  Lock lock(store_->mutex);
  if (col < 0 || col >= static_cast<int>(store_->cols.size())) return FALSE;
  // Autosize counts characters, 7 px each plus 12: a longest cell of 10 characters gives 82; the
  // header variant counts the heading too.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    size_t longest = width == LVSCW_AUTOSIZE_USEHEADER ? store_->cols[col].text.size() : 0;
    for (auto& r : store_->rows) longest = std::max(longest, r.Cell(col).size());
    width = static_cast<int>(longest) * 7 + 12;
  }
  // Any other negative width clamps to 0, which hides the column.
  store_->cols[col].width = std::max(width, 0);
  store_->colsChanged = true;
  store_->Touch();
  return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const {
  Lock lock(store_->mutex);
  if (col < 0 || col >= static_cast<int>(store_->cols.size())) return 0;
  return store_->cols[col].width;
}

// Fields are filled only as the mask asks; text is cut to the buffer and NUL-terminated.
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* c) const {
  Lock lock(store_->mutex);
  if (!c || col < 0 || col >= static_cast<int>(store_->cols.size())) return FALSE;
  const auto& k = store_->cols[col];
  if (c->mask & LVCF_FMT) c->fmt = k.fmt;
  if (c->mask & LVCF_WIDTH) c->cx = k.width;
  if (c->mask & LVCF_SUBITEM) c->iSubItem = col;
  if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
    int n = std::min<int>(static_cast<int>(k.text.size()), c->cchTextMax - 1);
    std::memcpy(c->pszText, k.text.data(), n);
    c->pszText[n] = '\0';
  }
  return TRUE;
}

BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* c) {
  Lock lock(store_->mutex);
  if (!c || col < 0 || col >= static_cast<int>(store_->cols.size())) return FALSE;
  auto& k = store_->cols[col];
  if (c->mask & LVCF_FMT) k.fmt = c->fmt;
  if (c->mask & LVCF_WIDTH) k.width = std::max(c->cx, 0);
  if ((c->mask & LVCF_TEXT) && c->pszText) k.text = c->pszText;
  store_->colsChanged = true;
  store_->Touch();
  return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() { return &header_; }
int CListCtrl::GetColumnCount() const {
  Lock lock(store_->mutex);
  return static_cast<int>(store_->cols.size());
}
int CHeaderCtrl::GetItemCount() const { return list_ ? list_->GetColumnCount() : 0; }

// Reads the list's columns as header items, under the store's lock.
BOOL CHeaderCtrl::GetItem(int pos, HDITEMA* item) const {
  if (!list_ || !item) return FALSE;
  ListStore* st = list_->Store();
  Lock lock(st->mutex);
  if (pos < 0 || pos >= static_cast<int>(st->cols.size())) return FALSE;
  const auto& k = st->cols[pos];
  if (item->mask & HDI_WIDTH) item->cxy = k.width;
  if (item->mask & HDI_FORMAT) item->fmt = k.fmt;
  if (item->mask & HDI_BITMAP) item->hbm = k.hbm;
  if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
    size_t n = std::min(k.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, k.text.data(), n);
    item->pszText[n] = '\0';
  }
  return TRUE;
}

// Changes reach the columns in the store; the header is also repainted from the GUI thread, as its
// bitmaps and arrows are drawn outside the model.
BOOL CHeaderCtrl::SetItem(int pos, HDITEMA* item) {
  if (!list_ || !item) return FALSE;
  ListStore* st = list_->Store();
  {
    Lock lock(st->mutex);
    if (pos < 0 || pos >= static_cast<int>(st->cols.size())) return FALSE;
    auto& k = st->cols[pos];
    if (item->mask & HDI_WIDTH) k.width = std::max(item->cxy, 0);
    if (item->mask & HDI_FORMAT) k.fmt = item->fmt;
    if (item->mask & HDI_BITMAP) k.hbm = item->hbm;
    if ((item->mask & HDI_TEXT) && item->pszText) k.text = item->pszText;
    st->colsChanged = true;
  }
  st->Touch();
  if (ListView* v = ViewOf(list_)) {
    QPointer<QHeaderView> h = v->horizontalHeader();
    PostToGuiThread([h] {
      if (h) h->viewport()->update();
    });
  }
  return TRUE;
}

int CListCtrl::InsertItem(int row, LPCSTR text) {
  LVITEM it{};
  it.mask = LVIF_TEXT;
  it.iItem = row;
  it.pszText = const_cast<LPSTR>(text);
  return InsertItem(&it);
}
int CListCtrl::InsertItem(int row, LPCSTR text, int image) {
  LVITEM it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.iItem = row;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  return InsertItem(&it);
}

namespace {
// Puts r at row (the end when out of range) with the bookkeeping of an insert.
int InsertRow(ListStore& store, int row, ListStore::Row&& r) {
  // An out-of-range or negative row goes at the end.
  std::lock_guard<std::recursive_mutex> lock(store.mutex);
  const int n = static_cast<int>(store.rows.size());
  const int at = row < 0 || row > n ? n : row;
  store.rows.insert(store.rows.begin() + at, std::move(r));
  // An insert before the end can no longer be shown as an append.
  if (at != n) store.appendOnly = false;
  // A mark at or after the insert point follows its row: with mark 3, an insert at 2 makes it 4.
  if (store.selectionMark >= at) ++store.selectionMark;
  store.rowsChanged = true;
  store.Touch();
  return at;
}
}  // namespace

int CListCtrl::InsertItem(const LVITEM* item) {
  // Items are inserted as whole rows, so a sub-item index other than 0 is refused.
  if (!item || item->iSubItem != 0) return -1;
  ListStore::Row r;
  // The row always has a first cell, empty when no text is given.
  if ((item->mask & LVIF_TEXT) && item->pszText) r.SetCell(0, item->pszText);
  else r.SetCell(0, {});
  if (item->mask & LVIF_IMAGE) r.image = item->iImage;
  if (item->mask & LVIF_PARAM) r.data = static_cast<DWORD_PTR>(item->lParam);
  // Only the selected and focused bits of a given state are kept.
  if (item->mask & LVIF_STATE) r.state = item->state & item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
  return InsertRow(*store_, item->iItem, std::move(r));
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item) return FALSE;
  Lock lock(store_->mutex);
  // Sub-item indexes are not checked against the columns.
  if (!store_->Valid(item->iItem) || item->iSubItem < 0) return FALSE;
  ListStore::Row& r = store_->rows[item->iItem];
  if ((item->mask & LVIF_TEXT) && item->pszText) r.SetCell(item->iSubItem, item->pszText);
  if (item->mask & LVIF_IMAGE) {
    if (item->iSubItem == 0) r.image = item->iImage;
    else {
      // Sub-item images grow as needed, with -1 (no image) in the gaps.
      if (r.subImages.size() <= static_cast<size_t>(item->iSubItem)) r.subImages.resize(item->iSubItem + 1, -1);
      r.subImages[item->iSubItem] = item->iImage;
    }
  }
  // Item data and state belong to the row, so they are set only through sub-item 0.
  if ((item->mask & LVIF_PARAM) && item->iSubItem == 0) r.data = static_cast<DWORD_PTR>(item->lParam);
  if ((item->mask & LVIF_STATE) && item->iSubItem == 0) {
    // The state image index sits in bits 12 and up; index 2 checks the row and any other index
    // unchecks it.
    if (item->stateMask & LVIS_STATEIMAGEMASK) r.checked = ((item->state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    UINT m = item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
    r.state = (r.state & ~m) | (item->state & m);
    // Only state changes set a flag; text and image changes rely on Touch and the repaint in
    // Flush.
    store_->stateChanged = true;
  }
  store_->Touch();
  return TRUE;
}

// Packs the arguments into an LVITEM and defers to the structure form.
BOOL CListCtrl::SetItem(int row, int col, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM param) {
  LVITEM it{};
  it.mask = mask;
  it.iItem = row;
  it.iSubItem = col;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = param;
  return SetItem(&it);
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item) return FALSE;
  Lock lock(store_->mutex);
  if (!store_->Valid(item->iItem) || item->iSubItem < 0) return FALSE;
  const ListStore::Row& r = store_->rows[item->iItem];
  // Text is cut to the buffer and NUL-terminated.
  if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    std::string_view v = r.Cell(item->iSubItem);
    int n = std::min<int>(static_cast<int>(v.size()), item->cchTextMax - 1);
    if (n > 0) std::memcpy(item->pszText, v.data(), n);  // a missing cell has no data pointer
    item->pszText[n] = '\0';
  }
  if (item->mask & LVIF_IMAGE) {
    if (item->iSubItem == 0) item->iImage = r.image;
    else item->iImage = static_cast<size_t>(item->iSubItem) < r.subImages.size() ? r.subImages[item->iSubItem] : -1;
  }
  if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(r.data);
  if (item->mask & LVIF_STATE) {
    // With check boxes the state includes image index 1 or 2, as set by SetItem; without, index 0.
    UINT s = r.state | INDEXTOSTATEIMAGEMASK((store_->exStyle & LVS_EX_CHECKBOXES) ? (r.checked ? 2 : 1) : 0);
    item->state = s & item->stateMask;
  }
  return TRUE;
}

BOOL CListCtrl::SetItemText(int row, int col, LPCSTR text) {
  Lock lock(store_->mutex);
  // Columns are not bounds-checked; a missing cell reads as empty.
  if (!store_->Valid(row) || col < 0) return FALSE;
  store_->Ahead(row, col);
  store_->rows[row].SetCell(col, text ? text : "");
  store_->Touch();
  return TRUE;
}

BOOL CListCtrl::SetRowTexts(int row, const CString* texts, int count, int firstCol) {
  // Rejects null texts and negative counts or columns; a count of 0 only touches the store.
  if (!texts || count < 0 || firstCol < 0) return FALSE;
  Lock lock(store_->mutex);
  if (!store_->Valid(row)) return FALSE;
  // Writes count texts into consecutive cells starting at firstCol.
  if (count) store_->rows[row].SetCells(firstCol, count, [&](size_t i) { return std::string_view(texts[i].str()); });
  store_->Touch();
  return TRUE;
}

int CListCtrl::InsertItemTexts(int row, const std::string* texts, int count) {
  // A row needs at least one text; they fill cells from column 0.
  if (!texts || count < 1) return -1;
  return InsertRow(*store_, row, ListStore::Row::WithCells(count, [&](size_t i) { return std::string_view(texts[i]); }));
}

int CListCtrl::InsertItemTexts(int row, const std::string_view* texts, int count) {
  if (!texts || count < 1) return -1;
  return InsertRow(*store_, row, ListStore::Row::WithCells(count, [&](size_t i) { return texts[i]; }));
}

CString CListCtrl::GetItemText(int row, int col) const {
  Lock lock(store_->mutex);
  if (!store_->Valid(row) || col < 0) return CString();
  store_->Ahead(row, col);
  std::string_view v = store_->rows[row].Cell(col);
  return CString(std::string(v));
}

// Returns the number of characters copied; a bad row or column leaves an empty string.
int CListCtrl::GetItemText(int row, int col, LPSTR buf, int len) const {
  if (!buf || len <= 0) return 0;
  Lock lock(store_->mutex);
  if (!store_->Valid(row) || col < 0) {
    buf[0] = '\0';
    return 0;
  }
  store_->Ahead(row, col);
  std::string_view v = store_->rows[row].Cell(col);
  int n = std::min<int>(static_cast<int>(v.size()), len - 1);
  if (n > 0) std::memcpy(buf, v.data(), n);  // a missing cell has no data pointer
  buf[n] = '\0';
  return n;
}

BOOL CListCtrl::GetRowTexts(int row, std::vector<CString>& out) const {
  out.clear();
  Lock lock(store_->mutex);
  if (!store_->Valid(row)) return FALSE;
  const auto& r = store_->rows[row];
  // The larger of cell count and column count, so each column gets an entry and missing cells come
  // back empty.
  size_t n = std::max(r.cells.Count(), store_->cols.size());
  out.reserve(n);
  for (size_t c = 0; c < n; ++c) out.emplace_back(std::string(r.Cell(c)));
  return TRUE;
}

// Runs write only when the key column equals key ignoring case, with the lock held, so the row
// cannot move between the check and the write.
BOOL CListCtrl::UpdateRowIfKey(int row, int keyColumn, LPCSTR key, const std::function<void(int row)>& write) {
  if (!key || keyColumn < 0 || !write) return FALSE;
  Lock lock(store_->mutex);  // recursive: write's own row calls take it again
  if (!store_->Valid(row)) return FALSE;
  const std::string_view cell = store_->rows[row].Cell(keyColumn);
  const size_t n = std::strlen(key);
  // Lengths must match, so a longer cell that starts with key does not count.
  if (cell.size() != n || _strnicmp(cell.data(), key, n) != 0) return FALSE;
  write(row);
  return TRUE;
}

// Holds the store's mutex for the lock object's lifetime; the holding thread may still call list
// members, as the mutex is recursive.
CListCtrl::RowLock::RowLock(const CListCtrl& l) : store_(l.store_) { store_->mutex.lock(); }
CListCtrl::RowLock::~RowLock() { store_->mutex.unlock(); }

int CListCtrl::GetItemCount() const {
  Lock lock(store_->mutex);
  return static_cast<int>(store_->rows.size());
}

BOOL CListCtrl::DeleteItem(int row) {
  Lock lock(store_->mutex);
  if (!store_->Valid(row)) return FALSE;
  // A deleted mark row clears the mark; a mark after it moves up one, so deleting row 2 turns mark
  // 5 into 4.
  store_->rows.erase(store_->rows.begin() + row);
  if (store_->selectionMark == row) store_->selectionMark = -1;
  else if (store_->selectionMark > row) --store_->selectionMark;
  store_->appendOnly = false;
  store_->rowsChanged = true;
  store_->Touch();
  return TRUE;
}

// Only reserves room; the item count does not change.
void CListCtrl::SetItemCount(int count) {
  Lock lock(store_->mutex);
  if (count > static_cast<int>(store_->rows.size())) store_->rows.reserve(static_cast<size_t>(count));
}

BOOL CListCtrl::DeleteAllItems() {
  Lock lock(store_->mutex);
  store_->rows.clear();
  // Frees the rows' storage as well as clearing them.
  store_->rows.shrink_to_fit();
  store_->selectionMark = -1;
  store_->appendOnly = false;
  store_->rowsChanged = true;
  store_->Touch();
  return TRUE;
}

BOOL CListCtrl::SetCheck(int row, BOOL check) {
  Lock lock(store_->mutex);
  if (!store_->Valid(row)) return FALSE;
  // Sets no change flag; only Touch reports it.
  store_->rows[row].checked = check != 0;
  store_->Touch();
  return TRUE;
}
BOOL CListCtrl::GetCheck(int row) const {
  Lock lock(store_->mutex);
  return store_->Valid(row) && store_->rows[row].checked;
}
// Item data is not shown, so no refresh is asked for.
BOOL CListCtrl::SetItemData(int row, DWORD_PTR data) {
  Lock lock(store_->mutex);
  if (!store_->Valid(row)) return FALSE;
  store_->rows[row].data = data;
  return TRUE;
}
DWORD_PTR CListCtrl::GetItemData(int row) const {
  Lock lock(store_->mutex);
  return store_->Valid(row) ? store_->rows[row].data : 0;
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  LVITEM it{};
  it.mask = LVIF_STATE;
  it.state = state;
  it.stateMask = mask;
  // Row -1 applies the state to every row, holding the lock across the loop.
  if (row == -1) {
    Lock lock(store_->mutex);
    for (int r = 0; r < static_cast<int>(store_->rows.size()); ++r) {
      it.iItem = r;
      SetItem(&it);
    }
    return TRUE;
  }
  it.iItem = row;
  BOOL ok = SetItem(&it);
  // Selecting a single row makes it the selection mark.
  if (ok && (state & mask & LVIS_SELECTED)) {
    Lock lock(store_->mutex);
    store_->selectionMark = row;
  }
  return ok;
}
BOOL CListCtrl::SetItemState(int row, LVITEM* item) {
  if (!item) return FALSE;
  return SetItemState(row, item->state, item->stateMask);
}
// Returns 0 for a row that does not exist.
UINT CListCtrl::GetItemState(int row, UINT mask) const {
  LVITEM it{};
  it.mask = LVIF_STATE;
  it.iItem = row;
  it.stateMask = mask;
  return GetItem(&it) ? it.state : 0;
}

// -1 when no row is marked.
int CListCtrl::GetSelectionMark() const {
  Lock lock(store_->mutex);
  return store_->selectionMark;
}
int CListCtrl::SetSelectionMark(int row) {
  Lock lock(store_->mutex);
  int prev = store_->selectionMark;
  store_->selectionMark = row;
  return prev;
}
UINT CListCtrl::GetSelectedCount() const {
  Lock lock(store_->mutex);
  UINT n = 0;
  for (auto& r : store_->rows) n += (r.state & LVIS_SELECTED) ? 1 : 0;
  return n;
}
// Searches forward from the row after start, from row 0 when start is -1; all given flags must
// hold, and no flags matches the next row.
int CListCtrl::GetNextItem(int start, int flags) const {
  Lock lock(store_->mutex);
  int n = static_cast<int>(store_->rows.size());
  for (int r = std::max(start + 1, 0); r < n; ++r) {
    UINT s = store_->rows[r].state;
    if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
    return r;
  }
  return -1;
}

int CListCtrl::GetTopIndex() const {
  ListView* v = ViewOf(this);
  if (!v) return 0;
  // An empty view reports -1 from rowAt, which becomes 0.
  return OnGui([&] { return std::max(0, v->rowAt(0)); });
}
int CListCtrl::GetCountPerPage() const {
  ListView* v = ViewOf(this);
  if (!v) return 0;
  // Whole rows at the default height: a 180-pixel viewport with 18-pixel rows holds 10.
  return OnGui([&] { return v->viewport()->height() / std::max(1, v->verticalHeader()->defaultSectionSize()); });
}
BOOL CListCtrl::EnsureVisible(int row, BOOL) {
  ListView* v = ViewOf(this);
  if (!v) return FALSE;
  QPointer<ListView> p(v);
  // After the pending flush has shown the row.
  PostToGuiThread([p, row] {
    if (!p) return;
    p->Flush();
    if (row >= 0 && row < p->model->shownRows) p->scrollTo(p->model->index(row, 0));
  });
  return TRUE;
}

// Searches after start, by item data when asked, otherwise by the first column's text ignoring
// case; a partial search matches a prefix, so "ab" finds "Abc".
int CListCtrl::FindItem(LVFINDINFO* info, int start) const {
  if (!info) return -1;
  Lock lock(store_->mutex);
  int n = static_cast<int>(store_->rows.size());
  for (int r = std::max(start + 1, 0); r < n; ++r) {
    const auto& row = store_->rows[r];
    if (info->flags & LVFI_PARAM) {
      if (static_cast<LPARAM>(row.data) == info->lParam) return r;
    } else if (info->psz) {
      std::string_view c = row.Cell(0);
      size_t len = std::strlen(info->psz);
      bool partial = info->flags & LVFI_PARTIAL;
      if ((partial ? c.size() >= len : c.size() == len) && strncasecmp(c.data(), info->psz, len) == 0) return r;
    }
  }
  return -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  if (!compare) return FALSE;
  Lock lock(store_->mutex);
  // The comparison gets the rows' item data; a stable sort keeps equal rows in order, and
  // selection flags travel with their rows.
  std::stable_sort(store_->rows.begin(), store_->rows.end(), [&](const ListStore::Row& a, const ListStore::Row& b) {
    return compare(static_cast<LPARAM>(a.data), static_cast<LPARAM>(b.data), static_cast<LPARAM>(data)) < 0;
  });
  store_->appendOnly = false;
  // Selection is marked changed so the view reapplies it to the rows' new places.
  store_->rowsChanged = store_->stateChanged = true;
  store_->Touch();
  return TRUE;
}

BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data) {
  if (!compare) return FALSE;
  Lock lock(store_->mutex);
  // The comparison reads rows by index: sort a permutation against the
  // unchanged rows, then apply it.
  std::vector<int> order(store_->rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Sorts indices against the unchanged rows, so the comparison's row indexes refer to the old
  // order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b, static_cast<LPARAM>(data)) < 0; });
  std::vector<ListStore::Row> sorted;
  sorted.reserve(order.size());
  for (int i : order) sorted.push_back(std::move(store_->rows[i]));
  store_->rows.swap(sorted);
  store_->appendOnly = false;
  store_->rowsChanged = store_->stateChanged = true;
  store_->Touch();
  return TRUE;
}

// order[k] is the old index of the row that becomes row k; it must list each old index exactly
// once.
BOOL CListCtrl::PermuteRows(const std::vector<int>& order) {
  Lock lock(store_->mutex);
  const size_t n = store_->rows.size();
  if (order.size() != n) return FALSE;
  std::vector<char> seen(n, 0);
  for (int i : order) {
    if (i < 0 || static_cast<size_t>(i) >= n || seen[i]) return FALSE;
    seen[i] = 1;
  }
  std::vector<ListStore::Row> moved;
  moved.reserve(n);
  int mark = -1;
  for (size_t k = 0; k < n; ++k) {
    // The mark follows its row: with order {2, 0, 1}, mark 0 becomes 1.
    if (order[k] == store_->selectionMark) mark = static_cast<int>(k);
    moved.push_back(std::move(store_->rows[order[k]]));
  }
  store_->rows.swap(moved);
  store_->selectionMark = mark;
  store_->appendOnly = false;
  store_->rowsChanged = store_->stateChanged = true;
  store_->Touch();
  return TRUE;
}

// Asks for a refresh only; the range is ignored.
BOOL CListCtrl::RedrawItems(int, int) {
  store_->Touch();
  return TRUE;
}
// Each colour setter swaps in the new value and returns the old one.
COLORREF CListCtrl::SetBkColor(COLORREF c) {
  Lock lock(store_->mutex);
  std::swap(store_->bk, c);
  return c;
}
COLORREF CListCtrl::SetTextBkColor(COLORREF c) {
  Lock lock(store_->mutex);
  std::swap(store_->textBk, c);
  return c;
}
COLORREF CListCtrl::SetTextColor(COLORREF c) {
  Lock lock(store_->mutex);
  std::swap(store_->textColour, c);
  return c;
}

// flags gets one fixed value when a row is hit and another when none is.
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  int col = 0;
  int r = SubItemHitTest(pt, &col);
  if (flags) *flags = r >= 0 ? 0x0E : 0x01;
  return r;
}
int CListCtrl::SubItemHitTest(CPoint pt, int* col) const {
  ListView* v = ViewOf(this);
  if (!v) return -1;
  return OnGui([&] {
    // pt is in the view's coordinates and is mapped into the viewport before the lookup.
    QPoint vp = v->viewport()->mapFrom(v, QPoint(pt.x, pt.y));
    QModelIndex i = v->indexAt(vp);
    // Column and row are -1 when the point hits no cell.
    if (col) *col = i.isValid() ? i.column() : -1;
    return i.isValid() ? i.row() : -1;
  });
}
