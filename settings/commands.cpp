/*
 * Sends one-shot orders to every PC checked in the main client list. Save first reads the ticked
 * controls into m_orders on the GUI thread, refusing with a message when an order cannot be sent.
 * A worker then runs SendCommandsToSelectedPCs, which copies the checked rows and writes each PC's
 * orders through a CSettingsPush. Process and web-control orders first get a row in the command
 * database, whose id ends their value. The worker posts the outcome to the GUI thread, which
 * reports it and closes the dialog. m_hSendThread is the shared state: while it is set, IsSending
 * makes Save and Cancel do nothing.
 */
#include "settings/commands.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/thread.h"
#include "settings/commandsdb.h"
#include "ui/guithread.h"
#include "ui/resload.h"

namespace {

constexpr int kWebControl = 1111, kWebAction = 1113, kWebParam = 1395;
constexpr int kProcesses = 1116, kProcessCommand = 1118, kProcessName = 1120;
constexpr int kPowerOff = 1313, kPowerType = 1314, kDelay = 1315;
constexpr int kUpdateNow = 1121, kScanNow = 1122, kSilentScan = 1383, kBackupNow = 1365;
constexpr int kAntivirus = 1366, kAntivirusMode = 1367, kStopForLabel = 1380, kStopFor = 1379;
constexpr int kAutoShares = 1388, kShares = 1390, kUpdateServer = 1389, kUpdateServerMode = 1391;
constexpr int kCountLine = 1077, kStatus = 1133, kBusy = 1146;

// Columns of the main client list that CheckedRows copies; the key column also finds a row again
// in the second pass of the send.
constexpr int kIpColumn = 1, kHostColumn = 2, kKeyColumn = 3;

constexpr const char* kWebActions[] = {"INSTALL", "UN-INSTALL"};
constexpr const char* kProcessCommands[] = {"LIST", "KILL PROCESS", "BLOCK PROCESS", "UNBLOCK PROCESS"};
constexpr const char* kPowerTypes[] = {"Shutdown", "Restart"};
// OnInitDialog picks index 6, "30", as the default delay; CollectOrders sends the chosen text
// itself.
constexpr const char* kDelays[] = {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"};
constexpr const char* kEnableDisable[] = {"Enable", "Disable"};
// Order matters: CollectOrders maps indices 0, 1 and 2 to "STOP$10", "STOP$30" and "STOP$60", and
// any other index ("Until Reboot") to "STOP$-1".
constexpr const char* kStopFors[] = {"10 Minutes", "30 Minutes", " 1 Hour", "Until Reboot"};
constexpr const char* kOnOff[] = {"ON", "OFF"};

// Handed to the frame through ColourControls and CursorControls.
constexpr int kColourIds[] = {1111, 1112, 1116, 1117, 1119, 1121, 1122, 1133, 1313, 1338,
                              1339, 1365, 1366, 1380, 1383, 1388, 1389, 1394};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1111, 1116, 1121, 1122, 1313, 1314, 1315,
                              1365, 1366, 1367, 1379, 1383, 1388, 1389, 1390, 1391};

// Clears the combo, then adds the items in array order, so an item's index in the combo is its
// index in the array, which the index-based mappings rely on.
template <size_t N>
void Fill(CComboBox& combo, const char* const (&items)[N]) {
  combo.ResetContent();
  for (const char* item : items) combo.AddString(item);
}

std::string SelectedText(CComboBox& combo) {
  const int sel = combo.GetCurSel();
  // With nothing selected (-1), the text is empty.
  if (sel < 0) return std::string();
  CString text;
  combo.GetLBText(sel, text);
  return text.GetString();
}

std::string EditText(CWnd& edit) {
  CString text;
  edit.GetWindowText(text);
  return text.GetString();
}

// One checked row as the send found it.
struct TargetRow {
  int row;
  char keyNo[32];
  char host[64];
  char ip[32];
};

// Copies key, host and IP of each checked row while holding the list's RowLock, so the slow writes
// that follow work on copies rather than on the live list.
std::vector<TargetRow> CheckedRows() {
  std::vector<TargetRow> rows;
  CListCtrl& list = g_pMainDlg->m_lstClients;
  CListCtrl::RowLock hold(list);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (!list.GetCheck(row)) continue;
    TargetRow t{row, {}, {}, {}};
    list.GetItemText(row, kKeyColumn, t.keyNo, sizeof t.keyNo);
    list.GetItemText(row, kHostColumn, t.host, sizeof t.host);
    list.GetItemText(row, kIpColumn, t.ip, sizeof t.ip);
    // GetItemText may fill a buffer to its end when the text is long; the last byte is forced to
    // '\0' so each copy stays terminated.
    t.keyNo[sizeof t.keyNo - 1] = t.host[sizeof t.host - 1] = t.ip[sizeof t.ip - 1] = '\0';
    rows.push_back(t);
  }
  return rows;
}

