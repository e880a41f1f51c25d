// Clock, sleep and computer name calls.
#pragma once

#include <ctime>

#include "platform/types.h"

#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef MAX_COMPUTERNAME_LENGTH
#define MAX_COMPUTERNAME_LENGTH 15
#endif

// Local time in the host's time zone (TZ), and UTC.
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTime(LPSYSTEMTIME st);
// Milliseconds since boot, never going back; the 32-bit one wraps after
// 49.7 days as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// INFINITE sleeps forever; 0 yields.
void Sleep(DWORD ms);
// Host name up to its first dot, upper-cased, at most
// MAX_COMPUTERNAME_LENGTH characters. On entry *nSize is the buffer size in
// characters; on success it is the length without the NUL. A short buffer
// fails with ERROR_BUFFER_OVERFLOW and *nSize set to the size needed.
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);

namespace corvane {

// std::mktime of a local date and time with tm_isdst = -1, the same result
// for fields in range (month 1-12, day 1-31 rolling into the next month as
// mktime does, hour 0-23, minute and second 0-59). mktime looks at the zone
// file on every call when TZ is unset; here a day without an offset change
// is worked out once and then answered from a table (kept while TZ and the
// zone file stay as they are). Days with a change go to mktime.
time_t LocalMakeTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace corvane
