// Templates of the remote tools: directory browser (252), task manager
// (265), blocked processes (269), file properties (270), file transfer (217).
#include "resources/resources.h"

namespace corvane::res {
namespace {

// Items built without kVis, such as the Run EXE row in the file-transfer list, start hidden.
constexpr DWORD kVis = WS_VISIBLE;
// SS_NOPREFIX shows an ampersand as itself instead of underlining the next letter, which matters
// for the empty labels whose text is set later.
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX | kVis;
// Every list view in this file uses this style: the file-properties lists 1292 and 1294, the
// directory list 1241, the process list 1252 and the blocked list 1255. LVS_SINGLESEL allows at
// most one selected row, and LVS_SHOWSELALWAYS keeps that row highlighted while a button has
// focus.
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

// File transfer (217): six groups, each enabled by its check box; the
// run-program order stays hidden.
const char* const kShareActions[] = {"Create Share", "Remove Share", nullptr};
// Like the other string lists here, it ends with nullptr after its last entry. Combo 1314 shows
// these three, which name the same places as the Fetch Log radio buttons 1177, 1178 and 1188.
const char* const kDestinations[] = {"QK (Log Files)", "ProgramData / Application Data", "Halvorn Product Path",
                                     nullptr};
// Two of the three entries start with a space, so any code that compares combo 1363's text against
// them must keep that space.
const char* const kAddressKinds[] = {"TQIP", " IP", " LAN Path", nullptr};
// This fills combo 1199, which, like the rest of the Run EXE row (1189, 1197, 1198), has neither
// kVis nor WS_TABSTOP.
const char* const kRunAs[] = {"User", "SYSTEM", nullptr};
// BS_AUTOCHECKBOX toggles the box itself on a click; 1186, 1187, 1196, 1310, 1313 and 1364 are the
// six group check boxes.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kVis;
// Radios get no tab stop of their own. The first of each set, 1172 and 1177, adds WS_GROUP and
// WS_TABSTOP, so each set is one tab stop and arrow keys move inside it. The WS_GROUP on 1177 also
// ends the first set, so an automatic radio click under Share Folder leaves the Fetch Log choice
// unchanged.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | kVis;
// SS_NOTIFY makes the static report clicks to the dialog, which is how View Log 1276 and View
// MaliciousThreads 1277 act as links.
constexpr DWORD kLink = SS_NOTIFY | kLabel;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVis;
// The file edit 1347 adds ES_READONLY to this style, so its path cannot be typed and only code can
// set it.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kVis;
const DlgItem kClientLogItems[] = {
    {1186, "BUTTON", "Share Folder ", kCheck, 0, 10, 8, 100, 10},
    {1172, "BUTTON", "QK (Log files)", kRadio | WS_GROUP | WS_TABSTOP, 0, 24, 22, 80, 10},
    {1173, "BUTTON", "Application Data", kRadio, 0, 110, 22, 90, 10},
    {1191, "COMBOBOX", "", kDropList, 0, 234, 20, 96, 60, kShareActions},
    {1187, "BUTTON", "Fetch Log", kCheck, 0, 10, 42, 100, 10},
    {1177, "BUTTON", "QK (Log files)", kRadio | WS_GROUP | WS_TABSTOP, 0, 24, 56, 66, 10},
    {1178, "BUTTON", "ProgramData / Application Data", kRadio, 0, 92, 56, 138, 10},
    {1188, "BUTTON", "Halvorn Product Path", kRadio, 0, 234, 56, 100, 10},
    {IDC_STATIC, "STATIC", "File Name :", kLabel, 0, 24, 72, 46, 10},
    {1180, "EDIT", "", kEdit, 0, 72, 70, 140, 13},
    {1276, "STATIC", "View Log", kLink, 0, 222, 72, 60, 10},
    {1275, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | kVis, 0, 24, 88, 306, 10},
    {1196, "BUTTON", "Send File", kCheck, 0, 10, 106, 100, 10},
    {IDC_STATIC, "STATIC", "File :", kLabel, 0, 24, 122, 46, 10},
    {1347, "EDIT", "", kEdit | ES_READONLY, 0, 72, 120, 234, 13},
    {1343, "BUTTON", "...", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 310, 118, 20, 16},
    {IDC_STATIC, "STATIC", "Destination :", kLabel, 0, 24, 140, 46, 10},
    {1314, "COMBOBOX", "", kDropList, 0, 72, 138, 140, 60, kDestinations},
    {IDC_STATIC, "STATIC", "Sub Folder :", kLabel, 0, 24, 158, 46, 10},
    {1348, "EDIT", "", kEdit, 0, 72, 156, 140, 13},
    {1310, "BUTTON", "Get Threads Log", kCheck, 0, 10, 178, 100, 10},
    {1277, "STATIC", "View MaliciousThreads", kLink, 0, 120, 178, 100, 10},
    {1313, "BUTTON", "Get Registry Backup Info", kCheck, 0, 10, 194, 120, 10},
    {1364, "BUTTON", "Set IP :", kCheck, 0, 10, 212, 50, 10},
    {1363, "COMBOBOX", "", kDropList, 0, 62, 210, 60, 60, kAddressKinds},
    {1092, "SysIPAddress32", "", WS_TABSTOP | kVis, 0, 128, 210, 100, 13},
    {1189, "BUTTON", "Run EXE", BS_AUTOCHECKBOX, 0, 10, 250, 60, 10},
    {1197, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER, 0, 72, 250, 100, 13},
    {1198, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER, 0, 176, 250, 80, 13},
    {1199, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 260, 250, 50, 40, kRunAs},
    {1045, "STATIC", "", kLabel, 0, 10, 232, 300, 10},
    {IDOK, "BUTTON", "Save", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 210, 248, 56, 16},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | kVis, 0, 274, 248, 56, 16},
};

}  // namespace

