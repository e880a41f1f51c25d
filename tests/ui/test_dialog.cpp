// Dialogs built from templates: binding by id, message maps, notifications
// for user actions only, Enter/Escape, modal runs, owner drawing, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
// kLabel is given to two statics in the template, to test lookup by a duplicate id.
enum {
  kCheck = 1001, kCombo = 1002, kEdit = 1003, kOwner = 1004, kLabel = 1005, kRadio1 = 1006, kRadio2 = 1007,
  kList = 1008, kIp = 1009, kNumber = 1010
};
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Item order is creation order, which decides which kLabel static GetDlgItem finds. Rectangles are
// in dialog units, converted with the template font.
const DlgItem kItems[] = {
    {IDOK, "BUTTON", "OK", kChild | BS_DEFPUSHBUTTON, 0, 10, 100, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | BS_PUSHBUTTON, 0, 70, 100, 50, 14},
    {kCheck, "BUTTON", "Check", kChild | BS_AUTOCHECKBOX, 0, 10, 10, 60, 10},
    {kCombo, "COMBOBOX", "", kChild | CBS_DROPDOWNLIST, 0, 10, 25, 80, 60},
    {kEdit, "EDIT", "", kChild | ES_AUTOHSCROLL, 0, 10, 40, 80, 12},
    {kOwner, "BUTTON", "", kChild | BS_OWNERDRAW, 0, 100, 10, 40, 14},
    {kLabel, "STATIC", "first", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 100, 30, 40, 10},
    {kLabel, "STATIC", "second", WS_CHILD | WS_VISIBLE, 0, 100, 45, 40, 10},
    {kRadio1, "BUTTON", "One", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0, 10, 60, 40, 10},
    {kRadio2, "BUTTON", "Two", kChild | BS_AUTORADIOBUTTON, 0, 60, 60, 40, 10},
    {kList, "SysListView32", "", kChild | LVS_REPORT, 0, 10, 72, 180, 24},
    {kIp, "SysIPAddress32", "", kChild, 0, 100, 60, 80, 12},
    {kNumber, "EDIT", "", kChild | ES_NUMBER, 0, 150, 100, 40, 12},
};
// At Verdana 8, the 200x120 units become the 300x195 client size checked in
// DialogUnitsFollowTheTemplateFont.
const DlgTemplate kTemplate = {9001, "Test dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, 0, 200, 120,
                               "Verdana", 8, kItems, static_cast<int>(std::size(kItems))};

// Counts its paints and keeps a copy of the last DRAWITEMSTRUCT; the red fill lets a pixel grab
// prove DrawItem ran.
class COwnerButton : public CButton {
 public:
  int draws = 0;
  DRAWITEMSTRUCT last{};
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++draws;
    last = *dis;
    // When no device context object comes back, the fill is skipped but the call is still counted.
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (dc) dc->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
  }
};

