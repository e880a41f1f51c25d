/*
 * Runs the scan settings panel, whose schedule, scan-option and exclusion parts each have their
 * own tick. Presets come from defaults or from the console's copy, and the four exclusion counters
 * show each list's Count. Clicking a counter opens CScanExclude for that list and rereads the
 * counts when it closes. ValidateSettings checks each ticked part and clears the cached lists in
 * m_lists. WriteSettings then writes schedule and options to the agent's settings and the copy,
 * and builds the exclusion sections once per Save in m_lists. It replaces those sections in each
 * PC's settings, and in the copy only when several PCs are checked.
 */
#include "settings/scansettings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "settings/scanexclude.h"
#include "settings/schedule.h"

namespace {

constexpr int kScheduleCheck = 1064, kStatus = 1066, kSilent = 1383, kType = 1068;
constexpr int kHour = 1070, kMinute = 1071, kMarker = 1072, kDay = 1081;
constexpr int kOptionsCheck = 1073, kExecutables = 1074, kAllFiles = 1075, kUserExt = 1076;
constexpr int kExtLabel = 1061, kExtEdit = 1078, kExtHint = 1079;
constexpr int kShieldCheck = 1313, kScannerCheck = 1314;
constexpr int kShieldFilesCount = 1370, kShieldFoldersCount = 1372;
constexpr int kScannerFilesCount = 1374, kScannerFoldersCount = 1376;
// Edit limit and read buffer for the user extension list: 1023 characters plus NUL.
constexpr int kExtensionBytes = 1024;

constexpr int kColourIds[] = {1064, 1065, 1067, 1069, 1073, 1074, 1075, 1076, 1061,
                              1079, 1080, 1313, 1369, 1371, 1314, 1373, 1375, 1383};
constexpr ControlTextColour kCounters[] = {
    {1370, 0xFF0000}, {1372, 0xFF0000}, {1374, 0xFF0000}, {1376, 0xFF0000}};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1064, 1073, 1074, 1075, 1076, 1313,
                              1314, 1370, 1372, 1374, 1376, 1383};

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Counter controls by mode.
constexpr int kCounterIds[] = {kShieldFilesCount, kShieldFoldersCount, kScannerFilesCount, kScannerFoldersCount};

// Empty text when the list has no selection.
CString Item(CComboBox& list) {
  CString text;
  if (list.GetCurSel() >= 0) list.GetLBText(list.GetCurSel(), text);
  return text;
}

}  // namespace

CScanSettings::CScanSettings(CWnd* pParent)
    : CSettingsFrame(IDD, 286, "Scan Settings", SaveShape::Refusable, pParent, 1077) {}

BEGIN_MESSAGE_MAP(CScanSettings, CSettingsFrame)
  ON_BN_CLICKED(kScheduleCheck, OnScheduleCheck)
  ON_CBN_SELCHANGE(kStatus, OnStatusChange)
  ON_CBN_SELCHANGE(kType, OnTypeChange)
  ON_BN_CLICKED(kOptionsCheck, OnOptionsCheck)
  ON_BN_CLICKED(kUserExt, OnUserExtensions)
  ON_BN_CLICKED(kExecutables, OnFixedExtensions)
  ON_BN_CLICKED(kAllFiles, OnFixedExtensions)
  ON_BN_CLICKED(kShieldCheck, OnShieldCheck)
  ON_BN_CLICKED(kScannerCheck, OnScannerCheck)
  ON_STN_CLICKED(kShieldFilesCount, OnShieldFiles)
  ON_STN_CLICKED(kShieldFoldersCount, OnShieldFolders)
  ON_STN_CLICKED(kScannerFilesCount, OnScannerFiles)
  ON_STN_CLICKED(kScannerFoldersCount, OnScannerFolders)
END_MESSAGE_MAP()

void CScanSettings::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kStatus, m_cmbStatus);
  DDX_Control(pDX, kType, m_cmbType);
  DDX_Control(pDX, kHour, m_cmbHour);
  DDX_Control(pDX, kMinute, m_cmbMinute);
  DDX_Control(pDX, kMarker, m_cmbMarker);
  DDX_Control(pDX, kDay, m_cmbDay);
  DDX_Control(pDX, kExtEdit, m_editExtensions);
}

void CScanSettings::InitControls() {
  m_editExtensions.SetLimitText(kExtensionBytes - 1);
  // The counters are clickable statics (ON_STN_CLICKED), so they take the main window's link font.
  for (int id : kCounterIds) GetDlgItem(id)->SetFont(&g_pMainDlg->m_fontLink);
}

