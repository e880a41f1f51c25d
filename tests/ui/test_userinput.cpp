// Input that takes the user's way in: events enter at the top-level window
// and Qt routes them. A modal run disables its owner only; a modeless window
// made without a parent is owned by the main window and works beside it; an
// unhandled WM_CONTEXTMENU climbs to the parent; a scripted message box
// takes the focus while it answers; the address control's keyboard; the
// echo character of an edit; disabled controls drawn greyed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

#include "tests/support/transcript.h"
#include "ui/afxwin.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
enum { kEdit = 1001, kButton = 1002, kList = 1003, kIp = 1004, kOther = 1005, kModal = 1006 };
const DlgItem kItems[] = {
    {kEdit, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 5, 5, 80, 12},
    {kButton, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 5, 22, 40, 14},
    {kList, "SysListView32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 5, 40, 150, 50},
    {kIp, "SysIPAddress32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 90, 5, 90, 12},
    {kOther, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 90, 22, 80, 12},
};
const DlgTemplate kTemplate = {9601, "Input", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 190, 100, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};

struct Menu {
  int from;  // control id of the window the message names, 0: the dialog
  CPoint pt;
  bool operator==(const Menu&) const = default;
};

class CInputDlg : public CDialog {
 public:
  CInputDlg() : CDialog(9601) {}
  std::vector<std::string> notes;
  std::vector<Menu> menus;
  int clicks = 0;
  bool ask = false;    // the button asks a message box
  bool modal = false;  // the button runs a modal dialog owned by this one
  std::function<void()> insideModal;
  CBrush white;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* l = static_cast<CListCtrl*>(GetDlgItem(kList));
    l->InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    l->InsertItem(0, "PC-ONE");
    l->InsertItem(1, "PC-TWO");
    white.CreateSolidBrush(RGB(255, 255, 255));
    return TRUE;
  }
  void OnGo() {
    ++clicks;
    if (ask) {
      int answer = AfxMessageBox("Sure?", MB_YESNO);
      notes.push_back(answer == IDYES ? "yes" : "no");
    }
    if (modal) {
      CDialog inner(9602, this);
      test::OnNextModal([this](CWnd* d) {
        if (insideModal) insideModal();
        d->SendMessage(WM_CLOSE);
      });
      inner.DoModal();
    }
  }
  void Focus(const char* what) {
    CWnd* f = GetFocus();
    notes.push_back(std::string(what) + (f ? std::to_string(f->GetDlgCtrlID()) : std::string("-")));
  }
  void OnSet() { Focus("set:"); }
  void OnKill() { Focus("kill:"); }
  void OnContextMenu(CWnd* wnd, CPoint pt) override {
    menus.push_back({wnd == this ? 0 : wnd->GetDlgCtrlID(), pt});
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT) override {
    dc->SetTextColor(RGB(0, 0, 0));
    return static_cast<HBRUSH>(white.GetSafeHandle());
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CInputDlg, CDialog)
  ON_BN_CLICKED(kButton, OnGo)
  ON_EN_SETFOCUS(kEdit, OnSet)
  ON_EN_KILLFOCUS(kEdit, OnKill)
END_MESSAGE_MAP()

const DlgItem kInnerItems[] = {
    {IDOK, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 5, 40, 14},
};
const DlgTemplate kInner = {9602, "Inner", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, 0, 60, 30, "Verdana", 8,
                            kInnerItems, 1};

class UserInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
    RegisterDialogTemplate(&kInner);
  }
  // Opens dlg shown, as the program shows a modeless dialog.
  void Open(CInputDlg& dlg) {
    ASSERT_TRUE(dlg.Create(9601));
    dlg.ShowWindow(SW_SHOW);
    test::Pump();
  }
  CListCtrl& List(CDialog& dlg) { return *static_cast<CListCtrl*>(dlg.GetDlgItem(kList)); }
};

// The main window runs modally, a modeless window made without a parent
// works beside it, also while the main window runs a modal dialog of its
// own; the main window takes no click while its modal dialog runs.
TEST_F(UserInputTest, ModalRunDisablesItsOwnerOnlyAndAModelessWindowWorksBeside) {
  CInputDlg main;
  CInputDlg side;
  int sideClicksInside = -1, mainClicksInside = -1;
  main.modal = true;
  main.insideModal = [&] {
    EXPECT_TRUE(test::Click(&side, kButton));
    sideClicksInside = side.clicks;
    test::Click(&main, kButton);  // refused: the main window is disabled
    mainClicksInside = main.clicks;
    EXPECT_FALSE(test::CloseWindow(&main));
  };
  test::OnNextModal([&](CWnd*) {
    Open(side);  // no parent: owned by the main window
    EXPECT_TRUE(test::Click(&side, kButton));
    EXPECT_TRUE(test::TypeText(&side, kOther, "typed"));
    EXPECT_TRUE(test::Click(&main, kButton));  // runs the inner modal dialog
    EXPECT_TRUE(test::Click(&side, kButton));  // the main window's dialog is over
    main.EndDialog(IDCANCEL);
  });
  main.DoModal();
  EXPECT_EQ(sideClicksInside, 2);
  EXPECT_EQ(mainClicksInside, 1);
  EXPECT_EQ(main.clicks, 1);
  EXPECT_EQ(side.clicks, 3);
  CString s;
  side.GetDlgItemText(kOther, s);
  EXPECT_EQ(s, "typed");
  side.DestroyWindow();
}

