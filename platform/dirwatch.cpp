/*
 * Turns inotify events for one folder into a queue of file names that Next hands out one per call.
 * The constructor opens an inotify instance and an eventfd. RequestStop and Wake write to the
 * eventfd from any thread, so a poll blocked in Next returns early. Next delivers from pending_
 * first and polls only when it is empty; ReadEvents refills it from the inotify descriptor. An
 * injected overflow empties the queue and reports Overflow, and after IN_IGNORED the gone_ flag
 * makes Next return Error once the queue is drained.
 */
#include "platform/dirwatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/path.h"

namespace corvane {

DirWatch::DirWatch(const std::string& winPath) {
  std::string dir = MapPath(winPath);
  // Both descriptors are nonblocking: Next waits on them with poll, and ReadEvents reads until
  // EAGAIN, so no read blocks.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Either failure leaves inotify_ at -1, which IsOpen and Next read as not watching; a wakeFd_
  // that did open is closed by the destructor.
  if (inotify_ < 0 || wakeFd_ < 0) {
    if (inotify_ >= 0) close(inotify_);
    inotify_ = -1;
    return;
  }
  // IN_ONLYDIR: a plain file of that name is not a folder to watch.
  if (inotify_add_watch(inotify_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
    // A failed watch, such as a missing path or a plain file, also leaves inotify_ at -1.
    close(inotify_);
    inotify_ = -1;
  }
}

DirWatch::~DirWatch() {
  if (inotify_ >= 0) close(inotify_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

void DirWatch::RequestStop() {
  // stop_ is set before the write, so a Next woken by the eventfd sees it at its check right after
  // poll.
  stop_ = true;
  if (wakeFd_ >= 0) {
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
}

void DirWatch::Wake() {
  if (wakeFd_ >= 0) {
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
}

void DirWatch::InjectOverflow() { injectOverflow_ = true; }

// Moves whatever the host has queued into pending_. False when the watch is
// gone or reading failed.
bool DirWatch::ReadEvents() {
  alignas(inotify_event) char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(inotify_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN means the host queue is drained, which is success; any other errno is a failure.
      return errno == EAGAIN;
    }
    if (n == 0) return true;
    for (char* p = buf; p < buf + n;) {
      auto* ev = reinterpret_cast<inotify_event*>(p);
      // p is advanced before the event is filtered, so a skipped event still moves on to the next
      // record.
      p += sizeof(inotify_event) + ev->len;
      if (ev->mask & IN_Q_OVERFLOW) {
        pending_.push_back({Result::Overflow, {}});
      } else if (ev->mask & IN_IGNORED) {
        gone_ = true;  // folder removed or unmounted
      } else if (ev->len > 0 && !(ev->mask & IN_ISDIR) &&
                 (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) {
        pending_.push_back({Result::Name, std::string(ev->name)});
      }
    }
  }
}

DirWatch::Result DirWatch::Next(std::string* name, int timeoutMs) {
  // stop_ is checked before inotify_, so a stopped watch reports Stopped even when it never
  // opened.
  if (stop_) return Result::Stopped;
  if (inotify_ < 0) return Result::Error;
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so looping after an interrupted poll or a batch of events does not
  // extend the wait. A negative timeout still sets a deadline, but wait stays -1 below.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    if (stop_) return Result::Stopped;
    if (injectOverflow_.exchange(false)) {
      // Drop what was queued, as the host does when its queue overflows.
      ReadEvents();
      pending_.clear();
      return Result::Overflow;
    }
    if (!pending_.empty()) {
      Change c = std::move(pending_.front());
      pending_.pop_front();
      if (c.kind == Result::Name && name) *name = std::move(c.name);
      return c.kind;
    }
    if (gone_) return Result::Error;

    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // For example, 150 ms left gives a wait of 150; a passed deadline gives 0, so poll only
      // checks what is ready.
      wait = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
    }
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int r = poll(fds, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Result::Error;
    }
    if (stop_) return Result::Stopped;
    // Reading the eventfd resets its counter, so the next poll blocks again; the wakeup itself is
    // reported as Timeout.
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      (void)!read(wakeFd_, &count, sizeof count);
      return Result::Timeout;
    }
    if (fds[0].revents & POLLIN) {
      if (!ReadEvents()) return Result::Error;
      continue;
    }
    // r == 0 means the poll timed out with nothing ready.
    if (r == 0) return Result::Timeout;
  }
}

}  // namespace corvane
