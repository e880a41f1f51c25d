// Main window layout: the window covers the work area and every control is
// placed by fractions of its width W and height H, so the arrangement of
// the dialog template keeps its proportions on any screen.
#include <algorithm>
#include <iterator>

#include "mainwindow/corvanedlg.h"
#include "mainwindow/views.h"
#include "mainwindow/dashboard.h"
#include "services/log.h"

namespace {

struct Box {
  int x, y, cx, cy;
};

// Floating divisors truncate toward zero, as the conversion to int does.
inline int Div(int v, double d) { return static_cast<int>(v / d); }

struct Placement {
  int id;
  bool shown;
  Box (*rule)(int W, int H);
};

// Rows shared by several controls.
inline int NavX() { return 10; }
inline int NavY(int H, int row) { return H / 6 + row * H / 17; }
inline int PaneX(int W) { return Div(W, 1.65); }
inline int BarY(int H) { return Div(H, 4.1) + Div(H, 1.55) + 8; }
inline int SlotX(int W, int slot) { return W / 5 + 320 + slot * 110; }
inline int ListRight(int W) { return W / 5 + Div(W, 1.28); }
// Beside its navigation button, in the pane's margin: inside the button a
// badge would cover the end of the longer labels.
inline int BadgeX(int W) { return NavX() + W / 7 + 4; }
inline Box Nav(int W, int H, int row) { return {NavX(), NavY(H, row), W / 7, H / 19}; }
inline Box Badge(int W, int H, int row) { return {BadgeX(W), NavY(H, row) + 8, 28, H / 33}; }
inline Box Banner(int W, int H, int cy) { return {W / 5 - 10, H / 6, 541, cy}; }
inline Box ListBox(int W, int H) { return {W / 5, Div(H, 4.1), Div(W, 1.28), Div(H, 1.55)}; }
inline Box Tool(int W, int H, int i) { return {Div(W, 1.55) + i * 42, H / 45 + 2, 36, 30}; }
inline Box Slot(int W, int H, int slot, int cy = 30) { return {SlotX(W, slot), BarY(H), 104, cy}; }

// The fixed order of the pass; shown at start first, then hidden.
const Placement kPlacements[] = {
    // ---- shown at start
    {1000, true, [](int W, int H) { return Box{W - W / 25 - 5, H / 45, W / 25, 25}; }},
    {1001, true, [](int W, int H) { return Box{W - 2 * W / 25 - 5, H / 45, W / 25, 25}; }},
    {1136, true, [](int W, int H) { return Box{W / 10, H / 19, W / 3, 25}; }},
    {1012, true, [](int W, int H) { return Banner(W, H, 71); }},
    {1423, true, [](int W, int H) { return Box{NavX() + (W / 7 - W / 13) / 2, NavY(H, 12) + 38, W / 13, 30}; }},
    {1417, true, [](int W, int H) { return Box{NavX() + (W / 7 - W / 13) / 2, NavY(H, 12) + 4, W / 13, 30}; }},
    {1028, true, [](int W, int H) { return Tool(W, H, 0); }},
    {1027, true, [](int W, int H) { return Tool(W, H, 1); }},
    {1005, true, [](int W, int H) { return Tool(W, H, 2); }},
    {1004, true, [](int W, int H) { return Tool(W, H, 3); }},
    {1147, true, [](int W, int H) { return Tool(W, H, 4); }},
    {1308, true, [](int W, int H) { return Box{PaneX(W) + W / 6 + 40, H / 6 + 26, 80, 30}; }},
    {1032, true, [](int W, int H) { return Nav(W, H, 0); }},
    {1006, true, [](int W, int H) { return Nav(W, H, 1); }},
    {1292, true, [](int W, int H) { return Badge(W, H, 1); }},
    {1007, true, [](int W, int H) { return Nav(W, H, 2); }},
    {1293, true, [](int W, int H) { return Badge(W, H, 2); }},
    {1008, true, [](int W, int H) { return Nav(W, H, 3); }},
    {1294, true, [](int W, int H) { return Badge(W, H, 3); }},
    {1009, true, [](int W, int H) { return Nav(W, H, 4); }},
    {1010, true, [](int W, int H) { return Nav(W, H, 5); }},
    {1295, true, [](int W, int H) { return Badge(W, H, 5); }},
    {1042, true, [](int W, int H) { return Nav(W, H, 6); }},
    {1299, true, [](int W, int H) { return Badge(W, H, 6); }},
    {1045, true, [](int W, int H) { return Nav(W, H, 7); }},
    {1307, true, [](int W, int H) { return Badge(W, H, 7); }},
    {1047, true, [](int W, int H) { return Nav(W, H, 8); }},
    {1300, true, [](int W, int H) { return Badge(W, H, 8); }},
    {1049, true, [](int W, int H) { return Nav(W, H, 9); }},
    {1296, true, [](int W, int H) { return Badge(W, H, 9); }},
    {1353, true, [](int W, int H) { return Nav(W, H, 10); }},
    {1011, true, [](int W, int H) { return Nav(W, H, 11); }},
    {1039, true, [](int W, int H) { return Box{W / 10, H / 19 + 27, W / 3, H / 36}; }},
    {1051, true, [](int W, int H) { return Box{Div(W, 2.2), H / 19, W / 5, H / 36}; }},
    {1127, true, [](int W, int H) { return Box{Div(W, 2.2), H / 19 + 27, W / 5, H / 36}; }},
    {1041, true, [](int W, int H) { return Box{W - Div(W, 4.1), H / 19 + 27, W / 5, H / 36}; }},
    // ---- hidden at start
    {1421, false, [](int W, int H) { return Box{Div(W, 2.2) - 50, H / 2 + 50, W / 4, 25}; }},
    // The view banners' pictures are 62 px high, the home banner's 71: each
    // box fits its picture, so every card starts and ends where it shows.
    {1014, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1418, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1424, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1015, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1016, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1033, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1035, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1037, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1038, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1212, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1228, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1229, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1355, false, [](int W, int H) { return Banner(W, H, 62); }},
    {1154, false, [](int W, int H) { return Box{PaneX(W) + W / 6 + 250, H / 6 + 28, 40, 25}; }},
    {1092, false, [](int W, int H) { return Box{PaneX(W) + W / 6 + 124, H / 6 + 28, 122, 25}; }},
    {1025, false, [](int W, int H) { return Box{PaneX(W), H / 6 + 26, W / 6 - 38, 27}; }},
    {1429, false, [](int W, int H) { return Box{PaneX(W), H / 6, 96, 25}; }},
    {1428, false, [](int W, int H) { return Box{PaneX(W) + 100, H / 6, W / 8, 30}; }},
    {1431, false, [](int W, int H) { return Box{PaneX(W), H / 6 + 34, 70, 30}; }},
    {1430, false, [](int W, int H) { return Box{PaneX(W) + 72, H / 6 + 34, W / 12, 30}; }},
    {1433, false, [](int W, int H) { return Box{PaneX(W) + 76 + W / 12, H / 6 + 34, 55, 30}; }},
    {1432, false, [](int W, int H) { return Box{PaneX(W) + 133 + W / 12, H / 6 + 34, W / 12, 30}; }},
    {1434, false, [](int W, int H) { return Box{PaneX(W) + 137 + 2 * (W / 12), H / 6 + 34, 36, 30}; }},
    {1052, false, [](int W, int H) { return Box{PaneX(W), H / 6 + 34, W / 6 - 38, 27}; }},
    {1406, false, [](int W, int H) { return Box{PaneX(W), H / 6, W / 8, 27}; }},
    {1026, false, [](int W, int H) { return Box{PaneX(W) + W / 6 - 34, H / 6 + 30, 32, 20}; }},
    {1040, false, [](int W, int H) { return Box{PaneX(W) + W / 6 - 34, H / 6 + 38, 32, 20}; }},
    {1288, false, [](int W, int H) { return Box{PaneX(W) + 2 * (W / 8) + 10, H / 6, W / 8, 20}; }},
    {1286, false, [](int W, int H) { return Box{PaneX(W), H / 6, W / 8, 20}; }},
    {1287, false, [](int W, int H) { return Box{PaneX(W) + W / 8 + 5, H / 6, W / 8, 20}; }},
    {1301, false, [](int W, int H) { return Box{PaneX(W), H / 6 + 58, 110, 20}; }},
    {1297, false, [](int W, int H) { return Box{PaneX(W) + 115, H / 6 + 58, 60, 20}; }},
    {1298, false, [](int W, int H) { return Box{PaneX(W) + 180, H / 6 + 58, 65, 20}; }},
    {1289, false, [](int W, int H) { return Box{PaneX(W) + 250, H / 6 + 58, W / 10, 20}; }},
    // "+" and "NS" load the strips of the lower bar's "Create" and "Scan
    // Now": their boxes take that button size so the strips show whole.
    {1419, false, [](int W, int H) { return Box{PaneX(W) + W / 8 + 4, H / 6 - 2, 104, 32}; }},
    {1420, false, [](int W, int H) { return Box{PaneX(W) + W / 8 + 112, H / 6 - 2, 104, 32}; }},
    {1422, false, [](int W, int H) { return Box{PaneX(W) + W / 8 + 220, H / 6 - 2, 36, 32}; }},
    {1138, false, [](int W, int H) { return Box{ListRight(W) - 205, BarY(H), 100, 40}; }},
    {1139, false, [](int W, int H) { return Box{ListRight(W) - 205, BarY(H), 100, 40}; }},
    {1018, false, [](int W, int H) { return Box{ListRight(W) - 100, BarY(H), 100, 40}; }},
    {1013, false, [](int W, int H) { return ListBox(W, H); }},
    {1405, false, [](int W, int H) { return ListBox(W, H); }},
    {1407, false, [](int W, int H) { return ListBox(W, H); }},
    {1002, false, [](int W, int H) { return Nav(W, H, 0); }},
    {1031, false, [](int W, int H) { return Nav(W, H, 1); }},
    {1029, false, [](int W, int H) { return Nav(W, H, 2); }},
    {1023, false, [](int W, int H) { return Nav(W, H, 3); }},
    {1022, false, [](int W, int H) { return Nav(W, H, 4); }},
    {1021, false, [](int W, int H) { return Nav(W, H, 5); }},
    {1043, false, [](int W, int H) { return Nav(W, H, 6); }},
    {1046, false, [](int W, int H) { return Nav(W, H, 7); }},
    {1048, false, [](int W, int H) { return Nav(W, H, 8); }},
    {1050, false, [](int W, int H) { return Nav(W, H, 9); }},
    {1354, false, [](int W, int H) { return Nav(W, H, 10); }},
    {1036, false, [](int W, int H) { return Nav(W, H, 11); }},
    {1044, false, [](int W, int H) { return Box{ListRight(W) - 130, Div(H, 4.1) - 22, 130, H / 36}; }},
    {1034, false, [](int W, int H) { return Box{W / 5, BarY(H) + 5, 100, H / 36}; }},
    {1030, false, [](int W, int H) { return Box{W / 5 + 210, BarY(H), 104, 30}; }},
    {1017, false, [](int W, int H) { return Box{W / 5 + 104, BarY(H), 104, 30}; }},
    {1401, false, [](int W, int H) { return Slot(W, H, 0); }},
    {1426, false, [](int W, int H) { return Slot(W, H, 2); }},
    {1425, false, [](int W, int H) { return Slot(W, H, 1); }},
    {1361, false, [](int W, int H) { return Slot(W, H, 0); }},
    {1359, false, [](int W, int H) { return Slot(W, H, 0); }},
    {1368, false, [](int W, int H) { return Slot(W, H, 0); }},
    {1360, false, [](int W, int H) { return Slot(W, H, 0); }},
    // Slots are 110 apart: on wide screens a thirteenth of the width would
    // run under the next slot's control.
    {1302, false, [](int W, int H) { return Box{SlotX(W, 0), BarY(H), std::min(W / 13, 104), 30}; }},
    {1303, false, [](int W, int H) { return Slot(W, H, 3); }},
    {1304, false, [](int W, int H) { return Slot(W, H, 4); }},
    {1305, false, [](int W, int H) { return Slot(W, H, 1, 25); }},
    {1306, false, [](int W, int H) { return Slot(W, H, 2); }},
    // Ends clear of "Remote" at the list's right edge.
    {1309, false, [](int W, int H) {
       Box b = Slot(W, H, 5, 22);
       b.cx = std::min(b.cx, ListRight(W) - 104 - b.x);
       return b;
     }},
};

static_assert(std::size(kPlacements) == 109, "every laid-out control has one rule");

}  // namespace

