// The status-folder watcher: a worker that reloads a client's row when its
// agent rewrites "<KeyNo>.stat" in the status folder.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/thread.h"
#include "platform/types.h"

class CHub;
namespace corvane {
class DirWatch;
}

// The key number a notified name stands for: the name without a trailing
// ".stat" (any case).
std::string StatusNameToKey(const std::string& name);

// Reloads the row at index of the hub's client list from key's status files
// / its acknowledgement mark (notified: the name as the folder reported it,
// for the log). The row is looked up again by key when it has moved.
void ReloadClientRow(CHub* hub, int index, const char* key);
void ReloadClientAck(CHub* hub, int index, const char* key, const char* notified);

class CStatusWatcher {
 public:
  explicit CStatusWatcher(CHub* dlg);
  ~CStatusWatcher();  // stops and joins
  CStatusWatcher(const CStatusWatcher&) = delete;
  CStatusWatcher& operator=(const CStatusWatcher&) = delete;

  // Opens the data folder's "TQSTATUS" and starts the thread. When the
  // folder cannot be watched, logs "Watch failed" and returns false.
  bool Start();
  // Asks the thread to stop and joins it.
  void Stop();
  // Parks the thread at its safe point (between two names); every Pause is
  // matched by one Resume.
  bool Pause(DWORD ms);
  void Resume();
  bool IsRunning() const { return worker_.IsRunning(); }

  // Names handled so far (tests wait on it) and rows reloaded. Every notice
  // reloads its row: our folder watch reports each completed write once, so
  // two notices of one name in a row are two real rewrites.
  unsigned long Handled() const { return handled_.load(); }
  unsigned long Reloads() const { return reloads_.load(); }
  unsigned long FullRefreshes() const { return fullRefreshes_.load(); }
  // One notified name handled as the thread handles it (the thread's own
  // work; benchmarks call it on a stopped watcher).
  void HandleName(const std::string& name);
  // Tests: the next wait reports a lost-events overflow.
  void InjectOverflow();

 private:
  DWORD Run(corvane::WorkerContext& ctx);
  int RowOf(const std::string& key);
  void RefreshAllRows();
  void Wake();

  CHub* dlg_;
  std::string folder_;
  corvane::Worker worker_;
  std::mutex watchMutex_;  // guards watch_ being replaced while woken
  std::unique_ptr<corvane::DirWatch> watch_;
  std::unordered_map<std::string, int> rowHints_;  // lower-cased key -> row
  std::atomic<unsigned long> handled_{0}, reloads_{0}, fullRefreshes_{0};
};

// Set once at set-up, before any other thread reads it.
extern CStatusWatcher* g_pStatusWatcherThread;
