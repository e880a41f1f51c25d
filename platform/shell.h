// Shell hand-offs and special folders.
#pragma once

#include "platform/types.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001a
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_NOASSOC 31

// Opens a file, folder or URL. Windows paths are mapped; an executable file
// is started with the parameters, anything else goes to the desktop's
// opener (xdg-open), detached. Returns a value above 32 on success, else
// SE_ERR_FNF/SE_ERR_PNF for a missing file or folder.
// When CORVANE_RECORD_SHELL names a file, a line "verb|target|params" is
// appended there and nothing runs. Under CORVANE_TEST nothing is started
// either, so tests never open windows or browsers.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand);

// Windows paths of special folders: the common application data folder is
// "C:\ProgramData", both desktop folders are "C:\Users\Public\Desktop", whose
// host folder is a link to the host user's desktop (a plain folder under
// CORVANE_TEST). buffer holds MAX_PATH characters. create makes the folder.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR buffer, int csidl, BOOL create);
