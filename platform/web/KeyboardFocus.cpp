#include "platform/KeyboardFocus.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/Application.h"
#include "platform/qt/Widgets.h"

namespace {

// Activates the window that should have the keyboard. Even where the
// toolkit already names it as the focus window after a menu has closed,
// its keys reach the form only once it has been activated again.
void GiveKeyboardBack() {
  QWidget* target = QApplication::activeModalWidget();
  if (!target && Application) target = QtWindow(Application->MainForm());
  if (target && target->isVisible()) target->activateWindow();
}

// Watches every window of the program hide: a menu that closes is hidden
// and keeps the keyboard, without the toolkit saying that no window has it
// now.
class TKeyboardKeeper : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Hide && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->isWindow())
      // Once the window has finished going.
      QTimer::singleShot(0, this, GiveKeyboardBack);
    return false;
  }
};

}  // namespace

void KeepKeyboardFocus() {
  qApp->installEventFilter(new TKeyboardKeeper(qApp));
}
