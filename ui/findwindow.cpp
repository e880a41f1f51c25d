#include "ui/findwindow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTimer>
#include <QThread>
#include <QUuid>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

#include "platform/path.h"
#include "platform/process.h"
#include "ui/app.h"
#include "ui/qtbridge.h"

using namespace corvane::ui;

// A registration is the file "<root>/.windows/<hash of title>-<server>"
// holding the title, the full path of the owner's local socket and the
// owner's process id, one per line. The owner answers on a thread of its
// own, so it answers while its GUI thread is busy (a long set-up):
//   "probe\n<title>\n"          -> "ok" (shown), "starting" (not shown yet), "gone"
//   "raise <nCmdShow>\n<title>\n" -> "ok" once the GUI thread has raised it, or "gone"

namespace {
struct RemoteWindow {
  std::string server;
  std::string title;
};

struct Registration {
  std::string file;
  std::string title;
  bool shown = false;  // has been visible: its set-up is over
};

std::mutex g_mutex;
// Proxies are handed out as handles and never closed, as on Windows; the
// table owns them (one per remote window), so none outlives the process.
std::map<const RemoteWindow*, std::unique_ptr<RemoteWindow>> g_remotes;
std::map<const CWnd*, Registration> g_registered;

QString Folder() { return QString::fromStdString(corvane::MachineRoot()) + "/.windows"; }

QString TitleKey(const std::string& title) {
  return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Sha1).toHex().left(16));
}

// Local windows registered under title: 0 none, 1 all still starting, 2 one shown.
int TitleState(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_mutex);
  int state = 0;
  for (const auto& [w, r] : g_registered)
    if (r.title == title) state = std::max(state, r.shown ? 2 : 1);
  return state;
}

CWnd* LocalWindowTitled(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const auto& [w, r] : g_registered) {
    if (r.title != title) continue;
    if (CWnd* live = CWnd::FromHandle(const_cast<CWnd*>(w))) return live;
  }
  return nullptr;
}

// The local server runs on its own thread with its own event loop: a modal
// loop, a long set-up or a blocked GUI thread never keeps it from answering.
class ServerThread : public QThread {
 public:
  explicit ServerThread(QString path) : path_(std::move(path)) {}
  QString fullName;  // set before ready_ is released

  bool Start() {
    start();
    ready_.acquire();
    return !fullName.isEmpty();
  }

 protected:
  void run() override {
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path_);
    if (server.listen(path_)) fullName = server.fullServerName();
    // Decided before the release: a thread that failed is deleted at once.
    const bool listening = !fullName.isEmpty();
    ready_.release();
    if (!listening) return;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
      while (QLocalSocket* s = server.nextPendingConnection()) Serve(s);
    });
    exec();
    server.close();
  }

 private:
  static void Reply(QLocalSocket* s, const QByteArray& answer) {
    s->write(answer + "\n");
    s->flush();
    s->disconnectFromServer();
  }

  static void Serve(QLocalSocket* s) {
    QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
      // Both lines must be there: a request may arrive in pieces.
      if (s->property("answered").toBool() || s->peek(s->bytesAvailable()).count('\n') < 2) return;
      s->setProperty("answered", true);
      QByteArray first = s->readLine().trimmed();
      QByteArray title = s->readLine();
      if (title.endsWith('\n')) title.chop(1);
      const std::string t = title.toStdString();
      const int state = TitleState(t);
      if (!first.startsWith("raise")) {
        Reply(s, state == 2 ? "ok" : state == 1 ? "starting" : "gone");
        return;
      }
      if (state == 0) {
        Reply(s, "gone");
        return;
      }
      // Windows belong to the GUI thread: raise there, answer from here.
      // The answer comes back through a locked slot this thread looks at
      // (a timer owned by the socket, so it goes with it), not through a
      // call queued on Qt's event queue, which ThreadSanitizer cannot see.
      const int cmd = first.mid(6).toInt();
      auto raised = std::make_shared<RaiseAnswer>();
      PostToGuiThread([t, cmd, raised] {
        QByteArray answer = "gone";
        if (CWnd* w = LocalWindowTitled(t)) {
          if (cmd >= 0) w->ShowWindow(cmd);
          w->SetForegroundWindow();
          answer = "ok";
        }
        std::lock_guard<std::mutex> lock(raised->mu);
        raised->answer = answer;
      });
      auto* poll = new QTimer(s);
      poll->setInterval(5);
      QObject::connect(poll, &QTimer::timeout, s, [s, poll, raised] {
        QByteArray answer;
        {
          std::lock_guard<std::mutex> lock(raised->mu);
          answer = raised->answer;
        }
        if (answer.isEmpty()) return;
        poll->stop();
        Reply(s, answer);
      });
      poll->start();
    });
  }

  struct RaiseAnswer {
    std::mutex mu;
    QByteArray answer;  // empty until the GUI thread has tried
  };

  QString path_;
  // A std semaphore, not Qt's: the hand-off of fullName stays visible to
  // ThreadSanitizer.
  std::binary_semaphore ready_{0};
};

