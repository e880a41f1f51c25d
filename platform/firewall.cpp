/*
 * Keeps the authorised-application record as a tab-separated text file in the machine root, and
 * counts COM initialisation per thread. Each firewall call first reads the whole store through
 * ReadStore. AddApp takes StoreLock, edits the entries in memory and passes them to WriteStore,
 * which writes a temporary file and renames it over the store. Entries match on profile name and
 * on PathKey of their path, so paths that differ only in case or separator runs find the same
 * line.
 */
#include "platform/firewall.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/path.h"

namespace {

// Number of unmatched CoInitializeEx calls on this thread; t_comFlags keeps the flags of the call
// that raised it from zero.
thread_local int t_comCount = 0;
thread_local DWORD t_comFlags = 0;

struct Entry {
  std::string profile, enabled, path, name;
};

const char* ProfileName(corvane::firewall::ProfileType t) {
  return t == corvane::firewall::kStandardProfile ? "standard" : "current";
}

std::string PathKey(const std::string& path) {
  std::string out;
  for (char c : path) {
    const bool sep = c == '\\' || c == '/';
    if (sep && !out.empty() && out.back() == '\\') continue;
    out += sep ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Reads the store: true with the entries (none when there is no store);
// false when it is there and cannot be read.
bool ReadStore(std::vector<Entry>* entries) {
  const std::string path = corvane::firewall::StorePath();
  struct stat st;
  // A missing store counts as an empty, readable one; any other stat failure makes it unreadable.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Entry e;
    std::istringstream fields(line);
    std::getline(fields, e.profile, '\t');
    std::getline(fields, e.enabled, '\t');
    std::getline(fields, e.path, '\t');
    // The name takes the rest of the line, tabs included; fields missing from a short line stay
    // empty.
    std::getline(fields, e.name);
    entries->push_back(e);
  }
  return !in.bad();
}

bool WriteStore(const std::vector<Entry>& entries) {
  const std::string path = corvane::firewall::StorePath();
  // A read-only store stays as it is, as on Windows, even for a user whose
  // rights would let the rename replace it.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) return false;
  const std::string temp = path + ".tmp";
  std::string text;
  for (const Entry& e : entries) text += e.profile + "\t" + e.enabled + "\t" + e.path + "\t" + e.name + "\n";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The data is synced before the rename so the renamed file holds it; close runs even after a
  // failed write, so the descriptor is always released.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the old store stays in place.
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// The registry's cross-process lock, so two consoles never lose each
// other's additions.
class StoreLock {
 public:
  StoreLock() {
    // Every StoreLock opens the same file, so this exclusive flock waits until the holder's
    // descriptor is closed in its destructor.
    fd_ = ::open((corvane::MachineRoot() + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

}  // namespace

HRESULT CoInitializeEx(void*, DWORD coInit) {
  // Example: a first call with 2 gives S_OK and count 1; a second with 2 gives S_FALSE and count
  // 2; a call with 6 then gives RPC_E_CHANGED_MODE and leaves count 2.
  if (t_comCount > 0 && coInit != t_comFlags) return RPC_E_CHANGED_MODE;
  if (t_comCount++ == 0) {
    t_comFlags = coInit;
    return S_OK;
  }
  return S_FALSE;
}

void CoUninitialize() {
  // Extra calls at zero do nothing; once the count is back to zero, the next CoInitializeEx
  // records new flags.
  if (t_comCount > 0) --t_comCount;
}

namespace corvane::firewall {

std::string StorePath() { return corvane::MachineRoot() + "/firewall.txt"; }

HRESULT GetProfile(ProfileType type, Profile* out) {
  std::vector<Entry> entries;
  // The entries are read only to learn whether the store is readable.
  if (!ReadStore(&entries)) return E_ACCESSDENIED_HR;
  out->type = type;
  return S_OK;
}

HRESULT IsAppEnabled(const Profile& profile, const char* imagePath, bool* enabled) {
  *enabled = false;
  std::vector<Entry> entries;
  if (!ReadStore(&entries)) return E_ACCESSDENIED_HR;
  const std::string key = PathKey(imagePath ? imagePath : "");
  for (const Entry& e : entries)
    if (e.profile == ProfileName(profile.type) && PathKey(e.path) == key) *enabled = e.enabled == "1";
  return S_OK;
}

HRESULT AddApp(const Profile& profile, const char* imagePath, const char* name) {
  if (!name || !*name || !imagePath) return E_OUTOFMEMORY_HR;
  // The lock spans both the read and the write, so another process cannot change the store in
  // between.
  StoreLock lock;
  std::vector<Entry> entries;
  if (!ReadStore(&entries)) return E_ACCESSDENIED_HR;
  const std::string key = PathKey(imagePath);
  Entry fresh{ProfileName(profile.type), "1", imagePath, name};
  bool replaced = false;
  for (Entry& e : entries)
    if (e.profile == fresh.profile && PathKey(e.path) == key) {
      // Only the first matching line takes the new entry; later matches are kept as they are.
      if (!replaced) e = fresh;
      replaced = true;
    }
  if (!replaced) entries.push_back(fresh);
  return WriteStore(entries) ? S_OK : E_ACCESSDENIED_HR;
}

}  // namespace corvane::firewall
