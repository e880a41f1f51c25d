// The command database: its schema, repair of a file without the table,
// the purge at the dialog's opening, bound values, ids, busy answers and
// the viewer's read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/path.h"
#include "settings/commandsdb.h"
#include "tests/support/hostile.h"
#include "tests/support/machine_root.h"

using namespace corvane::commands;
using corvane::test::MachineRoot;

namespace {

// The statement as the table must be made, word for word.
constexpr const char* kSchema =
    "CREATE TABLE Commands(CmdID INTEGER PRIMARY KEY NOT NULL, CommandName VARCHAR(50),CommandInDate DATETIME, "
    "KeyNo VARCHAR(12), StatusId INT, StatusString VARCHAR(512), ResultRecdDate DATETIME, PCName VARCHAR(80))";

class CommandsDb : public ::testing::Test {
 protected:
  MachineRoot root;
  // The path as the code under test receives it. host, set in SetUp through MapPath, names the
  // same file for the raw sqlite3 calls, std::ifstream and std::remove here.
  std::string path = std::string(corvane::test::kDataDir) + "\\TQCommands.DB";
  std::string host;
  // Each wait the busy retry asks for, in milliseconds and in order. The hook set in SetUp records
  // them instead of sleeping, so busy tests finish at once and can count the retries.
  std::vector<DWORD> sleeps;

  void SetUp() override {
    root.writeFile(std::string(corvane::test::kDataDir) + "\\.keep", "");
    host = corvane::MapPath(path);
    SetBusySleepForTests([this](DWORD ms) { sleeps.push_back(ms); });
  }
  // Clears the hook so that a lambda capturing this fixture does not outlive it.
  void TearDown() override { SetBusySleepForTests(nullptr); }