ServerThread* g_serverThread = nullptr;

void StopServer() {
  if (!g_serverThread) return;
  g_serverThread->quit();
  g_serverThread->wait(2000);
}

// Full path of this process's socket, started on first use. It lives in the
// machine root when the path fits a socket address, so both processes agree
// on it whatever their temporary folders are.
QString ServerName() {
  if (g_serverThread) return g_serverThread->fullName;
  const QString id = QString::number(QCoreApplication::applicationPid()) + "-" +
                     QUuid::createUuid().toString(QUuid::Id128).left(12);
  QString path = Folder() + "/sockets/" + id;
  if (path.toUtf8().size() < 100 && QDir().mkpath(Folder() + "/sockets")) {
    // ok
  } else {
    path = "corvane-" + id;
  }
  g_serverThread = new ServerThread(path);
  if (!g_serverThread->Start()) {
    g_serverThread->wait();
    delete g_serverThread;
    g_serverThread = nullptr;
    return QString();
  }
  std::atexit(StopServer);
  return g_serverThread->fullName;
}

enum class Answer { Reply, Refused, Silent };

Answer Ask(const std::string& server, const QByteArray& request, int timeoutMs, QByteArray* reply) {
  QLocalSocket s;
  s.connectToServer(QString::fromStdString(server));
  if (!s.waitForConnected(timeoutMs)) return Answer::Refused;
  s.write(request);
  // A local socket may write everything at once: then there is nothing
  // left to wait for.
  if (s.bytesToWrite() > 0) s.waitForBytesWritten(timeoutMs);
  while (!s.canReadLine()) {
    if (!s.waitForReadyRead(timeoutMs)) return Answer::Silent;
  }
  if (reply) *reply = s.readLine().trimmed();
  return Answer::Reply;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return true;  // unknown: never taken for dead
  if (pid > static_cast<long>(UINT32_MAX)) return false;  // no process has such an id
  return corvane::IsProcessAlive(static_cast<DWORD>(pid)) != FALSE;
}

// The owner's pid: the third line, else the number the server name starts with.
long OwnerPid(const QByteArray& line, const QByteArray& server) {
  bool ok = false;
  long pid = line.trimmed().toLong(&ok);
  if (ok) return pid;
  QByteArray base = server.mid(server.lastIndexOf('/') + 1);
  if (base.startsWith("corvane-")) base = base.mid(8);
  pid = base.left(base.indexOf('-')).toLong(&ok);
  return ok ? pid : 0;
}

// How long a second start waits for a window whose set-up is still running.
constexpr int kStartingWaitMs = 60000;
}  // namespace