// Joins word, field and database id with "$" and ends the id with "L": "KILL", "notepad.exe" and
// 42 give "KILL$notepad.exe$42L".
std::string OrderValue(const std::string& word, const std::string& field, long long id) {
  char tail[32];
  snprintf(tail, sizeof tail, "%lldL", id);
  return word + "$" + field + "$" + tail;
}

// The ticked orders of one PC into its settings file and the console's
// copy. FALSE when a database order could not be recorded (that order is
// not written; the others are).
bool WriteOrders(const CommandOrders& o, CSettingsTarget& target, const char* host, const std::string& dbPath) {
  bool complete = true;
  std::vector<std::pair<std::string, std::string>> file, mirror;
  // Most orders go unchanged to both the PC's file and the console's copy.
  auto both = [&](const char* key, const std::string& value) {
    file.emplace_back(key, value);
    mirror.emplace_back(key, value);
  };
  if (o.webControl) {
    // The database record's name follows the action: "REMOVE" gets the uninstall name, anything
    // else the install name.
    const char* name = o.webAction == "REMOVE" ? "Uninstall VevoVirUruvoda" : "Install VevoVirUruvoda";
    const long long id = corvane::commands::InsertCommandRecord(dbPath.c_str(), name, target.keyNo, host);
    // Only a positive id means the record was made; with 0 the order is dropped and the PC counts
    // as incomplete.
    if (id > 0) both("InstCWeb", OrderValue(o.webAction, o.webParam, id));
    else complete = false;
  }
  if (o.process) {
    const long long id = corvane::commands::InsertCommandRecord(dbPath.c_str(), o.processWord.c_str(),
                                                                 target.keyNo, host);
    if (id > 0) {
      const std::string value = OrderValue(o.processWord, o.processName, id);
      // An order the agent has not fetched yet stays in front of the new one.
      const std::string pending = ReadWholeSetting(target.settingsFile, "data", "Process", "-");
      // Pending "LIST$$5L" and new "KILL$x$6L" give "LIST$$5L,KILL$x$6L" in the PC's file; the
      // copy keeps only the new order. "-" stands for no pending key.
      file.emplace_back("Process", pending != "-" ? pending + "," + value : value);
      mirror.emplace_back("Process", value);
    } else {
      complete = false;
    }
  }
  if (o.updateNow) both("Updatenow", "TRUE");
  if (o.scanNow) {
    both("Scannow", "TRUE");
    // The silent flag goes only to the PC's file, not to the copy.
    file.emplace_back("ScannowSilent", o.silentScan ? "TRUE" : "FALSE");
  }
  if (o.backupNow) both("BackupNow", "TRUE");
  if (o.antivirus) both("AVEnableDisable", o.antivirusValue);
  // The key says shutdown or restart; its value is the delay text.
  if (o.powerOff) both(o.restart ? "RestartPC" : "ShutdownPC", o.delay);
  if (o.autoShares) both("sharepro", o.sharesValue);
  if (o.updateServer) both("Setupdsvr", o.updateServerValue);

  // The pointers point into the strings of the vector passed in, so they are only valid while that
  // vector lives and is unchanged.
  auto pairs = [](const std::vector<std::pair<std::string, std::string>>& v) {
    std::vector<std::pair<const char*, const char*>> p;
    for (const auto& [k, val] : v) p.emplace_back(k.c_str(), val.c_str());
    return p;
  };
  // No WriteSettings call when only nothing, or only failed database orders, was ticked.
  if (!file.empty()) {
    auto p = pairs(file);
    target.WriteSettings("data", p.data(), p.size());
  }
  // The copy goes out with the PC's file, and only when that was written.
  for (const auto& [key, value] : mirror) target.WriteLastSetting("Commands", key.c_str(), value.c_str());
  return complete;
}

}  // namespace