  // A second writer, as the result writers are.
  sqlite3* Other() {
    // SQLITE_OPEN_CREATE makes a new empty database when the file is missing, which the
    // foreign-database case needs. The caller closes the handle.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    return db;
  }
  void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
    sqlite3_free(err);
  }
  // A fresh connection per call sees only what other connections have committed. A NULL column
  // comes back as the text <null> to keep it apart from an empty string. A statement that fails to
  // prepare leaves st null and yields no rows.
  std::vector<std::vector<std::string>> Query(const std::string& sql) {
    sqlite3* db = Other();
    sqlite3_stmt* st = nullptr;
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  // Empty when the log file is absent, so a find on it gives npos instead of failing.
  std::string Log() { return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : ""; }
  bool Exists() { return std::ifstream(host).good(); }
};

// sqlite_master keeps each CREATE statement exactly as it was run, so this pins spacing and column
// types. A single row also shows that nothing else, such as an index, was made.
TEST_F(CommandsDb, NewFileGetsTheTableAsWritten) {
  ASSERT_FALSE(Exists());
  EXPECT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  auto rows = Query("SELECT name, sql FROM sqlite_master");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Commands");
  EXPECT_EQ(rows[0][1], kSchema);
}

TEST_F(CommandsDb, ExistingFileWithoutTheTableIsRepaired) {
  // An empty file, and a database of someone else's with its own table.
  for (bool foreign : {false, true}) {
    SCOPED_TRACE(foreign);
    // Each pass starts with no file, so the first pass leaves nothing for the second.
    std::remove(host.c_str());
    if (foreign) {
      sqlite3* db = Other();
      Exec(db, "CREATE TABLE Other(x); INSERT INTO Other VALUES(7)");
      sqlite3_close(db);
    } else {
      // A zero-length file opens as an empty database with no tables.
      root.writeFile(path, "");
    }
    EXPECT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
    EXPECT_EQ(Query("SELECT sql FROM sqlite_master WHERE name='Commands'"),
              (std::vector<std::vector<std::string>>{{kSchema}}));
    if (foreign) {
      // The repair only adds Commands, and the other table and its row stay as they were.
      EXPECT_EQ(Query("SELECT x FROM Other"), (std::vector<std::vector<std::string>>{{"7"}}));
    }
    // The repaired table takes an insert, which returns an id above 0.
    EXPECT_GT(InsertCommandRecord(path.c_str(), "LIST", "KEY000000001", "pc"), 0);
  }
}

TEST_F(CommandsDb, FileThatIsNoDatabaseIsLeftAlone) {
  // Plain text where a database header belongs, so the statements fail instead of creating
  // anything.
  const std::string junk = "this is not a database at all, just text\r\n" + std::string(200, 'x');
  root.writeFile(path, junk);
  PrepareCommandsDb(path.c_str());
  // The upkeep's failing select is written to the log.
  EXPECT_NE(Log().find("Error executing SQLite3 statement select"), std::string::npos);
  EXPECT_EQ(InsertCommandRecord(path.c_str(), "LIST", "KEY000000001", "pc"), 0);
  EXPECT_NE(Log().find("Not Inserted LIST"), std::string::npos);
  std::vector<CommandResultRow> rows;
  EXPECT_FALSE(ReadCommandResults(path.c_str(), &rows));
  // The file is byte for byte unchanged: no step rewrote or truncated it.
  EXPECT_EQ(root.readFile(path), junk);
}

TEST_F(CommandsDb, PurgeAbove500KeepsRowsWithoutResult) {
  // rows in the table before the opening, rows left after it
  const struct {
    int oldRows;  // result date long ago
    // Rows with no status text and no result date.
    int nullRows;
    // Rows whose result date lies in the future, so they never count as old.
    int recentRows;
    // Rows expected after the second PrepareCommandsDb.
    int left;
  } cases[] = {
      {499, 1, 0, 500},   // 500 rows never purge
      {500, 1, 0, 1},     // 501: the old ones go, the one without a date stays
      {400, 50, 51, 101}, // recent results stay too
  };
  // Traced cases. 499 + 1 = 500 rows is not above 500, so all stay. 500 + 1 = 501 drops the 500
  // old rows and keeps the dateless one. 400 + 50 + 51 = 501 drops the 400 old rows and keeps 50 +
  // 51 = 101.
  for (const auto& c : cases) {
    std::remove(host.c_str());
    // On the fresh file this call only makes the table. The rows go in afterwards, and the later
    // call performs the purge.
    ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
    sqlite3* db = Other();
    // One transaction around all inserts, so hundreds of rows are committed together.
    Exec(db, "BEGIN");
    for (int i = 0; i < c.oldRows; ++i)
      Exec(db, "INSERT INTO Commands VALUES(NULL,'KILL','2020-01-01 10:00:00','K',1,'done','2020-01-02 10:00:00','pc')");
    for (int i = 0; i < c.nullRows; ++i)
      Exec(db, "INSERT INTO Commands VALUES(NULL,'KILL','2020-01-01 10:00:00','K',0,null,null,'pc')");
    for (int i = 0; i < c.recentRows; ++i)
      Exec(db, "INSERT INTO Commands VALUES(NULL,'KILL','2020-01-01 10:00:00','K',1,'done','2999-01-01 00:00:00','pc')");
    Exec(db, "COMMIT");
    sqlite3_close(db);
    PrepareCommandsDb(path.c_str());
    EXPECT_EQ(Query("SELECT count(*) FROM Commands")[0][0], std::to_string(c.left)) << c.oldRows;
  }
}

TEST_F(CommandsDb, ValuesAreStoredAsGiven) {
  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  // An apostrophe, a string shaped like an injected statement, and printf-style specifiers. Each
  // must land in PCName exactly, which holds only when the values are bound instead of spliced
  // into the SQL text.
  const char* hosts[] = {"O'Brien's PC", "x'); DROP TABLE Commands;--", "pc \"quoted\" %s %d"};
  long long last = 0;
  for (const char* h : hosts) {
    const long long id = InsertCommandRecord(path.c_str(), "KILL", "KEY'00000001", h);
    // Each row gets a larger id than the one before it.
    EXPECT_GT(id, last) << h;
    last = id;
  }
  auto rows = Query("SELECT CmdID, CommandName, KeyNo, StatusId, StatusString, ResultRecdDate, PCName, "
                    "CommandInDate FROM Commands ORDER BY CmdID");
  ASSERT_EQ(rows.size(), 3u);
  // Columns follow the SELECT above. A new command has StatusId 0, no status text and no result
  // date, and its CommandInDate has the form YYYY-MM-DD HH:MM:SS.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i][1], "KILL");
    EXPECT_EQ(rows[i][2], "KEY'00000001");
    EXPECT_EQ(rows[i][3], "0");
    EXPECT_EQ(rows[i][4], "<null>");
    EXPECT_EQ(rows[i][5], "<null>");
    EXPECT_EQ(rows[i][6], hosts[i]);
    EXPECT_TRUE(std::regex_match(rows[i][7], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << rows[i][7];
  }
  EXPECT_NE(Log().find("Inserted KILL"), std::string::npos);
}

TEST_F(CommandsDb, IdsAre64Bit) {
  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  sqlite3* db = Other();
  // 5000000000 does not fit in 32 bits. SQLite gives the next row the largest id plus one, so
  // 5000000001 comes back only if the id is carried as a 64-bit value.
  Exec(db, "INSERT INTO Commands VALUES(5000000000,'LIST','d','K',0,null,null,'pc')");
  sqlite3_close(db);
  EXPECT_EQ(InsertCommandRecord(path.c_str(), "LIST", "K", "pc"), 5000000001LL);
}

TEST_F(CommandsDb, BusyThenFree) {
  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  // This connection holds an exclusive transaction, so the insert below is answered SQLITE_BUSY.
  sqlite3* lock = Other();
  Exec(lock, "BEGIN EXCLUSIVE");
  // The other writer finishes while we sleep: the second try goes in.
  SetBusySleepForTests([&](DWORD ms) {
    sleeps.push_back(ms);
    // Only on the first sleep, the other row is added and the lock released. The retry after it
    // succeeds, so no second sleep is recorded.
    if (sleeps.size() == 1) {
      Exec(lock, "INSERT INTO Commands VALUES(NULL,'KILL','d','OTHER',0,null,null,'other')");
      Exec(lock, "COMMIT");
    }
  });
  const long long id = InsertCommandRecord(path.c_str(), "BLOCK", "KEY000000001", "pc1");
  sqlite3_close(lock);
  // Exactly one wait of 2000 ms.
  EXPECT_EQ(sleeps, std::vector<DWORD>{2000});
  // Our own row's id, though another writer's row came first.
  EXPECT_EQ(Query("SELECT KeyNo FROM Commands WHERE CmdID=" + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"KEY000000001"}}));
  // The busy message comes directly before the success line, with nothing logged between them.
  EXPECT_NE(Log().find("SQLITE_BUSY: sleeping fow a while...\r\nInserted BLOCK"), std::string::npos) << Log();
}

