#include "tests/support/companion.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/path.h"
#include "platform/sysdirs.h"
#include "tests/support/machine_root.h"

namespace corvane::test {

namespace fs = std::filesystem;

const std::vector<std::string>& CompanionPrograms() {
  // Built on the first call only and kept for the life of the process.
  static const std::vector<std::string> programs = [] {
    const std::string tools = corvane::ProgramFolder(kInstallDir);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    std::string viewer = kInstallDir;
    // Drops one trailing backslash so that appending "\\DOROZADI.EXE" gives a single separator.
    if (!viewer.empty() && viewer.back() == '\\') viewer.pop_back();
    return std::vector<std::string>{
        tools + "\\DIVIRERI.exe",                   // data backup
        tools + "\\DUVORire.exe",                   // support
        tools + "\\VUDezADI.exe",                   // Windows updates
        tools + "\\Vantrel.exe",                    // traffic monitor
        tools + "\\FASTSCAN\\check445_KDS.EXE",     // LAN port scanner
        tools + "\\APPCON\\Quorvik.exe",            // policy editor
        tools + "\\Selbrin.exe",                    // policy viewer
        tools + "\\VEVIDAri.exe",                   // hardware change report
        viewer + "\\DOROZADI.EXE",                  // remote viewer
        std::string(system) + "\\PING.EXE",
        std::string(system) + "\\notepad.exe",
    };
  }();
  return programs;
}

std::string CompanionBinary() {
  // A set, non-empty variable wins; an empty one is treated as unset.
  if (const char* env = std::getenv("CORVANE_COMPANION_BIN"); env && *env) return env;
  std::error_code ec;
  // /proc/self/exe names the running executable; on any error the next place is tried.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = self.parent_path() / "corvane-companion";
    if (fs::exists(beside, ec)) return beside.string();
  }
#ifdef CORVANE_BINARY_DIR
  fs::path built = fs::path(CORVANE_BINARY_DIR) / "tools" / "corvane-companion";
  if (fs::exists(built, ec)) return built.string();
#endif
  throw std::runtime_error("corvane-companion is not built");
}

std::string CompanionLauncher(const std::string& binary) {
  std::string quoted = "'";
  // Wraps the path in single quotes for bash and turns each quote inside it into '\'' : /opt/a'b
  // becomes '/opt/a'\''b'.
  for (char c : binary) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  // exec keeps the process the console started; with the launcher's path
  // as argv[0] the stand-in knows its name and folder, and the process
  // list shows it under that name.
  return "#!/bin/bash\nexec -a \"$0\" " + quoted + " \"$@\"\n";
}

void InstallCompanion(const std::string& winPath) {
  const std::string host = corvane::MapPath(winPath);
  corvane::MakeHostDirs(corvane::HostParent(host));
  // Made absolute so the launcher works from whatever folder the console runs in.
  const std::string from = fs::absolute(CompanionBinary()).string();
  std::error_code ec;
  // Errors are ignored, as when nothing is there yet, so the stream below always creates a new
  // file.
  fs::remove(host, ec);
  // A launcher of its own, never a link: a write through one root's
  // stand-in must not reach the build's program or another root.
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << CompanionLauncher(from);
    if (!out.flush()) throw std::runtime_error("cannot install the companion stand-in as " + host);
  }
  // rwxr-xr-x; without the execute bits the console could not start the script.
  fs::permissions(host, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec, ec);
  if (ec) throw std::runtime_error("cannot make " + host + " executable: " + ec.message());
}

void InstallCompanions() {
  for (const std::string& program : CompanionPrograms()) InstallCompanion(program);
}

void SetCompanionControl(const std::string& winPath, const std::string& text) {
  // The control file sits beside the launcher under the same name plus ".control". No folders are
  // made here, so the program's folder must already exist (InstallCompanion makes it), or the
  // write throws.
  const std::string host = corvane::MapPath(winPath + ".control");
  if (text.empty()) {
    std::error_code ec;
    fs::remove(host, ec);
    return;
  }
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + host);
}

namespace {

std::string Decode(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size() || !std::isxdigit(static_cast<unsigned char>(field[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(field[i + 2])))
      throw std::runtime_error("companion log: bad escape in " + field);
    // Two hex digits after '%' become one byte: "a%09b" decodes to "a", a tab, "b". A '%' with
    // fewer than two characters after it, as at the end of "x%4", throws.
    out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

}  // namespace

CompanionStart ParseCompanionLine(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // Splits on raw tabs before decoding, so a tab escaped as %09 stays inside its field.
    fields.push_back(Decode(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // The first field is the name, the second the folder and the rest the arguments; an empty line
  // makes one field and throws.
  if (fields.size() < 2) throw std::runtime_error("companion log: short line: " + line);
  CompanionStart s;
  s.name = fields[0];
  s.folder = fields[1];
  s.args.assign(fields.begin() + 2, fields.end());
  return s;
}

std::vector<CompanionStart> ReadCompanionLog() {
  std::vector<CompanionStart> out;
  // A missing log leaves the stream failed, so the loop reads nothing; one malformed line throws
  // and discards the whole read.
  std::ifstream in(corvane::MapPath(kCompanionLog), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) out.push_back(ParseCompanionLine(line));
  return out;
}

}  // namespace corvane::test