CommandSendResult SendCommandsToSelectedPCs(const CommandOrders& orders) {
  CommandSendResult result;
  WriteLog("in Command Settings");
  const std::string dbPath = corvane::commands::CommandsDbPath();
  CSettingsPush push;
  std::vector<TargetRow> rows = CheckedRows();
  // Pointers into rows, which is not resized after this, so they stay valid until the second pass.
  std::vector<const TargetRow*> handled;
  for (const TargetRow& r : rows) {
    CSettingsTarget target;
    target.row = r.row;
    // A PC that Begin refuses is skipped: nothing written, not counted here.
    if (!push.Begin(target, r.keyNo, r.ip)) continue;
    const bool complete = WriteOrders(orders, target, r.host, dbPath);
    push.WriteStamps(target);
    // A PC whose file could not be written keeps its row.
    if (!push.Finish(target)) continue;
    // A PC whose file was written but which missed a database order counts as failed, yet its row
    // is still reset below.
    if (!complete) ++result.failed;
    handled.push_back(&r);
  }
  // Second pass: the rows of the PCs written, found again by their key in
  // case the list moved meanwhile.
  CListCtrl& list = g_pMainDlg->m_lstClients;
  // The reset runs only when the key column at the copied row index still holds the same key.
  for (const TargetRow* r : handled)
    list.UpdateRowIfKey(r->row, kKeyColumn, r->keyNo, [](int row) { ResetPushedRow(row); });
  push.Complete();
  result.attempted = push.Attempted();
  // Database misses add to the push's own failures: 3 PCs with one failed insert and no push
  // failure give failed 1 of attempted 3.
  result.failed += push.Failed();
  WriteLog("out Command Settings");
  return result;
}

void ReportCommandsOutcome(const CommandSendResult& result) {
  char text[128];
  // No PC attempted also counts as failure and reads "0 of 0".
  if (result.failed > 0 || result.attempted == 0) {
    snprintf(text, sizeof text, "Commands could not be sent for %d of %d PC(s)", result.failed, result.attempted);
    HubMessageBox(3, 1, text);
    return;
  }
  // Exactly one PC gets the singular "machine".
  if (result.attempted > 1)
    snprintf(text, sizeof text, "Commands sent for %d machines successfully", result.attempted);
  else
    snprintf(text, sizeof text, "Commands sent for %d machine successfully", result.attempted);
  HubMessageBox(11, 1, text);
}

CCommands::CCommands(CWnd* pParent)
    : CSettingsFrame(IDD, 279, "in Command Settings", SaveShape::Refusable, pParent, kCountLine) {}

CCommands::~CCommands() {
  // The dialog cannot close while the worker runs; this only guards a
  // window torn down some other way.
  if (m_hSendThread) {
    // Waits for a worker still running before its handle is closed.
    WaitForSingleObject(m_hSendThread, INFINITE);
    CloseHandle(m_hSendThread);
  }
}

BEGIN_MESSAGE_MAP(CCommands, CSettingsFrame)
  ON_BN_CLICKED(kWebControl, OnWebControl)
  ON_BN_CLICKED(kProcesses, OnRunningProcesses)
  ON_CBN_SELCHANGE(kProcessCommand, OnProcessCommand)
  ON_BN_CLICKED(kPowerOff, OnPowerOff)
  ON_BN_CLICKED(kAntivirus, OnAntivirus)
  ON_CBN_SELCHANGE(kAntivirusMode, OnAntivirusMode)
  ON_BN_CLICKED(kScanNow, OnScanNow)
  ON_BN_CLICKED(kAutoShares, OnAutoShares)
  ON_BN_CLICKED(kUpdateServer, OnUpdateServer)
  ON_BN_CLICKED(kUpdateNow, OnUpdateNow)
END_MESSAGE_MAP()

void CCommands::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kWebControl, m_chkWebControl);
  DDX_Control(pDX, kWebAction, m_cmbWebAction);
  DDX_Control(pDX, kWebParam, m_editWebParam);
  DDX_Control(pDX, kProcesses, m_chkProcesses);
  DDX_Control(pDX, kProcessCommand, m_cmbProcessCommand);
  DDX_Control(pDX, kProcessName, m_editProcessName);
  DDX_Control(pDX, kPowerOff, m_chkPowerOff);
  DDX_Control(pDX, kPowerType, m_cmbPowerType);
  DDX_Control(pDX, kDelay, m_cmbDelay);
  DDX_Control(pDX, kUpdateNow, m_chkUpdateNow);
  DDX_Control(pDX, kScanNow, m_chkScanNow);
  DDX_Control(pDX, kSilentScan, m_chkSilentScan);
  DDX_Control(pDX, kBackupNow, m_chkBackupNow);
  DDX_Control(pDX, kAntivirus, m_chkAntivirus);
  DDX_Control(pDX, kAntivirusMode, m_cmbAntivirus);
  DDX_Control(pDX, kStopFor, m_cmbStopFor);
  DDX_Control(pDX, kAutoShares, m_chkAutoShares);
  DDX_Control(pDX, kShares, m_cmbShares);
  DDX_Control(pDX, kUpdateServer, m_chkUpdateServer);
  DDX_Control(pDX, kUpdateServerMode, m_cmbUpdateServer);
  DDX_Control(pDX, kStatus, m_stcStatus);
  DDX_Control(pDX, kBusy, m_picBusy);
}

