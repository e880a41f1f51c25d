/*
 * Implements edit-control calls over the Qt widget behind the peer: a QLineEdit for one-line edits
 * or a QPlainTextEdit for multi-line ones. Selection-setting, text-limit and password calls act
 * only on a QLineEdit. Line queries build a list of line strings through EditLines and count
 * positions in Qt characters, with one extra position per line break. The text limit and the
 * password character live as widget properties, read back by FitEditLimit and by a shared proxy
 * style. A dialog item's path is shortened to the control's width by CompactPath, measured with
 * the control's font.
 */
#include "ui/controls.h"
#include "ui/controls_internal.h"

// ---------------------------------------------------------------- CEdit

CEdit::CEdit() = default;
BOOL CEdit::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateStandalone(this, "EDIT", "", style, rc, parent, id) != nullptr;
}
void CEdit::SetLimitText(UINT max) {
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      // A limit of 0 means the default of 32767, and larger values are capped at 0x7FFFFFFE.
      // FitEditLimit then keeps Qt's maxLength at least the current text length, so existing text
      // is not cut.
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
    // An edit whose limit was never set reports the default.
    return v.isValid() ? v.toUInt() : kDefaultEditLimit;
  });
}
void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      // With no selection, start and end both equal the caret position.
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
  // The start goes in the low word and the end in the high word.
  return MAKELONG(s, e);
}
void CEdit::SetSel(int start, int end, BOOL) {
  OnGui([&] {
    if (auto* e = As<QLineEdit>(this)) {
      int len = e->text().size();
      // A start of -1 removes the selection. A negative end selects to the end of the text: with
      // "hello", SetSel(1, -1) selects "ello".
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
      // The peer's stored text is refreshed after the insert so it matches the widget.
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
  // The program's character replaces Qt's password character only for widgets carrying the
  // property; other hints fall through.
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
      // One style object, made on first use, serves every edit. The property holds the character
      // as 0..255.
      static EchoCharStyle* echo = new EchoCharStyle;
      e->setProperty("corvaneEchoChar", static_cast<int>(static_cast<unsigned char>(ch)));
      if (e->style() != echo) e->setStyle(echo);
      // Sending StyleChange makes the edit read the password character again.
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
    // A one-line edit always reports one line.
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
    // Lengths are re-decoded from UTF-8 so they count Qt characters, matching the widget's
    // positions.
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
  // The buffer's first two bytes give its size in characters.
  std::memcpy(&room, buf, sizeof room);
  return GetLine(nIndex, buf, room);
}
int CEdit::GetLine(int nIndex, LPSTR buf, int maxLength) const {
  std::vector<std::string> lines = EditLines(this, nullptr);
  if (!buf || maxLength <= 0 || nIndex < 0 || nIndex >= static_cast<int>(lines.size())) return 0;
  const std::string& l = lines[static_cast<size_t>(nIndex)];
  // Up to maxLength UTF-8 bytes are copied with no terminator added, and the byte count is
  // returned.
  size_t n = std::min(l.size(), static_cast<size_t>(maxLength));
  std::memcpy(buf, l.data(), n);
  return static_cast<int>(n);
}
int CEdit::LineLength(int nChar) const {
  int caret = 0;
  std::vector<std::string> lines = EditLines(this, &caret);
  if (lines.empty()) return 0;
  // A negative nChar uses the caret's line.
  int line = LineOfChar(lines, nChar < 0 ? caret : nChar);
  return static_cast<int>(QString::fromUtf8(lines[static_cast<size_t>(line)].c_str()).size());
}
int CEdit::LineIndex(int nLine) const {
  int caret = 0;
  std::vector<std::string> lines = EditLines(this, &caret);
  // A negative nLine means the caret's line, and a line past the last returns -1. With "ab" and
  // "cde", LineIndex(1) is 3.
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
      // Only a one-line edit is changed; del removes the selection, or the character after the
      // caret.
      if (auto* e = As<QLineEdit>(this)) e->del();
    });
  });
}

// ---------------------------------------------------------------- paths in controls

namespace {
// The path cut to fit width (pixels by measure): directory characters go
// from the end of the folder part, replaced by "...", keeping "\file"; a
// file name that still does not fit is cut at its end.
std::string CompactPath(const std::string& path, int width, const std::function<int(const std::string&)>& measure) {
  // Example, measuring width in characters: "C:\abc\f.txt" with width 10 keeps "\f.txt" and drops
  // folder characters until "C...\f.txt" fits.
  if (measure(path) <= width) return path;
  size_t slash = path.find_last_of('\\');
  std::string file = slash == std::string::npos ? path : path.substr(slash);  // with its backslash
  size_t dirLen = slash == std::string::npos ? 0 : slash;
  // n counts down from dirLen - 1, so the shortest try is "...\file".
  for (size_t n = dirLen; n-- > 0;) {
    std::string c = path.substr(0, n) + "..." + file;
    if (measure(c) <= width) return c;
  }
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  // If even that fails, the bare file name is cut from its end, and "..." is the last resort.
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
  // A missing dialog, item or peer sets ERROR_INVALID_WINDOW_HANDLE and leaves the text unchanged.
  if (!c || !c->Peer()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  const std::string full = path ? path : "";
  OnGui([&] {
    WindowPeer* p = c->Peer();
    QFontMetrics fm(p->widget->font());
    int width = p->widget->contentsRect().width();
    // For a line edit, both frame widths and 4 more pixels are taken off the width that the text
    // may use.
    if (auto* le = qobject_cast<QLineEdit*>(p->widget)) width -= 2 * le->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    SetControlText(p, CompactPath(full, width, [&](const std::string& s) { return fm.horizontalAdvance(Q(s)); }));
  });
}
