/*
 * Builds a throw-away machine for tests: a fresh temporary folder becomes the root named by
 * CORVANE_ROOT, and Windows paths are mapped into it by MapPath. The constructor creates the
 * folder and points the variable at it, then PopulateMachine writes the Config registry values,
 * creates the install, data and QK folders and copies the module DLLs the options ask for. The
 * destructor restores the earlier value of CORVANE_ROOT and deletes the folder, so roots that
 * overlap must end in reverse order of creation. File helpers take Windows paths and read or write
 * the mapped host files.
 */
#include "tests/support/machine_root.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "services/clientlist.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace corvane::test {

namespace fs = std::filesystem;

namespace {

// The size counts the terminating NUL, as REG_SZ data carries it.
void SetString(HKEY key, const char* name, const std::string& value) {
  LSTATUS rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS) throw std::runtime_error("registry: cannot set " + std::string(name));
}

void MakeDir(const std::string& winPath) { fs::create_directories(corvane::MapPath(winPath)); }

void CopyModule(const std::string& from, const std::string& winTarget) {
  fs::copy_file(from, corvane::MapPath(winTarget), fs::copy_options::overwrite_existing);
}

}  // namespace

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  return CheckedLocalTime(year, month, day, hour, minute, second);
}

// The Config key is created if missing; a null value deletes the named value, and a failed
// deletion is ignored.
void SetConfigString(const char* name, const char* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kConfigKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("registry: cannot create the Config key");
  if (!value)
    RegDeleteValueA(key, name);
  else
    SetString(key, name, value);
  RegCloseKey(key);
}

void PopulateMachine(const MachineOptions& o) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kConfigKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("registry: cannot create the Config key");
  if (o.installPath) SetString(key, "QKPATH", kInstallDir);
  if (!o.companyName.empty()) SetString(key, "CompanyName", o.companyName);
  if (!o.corporateId.empty()) SetString(key, "CorporateID", o.corporateId);
  RegCloseKey(key);

  // DLL targets are install plus the file name with no separator added, so they land inside the
  // folder only if kInstallDir ends with one.
  std::string install = kInstallDir;
  MakeDir(install);
  MakeDir(kDataDir);
  MakeDir(kQkDir);
  // Installed and NoExport both end up as TQMSG.DLL, from different source files; any other
  // setting copies nothing.
  if (o.messaging == MessagingModule::Installed) CopyModule(o.moduleDir + "/TQMSG.DLL", install + "TQMSG.DLL");
  if (o.messaging == MessagingModule::NoExport)
    CopyModule(o.moduleDir + "/TQMSG_NOEXPORT.DLL", install + "TQMSG.DLL");
  if (o.webModule) CopyModule(o.moduleDir + "/ZPX.DLL", install + "ZPX.DLL");
}

MachineRoot::MachineRoot(const MachineOptions& options) {
  std::string tmpl = (fs::temp_directory_path() / "corvane-root-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in tmpl's own buffer, so tmpl then holds the created folder's
  // path.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  root_ = tmpl;
  if (const char* v = std::getenv("CORVANE_ROOT")) hadRoot_ = true, oldRoot_ = v;
  setenv("CORVANE_ROOT", root_.c_str(), 1);
  // A constructor that throws runs no destructor, so the folder and the variable are undone here
  // before rethrowing.
  try {
    PopulateMachine(options);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(root_, ec);
    if (hadRoot_) setenv("CORVANE_ROOT", oldRoot_.c_str(), 1);
    else unsetenv("CORVANE_ROOT");
    throw;
  }
}

MachineRoot::~MachineRoot() {
  if (hadRoot_) setenv("CORVANE_ROOT", oldRoot_.c_str(), 1);
  else unsetenv("CORVANE_ROOT");
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

std::string MachineRoot::hostPath(const std::string& winPath) const { return corvane::MapPath(winPath); }

void MachineRoot::writeFile(const std::string& winPath, const std::string& text, time_t mtime) const {
  // Map the folder first so an existing folder of another case is reused.
  std::string win = winPath;
  size_t cut = win.find_last_of("\\/");
  // cut > 2 skips a bare drive: "C:\f" has cut 2 and creates nothing, while "C:\QK\a.log" has cut
  // 5 and creates "C:\QK".
  if (cut != std::string::npos && cut > 2) fs::create_directories(corvane::MapPath(win.substr(0, cut)));
  std::string host = corvane::MapPath(win);
  {
    // trunc replaces any earlier content, and binary mode writes line endings exactly as given.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + host);
    out << text;
  }
  // With mtime 0 the file keeps the time of the write; otherwise access and modification times are
  // both set to mtime.
  if (mtime) {
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    if (utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) throw std::runtime_error("cannot set time of " + host);
  }
}

std::string MachineRoot::readFile(const std::string& winPath) const {
  std::string host = corvane::MapPath(winPath);
  std::ifstream in(host, std::ios::binary);
  // A missing file throws here, while readLines returns an empty vector for one.
  if (!in) throw std::runtime_error("cannot read " + host);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool MachineRoot::exists(const std::string& winPath) const { return fs::exists(corvane::MapPath(winPath)); }

std::vector<std::string> MachineRoot::readLines(const std::string& winPath) const {
  std::vector<std::string> lines;
  std::ifstream in(corvane::MapPath(winPath), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // One trailing carriage return is removed so CRLF and LF files give the same lines; a final
    // newline adds no empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace corvane::test