BOOL CCommands::OnInitDialog() {
  // The frame's buttons and look, but not its pre-set or its count line:
  // this dialog words the line its own way and pre-sets nothing.
  CDialog::OnInitDialog();
  m_btnSave.LoadBitmaps(199);
  m_btnCancel.LoadBitmaps(198);
  if (HICON icon = corvane::ui::LoadIconById(279)) SetIcon(icon, FALSE);
  SetWindowText("Commands:");

  Fill(m_cmbWebAction, kWebActions);
  Fill(m_cmbProcessCommand, kProcessCommands);
  Fill(m_cmbPowerType, kPowerTypes);
  Fill(m_cmbDelay, kDelays);
  Fill(m_cmbAntivirus, kEnableDisable);
  Fill(m_cmbStopFor, kStopFors);
  Fill(m_cmbShares, kEnableDisable);
  Fill(m_cmbUpdateServer, kOnOff);
  m_editWebParam.SetLimitText(kMaxFieldChars);
  m_editProcessName.SetLimitText(kMaxFieldChars);

  m_cmbStopFor.SetCurSel(0);
  m_stcMachines.SetFont(&g_pMainDlg->m_fontLink);
  m_stcStatus.SetFont(&g_pMainDlg->m_fontLink);
  char line[64];
  // A count of 0 or 1 both read "1 machine".
  const int count = g_pMainDlg->m_nCheckedCount;
  if (count < 2) snprintf(line, sizeof line, "Commands will be sent to 1 machine");
  else snprintf(line, sizeof line, "Commands will be sent to %d machines", count);
  m_stcMachines.SetWindowText(line);
  if (m_picBusy.LoadFromResource()) m_picBusy.Draw();
  m_cmbDelay.SetCurSel(6);
  m_cmbPowerType.SetCurSel(0);
  m_cmbAntivirus.SetCurSel(0);

  const std::string db = corvane::commands::CommandsDbPath();
  // Only CreateFailed closes the dialog. An OpenFailed result, such as a foreign Commands table,
  // leaves it open; the inserts then return 0 and those PCs count as failed.
  if (corvane::commands::PrepareCommandsDb(db.c_str()) == corvane::commands::UpkeepResult::CreateFailed) {
    HubMessageBox(3, 1, "Error in creating commands database");
    EndDialog(IDCANCEL);
  }
  // TRUE is returned even after EndDialog has been called.
  return TRUE;
}

void CCommands::EnableWithCheck(CButton& check, CWnd& control) {
  // The control is enabled only when the box is checked; an indeterminate state counts as
  // unchecked.
  control.EnableWindow(check.GetCheck() == BST_CHECKED);
}

void CCommands::OnWebControl() {
  const BOOL on = m_chkWebControl.GetCheck() == BST_CHECKED;
  m_cmbWebAction.EnableWindow(on);
  m_editWebParam.EnableWindow(on);
  // Ticking resets the action to index 0, "INSTALL".
  if (on) m_cmbWebAction.SetCurSel(0);
}

void CCommands::OnRunningProcesses() {
  if (m_chkProcesses.GetCheck() == BST_CHECKED) {
    m_cmbProcessCommand.EnableWindow(TRUE);
    m_cmbProcessCommand.SetCurSel(0);
    // Re-applies the name rule for the fresh index 0, "LIST", which disables the name edit.
    OnProcessCommand();
  } else {
    m_cmbProcessCommand.EnableWindow(FALSE);
    m_editProcessName.EnableWindow(FALSE);
  }
}

// Only "LIST", index 0, needs no process name.
void CCommands::OnProcessCommand() { m_editProcessName.EnableWindow(m_cmbProcessCommand.GetCurSel() != 0); }

