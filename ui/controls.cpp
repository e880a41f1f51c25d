#include "ui/controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <cstring>
#include <cstdio>
#include <optional>
#include <mutex>
#include <map>

#include "platform/testclock.h"
#include "ui/app.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/imagelist.h"
#include "ui/listctrl.h"
#include "ui/qtbridge.h"
#include "ui/resload.h"

using namespace corvane::ui;

namespace {
// Runs a program change of a control: Qt signals raised meanwhile are not
// user actions and send no notification.
template <class F>
auto Program(WindowPeer* p, F&& f) -> decltype(f()) {
  struct Guard {
    WindowPeer* p;
    bool old;
    ~Guard() { p->programChange = old; }
  } g{p, p->programChange};
  p->programChange = true;
  return f();
}

bool User(WindowPeer* p) { return p && !p->programChange && !p->dying; }

// An edit's text limit bounds what the user types, not what the program
// sets (as EM_LIMITTEXT): Qt's maxLength also cuts set texts, so it follows
// the text while that is longer than the limit.
constexpr int kDefaultEditLimit = 32767;
void FitEditLimit(QLineEdit* e) {
  const QVariant v = e->property("corvaneEditLimit");
  const int limit = v.isValid() ? v.toInt() : kDefaultEditLimit;
  e->setMaxLength(std::max(limit, static_cast<int>(e->text().size())));
}

DWORD ButtonType(DWORD style) { return style & BS_TYPEMASK; }

// The IP-address control: four fields.
class IpWidget : public QWidget {
 public:
  explicit IpWidget(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
      fields[i] = new QLineEdit(this);
      // Digits only; a value over 255 is taken down to 255 as it is typed.
      fields[i]->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), fields[i]));
      fields[i]->setAlignment(Qt::AlignCenter);
      fields[i]->setFrame(false);
      fields[i]->installEventFilter(this);
      QObject::connect(fields[i], &QLineEdit::textEdited, this, [this, i] { Typed(i); });
      lay->addWidget(fields[i]);
      if (i < 3) lay->addWidget(new QLabel(".", this));
    }
  }
  QLineEdit* fields[4];

 protected:
  // The keyboard of the address control: "." (or a blank) moves on from a
  // field with digits before the caret; Backspace at a field's start and
  // Left / Right at its ends cross to the neighbour field.
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() != QEvent::KeyPress) return false;
    int i = 0;
    while (i < 4 && fields[i] != obj) ++i;
    if (i == 4) return false;
    QLineEdit* f = fields[i];
    auto* ke = static_cast<QKeyEvent*>(ev);
    const bool caretOnly = !f->hasSelectedText();
    const QString t = ke->text();
    if (t == "." || t == " ") {
      if (caretOnly && f->cursorPosition() > 0 && !f->text().isEmpty()) GoTo(i + 1, true);
      return true;
    }
    switch (ke->key()) {
      case Qt::Key_Backspace:
        if (caretOnly && f->cursorPosition() == 0 && i > 0) {
          GoTo(i - 1, false);
          return true;
        }
        return false;
      case Qt::Key_Left:
        if (caretOnly && f->cursorPosition() == 0 && i > 0) {
          GoTo(i - 1, false);
          return true;
        }
        return false;
      case Qt::Key_Right:
        if (caretOnly && f->cursorPosition() == f->text().size() && i < 3) {
          GoTo(i + 1, false);
          fields[i + 1]->setCursorPosition(0);
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  // A field keeps at most 255; its third digit moves on to the next field.
  void Typed(int i) {
    QLineEdit* f = fields[i];
    if (f->text().toInt() > 255) f->setText(QStringLiteral("255"));
    if (f->text().size() == 3 && f->cursorPosition() == 3 && i < 3) GoTo(i + 1, true);
  }
  // Into field i: all of it selected (as when moving on) or the caret at its end.
  void GoTo(int i, bool selectAll) {
    if (i < 0 || i > 3) return;
    fields[i]->setFocus(Qt::OtherFocusReason);
    if (selectAll) fields[i]->selectAll();
    else fields[i]->end(false);
  }
};

QImage ComboImage(const CImageList* list, int i) { return ImageListImage(list, i); }
}  // namespace

// ---------------------------------------------------------------- factory

namespace {
// WM_VSCROLL / WM_HSCROLL of a scroll bar control to its parent.
void NotifyScroll(WindowPeer* bar, UINT code, UINT pos) {
  CWnd* parent = bar->Parent();
  if (!parent || bar->dying) return;
  auto* sb = static_cast<CScrollBar*>(bar->owner);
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
    const int top = fm.height() / 2;
    const QRect frame = rect().adjusted(0, top, -1, -1);
    // "&" marks a mnemonic and is not drawn; "&&" draws one.
    QString text = title();
    text.replace(QLatin1String("&&"), QString(QChar(1))).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    const int gapFrom = 6, gapTo = text.isEmpty() ? gapFrom : gapFrom + fm.horizontalAdvance(text) + 4;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(frame.left(), frame.top(), std::min(gapFrom, frame.right()), frame.top());
    if (gapTo < frame.right()) p.drawLine(gapTo, frame.top(), frame.right(), frame.top());
    p.drawLine(frame.right(), frame.top(), frame.right(), frame.bottom());
    p.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
    p.drawLine(frame.left(), frame.top(), frame.left(), frame.bottom());
    if (text.isEmpty()) return;
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(gapFrom + 2, 0, width() - gapFrom - 2, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text);
  }
};
}  // namespace

namespace corvane::ui {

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
  QRect geo = px;

