/*
 * Edits the backup extensions, maximum size, period and auto switch through a list, two edits, a
 * combo box and a check box, and turns them into the BKPSETTING keys. Extensions travel as
 * bar-separated text: ParseBackupExtensions turns that text into list rows, and
 * FormatBackupExtensions turns the rows back into text. The presets read either the PC's own .bkp
 * report or the product's default file and fixed values, and OnDefault reloads the default file at
 * any time. WriteSettings reads the controls on its first call and reuses those values on every
 * later call.
 */
#include "settings/backupsetting.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/sysdirs.h"

namespace {

constexpr int kList = 1218, kExtension = 1219, kAdd = 1220, kRemove = 1221, kDefault = 1227;
constexpr int kSize = 1223, kPeriod = 1225, kAuto = 1226;
// One byte more than the longest extension: the edit limit, the OnAdd buffer and the cut in
// ParseBackupExtensions all allow 31 characters.
constexpr size_t kExtensionBytes = 32;
constexpr const char* kSection = "BKPSETTING";

constexpr int kColourIds[] = {1156, 1222, 1224, 1226};
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1220, 1221, 1225, 1226, 1227};

// Dots removed, upper case.
std::string Normalise(const char* text) {
  // Works byte by byte, so ".doc" gives "DOC" and "a.b" gives "AB".
  std::string out;
  for (const char* c = text; *c; ++c)
    if (*c != '.') out.push_back(static_cast<char>(toupper(static_cast<unsigned char>(*c))));
  return out;
}

}  // namespace

std::vector<std::string> ParseBackupExtensions(const char* text) {
  std::vector<std::string> out;
  // "-" is the default the callers pass to GetPrivateProfileStringA, so a missing EXTENSIONS key
  // gives an empty list.
  if (strcmp(text, "-") == 0) return out;
  // Worked case: "|.DOC|.XLS|" becomes "|DOC|XLS|", then "DOC|XLS|" once the leading bar is
  // dropped, and the loop takes "DOC" and then "XLS", leaving "".
  std::string rest = Normalise(text);
  if (!rest.empty() && rest[0] == '|') rest.erase(0, 1);
  // An entry ends at its bar; what follows the last bar is not an entry.
  for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1)) {
    std::string entry = rest.substr(0, bar);
    // A longer entry is cut to 31 characters rather than dropped, matching what the edit box
    // accepts.
    if (entry.size() > kExtensionBytes - 1) entry.resize(kExtensionBytes - 1);
    if (!entry.empty()) out.push_back(entry);
  }
  return out;
}

std::string FormatBackupExtensions(const std::vector<std::string>& extensions) {
  std::string out;
  // {DOC, XLS} gives "|.DOC|" and then ".XLS|", so the result is "|.DOC|.XLS|", which
  // ParseBackupExtensions reads back to the same two entries.
  for (const std::string& e : extensions) out.append(out.empty() ? "|." : ".").append(e).append("|");
  return out;
}

std::string BackupDefaultFile() { return corvane::ProgramFolder(g_pMainDlg->m_szInstallFolder) + "\\HVDATABKP.ini"; }

CBackupSetting::CBackupSetting(CWnd* pParent)
    : CSettingsFrame(IDD, 277, "Backup Settings", SaveShape::NoValidation, pParent, 1045,
                     FrameOptions{.stampsFirst = true, .closingOnlyWhenHandled = true}) {}

BEGIN_MESSAGE_MAP(CBackupSetting, CSettingsFrame)
  ON_BN_CLICKED(kAdd, OnAdd)
  ON_BN_CLICKED(kRemove, OnRemove)
  ON_BN_CLICKED(kDefault, OnDefault)
END_MESSAGE_MAP()

void CBackupSetting::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_lstExtensions);
  DDX_Control(pDX, kExtension, m_editExtension);
  DDX_Control(pDX, kSize, m_editSize);
  DDX_Control(pDX, kPeriod, m_cmbPeriod);
  DDX_Control(pDX, kAdd, m_btnAdd);
  DDX_Control(pDX, kRemove, m_btnRemove);
  DDX_Control(pDX, kDefault, m_btnDefault);
}

