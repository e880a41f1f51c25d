// Numeric ids of the generated images (bitmaps, icons, cursor, animation).
#pragma once

namespace corvane::res {

enum ImageId : int {
  IDI_APP = 128,           // window icon
  IDC_HAND_POINT = 129,    // hand cursor over buttons and links
  IDB_BANNER_HOME = 132,   // 541 x 71
  IDB_MAIN_SKIN = 147,     // 1021 x 722, stretched over the main window
  IDB_NONPROTECTED_SKIN = 152,
  IDB_THREAT_VIEWER_SKIN = 153,
  IDB_HOME_PAGE = 168,
  IDR_BUSY_GIF = 203,      // type "IDR_GIF"
  IDI_ROW_SENT = 204,      // client row image 0: a push was just written
  IDI_ROW_PENDING = 205,   // 1: not acknowledged yet
  IDI_ROW_ACKED = 206,     // 2: acknowledged, or nothing sent
  IDI_CHOOSER_SETTINGS = 274,
  IDI_CHOOSER_REPORTS = 275,
  IDI_CHOOSER_GROUPS = 291,
  IDB_REPORT_PREV = 196,   // report viewer's hover buttons
  IDB_REPORT_NEXT = 197,
  IDB_REPORT_REFRESH = 324,
  IDI_COMMANDS = 279,      // commands dialog
  IDI_DIR_FOLDER = 253,     // directory browser: folder rows
  IDI_DIR_FILE = 254,       // directory browser: file rows
  IDI_TASK_MANAGER = 266,   // task manager window
  IDI_FILE_TRANSFER = 222,  // file transfer dialog window
  IDB_INVENTORY_SKIN = 229,     // 1021 x 730, stretched over the hardware inventory page
  IDI_INVENTORY_NOTE = 248,     // inventory row image 0: the PC has a note
  IDI_INVENTORY_NO_NOTE = 249,  // 1: no note
};

}  // namespace corvane::res
