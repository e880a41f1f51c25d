// What an agent does with the web-control order of the commands dialog and
// the report viewer's requests: the order gets its result into the command
// database (as the result writers fill it), a request for the software list
// rewrites the ".ins" report, an uninstall takes the program out of it.
// (Process orders are answered by the remote tools' handler.)
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/path.h"
#include "tests/support/agent_model.h"

namespace corvane::test {

namespace {

// Local wall-clock time as "YYYY-MM-DD HH:MM:SS", the form the result date column gets; its 19
// characters fit the 32-byte buffer.
std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Keeps empty fields and always returns at least one part: "a$$b" gives {"a", "", "b"} and ""
// gives {""}, so parts[0] can be read without a size check.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t next = s.find(by, at);
    parts.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + 1;
  }
}

// Any action other than exactly "REMOVE" counts as an install.
const char* WebControlResult(const std::string& action) {
  return action == "REMOVE" ? "Web control removed" : "Web control installed";
}

// The software an agent reports when asked.
std::string SoftwareList(const std::vector<std::string>& names) {
  // Each entry is name, vendor, date and size, joined by "$HV$" and closed by "$ENT$"; the size
  // grows by 7 MB per position, so the third entry (i = 2) reads "19 MB".
  std::string text = "[General]\r\nAllSoft=";
  int i = 0;
  for (const std::string& n : names) {
    text += n + "$HV$Mirelund Software$HV$2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) +
            "$HV$" + std::to_string(5 + 7 * i) + " MB$ENT$";
    ++i;
  }
  return text;
}

// Built on first use. Uninstall Software answers by leaving names out of this list, so a name that
// is not in it leaves all six.
const std::vector<std::string>& StandardSoftware() {
  static const std::vector<std::string> names = {"Office Suite 2021", "PDF Reader", "Web Browser",
                                                 "Archive Tool", "Media Player", "Remote Helper"};
  return names;
}

}  // namespace

bool RecordCommandResult(const AgentContext& pc, const std::string& order, int statusId,
                         const std::string& statusText) {
  // The order must have exactly three '$' fields, the last being digits followed by 'L':
  // "REMOVE$Kids$42L" gives command id 42, while a last field of "L" alone or "42" without the 'L'
  // is refused before the database is touched.
  const std::vector<std::string> f = Split(order, '$');
  if (f.size() != 3 || f[2].size() < 2 || f[2].back() != 'L') return false;
  const long long id = std::atoll(f[2].c_str());
  if (id <= 0) return false;
  // Opened read-write without create, so a missing database fails instead of an empty one being
  // made; the handle is closed even after a failed open because sqlite3 may still allocate it.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(corvane::MapPath(pc.dataPath("TQCommands.DB")).c_str(), &db, SQLITE_OPEN_READWRITE,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // Waits up to 5 s while another connection holds the database lock.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               "UPDATE Commands SET StatusId=?, StatusString=?, ResultRecdDate=? WHERE CmdID=?",
                               -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    const std::string when = Now();
    sqlite3_bind_int(st, 1, statusId);
    sqlite3_bind_text(st, 2, statusText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, when.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 4, id);
    // An id that matches no row still ends with SQLITE_DONE, so true means the statement ran, not
    // that a row changed.
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

void AddReportHandlers(FakeAgentModel& model) {
  model.AddHandler("InstCWeb", [](const AgentContext& pc) {
    const std::vector<std::string> f = Split(pc.value, '$');
    // A non-empty second field is appended after a space: "REMOVE$Kids$42L" records "Web control
    // removed Kids" with status 1.
    const std::string text = std::string(WebControlResult(f[0])) + (f.size() > 1 && !f[1].empty() ? " " + f[1] : "");
    return RecordCommandResult(pc, pc.value, 1, text);
  });
  model.AddHandler("InstalledSoftwares", [](const AgentContext& pc) {
    // The request's value is not read; the answer always lists all six programs.
    return pc.writeAnswer("TQNEWREPORTS\\" + pc.key + ".ins", SoftwareList(StandardSoftware()));
  });
  model.AddHandler("Uninstall Software", [](const AgentContext& pc) {
    std::vector<std::string> left;
    for (const std::string& n : StandardSoftware())
      if (n != pc.value) left.push_back(n);
    return pc.writeAnswer("TQNEWREPORTS\\" + pc.key + ".ins", SoftwareList(left));
  });
}

}  // namespace corvane::test
