// The stand-in for the product's companion programs (tools/companion.cpp):
// installed under every name the console starts, it logs each start to
// "C:\QK\companions.log" and can be told to wait, to end with a code or to
// write a result file (see the program's header for the control keys).
//
//   InstallCompanion("C:\\Program Files\\Halvorn\\DIVIRERI.exe");
//   SetCompanionControl("C:\\Program Files\\Halvorn\\DIVIRERI.exe", "sleep=300\nexit=2\n");
//   ... the console starts it ...
//   std::vector<CompanionStart> starts = ReadCompanionLog();
#pragma once

#include <string>
#include <vector>

namespace corvane::test {

inline constexpr const char* kCompanionLog = "C:\\QK\\companions.log";

// Windows paths of every companion program the console starts, in the
// machine the fixtures lay out: the tools in the program folder (the
// installation folder cut at its last backslash), the remote viewer in the
// installation folder itself, ping and Notepad in the system folder.
const std::vector<std::string>& CompanionPrograms();

// Host path of the built stand-in: $CORVANE_COMPANION_BIN, else
// corvane-companion beside the running program, else in the build's tools
// folder. Throws when there is none.
std::string CompanionBinary();

// The text of a launcher script that runs binary as the stand-in named by
// the script's own path.
std::string CompanionLauncher(const std::string& binary);
// Puts a launcher of the built stand-in at winPath in the current machine
// root (CORVANE_ROOT), creating folders, replacing what is there. Throws on
// failure.
void InstallCompanion(const std::string& winPath);
// Every program of CompanionPrograms().
void InstallCompanions();
// Writes (or with empty text removes) the control file beside the
// stand-in installed at winPath: lines "key=value".
void SetCompanionControl(const std::string& winPath, const std::string& text);

struct CompanionStart {
  std::string name;    // file name, as it lies on disk ("DIVIRERI.exe")
  std::string folder;  // Windows path of its folder
  std::vector<std::string> args;
  bool operator==(const CompanionStart&) const = default;
};

// One line of the log, decoded. Throws on a line with fewer than two fields
// or a bad escape.
CompanionStart ParseCompanionLine(const std::string& line);
// Every start logged in the current machine root, oldest first; empty when
// there is no log.
std::vector<CompanionStart> ReadCompanionLog();

}  // namespace corvane::test