class CBaseDlg : public CDialog {
 public:
  explicit CBaseDlg(UINT id) : CDialog(id) {}
  int checks = 0;
  std::vector<UINT> radios;
  void OnCheck() { ++checks; }
  void OnRadio(UINT id) { radios.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
// The range entry passes the clicked command's id to OnRadio, which covers both radio buttons.
BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
  ON_BN_CLICKED(kCheck, OnCheck)
  ON_COMMAND_RANGE(kRadio1, kRadio2, OnRadio)
END_MESSAGE_MAP()

class CTestDlg : public CBaseDlg {
 public:
  CTestDlg() : CBaseDlg(9001) {}
  CButton m_check;
  CComboBox m_combo;
  CEdit m_edit;
  COwnerButton m_owner;
  CListCtrl m_list;
  CIPAddressCtrl m_ip;
  CString m_text;
  // Both values reach the controls on Create: m_number fills the numeric edit, and m_radio = 1
  // checks the second radio.
  int m_number = 5;
  int m_radio = 1;
  int selChanges = 0, editChanges = 0, labelClicks = 0, listClicks = 0, oks = 0, cancels = 0, inits = 0;
  // Every WM_KEYDOWN key seen by PreTranslateMessage, in arrival order.
  std::vector<UINT> preKeys;
  bool eatEscape = false;

  // Runs on Create and on each UpdateData. DDX_Control binds each member to the template control
  // with that id, so GetDlgItem returns the member itself.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kCheck, m_check);
    DDX_Control(dx, kCombo, m_combo);
    DDX_Control(dx, kEdit, m_edit);
    DDX_Control(dx, kOwner, m_owner);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kIp, m_ip);
    DDX_Text(dx, kEdit, m_text);
    DDX_Text(dx, kNumber, m_number);
    DDX_Radio(dx, kRadio1, m_radio);
  }
  BOOL OnInitDialog() override {
    // inits counts the calls, and the first test checks that Create made exactly one.
    CBaseDlg::OnInitDialog();
    ++inits;
    m_combo.AddString("zero");
    m_combo.AddString("one");
    m_combo.AddString("two");
    return TRUE;
  }
  // Returning TRUE consumes the key: F11 always, Escape only when eatEscape is set. Other keys go
  // to the base, which turns Enter into OnOK and Escape into OnCancel.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) {
      preKeys.push_back(static_cast<UINT>(msg->wParam));
      if (msg->wParam == VK_F11) return TRUE;
      if (msg->wParam == VK_ESCAPE && eatEscape) return TRUE;
    }
    return CBaseDlg::PreTranslateMessage(msg);
  }
  void OnOK() override {
    ++oks;
    CBaseDlg::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    CBaseDlg::OnCancel();
  }
  void OnSel() { ++selChanges; }
  void OnEdit() { ++editChanges; }
  void OnLabel() { ++labelClicks; }
  // Adds 1 for a notification from kList and 100 otherwise, so a wrong idFrom shows up as a large
  // count.
  void OnListClick(NMHDR* h, LRESULT*) { listClicks += h->idFrom == kList ? 1 : 100; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDlg, CBaseDlg)
  ON_CBN_SELCHANGE(kCombo, OnSel)
  ON_EN_CHANGE(kEdit, OnEdit)
  ON_STN_CLICKED(kLabel, OnLabel)
  ON_NOTIFY(NM_CLICK, kList, OnListClick)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
  }
};

TEST_F(DialogTest, DataExchangeBindsMembersToTemplateControls) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  EXPECT_EQ(dlg.inits, 1);
  struct Bound {
    int id;
    CWnd* member;
  } bound[] = {{kCheck, &dlg.m_check}, {kCombo, &dlg.m_combo}, {kEdit, &dlg.m_edit},
               {kOwner, &dlg.m_owner}, {kList, &dlg.m_list},   {kIp, &dlg.m_ip}};
  // For each bound member, lookup by id, the id read back, the handle mapped back to an object,
  // and the parent all agree.
  for (const auto& b : bound) {
    EXPECT_EQ(dlg.GetDlgItem(b.id), b.member) << b.id;
    EXPECT_EQ(b.member->GetDlgCtrlID(), b.id);
    EXPECT_EQ(CWnd::FromHandle(b.member->m_hWnd), b.member);
    EXPECT_EQ(b.member->GetParent(), &dlg);
  }
  // A second exchange keeps the bindings.
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(dlg.GetDlgItem(kCheck), &dlg.m_check);
  // Controls not bound keep the dialog's own objects of the right kind.
  auto* radio = static_cast<CButton*>(dlg.GetDlgItem(kRadio1));
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(kRadio2))->GetCheck(), BST_CHECKED);  // m_radio = 1
  // An id with no control gives null.
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

TEST_F(DialogTest, DuplicateIdFindsTheFirstControlCreated) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  CString text;
  dlg.GetDlgItem(kLabel)->GetWindowText(text);
  EXPECT_STREQ(text, "first");
  char buf[4];
  // At most size minus one characters are copied, followed by a NUL; the result is the count
  // copied, so 3 characters of "first" fit a 4-byte buffer.
  EXPECT_EQ(dlg.GetDlgItemText(kLabel, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "fir");
}

