// Menu resources and their command ids. The tables are in menus.cpp.
#pragma once

#include <span>

#include "ui/menu.h"

namespace corvane::res {

enum MenuResourceId : int {
  IDR_MENU_CLIENT_ROW = 214,      // client list row
  IDR_MENU_INVENTORY = 250,       // hardware inventory list
  IDR_MENU_DIR_BROWSER = 264,     // directory browser list
  IDR_MENU_TASK_MANAGER = 267,    // task manager list
  IDR_MENU_REPORT_VIEWER = 314,   // installed-software rows of the report viewer
  IDR_MENU_COMMON_PASSWORD = 371, // PC list of the common user password
};

enum MenuCommandId : unsigned {
  // 214
  ID_SET_GROUP = 32793,
  ID_CHECK_CONNECTIVITY = 32794,
  ID_REMOVE_PC = 32795,
  ID_UNGROUP_PC = 32796,
  ID_DISK_INFORMATION = 32797,
  ID_DIRECTORY_BROWSER = 32799,
  ID_TASK_MANAGER = 32801,
  ID_TRAFFIC_MONITOR = 32805,
  ID_UPDATE_STATUS = 32813,
  // 250
  ID_REMOVE_NOTE = 32798,
  ID_SHOW_HARDWARE_CHANGE = 32809,
  ID_DISK_DRIVE_INFORMATION = 32810,
  ID_PASSWORD_MANAGEMENT = 32817,
  ID_SET_COMMON_USER_PASSWORD = 32818,
  // 264
  ID_DIR_PROPERTIES = 32800,
  ID_DIR_FETCH_LOG = 32802,
  ID_DIR_COPY_FILE_NAME = 32803,
  // 267
  ID_PROCESS_END = 32806,
  ID_PROCESS_PROPERTIES = 32807,
  // 314
  ID_UNINSTALL = 32811,
  // 371
  ID_REMOVE_FROM_LIST = 32819,
};

// Small pictures beside menu items (bitmap resources).
enum MenuBitmapId : int {
  IDB_MENU_SHOW_HW_CHANGE = 260,
  IDB_MENU_DISK = 262,
  IDB_MENU_REMOVE_NOTE = 263,
  IDB_MENU_PASSWORD = 355,
  IDB_MENU_SET_GROUP = 380,
  IDB_MENU_UNGROUP = 381,
  IDB_MENU_PING = 382,
  IDB_MENU_REMOVE_PC = 383,
  IDB_MENU_FOLDER = 384,
  IDB_MENU_TASKS = 385,
  IDB_MENU_TRAFFIC = 386,
  IDB_MENU_STATUS = 387,
};

// Every menu resource of the program.
std::span<const MenuTemplate* const> MenuTemplates();

}  // namespace corvane::res
