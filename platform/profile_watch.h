// Change notification for the folders that hold cached INI files, so that an
// unchanged file costs no stat per call.
//
// A folder is watched together with every folder above it: a rename of any
// of them moves the file away without a word to the folder itself. Every
// event bumps a sequence number; a folder remembers the last one that
// touched it. A cache entry validated (stat or read) after sequence S stays
// good while its folder is live and was not touched after S.
//
// Not thread-safe: the profile cache calls it under its own lock. Events
// are read synchronously by the calling thread, so a change whose system
// call has returned is seen by the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace corvane::profile_detail {

struct WatchedFolder {
  std::string path;
  int wd = -1;
  uint32_t mask = 0;
  bool live = false;
  bool trustworthy = true;  // local file system: events cover every writer
  uint64_t lastEvent = 0;
  WatchedFolder* parent = nullptr;
  std::unordered_map<std::string, WatchedFolder*> children;  // by exact name
};

class FolderWatcher {
 public:
  FolderWatcher() = default;
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Applies pending events. False when events were lost (queue overflow):
  // the caller must then distrust everything and call Reset.
  bool Drain();

  // Watches an absolute host folder and its ancestors. nullptr when it
  // cannot be watched (no inotify, watch limit, remote file system...): the
  // caller then checks the file on every call.
  WatchedFolder* Watch(const std::string& dir);

  uint64_t Seq() const { return seq_; }

  static bool Quiet(const WatchedFolder* f, uint64_t since) {
    return f && f->live && f->trustworthy && f->lastEvent <= since;
  }

  // Drops every watch; folders handed out before are invalid afterwards.
  void Reset();

  // Tests: at most n watches (0 forces the checked-every-call path).
  static void SetLimit(size_t n);

 private:
  WatchedFolder* Get(const std::string& path, WatchedFolder* parent, const std::string& name);
  bool Arm(WatchedFolder* f, uint32_t want);
  void Kill(WatchedFolder* f);
  void Apply(int wd, uint32_t mask, const char* name);

  int fd_ = -1;
  bool failed_ = false;  // inotify unavailable
  uint64_t seq_ = 1;
  std::unordered_map<std::string, std::unique_ptr<WatchedFolder>> folders_;
  std::unordered_map<int, WatchedFolder*> byWd_;
};

}  // namespace corvane::profile_detail
