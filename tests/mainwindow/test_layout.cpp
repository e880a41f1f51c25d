// The main window laid out over the work area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "services/log.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"

using corvane::test::ChildRect;
using corvane::test::MachineRoot;
using corvane::test::MessageScript;
using corvane::test::RunMainDialog;

namespace {

// 1308, the "IP Filter" box, is laid out shown but belongs to the list
// views: the window opens on Home without it (below).
const int kShown[] = {1000, 1001, 1136, 1012, 1423, 1417, 1028, 1027, 1005, 1004, 1147,
                      1032, 1006, 1292, 1007, 1293, 1008, 1294, 1009, 1010, 1295, 1042, 1299,
                      1045, 1307, 1047, 1300, 1049, 1296, 1353, 1011, 1039, 1051, 1127, 1041};
const int kHidden[] = {1421, 1014, 1418, 1424, 1015, 1016, 1033, 1035, 1037, 1038, 1212, 1228, 1229,
                       1355, 1154, 1092, 1025, 1429, 1428, 1431, 1430, 1433, 1432, 1434, 1052, 1406,
                       1026, 1040, 1288, 1286, 1287, 1301, 1297, 1298, 1289, 1419, 1420, 1422, 1138,
                       1139, 1018, 1013, 1405, 1407, 1002, 1031, 1029, 1023, 1022, 1021, 1043, 1046,
                       1048, 1050, 1354, 1036, 1044, 1034, 1030, 1017, 1401, 1426, 1425, 1361, 1359,
                       1368, 1360, 1302, 1303, 1304, 1305, 1306, 1309};

struct Row {
  int id;
  CRect rc;  // left, top, right, bottom
};

struct Area {
  int W, H;
  std::vector<Row> rows;
};

Area Telling(int W, int H) {
  auto r = [](int x, int y, int cx, int cy) { return CRect(x, y, x + cx, y + cy); };
  const CRect list = r(W / 5, int(H / 4.1), int(W / 1.28), int(H / 1.55));
  return {W, H,
          {{1000, r(W - W / 25 - 5, H / 45, W / 25, 25)},
           {1001, r(W - 2 * W / 25 - 5, H / 45, W / 25, 25)},
           {1136, r(W / 10, H / 19, W / 3, 25)},
           {1012, r(W / 5 - 10, H / 6, 541, 71)},
           {1421, r(int(W / 2.2) - 50, H / 2 + 50, W / 4, 25)},
           // The view banners' pictures are 62 high: their cards start where
           // the home banner's does and end where the picture does.
           {1016, r(W / 5 - 10, H / 6, 541, 62)},
           {1014, r(W / 5 - 10, H / 6, 541, 62)},
           {1355, r(W / 5 - 10, H / 6, 541, 62)},
           {1418, r(W / 5 - 10, H / 6, 541, 62)},
           {1013, list},
           {1405, list},
           {1407, list}}};
}

class Layout : public ::testing::TestWithParam<CSize> {
 protected:
  void TearDown() override { corvane::ui::SetWorkAreaForTesting(CRect()); }
};

TEST_P(Layout, TellingRowsAndStartVisibility) {
  const CSize size = GetParam();
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, size.cx, size.cy));
  const Area area = Telling(size.cx, size.cy);
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CRect win, client;
    d.GetWindowRect(&win);
    d.GetClientRect(&client);
    EXPECT_EQ(win.TopLeft(), CPoint(0, 0));
    // The client area holds the exit button's right edge (W - 5) and the
    // list's bottom.
    EXPECT_GE(client.Width(), size.cx - 5);
    EXPECT_LE(client.Width(), size.cx);
    EXPECT_GE(client.Height(), int(size.cy / 4.1) + int(size.cy / 1.55));
    for (const Row& row : area.rows) EXPECT_EQ(ChildRect(&d, row.id), row.rc) << "control " << row.id;
    // The busy picture stands in the middle of the laid-out window.
    const CRect busy = ChildRect(&d, 1133);
    EXPECT_LE(std::abs(busy.CenterPoint().x - client.Width() / 2), 1);
    EXPECT_LE(std::abs(busy.CenterPoint().y - client.Height() / 2), 1);
    for (int id : kShown) {
      ASSERT_NE(d.GetDlgItem(id), nullptr) << id;
      EXPECT_TRUE(d.GetDlgItem(id)->IsWindowVisible()) << "control " << id << " should show";
    }
    for (int id : kHidden) {
      ASSERT_NE(d.GetDlgItem(id), nullptr) << id;
      EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << "control " << id << " should hide";
    }
    EXPECT_FALSE(d.GetDlgItem(1308)->IsWindowVisible()) << "Home opens without the IP filter box";
    // Each badge stands beside its navigation button, covering none of its
    // label, and left of the cards and lists.
    const int badges[][2] = {{1292, 1006}, {1293, 1007}, {1294, 1008}, {1295, 1010},
                             {1299, 1042}, {1307, 1045}, {1300, 1047}, {1296, 1049}};
    for (const auto& b : badges) {
      const CRect badge = ChildRect(&d, b[0]), nav = ChildRect(&d, b[1]);
      EXPECT_GE(badge.left, nav.right) << b[0];
      EXPECT_LE(badge.right, size.cx / 5 - 10) << b[0];
      EXPECT_TRUE(badge.top >= nav.top && badge.bottom <= nav.bottom) << b[0];
    }
  });
}

