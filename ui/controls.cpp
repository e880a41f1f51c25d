/*
 * Builds Qt widgets that stand in for Windows controls and sends their user-driven signals back to
 * the program as command, notify and scroll messages. CreateControl maps an upper-cased class name
 * to a widget, a CWnd-derived object and a WindowPeer that takes that object and joins the
 * parent's child list; an unknown name gives a plain widget. Signal handlers go on only when
 * User(peer) is true, and widget changes the code makes itself run inside Program(peer, ...).
 * CWnd::CreateEx checks the class against the control names or the registry filled by
 * AfxRegisterWndClass, builds the window on the GUI thread, runs OnCreate and shows the window
 * only after it.
 */
#include "ui/controls.h"
#include "ui/controls_internal.h"

// ---------------------------------------------------------------- factory

namespace {
// WM_VSCROLL / WM_HSCROLL of a scroll bar control to its parent.
void NotifyScroll(WindowPeer* bar, UINT code, UINT pos) {
  // A bar with no parent, or one being destroyed, reports nothing.
  CWnd* parent = bar->Parent();
  if (!parent || bar->dying) return;
  auto* sb = static_cast<CScrollBar*>(bar->owner);
  // SBS_VERT picks OnVScroll, otherwise OnHScroll, with the bar as third argument.
  if (bar->style & SBS_VERT) parent->OnVScroll(code, pos, sb);
  else parent->OnHScroll(code, pos, sb);
}

// A group box as Windows draws one: a frame line and its title, nothing
// inside, so the controls in it stand on the dialog's own background and
// their labels' background matches it.
class FrameGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    // The top line runs through the middle of the title's text height, so the title sits on it.
    const int top = fm.height() / 2;
    const QRect frame = rect().adjusted(0, top, -1, -1);
    // "&" marks a mnemonic and is not drawn; "&&" draws one.
    QString text = title();
    // QChar(1) holds each && while single & are removed: "Save && E&xit" becomes "Save & Exit".
    text.replace(QLatin1String("&&"), QString(QChar(1))).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    // The top line breaks from x=6 to 4 pixels past the title; with an empty title gapTo equals
    // gapFrom and the two segments join into one line.
    const int gapFrom = 6, gapTo = text.isEmpty() ? gapFrom : gapFrom + fm.horizontalAdvance(text) + 4;
    p.setPen(palette().color(QPalette::Mid));
    // std::min keeps the first segment inside a box narrower than 6 pixels.
    p.drawLine(frame.left(), frame.top(), std::min(gapFrom, frame.right()), frame.top());
    if (gapTo < frame.right()) p.drawLine(gapTo, frame.top(), frame.right(), frame.top());
    p.drawLine(frame.right(), frame.top(), frame.right(), frame.bottom());
    p.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
    p.drawLine(frame.left(), frame.top(), frame.left(), frame.bottom());
    if (text.isEmpty()) return;
    p.setPen(palette().color(QPalette::WindowText));
    // The title starts 2 pixels into the gap, centred in the font-height band at the top.
    p.drawText(QRect(gapFrom + 2, 0, width() - gapFrom - 2, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text);
  }
};
}  // namespace