// A static takes the mouse only with SS_NOTIFY; without it a click goes to
// what lies under it, as it does on Windows.
TEST_F(DialogTest, StaticTakesTheMouseOnlyWithNotify) {
  // Local subclass that counts the button-down messages reaching the label.
  struct CCountedStatic : CStatic {
    int downs = 0;
    void OnLButtonDown(UINT, CPoint) override { ++downs; }
  } label;
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(label.SubclassDlgItem(kLabel, &dlg));  // "first", created with SS_NOTIFY
  CRect rc;
  label.GetWindowRect(&rc);
  dlg.ScreenToClient(&rc);
  const struct {
    DWORD remove, add;
    int labelDowns, labelClicks;
  } steps[] = {{0, 0, 1, 1}, {SS_NOTIFY, 0, 1, 1}, {0, SS_NOTIFY, 2, 2}};
  for (const auto& step : steps) {
    label.ModifyStyle(step.remove, step.add);
    ASSERT_TRUE(test::ClickPoint(&dlg, rc.CenterPoint()));
    EXPECT_EQ(label.downs, step.labelDowns) << std::hex << label.GetStyle();
    EXPECT_EQ(dlg.labelClicks, step.labelClicks) << std::hex << label.GetStyle();
  }
  // Detaches the local label object before the dialog window is destroyed.
  label.UnsubclassWindow();
  dlg.DestroyWindow();
}

TEST_F(DialogTest, ProgramChangesNeverNotifyUserActionsDo) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  struct Case {
    const char* what;
    std::function<void()> program;
    std::function<bool()> user;
    int* counter;
  } cases[] = {
      {"check box", [&] { dlg.m_check.SetCheck(BST_CHECKED); dlg.CheckDlgButton(kCheck, 0); },
       [&] { return test::Click(&dlg, kCheck); }, &dlg.checks},
      {"combo box", [&] { dlg.m_combo.SetCurSel(2); dlg.m_combo.SelectString(-1, "one"); },
       [&] { return test::SelectComboItem(&dlg, kCombo, 2); }, &dlg.selChanges},
      {"edit", [&] { dlg.m_edit.SetWindowText("typed by program"); dlg.m_edit.ReplaceSel("x"); },
       [&] { return test::TypeText(&dlg, kEdit, "c"); }, &dlg.editChanges},  // one key, one EN_CHANGE
      {"notify static", [&] { dlg.SetDlgItemText(kLabel, "changed"); },
       [&] { return test::Click(&dlg, kLabel); }, &dlg.labelClicks},
  };
  // The program's calls must leave the counter unchanged after pumping; then one simulated user
  // action must raise it by exactly one.
  for (auto& c : cases) {
    int before = *c.counter;
    c.program();
    test::Pump();
    EXPECT_EQ(*c.counter, before) << c.what;
    ASSERT_TRUE(c.user()) << c.what;
    test::Pump();
    EXPECT_EQ(*c.counter, before + 1) << c.what;
  }
  // The final states come from the user actions, which ran last.
  EXPECT_EQ(dlg.m_check.GetCheck(), BST_CHECKED);
  EXPECT_EQ(dlg.m_combo.GetCurSel(), 2);
  CString s;
  dlg.m_edit.GetWindowText(s);
  EXPECT_EQ(s.Right(1), "c");
}

TEST_F(DialogTest, MessageMapWalksBaseClassMaps) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  // Both clicks reach OnRadio through the base class's range entry.
  ASSERT_TRUE(test::Click(&dlg, kRadio1));
  ASSERT_TRUE(test::Click(&dlg, kRadio2));
  EXPECT_EQ(dlg.radios, (std::vector<UINT>{kRadio1, kRadio2}));
  // A range handler gets the id; the derived map is searched first, then the base.
  EXPECT_TRUE(dlg.DispatchCommand(BN_CLICKED, kCheck));
  EXPECT_EQ(dlg.checks, 1);
  // An id with no entry in either map is reported as unhandled.
  EXPECT_FALSE(dlg.DispatchCommand(BN_CLICKED, 4242));
  // Radio buttons of one group exclude each other for the user.
  EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(kRadio1))->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(kRadio2))->GetCheck(), BST_CHECKED);
}

