// Colours from the parent's OnCtlColor reaching edits, buttons and list
// boxes; paths shortened to fit a control; '&' in tips.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
// Controls whose colours the test inspects; kPath and kPlain are answered by the base class rather
// than by the dialog's own brushes.
enum { kEdit = 1001, kReadOnly = 1002, kCheck = 1003, kList = 1004, kPath = 1005, kPlain = 1006 };
const DlgItem kItems[] = {
    {kEdit, "EDIT", "text", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 5, 5, 80, 12},
    {kReadOnly, "EDIT", "ro", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 5, 20, 80, 12},
    {kCheck, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 5, 35, 80, 12},
    {kList, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 5, 50, 80, 40},
    {kPath, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 100, 5, 90, 10},
    {kPlain, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 100, 20, 90, 12},
};
// SetUp registers template 9801, and Create then finds it by that id; the Verdana 8 font sets how
// the item rectangles convert from dialog units.
const DlgTemplate kTemplate = {9801, "Colours", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};
// Three distinct backgrounds, so one sampled pixel shows which brush painted a control.
const COLORREF kEditBk = RGB(200, 230, 255), kStaticBk = RGB(255, 220, 200), kListBk = RGB(210, 255, 210);

class CColourDlg : public CDialog {
 public:
  // The brushes are members, so the handles handed back from OnCtlColor stay valid for as long as
  // the controls paint.
  CColourDlg() : CDialog(9801), edit_(kEditBk), static_(kStaticBk), list_(kListBk) {}
  // Every request is recorded, so tests can check which kind each control asked as.
  std::vector<std::pair<int, UINT>> asked;  // (control id, kind)
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
    // A null window is recorded as id 0.
    int id = wnd ? wnd->GetDlgCtrlID() : 0;
    asked.push_back({id, kind});
    // Both ids get the base answer, which for kPlain leaves the control's own colours.
    if (id == kPlain || id == kPath) return CDialog::OnCtlColor(dc, wnd, kind);
    switch (kind) {
      // The text colour set on the device context becomes the edit widget's text palette colour,
      // which is checked later in the test.
      case CTLCOLOR_EDIT: dc->SetTextColor(RGB(0, 0, 200)); return edit_;
      case CTLCOLOR_STATIC: dc->SetTextColor(RGB(150, 0, 0)); return static_;
      // List boxes get only a background; their text colour is left alone.
      case CTLCOLOR_LISTBOX: return list_;
      default: return CDialog::OnCtlColor(dc, wnd, kind);
    }
  }

 private:
  CBrush edit_, static_, list_;
};

// Linear search over the recorded (id, kind) pairs.
bool Asked(const CColourDlg& d, int id, UINT kind) {
  for (auto& a : d.asked)
    if (a.first == id && a.second == kind) return true;
  return false;
}

class CtlColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before any widget; the template must be registered before
    // Create(9801); Pump lets the first paint run, so colours have been asked for before any pixel
    // is sampled.
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
    ASSERT_TRUE(dlg.Create(9801));
    dlg.ShowWindow(SW_SHOW);
    test::Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // Assumes GetDlgItem finds the id; samples the rendered colour at one point of the control.
  COLORREF Inside(int id) {
    CWnd* c = dlg.GetDlgItem(id);
    CRect rc;
    c->GetClientRect(&rc);
    // Bottom right, inside any frame, away from the text.
    return test::GrabPixel(c, CPoint(rc.right - 5, rc.bottom - 4));
  }
  CColourDlg dlg;
};

