// Menu resources, as a resource script would hold them: each context menu
// is the first popup of its menu resource. The bitmap column names the
// picture the program attaches to the item with SetMenuItemBitmaps.
#include "resources/menus.h"

#include <iterator>

namespace corvane::res {
namespace {

// Wraps an item table as one MF_POPUP item named "Popup" that points at the table and takes its
// size from std::size, so the count cannot drift from the table.
#define POPUP_OF(items) {"Popup", 0, MF_POPUP, 0, items, static_cast<int>(std::size(items))}
// Separator row with no text, id 0, no bitmap and no children; each table that lists it gets its
// own copy of these values.
const MenuTemplateItem kSeparator = {nullptr, 0, MF_SEPARATOR, 0, nullptr, 0};

// Disk Information here and Disk Drive Information in the inventory menu share IDB_MENU_DISK, so
// one picture serves two commands.
const MenuTemplateItem kClientRowItems[] = {
    {"Set Group", ID_SET_GROUP, 0, IDB_MENU_SET_GROUP, nullptr, 0},
    {"Ungroup PC", ID_UNGROUP_PC, 0, IDB_MENU_UNGROUP, nullptr, 0},
    {"Check Connectivity", ID_CHECK_CONNECTIVITY, 0, IDB_MENU_PING, nullptr, 0},
    {"Remove PC", ID_REMOVE_PC, 0, IDB_MENU_REMOVE_PC, nullptr, 0},
    kSeparator,
    {"Directory Browser", ID_DIRECTORY_BROWSER, 0, IDB_MENU_FOLDER, nullptr, 0},
    {"Task Manager", ID_TASK_MANAGER, 0, IDB_MENU_TASKS, nullptr, 0},
    {"Traffic Monitor", ID_TRAFFIC_MONITOR, 0, IDB_MENU_TRAFFIC, nullptr, 0},
    {"Disk Information", ID_DISK_INFORMATION, 0, IDB_MENU_DISK, nullptr, 0},
    {"Update Status", ID_UPDATE_STATUS, 0, IDB_MENU_STATUS, nullptr, 0},
};
// The top level of the resource is a single popup, and that popup is the context menu itself.
const MenuTemplateItem kClientRow[] = {POPUP_OF(kClientRowItems)};

const MenuTemplateItem kInventoryItems[] = {
    {"Remove Note", ID_REMOVE_NOTE, 0, IDB_MENU_REMOVE_NOTE, nullptr, 0},
    {"Show Hardware Change", ID_SHOW_HARDWARE_CHANGE, 0, IDB_MENU_SHOW_HW_CHANGE, nullptr, 0},
    {"Disk Drive Information", ID_DISK_DRIVE_INFORMATION, 0, IDB_MENU_DISK, nullptr, 0},
    {"Password Management", ID_PASSWORD_MANAGEMENT, 0, IDB_MENU_PASSWORD, nullptr, 0},
    {"Set Password of Common User", ID_SET_COMMON_USER_PASSWORD, 0, IDB_MENU_PASSWORD, nullptr, 0},
};
const MenuTemplateItem kInventory[] = {POPUP_OF(kInventoryItems)};

const MenuTemplateItem kDirBrowserItems[] = {
    {"Properties", ID_DIR_PROPERTIES, 0, 0, nullptr, 0},
    {"Fetch Log", ID_DIR_FETCH_LOG, 0, 0, nullptr, 0},
    {"Copy File Name", ID_DIR_COPY_FILE_NAME, 0, 0, nullptr, 0},
};
const MenuTemplateItem kDirBrowser[] = {POPUP_OF(kDirBrowserItems)};

const MenuTemplateItem kTaskManagerItems[] = {
    {"End Process", ID_PROCESS_END, 0, 0, nullptr, 0},
    {"Properties", ID_PROCESS_PROPERTIES, 0, 0, nullptr, 0},
};
const MenuTemplateItem kTaskManager[] = {POPUP_OF(kTaskManagerItems)};

const MenuTemplateItem kReportViewerItems[] = {
    {"Uninstall", ID_UNINSTALL, 0, 0, nullptr, 0},
};
const MenuTemplateItem kReportViewer[] = {POPUP_OF(kReportViewerItems)};

const MenuTemplateItem kCommonPasswordItems[] = {
    {"Remove from List", ID_REMOVE_FROM_LIST, 0, 0, nullptr, 0},
};
const MenuTemplateItem kCommonPassword[] = {POPUP_OF(kCommonPasswordItems)};
#undef POPUP_OF

#define MENU(id, items) {id, items, static_cast<int>(std::size(items))}
// Pairs each resource id with its top-level table. Each of those tables has one popup entry, so
// every count here is 1.
const MenuTemplate kMenus[] = {
    MENU(IDR_MENU_CLIENT_ROW, kClientRow),       MENU(IDR_MENU_INVENTORY, kInventory),
    MENU(IDR_MENU_DIR_BROWSER, kDirBrowser),     MENU(IDR_MENU_TASK_MANAGER, kTaskManager),
    MENU(IDR_MENU_REPORT_VIEWER, kReportViewer), MENU(IDR_MENU_COMMON_PASSWORD, kCommonPassword),
};
#undef MENU

// Points to each of the six menus, in the form the span return type needs. A menu added to kMenus
// must also be added here, or it is never returned.
const MenuTemplate* const kMenuList[] = {&kMenus[0], &kMenus[1], &kMenus[2], &kMenus[3], &kMenus[4], &kMenus[5]};

}  // namespace

// Returns a view over the static pointer array, which stays valid for the whole run;
// InstallResources registers each entry.
std::span<const MenuTemplate* const> MenuTemplates() { return kMenuList; }

}  // namespace corvane::res
