// Starting other programs by their Windows command line.
//
// The program is the application name or, when that is NULL, the command
// line's first token: a quoted path, or else the shortest run of
// blank-separated words that names an existing file (so an unquoted
// "C:\Program Files\QK\x.exe /a" works as on Windows; ".exe" is tried too
// when the name has no extension). The path is mapped onto the machine
// root, the arguments are split by the Windows rules for quotes and
// backslashes, and the file runs when it exists and is executable.
//
// When the environment variable CORVANE_RECORD_PROCESSES names a file, each
// CreateProcessA call appends its command line (or the application name when
// there is none) as one line to that file before anything is started.
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

#define CREATE_NEW_CONSOLE 0x00000010u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NO_WINDOW 0x08000000u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define STARTF_USESHOWWINDOW 0x00000001u
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Both returned handles are kernel objects: close each with CloseHandle;
// waiting on either waits for the process to end. The environment block, when
// given, is "NAME=value\0...\0\0"; curDir is a Windows path.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR curDir, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetProcessId(HANDLE process);
// Starts without waiting; returns a value above 31 on success, else
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND as Windows does.
UINT WinExec(LPCSTR commandLine, UINT showCommand);

namespace corvane {

// A Windows command line split as the C runtime splits it: blanks separate
// outside quotes, 2n backslashes before a quote give n and the quote toggles
// quoting, 2n+1 give n and a literal quote, other backslashes stay, and ""
// inside quotes gives one quote. The first token (the program) ends at its
// closing quote or first blank with no backslash rules, as on Windows.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// TRUE while a process with this id exists, also one we may not signal
// (another user's). Id 0 names no process.
BOOL IsProcessAlive(DWORD pid);

}  // namespace corvane
