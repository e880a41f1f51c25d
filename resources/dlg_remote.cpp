// Templates of the remote tools: directory browser (252), task manager
// (265), blocked processes (269), file properties (270), file transfer (217).
#include "resources/resources.h"

namespace corvane::res {
namespace {

constexpr DWORD kVis = WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX | kVis;
constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | kVis;

// File properties (270): a tab control over four pages of controls; the
// attribute boxes only show what the agent reported.
const DlgItem kFilePropItems[] = {
    {1280, "SysTabControl32", "", WS_TABSTOP | kVis, 0, 7, 7, 286, 195},
    {1281, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | kVis, 0, 16, 30, 268, 10},
    {1282, "STATIC", "Size :", kLabel, 0, 16, 48, 60, 10},
    {1283, "STATIC", "", kLabel, 0, 80, 48, 200, 10},
    {1284, "STATIC", "Created :", kLabel, 0, 16, 64, 60, 10},
    {1285, "STATIC", "", kLabel, 0, 80, 64, 200, 10},
    {1286, "STATIC", "Modified :", kLabel, 0, 16, 80, 60, 10},
    {1287, "STATIC", "", kLabel, 0, 80, 80, 200, 10},
    {1295, "BUTTON", "Attributes", BS_GROUPBOX | kVis, 0, 16, 100, 268, 36},
    {1288, "BUTTON", "Read-only", BS_AUTOCHECKBOX | WS_DISABLED | kVis, 0, 26, 116, 60, 10},
    {1289, "BUTTON", "Archive", BS_AUTOCHECKBOX | WS_DISABLED | kVis, 0, 92, 116, 60, 10},
    {1290, "BUTTON", "System", BS_AUTOCHECKBOX | WS_DISABLED | kVis, 0, 158, 116, 60, 10},
    {1291, "BUTTON", "Hidden", BS_AUTOCHECKBOX | WS_DISABLED | kVis, 0, 224, 116, 56, 10},
    {1292, "SysListView32", "", kReport, 0, 14, 26, 272, 168},
    {1293, "EDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kVis, 0, 14, 26, 272, 168},
    {1294, "SysListView32", "", kReport, 0, 14, 26, 272, 168},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 237, 208, 56, 16},
};

// Directory browser (252): drive and path on top, filter and busy line,
// the file list, then the drive's space and the properties of a folder.
const DlgItem kDirBrowserItems[] = {
    {IDC_STATIC, "STATIC", "Drive :", kLabel, 0, 7, 9, 26, 10},
    {1240, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVis, 0, 35, 7, 45, 100},
    {IDC_STATIC, "STATIC", "Path :", kLabel, 0, 88, 9, 24, 10},
    {1243, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kVis, 0, 114, 7, 212, 13},
    {IDOK, "BUTTON", "Go", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 330, 7, 36, 13},
    {1311, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kVis, 0, 7, 25, 150, 13},
    {1312, "BUTTON", "Filter", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 161, 25, 40, 13},
    {1133, "STATIC", "", kLabel, 0, 208, 27, 170, 10},
    {1244, "STATIC", "", SS_LEFT | kVis, 0, 388, 4, 25, 34},
    {1241, "SysListView32", "", kReport, 0, 7, 42, 406, 188},
    {1247, "STATIC", "", kLabel, 0, 7, 235, 200, 10},
    {1245, "STATIC", "", kLabel, 0, 213, 235, 200, 10},
    {1250, "STATIC", "", kLabel, 0, 7, 248, 200, 10},
    {1251, "msctls_progress32", "", PBS_SMOOTH | WS_BORDER | kVis, 0, 213, 248, 200, 9},
    {1246, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | kVis, 0, 7, 263, 406, 10},
    {1249, "STATIC", "", kLabel, 0, 7, 276, 330, 10},
    {IDCANCEL, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 357, 275, 56, 14},
};

// Task manager (265): the process list over the counts and the answer's
// age; "Blocked Processes" is a link.
const DlgItem kTaskManagerItems[] = {
    {1252, "SysListView32", "", kReport, 0, 7, 7, 560, 228},
    {1057, "STATIC", "Processess : 0", kLabel, 0, 7, 241, 100, 10},
    {1254, "STATIC", "Blocked Processes : 0", SS_NOTIFY | kLabel, 0, 115, 241, 120, 10},
    {1256, "STATIC", "", kLabel, 0, 250, 241, 200, 10},
    {IDCANCEL, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 511, 256, 56, 14},
};

// Blocked processes (269): one list.
const DlgItem kBlockedItems[] = {
    {1255, "SysListView32", "", kReport, 0, 7, 7, 156, 170},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kVis, 0, 107, 183, 56, 14},
};

}  // namespace

extern const DlgTemplate kFilePropTemplate;
const DlgTemplate kFilePropTemplate = {
    270, "File Properties", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 300, 230, "Verdana", 8, kFilePropItems, sizeof kFilePropItems / sizeof kFilePropItems[0]};

extern const DlgTemplate kDirBrowserTemplate;
const DlgTemplate kDirBrowserTemplate = {
    252, "Directory Browser", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SETFONT,
    0, 0, 420, 296, "Verdana", 8, kDirBrowserItems, sizeof kDirBrowserItems / sizeof kDirBrowserItems[0]};

extern const DlgTemplate kTaskManagerTemplate;
const DlgTemplate kTaskManagerTemplate = {
    265, "Task Manager", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 575, 277, "Verdana", 8, kTaskManagerItems, sizeof kTaskManagerItems / sizeof kTaskManagerItems[0]};

extern const DlgTemplate kBlockedTemplate;
const DlgTemplate kBlockedTemplate = {
    269, "Blocked Processes", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 170, 204, "Verdana", 8, kBlockedItems, sizeof kBlockedItems / sizeof kBlockedItems[0]};

}  // namespace corvane::res
