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
#include "platform/EmbeddedFonts.h"
#include "platform/KeyboardFocus.h"
#include "platform/Page.h"
#include "platform/ProgramEnd.h"
#include "platform/StartupReport.h"
#include "platform/Timer.h"
#include "platform/qt/Resources.h"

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

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
}

TApplication::~TApplication() {
  ReleaseForms();
  app_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::ReleaseForms() {
  while (!forms_.empty()) {
    QWidget* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  main_ = nullptr;
}

void TApplication::Initialize() {
  if (!QApplication::instance()) {
    CheckDisplay();
    const QtMessageHandler previous =
        qInstallMessageHandler(HoldStartupMessages);
    app_ = std::make_unique<TGuardedApplication>(argc_, argv_);
    qInstallMessageHandler(previous);
    for (const QString& m : std::exchange(startupMessages, {}))
      std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    LoadEmbeddedFonts();
    KeepKeyboardFocus();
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

void TApplication::Adopt(QWidget* Form) {
  forms_.push_back(Form);
  if (!main_) main_ = Form;
}

void TApplication::Run() {
  if (!main_ || terminated_) return;
  // At the size it has made for itself: show() would make a main window
  // full screen where the window system prefers that (the browser).
  main_->setVisible(true);
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  if (std::exchange(terminated_, true)) return;
  // No tick after the end, not even one already due: the loop may yet
  // deliver events before it returns, and in a browser it never does.
  TTimer::DisableAll();
  EndProgram([this] { ReleaseForms(); });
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