TEST_F(DialogTest, EnterAndEscapeGoThroughPreTranslateThenOkAndCancel) {
  struct Case {
    UINT vk;
    bool eatEscape;
    int oks, cancels;
    bool ended;
    int code;
  } cases[] = {
      {VK_F11, false, 0, 0, false, 0},
      {VK_RETURN, false, 1, 0, true, IDOK},
      {VK_ESCAPE, false, 0, 1, true, IDCANCEL},
      {VK_ESCAPE, true, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(9001));
    dlg.eatEscape = c.eatEscape;
    ASSERT_TRUE(test::PressKey(&dlg, c.vk, kEdit));
    test::Pump();
    // Exactly one keydown reaches PreTranslateMessage in every case, even when that key ends the
    // dialog.
    EXPECT_EQ(dlg.preKeys, std::vector<UINT>{c.vk}) << c.vk;
    EXPECT_EQ(dlg.oks, c.oks) << c.vk;
    EXPECT_EQ(dlg.cancels, c.cancels) << c.vk;
    if (c.ended) {
      // Ending the dialog records the code and hides the window.
      EXPECT_EQ(dlg.GetEndCode(), c.code);
      EXPECT_FALSE(dlg.IsWindowVisible());
    }
  }
}

TEST_F(DialogTest, KeysOfAForeignWindowParentedToOursStayThere) {
  // The messaging module parents its boxes to the active window: Enter that
  // closes such a box must not also press our dialog's default button.
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  // A plain Qt dialog that is a child of ours but is not one of its controls.
  QDialog foreign(dlg.GetQWidget());
  auto* edit = new QLineEdit(&foreign);
  (new QVBoxLayout(&foreign))->addWidget(edit);
  foreign.show();
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    test::Pump();
  }
  // Neither key reached the dialog's PreTranslateMessage or its OK and Cancel handlers.
  EXPECT_EQ(dlg.oks, 0);
  EXPECT_EQ(dlg.cancels, 0);
  EXPECT_TRUE(dlg.preKeys.empty());
}

TEST_F(DialogTest, ModalRunEndsWithTheButtonsCodeAndSavesData) {
  CTestDlg dlg;
  dlg.m_text = "initial";
  // DoModal blocks, so the user's actions are queued to run once the next modal dialog is up.
  test::OnNextModal([](CWnd* w) {
    auto* d = static_cast<CTestDlg*>(w);
    CString s;
    d->m_edit.GetWindowText(s);
    EXPECT_STREQ(s, "initial");  // members went to the controls before showing
    test::TypeText(d, kEdit, " plus");
    test::Click(d, kRadio1);
    test::Click(d, IDOK);
  });
  // DoModal returns the code of the button that ended it, and OK saves the control values back
  // into the members.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_text, "initial plus");
  // Clicking the first radio stores index 0.
  EXPECT_EQ(dlg.m_radio, 0);
  // Once DoModal returns, the window no longer exists.
  EXPECT_FALSE(dlg.IsWindow());

  CTestDlg other;
  test::OnNextModal([](CWnd* w) { test::CloseWindow(w); });  // the window manager's close is Cancel
  EXPECT_EQ(other.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, BadNumberFailsTheExchangeAndKeepsTheDialogOpen) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  dlg.SetDlgItemText(kNumber, "");
  // Empty text cannot become the int member, so the exchange reports failure.
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  dlg.SetDlgItemText(kNumber, "42");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_number, 42);
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
  struct Case {
    CRect dlu;
    int pt;
    CRect px;
  } cases[] = {
      {CRect(0, 0, 4, 8), 8, CRect(0, 0, 6, 13)},
      {CRect(10, 100, 60, 114), 8, CRect(15, 163, 90, 185)},
      {CRect(0, 0, 583, 446), 8, CRect(0, 0, 875, 725)},
      {CRect(0, 0, 4, 8), 16, CRect(0, 0, 12, 26)},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogUnitsToPixels(c.dlu, "Verdana", c.pt), c.px) << c.pt;
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  CRect rc;
  dlg.GetDlgItem(IDOK)->GetClientRect(&rc);
  // The OK button is 50x14 units: 75 pixels wide, and 185 minus 163 gives 22 high, where a height
  // converted on its own would come to 23.
  EXPECT_EQ(rc.Width(), 75);
  EXPECT_EQ(rc.Height(), 22);  // edges convert one by one: 163..185
  dlg.GetClientRect(&rc);
  // The template's 200x120 units give 300x195.
  EXPECT_EQ(rc.Size(), CSize(300, 195));
}

