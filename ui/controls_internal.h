// What the control files share: the headers they use and the helpers
// several of them call.
#pragma once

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

// A named namespace, not a file-local one: each control file must see the
// same IpWidget type (the address control's calls find it by dynamic_cast).
namespace corvane::ui::controls_detail {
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

inline bool User(WindowPeer* p) { return p && !p->programChange && !p->dying; }

// An edit's text limit bounds what the user types, not what the program
// sets (as EM_LIMITTEXT): Qt's maxLength also cuts set texts, so it follows
// the text while that is longer than the limit.
constexpr int kDefaultEditLimit = 32767;
inline void FitEditLimit(QLineEdit* e) {
  const QVariant v = e->property("corvaneEditLimit");
  const int limit = v.isValid() ? v.toInt() : kDefaultEditLimit;
  e->setMaxLength(std::max(limit, static_cast<int>(e->text().size())));
}

inline DWORD ButtonType(DWORD style) { return style & BS_TYPEMASK; }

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

inline QImage ComboImage(const CImageList* list, int i) { return ImageListImage(list, i); }

template <class W>
W* As(const CWnd* wnd) {
  WindowPeer* p = wnd->Peer();
  return p ? qobject_cast<W*>(p->widget) : nullptr;
}

inline WindowPeer* CreateStandalone(CWnd* self, const char* cls, LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  if (!parent || !parent->Peer() || self->Peer()) return nullptr;
  return OnGui([&]() -> WindowPeer* {
    WindowPeer* p = CreateControl(parent->Peer(), cls, static_cast<int>(id), text, style, 0, ToQRect(rc));
    p->Rebind(self);
    self->OnPeerAttached();
    return p;
  });
}
}  // namespace corvane::ui::controls_detail

using namespace corvane::ui::controls_detail;
