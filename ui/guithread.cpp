#include "ui/guithread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

// Qt is not built for ThreadSanitizer, so the hand-off through its event
// queue is invisible to it: each task marks it itself (the sender's writes
// before the post happen before the GUI thread runs the task).
#if defined(__SANITIZE_THREAD__)
#define CORVANE_TSAN_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TSAN_HANDOFF 1
#endif
#endif
#ifdef CORVANE_TSAN_HANDOFF
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace corvane::ui {

namespace {

void HandOff(void* p) {
#ifdef CORVANE_TSAN_HANDOFF
  __tsan_release(p);
#else
  (void)p;
#endif
}

void TakeOver(void* p) {
#ifdef CORVANE_TSAN_HANDOFF
  __tsan_acquire(p);
#else
  (void)p;
#endif
}

// One task for the GUI thread; whoever deletes it (Qt, once it ran or when
// its queue goes) calls `ended`, so a waiting sender is never left behind.
class TaskEvent : public QEvent {
 public:
  static Type Kind() {
    static const Type kind = static_cast<Type>(QEvent::registerEventType());
    return kind;
  }
  TaskEvent(std::function<void()> run, std::function<void()> ended)
      : QEvent(Kind()), run_(std::move(run)), ended_(std::move(ended)) {}
  ~TaskEvent() override {
    TakeOver(this);
    if (ended_) ended_();
  }
  void Run() {
    TakeOver(this);
    if (run_) run_();
  }

 private:
  std::function<void()> run_, ended_;
};

class TaskRunner : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != TaskEvent::Kind()) return QObject::event(e);
    static_cast<TaskEvent*>(e)->Run();
    return true;
  }
};

// The receiver lives in the GUI thread for the life of the process.
TaskRunner* Runner(QCoreApplication* app) {
  static std::mutex mu;
  static TaskRunner* runner = nullptr;
  std::lock_guard<std::mutex> lock(mu);
  if (!runner) {
    runner = new TaskRunner;
    runner->moveToThread(app->thread());
  }
  return runner;
}

// The one place a task is made. Qt's dispatch (and the application's event
// filters) look at the event before its receiver takes it over: tests/tsan.supp
// names this function for that first look and nothing else.
__attribute__((noinline)) TaskEvent* NewTaskEvent(std::function<void()> run, std::function<void()> ended) {
  return new TaskEvent(std::move(run), std::move(ended));
}

void Post(QCoreApplication* app, std::function<void()> run, std::function<void()> ended = nullptr) {
  TaskEvent* e = NewTaskEvent(std::move(run), std::move(ended));
  HandOff(e);
  QCoreApplication::postEvent(Runner(app), e);
}

}  // namespace

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void RunOnGuiThread(const std::function<void()>& fn) {
  if (IsGuiThread()) {
    fn();
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  Post(QCoreApplication::instance(), [&fn] { fn(); }, [&] {
    std::lock_guard<std::mutex> lock(mu);
    done = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(mu);
  cv.wait(lock, [&] { return done; });
}

void PostToGuiThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  Post(app, std::move(fn));
}

void ProcessPendingEvents(int maxMs) {
  if (!QCoreApplication::instance() || !IsGuiThread()) return;
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (t.elapsed() < maxMs);
}

}  // namespace corvane::ui