void CScanSettings::ReadExclusionCounts(const char* storeFile) {
  for (int mode = 0; mode < 4; ++mode) {
    char text[16];
    // A missing section or Count shows "00".
    snprintf(text, sizeof text, "%02d", static_cast<int>(GetPrivateProfileIntA(ExclusionSection(mode), "Count", 0, storeFile)));
    SetDlgItemText(kCounterIds[mode], text);
  }
}

void CScanSettings::PresetDefaults() {
  m_cmbStatus.SetCurSel(0);
  CheckDlgButton(kSilent, BST_CHECKED);
  m_cmbType.SetCurSel(kScanAlternate);
  m_cmbHour.SetCurSel(4);
  m_cmbMinute.SetCurSel(30);
  m_cmbMarker.SetCurSel(1);
  CheckDlgButton(kExecutables, BST_CHECKED);
  char store[256];
  // When no store can be named, the counters keep whatever text they already show.
  if (FormatExclusionStore(store, sizeof store)) ReadExclusionCounts(store);
}

void CScanSettings::PresetFromMirror(const char* mirrorFile) {
  // Without a copy the whole panel, counters included, takes the defaults.
  if (!PathFileExistsA(mirrorFile)) {
    PresetDefaults();
    return;
  }
  // Any value other than exactly "ON" selects status entry 1 and leaves the schedule lists
  // untouched.
  char status[4];
  // Profile section names match case-insensitively, so "Scan" and "SCAN" are the same section.
  GetPrivateProfileStringA("Scan", "ScanScheduleONOFF", "ON", status, sizeof status, mirrorFile);
  if (strcmp(status, "ON") == 0) {
    m_cmbStatus.SetCurSel(0);
    char schedule[256], type[16], silent[8];
    GetPrivateProfileStringA("Scan", "scanschedule", "Alternate,05:30 PM,15/01/2015 05:30 PM,Y", schedule,
                             sizeof schedule, mirrorFile);
    GetPrivateProfileStringA("Scan", "scanscheduletype", "Alternate", type, sizeof type, mirrorFile);
    GetPrivateProfileStringA("Scan", "SilentScan", "TRUE", silent, sizeof silent, mirrorFile);
    CheckDlgButton(kSilent, strcmp(silent, "TRUE") == 0 ? BST_CHECKED : BST_UNCHECKED);
    const ScanScheduleFields f = ParseScanSchedule(schedule, type);
    m_cmbType.SetCurSel(f.type);
    // The day list is set only for weekly schedules; other types leave it as it was.
    if (f.type == kScanWeekly) m_cmbDay.SetCurSel(f.day);
    m_cmbHour.SetCurSel(f.hour);
    m_cmbMinute.SetCurSel(f.minute);
    m_cmbMarker.SetCurSel(f.marker);
  } else {
    m_cmbStatus.SetCurSel(1);
  }
  char option[16];
  // A value other than the three known ones ticks no option.
  GetPrivateProfileStringA("SCAN", "curextsel", "EXECUTABLES", option, sizeof option, mirrorFile);
  if (strcmp(option, "EXECUTABLES") == 0) {
    CheckDlgButton(kExecutables, BST_CHECKED);
  } else if (strcmp(option, "ALLFILES") == 0) {
    CheckDlgButton(kAllFiles, BST_CHECKED);
  } else if (strcmp(option, "USEREXT") == 0) {
    CheckDlgButton(kUserExt, BST_CHECKED);
    char list[256];
    GetPrivateProfileStringA("SCAN", "userextlist", "-", list, sizeof list, mirrorFile);
    m_editExtensions.SetWindowText(list);
    ShowExtensionList(TRUE);
  }
  // Counts come from the copy itself here, not from the store the editor uses.
  ReadExclusionCounts(mirrorFile);
}

void CScanSettings::EnableScheduleLists(BOOL enable) {
  for (int id : {kSilent, kType, kMarker, kHour, kMinute}) GetDlgItem(id)->EnableWindow(enable);
  // The day list is enabled only when the type is weekly, even when enable is TRUE.
  m_cmbDay.EnableWindow(enable && m_cmbType.GetCurSel() == kScanWeekly);
}

void CScanSettings::OnScheduleCheck() {
  if (!Ticked(kScheduleCheck)) {
    m_cmbStatus.EnableWindow(FALSE);
    EnableScheduleLists(FALSE);
    return;
  }
  m_cmbStatus.EnableWindow(TRUE);
  // With the status tick on but status entry 1 chosen, the schedule lists stay disabled.
  if (m_cmbStatus.GetCurSel() == 0) EnableScheduleLists(TRUE);
}

