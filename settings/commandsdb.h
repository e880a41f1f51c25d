// The command database "%s\TQCommands.DB" of the data folder: one row per
// process or web-control order sent to a PC, whose CmdID travels with the
// order; other writers fill the result columns later. One connection per
// use, closed after it. Busy answers are retried after 2000 ms, up to 20
// tries. Only the table as this console makes it is used: a file whose
// Commands is anything else (a view, another table, a trigger on it) is
// logged and left alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace corvane::commands {

inline constexpr const char* kCreateCommandsTable =
    "CREATE TABLE Commands(CmdID INTEGER PRIMARY KEY NOT NULL, CommandName VARCHAR(50),CommandInDate DATETIME, "
    "KeyNo VARCHAR(12), StatusId INT, StatusString VARCHAR(512), ResultRecdDate DATETIME, PCName VARCHAR(80));";

inline constexpr int kBusyTries = 20;
inline constexpr DWORD kBusySleepMs = 2000;
// Rows kept before the opening of the commands dialog purges old results.
inline constexpr long long kPurgeAbove = 500;
inline constexpr long long kPurgeAgeSeconds = 1296000;  // 15 days

// "%s\TQCommands.DB" of the hub's data folder.
std::string CommandsDbPath();

// How the retries sleep; tests record the sleeps (and free the lock).
// nullptr restores Sleep.
void SetBusySleepForTests(std::function<void(DWORD ms)> sleep);

// Each use of the file stops after this many thousand steps of SQLite's
// machine (a second or two of work; a read of the newest rows takes a few
// dozen): a file another program made cannot hold the caller. Tests lower
// it; a negative budget restores it.
inline constexpr long kStepBudget = 200000;
void SetStepBudgetForTests(long calls);

enum class UpkeepResult {
  Ready,         // the table is there (created or found), old rows purged
  OpenFailed,    // logged; the dialog goes on
  CreateFailed,  // a new database without its table: the dialog says so and closes
};
// Upkeep at the opening of the commands dialog: a missing file is created
// with the table; an existing one gets the table when it lacks it, and with
// more than 500 rows loses those whose ResultRecdDate sorts before the time
// of 15 days ago (rows without a result date stay).
UpkeepResult PrepareCommandsDb(const char* dbWinPath);

// Inserts one order and returns its CmdID, 0 when it could not be recorded
// (logged). Values are bound, never put into the statement's text.
long long InsertCommandRecord(const char* dbWinPath, const char* commandName, const char* keyNo,
                              const char* pcName);

// One row of the command results as the viewer shows it; NULL cells empty.
struct CommandResultRow {
  std::string command, firedOn, machine, statusId, statusText, resultDate;
};
// The 100 newest rows, newest first. Never creates the file: a missing
// file gives no rows and FALSE. Errors are logged.
BOOL ReadCommandResults(const char* dbWinPath, std::vector<CommandResultRow>* rows);

}  // namespace corvane::commands
