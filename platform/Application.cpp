#include "platform/Application.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/StartupReport.h"

TApplication* Application = nullptr;

namespace {

// The toolkit's application with guarded event delivery: whatever a handler
// throws is reported and the event counts as handled.
class TGuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(nullptr);
      return true;
    }
  }
};

const char kNoDisplay[] =
    "zelvora: no display to open the game's window on (DISPLAY is not set); "
    "run it on a desktop, or headless under Xvfb: xvfb-run -a make run\n";

// Wayland asked for alone (QT_QPA_PLATFORM=wayland): there is no other
// platform for the toolkit to fall back on when no compositor answers.
bool WaylandOnly() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.startsWith("wayland") && !platform.contains(';');
}

// Wayland alone was asked for and cannot be reached: said in one line in
// place of the toolkit's "Failed to create wl_display" and its abort.
void NoWaylandDisplay() {
  const QByteArray name = qgetenv("WAYLAND_DISPLAY");
  const QByteArray where =
      qgetenv("XDG_RUNTIME_DIR").isEmpty() && !name.startsWith('/')
          ? "XDG_RUNTIME_DIR, where its socket would be, is not set"
      : name.isEmpty()
          ? "no compositor answers at the default wayland-0, WAYLAND_DISPLAY "
            "is not set"
          : "no compositor answers at WAYLAND_DISPLAY=" + name;
  ReportStartup("zelvora: cannot reach a Wayland display (" +
                where.toStdString() +
                "); to play on X11 instead, run it with QT_QPA_PLATFORM=xcb\n");
  std::_Exit(2);
}

// Whether the toolkit can be expected to find a screen. Only the X11 and
// Wayland platforms need one named in the environment; Wayland alone is
// left to the toolkit, which tries its default socket without a name.
bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (WaylandOnly()) {
    // Without a runtime folder the Wayland library says so itself, in a
    // line of its own, before the toolkit gives up.
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty() &&
        !qgetenv("WAYLAND_DISPLAY").startsWith('/'))
      NoWaylandDisplay();
    return true;
  }
  if (!platform.isEmpty() && !platform.startsWith("xcb") &&
      !platform.startsWith("wayland"))
    return true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
  return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
#else
  return true;
#endif
}

// While the toolkit starts, its messages are held back: when it cannot open
// a display it says so in a warning and then aborts, and the program says
// it in one line of its own instead.
QStringList startupMessages;

void HoldStartupMessages(QtMsgType Type, const QMessageLogContext&,
                         const QString& Message) {
  if (Type == QtFatalMsg) {
    // A missing plugin is said in the toolkit's own words below.
    if (WaylandOnly() &&
        !startupMessages.join('\n').contains("Could not find the Qt platform"))
      NoWaylandDisplay();
    const QString why =
        startupMessages.isEmpty() ? Message : startupMessages.last();
    ReportStartup("zelvora: cannot open the game's window: " +
                  why.section('\n', 0, 0).toStdString() + "\n");
    std::_Exit(2);
  }
  if (Type != QtDebugMsg && Type != QtInfoMsg) startupMessages << Message;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
}

TApplication::~TApplication() {
  while (!forms_.empty()) {
    QWidget* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  main_ = nullptr;
  app_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (!QApplication::instance()) {
    if (!DisplayAvailable()) {
      ReportStartup(kNoDisplay);
      std::exit(2);
    }
    const QtMessageHandler previous =
        qInstallMessageHandler(HoldStartupMessages);
    app_ = std::make_unique<TGuardedApplication>(argc_, argv_);
    qInstallMessageHandler(previous);
    for (const QString& m : std::exchange(startupMessages, {}))
      std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  }
  // No display name: on X11 Qt would append it to every other window's
  // title ("关于 — Zelvora" for the About dialog).
  QApplication::setApplicationName(QString::fromStdString(Title));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
  // The desktop entry installed with the program: a Wayland compositor knows
  // a window's program, and finds its icon for a task bar, only through it.
  QApplication::setDesktopFileName(QStringLiteral("com.example.Zelvora"));
}

void TApplication::Adopt(QWidget* Form) {
  forms_.push_back(Form);
  if (!main_) main_ = Form;
}

void TApplication::Run() {
  if (!main_ || terminated_) return;
  main_->show();
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QApplication::quit();
}

void TApplication::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (...) {
    HandleException(this);
  }
}

void Guarded(const std::function<void()>& Handler) {
  if (Application)
    Application->Guard(Handler);
  else
    Handler();
}

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  } catch (...) {
    const Exception e("An error of unknown kind occurred.");
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& E) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title),
                  QString::fromUtf8(E.what()), QMessageBox::Ok, main_);
  box.exec();
}