// A dialog that a modal run shows becomes the active window, as a dialog
// box does on Windows: its keys (Escape, Tab) reach it before any click.
// Without a window manager nothing else activates it; the offscreen
// platform activates every shown window, so this fails only on a display
// without one (QT_QPA_PLATFORM=xcb under a bare Xvfb).
TEST_F(UserInputTest, ModalDialogIsActivatedWhenShown) {
  CInputDlg other;
  Open(other);
  ASSERT_TRUE(test::Click(&other, kButton));  // the user is in another window
  CInputDlg dlg;
  bool active = false;
  test::OnNextModal([&](CWnd* d) {
    QWindow* win = d->GetQWidget()->window()->windowHandle();
    for (int i = 0; i < 100 && QGuiApplication::focusWindow() != win; ++i) test::Pump(20);
    active = QGuiApplication::focusWindow() == win;
    static_cast<CDialog*>(d)->EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_TRUE(active);
  // So does a window shown by ShowWindow(SW_SHOW), as the directory browser.
  ASSERT_TRUE(test::Click(&other, kButton));
  CInputDlg late;
  Open(late);
  QWindow* win = late.GetQWidget()->window()->windowHandle();
  for (int i = 0; i < 100 && QGuiApplication::focusWindow() != win; ++i) test::Pump(20);
  EXPECT_EQ(QGuiApplication::focusWindow(), win);
  late.DestroyWindow();
  other.DestroyWindow();
}

// A click lands on what lies under the point: a control the user cannot
// see there (covered by another, or hidden) takes none.
TEST_F(UserInputTest, ClickGoesToWhatLiesUnderThePoint) {
  CInputDlg dlg;
  Open(dlg);
  CRect rc;
  dlg.GetDlgItem(kButton)->GetWindowRect(&rc);
  dlg.ScreenToClient(&rc);
  ASSERT_TRUE(test::ClickPoint(&dlg, rc.CenterPoint()));
  EXPECT_EQ(dlg.clicks, 1);
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(kButton));
  // The list laid over the button takes the click.
  List(dlg).SetWindowPos(&CWnd::wndTop, rc.left, rc.top, rc.Width(), rc.Height(), 0);
  EXPECT_FALSE(test::Click(&dlg, kButton));
  ASSERT_TRUE(test::ClickPoint(&dlg, rc.CenterPoint()));
  EXPECT_EQ(dlg.clicks, 1);
  EXPECT_EQ(CWnd::GetFocus(), &List(dlg));
  dlg.DestroyWindow();
}

// The box takes the focus from the edit typed into and gives it back.
TEST_F(UserInputTest, ScriptedMessageBoxTakesTheFocusAndGivesItBack) {
  corvane::test::MessageScript script;
  script.answers({IDYES});
  CInputDlg dlg;
  Open(dlg);
  dlg.ask = true;
  ASSERT_TRUE(test::TypeText(&dlg, kEdit, "abc"));
  dlg.notes.clear();
  ASSERT_TRUE(test::PressKey(&dlg, VK_SPACE, kButton));  // pressing the button asks
  test::Pump();
  // The button took the focus from the edit; the box takes it from the
  // button and gives it back.
  EXPECT_EQ(dlg.notes, (std::vector<std::string>{"kill:1002", "yes"}));
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), kButton);
  // Asked while the edit has the focus, as an Enter handler does.
  dlg.GetDlgItem(kEdit)->SetFocus();
  test::Pump();
  dlg.notes.clear();
  script.answers({IDNO});
  dlg.OnGo();
  EXPECT_EQ(dlg.notes, (std::vector<std::string>{"kill:-", "set:1001", "no"}));
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(kEdit));
  dlg.DestroyWindow();
}

