// File, folder, find and file-time calls on Windows paths.
//
// Every path goes through corvane::MapPath (platform/path.h), so "C:\QK\x"
// lands under the machine root and names resolve without regard to case.
// Failures set the Windows error codes the program tests: 2 for a missing
// file, 3 when its folder is missing, 18 at the end of a listing, 80/183 for
// an existing target, 5 for a folder or read-only file where a file is
// written.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

typedef struct _OVERLAPPED {
  uintptr_t Internal;
  uintptr_t InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Folders and files.
BOOL PathFileExistsA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);
// Only FILE_ATTRIBUTE_READONLY has an effect (it clears the write bits).
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL DeleteFileA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR path);
// Copies contents, permission bits and the last-write time.
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists);
// Fails with ERROR_ALREADY_EXISTS when the target exists, unless the target
// is the source itself under another case (that renames the case).
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);

// Listings: names come in case-insensitive name order, "." and ".." first
// where the folder has them (not in a drive root). The pattern's last
// component holds the wildcards; "*.*" matches every name. A host name no
// Windows file can have (holding \ / : * ? " < > | or a control byte) is
// never listed, so a path built from a listed name stays in its folder.
// Names starting with "." carry FILE_ATTRIBUTE_HIDDEN; a link to a folder
// carries FILE_ATTRIBUTE_REPARSE_POINT beside FILE_ATTRIBUTE_DIRECTORY (a
// walk of a tree should not enter it).
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

// Handles. Share modes are ignored; the handle is a corvane::KernelObject.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

// File times. The creation time is the birth time where the file system
// keeps one, else the last-write time; it cannot be set.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// "C:\Windows\Temp\" under the machine root, created on first use.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

namespace corvane {

// C stdio on a Windows path. Modes as the Windows C library takes them
// ("r", "wb", "at+", "wt+", "r+b", ...). Text mode ("t" or no "b") writes
// "\n" as "\r\n" and drops the "\r" of "\r\n" on read; ftell/fseek positions
// are byte offsets in the file. NULL with errno set when the open fails.
FILE* WinFopen(const char* winPath, const char* mode);

// Opens a host path that must be a regular file: opened non-blocking (a
// FIFO, socket or device never holds the caller) and checked; the flag is
// left on, as regular files ignore it. -1 with errno set: EISDIR for a folder, EACCES for anything else
// that is not a regular file, else the open's own errno. O_CLOEXEC is added.
int OpenRegularFile(const std::string& host, int flags, unsigned mode = 0644, struct ::stat* st = nullptr);

// Windows wildcard match of one name, without regard to case: '*' any run,
// '?' one character; "x.*" and "x." also match a name "x" without a dot.
bool WildcardMatch(const std::string& name, const std::string& pattern);

// The names FindFirstFileA would list for pattern, in no set order, without
// looking at each entry (no size, times or kind): for callers that need
// only names. False with the last error set when the folder cannot be
// listed; an empty listing is true.
bool ListNames(LPCSTR pattern, std::vector<std::string>& names);

// FILETIME <-> time_t (seconds since 1970 UTC).
FILETIME FileTimeFromUnix(time_t t);
time_t UnixFromFileTime(const FILETIME& ft);

// Sets the last-write (and last-access) time of a file, for tests and tools.
bool SetFileWriteTime(const char* winPath, time_t t);

}  // namespace corvane