void CBackupSetting::InitControls() {
  m_lstExtensions.InsertColumn(0, "Extension", LVCFMT_LEFT, 60);
  m_btnAdd.LoadBitmaps(238);
  m_btnRemove.LoadBitmaps(239);
  m_btnDefault.LoadBitmaps(247);
  // Keeps typed text within the 32-byte buffer OnAdd reads it into, terminator included.
  m_editExtension.SetLimitText(kExtensionBytes - 1);
  // Matches the 32-byte buffer WriteSettings reads the size into.
  m_editSize.SetLimitText(31);
}

void CBackupSetting::FillExtensions(const char* text) {
  m_lstExtensions.DeleteAllItems();
  for (const std::string& e : ParseBackupExtensions(text))
    m_lstExtensions.InsertItem(m_lstExtensions.GetItemCount(), e.c_str());
}

void CBackupSetting::SelectPeriod(int days) {
  char text[16];
  snprintf(text, sizeof text, "%d", days);
  // FindStringExact returns -1 when no item has this text, and SetCurSel(-1) then clears the
  // selection, so WriteSettings writes an empty PERIOD.
  m_cmbPeriod.SetCurSel(m_cmbPeriod.FindStringExact(-1, text));
}

void CBackupSetting::PresetDefaults() {
  char extensions[1024];
  // Only the extensions come from the default file here; size, period and auto use fixed values.
  GetPrivateProfileStringA(kSection, "EXTENSIONS", "-", extensions, sizeof extensions, BackupDefaultFile().c_str());
  FillExtensions(extensions);
  m_editSize.SetWindowText("500");
  m_cmbPeriod.SetCurSel(4);
  CheckDlgButton(kAuto, BST_CHECKED);
}