  if (c == "BUTTON") {
    kind = Kind::Button;
    DWORD t = ButtonType(style);
    QAbstractButton* b = nullptr;
    if (t == BS_GROUPBOX) {
      auto* g = new FrameGroupBox(Q(text), pw);
      w = g;
    } else if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
      auto* cb = new QCheckBox(Q(text), pw);
      cb->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
      b = cb;
    } else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
      auto* rb = new QRadioButton(Q(text), pw);
      rb->setAutoExclusive(false);
      // Radio groups run from a WS_GROUP control to the next one.
      QVariant gv = pw ? pw->property("corvane_radiogroup") : QVariant();
      auto* group = gv.isValid() ? reinterpret_cast<QButtonGroup*>(gv.value<quintptr>()) : nullptr;
      if (!group || (style & WS_GROUP)) {
        group = new QButtonGroup(pw);
        if (pw) pw->setProperty("corvane_radiogroup", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(group)));
      }
      group->setExclusive(t == BS_AUTORADIOBUTTON);
      group->addButton(rb);
      b = rb;
    } else {
      auto* pb = new QPushButton(Q(text), pw);
      pb->setAutoDefault(false);
      b = pb;
    }
    if (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON && pw) pw->setProperty("corvane_radiogroup", QVariant());
    if (b) w = b;
    obj = std::make_unique<CButton>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    if (b) {
      QObject::connect(b, &QAbstractButton::clicked, peer, [peer, b, t] {
        if (!User(peer)) return;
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
      if (text.size() > 1 && text[0] == '#') {
        int rid = std::atoi(text.c_str() + 1);
        HBITMAP bm = t == SS_BITMAP ? LoadBitmapById(rid) : nullptr;
        if (bm) {
          if (QImage* img = ImageOf(bm)) {
            l->setPixmap(QPixmap::fromImage(*img));
            if (!(style & SS_REALSIZEIMAGE) && !(style & SS_CENTERIMAGE)) geo.setSize(img->size());
          }
        }
      }
      // A picture stands at the top-left of a box taller or wider than it,
      // unless the style centres it.
      l->setAlignment(style & SS_CENTERIMAGE ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      text.clear();
    } else {
      l->setText(Q(text));
      l->setWordWrap(t != SS_LEFTNOWORDWRAP);
      Qt::Alignment a = Qt::AlignTop;
      if (t == SS_CENTER) a |= Qt::AlignHCenter;
      else if (t == SS_RIGHT) a |= Qt::AlignRight;
      else a |= Qt::AlignLeft;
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
      e->viewport()->installEventFilter(peer);
      QObject::connect(e, &QPlainTextEdit::textChanged, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, EN_CHANGE);
      });
    } else {
      auto* e = new QLineEdit(Q(text), pw);
      if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
      e->setReadOnly(style & ES_READONLY);
      if (style & ES_NUMBER) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      if (style & ES_CENTER) e->setAlignment(Qt::AlignCenter);
      else if (style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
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
    w = CreateListWidget(pw, &peer, list, id, style, ex);
    kind = Kind::List;
  } else if (c == "SYSIPADDRESS32") {
    kind = Kind::IpAddress;
    auto* ip = new IpWidget(pw);
    w = ip;
    obj = std::make_unique<CIPAddressCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    for (QLineEdit* f : ip->fields) {
      QObject::connect(f, &QLineEdit::textEdited, peer, [peer] {
        if (User(peer)) NotifyCommand(peer, EN_CHANGE);
      });
    }
  } else if (c == "MSCTLS_PROGRESS32") {
    kind = Kind::Progress;
    auto* pb = new QProgressBar(pw);
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    w = pb;
    obj = std::make_unique<CProgressCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
  } else if (c == "SYSTABCONTROL32") {
    kind = Kind::Tab;
    auto* tb = new QTabBar(pw);
    tb->setExpanding(false);
    w = tb;
    obj = std::make_unique<CTabCtrl>();
    peer = new WindowPeer(w, kind, obj.get(), id, style, ex);
    QObject::connect(tb, &QTabBar::currentChanged, peer, [peer](int) {
      if (!User(peer)) return;
      NMHDR h{nullptr, static_cast<UINT_PTR>(peer->id), TCN_SELCHANGE};
      NotifyParent(peer, &h);
    });
  } else if (c == "SYSDATETIMEPICK32") {
    kind = Kind::DateTime;
    // Starts at the program's clock (pinned in tests), as the control
    // starts at the local time.
    auto* dt = new QDateTimeEdit(QDateTime::fromSecsSinceEpoch(corvane::TimeNow()), pw);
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

  peer->text = text;
  peer->placeholder = std::move(obj);
  if (parent) {
    peer->parentPeer = parent;
    parent->children.push_back(peer);
  }
  w->setGeometry(geo);
  if (style & WS_DISABLED) w->setEnabled(false);
  if (!(style & WS_TABSTOP) && kind != Kind::Edit && kind != Kind::Combo && kind != Kind::List) w->setFocusPolicy(Qt::NoFocus);
  // A clicked button takes the focus, tab stop or not; Tab only reaches
  // tab stops.
  if (kind == Kind::Button && ButtonType(style) != BS_GROUPBOX)
    w->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  if (kind == Kind::Button && ButtonType(style) == BS_GROUPBOX) w->lower();
  StaticMouseFromStyle(peer);
  w->setVisible((style & WS_VISIBLE) != 0);
  return peer;
}

void StaticMouseFromStyle(WindowPeer* p) {
  if (p->kind == Kind::Static) p->widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(p->style & SS_NOTIFY));
}

void SetControlText(WindowPeer* p, const std::string& text) {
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

// ---------------------------------------------------------------- helpers

namespace {
template <class W>
W* As(const CWnd* wnd) {
  WindowPeer* p = wnd->Peer();
  return p ? qobject_cast<W*>(p->widget) : nullptr;
}

WindowPeer* CreateStandalone(CWnd* self, const char* cls, LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  if (!parent || !parent->Peer() || self->Peer()) return nullptr;
  return OnGui([&]() -> WindowPeer* {
    WindowPeer* p = CreateControl(parent->Peer(), cls, static_cast<int>(id), text, style, 0, ToQRect(rc));
    p->Rebind(self);
    self->OnPeerAttached();
    return p;
  });
}
}  // namespace

// ---------------------------------------------------------------- CWnd::Create

namespace {
struct WndClass {
  UINT style;
  HCURSOR cursor;
  HBRUSH background;
  HICON icon;
};
std::mutex g_classMutex;
std::map<std::string, WndClass>& Classes() {
  static std::map<std::string, WndClass> m;
  return m;
}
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
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  std::lock_guard<std::mutex> lock(g_classMutex);
  auto it = Classes().emplace(name, WndClass{classStyle, cursor, background, icon}).first;
  return it->first.c_str();  // map nodes stay put
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, void* param) {
  CWnd* p = CWnd::FromHandle(parent);
  if (parent && !p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return CreateEx(exStyle, className, windowName, style, RECT{x, y, x + cx, y + cy}, p,
                  static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
  EnsureApplication();
  if (peer_) return FALSE;  // this object has its window already
  const bool child = (style & WS_CHILD) != 0;
  if (child && (!parent || !parent->Peer())) {
    SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
    return FALSE;
  }
  std::string cls = className ? className : "";
  std::optional<WndClass> wc;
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
  bool ok = OnGui([&]() -> bool {
    InstallAppFilter();
    WindowPeer* p;
    if (child) {
      // Shown once OnCreate has run.
      p = CreateControl(parent->Peer(), wc ? "" : cls.c_str(), static_cast<int>(id), name.c_str(),
                        style & ~WS_VISIBLE, exStyle, ToQRect(rect));
      p->Rebind(this);
      OnPeerAttached();
    } else {
      Qt::WindowFlags f = Qt::Window;
      if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
      else f |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
      QWidget* owner = parent && parent->GetQWidget() ? parent->GetQWidget()->window() : nullptr;
      // An owned window stays above its owner and goes with it.
      if (owner || (exStyle & WS_EX_TOOLWINDOW)) f |= Qt::Tool;
      auto* w = new QWidget(owner, f);
      // A pop-up without caption never takes the focus; a top-most one is
      // a tip.
      if ((style & WS_CAPTION) != WS_CAPTION) {
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        f |= Qt::WindowDoesNotAcceptFocus;
        if (exStyle & WS_EX_TOPMOST) f = (f & ~Qt::WindowType_Mask) | Qt::ToolTip;
        w->setWindowFlags(f);
      }
      w->setGeometry(ToQRect(rect));
      w->setWindowTitle(Q(name));
      p = new WindowPeer(w, Kind::Window, this, 0, style, exStyle);
      p->text = name;
      if (style & WS_DISABLED) w->setEnabled(false);
    }
    p->style = style;
    if (wc) {
      p->classBrush = wc->background;
      if (wc->cursor) {
        p->cursor = wc->cursor;
        p->widget->setCursor(CursorOf(wc->cursor));
      }
    }
    CREATESTRUCT cs{param, nullptr, child ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)) : nullptr,
                    parent ? parent->m_hWnd : nullptr, rect.bottom - rect.top, rect.right - rect.left, rect.top,
                    rect.left, static_cast<LONG>(style), windowName, className, exStyle};
    QPointer<QWidget> guard(p->widget);
    if (OnCreate(&cs) == -1) {
      if (guard && peer_) DestroyWindow();
      return false;
    }
    if (!guard || !peer_) return false;
    if (style & WS_VISIBLE) p->widget->show();
    return true;
  });
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- CScrollBar

namespace {
// The Qt bar shows the program's values: a page makes the last position
// max - page + 1.
void ShowScrollValues(WindowPeer* p) {
  auto* sb = qobject_cast<QScrollBar*>(p->widget);
  if (!sb) return;
  Program(p, [&] {
    int top = p->scrollPage > 0 ? std::max(p->scrollMin, p->scrollMax - static_cast<int>(p->scrollPage) + 1)
                                : p->scrollMax;
    sb->setRange(p->scrollMin, top);
    sb->setPageStep(p->scrollPage > 0 ? static_cast<int>(p->scrollPage) : 10);
    sb->setValue(p->scrollPos);
  });
}
int ScrollLimit(const WindowPeer* p) {
  return p->scrollPage > 0 ? std::max(p->scrollMin, p->scrollMax - static_cast<int>(p->scrollPage) + 1)
                           : p->scrollMax;
}
}  // namespace

CScrollBar::CScrollBar() = default;
BOOL CScrollBar::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "SCROLLBAR", "", style, rc, parent, id) != nullptr;
}
int CScrollBar::GetScrollPos() const {
  return peer_ ? OnGui([&] { return peer_->scrollPos; }) : 0;
}
int CScrollBar::SetScrollPos(int pos, BOOL) {
  if (!peer_) return 0;
  return OnGui([&]() -> int {
    int prev = peer_->scrollPos;
    peer_->scrollPos = std::clamp(pos, peer_->scrollMin, std::max(peer_->scrollMin, ScrollLimit(peer_)));
    ShowScrollValues(peer_);
    return prev;
  });
}
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
  OnGui([&] {
    if (minPos) *minPos = peer_ ? peer_->scrollMin : 0;
    if (maxPos) *maxPos = peer_ ? peer_->scrollMax : 0;
  });
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(&si, redraw);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL) {
  if (!peer_ || !info) {
    SetLastError(peer_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  OnGui([&] {
    if (info->fMask & SIF_RANGE) {
      peer_->scrollMin = info->nMin;
      peer_->scrollMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) {
      // The page is at most the whole range.
      peer_->scrollPage = std::min<UINT>(info->nPage, static_cast<UINT>(peer_->scrollMax - peer_->scrollMin + 1));
    }
    if (info->fMask & SIF_POS) peer_->scrollPos = info->nPos;
    peer_->scrollPos = std::clamp(peer_->scrollPos, peer_->scrollMin, std::max(peer_->scrollMin, ScrollLimit(peer_)));
    ShowScrollValues(peer_);
  });
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const {
  if (!peer_ || !info) {
    SetLastError(peer_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  OnGui([&] {
    info->fMask = mask;
    if (mask & SIF_RANGE) {
      info->nMin = peer_->scrollMin;
      info->nMax = peer_->scrollMax;
    }
    if (mask & SIF_PAGE) info->nPage = peer_->scrollPage;
    if (mask & SIF_POS) info->nPos = peer_->scrollPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = peer_->scrollTrack;
  });
  return TRUE;
}
int CScrollBar::GetScrollLimit() const {
  return peer_ ? OnGui([&] { return ScrollLimit(peer_); }) : 0;
}
void CScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
BOOL CScrollBar::EnableScrollBar(UINT arrows) {
  EnableWindow(arrows != ESB_DISABLE_BOTH);
  return TRUE;
}

// ---------------------------------------------------------------- CButton

CButton::CButton() = default;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "BUTTON", caption, style, rc, parent, id) != nullptr;
}

int CButton::GetCheck() const {
  return OnGui([&]() -> int {
    auto* b = As<QAbstractButton>(this);
    if (!b || !b->isCheckable()) return BST_UNCHECKED;
    if (auto* cb = qobject_cast<QCheckBox*>(b); cb && cb->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  });
}

void CButton::SetCheck(int check) {
  OnGui([&] {
    auto* b = As<QAbstractButton>(this);
    if (!b || !b->isCheckable()) return;
    Program(peer_, [&] {
      if (auto* cb = qobject_cast<QCheckBox*>(b); cb && check == BST_INDETERMINATE) {
        cb->setTristate(true);
        cb->setCheckState(Qt::PartiallyChecked);
        return;
      }
      QButtonGroup* g = b->group();
      bool excl = g && g->exclusive();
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
UINT CButton::GetButtonStyle() const { return peer_ ? (peer_->style & 0xFFFF) : 0; }
void CButton::SetButtonStyle(UINT style, BOOL) {
  if (!peer_) return;
  OnGui([&] {
    peer_->style = (peer_->style & ~0xFFFFu) | (style & 0xFFFF);
    peer_->widget->update();
  });
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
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
  return nullptr;
}

void CBitmapButton::PreSubclassWindow() {
  if (peer_) {
    OnGui([&] {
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

// ---------------------------------------------------------------- CEdit

CEdit::CEdit() = default;
BOOL CEdit::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "EDIT", "", style, rc, parent, id) != nullptr;
}
void CEdit::SetLimitText(UINT max) {
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      e->setProperty("corvaneEditLimit", max == 0 ? kDefaultEditLimit : static_cast<int>(std::min<UINT>(max, 0x7FFFFFFE)));
      FitEditLimit(e);
    }
  });
}
UINT CEdit::GetLimitText() const {
  return OnGui([&]() -> UINT {
    auto* e = As<QLineEdit>(this);
    if (!e) return 0;
    const QVariant v = e->property("corvaneEditLimit");
    return v.isValid() ? v.toUInt() : kDefaultEditLimit;
  });
}
void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      if (e->hasSelectedText()) {
        start = e->selectionStart();
        end = e->selectionEnd();
      } else {
        start = end = e->cursorPosition();
      }
    } else if (auto* pe = As<QPlainTextEdit>(this)) {
      start = pe->textCursor().selectionStart();
      end = pe->textCursor().selectionEnd();
    }
  });
}
DWORD CEdit::GetSel() const {
  int s, e;
  GetSel(s, e);
  return MAKELONG(s, e);
}
void CEdit::SetSel(int start, int end, BOOL) {
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      int len = e->text().size();
      if (start == -1) {
        e->deselect();
        return;
      }
      int a = std::clamp(start, 0, len);
      int b = (end < 0) ? len : std::clamp(end, 0, len);
      e->setSelection(a, b - a);
    }
  });
}
void CEdit::ReplaceSel(LPCSTR text, BOOL) {
  OnGui([&] {
    Program(peer_, [&] {
      if (auto* e = As<QLineEdit>(this)) e->insert(Q(text));
      else if (auto* pe = As<QPlainTextEdit>(this)) pe->insertPlainText(Q(text));
      peer_->text = GetControlText(peer_);
    });
  });
}
void CEdit::SetReadOnly(BOOL ro) {
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) e->setReadOnly(ro);
    else if (auto* pe = As<QPlainTextEdit>(this)) pe->setReadOnly(ro);
  });
}
namespace {
// Draws an edit's hidden text with the character the program chose.
class EchoCharStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter && w) {
      const QVariant c = w->property("corvaneEchoChar");
      if (c.isValid()) return c.toInt();
    }
    return QProxyStyle::styleHint(hint, opt, w, ret);
  }
};
}  // namespace

