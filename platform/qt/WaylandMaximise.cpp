#include "platform/qt/WaylandMaximise.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
// The name of a window's refusal, so that each toolkit window gets one.
const char kRefusal[] = "zelvora-maximise-refusal";

class TMaximiseRefusal : public QObject {
 public:
  // Watches Window; owned by its toolkit window, and gone with it.
  explicit TMaximiseRefusal(QWidget* Window)
      : QObject(Window->windowHandle()), window_(Window) {
    setObjectName(kRefusal);
    // Asked for: the toolkit window's state changes before the request
    // reaches the compositor.
    connect(Window->windowHandle(), &QWindow::windowStateChanged, this,
            [this](Qt::WindowState State) { Asked(State); });
    Window->windowHandle()->installEventFilter(this);
  }

  // Answered: the window system reports a state (a spontaneous event).
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::WindowStateChange && Event->spontaneous())
      Answered();
    return false;
  }

 private:
  void Asked(Qt::WindowStates States) {
    if (!(States & kLarge) || !fixed_.isEmpty() ||
        window_->minimumSize() != window_->maximumSize())
      return;
    fixed_ = window_->size();
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }

  void Answered() {
    const Qt::WindowStates states = window_->windowHandle()->windowStates();
    if (states & kLarge) {
      Asked(states);  // also when the window system did it unasked
      if (fixed_.isEmpty()) return;
      QMetaObject::invokeMethod(
          this,
          [this] { window_->setWindowState(window_->windowState() & ~kLarge); },
          Qt::QueuedConnection);
    } else if (!fixed_.isEmpty()) {
      window_->setFixedSize(std::exchange(fixed_, QSize()));
    }
  }

  QWidget* window_;
  QSize fixed_;  // while a maximise is being refused
};

}  // namespace

void RefuseMaximiseOnWayland(QWidget* Window) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    return;
  if (QWindow* w = Window->windowHandle();
      w && !w->findChild<QObject*>(kRefusal, Qt::FindDirectChildrenOnly))
    new TMaximiseRefusal(Window);
}