// The bar under the list: in every view no two of its shown controls cover
// each other ("View All" ran 8 px under "Remote" at 1366 wide).
TEST_P(Layout, ShownBarControlsDoNotOverlapInAnyView) {
  const CSize size = GetParam();
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, size.cx, size.cy));
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    const int views[] = {1006, 1007, 1008, 1009, 1010, 1011, 1042, 1047, 1049, 1353, 1417, 1423};
    for (int view : views) {
      corvane::ui::test::Click(&d, view);
      corvane::ui::test::Pump();
      const int barTop = ChildRect(&d, 1013).bottom;
      std::vector<std::pair<int, CRect>> bar;
      std::vector<int> ids(std::begin(kShown), std::end(kShown));
      ids.insert(ids.end(), std::begin(kHidden), std::end(kHidden));
      for (int id : ids) {
        const CRect rc = ChildRect(&d, id);
        if (d.GetDlgItem(id)->IsWindowVisible() && rc.top >= barTop) bar.emplace_back(id, rc);
      }
      for (size_t i = 0; i < bar.size(); ++i)
        for (size_t j = i + 1; j < bar.size(); ++j) {
          const CRect& a = bar[i].second;
          const CRect& b = bar[j].second;
          const bool cover = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
          EXPECT_FALSE(cover) << "view " << view << ": " << bar[i].first << " and " << bar[j].first;
        }
    }
  });
}

// On a 1366-wide screen the "Full Screen : F11" hint lies over the lower
// part of the IP filter's address and "Go" (and above them in the order of
// the layout): a click there still reaches the control under the hint.
using FullScreenHint = corvane::test::MainWindowTest;  // 1366 x 728

TEST_F(FullScreenHint, LetsClicksThroughToTheControlsUnderIt) {
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    d.ShowClientListPanel();
    d.m_chkIpFilter.SetCheck(BST_CHECKED);
    d.ShowClientListPanel();
    const CRect hint = ChildRect(&d, 1044), go = ChildRect(&d, 1154);
    ASSERT_TRUE(d.GetDlgItem(1044)->IsWindowVisible());
    ASSERT_TRUE(d.GetDlgItem(1154)->IsWindowVisible());
    const CRect overlap(std::max(hint.left, go.left), std::max(hint.top, go.top), std::min(hint.right, go.right),
                        std::min(hint.bottom, go.bottom));
    ASSERT_LT(overlap.left, overlap.right);
    ASSERT_LT(overlap.top, overlap.bottom);
    script.clear();
    ASSERT_TRUE(corvane::ui::test::ClickPoint(&d, overlap.CenterPoint()));
    corvane::ui::test::Pump();
    EXPECT_EQ(script.texts(), std::vector<std::string>{"Please enter IP address to search"});
  });
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, Layout, ::testing::Values(CSize(1366, 728), CSize(1920, 1080)));

TEST(LayoutNumbers, ExitAndMinimiseAtTheDocumentedSpots) {
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(0, 0, 1366, 728));
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    EXPECT_EQ(ChildRect(&d, 1000), CRect(1307, 16, 1307 + 54, 16 + 25));
    EXPECT_EQ(ChildRect(&d, 1001).left, 1252);
  });
  corvane::ui::SetWorkAreaForTesting(CRect());
}

TEST(LayoutNumbers, OriginOfTheWorkAreaIsNotUsed) {
  MachineRoot root;
  MessageScript script(root.root());
  corvane::ui::SetWorkAreaForTesting(CRect(40, 30, 40 + 1366, 30 + 728));
  CCorvaneDlg dlg;
  RunMainDialog(dlg, [&](CCorvaneDlg& d) {
    CRect win;
    d.GetWindowRect(&win);
    EXPECT_EQ(win.TopLeft(), CPoint(0, 0));
  });
  corvane::ui::SetWorkAreaForTesting(CRect());
}

TEST(LayoutNumbers, ReposionControlsLoggedOnlyFor1025To1599) {
  const struct {
    int width;
    bool logged;
  } cases[] = {{1024, false}, {1025, true}, {1366, true}, {1599, true}, {1600, false}, {1920, false}};
  for (const auto& c : cases) {
    MachineRoot root;
    MessageScript script(root.root());
    corvane::ui::SetWorkAreaForTesting(CRect(0, 0, c.width, 728));
    CCorvaneDlg dlg;
    RunMainDialog(dlg, [](CCorvaneDlg&) {});
    const std::string log = root.exists(kConsoleLogFile) ? root.readFile(kConsoleLogFile) : "";
    EXPECT_EQ(log.find("ReposionControls\r\n") != std::string::npos, c.logged) << "width " << c.width;
  }
  corvane::ui::SetWorkAreaForTesting(CRect());
}

}  // namespace