void CCommands::OnPowerOff() {
  EnableWithCheck(m_chkPowerOff, m_cmbPowerType);
  EnableWithCheck(m_chkPowerOff, m_cmbDelay);
}

void CCommands::OnAntivirus() {
  EnableWithCheck(m_chkAntivirus, m_cmbAntivirus);
  EnableWithCheck(m_chkAntivirus, m_cmbStopFor);
}

void CCommands::OnAntivirusMode() {
  // The stop-for combo and its label are shown only for "Disable", index 1; OnAntivirus only
  // enables them.
  const int show = m_cmbAntivirus.GetCurSel() == 1 ? SW_SHOW : SW_HIDE;
  m_cmbStopFor.ShowWindow(show);
  if (CWnd* label = GetDlgItem(kStopForLabel)) label->ShowWindow(show);
}

void CCommands::OnScanNow() {
  if (m_chkScanNow.GetCheck() == BST_CHECKED) {
    m_chkSilentScan.EnableWindow(TRUE);
    // Each tick of Scan now ticks Silent again.
    m_chkSilentScan.SetCheck(BST_CHECKED);
  } else {
    m_chkSilentScan.EnableWindow(FALSE);
  }
}

void CCommands::OnAutoShares() {
  const BOOL on = m_chkAutoShares.GetCheck() == BST_CHECKED;
  m_cmbShares.EnableWindow(on);
  // Ticking preselects index 1, "Disable", which CollectOrders sends as "TURNOFFAS".
  if (on) m_cmbShares.SetCurSel(1);
}

void CCommands::OnUpdateServer() {
  const BOOL on = m_chkUpdateServer.GetCheck() == BST_CHECKED;
  m_cmbUpdateServer.EnableWindow(on);
  // Ticking preselects index 0, "ON", sent as "StartUSvr".
  if (on) m_cmbUpdateServer.SetCurSel(0);
}

