// The baseline of the browser bench: bare Qt for WebAssembly, built and
// loaded as the game is (same preset, same page), with the game window's
// menu bar (the same menus and captions) drawn with the same fonts, handled
// the same way: the game's subset faces (carried as Qt's resources under
// :/fonts/, where the game carries them among its own) and every one of
// them loaded, standing in for Arial, the family the game's layout names.
// Nothing else of the game. Its handle on the page, globalThis.zelvoraProbe,
// answers as the game's probe does (probe.cpp):
//
//   start(period)  its clock at PERIOD ms (Qt::PreciseTimer), which moves a
//                  16 x 16 block one row down each period and repaints it
//   ticks()        the clock's ticks
//   keys()         one "1" a Left or Right handled
//
// On Left or Right the central widget fills a 16 x 48 rectangle at a new
// place and repaints the old and the new place: the least a Qt program can
// do to show a key.
//
// The page calls the functions every program it carries exports
// (platform/Page.h): here the window's outer size, its one clock stopped
// when the page is hidden, and the window put back in the middle of a
// screen that changed its size.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <string>

#include "../GameMenus.h"
#include "PageProbe.h"

namespace {

class TKeyField : public QWidget {
 public:
  TKeyField() {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, [this] {
      ++ticks;
      update(block_);
      block_.moveTop((block_.top() + 16) % 320);
      update(block_);
    });
  }

  void Start(int Period) { clock_.start(Period); }
  bool Running() const { return clock_.isActive(); }
  void Stop() { clock_.stop(); }

  double ticks = 0;
  std::string keys;

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() != Qt::Key_Left && Event->key() != Qt::Key_Right)
      return QWidget::keyPressEvent(Event);
    keys += '1';
    update(rect_);
    // One column further each time, along the top 240 pixels.
    const int n = int(keys.size()) % 14;
    rect_ = QRect(16 + 16 * n, 16, 16, 48);
    update(rect_);
  }

  void paintEvent(QPaintEvent* Event) override {
    QPainter p(this);
    p.fillRect(Event->rect(), Qt::white);
    p.fillRect(rect_, Qt::red);
    p.fillRect(block_, Qt::blue);
  }

 private:
  QTimer clock_;
  QRect rect_{16, 16, 16, 48};
  QRect block_{0, 0, 16, 16};
};

TKeyField* field = nullptr;
QWidget* mainWindow = nullptr;

void Start(int Period) { field->Start(Period); }
double Ticks() { return field->ticks; }
std::string Keys() { return field->keys; }

emscripten::val WindowSize() {
  if (!mainWindow || !mainWindow->isVisible()) return emscripten::val::null();
  const QSize outer = mainWindow->frameGeometry().size();
  emscripten::val size = emscripten::val::array();
  size.call<void>("push", outer.width());
  size.call<void>("push", outer.height());
  return size;
}

bool PageHidden() {
  const bool running = field->Running();
  field->Stop();
  return running;
}

bool ClockRunning() { return field->Running(); }

// In the middle of its screen, as the game's window shows (the browser's
// platform shows a new window full screen; setVisible() leaves it as it
// is).
void Centre() {
  const QRect screen = mainWindow->screen()->availableGeometry();
  mainWindow->move(screen.center() - mainWindow->rect().center());
}

void FollowScreen() {
  if (!mainWindow) return;
  Centre();
  mainWindow->update();
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelvora_bare) {
  emscripten::function("probeStart", &Start);
  emscripten::function("probeTicks", &Ticks);
  emscripten::function("probeKeys", &Keys);
  emscripten::function("zelvoraWindowSize", &WindowSize);
  emscripten::function("zelvoraPageHidden", &PageHidden);
  emscripten::function("zelvoraClockRunning", &ClockRunning);
  emscripten::function("zelvoraFollowScreen", &FollowScreen);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList families;
  QDirIterator fonts(QStringLiteral(":/fonts"), QDir::Files);
  while (fonts.hasNext())
    families += QFontDatabase::applicationFontFamilies(
        QFontDatabase::addApplicationFont(fonts.next()));
  QFont::insertSubstitutions(QStringLiteral("Arial"), families);

  // A framed window of the game's size in the middle of the page.
  QMainWindow window(
      nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
  window.setWindowTitle(QStringLiteral("Zelvora"));
  window.setFont(QFont(QStringLiteral("Arial"), 9));
  AddGameMenus(window.menuBar());
  field = new TKeyField;
  window.setCentralWidget(field);
  mainWindow = &window;
  window.setFixedSize(264, 406);
  Centre();
  field->setFocus();

  PublishProbe();

  window.setVisible(true);
  return app.exec();
}