void CEdit::SetPasswordChar(char ch) {
  OnGui([&] {
    auto* e = As<QLineEdit>(this);
    if (!e) return;
    // The character given is the one shown for each typed one; 0 shows the
    // text itself.
    if (ch) {
      static EchoCharStyle* echo = new EchoCharStyle;
      e->setProperty("corvaneEchoChar", static_cast<int>(static_cast<unsigned char>(ch)));
      if (e->style() != echo) e->setStyle(echo);
      QEvent changed(QEvent::StyleChange);  // the edit reads the character anew
      QCoreApplication::sendEvent(e, &changed);
      peer_->style |= ES_PASSWORD;
    } else {
      peer_->style &= ~ES_PASSWORD;
    }
    e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
  });
}
int CEdit::GetLineCount() const {
  return OnGui([&]() -> int {
    if (auto* pe = As<QPlainTextEdit>(this)) return pe->blockCount();
    return 1;
  });
}
namespace {
// Lines of an edit: a one-line edit has one; a multi-line edit one per
// text block. The caret position, for the "current line" forms.
std::vector<std::string> EditLines(const CEdit* e, int* caret) {
  return OnGui([&]() -> std::vector<std::string> {
    std::vector<std::string> lines;
    if (auto* le = As<QLineEdit>(e)) {
      lines.push_back(A(le->text()));
      if (caret) *caret = le->cursorPosition();
    } else if (auto* pe = As<QPlainTextEdit>(e)) {
      for (QTextBlock b = pe->document()->begin(); b.isValid(); b = b.next()) lines.push_back(A(b.text()));
      if (caret) *caret = pe->textCursor().position();
    }
    return lines;
  });
}
// Line holding character index ch (positions count one per line break).
int LineOfChar(const std::vector<std::string>& lines, int ch) {
  int start = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    int len = static_cast<int>(QString::fromUtf8(lines[i].c_str()).size());
    if (ch <= start + len) return static_cast<int>(i);
    start += len + 1;
  }
  return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}
}  // namespace

