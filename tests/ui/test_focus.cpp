// Focus as on Windows: edits notify every focus change with GetFocus
// already naming the new owner; a clicked button takes the focus. Lines of
// an edit.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
// Control ids. The two edits must stay adjacent, because the message map below routes 1001 to 1002
// through one range handler.
enum { kEdit1 = 1001, kEdit2 = 1002, kButton = 1003, kMulti = 1004, kCombo = 1005, kList = 1006 };
const DlgItem kItems[] = {
    {kEdit1, "EDIT", "one", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 5, 5, 80, 12},
    {kEdit2, "EDIT", "two", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 5, 20, 80, 12},
    {kButton, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, 35, 40, 14},  // no tab stop
    {kMulti, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 90, 5, 80, 40},
    {kCombo, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 0, 90, 48, 80, 40},
    {kList, "SysListView32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 0, 5, 52, 80, 8},
};
// Id 9501 must match the id passed by the CFocusDlg constructor and by Create in SetUp.
const DlgTemplate kTemplate = {9501, "Focus", WS_POPUP | WS_CAPTION, 0, 0, 180, 60, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};

// One focus notification as seen by the dialog; the defaulted equality lets whole recorded
// sequences be compared at once.
struct Note {
  UINT code;
  UINT id;
  int focusId;  // GetFocus during the notification
  bool operator==(const Note&) const = default;
};

class CFocusDlg : public CDialog {
 public:
  CFocusDlg() : CDialog(9501) {}
  std::vector<Note> notes;
  // Reads the focus while the notification is being handled, so each Note shows whether the focus
  // owner had already changed; it stores 0 when no window has the focus.
  void Record(UINT code, UINT id) {
    CWnd* f = GetFocus();
    notes.push_back({code, id, f ? f->GetDlgCtrlID() : 0});
  }
  void OnSet(UINT id) { Record(EN_SETFOCUS, id); }
  void OnKill(UINT id) { Record(EN_KILLFOCUS, id); }
  void OnComboSet() { Record(CBN_SETFOCUS, kCombo); }
  void OnComboKill() { Record(CBN_KILLFOCUS, kCombo); }
  DECLARE_MESSAGE_MAP()
};
// Both edits share handlers through the range, which passes the control id. The button and the
// list have no entries, so focus moving to them shows only as the kill notification of the control
// they took it from.
BEGIN_MESSAGE_MAP(CFocusDlg, CDialog)
  ON_CONTROL_RANGE(EN_SETFOCUS, kEdit1, kEdit2, OnSet)
  ON_CONTROL_RANGE(EN_KILLFOCUS, kEdit1, kEdit2, OnKill)
  ON_CONTROL(CBN_SETFOCUS, kCombo, OnComboSet)
  ON_CONTROL(CBN_KILLFOCUS, kCombo, OnComboKill)
END_MESSAGE_MAP()

class FocusTest : public ::testing::Test {
 protected:
  // The template must be registered before Create. Showing, activating and pumping let the dialog
  // become active before the tests move the focus.
  void SetUp() override {
    EnsureApplication();
    RegisterDialogTemplate(&kTemplate);
    ASSERT_TRUE(dlg.Create(9501));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetForegroundWindow();
    test::Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  CFocusDlg dlg;
};

TEST_F(FocusTest, EditToEditToButtonInOrder) {
  dlg.GetDlgItem(kEdit1)->SetFocus();
  dlg.GetDlgItem(kEdit2)->SetFocus();
  ASSERT_TRUE(test::Click(&dlg, kButton));
  // During its own EN_SETFOCUS, each edit is already the focus. During EN_KILLFOCUS, the focus is
  // already the next owner, even for the button reached by a click.
  EXPECT_EQ(dlg.notes, (std::vector<Note>{{EN_SETFOCUS, kEdit1, kEdit1},
                                          {EN_KILLFOCUS, kEdit1, kEdit2},
                                          {EN_SETFOCUS, kEdit2, kEdit2},
                                          {EN_KILLFOCUS, kEdit2, kButton}}));
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), kButton);
}

