// Registry calls over a text file in the machine root.
//
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER live in "$ROOT/registry.txt", a
// UTF-8 file meant to be read and edited by hand:
//
//   ; comment lines start with ';' or '#'; blank lines are ignored
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Mirelund\Halvorn\Config]
//   "QKPATH"=sz:"C:\Program Files\Halvorn\"
//   "Root"=expand:"%ProgramData%\QK"
//   @=sz:"the key's default value"
//   [HKEY_LOCAL_MACHINE\Software\Microsoft\NewTQ]
//   "CheckTqPass"=sz:"Y"
//   "TQPass"=sz:"..."
//   [HKEY_CURRENT_USER\Software\Example]
//   "Count"=dword:00000003
//   "Data"=hex:1f,a0,33
//   "List"=hex(7):61,00,00
//
// A key line names the full path in brackets (HKLM and HKCU are accepted
// as short forms); it creates the key and its parents. Below it come the
// key's values, one per line, in enumeration order: "name"=type:data.
// Text data runs from the first to the last double quote after "sz:" or
// "expand:" and is taken literally: no escapes, so paths need no doubled
// backslashes. A value name may not contain a double quote or a line break;
// text with a line break is kept as hex(1) or hex(2). dword is eight hex
// digits; hex is comma-separated bytes (REG_BINARY); hex(N) is bytes of type
// N. Names are matched without regard to case and keep the case they were
// created with. A later line for the same value wins. Lines that do not
// parse are skipped and are gone after the next change.
//
// Every change re-reads the file under a lock (flock on "registry.lock" in
// the root) and replaces it atomically, so two console processes never lose
// each other's values; corvane::RegistryScope (below) groups many changes
// into one read and one save. Reads see the file as it is now; an
// unchanged file is not parsed again. A registry.txt that is there but
// cannot be read whole (not a regular file, no access, an I/O error) fails
// every call with ERROR_ACCESS_DENIED or ERROR_READ_FAULT and is never
// replaced. Keys nest at most 512 levels below a root key, as on Windows;
// deeper key lines are skipped.
#pragma once

#include "platform/types.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef FILETIME* PFILETIME;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 0x0001u
#define REG_OPENED_EXISTING_KEY 0x0002u

#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Win32 signatures and return codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND
// for a missing key or value, ERROR_MORE_DATA with the needed size when a
// buffer is short, ERROR_NO_MORE_ITEMS past the last index,
// ERROR_ACCESS_DENIED for a write through a handle opened for reading or
// for deleting a key that still has subkeys, ERROR_INVALID_HANDLE,
// ERROR_KEY_DELETED when the key behind a handle is gone, ERROR_WRITE_FAULT
// when the file cannot be replaced.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                        PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// REG_SZ and REG_EXPAND_SZ keep all cbData bytes, NULs inside included (a
// reader takes the text up to its first NUL); text not ending in a NUL is
// stored and read back with one added.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
// lpData NULL with lpcbData set reports the size (with the NUL for text).
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
// Subkeys enumerate in case-insensitive name order, values in the order
// they were first set.
LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Only a key without subkeys can be deleted (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LSTATUS RegCloseKey(HKEY hKey);

// Sizes and counts of a key: subkeys and values with the longest subkey
// name, value name (characters, without the NUL) and value data (bytes).
// Keys have no class (empty) and no security descriptor (0); the last
// write time is that of registry.txt.
LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime);

// Opens pszSubKey below hkey, reads pszValue, closes.
DWORD SHGetValueA(HKEY hkey, LPCSTR pszSubKey, LPCSTR pszValue, LPDWORD pdwType, void* pvData, LPDWORD pcbData);

namespace corvane {

// Applies a group of registry changes with one save of registry.txt:
//
//   {
//     corvane::RegistryScope batch;
//     for (...) RegSetValueExA(key, name, 0, REG_SZ, data, size);
//     if (batch.Commit() != ERROR_SUCCESS) ...;  // or let it end
//   }
//
// From construction to Commit (or destruction) the scope holds the
// cross-process lock and the registry of this process: the file is read
// once, the Reg* calls of this thread answer from and change the copy in
// memory, and other threads and processes wait. Commit writes every change
// in one atomic replace, so another process sees all of them or none.
// Commit returns the first reason the group could not be saved
// (ERROR_ACCESS_DENIED or ERROR_READ_FAULT when registry.txt could not be
// read at the start: then every change inside fails with it and nothing is
// written; ERROR_WRITE_FAULT when the save failed: then none of the
// changes stays). Scopes nest: only the outermost saves. Keep a scope
// short and on one thread.
class RegistryScope {
 public:
  RegistryScope();
  ~RegistryScope();
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;
  LSTATUS Commit();

 private:
  bool done_ = false;
  LSTATUS rc_ = ERROR_SUCCESS;
};

}  // namespace corvane
