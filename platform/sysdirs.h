// The Windows and system folders, and the product's program folder.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// "C:\Windows" and "C:\Windows\system32" of the machine root (Windows paths,
// mapped by the file calls like any other). size is the buffer size in
// characters. Returns the length without the NUL; when the buffer is too
// small (or NULL) it is left alone and the size needed, NUL included, is
// returned, as on Windows.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

namespace corvane {

// The folder the product's own programs lie in: the installation folder as
// the registry holds it ("QKPATH" of the product's configuration key, kept
// by the main window) cut at its last backslash, the backslash and what
// follows it removed: "C:\Program Files\Halvorn\" gives
// "C:\Program Files\Halvorn". A value without a backslash stays whole.
std::string ProgramFolder(const char* installFolder);

// The program folder followed by name ("\\DIVIRERI.exe"), into a buffer of
// size bytes: what does not fit is cut, as the bounded string calls cut it;
// the result is always terminated (size > 0). Returns out.
char* ProgramPath(char* out, size_t size, const char* installFolder, const char* name);

}  // namespace corvane
