// The main window's own texts, as its layout places them on the design work
// area: every static and text button shows its whole text.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "tests/mainwindow/main_dialog_run.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "widgets/hoverbtn.h"

using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;

namespace {

// Walks the resource template of dialog 102 rather than the live children, so each control's
// class, style and id are known before it is measured.
TEST(MainTextFit, NoTextOfTheMainWindowIsCut) {
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
  CCorvaneDlg dlg;
  int checked = 0;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    const DlgTemplate* t = corvane::ui::FindDialogTemplate(102);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < t->count; ++i) {
      const DlgItem& it = t->items[i];
      const std::string cls = it.className;
      // Only static and button controls with a non-empty text and a positive id are measured;
      // anything else is skipped.
      if ((cls != "STATIC" && cls != "BUTTON") || !it.text || !it.text[0] || it.id <= 0) continue;
      // A static is measured only when its SS_TYPEMASK bits are left, centred or right text; any
      // other static type is skipped.
      if (cls == "STATIC" && (it.style & SS_TYPEMASK) != SS_LEFT && (it.style & SS_TYPEMASK) != SS_CENTER &&
          (it.style & SS_TYPEMASK) != SS_RIGHT)
        continue;
      CWnd* w = d.GetDlgItem(it.id);
      if (!w || dynamic_cast<CHoverBtn*>(w)) continue;  // pictures, not texts
      // The low four style bits hold the BS_ kind; owner-drawn buttons paint their own face, so
      // there is no text to fit.
      const DWORD kind = it.style & 0x0F;
      if (cls == "BUTTON" && kind == BS_OWNERDRAW) continue;
      QWidget* q = w->GetQWidget();
      if (q->width() <= 2) continue;  // parked out of sight
      CString text;
      w->GetWindowText(text);
      const QFontMetrics fm(q->font());
      int room = q->width();
      // A check or radio style button loses 16 pixels, so one 100 wide leaves 84; a push button
      // leaves 96.
      if (cls == "BUTTON" && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) room -= 16;  // the box and its gap
      else if (cls == "BUTTON") room -= 4;  // the frame either side
      // A button is always one line; a static counts as one line below two line spacings, so with
      // 16 it wraps at 32 high.
      const bool oneLine = cls == "BUTTON" || q->height() < 2 * fm.lineSpacing();
      // The '&' mnemonic marker is not drawn, so it must not count towards the width.
      const QString shown = QString::fromLocal8Bit(text.GetString()).remove('&');
      // A single line compares its advance with the room; a wrapped text compares its height,
      // wrapped to the room, with the widget.
      const int need = oneLine ? fm.horizontalAdvance(shown)
                               : fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, shown).height();
      EXPECT_LE(need, oneLine ? room : q->height()) << it.id << " \"" << text.GetString() << "\" " << q->width()
                                                       << "x" << q->height();
      ++checked;
    }
  });
  // More than five measured texts show that the filters did not skip everything.
  EXPECT_GT(checked, 5);
}

}  // namespace
