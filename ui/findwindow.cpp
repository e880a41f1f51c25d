#include "ui/findwindow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QUuid>
#include <map>
#include <mutex>
#include <set>

#include "platform/path.h"
#include "ui/app.h"
#include "ui/qtbridge.h"

using namespace corvane::ui;

// A registration is the file "<root>/.windows/<hash of title>-<server>"
// holding the title on its first line and the local server name on the
// second. The owning process answers "raise <nCmdShow>\n<title>\n" with "ok\n".

namespace {
struct RemoteWindow {
  std::string server;
  std::string title;
};

std::mutex g_mutex;
std::set<RemoteWindow*> g_remotes;
std::map<const CWnd*, std::string> g_registered;  // window -> registration file
QLocalServer* g_server = nullptr;

QString Folder() { return QString::fromStdString(corvane::MachineRoot()) + "/.windows"; }

QString TitleKey(const std::string& title) {
  return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Sha1).toHex().left(16));
}

CWnd* LocalWindowTitled(const std::string& title);

void Serve(QLocalSocket* s) {
  QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
    if (!s->canReadLine()) return;
    QByteArray first = s->readLine().trimmed();
    QByteArray title = s->readLine();
    if (title.endsWith('\n')) title.chop(1);
    if (first.startsWith("raise")) {
      int cmd = first.mid(6).toInt();
      if (CWnd* w = LocalWindowTitled(title.toStdString())) {
        if (cmd >= 0) w->ShowWindow(cmd);
        w->SetForegroundWindow();
        s->write("ok\n");
      } else {
        s->write("gone\n");
      }
    } else {
      s->write("ok\n");  // a liveness probe
    }
    s->flush();
    s->disconnectFromServer();
  });
  QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
}

QString ServerName() {
  if (!g_server) {
    g_server = new QLocalServer(QCoreApplication::instance());
    QString name = "corvane-" + QString::number(QCoreApplication::applicationPid()) + "-" +
                   QUuid::createUuid().toString(QUuid::Id128).left(12);
    g_server->listen(name);
    QObject::connect(g_server, &QLocalServer::newConnection, g_server, [] {
      while (QLocalSocket* s = g_server->nextPendingConnection()) Serve(s);
    });
  }
  return g_server->serverName();
}

bool Ask(const std::string& server, const QByteArray& request, int timeoutMs, QByteArray* reply) {
  QLocalSocket s;
  s.connectToServer(QString::fromStdString(server));
  if (!s.waitForConnected(timeoutMs)) return false;
  s.write(request);
  // A local socket may write everything at once: then there is nothing
  // left to wait for.
  if (s.bytesToWrite() > 0) s.waitForBytesWritten(timeoutMs);
  while (!s.canReadLine()) {
    if (!s.waitForReadyRead(timeoutMs)) return false;
  }
  if (reply) *reply = s.readLine().trimmed();
  return true;
}

CWnd* LocalWindowTitled(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [w, file] : g_registered) {
    CWnd* live = CWnd::FromHandle(const_cast<CWnd*>(w));
    if (!live) continue;
    CString t;
    if (live->Peer() && live->Peer()->text == title) return live;
  }
  return nullptr;
}
}  // namespace

namespace corvane::ui {

void RegisterWindowTitle(CWnd* wnd, const char* title) {
  if (!wnd || !QCoreApplication::instance()) return;
  UnregisterWindowTitle(wnd);
  if (!title || !*title) return;
  QDir().mkpath(Folder());
  QString file = Folder() + "/" + TitleKey(title) + "-" + ServerName();
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(QByteArray(title) + "\n" + ServerName().toUtf8() + "\n");
  if (!f.commit()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_registered[wnd] = file.toStdString();
}

void UnregisterWindowTitle(CWnd* wnd) {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_registered.find(wnd);
    if (it == g_registered.end()) return;
    file = it->second;
    g_registered.erase(it);
  }
  QFile::remove(QString::fromStdString(file));
}

void TitleChanged(CWnd* wnd) {
  WindowPeer* p = wnd ? wnd->Peer() : nullptr;
  if (!p || p->dying || !p->widget->isWindow()) return;
  std::string current;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_registered.find(wnd);
    if (it != g_registered.end()) current = it->second;
  }
  QString want = p->text.empty() ? QString() : Folder() + "/" + TitleKey(p->text) + "-" + ServerName();
  if (want.toStdString() == current) return;
  RegisterWindowTitle(wnd, p->text.c_str());
}

bool IsRemoteWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_remotes.count(static_cast<RemoteWindow*>(hwnd)) != 0;
}

bool RaiseRemoteWindow(HWND hwnd, int nCmdShow, int timeoutMs) {
  RemoteWindow r;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* p = static_cast<RemoteWindow*>(hwnd);
    if (!g_remotes.count(p)) return false;
    r = *p;
  }
  QByteArray reply;
  QByteArray req = "raise " + QByteArray::number(nCmdShow) + "\n" + QByteArray::fromStdString(r.title) + "\n";
  return Ask(r.server, req, timeoutMs, &reply) && reply == "ok";
}

}  // namespace corvane::ui

HWND FindWindowA(LPCSTR, LPCSTR title) {
  if (!title) return nullptr;
  EnsureApplication();
  std::string t = title;
  if (CWnd* w = LocalWindowTitled(t)) return w->m_hWnd;
  QDir dir(Folder());
  const QString prefix = TitleKey(t) + "-";
  QString own = g_server ? g_server->serverName() : QString();
  for (const QString& name : dir.entryList(QStringList(prefix + "*"), QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    QByteArray ftitle = f.readLine();
    QByteArray server = f.readLine().trimmed();
    f.close();
    if (ftitle.endsWith('\n')) ftitle.chop(1);
    if (ftitle.toStdString() != t || server.isEmpty() || QString::fromUtf8(server) == own) continue;
    QByteArray reply;
    if (!Ask(server.toStdString(), "probe\n\n", 1000, &reply)) {
      QFile::remove(dir.filePath(name));  // its process is gone
      continue;
    }
    auto* r = new RemoteWindow{server.toStdString(), t};
    std::lock_guard<std::mutex> lock(g_mutex);
    g_remotes.insert(r);
    return r;
  }
  return nullptr;
}