void CScanSettings::OnStatusChange() {
  // Choosing entry 0 enables only type and silent; hour, minute and marker wait for OnTypeChange.
  if (m_cmbStatus.GetCurSel() != 0) {
    EnableScheduleLists(FALSE);
  } else {
    m_cmbType.EnableWindow(TRUE);
    GetDlgItem(kSilent)->EnableWindow(TRUE);
  }
}

void CScanSettings::OnTypeChange() {
  m_cmbDay.EnableWindow(m_cmbType.GetCurSel() == kScanWeekly);
  for (int id : {kHour, kMinute, kMarker}) GetDlgItem(id)->EnableWindow(TRUE);
}

void CScanSettings::OnOptionsCheck() {
  // The three option buttons follow the options tick; the extension edit's visibility is left to
  // ShowExtensionList.
  for (int id : {kExecutables, kAllFiles, kUserExt}) GetDlgItem(id)->EnableWindow(Ticked(kOptionsCheck));
}

void CScanSettings::ShowExtensionList(BOOL show) {
  for (int id : {kExtLabel, kExtEdit, kExtHint}) GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CScanSettings::OnUserExtensions() {
  ShowExtensionList(TRUE);
  m_editExtensions.SetFocus();
}

void CScanSettings::OnFixedExtensions() { ShowExtensionList(FALSE); }

void CScanSettings::OnShieldCheck() {
  for (int id : {kShieldFilesCount, kShieldFoldersCount}) GetDlgItem(id)->EnableWindow(Ticked(kShieldCheck));
}

void CScanSettings::OnScannerCheck() {
  for (int id : {kScannerFilesCount, kScannerFoldersCount}) GetDlgItem(id)->EnableWindow(Ticked(kScannerCheck));
}

void CScanSettings::OnShieldFiles() { EditExclusions(kShieldFiles); }
void CScanSettings::OnShieldFolders() { EditExclusions(kShieldFolders); }
void CScanSettings::OnScannerFiles() { EditExclusions(kScannerFiles); }
void CScanSettings::OnScannerFolders() { EditExclusions(kScannerFolders); }

void CScanSettings::EditExclusions(int mode) {
  CScanExclude editor(mode, this);
  // The result is ignored: after Save or Cancel the counters are reread from the store the editor
  // used.
  editor.DoModal();
  char store[256];
  if (FormatExclusionStore(store, sizeof store)) ReadExclusionCounts(store);
}

BOOL CScanSettings::ValidateSettings() {
  bool chosen = false;
  if (Ticked(kScheduleCheck)) {
    if (m_cmbStatus.GetCurSel() < 0) {
      HubMessageBox(1, 1, "Please select Scan Status setting");
      m_cmbStatus.SetFocus();
      return FALSE;
    }
    if (m_cmbStatus.GetCurSel() == 0) {
      if (m_cmbType.GetCurSel() < 0) {
        HubMessageBox(1, 1, "Please select Scan Type setting");
        m_cmbType.SetFocus();
        return FALSE;
      }
      // A day is required only for weekly schedules.
      if (m_cmbType.GetCurSel() == kScanWeekly && m_cmbDay.GetCurSel() < 0) {
        HubMessageBox(1, 1, "Please select day setting");
        m_cmbDay.SetFocus();
        return FALSE;
      }
      for (CComboBox* list : {&m_cmbHour, &m_cmbMinute, &m_cmbMarker}) {
        if (list->GetCurSel() >= 0) continue;
        HubMessageBox(1, 1, "Please select time setting");
        list->SetFocus();
        return FALSE;
      }
    }
    chosen = true;
  }
  if (Ticked(kOptionsCheck)) {
    if (!Ticked(kExecutables) && !Ticked(kAllFiles) && !Ticked(kUserExt)) {
      HubMessageBox(1, 1, "Please select scan option");
      GetDlgItem(kAllFiles)->SetFocus();
      return FALSE;
    }
    if (Ticked(kUserExt)) {
      char list[kExtensionBytes];
      m_editExtensions.GetWindowText(list, sizeof list);
      if (list[0] == '\0') {
        HubMessageBox(1, 1, "Please select scan option");
        m_editExtensions.SetFocus();
        return FALSE;
      }
      // Only letters and dots pass: ".exe.dll" is accepted, while "exe,dll" fails on the comma and
      // the edit is cleared.
      for (const unsigned char* c = reinterpret_cast<unsigned char*>(list); *c; ++c) {
        if (isalpha(*c) || *c == '.') continue;
        HubMessageBox(1, 1, "Please enter valid extensions");
        m_editExtensions.SetWindowText("");
        m_editExtensions.SetFocus();
        return FALSE;
      }
    }
    chosen = true;
  }
  if (Ticked(kScannerCheck) || Ticked(kShieldCheck)) {
    // Lists that cannot be read would go out as empty ones.
    char store[256];
    // Only a named store that exists but cannot be read stops the apply; an unnamed or missing
    // store passes.
    if (FormatExclusionStore(store, sizeof store) && !ExclusionStoreReadable(store)) {
      HubMessageBox(3, 1, "Failed to read exclusion list");
      return FALSE;
    }
    chosen = true;
  }
  if (!chosen) {
    HubMessageBox(1, 1, "Please select atleast one setting to apply");
    return FALSE;
  }
  // Makes the next WriteSettings rebuild the lists from the store as it is now.
  m_lists.reset();
  return TRUE;
}

void CScanSettings::WriteSettings(CSettingsContext& ctx) {
  auto write = [&](const char* section, const char* mirrorSection, const char* key, const char* value) {
    ctx.WriteSetting(section, key, value);
    ctx.WriteMirror(mirrorSection, key, value);
  };
  if (Ticked(kScheduleCheck)) {
    if (m_cmbStatus.GetCurSel() == 0) {
      const int type = m_cmbType.GetCurSel();
      write("data", "Scan", "scanscheduletype", ScanScheduleTypeText(type));
      // Types other than weekly pass kDayNames[0]; the hour, minute and marker go as their list
      // text.
      const std::string schedule = BuildScanSchedule(type, kDayNames[type == kScanWeekly ? m_cmbDay.GetCurSel() : 0],
                                                     Item(m_cmbHour), Item(m_cmbMinute), Item(m_cmbMarker),
                                                     ctx.Moment());
      write("data", "SCAN", "scanschedule", schedule.c_str());
      write("data", "SCAN", "SilentScan", Ticked(kSilent) ? "TRUE" : "FALSE");
    }
    // The status text is written even when scanning is off, and the schedule keys are then left as
    // they were.
    write("data", "SCAN", "ScanScheduleONOFF", Item(m_cmbStatus));
  }
  if (Ticked(kOptionsCheck)) {
    // AllFiles wins over Executables; anything else is sent as USEREXT.
    const char* option = Ticked(kAllFiles) ? "ALLFILES" : Ticked(kExecutables) ? "EXECUTABLES" : "USEREXT";
    if (strcmp(option, "USEREXT") == 0) {
      char list[kExtensionBytes];
      m_editExtensions.GetWindowText(list, sizeof list);
      // Unlike the schedule keys, the extension keys go to section "SCAN" of the agent's settings,
      // not "data".
      write("SCAN", "SCAN", "userextlist", list);
    }
    write("SCAN", "SCAN", "curextsel", option);
  }
  if (!Ticked(kScannerCheck) && !Ticked(kShieldCheck)) return;
  // Kept across calls until ValidateSettings clears it, so the store is read once per Save.
  if (!m_lists) {
    // Once per Save: the rows are unchecked one by one as the push goes.
    std::vector<std::vector<std::string>> lists(4);
    char store[256];
    if (FormatExclusionStore(store, sizeof store))
      for (int mode = 0; mode < 4; ++mode) lists[mode] = ReadExclusionList(store, ExclusionSection(mode));
    // Every list of a PC goes with its stamps in one write of each file.
    m_lists.emplace();
    auto carry = [&](int mode) {
      m_lists->push_back({ExclusionSection(mode), corvane::ProfileBody(ExclusionSectionBody(lists[mode]))});
    };
    // Only the ticked part's two lists are carried; the others are left untouched in each file.
    if (Ticked(kScannerCheck)) {
      carry(kScannerFiles);
      carry(kScannerFolders);
    }
    if (Ticked(kShieldCheck)) {
      carry(kShieldFiles);
      carry(kShieldFolders);
    }
  }
  // With one PC its copy is the store itself: it already holds the lists.
  const bool copyIsStore = g_pMainDlg->m_nCheckedCount < 2;
  ctx.ReplaceSettingSections(*m_lists);
  // With several PCs the copy is separate from the store, so it gets the lists too.
  if (!copyIsStore) ctx.ReplaceMirrorSections(*m_lists);
}

std::span<const int> CScanSettings::ColourControls() const { return kColourIds; }
std::span<const int> CScanSettings::CursorControls() const { return kCursorIds; }
std::span<const ControlTextColour> CScanSettings::ColouredTextControls() const { return kCounters; }