void CBackupSetting::PresetForPc(const char* keyNo, const char* /*mirrorFile*/) {
  char report[sizeof g_pMainDlg->m_szDataFolder + 64];
  // The PC's backup report: "<data folder>\TQNewReports\<keyNo>.bkp".
  snprintf(report, sizeof report, "%s\\TQNewReports\\%s.bkp", g_pMainDlg->m_szDataFolder, keyNo);
  char extensions[1024];
  GetPrivateProfileStringA(kSection, "EXTENSIONS", "-", extensions, sizeof extensions, report);
  // Only the extensions fall back to the default file; MAX_SIZE, PERIOD and AutoHVDataBkp take
  // their literal defaults when the report lacks them.
  if (strcmp(extensions, "-") == 0)
    GetPrivateProfileStringA(kSection, "EXTENSIONS", "-", extensions, sizeof extensions, BackupDefaultFile().c_str());
  FillExtensions(extensions);
  char size[32], autoBackup[8];
  GetPrivateProfileStringA(kSection, "MAX_SIZE", "500", size, sizeof size, report);
  m_editSize.SetWindowText(size);
  // With no PERIOD key, 90 is looked up as the text "90" in the combo box.
  SelectPeriod(static_cast<int>(GetPrivateProfileIntA(kSection, "PERIOD", 90, report)));
  GetPrivateProfileStringA(kSection, "AutoHVDataBkp", "ON", autoBackup, sizeof autoBackup, report);
  // strcmp is case-sensitive, so only exactly "ON" ticks the box; "on" or "OFF" leave it clear.
  CheckDlgButton(kAuto, strcmp(autoBackup, "ON") == 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CBackupSetting::OnAdd() {
  char typed[kExtensionBytes];
  m_editExtension.GetWindowText(typed, sizeof typed);
  if (typed[0] == '\0') {
    HubMessageBox(1, 1, "Please enter file extension to add");
    m_editExtension.SetFocus();
    return;
  }
  // ".doc" becomes "DOC"; a lone "." becomes empty and is rejected just below.
  const std::string ext = Normalise(typed);
  // A bar would split the entry in the text the agent reads.
  if (ext.empty() || ext.find_first_of(" |") != std::string::npos) {
    HubMessageBox(1, 1, "Please enter valid extension to add");
    m_editExtension.SetFocus();
    return;
  }
  for (int i = 0; i < m_lstExtensions.GetItemCount(); ++i) {
    // Rows are compared without regard to case, so "doc" matches an existing "DOC"; the duplicate
    // is not added and the edit is cleared.
    if (_stricmp(m_lstExtensions.GetItemText(i, 0), ext.c_str()) != 0) continue;
    HubMessageBox(3, 1, "Extension already added");
    m_editExtension.SetWindowText("");
    m_editExtension.SetFocus();
    return;
  }
  const int row = m_lstExtensions.InsertItem(m_lstExtensions.GetItemCount(), ext.c_str());
  m_editExtension.SetWindowText("");
  m_editExtension.SetFocus();
  m_lstExtensions.EnsureVisible(row, FALSE);
}

void CBackupSetting::OnRemove() {
  // Removal takes two presses. The check boxes are never turned off again, so after the first
  // press every later press deletes the ticked rows straight away.
  if (!(m_lstExtensions.GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    // First press: the boxes appear, the selected entry ticked.
    m_lstExtensions.SetExtendedStyle(m_lstExtensions.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    const int mark = m_lstExtensions.GetSelectionMark();
    if (mark >= 0) m_lstExtensions.SetCheck(mark, TRUE);
    HubMessageBox(1, 1, "Please tick the extensions to remove");
    return;
  }
  bool removed = false;
  // Walks from the last row down so deleting row i does not shift the rows still to be visited.
  for (int i = m_lstExtensions.GetItemCount() - 1; i >= 0; --i) {
    if (!m_lstExtensions.GetCheck(i)) continue;
    m_lstExtensions.DeleteItem(i);
    removed = true;
  }
  if (!removed) HubMessageBox(1, 1, "Please tick the extensions to remove");
}

void CBackupSetting::OnDefault() {
  const std::string file = BackupDefaultFile();
  char extensions[1024], size[32], autoBackup[8];
  GetPrivateProfileStringA(kSection, "EXTENSIONS", "-", extensions, sizeof extensions, file.c_str());
  FillExtensions(extensions);
  // The default file's size is read from SIZE, while the PC report's size is read from MAX_SIZE.
  GetPrivateProfileStringA(kSection, "SIZE", "500", size, sizeof size, file.c_str());
  m_editSize.SetWindowText(size);
  SelectPeriod(static_cast<int>(GetPrivateProfileIntA(kSection, "PERIOD", 90, file.c_str())));
  GetPrivateProfileStringA(kSection, "AutoHVDataBkp", "ON", autoBackup, sizeof autoBackup, file.c_str());
  CheckDlgButton(kAuto, strcmp(autoBackup, "ON") == 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CBackupSetting::WriteSettings(CSettingsContext& ctx) {
  // The controls are read only when no values are held yet; later calls write the stored text
  // unchanged.
  if (!m_values) {
    Values v;
    std::vector<std::string> extensions;
    for (int i = 0; i < m_lstExtensions.GetItemCount(); ++i)
      extensions.emplace_back(m_lstExtensions.GetItemText(i, 0).GetString());
    v.extensions = FormatBackupExtensions(extensions);
    char size[32];
    m_editSize.GetWindowText(size, sizeof size);
    v.size = size;
    CString period;
    // With no period selected, PERIOD is written as an empty string.
    if (m_cmbPeriod.GetCurSel() >= 0) m_cmbPeriod.GetLBText(m_cmbPeriod.GetCurSel(), period);
    v.period = period.GetString();
    // "ON" and "OFF" are the texts the presets compare against.
    v.autoBackup = IsDlgButtonChecked(kAuto) == BST_CHECKED ? "ON" : "OFF";
    m_values = v;
  }
  ctx.WriteSetting(kSection, "EXTENSIONS", m_values->extensions.c_str());
  ctx.WriteSetting(kSection, "MAX_SIZE", m_values->size.c_str());
  ctx.WriteSetting(kSection, "PERIOD", m_values->period.c_str());
  ctx.WriteSetting(kSection, "AutoHVDataBkp", m_values->autoBackup.c_str());
}

std::span<const int> CBackupSetting::ColourControls() const { return kColourIds; }
std::span<const int> CBackupSetting::CursorControls() const { return kCursorIds; }