TEST_F(DialogTest, OwnerDrawnButtonPaintsThroughDrawItem) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  // Grabbing the pixel renders the button, which calls DrawItem.
  COLORREF px = test::GrabPixel(&dlg.m_owner, CPoint(3, 3));
  EXPECT_GE(dlg.m_owner.draws, 1);
  EXPECT_EQ(px, RGB(255, 0, 0));
  EXPECT_EQ(dlg.m_owner.last.CtlID, static_cast<UINT>(kOwner));
  // rcItem is the client rectangle in pixels: edges 10 and 24 units map to 16 and 39, giving a
  // height of 23, and a width of 40 units gives 60.
  EXPECT_EQ(CRect(dlg.m_owner.last.rcItem), CRect(0, 0, 60, 23));
  EXPECT_EQ(dlg.m_owner.last.itemState & ODS_SELECTED, 0u);
  // After the pushed state is set, the next render passes ODS_SELECTED.
  dlg.m_owner.SetState(TRUE);
  test::GrabPixel(&dlg.m_owner, CPoint(1, 1));
  EXPECT_NE(dlg.m_owner.last.itemState & ODS_SELECTED, 0u);
}

TEST_F(DialogTest, WorkerThreadCallsRunOnTheGuiThread) {
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  std::atomic<bool> done{false};
  int sel = -2;
  // GetCurSel hands a result back to the worker while its calls run on the GUI thread, so the main
  // thread keeps pumping until done is set.
  std::thread worker([&] {
    dlg.m_edit.SetWindowText("from worker");
    dlg.m_combo.SetCurSel(1);
    sel = dlg.m_combo.GetCurSel();
    dlg.m_ip.SetAddress(127, 0, 0, 9);
    done = true;
  });
  while (!done) test::Pump(5);
  worker.join();
  CString s;
  dlg.m_edit.GetWindowText(s);
  EXPECT_STREQ(s, "from worker");
  EXPECT_EQ(sel, 1);
  // A selection set by code, even from a worker thread, sends no selection-change notification.
  EXPECT_EQ(dlg.selChanges, 0);
  BYTE a, b, c, d;
  // GetAddress returns the number of filled fields, 4 here.
  EXPECT_EQ(dlg.m_ip.GetAddress(a, b, c, d), 4);
  EXPECT_EQ(d, 9);
  dlg.m_ip.ClearAddress();
  EXPECT_TRUE(dlg.m_ip.IsBlank());
}

TEST_F(DialogTest, WorkAreaCanBePinnedForLayoutTests) {
  // While pinned, SPI_GETWORKAREA reports exactly this rectangle; passing an empty rectangle
  // unpins it, and a non-empty area comes back.
  SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
  RECT rc{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 1366, 728));
  SetWorkAreaForTesting(CRect());
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_GT(rc.right - rc.left, 0);
}