namespace corvane::ui {

void RegisterWindowTitle(CWnd* wnd, const char* title) {
  if (!wnd || !QCoreApplication::instance()) return;
  UnregisterWindowTitle(wnd);
  if (!title || !*title) return;
  QDir().mkpath(Folder());
  const QString server = ServerName();
  if (server.isEmpty()) return;
  QString file = Folder() + "/" + TitleKey(title) + "-" + server.section('/', -1);
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(QByteArray(title) + "\n" + server.toUtf8() + "\n" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
  // Known before the file appears, so a probe never finds it unanswered.
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    WindowPeer* p = wnd->Peer();
    g_registered[wnd] = Registration{file.toStdString(), title, p && p->widget->isVisible()};
  }
  if (!f.commit()) UnregisterWindowTitle(wnd);
}

void UnregisterWindowTitle(CWnd* wnd) {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_registered.find(wnd);
    if (it == g_registered.end()) return;
    file = it->second.file;
    g_registered.erase(it);
  }
  QFile::remove(QString::fromStdString(file));
}

void TitleChanged(CWnd* wnd) {
  WindowPeer* p = wnd ? wnd->Peer() : nullptr;
  if (!p || p->dying || !p->widget->isWindow()) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_registered.find(wnd);
    if (it != g_registered.end() && it->second.title == p->text) {
      if (p->widget->isVisible()) it->second.shown = true;
      return;
    }
  }
  if (p->text.empty()) UnregisterWindowTitle(wnd);
  else RegisterWindowTitle(wnd, p->text.c_str());
}

bool IsRemoteWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_remotes.count(static_cast<const RemoteWindow*>(hwnd)) != 0;
}

bool RaiseRemoteWindow(HWND hwnd, int nCmdShow, int timeoutMs) {
  RemoteWindow r;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_remotes.find(static_cast<const RemoteWindow*>(hwnd));
    if (it == g_remotes.end()) return false;
    r = *it->second;
  }
  QByteArray reply;
  QByteArray req = "raise " + QByteArray::number(nCmdShow) + "\n" + QByteArray::fromStdString(r.title) + "\n";
  return Ask(r.server, req, timeoutMs, &reply) == Answer::Reply && reply == "ok";
}

}  // namespace corvane::ui

HWND FindWindowA(LPCSTR, LPCSTR title) {
  if (!title) return nullptr;
  EnsureApplication();
  std::string t = title;
  if (CWnd* w = LocalWindowTitled(t)) return w->m_hWnd;
  QDir dir(Folder());
  const QString prefix = TitleKey(t) + "-";
  const qint64 ownPid = QCoreApplication::applicationPid();
  for (const QString& name : dir.entryList(QStringList(prefix + "*"), QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    QByteArray ftitle = f.readLine();
    QByteArray server = f.readLine().trimmed();
    const long pid = OwnerPid(f.readLine(), server);
    f.close();
    if (ftitle.endsWith('\n')) ftitle.chop(1);
    if (ftitle.toStdString() != t || server.isEmpty() || pid == ownPid) continue;
    // A live console still in its set-up answers "starting": wait for it
    // rather than start a second one. Only a process that is gone loses
    // its registration.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartingWaitMs);
    bool found = false;
    for (;;) {
      QByteArray reply;
      const Answer a = Ask(server.toStdString(), "probe\n" + ftitle + "\n", 1000, &reply);
      if (!ProcessAlive(pid)) {
        QFile::remove(dir.filePath(name));
        break;
      }
      if (a == Answer::Refused || (a == Answer::Reply && reply == "gone")) break;  // not serving that window
      if (a == Answer::Silent || reply == "ok" || std::chrono::steady_clock::now() >= until) {
        found = true;  // alive: its window exists even when it is slow to answer
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!found) continue;
    // One handle per remote window, as on Windows: finding it again hands
    // out the same proxy instead of a new one each time.
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [handle, known] : g_remotes)
      if (known->server == server.toStdString() && known->title == t) return known.get();
    auto r = std::make_unique<RemoteWindow>(RemoteWindow{server.toStdString(), t});
    RemoteWindow* h = r.get();
    g_remotes.emplace(h, std::move(r));
    return h;
  }
  return nullptr;
}