namespace corvane::ui {

// The class name is matched after upper-casing, and a null class or text counts as empty. Each
// branch leaves w, obj and peer set; obj keeps the control object until the shared steps at the
// end hand it to the peer.
WindowPeer* CreateControl(WindowPeer* parent, const char* cls, int id, const char* textIn, DWORD style, DWORD ex,
                          const QRect& px) {
  QWidget* pw = parent ? parent->widget : nullptr;
  std::string text = textIn ? textIn : "";
  std::string c = cls ? cls : "";
  for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  QWidget* w = nullptr;
  Kind kind = Kind::Window;
  std::unique_ptr<CWnd> obj;
  WindowPeer* peer = nullptr;
  // Bitmap statics and combo boxes change this size below.
  QRect geo = px;

  if (c == "BUTTON") {
    kind = Kind::Button;
    DWORD t = ButtonType(style);
    QAbstractButton* b = nullptr;
    // A group box is no QAbstractButton, so b stays null and no click is connected.
    if (t == BS_GROUPBOX) {
      auto* g = new FrameGroupBox(Q(text), pw);
      w = g;
    } else if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
      auto* cb = new QCheckBox(Q(text), pw);
      cb->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
      b = cb;
    } else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
      auto* rb = new QRadioButton(Q(text), pw);
      // Qt's own exclusivity among siblings is off; the QButtonGroup below decides it.
      rb->setAutoExclusive(false);
      // Radio groups run from a WS_GROUP control to the next one.
      QVariant gv = pw ? pw->property("corvane_radiogroup") : QVariant();
      auto* group = gv.isValid() ? reinterpret_cast<QButtonGroup*>(gv.value<quintptr>()) : nullptr;
      // A new group starts at the first radio button of a parent or at any with WS_GROUP; later
      // ones join it.
      if (!group || (style & WS_GROUP)) {
        group = new QButtonGroup(pw);
        if (pw) pw->setProperty("corvane_radiogroup", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(group)));
      }
      // Only auto radio buttons exclude each other; plain ones leave checking to the program.
      group->setExclusive(t == BS_AUTORADIOBUTTON);
      group->addButton(rb);
      b = rb;
    } else {
      auto* pb = new QPushButton(Q(text), pw);
      // A push button does not become default just by taking the focus.
      pb->setAutoDefault(false);
      b = pb;
    }
    // Any other button ends the current radio run, so the next radio button opens a new group.
    if (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON && pw) pw->setProperty("corvane_radiogroup", QVariant());
    if (b) w = b;
    obj = std::make_unique<CButton>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    if (b) {
      QObject::connect(b, &QAbstractButton::clicked, peer, [peer, b, t] {
        if (!User(peer)) return;
        // Qt has already toggled the box on the click; toggling it again restores the old state
        // before BN_CLICKED reaches the parent.
        if (t == BS_CHECKBOX || t == BS_RADIOBUTTON) {
          // Non-automatic check boxes keep their state: the program sets it.
          Program(peer, [&] { b->setChecked(!b->isChecked()); });
        }
        NotifyCommand(peer, BN_CLICKED);
      });
    }
  } else if (c == "STATIC") {
    kind = Kind::Static;
    auto* l = new QLabel(pw);
    l->setTextFormat(Qt::PlainText);
    DWORD t = style & SS_TYPEMASK;
    if (t == SS_BITMAP || t == SS_ICON) {
      // A text of the form #number names a bitmap: "#130" loads id 130. SS_ICON loads nothing
      // here, so the label stays empty.
      if (text.size() > 1 && text[0] == '#') {
        int rid = std::atoi(text.c_str() + 1);
        HBITMAP bm = t == SS_BITMAP ? LoadBitmapById(rid) : nullptr;
        if (bm) {
          if (QImage* img = ImageOf(bm)) {
            l->setPixmap(QPixmap::fromImage(*img));
            // Without SS_REALSIZEIMAGE or SS_CENTERIMAGE the control takes the bitmap's size
            // instead of the template's.
            if (!(style & SS_REALSIZEIMAGE) && !(style & SS_CENTERIMAGE)) geo.setSize(img->size());
          }
        }
      }
      // A picture stands at the top-left of a box taller or wider than it,
      // unless the style centres it.
      l->setAlignment(style & SS_CENTERIMAGE ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      // Picture controls keep no text in the peer.
      text.clear();
    } else {
      l->setText(Q(text));
      // Only SS_LEFTNOWORDWRAP turns wrapping off.
      l->setWordWrap(t != SS_LEFTNOWORDWRAP);
      Qt::Alignment a = Qt::AlignTop;
      if (t == SS_CENTER) a |= Qt::AlignHCenter;
      else if (t == SS_RIGHT) a |= Qt::AlignRight;
      else a |= Qt::AlignLeft;
      // SS_CENTERIMAGE on a text label centres it vertically and keeps the horizontal choice.
      if (style & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
      l->setAlignment(a);
    }
    w = l;
    obj = std::make_unique<CStatic>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
  } else if (c == "EDIT") {
    kind = Kind::Edit;
    if (style & ES_MULTILINE) {
      auto* e = new QPlainTextEdit(Q(text), pw);
      e->setReadOnly(style & ES_READONLY);
      w = e;
      obj = std::make_unique<CEdit>();
      peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
      // The peer filters the viewport's events, where a plain-text edit receives its mouse input.
      e->viewport()->installEventFilter(peer);
      // textChanged fires on any change, so User(peer) alone decides whether EN_CHANGE goes out;
      // the single-line edit uses textEdited instead.
      QObject::connect(e, &QPlainTextEdit::textChanged, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, EN_CHANGE);
      });
    } else {
      auto* e = new QLineEdit(Q(text), pw);
      if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
      e->setReadOnly(style & ES_READONLY);
      // ES_NUMBER accepts digits only; an empty text is accepted too.
      if (style & ES_NUMBER) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      if (style & ES_CENTER) e->setAlignment(Qt::AlignCenter);
      else if (style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
      // The limit is fitted now and again after each text change.
      FitEditLimit(e);
      w = e;
      obj = std::make_unique<CEdit>();
      peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
      QObject::connect(e, &QLineEdit::textEdited, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, EN_CHANGE);
      });
      QObject::connect(e, &QLineEdit::textChanged, e, [e] { FitEditLimit(e); });
    }
    w->setAttribute(Qt::WA_InputMethodEnabled);
  } else if (c == "COMBOBOX" || c == "COMBOBOXEX32") {
    kind = Kind::Combo;
    auto* cb = new QComboBox(pw);
    // The low two bits give the combo type; CBS_DROPDOWN and CBS_SIMPLE get an edit, a drop-down
    // list does not.
    DWORD t = style & 3;
    cb->setEditable(t == CBS_DROPDOWN || t == CBS_SIMPLE);
    cb->setInsertPolicy(QComboBox::NoInsert);
    // The edit of a combo box keeps what is typed: no completion from the
    // list, as on Windows.
    if (cb->isEditable()) cb->setCompleter(nullptr);
    cb->setMaxVisibleItems(30);
    w = cb;
    if (c == "COMBOBOXEX32") obj = std::make_unique<CComboBoxEx>();
    else obj = std::make_unique<CComboBox>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    // The template height includes the drop-down list.
    geo.setHeight(std::min(geo.height(), std::max(cb->sizeHint().height(), 20)));
    // activated comes from a user choice and sends CBN_SELENDOK, then CBN_SELCHANGE.
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), peer, [peer] {
      if (!User(peer)) return;
      NotifyCommand(peer, CBN_SELENDOK);
      NotifyCommand(peer, CBN_SELCHANGE);
    });
    if (cb->isEditable()) {
      QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, CBN_EDITCHANGE);
      });
    }
  } else if (c == "SYSLISTVIEW32") {
    auto* list = new CListCtrl();
    obj.reset(list);
    // CreateListWidget builds the widget and fills peer through the pointer.
    w = CreateListWidget(pw, &peer, list, id, style, ex);
    kind = Kind::List;
  } else if (c == "SYSIPADDRESS32") {
    kind = Kind::IpAddress;
    auto* ip = new IpWidget(pw);
    w = ip;
    obj = std::make_unique<CIPAddressCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    // Each of the four-part address fields reports its edits as EN_CHANGE of the whole control.
    for (QLineEdit* f : ip->fields) {
      QObject::connect(f, &QLineEdit::textEdited, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, EN_CHANGE);
      });
    }
  } else if (c == "MSCTLS_PROGRESS32") {
    kind = Kind::Progress;
    auto* pb = new QProgressBar(pw);
    // A fresh bar runs from 0 to 100 and stands at 0, with no percentage text.
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    w = pb;
    obj = std::make_unique<CProgressCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
  } else if (c == "SYSTABCONTROL32") {
    kind = Kind::Tab;
    auto* tb = new QTabBar(pw);
    // Tabs keep their natural width instead of filling the bar.
    tb->setExpanding(false);
    w = tb;
    obj = std::make_unique<CTabCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    QObject::connect(tb, &QTabBar::currentChanged, peer, [peer](int) {
      if (!User(peer)) return;
      // The header carries no window handle, the control id and the notification code.
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), TCN_SELCHANGE};
      NotifyParent(peer, &h);
    });
  } else if (c == "SYSDATETIMEPICK32") {
    kind = Kind::DateTime;
    // Starts at the program's clock (pinned in tests), as the control
    // starts at the local time.
    auto* dt = new QDateTimeEdit(QDateTime::fromSecsSinceEpoch(corvane::TimeNow()), pw);
    // DTS_TIMEFORMAT is compared as a whole mask, so all its bits must be set for a time-only
    // picker; otherwise a date with a calendar pop-up is shown.
    bool timeOnly = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    dt->setDisplayFormat(timeOnly ? "HH:mm:ss" : "dd-MM-yyyy");
    dt->setCalendarPopup(!timeOnly);
    w = dt;
    obj = std::make_unique<CDateTimeCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    QObject::connect(dt, &QDateTimeEdit::dateTimeChanged, peer, [peer] {
      if (!User(peer)) return;
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), DTN_DATETIMECHANGE};
      NotifyParent(peer, &h);
    });
  } else if (c == "SYSTREEVIEW32") {
    kind = Kind::Tree;
    auto* tw = new QTreeWidget(pw);
    tw->setHeaderHidden(true);
    tw->setColumnCount(1);
    w = tw;
    obj = std::make_unique<CTreeCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    QObject::connect(tw, &QTreeWidget::currentItemChanged, peer, [peer] {
      if (!User(peer)) return;
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), TVN_SELCHANGED};
      NotifyParent(peer, &h);
    });
    QObject::connect(tw, &QTreeWidget::itemClicked, peer, [peer] {
      if (!User(peer)) return;
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), NM_CLICK};
      NotifyParent(peer, &h);
    });
    QObject::connect(tw, &QTreeWidget::itemDoubleClicked, peer, [peer] {
      if (!User(peer)) return;
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), NM_DBLCLK};
      NotifyParent(peer, &h);
    });
  } else if (c == "LISTBOX") {
    kind = Kind::ListBox;
    auto* lw = new QListWidget(pw);
    w = lw;
    obj = std::make_unique<CListBox>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    lw->viewport()->installEventFilter(peer);
    QObject::connect(lw, &QListWidget::currentRowChanged, peer, [peer] {
      // Selection changes and double-clicks reach the parent only with LBS_NOTIFY.
      if (User(peer) && (peer->style & LBS_NOTIFY)) NotifyCommand(peer, LBN_SELCHANGE);
    });
    QObject::connect(lw, &QListWidget::itemDoubleClicked, peer, [peer] {
      if (User(peer) && (peer->style & LBS_NOTIFY)) NotifyCommand(peer, LBN_DBLCLK);
    });
  } else if (c == "SCROLLBAR") {
    kind = Kind::ScrollBar;
    auto* sb = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, pw);
    sb->setRange(0, 100);
    w = sb;
    obj = std::make_unique<CScrollBar>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    // Each slider action maps to an SB_ code; any other action sends nothing.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, peer, [peer, sb](int action) {
      if (!User(peer)) return;
      UINT code;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
      }
      UINT pos = 0;
      // While dragging, the thumb's position is kept in scrollTrack and sent. For every other
      // action the bar is put back at scrollPos, the code goes out with position 0 and
      // SB_ENDSCROLL follows.
      if (code == SB_THUMBTRACK) {
        peer->scrollTrack = sb->sliderPosition();
        pos = static_cast<UINT>(peer->scrollTrack);
      } else {
        // The bar stays where the program put it.
        Program(peer, [&] { sb->setSliderPosition(peer->scrollPos); });
      }
      NotifyScroll(peer, code, pos);
      if (code != SB_THUMBTRACK) NotifyScroll(peer, SB_ENDSCROLL, 0);
    });
    // On release the last tracked position goes out as SB_THUMBPOSITION, then SB_ENDSCROLL, and
    // the bar is set back to scrollPos.
    QObject::connect(sb, &QAbstractSlider::sliderReleased, peer, [peer, sb] {
      if (!User(peer)) return;
      NotifyScroll(peer, SB_THUMBPOSITION, static_cast<UINT>(peer->scrollTrack));
      NotifyScroll(peer, SB_ENDSCROLL, 0);
      Program(peer, [&] { sb->setValue(peer->scrollPos); });
    });
  } else {
    // Unknown class: an empty window keeps ids and positions working.
    w = new QWidget(pw);
    obj = std::make_unique<CWnd>();
    peer = new WindowPeer(w, Kind::Window, obj.get(), id, style, ex);
  }

  // The peer takes the control object; a parent gets the peer appended to its children in creation
  // order.
  peer->text = text;
  peer->placeholder = std::move(obj);
  if (parent) {
    peer->parentPeer = parent;
    parent->children.push_back(peer);
  }
  w->setGeometry(geo);
  if (style & WS_DISABLED) w->setEnabled(false);
  // Without WS_TABSTOP a control takes no focus, except edits, combo boxes and list controls.
  if (!(style & WS_TABSTOP) && kind != Kind::Edit && kind != Kind::Combo && kind != Kind::List) w->setFocusPolicy(Qt::NoFocus);
  // A clicked button takes the focus, tab stop or not; Tab only reaches
  // tab stops.
  if (kind == Kind::Button && ButtonType(style) != BS_GROUPBOX)
    w->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  // A group box goes below its siblings so the controls within its frame are drawn and clicked
  // above it.
  if (kind == Kind::Button && ButtonType(style) == BS_GROUPBOX) w->lower();
  StaticMouseFromStyle(peer);
  // Visibility follows WS_VISIBLE only; CreateEx removes it and shows the window after OnCreate.
  w->setVisible((style & WS_VISIBLE) != 0);
  return peer;
}