// The extern here gives the const definition below external linkage so other files can reference
// it; each template that follows does the same.
extern const DlgTemplate kFilePropTemplate;
// The tab control spans 7,7 to 293,202. The three page controls 1292, 1293 and 1294 all carry kVis
// and share the rectangle 14,26,272,168 inside it. OK at y=208 ends at 224, within the 230 height.
const DlgTemplate kFilePropTemplate = {
    270, "File Properties", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 300, 230, "Verdana", 8, kFilePropItems, sizeof kFilePropItems / sizeof kFilePropItems[0]};

extern const DlgTemplate kDirBrowserTemplate;
// This dialog has WS_MINIMIZEBOX and no DS_MODALFRAME. Go carries IDOK and BS_DEFPUSHBUTTON, so
// Enter in the path edit presses Go. Close carries IDCANCEL, the command Escape sends.
const DlgTemplate kDirBrowserTemplate = {
    252, "Directory Browser", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SETFONT,
    0, 0, 420, 296, "Verdana", 8, kDirBrowserItems, sizeof kDirBrowserItems / sizeof kDirBrowserItems[0]};

extern const DlgTemplate kTaskManagerTemplate;
// The list runs from x=7 to 567 and Close from 511 to 567, leaving 8 units of margin in the 575
// width. The two count labels start at 0.
const DlgTemplate kTaskManagerTemplate = {
    265, "Task Manager", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 575, 277, "Verdana", 8, kTaskManagerItems, sizeof kTaskManagerItems / sizeof kTaskManagerItems[0]};

extern const DlgTemplate kBlockedTemplate;
// OK ends at x=163, the list's right edge, and as the default button it answers Enter.
const DlgTemplate kBlockedTemplate = {
    269, "Blocked Processes", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 170, 204, "Verdana", 8, kBlockedItems, sizeof kBlockedItems / sizeof kBlockedItems[0]};

extern const DlgTemplate kClientLogTemplate;
// Save is IDOK but a plain BS_PUSHBUTTON, so no button here is drawn as the default.
const DlgTemplate kClientLogTemplate = {
    217, "Transfer/Receive File :", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0, 0, 340, 272, "Verdana", 8, kClientLogItems, sizeof kClientLogItems / sizeof kClientLogItems[0]};

}  // namespace corvane::res
