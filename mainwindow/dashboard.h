// The dashboard of the home view: the count badges beside the navigation
// buttons and the bar chart of the client counters.
#pragma once

#include "platform/types.h"
#include "widgets/hoverbtn.h"

// A count badge: a hover button for its tooltip, drawn as a static showing
// its number in the colours the main window gives its statics.
class CBadgeBtn : public CHoverBtn {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};

// The badge controls, in the order of the main window's badge members.
inline constexpr int kBadgeIds[] = {1292, 1293, 1294, 1295, 1296, 1299, 1300, 1307};
inline constexpr int kBadgeCount = static_cast<int>(sizeof kBadgeIds / sizeof kBadgeIds[0]);

// Colours of the dashboard chart's bars and of its background.
inline constexpr COLORREF kDashboardBackground = 0xF0FFFF;

class CWnd;
class CCorvaneDlg;

// Adds (sign +1) or takes off (-1) a row's share (ClientRowShare) of the
// dashboard counters.
void ApplyDashboardShare(CCorvaneDlg* dlg, unsigned share, int sign);

// On work areas under about 920 px high the home banner (1012) reaches into
// the top of the dashboard chart, where the tallest bar and its value stand:
// the banner goes to the bottom of the z-order, under the chart.
void PutHomeBannerUnderChart(CWnd* mainWindow);