int CEdit::GetLine(int nIndex, LPSTR buf) const {
  if (!buf) return 0;
  WORD room;
  std::memcpy(&room, buf, sizeof room);
  return GetLine(nIndex, buf, room);
}
int CEdit::GetLine(int nIndex, LPSTR buf, int maxLength) const {
  std::vector<std::string> lines = EditLines(this, nullptr);
  if (!buf || maxLength <= 0 || nIndex < 0 || nIndex >= static_cast<int>(lines.size())) return 0;
  const std::string& l = lines[static_cast<size_t>(nIndex)];
  size_t n = std::min(l.size(), static_cast<size_t>(maxLength));
  std::memcpy(buf, l.data(), n);
  return static_cast<int>(n);
}
int CEdit::LineLength(int nChar) const {
  int caret = 0;
  std::vector<std::string> lines = EditLines(this, &caret);
  if (lines.empty()) return 0;
  int line = LineOfChar(lines, nChar < 0 ? caret : nChar);
  return static_cast<int>(QString::fromUtf8(lines[static_cast<size_t>(line)].c_str()).size());
}
int CEdit::LineIndex(int nLine) const {
  int caret = 0;
  std::vector<std::string> lines = EditLines(this, &caret);
  if (nLine < 0) nLine = LineOfChar(lines, caret);
  if (nLine >= static_cast<int>(lines.size())) return -1;
  int start = 0;
  for (int i = 0; i < nLine; ++i) start += static_cast<int>(QString::fromUtf8(lines[static_cast<size_t>(i)].c_str()).size()) + 1;
  return start;
}
int CEdit::LineFromChar(int nChar) const {
  int caret = 0;
  std::vector<std::string> lines = EditLines(this, &caret);
  return LineOfChar(lines, nChar < 0 ? caret : nChar);
}

