/*
 * Maps Windows library loading onto dlopen and dlsym. Each loaded library has one Module, kept in
 * a map keyed by its dlopen handle and guarded by g_mutex. The HMODULE handed out is the Module
 * pointer itself. Repeat loads share that Module and raise its use count, and the library is
 * closed only when FreeLibrary brings the count to zero.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/path.h"

namespace {

struct Module {
  void* dl = nullptr;
  std::string winPath;
  int uses = 0;
};

// One Module per loaded library, keyed by the dlopen handle.
std::mutex g_mutex;
std::map<void*, Module*>& Modules() {
  // Allocated once and never freed, so lookups still work while static objects are being
  // destroyed.
  static auto* modules = new std::map<void*, Module*>;
  return *modules;
}

// Searches the map's values, so a stale or foreign handle yields nullptr and is never
// dereferenced. Callers hold g_mutex.
Module* Find(HMODULE h) {
  for (auto& [dl, m] : Modules())
    if (m == h) return m;
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string host = corvane::MapPath(fileName);
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // dlopen takes a name without a slash as a library search; a mapped
  // relative path must stay a path.
  if (host.find('/') == std::string::npos) host = "./" + host;
  void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // dlopen returns the same handle for a library that is already open, so an existing entry means
  // a repeat load. For example, two loads leave uses at 2 with one dlopen reference.
  Module*& m = Modules()[dl];
  if (!m) {
    m = new Module;
    m->dl = dl;
    m->winPath = corvane::UnmapPath(host);
  } else {
    dlclose(dl);  // keep one dlopen reference per Module; uses counts the rest
  }
  ++m->uses;
  SetLastError(ERROR_SUCCESS);
  return m;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  void* dl = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Module* m = Find(module);
    if (m) dl = m->dl;
  }
  if (!dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Values below 0x10000 are ordinals held in the low word, not string pointers, so they must not
  // reach dlsym.
  if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* sym = dlsym(dl, procName);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Module* m = Find(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--m->uses == 0) {
    Modules().erase(m->dl);
    dlclose(m->dl);
    delete m;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Module* m = Find(module);
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = m->winPath;
  } else {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
    }
    path = corvane::UnmapPath(std::string(buf, static_cast<size_t>(n)));
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // For example, an 8-character path with size 8 copies 7 characters and a NUL and returns 8. With
  // size 9 the whole path fits and 8 is returned.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
