#include "platform/timeutil.h"

#include "platform/testclock.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

void Fill(const struct tm& t, long nsec, LPSYSTEMTIME st) {
  st->wYear = static_cast<WORD>(t.tm_year + 1900);
  st->wMonth = static_cast<WORD>(t.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st->wDay = static_cast<WORD>(t.tm_mday);
  st->wHour = static_cast<WORD>(t.tm_hour);
  st->wMinute = static_cast<WORD>(t.tm_min);
  st->wSecond = static_cast<WORD>(t.tm_sec);
  st->wMilliseconds = static_cast<WORD>(nsec / 1000000);
}

void Now(LPSYSTEMTIME st, bool local) {
  if (!st) return;
  const struct timespec ts = corvane::ClockNow();
  struct tm t;
  if (local)
    localtime_r(&ts.tv_sec, &t);
  else
    gmtime_r(&ts.tv_sec, &t);
  Fill(t, ts.tv_nsec, st);
}

}  // namespace

void GetLocalTime(LPSYSTEMTIME st) { Now(st, true); }
void GetSystemTime(LPSYSTEMTIME st) { Now(st, false); }

ULONGLONG GetTickCount64() {
  // Boot time counts the time suspended, as the Windows tick count does.
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return corvane::clock_detail::Ticks(static_cast<ULONGLONG>(ts.tv_sec) * 1000u +
                                      static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u);
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD ms) {
  if (ms == INFINITE) {
    for (;;) pause();
  }
  if (ms == 0) {
    sched_yield();
    return;
  }
  struct timespec req = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  struct timespec rem;
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "LOCALHOST");
  std::string name(host);
  name = name.substr(0, name.find('.'));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!lpBuffer || *nSize < name.size() + 1) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

namespace {

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

time_t PlainMakeTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

constexpr long kNoTable = LONG_MIN;  // the day has an offset change: ask mktime

struct DayTable {
  std::mutex lock;
  std::unordered_map<int64_t, long> offsets;  // day number -> UTC offset all day long
  std::string tz;                             // TZ when filled ("\1" when unset)
  struct stat zoneFile {};                    // /etc/localtime when filled
  time_t checked = -1;                        // second of the last look at the zone file
};

DayTable& Table() {
  static DayTable* table = new DayTable;  // never destroyed: used until exit
  return *table;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Empties the table when the zone may have changed: TZ checked every call,
// the zone file at most once a second (as often as anyone could notice).
void Revalidate(DayTable& table) {
  const char* env = std::getenv("TZ");
  std::string tz = env ? std::string(env) : std::string("\1");
  const time_t now = time(nullptr);
  bool stale = tz != table.tz;
  if (now != table.checked) {
    struct stat st {};
    if (stat("/etc/localtime", &st) != 0) st = {};
    if (!SameFile(st, table.zoneFile)) stale = true;
    table.zoneFile = st;
    table.checked = now;
  }
  if (stale) {
    table.offsets.clear();
    table.tz = std::move(tz);
  }
}

// The offset that holds for the whole of the day, or kNoTable.
long DayOffset(int64_t dayNumber, int year, int month, int day) {
  const int64_t first = dayNumber * 86400;
  const time_t t0 = PlainMakeTime(year, month, day, 0, 0, 0);
  const time_t t1 = PlainMakeTime(year, month, day, 23, 59, 59);
  if (t0 == -1 || t1 == -1) return kNoTable;
  const long o0 = static_cast<long>(first - t0), o1 = static_cast<long>(first + 86399 - t1);
  struct tm a, b, before, after;
  const time_t tBefore = t0 - 86400, tAfter = t1 + 86400;
  if (o0 != o1 || !localtime_r(&t0, &a) || !localtime_r(&t1, &b) || !localtime_r(&tBefore, &before) ||
      !localtime_r(&tAfter, &after))
    return kNoTable;
  // Both ends exist as written, and the offset is the same from a day
  // before to a day after: no change within the day, and no repeated hour
  // reaching into it from either side (where mktime's answer would depend
  // on the calls before it).
  if (a.tm_gmtoff != o0 || b.tm_gmtoff != o0 || before.tm_gmtoff != o0 || after.tm_gmtoff != o0 ||
      a.tm_hour != 0 || a.tm_min != 0 || a.tm_sec != 0 || b.tm_hour != 23 || b.tm_min != 59 || b.tm_sec != 59)
    return kNoTable;
  return o0;
}

}  // namespace

namespace corvane {

time_t LocalMakeTime(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return PlainMakeTime(year, month, day, hour, minute, second);
  const int64_t dayNumber = DaysFromCivil(year, month, day);
  long offset;
  {
    DayTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    Revalidate(table);
    auto it = table.offsets.find(dayNumber);
    if (it == table.offsets.end())
      it = table.offsets.emplace(dayNumber, DayOffset(dayNumber, year, month, day)).first;
    offset = it->second;
  }
  if (offset == kNoTable) return PlainMakeTime(year, month, day, hour, minute, second);
  return static_cast<time_t>(dayNumber * 86400 + hour * 3600 + minute * 60 + second - offset);
}

}  // namespace corvane
