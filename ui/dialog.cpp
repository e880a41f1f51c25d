/*
 * Runs template-built dialog boxes on Qt widgets and provides the DDX/DDV helpers that move values
 * between a dialog's controls and its members. BuildFromTemplate creates the window and its
 * controls, converting dialog units to pixels. DoModal then calls OnInitDialog and records a
 * ModalRun with the chosen owner, which IsInputBlocked and BlockingModal read. It spins a nested
 * QEventLoop until EndDialog exits it, then drops the run and destroys the window. UpdateData
 * builds a CDataExchange and calls DoDataExchange, whose helpers mark failure on it.
 */
#include "ui/dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QPointer>
#include <cstring>
#include <functional>

#include "ui/app.h"
#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/gdi_qt.h"
#include "ui/qtbridge.h"

using namespace corvane::ui;

namespace corvane::ui {
// Test seam: run once the next modal dialog's loop runs (testing.cpp).
std::function<void(CWnd*)>& NextModalHook() {
  // The function-local static is built on first use; DoModal empties it when it fires.
  static std::function<void(CWnd*)> hook;
  return hook;
}

namespace {
// Modal runs in progress, outermost first, each with the owner it disables.
struct ModalRun {
  // QPointer fields become null when their widget is deleted, and the code here tests that before
  // use.
  QPointer<QWidget> dialog;
  QPointer<QWidget> owner;
};
std::vector<ModalRun>& ModalRuns() {
  // DoModal pushes runs to the back and erases them, so the back is the innermost run.
  static std::vector<ModalRun> runs;
  return runs;
}

// The window the application runs: the main window set by the program, or
// else the outermost modal run (a dialog-based program runs its main window
// modally).
QWidget* MainWindowWidget() {
  // The main window's top-level widget wins; otherwise the first live dialog in the list, the
  // outermost run.
  if (CWnd* m = AfxGetMainWnd(); m && m->GetQWidget()) return m->GetQWidget()->window();
  for (const ModalRun& r : ModalRuns())
    if (r.dialog) return r.dialog;
  return nullptr;
}

// The owner a modal run disables: the parent's top-level window; without a
// parent, the window the user works in (the active one of ours that takes
// input), else the innermost modal run, else the main window.
QWidget* ModalOwner(CWnd* parent, QWidget* self) {
  QWidget* o = parent && parent->GetQWidget() ? parent->GetQWidget()->window() : nullptr;
  if (!o) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != self && WindowPeer::Of(active) && !IsInputBlocked(active->windowHandle())) o = active;
  }
  // Searches from the innermost run outward and stops at the first live dialog.
  for (auto r = ModalRuns().rbegin(); !o && r != ModalRuns().rend(); ++r) o = r->dialog;
  if (!o) o = MainWindowWidget();
  // A dialog is never its own owner; with no candidate the run has a null owner and blocks no
  // window.
  return o == self ? nullptr : o;
}
}  // namespace

// A window is blocked while any run lists it as owner; runs whose owner was deleted are skipped.
bool IsInputBlocked(const QWindow* window) {
  if (!window) return false;
  for (const ModalRun& r : ModalRuns())
    if (r.owner && r.owner->windowHandle() == window) return true;
  return false;
}

// Returns the innermost live dialog whose owner is window, or null when none.
QWidget* BlockingModal(const QWindow* window) {
  for (auto r = ModalRuns().rbegin(); r != ModalRuns().rend(); ++r)
    if (r->owner && r->dialog && r->owner->windowHandle() == window) return r->dialog;
  return nullptr;
}
}  // namespace corvane::ui

// The IDOK and IDCANCEL commands route to OnOK and OnCancel, so buttons with those ids end the
// dialog.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parentWnd_(parent) {}

// Exits a running modal loop first, then destroys the window if one still exists.
CDialog::~CDialog() {
  if (loop_) static_cast<QEventLoop*>(loop_)->exit(0);
  if (peer_) DestroyWindow();
}