void CEdit::Clear() {
  OnGui([&] {
    Program(peer_, [&] {
      if (auto* e = As<QLineEdit>(this)) e->del();
    });
  });
}

// ---------------------------------------------------------------- CComboBox

CComboBox::CComboBox() = default;
BOOL CComboBox::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "COMBOBOX", "", style, rc, parent, id) != nullptr;
}

int CComboBox::AddString(LPCSTR text) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb) return CB_ERR;
    return Program(peer_, [&]() -> int {
      QString q = Q(text);
      int at = cb->count();
      if (peer_->style & CBS_SORT) {
        at = 0;
        while (at < cb->count() && QString::compare(cb->itemText(at), q, Qt::CaseInsensitive) <= 0) ++at;
      }
      cb->insertItem(at, q);
      cb->setItemData(at, QByteArray(text ? text : ""), Qt::UserRole + 1);
      if (cb->count() == 1 && !cb->isEditable()) cb->setCurrentIndex(-1);
      return at;
    });
  });
}

int CComboBox::InsertString(int index, LPCSTR text) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb || index > cb->count()) return CB_ERR;
    return Program(peer_, [&]() -> int {
      int at = index < 0 ? cb->count() : index;
      int cur = cb->currentIndex();
      cb->insertItem(at, Q(text));
      cb->setItemData(at, QByteArray(text ? text : ""), Qt::UserRole + 1);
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
      return cb->count();
    });
  });
}

void CComboBox::ResetContent() {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this)) Program(peer_, [&] {
        cb->clear();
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
    if (cb->isEditable() && i >= 0 && cb->currentText() != cb->itemText(i)) return CB_ERR;
    return i;
  });
}
int CComboBox::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* cb = As<QComboBox>(this);
    if (!cb) return CB_ERR;
    return Program(peer_, [&]() -> int {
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
    if (raw.isValid() && Q(raw.toByteArray().toStdString()) == cb->itemText(index)) return raw.toByteArray().toStdString();
    return A(cb->itemText(index));
  });
}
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
    cb->setItemData(index, QVariant::fromValue<qulonglong>(data), Qt::UserRole);
    return 0;
  });
}
DWORD_PTR CComboBox::GetItemData(int index) const {
  return OnGui([&]() -> DWORD_PTR {
    auto* cb = As<QComboBox>(this);
    if (!cb || index < 0 || index >= cb->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return cb->itemData(index, Qt::UserRole).value<qulonglong>();
  });
}

namespace {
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
    return cb && cb->view() && cb->view()->isVisible();
  });
}
int CComboBox::SetDroppedWidth(UINT width) {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this)) cb->view()->setMinimumWidth(static_cast<int>(width));
  });
  return static_cast<int>(width);
}
void CComboBox::LimitText(int max) {
  OnGui([&] {
    if (auto* cb = As<QComboBox>(this); cb && cb->lineEdit()) cb->lineEdit()->setMaxLength(max > 0 ? max : 32767);
  });
}

