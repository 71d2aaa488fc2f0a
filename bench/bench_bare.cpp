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
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "WindowProbe.h"

int main(int argc, char** argv) {
  probe::ChildArgs args;
  if (!probe::ParseChild(argc, argv, &args)) {
    std::fprintf(stderr,
                 "usage: bench_bare --child startup|rate|idle NUMBER\n"
                 "(started by bench_window)\n");
    return 2;
  }
  probe::Mark("main_ms", args.mode, args.value);
  QApplication app(argc, argv);
  probe::Mark("app_ms", args.mode, args.value);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zelvora bare"));
  QMenuBar* bar = window.menuBar();
  QMenu* game = bar->addMenu(QStringLiteral("游戏"));
  game->addAction(QStringLiteral("开始"));
  game->addSeparator();
  game->addAction(QStringLiteral("重新开始"));
  game->addAction(QStringLiteral("暂停/继续"));
  QMenu* settings = bar->addMenu(QStringLiteral("设置"));
  settings->addAction(QStringLiteral("速度减慢100ms"));
  settings->addAction(QStringLiteral("速度加快100ms"));
  settings->addAction(QStringLiteral("正常速度(500ms)"));
  settings->addSeparator();
  settings->addAction(QStringLiteral("网格(显示/关闭)"));
  bar->addAction(QStringLiteral("关于"));
  bar->addAction(QStringLiteral("退出"));
  window.resize(264, 406);

  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  long ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });

  probe::FirstPaint painted(&window, [&] {
    if (args.mode == "startup") {
      probe::Print("startup_ms", double(probe::NowNs() - args.value) * 1e-6);
      probe::Print("startup_cpu_ms", probe::CpuSeconds() * 1e3);
      QCoreApplication::quit();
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