void StaticMouseFromStyle(WindowPeer* p) {
  // A static lets mouse events pass to what lies below unless SS_NOTIFY is set; restyling calls
  // this again.
  if (p->kind == Kind::Static) p->widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(p->style & SS_NOTIFY));
}

void SetControlText(WindowPeer* p, const std::string& text) {
  // p->text stores the program's bytes so GetControlText can hand them back unchanged.
  Program(p, [&] {
    p->text = text;
    QString q = Q(text);
    QWidget* w = p->widget;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // An edit given a text shows it from its start, caret at 0.
      e->setMaxLength(std::max(e->maxLength(), static_cast<int>(q.size())));
      e->setText(q);
      e->setCursorPosition(0);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) pe->setPlainText(q);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) {
      if (cb->isEditable()) cb->setEditText(q);
      else cb->setCurrentIndex(cb->findText(q, Qt::MatchFixedString));
    } else w->update();
  });
}

std::string GetControlText(WindowPeer* p) {
  QWidget* w = p->widget;
  QString q;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) q = b->text();
  else if (auto* g = qobject_cast<QGroupBox*>(w)) q = g->title();
  else if (auto* l = qobject_cast<QLabel*>(w)) q = l->text();
  else if (auto* e = qobject_cast<QLineEdit*>(w)) q = e->text();
  else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) q = pe->toPlainText();
  else if (auto* cb = qobject_cast<QComboBox*>(w)) q = cb->currentText();
  else if (auto* ip = dynamic_cast<IpWidget*>(w)) {
    QStringList parts;
    for (QLineEdit* f : ip->fields) parts << (f->text().isEmpty() ? QString("0") : f->text());
    q = parts.join('.');
  } else return p->text;
  // Keep the program's own bytes when the control still shows them.
  if (q == Q(p->text)) return p->text;
  return A(q);
}
}  // namespace corvane::ui