// ---------------------------------------------------------------- CComboBoxEx

int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item) {
  if (!item) return -1;
  int at = InsertString(static_cast<int>(item->iItem), (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "");
  if (at < 0) return -1;
  COMBOBOXEXITEM copy = *item;
  copy.iItem = at;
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
      if ((item->mask & CBEIF_TEXT) && item->pszText) {
        cb->setItemText(i, Q(item->pszText));
        cb->setItemData(i, QByteArray(item->pszText), Qt::UserRole + 1);
      }
      if (item->mask & CBEIF_IMAGE) {
        cb->setItemData(i, item->iImage, Qt::UserRole + 2);
        QImage img = ComboImage(images_, item->iImage);
        cb->setItemIcon(i, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
      }
      if (item->mask & CBEIF_SELECTEDIMAGE) cb->setItemData(i, item->iSelectedImage, Qt::UserRole + 3);
      if (item->mask & CBEIF_LPARAM) cb->setItemData(i, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(item->lParam)), Qt::UserRole);
    });
    return TRUE;
  });
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) const {
  if (!item) return FALSE;
  int i = static_cast<int>(item->iItem);
  if (i < 0 || i >= GetCount()) return FALSE;
  if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    CString s;
    GetLBText(i, s);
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

// ---------------------------------------------------------------- CIPAddressCtrl

CIPAddressCtrl::CIPAddressCtrl() = default;

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    if (!ip) return;
    Program(peer_, [&] {
      BYTE f[4] = {f0, f1, f2, f3};
      for (int i = 0; i < 4; ++i) ip->fields[i]->setText(QString::number(f[i]));
    });
  });
}
void CIPAddressCtrl::SetAddress(DWORD a) { SetAddress(a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF); }
int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  BYTE* out[4] = {&f0, &f1, &f2, &f3};
  return OnGui([&]() -> int {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
      QString t = ip ? ip->fields[i]->text() : QString();
      if (!t.isEmpty()) ++filled;
      *out[i] = static_cast<BYTE>(std::clamp(t.toInt(), 0, 255));
    }
    return filled;
  });
}
int CIPAddressCtrl::GetAddress(DWORD& a) const {
  BYTE f[4];
  int n = GetAddress(f[0], f[1], f[2], f[3]);
  a = (DWORD(f[0]) << 24) | (DWORD(f[1]) << 16) | (DWORD(f[2]) << 8) | f[3];
  return n;
}
void CIPAddressCtrl::ClearAddress() {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    if (ip) Program(peer_, [&] {
        for (QLineEdit* f : ip->fields) f->clear();
      });
  });
}
BOOL CIPAddressCtrl::IsBlank() const {
  BYTE a, b, c, d;
  return GetAddress(a, b, c, d) == 0;
}
void CIPAddressCtrl::SetFieldFocus(WORD field) {
  OnGui([&] {
    auto* ip = peer_ ? dynamic_cast<IpWidget*>(peer_->widget) : nullptr;
    if (ip && field < 4) ip->fields[field]->setFocus();
  });
}

// ---------------------------------------------------------------- CProgressCtrl

CProgressCtrl::CProgressCtrl() = default;
void CProgressCtrl::SetRange(short lo, short hi) { SetRange32(lo, hi); }
void CProgressCtrl::SetRange32(int lo, int hi) {
  OnGui([&] {
    if (auto* p = As<QProgressBar>(this)) p->setRange(lo, hi);
  });
}
void CProgressCtrl::GetRange(int& lo, int& hi) const {
  lo = hi = 0;
  OnGui([&] {
    if (auto* p = As<QProgressBar>(this)) {
      lo = p->minimum();
      hi = p->maximum();
    }
  });
}
int CProgressCtrl::SetPos(int pos) {
  return OnGui([&]() -> int {
    auto* p = As<QProgressBar>(this);
    if (!p) return 0;
    int prev = std::max(p->value(), p->minimum());
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return prev;
  });
}
int CProgressCtrl::GetPos() const {
  return OnGui([&]() -> int {
    auto* p = As<QProgressBar>(this);
    return p ? std::max(p->value(), p->minimum()) : 0;
  });
}
int CProgressCtrl::OffsetPos(int d) { return SetPos(GetPos() + d); }
int CProgressCtrl::SetStep(int s) {
  int prev = step_;
  step_ = s;
  return prev;
}
int CProgressCtrl::StepIt() {
  int lo, hi;
  GetRange(lo, hi);
  int next = GetPos() + step_;
  if (next > hi) next = lo + (next - hi);  // wraps as the original control does
  return SetPos(next);
}

// ---------------------------------------------------------------- CTabCtrl

CTabCtrl::CTabCtrl() = default;
LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
  return OnGui([&]() -> LONG {
    auto* t = As<QTabBar>(this);
    if (!t) return -1;
    return Program(peer_, [&] { return t->insertTab(index, Q(text)); });
  });
}
LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
  return InsertItem(index, item && (item->mask & TCIF_TEXT) ? item->pszText : "");
}
BOOL CTabCtrl::DeleteItem(int index) {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTabBar>(this);
    if (!t || index < 0 || index >= t->count()) return FALSE;
    Program(peer_, [&] { t->removeTab(index); });
    return TRUE;
  });
}
BOOL CTabCtrl::DeleteAllItems() {
  while (GetItemCount() > 0) DeleteItem(0);
  return TRUE;
}
int CTabCtrl::GetItemCount() const {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    return t ? t->count() : 0;
  });
}
int CTabCtrl::GetCurSel() const {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    return t ? t->currentIndex() : -1;
  });
}
int CTabCtrl::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* t = As<QTabBar>(this);
    if (!t) return -1;
    int prev = t->currentIndex();
    if (index < 0 || index >= t->count()) return -1;
    Program(peer_, [&] { t->setCurrentIndex(index); });
    return prev;
  });
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rc) {
  if (!rc) return;
  int h = OnGui([&] {
    auto* t = As<QTabBar>(this);
    return t ? t->sizeHint().height() : 20;
  });
  if (larger) rc->top -= h;
  else rc->top += h;
}