TEST_F(CommandsDb, TwentyBusyAnswersGiveUp) {
  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  sqlite3* lock = Other();
  Exec(lock, "BEGIN EXCLUSIVE");
  // The lock is held through the whole call, so every try is busy.
  EXPECT_EQ(InsertCommandRecord(path.c_str(), "UNBLOCK", "KEY000000001", "pc1"), 0);
  Exec(lock, "COMMIT");
  sqlite3_close(lock);
  // Twenty waits of 2000 ms each, after which the insert gives up and returns 0.
  EXPECT_EQ(sleeps, std::vector<DWORD>(20, 2000));
  // Counted after the lock's empty transaction commits: no row exists, so the failed insert left
  // nothing behind.
  EXPECT_EQ(Query("SELECT count(*) FROM Commands")[0][0], "0");
  EXPECT_NE(Log().find("Not Inserted UNBLOCK"), std::string::npos);
}

TEST_F(CommandsDb, ViewerReadsTheNewest100AndNeverCreates) {
  std::vector<CommandResultRow> rows;
  // On a missing file the reader returns false, leaves rows empty and does not create the file.
  EXPECT_FALSE(ReadCommandResults(path.c_str(), &rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(Exists());

  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  sqlite3* db = Other();
  Exec(db, "BEGIN");
  // 150 rows get ids 1 to 150 and PCName pc1 to pc150, and only pc150 gets a result.
  for (int i = 1; i <= 150; ++i)
    Exec(db, "INSERT INTO Commands VALUES(NULL,'KILL','2024-01-01 10:00:00','K',0,null,null,'pc" +
                 std::to_string(i) + "')");
  Exec(db, "UPDATE Commands SET StatusId=1, StatusString='Killed', ResultRecdDate='2024-01-01 10:05:00' "
           "WHERE PCName='pc150'");
  Exec(db, "COMMIT");
  sqlite3_close(db);
  ASSERT_TRUE(ReadCommandResults(path.c_str(), &rows));
  // The newest rows come first by id. rows[0] is pc150 and rows[99] is pc150 - 99 = pc51, so pc1
  // to pc50 are not returned.
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0].machine, "pc150");
  // Status fields come back as text.
  EXPECT_EQ(rows[0].statusId, "1");
  EXPECT_EQ(rows[0].statusText, "Killed");
  EXPECT_EQ(rows[0].resultDate, "2024-01-01 10:05:00");
  EXPECT_EQ(rows[1].machine, "pc149");
  EXPECT_EQ(rows[1].statusText, "");  // NULL shows empty
  EXPECT_EQ(rows[99].machine, "pc51");
}

}  // namespace