// ---------------------------------------------------------------- CWnd::Create

namespace {
// What AfxRegisterWndClass recorded for a class: its style, cursor, background brush and icon.
struct WndClass {
  UINT style;
  HCURSOR cursor;
  HBRUSH background;
  HICON icon;
};
std::mutex g_classMutex;
// Lives for the program's lifetime; every access holds g_classMutex.
std::map<std::string, WndClass>& Classes() {
  static std::map<std::string, WndClass> m;
  return m;
}
// The names CreateControl builds itself, compared without regard to case.
bool ControlClass(const std::string& cls) {
  static const char* const kKnown[] = {"BUTTON", "STATIC", "EDIT", "COMBOBOX", "COMBOBOXEX32", "SYSLISTVIEW32",
                                       "SYSIPADDRESS32", "MSCTLS_PROGRESS32", "SYSTABCONTROL32",
                                       "SYSDATETIMEPICK32", "SYSTREEVIEW32", "LISTBOX", "SCROLLBAR"};
  std::string u = cls;
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const char* k : kKnown)
    if (u == k) return true;
  return false;
}
}  // namespace

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  char name[128];
  // The name is built from the style and the three handles, so equal arguments give the same name
  // and the same entry.
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  std::lock_guard<std::mutex> lock(g_classMutex);
  // emplace keeps the existing entry when the name is already there.
  auto it = Classes().emplace(name, WndClass{classStyle, cursor, background, icon}).first;
  return it->first.c_str();  // map nodes stay put
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, void* param) {
  // A non-null HWND with no CWnd behind it fails; a null one means no parent.
  CWnd* p = CWnd::FromHandle(parent);
  if (parent && !p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Width and height become the right and bottom edges; the HMENU value carries the child id.
  return CreateEx(exStyle, className, windowName, style, RECT{x, y, x + cx, y + cy}, p,
                  static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
  EnsureApplication();
  if (peer_) return FALSE;  // this object has its window already
  const bool child = (style & WS_CHILD) != 0;
  // A child needs a parent that has a window; the error says whether the parent or its window is
  // missing.
  if (child && (!parent || !parent->Peer())) {
    SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
    return FALSE;
  }
  std::string cls = className ? className : "";
  std::optional<WndClass> wc;
  // Control names skip the registry; any other non-empty name must have been registered. The
  // attributes are copied so the lock is not held during creation.
  if (!cls.empty() && !ControlClass(cls)) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    auto it = Classes().find(cls);
    if (it == Classes().end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return FALSE;
    }
    wc = it->second;
  }
  const std::string name = windowName ? windowName : "";
  // All widget work runs on the GUI thread through OnGui, whose lambda's result becomes ok.
  bool ok = OnGui([&]() -> bool {
    InstallAppFilter();
    WindowPeer* p;
    if (child) {
      // Shown once OnCreate has run.
      p = CreateControl(parent->Peer(), wc ? "" : cls.c_str(), static_cast<int>(id), name.c_str(),
                        style & ~WS_VISIBLE, exStyle, ToQRect(rect));
      // Rebind ties the peer to this object, and OnPeerAttached runs before OnCreate.
      p->Rebind(this);
      OnPeerAttached();
    } else {
      Qt::WindowFlags f = Qt::Window;
      // Without the full WS_CAPTION the window has no frame; with it, a title and a close button.
      if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
      else f |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
      // The owner is the top-level window of the parent's widget.
      QWidget* owner = parent && parent->GetQWidget() ? parent->GetQWidget()->window() : nullptr;
      // An owned window stays above its owner and goes with it.
      if (owner || (exStyle & WS_EX_TOOLWINDOW)) f |= Qt::Tool;
      auto* w = new QWidget(owner, f);
      // A pop-up without caption never takes the focus; a top-most one is
      // a tip.
      if ((style & WS_CAPTION) != WS_CAPTION) {
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        f |= Qt::WindowDoesNotAcceptFocus;
        // A top-most pop-up without caption swaps its window type for ToolTip and keeps the other
        // flags.
        if (exStyle & WS_EX_TOPMOST) f = (f & ~Qt::WindowType_Mask) | Qt::ToolTip;
        w->setWindowFlags(f);
      }
      w->setGeometry(ToQRect(rect));
      w->setWindowTitle(Q(name));
      p = new WindowPeer(w, Kind::Window, this, 0, style, exStyle);
      p->text = name;
      if (style & WS_DISABLED) w->setEnabled(false);
    }
    // CreateControl got the style without WS_VISIBLE; the peer keeps the full one.
    p->style = style;
    if (wc) {
      p->classBrush = wc->background;
      if (wc->cursor) {
        p->cursor = wc->cursor;
        p->widget->setCursor(CursorOf(wc->cursor));
      }
    }
    // Fields in CREATESTRUCT order, from the creation parameter to the extended style; rect
    // {10,20,110,70} gives cy 50, cx 100, y 20, x 10.
    CREATESTRUCT cs{param, nullptr, child ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)) : nullptr,
                    parent ? parent->m_hWnd : nullptr, rect.bottom - rect.top, rect.right - rect.left, rect.top,
                    rect.left, static_cast<LONG>(style), windowName, className, exStyle};
    // guard tells whether OnCreate destroyed the widget.
    QPointer<QWidget> guard(p->widget);
    if (OnCreate(&cs) == -1) {
      // On -1 the window is destroyed unless OnCreate already did so, and CreateEx returns FALSE.
      if (guard && peer_) DestroyWindow();
      return false;
    }
    // A window destroyed during OnCreate fails creation even when OnCreate returned success.
    if (!guard || !peer_) return false;
    if (style & WS_VISIBLE) p->widget->show();
    return true;
  });
  return ok ? TRUE : FALSE;
}