// ---------------------------------------------------------------- CListBox

CListBox::CListBox() = default;
int CListBox::AddString(LPCSTR text) { return InsertString(-1, text); }
int CListBox::InsertString(int index, LPCSTR text) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l) return LB_ERR;
    int at = index < 0 ? l->count() : std::min(index, l->count());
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
    return l ? l->currentRow() : LB_ERR;
  });
}
int CListBox::SetCurSel(int index) {
  return OnGui([&]() -> int {
    auto* l = As<QListWidget>(this);
    if (!l) return LB_ERR;
    Program(peer_, [&] { l->setCurrentRow(index < l->count() ? index : -1); });
    return index >= 0 && index < l->count() ? index : LB_ERR;
  });
}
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
      int i = start < 0 ? k : (start + 1 + k) % n;
      if (QString::compare(l->item(i)->text(), Q(text), Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
  });
}

// ---------------------------------------------------------------- CDateTimeCtrl

CDateTimeCtrl::CDateTimeCtrl() = default;
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* t) {
  if (!t) return FALSE;
  return OnGui([&]() -> BOOL {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return FALSE;
    QDateTime dt(QDate(t->wYear, t->wMonth, t->wDay), QTime(t->wHour, t->wMinute, t->wSecond));
    if (!dt.isValid()) return FALSE;
    Program(peer_, [&] { d->setDateTime(dt); });
    return TRUE;
  });
}
DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* t) const {
  if (!t) return GDT_NONE;
  return OnGui([&]() -> DWORD {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return GDT_NONE;
    QDateTime dt = d->dateTime();
    *t = SYSTEMTIME{};
    t->wYear = dt.date().year();
    t->wMonth = dt.date().month();
    t->wDay = dt.date().day();
    t->wDayOfWeek = dt.date().dayOfWeek() % 7;
    t->wHour = dt.time().hour();
    t->wMinute = dt.time().minute();
    t->wSecond = dt.time().second();
    return GDT_VALID;
  });
}
BOOL CDateTimeCtrl::SetFormat(LPCSTR format) {
  // The original picture letters map to Qt's for the formats in use.
  QString f = Q(format);
  f.replace("tt", "AP");
  return OnGui([&]() -> BOOL {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) return FALSE;
    d->setDisplayFormat(f);
    return TRUE;
  });
}

// ---------------------------------------------------------------- CTreeCtrl

namespace {
QTreeWidgetItem* Item(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM Handle(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }
}  // namespace

CTreeCtrl::CTreeCtrl() = default;
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, -1, -1, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int, int, HTREEITEM parent, HTREEITEM after) {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    if (!t) return nullptr;
    return Program(peer_, [&]() -> HTREEITEM {
      auto* item = new QTreeWidgetItem(QStringList(Q(text)));
      QTreeWidgetItem* p = (parent == TVI_ROOT || !parent) ? nullptr : Item(parent);
      int count = p ? p->childCount() : t->topLevelItemCount();
      int at = count;
      if (after == TVI_FIRST) at = 0;
      else if (after != TVI_LAST && after != TVI_SORT && after) {
        int i = p ? p->indexOfChild(Item(after)) : t->indexOfTopLevelItem(Item(after));
        if (i >= 0) at = i + 1;
      }
      if (p) p->insertChild(at, item);
      else t->insertTopLevelItem(at, item);
      return Handle(item);
    });
  });
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  return OnGui([&]() -> BOOL {
    if (!h || h == TVI_ROOT) return DeleteAllItems();
    Program(peer_, [&] { delete Item(h); });
    return TRUE;
  });
}
BOOL CTreeCtrl::DeleteAllItems() {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTreeWidget>(this);
    if (t) Program(peer_, [&] { t->clear(); });
    return t != nullptr;
  });
}
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
  return CString(OnGui([&] { return h ? A(Item(h)->text(0)) : std::string(); }));
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCSTR text) {
  if (!h) return FALSE;
  OnGui([&] { Item(h)->setText(0, Q(text)); });
  return TRUE;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
  if (!h) return FALSE;
  OnGui([&] { Item(h)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data)); });
  return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  if (!h) return 0;
  return OnGui([&]() -> DWORD_PTR { return Item(h)->data(0, Qt::UserRole).value<qulonglong>(); });
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    return t ? Handle(t->currentItem()) : nullptr;
  });
}
BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
  return OnGui([&]() -> BOOL {
    auto* t = As<QTreeWidget>(this);
    if (!t) return FALSE;
    Program(peer_, [&] { t->setCurrentItem(Item(h)); });
    return TRUE;
  });
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  return OnGui([&]() -> HTREEITEM {
    auto* t = As<QTreeWidget>(this);
    return t && t->topLevelItemCount() ? Handle(t->topLevelItem(0)) : nullptr;
  });
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM { return h && Item(h)->childCount() ? Handle(Item(h)->child(0)) : nullptr; });
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM {
    if (!h) return nullptr;
    QTreeWidgetItem* i = Item(h);
    if (QTreeWidgetItem* p = i->parent()) {
      int k = p->indexOfChild(i);
      return k + 1 < p->childCount() ? Handle(p->child(k + 1)) : nullptr;
    }
    auto* t = As<QTreeWidget>(this);
    int k = t ? t->indexOfTopLevelItem(i) : -1;
    return t && k >= 0 && k + 1 < t->topLevelItemCount() ? Handle(t->topLevelItem(k + 1)) : nullptr;
  });
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
  return OnGui([&]() -> HTREEITEM { return h ? Handle(Item(h)->parent()) : nullptr; });
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  return OnGui([&]() -> BOOL { return h && Item(h)->childCount() > 0; });
}
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  if (!h) return FALSE;
  OnGui([&] { Item(h)->setExpanded(code == TVE_EXPAND); });
  return TRUE;
}
UINT CTreeCtrl::GetCount() const {
  return OnGui([&]() -> UINT {
    auto* t = As<QTreeWidget>(this);
    if (!t) return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(t); *it; ++it) ++n;
    return n;
  });
}
CImageList* CTreeCtrl::SetImageList(CImageList*, int) { return nullptr; }

