#include "platform/Application.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Display.h"
#include "platform/Form.h"
#include "platform/Page.h"
#include "platform/ProgramEnd.h"
#include "platform/StartupReport.h"
#include "platform/Timer.h"
#include "platform/qt/Resources.h"
#include "platform/qt/Widgets.h"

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

// While the toolkit starts, its messages are held back: when it cannot open
// a display it says so in a warning and then aborts, and the program says
// it in one line of its own instead (Display.h).
QStringList startupMessages;

void HoldStartupMessages(QtMsgType Type, const QMessageLogContext&,
                         const QString& Message) {
  if (Type == QtFatalMsg) {
    std::vector<std::string> warnings;
    for (const QString& m : startupMessages)
      warnings.push_back(m.toStdString());
    ExplainToolkitFailure(warnings);
    // The toolkit's own reason: its last warning when there is one (the
    // fatal message only says that it gives up). At once, running no exit
    // handlers: the toolkit is half made.
    const std::string why =
        warnings.empty() ? Message.toStdString() : warnings.back();
    ReportStartup("zelvora: cannot open the game's window: " +
                  why.substr(0, why.find('\n')) + "\n");
    std::_Exit(2);
  }
  if (Type != QtDebugMsg && Type != QtInfoMsg) startupMessages << Message;
}

}  // namespace

struct TApplication::Toolkit {
  TGuardedApplication app;
};

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
}

TApplication::~TApplication() {
  ReleaseForms();
  toolkit_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (!QApplication::instance()) {
    CheckDisplay();
    const QtMessageHandler previous =
        qInstallMessageHandler(HoldStartupMessages);
    toolkit_.reset(new Toolkit{{argc_, argv_}});
    qInstallMessageHandler(previous);
    for (const QString& m : std::exchange(startupMessages, {}))
      std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    ConnectPage();
  }
  // The loop ends when the main form closes (Terminate()), and only then:
  // not whenever the toolkit finds no window left, which in a browser it
  // cannot survive (ProgramEnd.h).
  QApplication::setQuitOnLastWindowClosed(false);
  // No display name: on X11 Qt would append it to every other window's
  // title ("关于 — Zelvora" for the About dialog).
  QApplication::setApplicationName(QString::fromStdString(Title));
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(ResourceImage("ICON", "MAINICON"))));
  // The desktop entry installed with the program: a Wayland compositor knows
  // a window's program, and finds its icon for a task bar, only through it.
  QApplication::setDesktopFileName(QStringLiteral("com.example.Zelvora"));
}

void TApplication::Run() {
  if (!main_ || terminated_) return;
  main_->Show();
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  if (std::exchange(terminated_, true)) return;
  // No tick after the end, not even one already due: the loop may yet
  // deliver events before it returns, and in a browser it never does.
  TTimer::DisableAll();
  EndProgram([this] { ReleaseForms(); });
}
