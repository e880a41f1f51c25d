// Every dialog of the console as built from its template: each static,
// button and group box shows its whole text in the font the console draws
// it with, and every picture a template names exists and is not blank.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QWidget>
#include <set>
#include <string>

#include "resources/resources.h"
#include "ui/afxwin.h"
#include "ui/app.h"
#include "ui/testing.h"

namespace {

std::string Shown(const char* text) {
  // "&" marks the mnemonic and is not drawn; "&&" draws one "&".
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;
    out += *p;
  }
  return out;
}

bool IsPicture(const DlgItem& it) {
  const DWORD type = it.style & SS_TYPEMASK;
  return std::string(it.className) == "STATIC" && (type == SS_ICON || type == SS_BITMAP) && it.text &&
         it.text[0] == '#';
}

// Room for a text beside the parts a button draws itself.
int TextRoom(const DlgItem& it, int width) {
  if (std::string(it.className) != "BUTTON") return width;
  switch (it.style & 0x0F) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
    case BS_3STATE: case BS_AUTO3STATE:
      return width - 16;  // the box and the gap after it
    case BS_GROUPBOX:
      return width - 16;  // the frame's corners either side of the title
    default:
      return width - 4;  // the push button's frame either side
  }
}

class TemplateFit : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::ui::EnsureApplication();
    corvane::res::InstallResources();
  }
};

TEST_F(TemplateFit, NoTextOfTheConsoleIsCut) {
  // Buttons the program shows as pictures, not as their text.
  const std::set<std::pair<int, int>> pictureButtons = {{130, 1018}};
  int checked = 0;
  for (const DlgTemplate* t : corvane::res::DialogTemplates()) {
    // The main window places its controls in pixels at start: MainTextFit
    // walks the open window.
    if (t->id == 102) continue;
    CDialog dlg(t->id);
    ASSERT_TRUE(dlg.Create(t->id)) << t->id;
    const QFont font = dlg.GetQWidget()->font();
    const QFontMetrics fm(font);
    for (int i = 0; i < t->count; ++i) {
      const DlgItem& it = t->items[i];
      const std::string cls = it.className;
      if ((cls != "STATIC" && cls != "BUTTON") || !it.text || !it.text[0] || IsPicture(it)) continue;
      if (cls == "BUTTON" && (it.style & 0x0F) == BS_OWNERDRAW) continue;
      if (pictureButtons.count({t->id, it.id})) continue;
      // A hidden place-holder, never shown.
      if (!(it.style & WS_VISIBLE) && it.cx <= 10) continue;
      // The control's place as the dialog lays it out, in the dialog's font.
      const CRect pr = corvane::ui::DialogUnitsToPixels(CRect(it.x, it.y, it.x + it.cx, it.y + it.cy),
                                                        t->fontFace ? t->fontFace : "MS Shell Dlg", t->pointSize);
      const QString text = QString::fromLocal8Bit(Shown(it.text).c_str());
      const int room = TextRoom(it, pr.Width());
      const bool oneLine = cls == "BUTTON" || pr.Height() < 2 * fm.lineSpacing();
      const int need = oneLine ? fm.horizontalAdvance(text)
                               : fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height();
      EXPECT_LE(need, oneLine ? room : int(pr.Height()))
          << "template " << t->id << " control " << it.id << " \"" << it.text << "\" in "
          << font.family().toStdString() << " " << font.pixelSize() << "px";
      ++checked;
    }
    dlg.DestroyWindow();
  }
  EXPECT_GT(checked, 200);
}

TEST_F(TemplateFit, EveryPictureATemplateNamesIsDrawn) {
  int pictures = 0;
  for (const DlgTemplate* t : corvane::res::DialogTemplates())
    for (int i = 0; i < t->count; ++i) {
      const DlgItem& it = t->items[i];
      if (!IsPicture(it)) continue;
      const bool icon = (it.style & SS_TYPEMASK) == SS_ICON;
      const QImage img(QString(":/res/%1/%2.png").arg(icon ? "icon" : "bitmap").arg(it.text + 1));
      ASSERT_FALSE(img.isNull()) << "template " << t->id << " picture " << it.text;
      std::set<QRgb> colours;
      int seeThrough = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          colours.insert(img.pixel(x, y));
          if (qAlpha(img.pixel(x, y)) != 255) ++seeThrough;
        }
      // A bitmap is opaque; what is see-through would show black.
      if (!icon) EXPECT_EQ(seeThrough, 0) << "template " << t->id << " picture " << it.text;
      EXPECT_GT(colours.size(), 2u) << "template " << t->id << " picture " << it.text;
      ++pictures;
    }
  EXPECT_GT(pictures, 0);
  // The settings dialogs' own icons, set at their start.
  for (int id : {277, 279, 282, 283, 286, 290, 354}) {
    const QImage img(QString(":/res/icon/%1.png").arg(id));
    EXPECT_FALSE(img.isNull()) << id;
  }
}

// The date columns, at the widths the program gives them, in the fonts the
// lists draw with: the dialog's Verdana 8 (directory browser, task manager)
// and "Segoe ui" of height 15 (report viewer).
TEST_F(TemplateFit, DateColumnsHoldTheirDates) {
  static const DlgItem items[] = {{1001, "SysListView32", "", LVS_REPORT | WS_CHILD | WS_VISIBLE, 0, 0, 0, 400, 100}};
  static const DlgTemplate host = {9811, "Host", WS_POPUP | WS_CAPTION, 0, 0, 420, 120, "Verdana", 8, items, 1};
  corvane::ui::RegisterDialogTemplate(&host);
  struct Case {
    const char* heading;
    int width;
    const char* text;
    bool segoe;
  } cases[] = {
      {"Date Created", 140, "28/12/2026 10:58:59 PM", false},
      {"Date Modified", 140, "28/12/2026 10:58:59 AM", false},
      {"Date Modified", 110, "28/12/2026 10:58:59", false},
      {"Fired On", 130, "2026-12-28 10:58:59", true},
      {"Result Date", 130, "2026-12-28 10:58:59", true},
  };
  CFont segoe;
  segoe.CreateFont(15, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Segoe ui");
  for (const Case& c : cases) {
    CDialog dlg(9811);
    ASSERT_TRUE(dlg.Create(9811));
    auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(1001));
    if (c.segoe) list->SetFont(&segoe);
    list->InsertColumn(0, c.heading, LVCFMT_LEFT, c.width);
    list->InsertItem(0, c.text);
    EXPECT_EQ(list->GetColumnWidth(0), c.width);
    auto* view = qobject_cast<QTableView*>(list->GetQWidget());
    ASSERT_NE(view, nullptr);
    corvane::ui::test::Pump();
    const QFontMetrics fm(view->font());
    // The cell's text and the margins the style leaves either side of it.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    EXPECT_LE(fm.horizontalAdvance(c.text) + 2 * margin, view->horizontalHeader()->sectionSize(0))
        << c.heading << " " << c.width << " " << view->font().family().toStdString() << " "
        << view->font().pixelSize();
    dlg.DestroyWindow();
  }
}

}  // namespace