TEST_F(DialogTest, ChildVisibilityIsItsOwnFlagWhileIsWindowVisibleNeedsEveryParent) {
  struct Case {
    bool parentShown, childShown;
  } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "parent " << c.parentShown << ", child " << c.childShown);
    // Each case uses a fresh dialog, so no flag carries over from the previous one.
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(9001));
    CWnd* child = dlg.GetDlgItem(kCheck);
    ASSERT_NE(child, nullptr);
    dlg.ShowWindow(c.parentShown ? SW_SHOW : SW_HIDE);
    // ShowWindow answers the child's own previous flag (set by the template).
    EXPECT_TRUE(child->ShowWindow(c.childShown ? SW_SHOW : SW_HIDE));
    EXPECT_EQ((child->GetStyle() & WS_VISIBLE) != 0, c.childShown);
    EXPECT_EQ((GetWindowLongA(child->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0, c.childShown);
    // IsWindowVisible is true only when both the child and the dialog are shown, whatever the
    // child's own flag says.
    EXPECT_EQ(child->IsWindowVisible() != FALSE, c.parentShown && c.childShown);
    EXPECT_EQ(::IsWindowVisible(child->m_hWnd) != FALSE, c.parentShown && c.childShown);
    EXPECT_EQ((dlg.GetStyle() & WS_VISIBLE) != 0, c.parentShown);
  }
  // The same holds for WS_DISABLED: a disabled parent leaves the child's flag alone.
  CTestDlg dlg;
  ASSERT_TRUE(dlg.Create(9001));
  // Disabling the parent sets only its own WS_DISABLED.
  dlg.EnableWindow(FALSE);
  EXPECT_NE(dlg.GetStyle() & WS_DISABLED, 0u);
  EXPECT_EQ(dlg.GetDlgItem(kCheck)->GetStyle() & WS_DISABLED, 0u);
  dlg.GetDlgItem(kEdit)->EnableWindow(FALSE);
  // Re-enabling the parent does not clear the child's own disabled flag.
  dlg.EnableWindow(TRUE);
  EXPECT_NE(dlg.GetDlgItem(kEdit)->GetStyle() & WS_DISABLED, 0u);
}

TEST_F(DialogTest, TopLevelWindowRectIsWhatWasSetFrameIncluded) {
  struct Case {
    const char* name;
    UINT id;
    DWORD style;
    bool thinBorder;  // a 1-px frame line drawn inside the rectangle
  } cases[] = {
      {"popup with a thin border", 9011, WS_POPUP | WS_BORDER, true},
      {"plain popup", 9012, WS_POPUP, false},
      // No window manager under the test platform: nothing else would frame it.
      {"captioned dialog", 9013, WS_POPUP | WS_CAPTION | WS_SYSMENU, true},
      {"captioned modal frame", 9014, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case registers a childless template under its own id, then checks that SetWindowPos and
    // MoveWindow set the outer rectangle exactly, with a client area no larger than it.
    const DlgTemplate t = {static_cast<int>(c.id), "Frame", c.style, 0, 0, 100, 60, "Verdana", 8, nullptr, 0};
    RegisterDialogTemplate(&t);
    CDialog dlg(c.id);
    ASSERT_TRUE(dlg.Create(c.id));
    dlg.ShowWindow(SW_SHOW);
    test::Pump(10);
    ASSERT_TRUE(dlg.SetWindowPos(nullptr, 50, 40, 300, 200, SWP_NOZORDER));
    test::Pump(10);
    CRect rc;
    dlg.GetWindowRect(&rc);
    // A 300x200 window at (50,40) has its right edge at 350 and its bottom at 240.
    EXPECT_EQ(rc, CRect(50, 40, 350, 240));
    dlg.MoveWindow(70, 60, 240, 180);
    test::Pump(10);
    dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(70, 60, 310, 240));
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_LE(client.Width(), 240);
    EXPECT_LE(client.Height(), 180);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // Bordered styles show the frame colour at the first and last client pixels; (5,5) is always
    // inside the frame.
    if (c.thinBorder) {
      EXPECT_EQ(test::GrabPixel(&dlg, CPoint(0, 0)), frame);
      EXPECT_EQ(test::GrabPixel(&dlg, CPoint(client.right - 1, client.bottom - 1)), frame);
    } else {
      EXPECT_NE(test::GrabPixel(&dlg, CPoint(0, 0)), frame);
    }
    EXPECT_NE(test::GrabPixel(&dlg, CPoint(5, 5)), frame);
    dlg.DestroyWindow();
  }
}
}  // namespace
