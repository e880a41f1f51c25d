// Templates of the threat report viewer (130) and the group statistics
// (216).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kReportList = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

const char* const kReportTypes[] = {"Offline", "Online", nullptr};

// Threat reports (130): a skinned page. Its header band holds the close
// button; the PC line and the steps through the PCs sit under it; the
// chart (made at run time) fills the middle; the choosers and the list of
// the chosen report are below it.
const DlgItem kThreatItems[] = {
    {1018, "BUTTON", "Close", kPush, 0, 580, 3, 17, 15},
    {1056, "STATIC", "PC Name :", kLabel | SS_NOPREFIX, 0, 14, 34, 300, 10},
    {1042, "BUTTON", "<<", kPush, 0, 460, 30, 56, 16},
    {1043, "BUTTON", ">>", kPush, 0, 530, 30, 56, 16},
    {1021, "STATIC", "Report Type :", kLabel, 0, 14, 225, 50, 10},
    {1020, "COMBOBOX", "", kDrop, 0, 66, 222, 80, 60, kReportTypes},
    {1022, "STATIC", "Report Date :", kLabel, 0, 162, 225, 50, 10},
    {1023, "COMBOBOX", "", kDrop, 0, 214, 222, 100, 110},
    {1035, "STATIC", "View in Notepad", kLabel | SS_NOTIFY, 0, 330, 225, 70, 10},
    {1019, "SysListView32", "", kReportList, 0, 14, 242, 572, 128},
};

// Group statistics (216).
const DlgItem kGroupStatsItems[] = {
    {1168, "SysListView32", "", kReportList, 0, 7, 7, 366, 190},
    {1138, "BUTTON", "&Export", kPush, 0, 317, 204, 56, 16},
};

}  // namespace

extern const DlgTemplate kThreatReportsTemplate;
const DlgTemplate kThreatReportsTemplate = {
    130, "Threat Reports", WS_POPUP | WS_BORDER | WS_SYSMENU | DS_SETFONT, 0, 0, 600, 382, "MS Shell Dlg", 8,
    kThreatItems, sizeof kThreatItems / sizeof kThreatItems[0]};

extern const DlgTemplate kGroupStatisticsTemplate;
const DlgTemplate kGroupStatisticsTemplate = {
    216, "Group Statistics :", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 380, 226,
    "MS Shell Dlg", 8, kGroupStatsItems, sizeof kGroupStatsItems / sizeof kGroupStatsItems[0]};

}  // namespace corvane::res
