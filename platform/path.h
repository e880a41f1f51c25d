// Mapping of Windows paths onto the host machine root.
//
// "C:\QK\HVUPDCLI.Log" names $CORVANE_ROOT/drive_c/QK/HVUPDCLI.Log. Either
// separator works, repeated separators collapse, and every component
// resolves without regard to case against what exists on disk (an exact
// match first). Components that do not exist keep the caller's spelling, so
// a file or folder created through a mapped path is named as asked. "."
// components vanish and ".." climbs one folder but never above a drive root.
// A path without a drive letter is taken as a host path and resolved the
// same way (tests hand in host temp folders).
#pragma once

#include <string>

namespace corvane {

// The host folder that plays the Windows machine: $CORVANE_ROOT, or
// $HOME/.corvane/machine when unset.
std::string MachineRoot();

// Host path for a Windows path, resolved case-insensitively per component.
std::string MapPath(const char* winPath);
inline std::string MapPath(const std::string& winPath) { return MapPath(winPath.c_str()); }

// The host path as the caller spelled it, nothing looked up: what MapPath
// gives whenever that path exists. Callers that open or list try it first
// and map only on a miss.
std::string SpelledPath(const char* winPath);

// The reverse for paths under the machine root: "/root/drive_c/QK" -> "C:\QK".
// Paths outside the root come back unchanged.
std::string UnmapPath(const std::string& hostPath);

// Whether a write at hostPath stays inside the machine root: the folder it
// lands in lies inside the root with every link on the way followed, and,
// when followsName, the name itself is no link leading out of it. A path
// the caller named outside the root is the caller's own (true). Writes
// through the desktop link that the platform makes for exports may leave
// the root to where it leads. A refusal is logged and sets errno EACCES.
// Folders are checked once and remembered by identity, so a folder put in
// place of a checked one is checked anew.
bool WriteStaysInRoot(const std::string& hostPath, bool followsName = true);

// Small host-path helpers shared by the file, process and shell calls.
std::string HostParent(const std::string& hostPath);  // "/a/b" -> "/a", "b" -> "."
bool HostIsDir(const std::string& hostPath);
// Creates the folder and any missing folders above it; false when one of
// them would land out of the machine root (see WriteStaysInRoot).
bool MakeHostDirs(const std::string& hostPath);

}  // namespace corvane