// ---------------------------------------------------------------- CToolTipCtrl
// Tips are shown by Qt from the tool windows' tooltip texts.

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() {
  for (const Tool& t : tools_) {
    if (CWnd::FromHandle(t.wnd) && t.wnd->GetQWidget()) OnGui([&] { t.wnd->GetQWidget()->setToolTip(QString()); });
  }
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  if (peer_) return TRUE;
  parent_ = parent;
  style_ = style;
  return OnGui([&]() -> BOOL {
    QWidget* pw = parent ? parent->GetQWidget() : nullptr;
    auto* w = new QWidget(pw);
    w->hide();
    new WindowPeer(w, Kind::Tooltip, this, 0, 0, 0);
    return TRUE;
  });
}

const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(CWnd* wnd, UINT_PTR id) const {
  for (const Tool& t : tools_)
    if (t.wnd == wnd && t.id == id) return &t;
  return nullptr;
}

namespace {
// A tip shows "&&" as "&" and drops a single '&', as menus and buttons do,
// unless made with TTS_NOPREFIX.
std::string TipText(const char* text, bool noPrefix) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&' && !noPrefix) {
      if (p[1] == '&') out += *++p;
      continue;
    }
    out += *p;
  }
  return out;
}
}  // namespace

void CToolTipCtrl::ApplyTip(CWnd* wnd, const CString& text, bool active) const {
  if (!wnd || !CWnd::FromHandle(wnd->m_hWnd) || !wnd->GetQWidget()) return;
  const std::string shown = TipText(text.GetString(), (style_ & TTS_NOPREFIX) != 0);
  OnGui([&] { wnd->GetQWidget()->setToolTip(active ? Q(shown) : QString()); });
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!wnd) return FALSE;
  if (FindTool(wnd, id)) {
    UpdateTipText(text, wnd, id);
    return TRUE;
  }
  tools_.push_back(Tool{wnd, id, rect ? CRect(*rect) : CRect(), rect == nullptr, CString(text)});
  ApplyTip(wnd, CString(text), active_);
  return TRUE;
}
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  for (auto it = tools_.begin(); it != tools_.end(); ++it) {
    if (it->wnd == wnd && it->id == id) {
      ApplyTip(wnd, CString(), false);
      tools_.erase(it);
      return;
    }
  }
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
  for (Tool& t : tools_) {
    if (t.wnd == wnd && t.id == id) {
      t.text = text;
      ApplyTip(wnd, t.text, active_);
    }
  }
}
void CToolTipCtrl::GetText(CString& out, CWnd* wnd, UINT_PTR id) const {
  const Tool* t = FindTool(wnd, id);
  out = t ? t->text : CString();
}
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(tools_.size()); }
void CToolTipCtrl::Activate(BOOL activate) {
  if (active_ == bool(activate)) return;
  active_ = activate;
  for (const Tool& t : tools_) ApplyTip(t.wnd, t.text, active_);
}
void CToolTipCtrl::RelayEvent(MSG*) {}
void CToolTipCtrl::SetDelayTime(UINT ms) { initialDelay_ = static_cast<int>(ms); }
void CToolTipCtrl::SetDelayTime(DWORD which, int ms) {
  if (which == TTDT_AUTOPOP) autoPop_ = ms;
  else initialDelay_ = ms;
}
int CToolTipCtrl::SetMaxTipWidth(int width) {
  int prev = maxWidth_;
  maxWidth_ = width;
  return prev;
}
void CToolTipCtrl::Pop() {}

// ---------------------------------------------------------------- paths in controls

namespace {
// The path cut to fit width (pixels by measure): directory characters go
// from the end of the folder part, replaced by "...", keeping "\file"; a
// file name that still does not fit is cut at its end.
std::string CompactPath(const std::string& path, int width, const std::function<int(const std::string&)>& measure) {
  if (measure(path) <= width) return path;
  size_t slash = path.find_last_of('\\');
  std::string file = slash == std::string::npos ? path : path.substr(slash);  // with its backslash
  size_t dirLen = slash == std::string::npos ? 0 : slash;
  for (size_t n = dirLen; n-- > 0;) {
    std::string c = path.substr(0, n) + "..." + file;
    if (measure(c) <= width) return c;
  }
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  for (size_t n = bare.size(); n-- > 0;) {
    std::string c = bare.substr(0, n) + "...";
    if (measure(c) <= width) return c;
  }
  return "...";
}
}  // namespace

void PathSetDlgItemPathA(HWND dlg, int id, LPCSTR path) {
  CWnd* d = CWnd::FromHandle(dlg);
  CWnd* c = d ? d->GetDlgItem(id) : nullptr;
  if (!c || !c->Peer()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  const std::string full = path ? path : "";
  OnGui([&] {
    WindowPeer* p = c->Peer();
    QFontMetrics fm(p->widget->font());
    int width = p->widget->contentsRect().width();
    if (auto* le = qobject_cast<QLineEdit*>(p->widget)) width -= 2 * le->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    SetControlText(p, CompactPath(full, width, [&](const std::string& s) { return fm.horizontalAdvance(Q(s)); }));
  });
}
