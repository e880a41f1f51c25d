// Templates of the main window (102) and of its home page (131). The
// positions keep the arrangement of the window in proportion; the layout
// pass at start-up replaces them with positions over the work area.
#include "resources/resources.h"

namespace corvane::res {
namespace {

// The policy combo's first two items; the policies follow at run time.
const char* const kPolicyItems[] = {"Select Policy", "No Policy", nullptr};

// Most left-column buttons come in twin pairs with the same text and rectangle, and only one of
// each pair has WS_VISIBLE. In 1006/1031 Update, 1007/1029 Scan, 1008/1023 Shield, 1009/1022,
// 1010/1021, 1011/1036, 1042/1043, 1045/1046, 1047/1048, 1049/1050 and 1353/1354, the lower ID
// shows; for Home it is 1032, not 1002. The eight visible "0" buttons at x=73 sit inside a side
// button's right end, 4 or 5 units below its top: Update at y=100 gets 1292 at y=105. Device
// Control, Windows Updates, Consolidated View and Home get none.
const DlgItem kMainItems[] = {
    {1, "BUTTON", "OK", BS_DEFPUSHBUTTON, 0, 0, 0, 1, 1},
    {2, "BUTTON", "Cancel", BS_PUSHBUTTON, 0, 0, 0, 1, 1},
    {1000, "BUTTON", "X", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 558, 10, 23, 15},
    {1001, "BUTTON", "--", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 534, 10, 23, 15},
    {1002, "BUTTON", "Home", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 74, 83, 23},
    {1003, "BUTTON", "Warning", BS_PUSHBUTTON | WS_TABSTOP, 0, 469, 25, 15, 18},
    {1004, "BUTTON", "P", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 430, 11, 15, 18},
    {1005, "BUTTON", "G", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 412, 11, 15, 18},
    {1006, "BUTTON", "Update", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 100, 83, 23},
    {1007, "BUTTON", "Scan", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 126, 83, 23},
    {1008, "BUTTON", "Shield", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 153, 83, 23},
    {1009, "BUTTON", "Device Control", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 179, 83, 23},
    {1010, "BUTTON", "Schedule", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 205, 83, 23},
    {1011, "BUTTON", "Consolidated View", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 363, 83, 23},
    {1012, "STATIC", "#132", SS_BITMAP | WS_VISIBLE, 0, 112, 74, 231, 43},
    {1013, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 117, 108, 455, 287},
    {1014, "STATIC", "#133", SS_BITMAP, 0, 112, 74, 231, 43},
    {1015, "STATIC", "#134", SS_BITMAP, 0, 112, 74, 231, 43},
    {1016, "STATIC", "#135", SS_BITMAP, 0, 112, 74, 231, 43},
    {1017, "BUTTON", "Rep", BS_PUSHBUTTON | WS_TABSTOP, 0, 161, 401, 44, 18},
    {1018, "BUTTON", "Remote", BS_PUSHBUTTON | WS_TABSTOP, 0, 529, 401, 43, 25},
    {1021, "BUTTON", "Schedule", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 205, 83, 23},
    {1022, "BUTTON", "Device Control", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 179, 83, 23},
    {1023, "BUTTON", "Shield", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 153, 83, 23},
    {1025, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 353, 90, 81, 17},
    {1026, "BUTTON", "Search", BS_PUSHBUTTON | WS_TABSTOP, 0, 435, 93, 14, 12},
    {1027, "BUTTON", "N", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 394, 11, 15, 18},
    {1028, "BUTTON", "S", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 376, 11, 15, 18},
    {1029, "BUTTON", "Scan", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 126, 83, 23},
    {1030, "BUTTON", "Set", BS_PUSHBUTTON | WS_TABSTOP, 0, 206, 401, 44, 18},
    {1031, "BUTTON", "Update", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 100, 83, 23},
    {1032, "BUTTON", "Home", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 74, 83, 23},
    {1033, "STATIC", "#174", SS_BITMAP, 0, 112, 74, 231, 43},
    {1034, "BUTTON", "Select All", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 117, 404, 43, 12},
    {1035, "STATIC", "", SS_BITMAP, 0, 112, 74, 231, 38},
    {1036, "BUTTON", "Consolidated View", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 363, 83, 23},
    {1037, "STATIC", "#173", SS_BITMAP, 0, 112, 74, 231, 43},
    {1038, "STATIC", "#172", SS_BITMAP, 0, 112, 74, 231, 43},
    {1039, "STATIC", "", SS_LEFT | WS_VISIBLE, 0, 58, 40, 194, 12},
    {1040, "BUTTON", "Search", BS_PUSHBUTTON | WS_TABSTOP, 0, 435, 97, 14, 12},
    {1041, "STATIC", "Visit Halvorn web site", SS_LEFT | SS_NOTIFY | WS_VISIBLE, 0, 441, 40, 117, 12},
    {1042, "BUTTON", "Data Backup", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 231, 83, 23},
    {1043, "BUTTON", "Data Backup", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 231, 83, 23},
    {1044, "STATIC", "Full Screen : F11", SS_LEFT, 0, 516, 95, 55, 12},
    {1045, "BUTTON", "Hardware Inventory", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 257, 83, 23},
    {1046, "BUTTON", "Hardware Inventory", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 257, 83, 23},
    {1047, "BUTTON", "Web Shield", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 284, 83, 23},
    {1048, "BUTTON", "Web Shield", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 284, 83, 23},
    {1049, "BUTTON", "Application Control", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 310, 83, 23},
    {1050, "BUTTON", "Application Control", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 310, 83, 23},
    {1051, "STATIC", "", SS_LEFT | SS_NOTIFY | WS_VISIBLE, 0, 265, 23, 117, 12},
    {1052, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 353, 95, 81, 17},
    {1092, "SysIPAddress32", "", WS_TABSTOP, 0, 503, 91, 52, 15},
    {1127, "STATIC", "", SS_LEFT | WS_VISIBLE, 0, 265, 40, 117, 12},
    {1133, "STATIC", "", SS_LEFT, 0, 273, 202, 27, 39},
    {1134, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 354, 245, 51, 92},
    {1135, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 410, 245, 51, 92},
    {1136, "STATIC", "", SS_LEFT | WS_VISIBLE, 0, 58, 23, 194, 15},
    {1138, "BUTTON", "Export", BS_PUSHBUTTON | WS_TABSTOP, 0, 484, 401, 43, 25},
    {1139, "BUTTON", "Export", BS_PUSHBUTTON | WS_TABSTOP, 0, 484, 401, 43, 25},
    {1147, "BUTTON", "?", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 448, 11, 15, 18},
    {1150, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 465, 245, 51, 92},
    {1154, "BUTTON", "Go", BS_PUSHBUTTON | WS_TABSTOP, 0, 557, 91, 17, 15},
    {1212, "STATIC", "#227", SS_BITMAP, 0, 112, 74, 231, 43},
    {1228, "STATIC", "#244", SS_BITMAP, 0, 112, 74, 231, 43},
    {1229, "STATIC", "#245", SS_BITMAP, 0, 112, 74, 231, 43},
    {1286, "ComboBoxEx32", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 353, 74, 73, 86},
    {1287, "ComboBoxEx32", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 428, 74, 73, 86},
    {1288, "ComboBoxEx32", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 502, 74, 73, 86},
    {1289, "ComboBoxEx32", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 460, 110, 58, 86},
    {1290, "BUTTON", "<", BS_PUSHBUTTON, 0, 107, 245, 7, 18},
    {1291, "BUTTON", ">", BS_PUSHBUTTON, 0, 107, 270, 7, 18},
    {1292, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 105, 12, 13},
    {1293, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 131, 12, 13},
    {1294, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 157, 12, 13},
    {1295, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 210, 12, 13},
    {1296, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 315, 12, 13},
    {1297, "BUTTON", "Daily", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, 402, 110, 26, 12},
    {1298, "BUTTON", "Hourly", BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 430, 110, 28, 12},
    {1299, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 236, 12, 13},
    {1300, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 289, 12, 13},
    {1301, "STATIC", "Traffic Monitor:", SS_LEFT, 0, 353, 110, 47, 12},
    {1302, "COMBOBOX", "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 0, 253, 401, 45, 92,
     kPolicyItems},
    {1303, "BUTTON", "Apply", BS_PUSHBUTTON | WS_TABSTOP, 0, 394, 401, 44, 18},
    {1304, "BUTTON", "Edit", BS_PUSHBUTTON | WS_TABSTOP, 0, 441, 401, 44, 18},
    {1305, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 300, 401, 44, 15},
    {1306, "BUTTON", "Create", BS_PUSHBUTTON | WS_TABSTOP, 0, 347, 401, 44, 18},
    {1307, "BUTTON", "0", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 73, 262, 12, 13},
    {1308, "BUTTON", "IP Filter", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 467, 90, 34, 18},
    {1309, "STATIC", "View All", SS_LEFT | SS_NOTIFY, 0, 488, 401, 44, 13},
    {1353, "BUTTON", "Windows Updates", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 336, 83, 23},
    {1354, "BUTTON", "Windows Updates", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 336, 83, 23},
    {1355, "STATIC", "#328", SS_BITMAP, 0, 112, 74, 231, 43},
    {1359, "BUTTON", "Scn", BS_PUSHBUTTON | WS_TABSTOP, 0, 253, 401, 44, 18},
    {1360, "BUTTON", "Scn", BS_PUSHBUTTON | WS_TABSTOP, 0, 253, 401, 44, 18},
    {1361, "BUTTON", "Upd", BS_PUSHBUTTON | WS_TABSTOP, 0, 253, 401, 44, 18},
    {1368, "BUTTON", "BKP", BS_PUSHBUTTON | WS_TABSTOP, 0, 253, 401, 44, 18},
    {1401, "BUTTON", "SMB", BS_PUSHBUTTON | WS_TABSTOP, 0, 253, 401, 44, 18},
    {1405, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 117, 108, 455, 287},
    {1406, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 353, 74, 73, 17},
    {1407, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 117, 108, 455, 287},
    {1417, "BUTTON", "LAN", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 23, 391, 45, 18},
    {1418, "STATIC", "#363", SS_BITMAP, 0, 112, 74, 231, 43},
    {1419, "BUTTON", "+", BS_PUSHBUTTON | WS_TABSTOP, 0, 427, 73, 15, 20},
    {1420, "BUTTON", "NS", BS_PUSHBUTTON | WS_TABSTOP, 0, 444, 73, 15, 20},
    {1421, "STATIC", "Wait Network Scanning in progress . . . ", SS_LEFT, 0, 243, 254, 146, 15},
    {1422, "BUTTON", "RN", BS_PUSHBUTTON | WS_TABSTOP, 0, 461, 73, 15, 20},
    {1423, "BUTTON", "PRN", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 23, 412, 45, 18},
    {1424, "STATIC", "#378", SS_BITMAP, 0, 112, 74, 231, 43},
    {1425, "BUTTON", "OSP", BS_PUSHBUTTON | WS_TABSTOP, 0, 300, 401, 44, 18},
    {1426, "BUTTON", "LDMSET", BS_PUSHBUTTON | WS_TABSTOP, 0, 347, 401, 44, 18},
    {1428, "COMBOBOX", "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 0, 380, 74, 73, 92},
    {1429, "STATIC", "Select Printer: ", SS_LEFT, 0, 353, 74, 26, 15},
    {1430, "SysDateTimePick32", "", DTS_SHORTDATEFORMAT | WS_TABSTOP, 0, 384, 95, 48, 18},
    {1431, "STATIC", "From Date:", SS_LEFT, 0, 353, 95, 30, 18},
    {1432, "SysDateTimePick32", "", DTS_SHORTDATEFORMAT | WS_TABSTOP, 0, 458, 95, 48, 18},
    {1433, "STATIC", "To Date:", SS_LEFT, 0, 434, 95, 23, 18},
    {1434, "BUTTON", "Go", BS_PUSHBUTTON | WS_TABSTOP, 0, 508, 95, 15, 18},
};

// A borderless child page carrying the home picture; OK and Cancel exist
// but stay hidden.
const DlgItem kHomeItems[] = {
    {1, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 4, 4, 30, 12},
    {2, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 40, 4, 30, 12},
};

}  // namespace

// Const objects at namespace scope have internal linkage in C++, so this extern declaration gives
// the definition below external linkage and lets other files name it; without it every outside
// reference fails to link. The style has WS_POPUP and WS_BORDER but no WS_CAPTION, so no title bar
// is drawn, and the visible top buttons sit along the top edge. S, N, G, P and ? are at x=376,
// 394, 412, 430 and 448, 15 wide and 18 apart. Then come -- and X at 534 and 558, and X ends at
// 581, inside the 583 width.
extern const DlgTemplate kMainWindowTemplate;
// Many items share one rectangle. Thirteen SS_BITMAP statics with "#" and a number as text sit at
// 112,74,231,43, and only 1012 is visible; 1035, with empty text, is the same but 38 high. The
// three report list views 1013, 1405 and 1407 all fill 117,108,455,287, and none is visible. At
// y=401, buttons 1359, 1360, 1361, 1368 and 1401 take the policy combo's slot at x=253. OK (1) and
// Cancel (2) are 1 by 1 at the origin, neither visible nor a tab stop. The item count comes from
// sizeof, so adding an item needs no other edit.
const DlgTemplate kMainWindowTemplate = {
    102, "", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    0, 0, 583, 446, "Verdana", 8, kMainItems, sizeof kMainItems / sizeof kMainItems[0]};

// This is the same external-linkage declaration as for the main window. The page's 455 by 288 size
// matches the width of the main template's list rectangle, 455 by 287, and is one unit taller.
extern const DlgTemplate kHomePageTemplate;
// WS_CHILD with DS_CONTROL makes this a child dialog that sits inside another window and joins its
// parent's tab and keyboard navigation. It has no WS_VISIBLE, so it stays hidden until shown, and
// with no caption its empty title is never drawn. Here the sizeof division yields 2.
const DlgTemplate kHomePageTemplate = {
    131, "", WS_CHILD | DS_CONTROL | DS_SETFONT,
    0, 0, 455, 288, "Verdana", 8, kHomeItems, sizeof kHomeItems / sizeof kHomeItems[0]};

}  // namespace corvane::res
