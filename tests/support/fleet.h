// A fleet of client PCs as their agents leave them in the data folder:
// every file the client list reads, with plausible dates and a mix of
// states. Deterministic for a seed and a "now".
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/corvanedlg.h"
#include "tests/support/machine_root.h"

namespace corvane::test {

struct FleetOptions {
  int clients = 200;
  unsigned seed = 1;
  time_t now = 0;  // 0: the current time
  // Windows path of the data folder in the current machine root.
  std::string dataDir = "C:\\ProgramData\\Halvorn";
  // Lay out the states (duplicate hosts, short rows, ...) or only healthy
  // clients with full status files (benchmarks of plain volume).
  bool mixedStates = true;
};

// What was written for one client, for tests and benchmarks.
struct FleetClient {
  std::string key;   // 12 characters
  std::string ip;    // 127.x.y.z
  std::string host;  // "-" for a PC that reported none
  time_t infoTime = 0;   // modification time of its ClientUPDH file
  bool shortRow = false;      // no status data at all
  bool duplicateOlder = false;  // same host as an earlier client, two days older
  bool shieldOff = false;
  bool expiring = false;
  bool oldUpdate = false;
};

struct Fleet {
  std::vector<FleetClient> clients;
  std::vector<std::string> hostFiles;  // every file written (host paths)
};

// Writes the fleet into the data folder of the current machine root
// (CORVANE_ROOT), creating folders as needed.
Fleet WriteFleet(const FleetOptions& options);

// Host path of a client's status file "TQSTATUS\<key>.stat".
std::string FleetStatPath(const FleetOptions& options, const std::string& key);
// Text of a status file for a client (what WriteFleet writes), with the
// given scan count so a rewrite shows in the row.
std::string FleetStatText(const FleetClient& client, time_t now, int threatsCleaned);

// The agents' report files (hardware, software, logs, LAN monitor, module
// viewer, registry backups, application control) for most PCs of fleet.
void WriteFleetReports(const FleetOptions& options, const Fleet& fleet);
// A command database with orders to PCs of fleet, most with their results.
void WriteDemoCommands(const FleetOptions& options, const Fleet& fleet);

// The demo machine's fleet: `clients` PCs in the machine root `root`.
void WriteDemoFleet(const std::string& root, int clients);

// A throw-away machine and a main window that is not shown: the hub
// pointer, the data folder and the client list with its columns, enough for
// the fill and the watcher.
class ClientListDialog {
 public:
  ClientListDialog();
  ~ClientListDialog();
  MachineRoot& machine() { return *machine_; }
  CCorvaneDlg& dlg() { return *dlg_; }
  CListCtrl& list() { return dlg_->m_lstClients; }
  // Windows path under the data folder.
  std::string data(const std::string& rel) const { return std::string(kDataDir) + "\\" + rel; }
  // Lines of the console log so far.
  std::vector<std::string> logLines() const;

 private:
  std::unique_ptr<MachineRoot> machine_;
  std::unique_ptr<CCorvaneDlg> dlg_;
};

}  // namespace corvane::test
