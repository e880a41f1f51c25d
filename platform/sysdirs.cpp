/*
 * Copies fixed Windows folder paths into caller buffers using the Windows sizing rule, and builds
 * paths under the product's program folder, which is the installation folder cut at its last
 * backslash.
 */
#include "platform/sysdirs.h"

#include <cstring>

namespace {

UINT CopyOut(const char* path, LPSTR buffer, UINT size) {
  const UINT len = static_cast<UINT>(std::strlen(path));
  // A size equal to the length leaves no room for the NUL, so it counts as too small: "C:\Windows"
  // (10 characters) needs a size of 11.
  if (!buffer || size <= len) return len + 1;
  std::memcpy(buffer, path, len + 1);
  return len;
}

}  // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyOut("C:\\Windows", buffer, size); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return CopyOut("C:\\Windows\\system32", buffer, size); }

namespace corvane {

std::string ProgramFolder(const char* installFolder) {
  std::string folder = installFolder ? installFolder : "";
  const size_t cut = folder.rfind('\\');
  if (cut != std::string::npos) folder.resize(cut);
  return folder;
}

char* ProgramPath(char* out, size_t size, const char* installFolder, const char* name) {
  if (!out || size == 0) return out;
  const std::string path = ProgramFolder(installFolder) + (name ? name : "");
  const size_t n = path.size() < size ? path.size() : size - 1;
  std::memcpy(out, path.data(), n);
  out[n] = 0;
  return out;
}

}  // namespace corvane