// An unknown template returns FALSE and leaves any existing window alone; otherwise an existing
// window is destroyed so the dialog can be rebuilt.
BOOL CDialog::BuildFromTemplate(UINT templateId, CWnd* parent, bool modal) {
  EnsureApplication();
  const DlgTemplate* t = FindDialogTemplate(static_cast<int>(templateId));
  if (!t) return FALSE;
  if (peer_) DestroyWindow();
  templateId_ = templateId;
  parentWnd_ = parent;
  return OnGui([&]() -> BOOL {
    InstallAppFilter();
    QWidget* parentWidget = parent ? parent->GetQWidget() : nullptr;
    // The dialog becomes a child widget only when the template has WS_CHILD and a parent widget
    // exists; otherwise it is a top-level window.
    bool child = (t->style & WS_CHILD) != 0 && parentWidget;
    QWidget* w;
    if (child) {
      w = new QWidget(parentWidget);
    } else {
      Qt::WindowFlags f = Qt::Window;
      // WS_CAPTION is two bits: a thin border alone (WS_BORDER) has no caption.
      if ((t->style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
      else {
        f |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (t->style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
      }
      // A modeless window created without a parent is owned by the main
      // window: it stays above it and goes with it. A modal run disables
      // only its owner (DoModal), so no Qt modality blocks other windows.
      QWidget* owner = parentWidget ? parentWidget->window() : modal ? nullptr : MainWindowWidget();
      w = new QWidget(owner, f);
    }
    // Only a child dialog gets the template id as its control id; a top-level one gets 0.
    auto* peer = new WindowPeer(w, Kind::Dialog, this, child ? static_cast<int>(templateId) : 0, t->style, 0);
    peer->tmpl = t;
    // A child joins its parent's children list so GetDlgItem-style lookups and DDX_Radio's walk
    // find it like a control.
    if (child && parent->Peer()) {
      peer->parentPeer = parent->Peer();
      parent->Peer()->children.push_back(peer);
    } else if (parent && parent->Peer()) {
      peer->parentPeer = nullptr;  // owned window: notifications stay inside it
    }
    // A missing face or size falls back to "MS Shell Dlg" at 8 points. The same pair drives the
    // base units, the CFont and every pixel conversion below.
    const char* face = t->fontFace ? t->fontFace : "MS Shell Dlg";
    int pt = t->pointSize > 0 ? t->pointSize : 8;
    peer->baseUnits = DialogBaseUnits(face, pt);
    peer->templateFont = std::make_unique<CFont>();
    peer->templateFont->CreatePointFont(pt * 10, face);
    QFont qf(QString::fromUtf8(face));
    // Points to pixels at 96 per inch, rounded to nearest: 8 pt gives (768 + 36) / 72 = 11 pixels.
    qf.setPixelSize((pt * 96 + 36) / 72);
    w->setFont(qf);
    peer->text = t->caption ? t->caption : "";
    w->setWindowTitle(Q(peer->text));
    CRect r = DialogUnitsToPixels(CRect(t->x, t->y, t->x + t->cx, t->y + t->cy), face, pt);
    w->resize(r.Width(), r.Height());
    if (child) {
      w->move(r.left, r.top);
    } else if ((t->style & DS_CENTER) || !parentWidget) {
      QRect area = parentWidget ? parentWidget->window()->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                   : QRect(0, 0, 800, 600));
      w->move(area.x() + (area.width() - r.Width()) / 2, area.y() + (area.height() - r.Height()) / 2);
    } else {
      // Otherwise the template position is taken from the parent's top-left corner on screen.
      QPoint o = parentWidget->mapToGlobal(QPoint(0, 0));
      w->move(o.x() + r.left, o.y() + r.top);
    }
    if (t->style & WS_DISABLED) w->setEnabled(false);
    // Each template item becomes a control at its converted rectangle. Its initial strings go
    // through AddString, so a sorted combo or list box orders them.
    for (int i = 0; i < t->count; ++i) {
      const DlgItem& it = t->items[i];
      CRect pr = DialogUnitsToPixels(CRect(it.x, it.y, it.x + it.cx, it.y + it.cy), face, pt);
      WindowPeer* ctrl = CreateControl(peer, it.className, it.id, it.text, it.style, it.exStyle, ToQRect(pr));
      for (const char* const* item = it.initItems; item && *item; ++item) {
        if (ctrl->kind == Kind::Combo) static_cast<CComboBox*>(ctrl->owner)->AddString(*item);
        else if (ctrl->kind == Kind::ListBox) static_cast<CListBox*>(ctrl->owner)->AddString(*item);
      }
    }
    return TRUE;
  });
}

INT_PTR CDialog::DoModal() {
  // A failed build returns -1 before any modal state changes.
  if (!BuildFromTemplate(templateId_, parentWnd_, true)) return -1;
  // The end flag and code are reset so a previous run's EndDialog is not seen.
  modal_ = true;
  ended_ = false;
  endCode_ = 0;
  // The handle is saved so later steps can check through FromHandle whether the window was
  // destroyed in the meantime.
  HWND self = m_hWnd;
  OnGui([&] {
    if (OnInitDialog() && peer_) {
      // the first tab stop gets the focus, as the default does
    }
    // If OnInitDialog destroyed the window or already called EndDialog, no run is entered.
    if (!CWnd::FromHandle(self) || ended_) return;
    QWidget* dialog = peer_->widget;
    QPointer<QWidget> owner = ModalOwner(parentWnd_, dialog);
    if (owner && !dialog->parentWidget()) {
      // winId makes the native window exist, so windowHandle is non-null for setTransientParent.
      dialog->winId();  // stays above its owner, as an owned window does
      if (dialog->windowHandle()) dialog->windowHandle()->setTransientParent(owner->windowHandle());
    }
    // From here until the erase below, IsInputBlocked reports the owner's window as blocked.
    ModalRuns().push_back(ModalRun{dialog, owner});
    dialog->show();
    dialog->activateWindow();  // a dialog box takes the keys at once, as on Windows
    if (auto& hook = NextModalHook()) {
      // The hook is moved out and cleared before it is scheduled, so it fires for this run only.
      auto fn = std::move(hook);
      hook = nullptr;
      // A zero-delay timer runs it once the loop below starts handling events.
      QTimer::singleShot(0, peer_->widget, [fn, this] { fn(this); });
    }
    QEventLoop loop;
    loop_ = &loop;
    // If EndDialog already ran, exec is skipped, since nothing would exit the loop again.
    if (!ended_) loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    auto& runs = ModalRuns();
    // Removes this dialog's run and any run whose dialog was deleted, leaving other nested runs in
    // place.
    for (auto r = runs.begin(); r != runs.end();) r = (r->dialog == dialog || !r->dialog) ? runs.erase(r) : r + 1;
    // The owner takes input again and is activated, as on the end of a
    // modal run; its focus control gets the focus back.
    if (owner && owner->isVisible() && !IsInputBlocked(owner->windowHandle())) owner->activateWindow();
  });
  modal_ = false;
  // The window is destroyed only if the saved handle still maps to this dialog. endCode_ holds
  // EndDialog's result, or 0 if the loop ended some other way.
  if (CWnd::FromHandle(self) == this) DestroyWindow();
  return endCode_;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  // The modeless path passes modal = false, so a parentless dialog is owned by the main window.
  if (!BuildFromTemplate(templateId, parent, false)) return FALSE;
  ended_ = false;
  HWND self = m_hWnd;
  OnGui([&] {
    OnInitDialog();
    if (CWnd::FromHandle(self) != this || !peer_) return;
    // The dialog is shown only when the template has WS_VISIBLE and OnInitDialog did not end it.
    // The return value tells whether the window survived.
    if (peer_->tmpl && (peer_->tmpl->style & WS_VISIBLE) && !ended_) peer_->widget->show();
  });
  return CWnd::FromHandle(self) == this;
}

// Records the code and hides the window; only a running modal loop is exited, so a modeless dialog
// is just hidden.
void CDialog::EndDialog(int result) {
  OnGui([&] {
    endCode_ = result;
    ended_ = true;
    if (loop_) static_cast<QEventLoop*>(loop_)->exit(result);
    if (peer_) peer_->widget->hide();
  });
}

// Returns TRUE when no helper called Fail. save TRUE reads controls into members; FALSE writes
// members into controls.
BOOL CDialog::UpdateData(BOOL save) {
  return OnGui([&]() -> BOOL {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.Failed();
  });
}

void CDialog::NextDlgCtrl() {
  if (peer_) OnGui([&] {
    // Focus moves along Qt's focus chain only when it is already inside this dialog.
    if (QWidget* f = QApplication::focusWidget(); f && peer_->widget->isAncestorOf(f)) f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
  });
}
void CDialog::GotoDlgCtrl(CWnd* ctrl) {
  if (ctrl) ctrl->SetFocus();
}

// The first child button in list order with BS_DEFPUSHBUTTON style wins over the id given to
// SetDefID.
int CDialog::GetDefID() const {
  if (peer_) {
    for (WindowPeer* c : peer_->children)
      if (c->kind == Kind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c->id;
  }
  return defId_;
}
void CDialog::SetDefID(int id) { defId_ = id; }

BOOL CDialog::OnInitDialog() {
  // Initialisation fills the controls from the members.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
// Closing is handled as an IDCANCEL command, so it reaches OnCancel through the message map.
void CDialog::OnClose() { OnCommand(MAKEWPARAM(IDCANCEL, 0), 0); }

// ---------------------------------------------------------------- DDX

void DDX_Control(CDataExchange* dx, int id, CWnd& member) {
  // A member already attached to the control at id is left alone; otherwise it is subclassed onto
  // that control in either direction, and failure marks the exchange.
  if (member.m_hWnd) {
    CWnd* now = dx->m_pDlgWnd->GetDlgItem(id);
    if (now == &member) return;
  }
  if (!member.SubclassDlgItem(id, dx->m_pDlgWnd)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
  if (!w) {
    dx->Fail();
    return;
  }
  // Saving reads the control's text into value; loading writes value into the control.
  if (dx->m_bSaveAndValidate) w->GetWindowText(value);
  else w->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, char* buf, int maxLen) {
  CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
  if (!w || !buf || maxLen <= 0) {
    dx->Fail();
    return;
  }
  if (dx->m_bSaveAndValidate) w->GetWindowText(buf, maxLen);
  else w->SetWindowText(buf);
}

namespace {
// On save the trimmed text must parse wholly as base 10, and the result is converted to T with no
// range check. Example: "42 " passes after Trim, while "4x" fails, and for unsigned so does "-1".
template <class T>
void TextNumber(CDataExchange* dx, int id, T& value, bool isSigned) {
  CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
  if (!w) {
    dx->Fail();
    return;
  }
  if (dx->m_bSaveAndValidate) {
    CString s;
    w->GetWindowText(s);
    s.Trim();
    char* end = nullptr;
    long long v = std::strtoll(s.GetString(), &end, 10);
    // IsEmpty is tested because strtoll on "" leaves end at the terminator and would pass.
    if (s.IsEmpty() || !end || *end || (!isSigned && v < 0)) {
      dx->Fail();  // not a number: the member keeps its value
      return;
    }
    value = static_cast<T>(v);
  } else {
    CString s;
    // The format follows signedness, so a UINT above INT_MAX prints as a positive number.
    if (isSigned) s.Format("%lld", static_cast<long long>(value));
    else s.Format("%llu", static_cast<unsigned long long>(value));
    w->SetWindowText(s);
  }
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { TextNumber(dx, id, value, true); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { TextNumber(dx, id, value, false); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  auto* b = static_cast<CButton*>(dx->m_pDlgWnd->GetDlgItem(id));
  if (!b) {
    dx->Fail();
    return;
  }
  // The button's check state is copied as GetCheck returns it.
  if (dx->m_bSaveAndValidate) value = b->GetCheck();
  else b->SetCheck(value);
}

// The group starts at the control with id and runs through the following children. It stops at the
// next WS_GROUP, the first non-button or the first button that is not a radio button. Saving gives
// the index of the last checked button or -1, and loading checks only the button at value.
// Example: radios 100, 101 and 102 with 101 checked save as 1.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  CWnd* dlg = dx->m_pDlgWnd;
  WindowPeer* dp = dlg->Peer();
  if (!dp) {
    dx->Fail();
    return;
  }
  std::vector<CButton*> group = OnGui([&] {
    std::vector<CButton*> g;
    bool in = false;
    for (WindowPeer* c : dp->children) {
      if (!in) {
        if (c->id == id) in = true;
        else continue;
      } else if (c->style & WS_GROUP) {
        break;
      }
      if (c->kind != Kind::Button) break;
      DWORD t = c->style & BS_TYPEMASK;
      if (t != BS_AUTORADIOBUTTON && t != BS_RADIOBUTTON) break;
      g.push_back(static_cast<CButton*>(c->owner));
    }
    return g;
  });
  if (group.empty()) {
    dx->Fail();
    return;
  }
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (group[i]->GetCheck() == BST_CHECKED) value = static_cast<int>(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i) group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  auto* c = static_cast<CComboBox*>(dx->m_pDlgWnd->GetDlgItem(id));
  if (!c) {
    dx->Fail();
    return;
  }
  // Saving goes through GetCurSel, so an editable box whose text differs from its item saves
  // CB_ERR.
  if (dx->m_bSaveAndValidate) index = c->GetCurSel();
  else c->SetCurSel(index);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  auto* c = static_cast<CComboBox*>(dx->m_pDlgWnd->GetDlgItem(id));
  if (!c) {
    dx->Fail();
    return;
  }
  // Loading selects the first item starting with value, case-insensitively; when none does, the
  // text is set directly.
  if (dx->m_bSaveAndValidate) c->GetWindowText(value);
  else if (c->SelectString(-1, value) == CB_ERR) c->SetWindowText(value);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  // Counts bytes of the CString and checks only when saving.
  if (dx->m_bSaveAndValidate && value.GetLength() > maxChars) dx->Fail();
}