void CCorvaneDlg::ReposionControls() {
  CRect work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int W = work.Width();
  const int H = work.Height();
  if (W >= 1025 && W <= 1599) WriteLog("ReposionControls");

  // The work area's own origin is not used: the window starts at (0, 0).
  SetWindowPos(nullptr, 0, 0, W, H, SWP_SHOWWINDOW);
  for (const Placement& p : kPlacements) {
    CWnd* ctrl = GetDlgItem(p.id);
    if (!ctrl) continue;
    const Box b = p.rule(W, H);
    ctrl->SetWindowPos(nullptr, b.x, b.y, b.cx, b.cy, p.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  }
  // The window opens on Home, and the "IP Filter" box belongs to the list
  // views: Home shows without it, as a switch back to Home leaves it.
  if (CWnd* ipFilter = GetDlgItem(1308)) ipFilter->ShowWindow(SW_HIDE);
  // The busy picture was centred at set-up, in the template's size; the
  // window has its working size only now.
  if (m_picBusy.GetSafeHwnd()) m_picBusy.CenterWindow();
  // The pass raised the banner over the dashboard chart.
  PutHomeBannerUnderChart(this);
  // The home page stands where the client list would. The window opens on
  // Home: the page shows now, laid out, caption strip and all, as a switch
  // back to Home shows it.
  if (m_wndHome.GetSafeHwnd()) {
    const Box b = ListBox(W, H);
    const bool home = g_nCurrentView == kViewHome && !m_bOtherPanelShown;
    m_wndHome.SetWindowPos(nullptr, b.x, b.y - 45, b.cx, b.cy + 45, SWP_NOZORDER | (home ? SWP_SHOWWINDOW : 0));
  }
}
