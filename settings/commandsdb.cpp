#include "settings/commandsdb.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "services/hub.h"
#include "services/log.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/timeutil.h"

namespace corvane::commands {

namespace {

std::mutex g_sleepLock;
std::function<void(DWORD)> g_sleep;

void BusySleep() {
  std::function<void(DWORD)> fn;
  {
    std::lock_guard<std::mutex> hold(g_sleepLock);
    fn = g_sleep;
  }
  if (fn) fn(kBusySleepMs);
  else Sleep(kBusySleepMs);
}

void FormatStamp(const SYSTEMTIME& t, char* out, size_t size) {
  snprintf(out, size, "%d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Local time of now minus seconds, as the stamps are written.
void LocalStampAgo(long long seconds, char* out, size_t size) {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  FILETIME ft, local;
  SystemTimeToFileTime(&utc, &ft);
  ULONGLONG v = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  v -= static_cast<ULONGLONG>(seconds) * 10000000ULL;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  FileTimeToLocalFileTime(&ft, &local);
  SYSTEMTIME t;
  FileTimeToSystemTime(&local, &t);
  FormatStamp(t, out, size);
}

std::atomic<long> g_stepBudget{kStepBudget};

// One connection, closed when it goes out of scope. Other programs write
// the file too: its schema is not trusted (no view, trigger or function
// of it runs with more than a plain statement could do) and every use of
// it stops after a bounded amount of work, so a planted object cannot hold
// the caller (the viewer reads on the GUI thread).
class Connection {
 public:
  Connection(const char* winPath, int flags) {
    const std::string host = corvane::MapPath(winPath);
    if (sqlite3_open_v2(host.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    budget_ = g_stepBudget.load();
    sqlite3_progress_handler(db_, kStepsPerCall, &Connection::Progress, this);
  }
  ~Connection() {
    if (db_) sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* get() const { return db_; }

 private:
  static constexpr int kStepsPerCall = 1000;
  static int Progress(void* self) { return static_cast<Connection*>(self)->budget_-- <= 0; }

  sqlite3* db_ = nullptr;
  long budget_ = 0;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return rc_; }
  sqlite3_stmt* get() const { return st_; }
  void bind(int i, const char* text) { sqlite3_bind_text(st_, i, text, -1, SQLITE_TRANSIENT); }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

std::string Cell(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? reinterpret_cast<const char*>(t) : std::string();
}

enum class Schema { Missing, Own, Foreign, Unreadable };

// What the file holds by the name Commands: nothing, the table as this
// console makes it (and nothing made on it), or anything else (a view, a
// table of another shape, a trigger or index on it).
Schema CommandsSchema(sqlite3* db) {
  Statement st(db, "SELECT type, name, sql FROM sqlite_master WHERE name = 'Commands' COLLATE NOCASE "
                   "OR tbl_name = 'Commands' COLLATE NOCASE");
  if (st.prepared() != SQLITE_OK) return Schema::Unreadable;
  const std::string_view own(kCreateCommandsTable, strlen(kCreateCommandsTable) - 1);  // stored without ';'
  bool found = false, foreign = false;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const std::string type = Cell(st.get(), 0), name = Cell(st.get(), 1), sql = Cell(st.get(), 2);
    if (type == "table" && name == "Commands" && sql == own) found = true;
    else foreign = true;
  }
  if (rc != SQLITE_DONE) return Schema::Unreadable;
  return foreign ? Schema::Foreign : found ? Schema::Own : Schema::Missing;
}

void LogForeign() { WriteLog("TQCommands.DB: Commands is not the console's table; the database is left alone"); }

bool CreateTable(sqlite3* db) {
  char* err = nullptr;
  if (sqlite3_exec(db, kCreateCommandsTable, nullptr, nullptr, &err) == SQLITE_OK) return true;
  WriteLog("Error executing SQLite3 statement Create");
  sqlite3_free(err);
  return false;
}

}  // namespace

std::string CommandsDbPath() {
  char path[1100];
  snprintf(path, sizeof path, "%s\\TQCommands.DB", g_pMainDlg ? g_pMainDlg->m_szDataFolder : "");
  return path;
}

void SetBusySleepForTests(std::function<void(DWORD)> sleep) {
  std::lock_guard<std::mutex> hold(g_sleepLock);
  g_sleep = std::move(sleep);
}

void SetStepBudgetForTests(long calls) { g_stepBudget = calls >= 0 ? calls : kStepBudget; }

UpkeepResult PrepareCommandsDb(const char* dbWinPath) {
  const bool existed = PathFileExistsA(dbWinPath);
  Connection c(dbWinPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!c.get()) {
    WriteLog("Error opening SQLite3 database:");
    return UpkeepResult::OpenFailed;
  }
  if (!existed) return CreateTable(c.get()) ? UpkeepResult::Ready : UpkeepResult::CreateFailed;

  // An existing file may lack the table (emptied, or made by someone
  // else): it gets it, or no order could ever be recorded.
  switch (CommandsSchema(c.get())) {
    case Schema::Unreadable:
      WriteLog("Error executing SQLite3 statement select");
      return UpkeepResult::Ready;
    case Schema::Missing:
      CreateTable(c.get());
      return UpkeepResult::Ready;
    case Schema::Foreign:
      LogForeign();
      return UpkeepResult::OpenFailed;
    case Schema::Own: break;
  }
  Statement count(c.get(), "SELECT count(*) FROM Commands");
  if (count.prepared() != SQLITE_OK || sqlite3_step(count.get()) != SQLITE_ROW) {
    WriteLog("Error executing SQLite3 statement select");
    return UpkeepResult::Ready;
  }
  const long long rows = sqlite3_column_int64(count.get(), 0);
  if (rows > kPurgeAbove) {
    char stamp[64];
    LocalStampAgo(kPurgeAgeSeconds, stamp, sizeof stamp);
    Statement del(c.get(), "Delete from Commands where ResultRecdDate < ?");
    if (del.prepared() == SQLITE_OK) {
      del.bind(1, stamp);
      sqlite3_step(del.get());
    }
  }
  return UpkeepResult::Ready;
}

long long InsertCommandRecord(const char* dbWinPath, const char* commandName, const char* keyNo,
                              const char* pcName) {
  Connection c(dbWinPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!c.get()) {
    WriteLog("Error opening SQLite3 database:");
    return 0;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  char inDate[64];
  FormatStamp(now, inDate, sizeof inDate);
  char line[160];
  // Only into the console's own table (none at all fails on its own).
  if (CommandsSchema(c.get()) == Schema::Foreign) {
    LogForeign();
    snprintf(line, sizeof line, "Not Inserted %s", commandName);
    WriteLog(line);
    return 0;
  }
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    Statement st(c.get(), "INSERT INTO Commands VALUES(NULL, ?, ?, ?, 0, null, null, ?)");
    int rc = st.prepared();
    if (rc == SQLITE_OK) {
      st.bind(1, commandName);
      st.bind(2, inDate);
      st.bind(3, keyNo);
      st.bind(4, pcName);
      rc = sqlite3_step(st.get());
    }
    if (rc == SQLITE_DONE) {
      snprintf(line, sizeof line, "Inserted %s", commandName);
      WriteLog(line);
      // The row this connection just made, not the newest row of anyone.
      const long long id = sqlite3_last_insert_rowid(c.get());
      snprintf(line, sizeof line, "Select Done %s", keyNo);
      WriteLog(line);
      return id;
    }
    if (rc != SQLITE_BUSY) break;
    WriteLog("SQLITE_BUSY: sleeping fow a while...");
    BusySleep();
  }
  snprintf(line, sizeof line, "Not Inserted %s", commandName);
  WriteLog(line);
  return 0;
}

BOOL ReadCommandResults(const char* dbWinPath, std::vector<CommandResultRow>* rows) {
  rows->clear();
  // The viewer only looks: no file is made where none is.
  if (!PathFileExistsA(dbWinPath)) {
    WriteLog("Error opening SQLite3 database:");
    return FALSE;
  }
  Connection c(dbWinPath, SQLITE_OPEN_READONLY);
  if (!c.get()) {
    WriteLog("Error opening SQLite3 database:");
    return FALSE;
  }
  if (CommandsSchema(c.get()) == Schema::Foreign) {
    LogForeign();
    return FALSE;
  }
  Statement st(c.get(),
               "SELECT CommandName, CommandInDate, PCName, StatusId, StatusString, ResultRecdDate "
               "FROM Commands ORDER BY CmdID DESC LIMIT 100");
  if (st.prepared() != SQLITE_OK) {
    WriteLog("Error executing SQLite3 statement select");
    return FALSE;
  }
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    rows->push_back({Cell(st.get(), 0), Cell(st.get(), 1), Cell(st.get(), 2), Cell(st.get(), 3), Cell(st.get(), 4),
                     Cell(st.get(), 5)});
  if (rc != SQLITE_DONE) {
    WriteLog("Error executing SQLite3 statement select");
    rows->clear();
    return FALSE;
  }
  return TRUE;
}

}  // namespace corvane::commands
