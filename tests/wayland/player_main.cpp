// The program's own start-up (main.cpp's three steps) with a remote control,
// for tests under a compositor that takes no outside input. It reads one
// command a line on standard input and acts as the player would:
//   start, faster, exit, about   choose that menu command (its action)
//   close                        the title bar's close button (the platform
//                                window's close, as Qt's decoration does it)
// and writes "about" on standard output once the About dialog is shown.
#include <unistd.h>

#include <QAction>
#include <QByteArray>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "PinGlDriver.h"
#include "platform/Application.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

void Act(const QByteArray& Command) {
  if (Command == "start") {
    QtAction(FormMain->N2)->trigger();
  } else if (Command == "faster") {
    QtAction(FormMain->N11)->trigger();
  } else if (Command == "exit") {
    QtAction(FormMain->N7)->trigger();
  } else if (Command == "close") {
    QtWindow(FormMain)->windowHandle()->close();
  } else if (Command == "about") {
    QTimer::singleShot(0, [] {
      if (FormAbout &&
          QTest::qWaitForWindowExposed(QtWindow(FormAbout), 30000)) {
        std::puts("about");
        std::fflush(stdout);
      }
    });
    QtAction(FormMain->N9)->trigger();  // returns when the dialog closes
  } else {
    std::fprintf(stderr, "wayland_player: unknown command %s\n",
                 Command.constData());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(FormMain);

  QByteArray input;
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      commands.setEnabled(false);  // the test closed its end
      return;
    }
    input.append(buffer, n);
    for (qsizetype end; (end = input.indexOf('\n')) >= 0;) {
      const QByteArray line = input.left(end).trimmed();
      input.remove(0, end + 1);
      // Each command from the event loop, so that a modal one does not run
      // inside this notifier.
      QTimer::singleShot(0, [line] { Act(line); });
    }
  });

  Application->Run();
  PinGlDriver();
  return 0;
}
