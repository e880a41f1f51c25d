// Watch of one folder for files written there by other programs.
//
// Delivers, in the order they happened, the names of files that were
// written and closed in the folder or moved into it: one name per close of
// a written file, however many writes it took. Sub-folders are not watched.
// When the host's queue of changes overflowed, Next reports Overflow once:
// names were lost and the caller should rescan the folder.
#pragma once

#include <atomic>
#include <deque>
#include <string>

namespace corvane {

class DirWatch {
 public:
  enum class Result { Name, Timeout, Overflow, Stopped, Error };

  // winPath is a Windows path (mapped onto the machine root) or a host path.
  explicit DirWatch(const std::string& winPath);
  ~DirWatch();
  DirWatch(const DirWatch&) = delete;
  DirWatch& operator=(const DirWatch&) = delete;

  // False when the folder could not be watched (missing, not a folder).
  bool IsOpen() const { return inotify_ >= 0; }

  // Waits up to timeoutMs (negative: without limit) for the next change.
  // Name: *name is the file's name within the folder. Error: the folder is
  // not watched (never opened, or removed since).
  Result Next(std::string* name, int timeoutMs);

  // Makes a blocked Next (and every later one) return Stopped. Any thread.
  void RequestStop();
  // Makes a blocked Next, or the next one, return Timeout early, so its
  // caller reaches a safe point (a pause request). Any thread.
  void Wake();

  // Test hook: the next Next reports Overflow as if the host queue had
  // overflowed at this point.
  void InjectOverflow();

 private:
  bool ReadEvents();

  int inotify_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> injectOverflow_{false};
  bool gone_ = false;
  struct Change {
    Result kind;  // Name or Overflow
    std::string name;
  };
  // Read from the host but not delivered yet, oldest first.
  std::deque<Change> pending_;
};

}  // namespace corvane
