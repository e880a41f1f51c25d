#include "platform/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/path.h"

namespace {

class EventObject : public corvane::KernelObject {
 public:
  EventObject(bool manual, bool set) : manual_(manual), set_(set) {}
  DWORD Wait(DWORD ms) override {
    std::unique_lock<std::mutex> lk(m_);
    auto isSet = [&] { return set_; };
    if (ms == INFINITE) {
      cv_.wait(lk, isSet);
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), isSet)) {
      return WAIT_TIMEOUT;
    }
    if (!manual_) set_ = false;  // an auto-reset event releases one waiter
    return WAIT_OBJECT_0;
  }
  void Set() {
    std::lock_guard<std::mutex> lk(m_);
    set_ = true;
    if (manual_)
      cv_.notify_all();
    else
      cv_.notify_one();
  }
  void Reset() {
    std::lock_guard<std::mutex> lk(m_);
    set_ = false;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;
};

// Ownership is recursive and per thread, within this process. A named mutex
// additionally holds a shared lock on its name's file for as long as it is
// open; the kernel drops the lock when the process ends however it ends.
class MutexObject : public corvane::KernelObject {
 public:
  explicit MutexObject(int fd) : fd_(fd) {}
  ~MutexObject() override {
    if (fd_ >= 0) close(fd_);  // drops the flock
  }
  DWORD Wait(DWORD ms) override {
    std::unique_lock<std::mutex> lk(m_);
    auto me = std::this_thread::get_id();
    auto free = [&] { return count_ == 0 || owner_ == me; };
    if (ms == INFINITE) {
      cv_.wait(lk, free);
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), free)) {
      return WAIT_TIMEOUT;
    }
    owner_ = me;
    ++count_;
    return WAIT_OBJECT_0;
  }
  bool Release() {
    std::lock_guard<std::mutex> lk(m_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) cv_.notify_one();
    return true;
  }

 private:
  int fd_;
  std::mutex m_;
  std::condition_variable cv_;
  std::thread::id owner_;
  int count_ = 0;
};

BOOL ApplyToEvent(HANDLE h, void (EventObject::*op)()) {
  auto* e = dynamic_cast<EventObject*>(corvane::ToObject(h));
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  (e->*op)();
  return TRUE;
}

DWORD ErrnoToWin(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

bool MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

namespace corvane {
std::string MutexFileName(const char* name) {
  std::string s(name ? name : "");
  for (char& c : s)
    if (c == '\\' || c == '/' || c == '\0') c = '_';
  // "." and ".." are folders, not names we may take.
  if (!s.empty() && s[0] == '.') s[0] = '_';
  return s;
}
}  // namespace corvane

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  SetLastError(0);
  return static_cast<corvane::KernelObject*>(new EventObject(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) { return ApplyToEvent(event, &EventObject::Set); }
BOOL ResetEvent(HANDLE event) { return ApplyToEvent(event, &EventObject::Reset); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  int fd = -1;
  DWORD lastError = 0;
  if (name && *name) {
    std::string dir = corvane::MachineRoot() + "/.mutex";
    if (!MakeDirs(dir)) {
      SetLastError(ErrnoToWin(errno));
      return nullptr;
    }
    std::string file = dir + "/" + corvane::MutexFileName(name);
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      SetLastError(ErrnoToWin(errno));
      return nullptr;
    }
    // Linux converts a flock by dropping it first, so two creators could
    // both see the name free in that gap; one guard file for all names keeps
    // creations apart (sanitised names never start with a dot).
    std::string guardFile = dir + "/.guard";
    int guard = open(guardFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (guard >= 0) {
      while (flock(guard, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
    // An exclusive lock taken means no one else holds the name. Keep only a
    // shared lock afterwards so later openers can tell the name is in use.
    int err = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      flock(fd, LOCK_SH);
    } else if (errno == EWOULDBLOCK) {
      lastError = ERROR_ALREADY_EXISTS;
      // Other holders keep shared locks only: this does not block.
      while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
      }
    } else {
      err = errno;
    }
    if (guard >= 0) close(guard);
    if (err) {
      close(fd);
      SetLastError(ErrnoToWin(err));
      return nullptr;
    }
  }
  auto* m = new MutexObject(fd);
  // As on Windows, a mutex that already existed is not taken on creation.
  if (initialOwner && lastError == 0) m->Wait(0);
  SetLastError(lastError);
  return static_cast<corvane::KernelObject*>(m);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* m = dynamic_cast<MutexObject*>(corvane::ToObject(mutex));
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!m->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
