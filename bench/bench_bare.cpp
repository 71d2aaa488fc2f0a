// The baseline of the window bench: a bare Qt window with the game window's
// menu bar (the same captions, so the same fonts are loaded) and nothing
// else of the game, with a precise 1 ms timer that does nothing but count.
// Started by bench_window as a child process:
//
//   bench_bare --child startup T0   prints the time from T0 (the parent's
//                                   monotonic clock before it started this
//                                   process) to the window's first paint
//   bench_bare --child rate S       counts the timer's ticks at 1 ms over S
//                                   seconds; peak resident memory after it
//   bench_bare --child idle S       CPU time over S seconds with nothing on
//   bench_bare --child keys P       the key-to-screen baseline with a clock
//                                   of P ms (see TKeyField); runs until it
//                                   is ended
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <utility>
#include <vector>

#include "GameMenus.h"
#include "WindowProbe.h"

namespace {

// The least a Qt program can do for a key: on Left or Right it fills a
// 16 x 48 rectangle at a new place (probe::KeySlot) and asks for a repaint
// of the old and the new place. Its clock, as the game's, moves a 16 x 16
// block one row down each period and asks for a repaint of both places.
// When each key press came in and when each paint began are kept and
// written by the clock, out of the key's path: "k TIME" and "p TIME".
class TKeyField : public QWidget {
 public:
  explicit TKeyField(int PeriodMs) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, [this] {
      if (!log_.empty()) {
        for (auto [what, t] : log_)
          std::printf("%c %lld\n", what, static_cast<long long>(t));
        std::fflush(stdout);
        log_.clear();
      }
      update(block_);
      block_.moveTop((block_.top() + 16) % probe::kFieldHeight);
      update(block_);
    });
    clock_.start(PeriodMs);
  }

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() != Qt::Key_Left && Event->key() != Qt::Key_Right)
      return QWidget::keyPressEvent(Event);
    Keep('k');
    update(rect_);
    rect_ = probe::KeySlot(++keys_);
    update(rect_);
  }

  void paintEvent(QPaintEvent* Event) override {
    Keep('p');
    QPainter p(this);
    p.fillRect(Event->rect(), Qt::white);
    p.fillRect(rect_, Qt::red);
    p.fillRect(block_, Qt::blue);
  }

 private:
  void Keep(char What) { log_.emplace_back(What, probe::NowNs()); }

  std::vector<std::pair<char, std::int64_t>> log_;
  QTimer clock_;
  long keys_ = 0;
  QRect rect_ = probe::KeySlot(0);
  QRect block_{0, 0, 16, 16};
};

}  // namespace

int main(int argc, char** argv) {
  probe::ChildArgs args;
  if (!probe::ParseChild(argc, argv, &args)) {
    std::fprintf(stderr,
                 "usage: bench_bare --child startup|rate|idle|keys NUMBER\n"
                 "(started by bench_window)\n");
    return 2;
  }
  probe::Mark("main_ms", args.mode, args.value);
  QApplication app(argc, argv);
  probe::Mark("app_ms", args.mode, args.value);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zelvora bare"));
  AddGameMenus(window.menuBar());
  window.resize(264, 406);
  if (args.mode == "keys") {
    auto* field = new TKeyField(int(args.value));
    window.setCentralWidget(field);
    field->setFocus();
  }

  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  long ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });

  probe::FirstPaint painted(&window, [&] {
    if (args.mode == "startup") {
      probe::PrintStartup(args.value);
      QCoreApplication::quit();
      return;
    }
    if (args.mode == "keys") {
      probe::PrintReady(&window, window.centralWidget());
      return;
    }
    // Let the window manager's framing and placing settle first.
    QTimer::singleShot(1000, [&] {
      const int seconds = int(args.value);
      if (args.mode == "idle")
        return probe::MeasureIdle(seconds, [] { QCoreApplication::quit(); });
      const std::int64_t t0 = probe::NowNs();
      const double cpu0 = probe::CpuSeconds();
      timer.start(1);
      QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&, t0, cpu0] {
        timer.stop();
        const double wall = double(probe::NowNs() - t0) * 1e-9;
        probe::Print("ticks", double(ticks));
        probe::Print("wall_s", wall);
        probe::Print("rate", double(ticks) / wall);
        probe::Print("cpu_share", (probe::CpuSeconds() - cpu0) / wall);
        probe::Print("hwm_kb", double(probe::StatusKb("VmHWM")));
        QCoreApplication::quit();
      });
    });
  });
  probe::Mark("built_ms", args.mode, args.value);
  window.show();
  return app.exec();
}