TEST_F(FocusTest, ComboBoxesTooAndOnlyOnceEach) {
  dlg.GetDlgItem(kEdit2)->SetFocus();
  // Cleared after the first SetFocus, so only the transitions away from kEdit2 are compared; each
  // change must give exactly one kill and one set notification.
  dlg.notes.clear();
  dlg.GetDlgItem(kCombo)->SetFocus();
  dlg.GetDlgItem(kEdit1)->SetFocus();
  EXPECT_EQ(dlg.notes, (std::vector<Note>{{EN_KILLFOCUS, kEdit2, kCombo},
                                          {CBN_SETFOCUS, kCombo, kCombo},
                                          {CBN_KILLFOCUS, kCombo, kEdit1},
                                          {EN_SETFOCUS, kEdit1, kEdit1}}));
}

TEST_F(FocusTest, AListTakingTheFocusChoosesNoRow) {
  auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(kList));
  list->InsertColumn(0, "Name", LVCFMT_LEFT, 60);
  list->InsertItem(0, "a");
  list->InsertItem(1, "b");
  test::Pump();
  list->SetFocus();
  test::Pump();
  EXPECT_EQ(CWnd::GetFocus(), list);
  // Here -1 means no row: taking the focus neither marks, focuses nor selects a row.
  EXPECT_EQ(list->GetSelectionMark(), -1);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), -1);
  EXPECT_EQ(list->GetSelectedCount(), 0u);
}

TEST_F(FocusTest, LinesOfAnEdit) {
  auto* multi = static_cast<CEdit*>(dlg.GetDlgItem(kMulti));
  multi->SetWindowText("first line\nsecond\n");
  // The text holds 10 characters, a newline, 6 characters and a newline, so the trailing newline
  // makes an empty third line.
  EXPECT_EQ(multi->GetLineCount(), 3);
  char buf[32];
  // Filled with 'x' so the byte after the copied line shows whether a terminator was written.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(multi->GetLine(1, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 7), "secondx");  // no terminator, as EM_GETLINE
  EXPECT_EQ(multi->GetLine(0, buf, 5), 5);      // cut to the room given
  EXPECT_EQ(std::string(buf, 5), "first");
  // Without a size, GetLine takes the room from the buffer's first WORD, as EM_GETLINE does; 4
  // gives "seco".
  WORD room = 4;
  std::memcpy(buf, &room, sizeof room);
  EXPECT_EQ(multi->GetLine(1, buf), 4);  // room from the first WORD
  EXPECT_EQ(std::string(buf, 4), "seco");
  EXPECT_EQ(multi->GetLine(3, buf, sizeof buf), 0);
  EXPECT_EQ(multi->LineIndex(1), 11);
  EXPECT_EQ(multi->LineLength(11), 6);
  EXPECT_EQ(multi->LineLength(0), 10);
  EXPECT_EQ(multi->LineFromChar(12), 1);
  EXPECT_EQ(multi->LineIndex(5), -1);
  auto* single = static_cast<CEdit*>(dlg.GetDlgItem(kEdit1));
  // Without an argument, LineLength measures the line of the caret; the single-line edit holds
  // "one".
  EXPECT_EQ(single->LineLength(), 3);
  EXPECT_EQ(single->GetLine(0, buf, sizeof buf), 3);
}

// A text set into an edit is shown from its start, as the native edit
// does: a long subnet list showed only its tail, starting with ", ".
TEST_F(FocusTest, SetTextPutsTheCaretAtTheStart) {
  auto* single = static_cast<CEdit*>(dlg.GetDlgItem(kEdit1));
  single->SetWindowText("127.0.1 , 127.0.9 , 127.0.10 , 127.0.11 , 127.0.12");
  // Starting at -1 shows whether GetSel wrote both values.
  int start = -1, end = -1;
  single->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}
}  // namespace