// Resets *o first, so a refused collection leaves no order from an earlier attempt.
BOOL CCommands::CollectOrders(CommandOrders* o) {
  *o = CommandOrders();
  // Each refusal clears the status line, shows the text, moves the focus and returns FALSE, so
  // OnOK starts no worker.
  auto refuse = [&](const char* text, CWnd& focus) {
    m_stcStatus.SetWindowText("");
    HubMessageBox(1, 1, text);
    focus.SetFocus();
    return FALSE;
  };
  if (m_chkWebControl.GetCheck() == BST_CHECKED) {
    if (m_cmbWebAction.GetCurSel() < 0) return refuse("Please select command", m_cmbWebAction);
    o->webControl = true;
    // Only "UN-INSTALL" becomes "REMOVE", compared ignoring case; any other choice becomes
    // "INSTALL".
    o->webAction = _stricmp(SelectedText(m_cmbWebAction).c_str(), "UN-INSTALL") == 0 ? "REMOVE" : "INSTALL";
    o->webParam = EditText(m_editWebParam);
    // "$" divides the order's fields: one inside would shift the CmdID.
    if (o->webParam.find('$') != std::string::npos || o->webParam.size() > kMaxFieldChars)
      return refuse("Parameter must not contain $", m_editWebParam);
  }
  if (m_chkProcesses.GetCheck() == BST_CHECKED) {
    // With no command chosen, the focus goes to the checkbox, not the combo.
    if (m_cmbProcessCommand.GetCurSel() < 0) return refuse("Please select command", m_chkProcesses);
    const std::string word = SelectedText(m_cmbProcessCommand);
    o->process = true;
    // The three long texts become one-word orders; "LIST" passes through unchanged.
    o->processWord = _stricmp(word.c_str(), "KILL PROCESS") == 0      ? "KILL"
                     : _stricmp(word.c_str(), "BLOCK PROCESS") == 0   ? "BLOCK"
                     : _stricmp(word.c_str(), "UNBLOCK PROCESS") == 0 ? "UNBLOCK"
                                                                      : word;
    if (o->processWord != "LIST") {
      // Text beyond kMaxFieldChars is cut off; a name left empty also blanks the edit before
      // refusing.
      o->processName = EditText(m_editProcessName).substr(0, kMaxFieldChars);
      if (o->processName.empty()) {
        m_editProcessName.SetWindowText("");
        return refuse("Please enter process name", m_editProcessName);
      }
      // "," divides pending process orders, "$" the fields of one.
      if (o->processName.find_first_of("$,") != std::string::npos)
        return refuse("Process name must not contain $ or ,", m_editProcessName);
    }
  }
  o->updateNow = m_chkUpdateNow.GetCheck() == BST_CHECKED;
  if (m_chkScanNow.GetCheck() == BST_CHECKED) {
    o->scanNow = true;
    o->silentScan = m_chkSilentScan.GetCheck() == BST_CHECKED;
  }
  o->backupNow = m_chkBackupNow.GetCheck() == BST_CHECKED;
  if (m_chkAntivirus.GetCheck() == BST_CHECKED) {
    o->antivirus = true;
    if (m_cmbAntivirus.GetCurSel() == 0) {
      o->antivirusValue = "START";
    } else {
      switch (m_cmbStopFor.GetCurSel()) {
        case 0: o->antivirusValue = "STOP$10"; break;
        case 1: o->antivirusValue = "STOP$30"; break;
        case 2: o->antivirusValue = "STOP$60"; break;
        default: o->antivirusValue = "STOP$-1"; break;
      }
    }
  }
  if (m_chkPowerOff.GetCheck() == BST_CHECKED) {
    o->powerOff = true;
    // The delay text is cut to at most 7 characters.
    o->delay = SelectedText(m_cmbDelay).substr(0, 7);
    // Any index but 0, "Shutdown", sends a restart.
    o->restart = m_cmbPowerType.GetCurSel() != 0;
  }
  if (m_chkAutoShares.GetCheck() == BST_CHECKED) {
    o->autoShares = true;
    o->sharesValue = m_cmbShares.GetCurSel() == 0 ? "TURNONAS" : "TURNOFFAS";
  }
  if (m_chkUpdateServer.GetCheck() == BST_CHECKED) {
    o->updateServer = true;
    o->updateServerValue = m_cmbUpdateServer.GetCurSel() == 0 ? "StartUSvr" : "StopUSvr";
  }
  // Refuses when no order is ticked at all.
  if (!o->Any()) {
    m_stcStatus.SetWindowText("");
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  return TRUE;
}

void CCommands::OnOK() {
  // A second Save while the worker runs is ignored.
  if (IsSending()) return;
  if (!CollectOrders(&m_orders)) return;
  m_stcStatus.SetWindowText("Please wait...");
  // The busy picture appears only for the orders that go through the database.
  if (m_orders.webControl || m_orders.process) m_picBusy.ShowWindow(SW_SHOW);
  m_btnCancel.EnableWindow(FALSE);
  m_btnSave.EnableWindow(FALSE);
  // The worker reads m_orders through this; Save and Cancel stay disabled until OnSendDone or a
  // failed start.
  m_hSendThread = CreateThread(nullptr, 0, CommandsApplyThreadProc, this, 0, nullptr);
  // When no thread starts, the buttons, status line and picture are put back and m_orders stays
  // unsent.
  if (!m_hSendThread) {
    WriteLog("Failed to start the command thread");
    m_btnCancel.EnableWindow(TRUE);
    m_btnSave.EnableWindow(TRUE);
    m_stcStatus.SetWindowText("");
    m_picBusy.ShowWindow(SW_HIDE);
  }
}

DWORD WINAPI CCommands::CommandsApplyThreadProc(LPVOID param) {
  CCommands* self = static_cast<CCommands*>(param);
  const CommandSendResult result = SendCommandsToSelectedPCs(self->m_orders);
  // The dialog stays open (its close is ignored) until this has run.
  corvane::ui::PostToGuiThread([self, result] { self->OnSendDone(result); });
  // Exit code 1 when at least one attempted PC did not fail, else 0.
  return result.attempted > result.failed ? 1 : 0;
}

// Runs on the GUI thread after the worker's post; it waits for the thread to end before closing
// the handle.
void CCommands::OnSendDone(CommandSendResult result) {
  WaitForSingleObject(m_hSendThread, INFINITE);
  CloseHandle(m_hSendThread);
  m_hSendThread = nullptr;
  m_picBusy.ShowWindow(SW_HIDE);
  m_stcStatus.SetWindowText("");
  ReportCommandsOutcome(result);
  // Posted after m_hSendThread is cleared, so IsSending is FALSE and the close goes through.
  PostMessage(WM_CLOSE);
}

void CCommands::OnCancel() {
  // Cancel and close are ignored while the worker sends.
  if (IsSending()) return;
  CSettingsFrame::OnCancel();
}

std::span<const int> CCommands::ColourControls() const { return kColourIds; }
std::span<const int> CCommands::CursorControls() const { return kCursorIds; }
