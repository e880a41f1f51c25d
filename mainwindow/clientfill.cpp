// FillClientList: one row per client status file that passes the group
// filter and the duplicate-host rule; recounts the dashboard counters.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "services/clientlist.h"
#include "services/clientstatus.h"
#include "services/groups.h"
#include "mainwindow/corvanedlg.h"
#include "services/log.h"
#include "services/statuswatcher.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/testclock.h"
#include "platform/timeutil.h"
#include "ui/app.h"

namespace {

constexpr time_t kDay = 86400;

// During a fill the rows are only the fill's own: appended, or replaced in
// place. So the first row of each host can be kept in an index instead of
// scanning the list for every record (which made a large fill quadratic).
// Keys are the whole host name, lower-cased.
std::unordered_map<std::string, int>* g_hostIndex = nullptr;

// Host cells are compared as 64-byte buffers hold them: a longer name
// never pairs, and a cut name never stands for a longer one (that would
// replace another PC's row and delete its file).
constexpr size_t kHostCell = 64;

std::string HostKey(const char* host) {
  std::string k(host);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

bool IsMissingHost(const char* host) { return !host || !host[0] || std::strcmp(host, "-") == 0; }

// "%d/%d/%d %d:%d" with an AM/PM suffix -> local time, or -1.
time_t InfoDateTime(const char* text) {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  if (std::sscanf(text, "%d/%d/%d %d:%d", &day, &month, &year, &hour, &minute) != 5) return -1;
  if (StrStrIA(text, "PM") && hour != 12) hour += 12;
  return CheckedLocalTime(year, month, day, hour, minute, 0);
}

}  // namespace

int CCorvaneDlg::RemoveOlderHostDuplicate(const char* infoDate, const char* host) {
  const int count = m_lstClients.GetItemCount();
  // A PC that reported no host name is no host: it never pairs with another.
  if (IsMissingHost(host)) return count;
  if (std::strlen(host) >= kHostCell) return count;
  int row = -1;
  if (g_hostIndex) {
    auto it = g_hostIndex->find(HostKey(host));
    if (it != g_hostIndex->end()) row = it->second;
  } else {
    for (int i = 0; i < count; ++i) {
      if (_stricmp(m_lstClients.GetItemText(i, kColHost), host) == 0) {
        row = i;
        break;
      }
    }
  }
  if (row < 0) return count;
  time_t tNew = InfoDateTime(infoDate);
  time_t tOld = InfoDateTime(m_lstClients.GetItemText(row, kColInfoDate));
  if (tNew == -1 || tOld == -1) return count;  // cannot tell which is newer: keep both
  const time_t d = tNew - tOld;
  if (d >= 60) {
    // The share the row was counted with, not one worked out again from its
    // cells (some rules look at more than a cell shows).
    ApplyDashboardShare(this, static_cast<unsigned>(m_lstClients.GetItemData(row)), -1);
    const std::string path = std::string(m_szDataFolder) + "\\CLIENTUPDH\\" +
                             m_lstClients.GetItemText(row, kColKey).GetString() + ".ini";
    DeleteFileA(path.c_str());
    WriteLog("Expired:");
    WriteLog(path.c_str());
    m_lstClients.DeleteItem(row);
    return row;
  }
  if (d / kDay != 0) return -1;
  return count;
}

void CCorvaneDlg::FillClientList() {
  WriteLog("In Fill");
  m_lstClients.DeleteAllItems();
  const time_t now = corvane::TimeNow();
  std::unordered_map<std::string, int> hostIndex;
  g_hostIndex = &hostIndex;
  auto indexHost = [&hostIndex](const char* host, int row) {
    if (std::strlen(host) < kHostCell) hostIndex.emplace(HostKey(host), row);
  };
  const CString today = TodayDayText();
  GroupFileCheck groups(m_szDataFolder);
  // One listing of each of these folders answers, for every client, whether
  // its entry is there, where a look per missing entry walks its folders.
  FolderNames reportFolders(std::string(m_szDataFolder) + "\\TQREPORTS");
  FolderNames consoleCopies(std::string(m_szDataFolder) + "\\TQLastSettings");

  int groupIndex = m_cmbGroup.GetSafeHwnd() ? m_cmbGroup.GetCurSel() : 0;
  const char* args = GetCommandLineArgs();
  if (args && _stricmp(args, "/S") == 0) groupIndex = 0;
  // The first two choices take every client; past them the choice's text
  // is the filter, read by the same rule the group-wide pushes apply.
  CString groupFilter;
  if (groupIndex >= 2) m_cmbGroup.GetLBText(groupIndex, groupFilter);

  const std::string data = m_szDataFolder;
  const std::string pattern = data + "\\ClientUPDH\\*.*";

  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern.c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // also "." and ".."
      const std::string file = data + "\\ClientUPDH\\" + fd.cFileName;
      const char* path = file.c_str();

      const corvane::ProfileSection status(path, "Status");
      // Group filter.
      if (groupIndex >= 2 &&
          !ClientInGroupFilter(groupFilter, status.Get("GroupName", "-", 256).c_str(), groups))
        continue;

      // The file title is the key number: exactly 12 characters.
      std::string title(fd.cFileName);
      size_t dot = title.rfind('.');
      if (dot != std::string::npos) title.resize(dot);
      if (title.size() != 12) {
        DeleteFileA(path);
        WriteLog(path);
        continue;
      }
      const char* key = title.c_str();

      ClientRow row;
      StatFileFacts facts = ReadStatFileColumns((data + "\\TQSTATUS\\" + key + ".stat").c_str(), row, true);

      const CString ip = status.Get("IP", "-", 256);
      const CString host = status.Get("Host", "-", 256);
      ReadClientConnect((data + "\\ClientUPD\\" + ip.GetString() + ".ini").c_str(), row, false);
      const CString infoDate = FormatInfoDate(fd.ftLastWriteTime);
      row.Set(kColIp, ip);
      row.Set(kColHost, host);
      row.Set(kColKey, key);
      row.Set(kColInfoDate, infoDate);

      if (row.text[kColCurrentUpdate].GetLength() <= 1) {
        char last[256];
        std::snprintf(last, sizeof last, "%s", status.Get("LastUPDTime", "-", 256).c_str());
        if (std::strcmp(last, "-") == 0) {
          // No status data: a short row that only names the PC.
          ClientRow shortRow;
          for (int c : {kColIp, kColHost, kColKey, kColInfoDate, kColExpiry}) shortRow.Set(c, row.text[c]);
          shortRow.Set(kColIcon, "1");
          CString no;
          no.Format("%d", m_lstClients.GetItemCount() + 1);
          int at = m_lstClients.InsertItem(m_lstClients.GetItemCount(), no, 1);
          WriteClientRow(m_lstClients, at, shortRow);
          indexHost(host, at);
          continue;
        }
        char day[256], month[256], year[256];
        const char* p = last;
        auto cut = [&p](char* out) {
          size_t n = 0;
          while (*p && *p != '/') {
            if (n + 1 < 256) out[n++] = *p;
            ++p;
          }
          out[n] = '\0';
          if (*p) ++p;
        };
        cut(day);
        cut(month);
        std::snprintf(year, sizeof year, "%s", p);
        int d = std::atoi(day), m = std::atoi(month), y = std::atoi(year);
        CString shown;
        if (y > 2099 || m < 1 || m > 12 || d > 31) {
          // Unreadable: the PC counts as updated today, and the file says so.
          SYSTEMTIME st;
          GetLocalTime(&st);
          char buf[32];
          std::snprintf(buf, sizeof buf, "%02d/%02d/%d", st.wDay, st.wMonth, st.wYear);
          if (!WritePrivateProfileStringA("Status", "LastUPDTime", buf, path))
            WriteLog((std::string("Error in writing :") + path).c_str());
          shown.Format("%02d-%s %d", st.wDay, MonthName(st.wMonth), st.wYear);
        } else {
          shown.Format("%02d-%s %s", d, MonthName(m), year);
        }
        row.Set(kColCurrentUpdate, shown);
      }

      int r = RemoveOlderHostDuplicate(infoDate, host);
      if (r == -1) {
        DeleteFileA(path);
        WriteLog("expired key :");
        WriteLog(key);
        continue;
      }

      CString no;
      no.Format("%d", r + 1);
      // No console copy: nothing sent, mark 2 (as its reader says of a
      // missing file).
      const std::string copy = std::string(key) + ".bin";
      const int image = consoleCopies.Has(copy.c_str())
                            ? ReadLastSettingsAck((data + "\\TQLastSettings\\" + copy).c_str())
                            : 2;
      row.Set(kColOk, (now - corvane::UnixFromFileTime(fd.ftLastWriteTime)) / kDay > 5 ? "Y" : "N");
      CString icon;
      icon.Format("%d", image);
      row.Set(kColIcon, icon);
      if (facts.webControlOn) m_bWebControlSeen = TRUE;

      ReadBackupStatus(m_szDataFolder, key, row);
      ReadAppControlPolicyStatus(m_szDataFolder, status, row, &groups);
      ReadTrafficMonitorStatus(m_szDataFolder, key, today, row, &reportFolders);
      ReadVulnerabilityCounts(m_szDataFolder, key, row);

      int at = m_lstClients.InsertItem(r, no, image);
      row.has[kColSrNo] = false;  // the insert wrote it
      WriteClientRow(m_lstClients, at, row);
      indexHost(host, at);
      const unsigned share = ClientRowShare(row.text, now, facts.scanAborted);
      m_lstClients.SetItemData(at, share);
      ApplyDashboardShare(this, share, +1);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  g_hostIndex = nullptr;
  m_nTotalPcs = m_lstClients.GetItemCount();
  WriteLog("Out Fill");
}

// ---- the checked count and the status watcher

void CCorvaneDlg::UpdateCheckedCount() {
  m_nCheckedCount = 0;
  int rows = m_lstClients.GetItemCount();
  for (int row = 0; row < rows; ++row)
    if (m_lstClients.GetCheck(row)) ++m_nCheckedCount;
  m_btnSelectAll.SetCheck(m_nCheckedCount == rows ? 1 : 0);
}

void CCorvaneDlg::OnSelectAll() {
  BOOL check = m_btnSelectAll.GetCheck() ? TRUE : FALSE;
  int rows = m_lstClients.GetItemCount();
  for (int row = 0; row < rows; ++row) m_lstClients.SetCheck(row, check);
}

void CCorvaneDlg::StartStatusWatcher() {
  if (m_pStatusWatcher) return;
  m_pStatusWatcher = new CStatusWatcher(this);
  g_pStatusWatcherThread = m_pStatusWatcher;
  m_pStatusWatcher->Start();
}

void CCorvaneDlg::StopStatusWatcher() {
  if (!m_pStatusWatcher) return;
  m_pStatusWatcher->Stop();
  if (g_pStatusWatcherThread == m_pStatusWatcher) g_pStatusWatcherThread = nullptr;
  delete m_pStatusWatcher;
  m_pStatusWatcher = nullptr;
}

BOOL CCorvaneDlg::PauseStatusWatcher(DWORD ms) {
  return m_pStatusWatcher ? m_pStatusWatcher->Pause(ms) : TRUE;
}

void CCorvaneDlg::ResumeStatusWatcher() {
  if (m_pStatusWatcher) m_pStatusWatcher->Resume();
}

void CCorvaneDlg::UpdateClientRowFromStatus(const char* key) {
  const int index = FindClientRowByKey(m_lstClients, key);
  if (index >= 0) ReloadClientRow(this, index, key);
}

void CCorvaneDlg::UpdateSettingsAckColumn(const char* key) {
  const int index = FindClientRowByKey(m_lstClients, key);
  if (index >= 0) ReloadClientAck(this, index, key, key);
}
