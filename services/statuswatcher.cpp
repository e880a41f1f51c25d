#include "services/statuswatcher.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/dirwatch.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "ui/listctrl.h"

CStatusWatcher* g_pStatusWatcherThread = nullptr;

namespace {

// The cells of a client's row as its files hold them now.
ClientRow ReadRowFiles(CHub* dlg, const char* key) {
  ClientRow row;
  const std::string data = dlg->m_szDataFolder;
  ReadStatFileColumns((data + "\\TQSTATUS\\" + key + ".stat").c_str(), row, false);

  const std::string status = data + "\\CLIENTUPDH\\" + key + ".ini";
  FILETIME written;
  if (GetLastWriteTime(status.c_str(), &written)) row.Set(kColInfoDate, FormatInfoDate(written));
  const corvane::ProfileSection section(status.c_str(), "Status");
  const CString ip = section.Get("IP", "-", 32);
  if (ip != "-") ReadClientConnect((data + "\\CLIENTUPD\\" + ip.GetString() + ".ini").c_str(), row, true);
  ReadBackupStatus(data.c_str(), key, row);
  ReadTrafficMonitorStatus(data.c_str(), key, TodayDayText(), row);
  ReadAppControlPolicyStatus(data.c_str(), section, row);
  ReadVulnerabilityCounts(data.c_str(), key, row);
  return row;
}

// Writes to the row of key, found at index when the files were read. Rows
// may have moved since (a re-sort or group change that did not pause us):
// the key is checked under the list's lock, looked up once more when it no
// longer matches, and the refresh dropped when the client is gone.
bool WriteToKeyRow(CListCtrl& list, int index, const char* key, const std::function<void(int)>& write) {
  if (list.UpdateRowIfKey(index, kColKey, key, write)) return true;
  const int again = FindClientRowByKey(list, key);
  return again >= 0 && list.UpdateRowIfKey(again, kColKey, key, write);
}

}  // namespace

// The row work of UpdateClientRowFromStatus and UpdateSettingsAckColumn
// once the row is known.
void ReloadClientRow(CHub* dlg, int index, const char* key) {
  const ClientRow row = ReadRowFiles(dlg, key);
  CListCtrl& list = dlg->m_lstClients;
  WriteToKeyRow(list, index, key, [&](int at) { WriteClientRow(list, at, row); });
}

// notified: the name as the folder reported it, for the log.
void ReloadClientAck(CHub* dlg, int index, const char* key, const char* notified) {
  WriteLog(notified);
  const std::string path = std::string(dlg->m_szDataFolder) + "\\TQLastSettings\\" + key + ".bin";
  const int image = ReadLastSettingsAck(path.c_str());
  char text[16];
  std::snprintf(text, sizeof text, "%d", image);
  CListCtrl& list = dlg->m_lstClients;
  WriteToKeyRow(list, index, key, [&](int at) {
    list.SetItem(at, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
    list.SetItemText(at, kColIcon, text);
  });
}

std::string StatusNameToKey(const std::string& name) {
  static const char kExt[] = ".stat";
  const size_t n = sizeof kExt - 1;
  if (name.size() > n && _stricmp(name.c_str() + name.size() - n, kExt) == 0)
    return name.substr(0, name.size() - n);
  return name;
}

CStatusWatcher::CStatusWatcher(CHub* dlg)
    : dlg_(dlg), folder_(std::string(dlg->m_szDataFolder) + "\\TQSTATUS") {}

CStatusWatcher::~CStatusWatcher() { Stop(); }

bool CStatusWatcher::Start() {
  if (worker_.IsRunning()) return true;
  {
    std::lock_guard<std::mutex> lock(watchMutex_);
    watch_ = std::make_unique<corvane::DirWatch>(folder_);
    if (!watch_->IsOpen()) {
      watch_.reset();
      WriteLog("Watch failed");
      return false;
    }
  }
  return worker_.Start([this](corvane::WorkerContext& ctx) { return Run(ctx); });
}

void CStatusWatcher::Stop() {
  worker_.RequestStop();
  worker_.Join();
}

bool CStatusWatcher::Pause(DWORD ms) { return worker_.RequestPause(ms); }
void CStatusWatcher::Resume() { worker_.Resume(); }

void CStatusWatcher::Wake() {
  std::lock_guard<std::mutex> lock(watchMutex_);
  if (watch_) watch_->Wake();
}

void CStatusWatcher::InjectOverflow() {
  std::lock_guard<std::mutex> lock(watchMutex_);
  if (watch_) watch_->InjectOverflow();
}

DWORD CStatusWatcher::Run(corvane::WorkerContext& ctx) {
  corvane::WakeHookScope hook(ctx, [this] { Wake(); });
  std::string name;
  for (;;) {
    ctx.PausePoint();  // the only place a re-sort or group change parks us
    if (ctx.StopRequested()) break;
    corvane::DirWatch::Result r;
    {
      corvane::DirWatch* watch;
      {
        std::lock_guard<std::mutex> lock(watchMutex_);
        watch = watch_.get();
      }
      r = watch->Next(&name, -1);
    }
    switch (r) {
      case corvane::DirWatch::Result::Name:
        HandleName(name);
        break;
      case corvane::DirWatch::Result::Overflow:
        RefreshAllRows();
        break;
      case corvane::DirWatch::Result::Timeout:
        break;
      case corvane::DirWatch::Result::Stopped:
        return 0;
      case corvane::DirWatch::Result::Error: {
        // The folder went away: look for it again now and then.
        if (!ctx.SleepOrStop(1000)) return 0;
        auto fresh = std::make_unique<corvane::DirWatch>(folder_);
        if (fresh->IsOpen()) {
          std::lock_guard<std::mutex> lock(watchMutex_);
          watch_ = std::move(fresh);
        }
        break;
      }
    }
  }
  return 0;
}

int CStatusWatcher::RowOf(const std::string& key) {
  // Rows stay put while we run (a re-sort or refill pauses us first), so
  // the row found last time is checked before the list is searched again.
  std::string lower = key;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  CListCtrl& list = dlg_->m_lstClients;
  auto it = rowHints_.find(lower);
  if (it != rowHints_.end()) {
    char cell[32] = "";
    list.GetItemText(it->second, kColKey, cell, sizeof cell);
    if (_stricmp(cell, key.c_str()) == 0) return it->second;
  }
  const int row = FindClientRowByKey(list, key.c_str());
  if (row >= 0) {
    if (rowHints_.size() > 200000) rowHints_.clear();
    rowHints_[lower] = row;
  }
  return row;
}

void CStatusWatcher::HandleName(const std::string& name) {
  const std::string key = StatusNameToKey(name);
  const int row = RowOf(key);
  if (row >= 0) {
    ReloadClientRow(dlg_, row, key.c_str());
    ++reloads_;
    ReloadClientAck(dlg_, row, key.c_str(), name.c_str());
  }
  ++handled_;
}

void CStatusWatcher::RefreshAllRows() {
  // Changes were lost: every row may be stale.
  CListCtrl& list = dlg_->m_lstClients;
  const int n = list.GetItemCount();
  char key[32];
  for (int i = 0; i < n; ++i) {
    key[0] = '\0';
    list.GetItemText(i, kColKey, key, sizeof key);
    if (!key[0]) continue;
    ReloadClientRow(dlg_, i, key);
    ReloadClientAck(dlg_, i, key, key);
  }
  ++fullRefreshes_;
}
