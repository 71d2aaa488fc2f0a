/*
 * Brings up an X display for tests, runs tools on it and tears it down again. Start either adopts
 * a display named in the environment or launches Xvfb, stores the number it reports in display_,
 * and then launches openbox there. That order matters: Environment() builds DISPLAY from display_,
 * and openbox, Run and Screenshot all get their display through it. Stop ends whatever xvfb_ and
 * wm_ hold, and serves both the destructor and a Start that fails after launching something.
 */
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#ifndef ZELVORA_ASAN_SUPP
#error "ZELVORA_ASAN_SUPP must name the sanitizer suppressions"
#endif
#ifndef ZELVORA_LSAN_SUPP
#error "ZELVORA_LSAN_SUPP must name the leak suppressions"
#endif

// Null or already ended processes are ignored, so Stop may pass pointers that Start never filled.
void StopProcess(QProcess* p) {
  if (!p || p->state() == QProcess::NotRunning) return;
  p->terminate();  // by its own process id
  if (!p->waitForFinished(3000)) {
    p->kill();
    p->waitForFinished(3000);
  }
}

// Condition is tried before the clock is read, so it runs at least once even with a limit of 0. A
// slow Condition can overrun the limit, as it is not interrupted.
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    if (Condition()) return true;
    if (t.elapsed() > TimeoutMs) return false;
    QThread::msleep(20);
  }
}

// ------------------------------------------------------------ XSession

XSession::XSession(QString OpenboxConfig)
    : openboxConfig_(std::move(OpenboxConfig)) {}

XSession::XSession(WindowManager Manager) : manager_(Manager) {}

XSession::~XSession() { Stop(); }

bool XSession::Start(QString* Error) {
  for (const char* tool : {"xdotool", "xwininfo", "xprop", "import"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      *Error =
          QString("%1 is not installed (run tools/deps.sh test)").arg(tool);
      return false;
    }
  // With an adopted display xvfb_ and wm_ stay null, so Stop leaves that server running, and
  // openboxConfig_ has no effect.
  const QByteArray given = qgetenv("ZELVORA_E2E_DISPLAY");
  if (!given.isEmpty()) {
    display_ = QString::fromLocal8Bit(given);
    return true;
  }
  for (const char* tool : {"Xvfb", "openbox"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      *Error =
          QString("%1 is not installed (run tools/deps.sh test)").arg(tool);
      return false;
    }

  // Xvfb picks a free display itself and writes its number once it listens.
  xvfb_ = std::make_unique<QProcess>();
  xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
  xvfb_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24",
                        "-nolisten", "tcp", "-noreset"});
  QByteArray number;
  // The number may arrive in pieces, so output accumulates until a newline. An early exit of Xvfb
  // also ends the wait; the number check below then tells the cases apart: "99\n" gives ":99", no
  // output fails.
  const bool listening = WaitUntil(
      [&] {
        xvfb_->waitForReadyRead(50);
        number += xvfb_->readAllStandardOutput();
        return number.contains('\n') || xvfb_->state() == QProcess::NotRunning;
      },
      kStartUpMs);
  bool ok = false;
  number.trimmed().toInt(&ok);
  if (!listening || !ok) {
    *Error = "Xvfb did not start: " +
             QString::fromLocal8Bit(xvfb_->readAllStandardError());
    Stop();
    return false;
  }
  display_ = ":" + QString::fromLatin1(number.trimmed());
  if (!HasWindowManager()) return true;

  QStringList args{"--sm-disable"};
  if (!openboxConfig_.isEmpty()) {
    QTemporaryDir dir;
    // The directory must outlive this block because openbox reads rc.xml later; Stop removes it
    // through configDir_.
    dir.setAutoRemove(false);
    configDir_ = dir.path();
    QFile rc(configDir_ + "/rc.xml");
    rc.open(QIODevice::WriteOnly);
    rc.write(("<?xml version=\"1.0\"?>\n"
              "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n" +
              openboxConfig_ + "\n</openbox_config>\n")
                 .toUtf8());
    rc.close();
    args << "--config-file" << rc.fileName();
  }
  wm_ = std::make_unique<QProcess>();
  wm_->setProcessEnvironment(Environment());
  wm_->setProcessChannelMode(QProcess::MergedChannels);
  wm_->start("openbox", args);
  const bool managing = WaitUntil(
      [&] {
        return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                   .contains("window id") ||
               wm_->state() == QProcess::NotRunning;
      },
      kStartUpMs);
  // The wait also ends when openbox exits, so its state is checked again here.
  if (!managing || wm_->state() == QProcess::NotRunning) {
    *Error = "openbox did not start: " + QString::fromLocal8Bit(wm_->readAll());
    Stop();
    return false;
  }
  return true;
}

void XSession::Stop() {
  StopProcess(wm_.get());
  StopProcess(xvfb_.get());
  wm_.reset();
  xvfb_.reset();
  // An empty path would make QDir mean the current directory, and that would be deleted.
  if (!configDir_.isEmpty()) QDir(configDir_).removeRecursively();
  configDir_.clear();
}

QProcessEnvironment XSession::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("ZELVORA_TEST_DISPLAY");
  // In the sanitizer build, the program under test runs with the
  // suppressions for the X libraries it loads.
  if (env.contains("ASAN_OPTIONS")) {
    // Options are joined by colons: "detect_leaks=0" becomes "detect_leaks=0:suppressions=" plus
    // the path.
    env.insert("ASAN_OPTIONS",
               env.value("ASAN_OPTIONS") + ":suppressions=" ZELVORA_ASAN_SUPP);
    env.insert("LSAN_OPTIONS",
               env.value("LSAN_OPTIONS") + ":suppressions=" ZELVORA_LSAN_SUPP);
  }
  return env;
}

QString XSession::Run(const QString& Program, const QStringList& Arguments,
                      int* ExitCode) const {
  QProcess p;
  p.setProcessEnvironment(Environment());
  p.start(Program, Arguments);
  // This also fails when the program could not be started.
  if (!p.waitForFinished(10000)) {
    StopProcess(&p);
    if (ExitCode) *ExitCode = -1;
    return {};
  }
  if (ExitCode)
    *ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QImage XSession::Screenshot() const {
  QProcess p;
  p.setProcessEnvironment(Environment());
  p.start("import", {"-silent", "-window", "root", "png:-"});
  if (!p.waitForFinished(10000)) {
    StopProcess(&p);
    return {};
  }
  // Output that is no PNG yields a null image.
  return QImage::fromData(p.readAllStandardOutput(), "PNG")
      .convertToFormat(QImage::Format_RGB32);
}
