/*
 * Software-installation dialog. OnOK checks the path and command line the user gave, copies the
 * file into the tools folder under the install folder, and composes the "RunEXE" order in
 * m_runExe. It then hands over to the frame's OnOK. WriteSettings writes the composed m_runExe
 * rather than reading the controls, so it carries the value of the latest accepted OK. The
 * console's copy is never written here.
 */
#include "settings/installsw.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/agentchannel.h"
#include "services/hub.h"
#include "services/log.h"
#include "platform/file.h"
#include "ui/filedlg.h"

namespace {

constexpr int kPath = 1342;
constexpr int kBrowse = 1343;
constexpr int kCommandLine = 1193;
constexpr int kRunAs = 1195;

// Controls drawn with the frame's colours.
constexpr int kColourIds[] = {1192, 1194, 1341};
// Controls that show the hand cursor.
constexpr int kCursorIds[] = {IDOK, IDCANCEL, 1195, 1343};

// The same file, whatever the separators, their doubling and the case
// (Windows paths).
std::string PathKey(const std::string& path) {
  // Forward slashes become backslashes, runs of separators collapse to one, and letters are
  // lowered. Example: "C:/Tools//App.EXE" gives "c:\tools\app.exe". A leading "\\" also collapses
  // to a single "\".
  std::string key;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return key;
}
bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

}  // namespace

CInstallSW::CInstallSW(CWnd* pParent)
    : CSettingsFrame(IDD, 282, "Install SW / Run Exe Settings", SaveShape::NoValidation, pParent, 1045,
                     FrameOptions{.stampsFirst = true, .stampCopy = false}) {}

BEGIN_MESSAGE_MAP(CInstallSW, CSettingsFrame)
  ON_BN_CLICKED(kBrowse, OnBrowse)
END_MESSAGE_MAP()

void CInstallSW::DoDataExchange(CDataExchange* pDX) {
  CSettingsFrame::DoDataExchange(pDX);
  DDX_Control(pDX, kPath, m_edtPath);
  DDX_Control(pDX, kCommandLine, m_edtCommandLine);
  DDX_Control(pDX, kRunAs, m_cmbRunAs);
  DDX_Control(pDX, kBrowse, m_btnBrowse);
}

void CInstallSW::InitControls() {
  m_btnBrowse.LoadBitmaps(317);
  m_edtPath.LimitText(kMaxPath);
  m_edtCommandLine.LimitText(kMaxCommandLine);
}

void CInstallSW::PresetDefaults() { m_cmbRunAs.SetCurSel(0); }

void CInstallSW::OnBrowse() {
  // OFN_FILEMUSTEXIST restricts the choice to existing files.
  CFileDialog dlg(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "All Files (*.*)|*.*|", this);
  if (dlg.DoModal() != IDOK) return;
  m_edtPath.SetWindowText(dlg.GetPathName());
}

BOOL CInstallSW::CopyToTools(const std::string& path, const std::string& name) {
  const std::string tools = std::string(g_pMainDlg->m_szInstallFolder) + "\\QKUPDATE\\TOOLS";
  const std::string target = tools + "\\" + name;
  // The result is ignored: the folder may already exist, and a real failure shows up in the copy.
  CreateDirectoryA(tools.c_str(), nullptr);
  // A file chosen from the tools folder itself is already in place.
  if (SamePath(path, target) && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return TRUE;
  // FALSE as the last argument lets an older copy of the same name be overwritten.
  if (CopyFileA(path.c_str(), target.c_str(), FALSE)) return TRUE;
  char line[1200];
  // Each path is capped at 500 characters so that both fit in the 1200-byte line.
  snprintf(line, sizeof line, "Failed to copy %.500s to %.500s (%lu)", path.c_str(), target.c_str(),
           static_cast<unsigned long>(GetLastError()));
  WriteLog(line);
  return FALSE;
}

void CInstallSW::OnOK() {
  // One byte more than the edit's limit, for the terminator.
  char path[kMaxPath + 1];
  m_edtPath.GetWindowText(path, sizeof path);
  if (!*path) {
    HubMessageBox(1, 1, "Please enter file name to install...");
    return;
  }
  const std::string name = SourceFileName(path);
  char commandLine[kMaxCommandLine + 1];
  m_edtCommandLine.GetWindowText(commandLine, sizeof commandLine);
  // "$" separates the fields of the order.
  if (name.find('$') != std::string::npos || strchr(commandLine, '$')) {
    HubMessageBox(1, 1, "$ is not allowed in file name or command line");
    return;
  }
  // An empty name, as from a path ending in a separator, is refused like a failed copy.
  if (name.empty() || !CopyToTools(path, name)) {
    // An order naming a file the agents cannot fetch is not sent.
    HubMessageBox(3, 1, "Failed to copy file to TOOLS folder");
    return;
  }
  const int runAs = m_cmbRunAs.GetCurSel();
  // Example: "C:\Setup\app.exe" with command line "/S" and the first run-as item gives
  // "app.exe$/S$User". An empty command line becomes "-". No selection, or an item past the
  // second, becomes "-".
  m_runExe = name + "$" + (*commandLine ? commandLine : "-") + "$" +
             (runAs == 0 ? "User" : runAs == 1 ? "SYSTEM" : "-");
  CSettingsFrame::OnOK();
}

// Only the agent's settings get the order.
void CInstallSW::WriteSettings(CSettingsContext& ctx) { ctx.WriteSetting("data", "RunEXE", m_runExe.c_str()); }

std::span<const int> CInstallSW::ColourControls() const { return kColourIds; }
std::span<const int> CInstallSW::CursorControls() const { return kCursorIds; }

std::string SourceFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}
