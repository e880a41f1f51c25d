// Messaging module: every message the console shows goes through
// SetMessageBoxA. Answered from a script when a transcript is set (tests),
// otherwise shown as a dialog on the GUI thread, whichever thread asks.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

#include "platform/msgscript.h"
#include "platform/path.h"

// Exports the symbol with C linkage and default visibility, so callers find SetMessageBoxA and
// ShowLowDriveList by their plain names.
#define TQMSG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Title of every dialog here and prefix of the stderr fallback lines.
const char* const kCaption = "Halvorn Dunmark";
// Mapped through corvane::MapPath before opening.
const char* const kLowSpaceIni = "C:\\ProgramData\\Halvorn\\TQLowSpace.ini";

// The values SetMessageBoxA returns for each button pressed.
enum { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

struct Look {
  QStyle::StandardPixmap icon;
  const char* header;  // text of the coloured band
  const char* colour;
};

// Kinds 3, 5, 6, 7 and 11 get their own look. Any other kind, 0 included, gets the warning look.
Look LookOf(int kind) {
  switch (kind) {
    case 3: return {QStyle::SP_MessageBoxCritical, "Failure", "#c0392b"};
    case 5: return {QStyle::SP_MessageBoxInformation, "Information", "#2471a3"};
    case 6: return {QStyle::SP_MessageBoxQuestion, "Question", "#7d3c98"};
    case 7: return {QStyle::SP_MessageBoxInformation, "Hint", "#148f77"};
    case 11: return {QStyle::SP_DialogApplyButton, "Success", "#1e8449"};
    default: return {QStyle::SP_MessageBoxWarning, "Attention", "#d68910"};
  }
}

QLabel* HeaderBand(const char* text, const char* colour) {
  auto* band = new QLabel(QString::fromUtf8(text));
  band->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;font-weight:bold;padding:6px 10px;}")
                          .arg(QLatin1String(colour)));
  return band;
}

// Runs fn on the GUI thread and waits for it; the caller's thread may be a
// worker. Without an application object nothing can be shown.
int OnGuiThread(const std::function<int()>& fn) {
  // A console-only application object cannot host a dialog either.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // -1 tells callers nothing was shown. SetMessageBoxA then falls back to stderr.
  if (!app) return -1;
  // Called directly on the GUI thread; a blocking queued call from that thread would wait on
  // itself.
  if (QThread::currentThread() == app->thread()) return fn();
  int result = 0;
  // The lambda writes `result` by reference; the local stays alive because the calling thread
  // blocks until the lambda returns.
  QMetaObject::invokeMethod(app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
  return result;
}

// buttons 3 gives Yes/No, 4 gives Yes/No/Cancel, and anything else gives OK.
int ShowMessage(int kind, int buttons, const QString& text) {
  Look look = LookOf(kind);
  QDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(QString::fromUtf8(kCaption));
  // Encodes the kind in the object name, e.g. "tqmsg_kind_3".
  dlg.setObjectName(QStringLiteral("tqmsg_kind_%1").arg(kind));
  auto* outer = new QVBoxLayout(&dlg);
  outer->setContentsMargins(0, 0, 0, 10);
  outer->addWidget(HeaderBand(look.header, look.colour));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(14, 10, 14, 6);
  auto* icon = new QLabel;
  icon->setPixmap(dlg.style()->standardIcon(look.icon).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setMinimumWidth(280);
  row->addWidget(icon);
  row->addWidget(label, 1);
  outer->addLayout(row);

  auto* box = new QDialogButtonBox;
  // Closing without a click returns Cancel for 4, No for 3, or OK otherwise.
  int answer = buttons == 4 ? kAnswerCancel : (buttons == 3 ? kAnswerNo : kAnswerOk);
  auto add = [&](QDialogButtonBox::StandardButton b, int value) {
    QPushButton* btn = box->addButton(b);
    // Each click records its value and accepts. The references stay valid because exec() blocks
    // until the dialog closes.
    QObject::connect(btn, &QPushButton::clicked, &dlg, [&dlg, &answer, value] {
      answer = value;
      dlg.accept();
    });
    return btn;
  };
  if (buttons == 3 || buttons == 4) {
    add(QDialogButtonBox::Yes, kAnswerYes)->setDefault(true);
    add(QDialogButtonBox::No, kAnswerNo);
    if (buttons == 4) add(QDialogButtonBox::Cancel, kAnswerCancel);
  } else {
    add(QDialogButtonBox::Ok, kAnswerOk)->setDefault(true);
  }
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setContentsMargins(14, 0, 14, 0);
  buttonRow->addWidget(box);
  outer->addLayout(buttonRow);
  dlg.exec();  // closing the window keeps the "no answer" value set above
  return answer;
}

// Every "key=value" of the low-space file by section, in file order.
QStringList LowSpaceLines(int* count) {
  QStringList lines;
  *count = 0;
  QFile f(QString::fromStdString(corvane::MapPath(kLowSpaceIni)));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return lines;
  QTextStream in(&f);
  QString section;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    int eq = line.indexOf('=');
    QString key = eq < 0 ? line : line.left(eq).trimmed();
    QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    if (section.compare("Assets", Qt::CaseInsensitive) == 0 &&
        key.compare("LowDiskPCs", Qt::CaseInsensitive) == 0) {
      *count = value.toInt();
      continue;
    }
    lines << (value.isEmpty() ? key : key + QStringLiteral("  ") + value);
  }
  return lines;
}

// Always returns 0, so OnGuiThread's non-negative result means the list was shown.
int ShowLowDrives() {
  int count = 0;
  QStringList lines = LowSpaceLines(&count);
  QDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(QString::fromUtf8(kCaption));
  auto* outer = new QVBoxLayout(&dlg);
  outer->setContentsMargins(0, 0, 0, 10);
  outer->addWidget(HeaderBand("PCs with low disk space", "#d68910"));
  auto* summary = new QLabel(QStringLiteral("Low disk space PCs : %1").arg(count));
  summary->setContentsMargins(14, 6, 14, 0);
  outer->addWidget(summary);
  auto* list = new QListWidget;
  list->addItems(lines);
  list->setMinimumSize(360, 200);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Close);
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(14, 0, 14, 0);
  inner->addWidget(list);
  inner->addWidget(box);
  outer->addLayout(inner);
  dlg.exec();
  return 0;
}

}  // namespace

TQMSG_EXPORT int SetMessageBoxA(int kind, int buttons, const char* text) {
  int answer = 0;
  // A script answer, when one exists, replaces the dialog entirely.
  if (corvane::ScriptedMessage("TQMSG", kind, buttons, text, &answer)) return answer;
  QString msg = QString::fromLocal8Bit(text ? text : "");
  int shown = OnGuiThread([&] { return ShowMessage(kind, buttons, msg); });
  if (shown >= 0) return shown;
  std::fprintf(stderr, "%s: %s\n", kCaption, text ? text : "");
  return corvane::DefaultMessageAnswer(buttons);
}

TQMSG_EXPORT void ShowLowDriveList() {
  int answer = 0;
  // Reports the call to the script as kind 0 and buttons 0, with the function name as text.
  if (corvane::ScriptedMessage("TQMSG", 0, 0, "ShowLowDriveList", &answer)) return;
  if (OnGuiThread(ShowLowDrives) < 0) std::fprintf(stderr, "%s: low disk list needs a window\n", kCaption);
}
