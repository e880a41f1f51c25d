/*
 * Holds the one application object and the program's command line in file-level globals, and
 * starts the Qt application around them. The constructor records itself as the current app, so the
 * Afx accessors return null before a CWinApp exists or after it is destroyed. RunApp creates a
 * QApplication from the real arguments unless one exists, installs the app filter, stores the
 * quoted argument line, then calls InitInstance and after it either Run or ExitInstance.
 */
#include "ui/app.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "ui/qtbridge.h"
#include "ui/resload.h"

namespace {
CWinApp* g_app = nullptr;
CString g_cmdLine;

// One argument as the original platform's command line would carry it.
std::string QuoteArg(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(slashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(slashes, '\\');
      out += c;
    }
    slashes = 0;
  }
  out.append(slashes * 2, '\\');
  out += '"';
  return out;
}
}  // namespace

CWinApp::CWinApp() {
  g_app = this;
  // m_lpCmdLine points into cmdLine_; SetCommandLine takes the buffer again after each assignment.
  m_lpCmdLine = cmdLine_.GetBuffer(0);
}
CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
  // With no Qt application no loop runs and the code stays 0.
  int code = QApplication::instance() ? QApplication::exec() : 0;
  exitCode_ = code;
  return ExitInstance();
}

void CWinApp::SetCommandLine(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += QuoteArg(argv[i] ? argv[i] : "");
  }
  cmdLine_ = joined;
  g_cmdLine = joined;
  m_lpCmdLine = cmdLine_.GetBuffer(0);
}

HICON CWinApp::LoadIcon(UINT id) const { return corvane::ui::LoadIconById(static_cast<int>(id)); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return corvane::ui::LoadCursorById(static_cast<int>(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR id) const { return LoadCursorA(nullptr, id); }

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(g_app); }
HINSTANCE AfxGetResourceHandle() { return reinterpret_cast<HINSTANCE>(g_app); }

LPSTR GetCommandLineArgs() { return g_cmdLine.GetBuffer(0); }

namespace corvane::ui {
bool Unattended() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal") || std::getenv("CORVANE_TEST");
}

void EnsureApplication() {
  if (QCoreApplication::instance()) {
    InstallAppFilter();
    return;
  }
  // Static because QApplication keeps using argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "corvane";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // Closing windows does not end the loop; the program ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallAppFilter();
}

int RunApp(CWinApp& app, int argc, char** argv) {
  // Static for the same reason: the caller's argv is copied and closed with a null pointer, as Qt
  // expects.
  static int qargc = 0;
  static std::vector<char*> qargv;
  if (!QCoreApplication::instance()) {
    qargc = argc;
    qargv.assign(argv, argv + argc);
    qargv.push_back(nullptr);
    new QApplication(qargc, qargv.data());
    QApplication::setQuitOnLastWindowClosed(false);
  }
  InstallAppFilter();
  // Set before InitInstance so m_lpCmdLine is already filled inside it.
  app.SetCommandLine(argc, argv);
  if (app.InitInstance()) return app.Run();
  return app.ExitInstance();
}
}  // namespace corvane::ui