// A right click on a list row, a button or the dialog reaches the
// dialog's handler with the screen point; an edit keeps its own menu; the
// menu key gives no point.
TEST_F(UserInputTest, UnhandledContextMenuGoesToTheParent) {
  CInputDlg dlg;
  Open(dlg);
  ASSERT_TRUE(test::RightClickListItem(&List(dlg), 1));
  ASSERT_EQ(dlg.menus.size(), 1u);
  EXPECT_EQ(dlg.menus[0].from, kList);
  CRect rc;
  List(dlg).GetWindowRect(&rc);
  EXPECT_TRUE(rc.PtInRect(dlg.menus[0].pt)) << dlg.menus[0].pt.x << "," << dlg.menus[0].pt.y;
  EXPECT_EQ(List(dlg).GetSelectionMark(), 1);
  EXPECT_EQ(CWnd::GetFocus(), &List(dlg));
  dlg.menus.clear();
  ASSERT_TRUE(test::PressKey(&dlg, VK_APPS, kList));
  EXPECT_EQ(dlg.menus, (std::vector<Menu>{{kList, CPoint(-1, -1)}}));
  dlg.menus.clear();
  CRect edit;
  dlg.GetDlgItem(kEdit)->GetWindowRect(&edit);
  dlg.ScreenToClient(&edit);
  ASSERT_TRUE(test::RightClickPoint(&dlg, edit.CenterPoint()));
  EXPECT_TRUE(dlg.menus.empty());
  dlg.DestroyWindow();
}

// "." and a third digit move on, Backspace at a field's start moves back,
// only digits enter, a field keeps at most 255.
TEST_F(UserInputTest, AddressControlKeyboard) {
  struct Case {
    const char* typed;
    DWORD address;
    int filled;  // fields with digits
  } cases[] = {
      {"127.0.0.1", 0x7F000001, 4},   {"127.1.2.3", 0x7F010203, 4}, {"127001002003", 0x7F010203, 4},
      {"127.0.0.1x", 0x7F000001, 4},  {"1a2b7.0.0.9", 0x7F000009, 4}, {"300.1.2.3", 0xFF010203, 4},
      // "." in an empty field stays there; Backspace from an empty field
      // goes to the end of the one before without deleting.
      {"127..0.5", 0x7F000500, 3},    {"127.0.5.1\b\b\b9.8", 0x7F000908, 4},
      {"127.0.1\b\b9.4", 0x7F090400, 3},
  };
  for (const Case& c : cases) {
    CInputDlg dlg;
    Open(dlg);
    auto* ip = static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(kIp));
    ASSERT_TRUE(test::TypeText(&dlg, kIp, c.typed)) << c.typed;
    DWORD a = 0;
    EXPECT_EQ(ip->GetAddress(a), c.filled) << c.typed;
    EXPECT_EQ(a, c.address) << c.typed << " " << std::hex << a;
    // What shows is what counts: no field over 255.
    for (QLineEdit* f : ip->GetQWidget()->findChildren<QLineEdit*>())
      EXPECT_LE(f->text().toInt(), 255) << c.typed;
    dlg.DestroyWindow();
  }
}

// SetPasswordChar: the character given is shown for each one typed; 0
// shows the text.
TEST_F(UserInputTest, PasswordCharIsTheOneGiven) {
  CInputDlg dlg;
  Open(dlg);
  auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(kEdit));
  auto* shown = qobject_cast<QLineEdit*>(edit->GetQWidget());
  ASSERT_NE(shown, nullptr);
  edit->SetPasswordChar('*');
  ASSERT_TRUE(test::TypeText(&dlg, kEdit, "abc"));
  EXPECT_EQ(shown->displayText().toStdString(), "***");
  EXPECT_EQ(edit->GetStyle() & ES_PASSWORD, static_cast<DWORD>(ES_PASSWORD));
  edit->SetPasswordChar('#');
  EXPECT_EQ(shown->displayText().toStdString(), "###");
  edit->SetPasswordChar(0);
  EXPECT_EQ(shown->displayText().toStdString(), "abc");
  EXPECT_EQ(edit->GetStyle() & ES_PASSWORD, 0u);
  CString s;
  edit->GetWindowText(s);
  EXPECT_EQ(s, "abc");
  dlg.DestroyWindow();
}

// A disabled edit draws its text greyed even where the parent asks black.
TEST_F(UserInputTest, DisabledEditDrawsGreyed) {
  CInputDlg dlg;
  Open(dlg);
  dlg.SetDlgItemText(kEdit, "WWWWWWWW");
  auto darkest = [&] {
    test::Pump();
    QImage img = dlg.GetDlgItem(kEdit)->GetQWidget()->grab().toImage();
    int dark = 255;
    for (int y = 2; y < img.height() - 2; ++y)
      for (int x = 2; x < img.width() - 2; ++x) dark = std::min(dark, qGray(img.pixel(x, y)));
    return dark;
  };
  EXPECT_LT(darkest(), 40);  // black text
  dlg.GetDlgItem(kEdit)->EnableWindow(FALSE);
  const int grey = darkest();
  EXPECT_GT(grey, 80);
  EXPECT_LT(grey, 200);
  dlg.DestroyWindow();
}
}  // namespace
