// Combo-box and list-box items given by the dialog template.
#include <gtest/gtest.h>

#include "ui/afxwin.h"
#include "ui/testing.h"

using namespace corvane::ui;

namespace {
// Combo 1001 has no sort style, so these items keep template order, with lowercase "monthly" last;
// the nullptr ends the list.
const char* const kUnsorted[] = {"Daily", "Weekly", "monthly", nullptr};
// Shared by sorted combo 1002 and sorted list box 1003; both are expected to read "a", "b", "C",
// so the sort ignores case.
const char* const kSorted[] = {"b", "C", "a", nullptr};
// A list holding only the terminator yields a control with zero items, the same as item 1005,
// which gives no list at all.
const char* const kEmpty[] = {nullptr};
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
const DlgItem kItems[] = {
    {1001, "COMBOBOX", "", kChild | CBS_DROPDOWNLIST, 0, 5, 5, 80, 60, kUnsorted},
    {1002, "COMBOBOX", "", kChild | CBS_DROPDOWN | CBS_SORT, 0, 5, 20, 80, 60, kSorted},
    {1003, "LISTBOX", "", kChild | LBS_NOTIFY | LBS_SORT, 0, 5, 35, 80, 40, kSorted},
    {1004, "LISTBOX", "", kChild | LBS_NOTIFY, 0, 90, 35, 80, 40, kEmpty},
    {1005, "COMBOBOX", "", kChild | CBS_DROPDOWNLIST, 0, 90, 5, 80, 60},
};
const DlgTemplate kTemplate = {9401, "Items", WS_POPUP | WS_CAPTION, 0, 0, 180, 80, "Verdana", 8, kItems,
                               static_cast<int>(std::size(kItems))};

class CItemsDlg : public CDialog {
 public:
  CItemsDlg() : CDialog(9401) {}
  int selChanges = 0;
  // Counts selection-change notifications; the message map routes both combo 1001 and list box
  // 1003 here, so one counter serves both controls.
  void OnSel() { ++selChanges; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CItemsDlg, CDialog)
  ON_CBN_SELCHANGE(1001, OnSel)
  ON_LBN_SELCHANGE(1003, OnSel)
END_MESSAGE_MAP()

std::vector<std::string> ComboItems(CWnd* dlg, int id) {
  // The cast assumes the id names a combo box; items are read with GetLBText in index order.
  auto* cb = static_cast<CComboBox*>(dlg->GetDlgItem(id));
  std::vector<std::string> v;
  for (int i = 0; i < cb->GetCount(); ++i) {
    CString s;
    cb->GetLBText(i, s);
    v.push_back(s.GetString());
  }
  return v;
}

TEST(TemplateItemsTest, ControlsStartWithTheirItems) {
  EnsureApplication();
  RegisterDialogTemplate(&kTemplate);
  CItemsDlg dlg;
  ASSERT_TRUE(dlg.Create(9401));
  dlg.ShowWindow(SW_SHOW);  // the user picks from a shown dialog
  EXPECT_EQ(ComboItems(&dlg, 1001), (std::vector<std::string>{"Daily", "Weekly", "monthly"}));
  EXPECT_EQ(ComboItems(&dlg, 1002), (std::vector<std::string>{"a", "b", "C"}));  // sorted, case ignored
  EXPECT_EQ(ComboItems(&dlg, 1005), std::vector<std::string>{});
  auto* lb = static_cast<CListBox*>(dlg.GetDlgItem(1003));
  ASSERT_EQ(lb->GetCount(), 3);
  CString first;
  lb->GetText(0, first);
  EXPECT_STREQ(first.GetString(), "a");
  EXPECT_EQ(static_cast<CListBox*>(dlg.GetDlgItem(1004))->GetCount(), 0);
  // Nothing chosen yet, and filling the items notified nobody.
  EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(1001))->GetCurSel(), CB_ERR);
  EXPECT_EQ(dlg.selChanges, 0);
  // A simulated user pick of index 1 sends CBN_SELCHANGE through the message map, so the counter
  // goes from 0 to 1, unlike the template filling.
  EXPECT_TRUE(test::SelectComboItem(&dlg, 1001, 1));
  EXPECT_EQ(dlg.selChanges, 1);
  dlg.DestroyWindow();
}
}  // namespace