TEST_F(CtlColorTest, EditsButtonsAndListBoxesTakeTheParentsColours) {
  EXPECT_EQ(Inside(kEdit), kEditBk);
  EXPECT_EQ(Inside(kReadOnly), kStaticBk);  // read-only: coloured as a static
  EXPECT_EQ(Inside(kCheck), kStaticBk);     // check box: as a static
  EXPECT_EQ(Inside(kList), kListBk);
  EXPECT_NE(Inside(kPlain), kEditBk);       // NULL brush: the control's own colours
  EXPECT_TRUE(Asked(dlg, kEdit, CTLCOLOR_EDIT));
  EXPECT_TRUE(Asked(dlg, kReadOnly, CTLCOLOR_STATIC));
  EXPECT_TRUE(Asked(dlg, kCheck, CTLCOLOR_STATIC));
  EXPECT_TRUE(Asked(dlg, kList, CTLCOLOR_LISTBOX));
  EXPECT_EQ(dlg.GetDlgItem(kEdit)->GetQWidget()->palette().color(QPalette::Text), QColor(0, 0, 200));
  // Asked again on each paint: a change of mind shows.
  static_cast<CEdit*>(dlg.GetDlgItem(kEdit))->SetReadOnly(TRUE);
  // The same pixel now shows the static brush, so colours are not cached from the first paint.
  EXPECT_EQ(Inside(kEdit), kStaticBk);
}

TEST_F(CtlColorTest, PathShortenedInTheMiddleToFit) {
  CWnd* label = dlg.GetDlgItem(kPath);
  QFontMetrics fm(label->GetQWidget()->font());
  const char* shortPath = "C:\\QK\\a.log";
  // The path is fitted to the label's width using the label's font, the same font measured by fm.
  PathSetDlgItemPathA(dlg.m_hWnd, kPath, shortPath);
  CString shown;
  label->GetWindowText(shown);
  EXPECT_STREQ(shown.GetString(), shortPath);  // fits: unchanged

  // Too wide for the label: the middle folders give way to "..." while the drive prefix and the
  // file name stay.
  const std::string longPath = "C:\\Program Files\\Halvorn\\Reports\\Offline\\2026\\December\\HVUPDCLI.Log";
  PathSetDlgItemPathA(dlg.m_hWnd, kPath, longPath.c_str());
  label->GetWindowText(shown);
  std::string s = shown.GetString();
  EXPECT_LT(s.size(), longPath.size());
  EXPECT_EQ(s.substr(0, 3), "C:\\");
  ASSERT_NE(s.find("...\\HVUPDCLI.Log"), std::string::npos) << s;  // the file name stays whole
  // Everything before the ellipsis is an unchanged prefix of the original path.
  EXPECT_EQ(s.substr(0, s.find("...")), longPath.substr(0, s.find("...")));
  EXPECT_LE(fm.horizontalAdvance(QString::fromUtf8(s.c_str())), label->GetQWidget()->width());

  // A file name too long by itself is cut at its end.
  const std::string longName = "C:\\" + std::string(200, 'x') + ".log";
  // Even the name alone is too wide here, so the drive is dropped as well and the name ends in
  // "...".
  PathSetDlgItemPathA(dlg.m_hWnd, kPath, longName.c_str());
  label->GetWindowText(shown);
  s = shown.GetString();
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s.substr(s.size() - 3), "...");
  EXPECT_EQ(s[0], 'x');
}

TEST_F(CtlColorTest, TipsShowDoubleAmpersandsAsOne) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&dlg));
  // The widget shows "&&" as a single "&" and drops a lone "&", while GetText returns the text as
  // it was passed.
  tips.AddTool(dlg.GetDlgItem(kEdit), "Scan && Update");
  tips.AddTool(dlg.GetDlgItem(kList), "&Groups");
  EXPECT_EQ(dlg.GetDlgItem(kEdit)->GetQWidget()->toolTip(), "Scan & Update");
  EXPECT_EQ(dlg.GetDlgItem(kList)->GetQWidget()->toolTip(), "Groups");
  CString text;
  tips.GetText(text, dlg.GetDlgItem(kEdit));
  EXPECT_STREQ(text.GetString(), "Scan && Update");  // kept as given
  CToolTipCtrl raw;
  // With TTS_NOPREFIX the text reaches the widget with "&&" unchanged.
  ASSERT_TRUE(raw.Create(&dlg, TTS_NOPREFIX));
  raw.AddTool(dlg.GetDlgItem(kCheck), "A && B");
  EXPECT_EQ(dlg.GetDlgItem(kCheck)->GetQWidget()->toolTip(), "A && B");
}
}  // namespace