namespace {

// Whatever else a file holds by the name Commands, the console does not
// use it: the upkeep, the insert and the viewer log it and leave it alone.
// A view that never ends held the viewer on the GUI thread for ever.
TEST_F(CommandsDb, CommandsThatIsNotTheConsolesTableIsLeftAlone) {
  // The eight column names of the console's table as constant values, used by the plain-view case.
  const std::string columns =
      "1 AS CmdID, 'planted' AS CommandName, 'd' AS CommandInDate, 'K' AS KeyNo, 0 AS StatusId, "
      "'s' AS StatusString, 'r' AS ResultRecdDate, 'pc' AS PCName";
  // Four shapes are tried. The first is a recursive view that never stops, and the second a
  // one-row view. The third is a lower-case commands table, which SQLite treats as the same name,
  // with untyped columns. The last is the exact table plus a trigger that empties it on every
  // insert, so matching the CREATE text alone is not enough.
  const struct {
    const char* what;
    std::string sql;
  } cases[] = {
      {"endless view", "CREATE VIEW Commands AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                       "SELECT x AS CmdID, 'planted' AS CommandName, 'd' AS CommandInDate, 'K' AS KeyNo, 0 AS "
                       "StatusId, 's' AS StatusString, 'r' AS ResultRecdDate, 'pc' AS PCName FROM c"},
      {"view", "CREATE VIEW Commands AS SELECT " + columns},
      {"table of another shape", "CREATE TABLE commands(CmdID INTEGER PRIMARY KEY, CommandName, CommandInDate, "
                                 "KeyNo, StatusId, StatusString, ResultRecdDate, PCName); "
                                 "INSERT INTO commands VALUES(1,'planted','d','K',0,'s','r','pc')"},
      {"trigger on the table", std::string(kSchema) + "; INSERT INTO Commands VALUES(1,'planted','d','K',0,'s','r','pc');"
                               "CREATE TRIGGER t AFTER INSERT ON Commands BEGIN DELETE FROM Commands; END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(host.c_str());
    // Empties the log so that the finds below can only match this case's lines.
    root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
    sqlite3* db = Other();
    Exec(db, c.sql);
    sqlite3_close(db);
    // A snapshot of every schema object taken before the calls. The final comparison shows nothing
    // was dropped, altered or replaced.
    const auto schema = Query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    corvane::test::Deadline deadline(c.what, std::chrono::seconds(60));
    // The upkeep answers OpenFailed instead of repairing, and the insert and the reader refuse as
    // well.
    EXPECT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::OpenFailed);
    EXPECT_EQ(InsertCommandRecord(path.c_str(), "LIST", "KEY000000001", "pc"), 0);
    std::vector<CommandResultRow> rows;
    EXPECT_FALSE(ReadCommandResults(path.c_str(), &rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(Query("SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_NE(Log().find("Commands is not the console's table"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Not Inserted LIST"), std::string::npos) << Log();
  }
}

// Every statement is bounded: past its budget it gives up as a failed one
// does (here the purge, the one statement of the upkeep that walks the
// rows in one step).
TEST_F(CommandsDb, EveryStatementIsBounded) {
  ASSERT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  sqlite3* db = Other();
  // 5000 rows, all with a result date long past, so the purge would remove every one.
  Exec(db, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
           "INSERT INTO Commands SELECT NULL,'KILL','d','K',1,'s','2000-01-01 00:00:00','pc' || x FROM c");
  sqlite3_close(db);
  // With a budget of 0 the purge stops as a failed statement does. The upkeep still reports Ready
  // and all 5000 rows remain.
  SetStepBudgetForTests(0);
  EXPECT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  EXPECT_EQ(Query("SELECT count(*) FROM Commands")[0][0], "5000");
  // With -1 the same purge runs to its end and all 5000 rows go.
  SetStepBudgetForTests(-1);
  EXPECT_EQ(PrepareCommandsDb(path.c_str()), UpkeepResult::Ready);
  EXPECT_EQ(Query("SELECT count(*) FROM Commands")[0][0], "0");
}

}  // namespace
