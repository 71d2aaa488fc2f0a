// The window bench: the real main window and board in a real X server,
// against a bare Qt window with the same menu bar and a precise 1 ms timer
// (bench_bare.cpp), both as separate processes on one private Xvfb with
// openbox, started as the end-to-end tests start theirs (ZELVORA_E2E_DISPLAY
// names a running server to use instead).
//
//   bench_window [--runs N] [--startups N]
//
// Measures, each as the median of repeated runs, and prints against its
// goal:
//   - ticks per second at the 1 ms period over 10 s, against the bare
//     window's 1 ms timer;
//   - CPU time of the game over 30 s at 500 ms (from its first tick on) and
//     over 10 s with no game started, as a share of one core;
//   - start-up, from just before the process is started to the end of the
//     main window's first paint (handed to the X server), against the bare
//     window;
//   - peak resident memory (VmHWM) after Start and 10 s of play at 1 ms,
//     against the bare window after 10 s of its timer;
//   - pixels of the image repainted after each steady tick (the piece falls
//     one row and nothing else happens), as a share of the field, from the
//     paint events of Image1 at 500 ms.
// A lost game is restarted at once (the Restart command), as a player
// would, so the clock runs for the whole measurement.
//
// The low-activity runs (500 ms and no game) run side by side: each uses a
// tiny fraction of a core, and CPU time is counted per process.
//
// The same binary is the game's child process: bench_window --child MODE N.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QProcess>
#include <QRegion>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WindowProbe.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "ui/UFormMain.h"

namespace {

constexpr int kFieldPixels = 256 * 336;

// ------------------------------------------------------------ the X server

void StopProcess(QProcess* p) {
  if (!p || p->state() == QProcess::NotRunning) return;
  p->terminate();  // by its own process id
  if (!p->waitForFinished(3000)) {
    p->kill();
    p->waitForFinished(3000);
  }
}

bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!Condition()) {
    if (t.elapsed() > TimeoutMs) return false;
    QThread::msleep(20);
  }
  return true;
}

// A private Xvfb on a display number it picks itself (-displayfd), with
// openbox managing its windows; or the server ZELVORA_E2E_DISPLAY names.
// Stops only what it started, by process id.
class TXServer {
 public:
  ~TXServer() { Stop(); }

  bool Start(QString* Error) {
    const QByteArray given = qgetenv("ZELVORA_E2E_DISPLAY");
    if (!given.isEmpty()) {
      display_ = QString::fromLocal8Bit(given);
      return true;
    }
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp", "-noreset"});
    QByteArray number;
    WaitUntil([&] {
      xvfb_->waitForReadyRead(50);
      number += xvfb_->readAllStandardOutput();
      return number.contains('\n') || xvfb_->state() == QProcess::NotRunning;
    });
    bool ok = false;
    number.trimmed().toInt(&ok);
    if (!ok) {
      *Error = "Xvfb did not start: " +
               QString::fromLocal8Bit(xvfb_->readAllStandardError());
      Stop();
      return false;
    }
    display_ = ":" + QString::fromLatin1(number.trimmed());
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(Environment());
    wm_->setProcessChannelMode(QProcess::MergedChannels);
    wm_->start("openbox", {"--sm-disable"});
    const bool managing = WaitUntil([&] {
      QProcess p;
      p.setProcessEnvironment(Environment());
      p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
      p.waitForFinished(5000);
      return p.readAllStandardOutput().contains("window id") ||
             wm_->state() == QProcess::NotRunning;
    });
    if (!managing || wm_->state() == QProcess::NotRunning) {
      *Error =
          "openbox did not start: " + QString::fromLocal8Bit(wm_->readAll());
      Stop();
      return false;
    }
    return true;
  }

  void Stop() {
    StopProcess(wm_.get());
    StopProcess(xvfb_.get());
    wm_.reset();
    xvfb_.reset();
  }

  QString Display() const { return display_; }

  // The caller's environment with this display and no other platform.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
  }

 private:
  QString display_;
  std::unique_ptr<QProcess> xvfb_;
  std::unique_ptr<QProcess> wm_;
};

// ------------------------------------------------------------ the game child

// Plays the real window: Start, the clock's ticks counted, a lost game
// restarted, and the pixels Image1 repaints after each tick added up.
class TPlayer : public QObject {
 public:
  long ticks = 0;
  long restarts = 0;
  double painted = 0;                // pixels of Image1 repainted in all
  std::vector<double> steadyPaints;  // pixels repainted after steady ticks
  std::function<void(long)> OnTick;  // after each tick, with the count

  void Start() {
    FormMain->Image1->installEventFilter(this);
    FormMain->N2->trigger();
    TNotifyEvent inner = DispGroup->timer->OnTimer;
    DispGroup->timer->OnTimer = [this, inner](TObject* Sender) {
      // The paints since the last tick were that tick's.
      if (steady_) steadyPaints.push_back(since_);
      since_ = 0;
      const TDiamonds& before = *DispGroup->diamond;
      const bool active = before.active > 0;
      const int y = before.y;
      const int score = DispGroup->score;
      inner(Sender);
      ++ticks;
      const TDiamonds& after = *DispGroup->diamond;
      steady_ = active && after.active > 0 && after.y == y + 1 &&
                DispGroup->score == score;
      if (!DispGroup->getrunning()) {
        ++restarts;
        QMetaObject::invokeMethod(
            this, [] { FormMain->N13->trigger(); }, Qt::QueuedConnection);
      }
      if (OnTick) OnTick(ticks);
    };
  }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      double area = 0;
      for (const QRect& r : static_cast<QPaintEvent*>(Event)->region())
        area += double(r.width()) * r.height();
      painted += area;
      since_ += area;
    }
    return false;
  }

 private:
  bool steady_ = false;
  double since_ = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Finish() {
  QMetaObject::invokeMethod(
      qApp, [] { Application->Terminate(); }, Qt::QueuedConnection);
}

int GameChild(int argc, char** argv, const probe::ChildArgs& args) {
  probe::Mark("main_ms", args.mode, args.value);
  TApplication application(argc, argv);
  Application->Initialize();
  probe::Mark("app_ms", args.mode, args.value);
  Application->CreateForm(FormMain);
  TPlayer player;
  const int seconds = int(args.value);

  auto rate = [&] {
    player.Start();
    for (int i = 0; i < 5; ++i) FormMain->N11->trigger();  // 500 ... 1 ms
    const std::int64_t t0 = probe::NowNs();
    const double cpu0 = probe::CpuSeconds();
    const long ticks0 = player.ticks;
    QTimer::singleShot(
        seconds * 1000, Qt::PreciseTimer, &player, [&, t0, cpu0, ticks0] {
          DispGroup->setrunning(false);
          const double wall = double(probe::NowNs() - t0) * 1e-9;
          const double ticks = double(player.ticks - ticks0);
          probe::Print("interval_ms", DispGroup->getinterval());
          probe::Print("ticks", ticks);
          probe::Print("wall_s", wall);
          probe::Print("rate", ticks / wall);
          probe::Print("restarts", double(player.restarts));
          probe::Print("cpu_share", (probe::CpuSeconds() - cpu0) / wall);
          probe::Print("painted_per_tick", player.painted / ticks);
          probe::Print("hwm_kb", double(probe::StatusKb("VmHWM")));
          Finish();
        });
  };

  // From the end of the first tick to the end of the tick one measuring
  // time later: that many whole periods, each with its tick and repaint.
  auto slow = [&] {
    const long last = 1 + seconds * 1000 / 500;
    auto cpu0 = std::make_shared<double>(0);
    auto t0 = std::make_shared<std::int64_t>(0);
    player.OnTick = [&, cpu0, t0, last](long n) {
      if (n == 1) {
        *cpu0 = probe::CpuSeconds();
        *t0 = probe::NowNs();
        player.steadyPaints.clear();
      }
      if (n != last) return;
      const double cpu = probe::CpuSeconds() - *cpu0;
      const double wall = double(probe::NowNs() - *t0) * 1e-9;
      player.OnTick = nullptr;
      probe::Print("slow_cpu_s", cpu);
      probe::Print("slow_wall_s", wall);
      probe::Print("slow_share", cpu / wall);
      probe::Print("slow_ticks", double(last - 1));
      probe::Print("slow_restarts", double(player.restarts));
      const std::vector<double>& p = player.steadyPaints;
      probe::Print("steady_ticks", double(p.size()));
      probe::Print("steady_paint_median", Median(p));
      probe::Print("steady_paint_max",
                   p.empty() ? 0 : *std::max_element(p.begin(), p.end()));
      double sum = 0;
      for (double a : p) sum += a;
      probe::Print("steady_paint_mean", p.empty() ? 0 : sum / double(p.size()));
      Finish();
    };
    player.Start();
  };

  probe::FirstPaint painted(FormMain, [&] {
    if (args.mode == "startup") {
      probe::Print("startup_ms", double(probe::NowNs() - args.value) * 1e-6);
      probe::Print("startup_cpu_ms", probe::CpuSeconds() * 1e3);
      return Finish();
    }
    // Let the window manager's framing and placing settle first.
    QTimer::singleShot(1000, &player, [&] {
      if (args.mode == "idle") return probe::MeasureIdle(seconds, Finish);
      if (args.mode == "rate") return rate();
      if (args.mode == "slow") return slow();
      std::fprintf(stderr, "unknown mode %s\n", args.mode.c_str());
      Finish();
    });
  });
  probe::Mark("built_ms", args.mode, args.value);
  Application->Run();
  return 0;
}

// ------------------------------------------------------------ the driver

using TFigures = std::map<std::string, double>;

struct TChild {
  QString program;
  QStringList args;
  int seconds;  // how long it measures
};

class TDriver {
 public:
  explicit TDriver(QProcessEnvironment Env) : env_(std::move(Env)) {
    const QString dir = QCoreApplication::applicationDirPath();
    self_ = QCoreApplication::applicationFilePath();
    bare_ = dir + "/bench_bare";
  }

  TChild Game(const char* Mode, long long Value) const {
    return {self_, {"--child", Mode, QString::number(Value)}, int(Value)};
  }
  TChild Bare(const char* Mode, long long Value) const {
    return {bare_, {"--child", Mode, QString::number(Value)}, int(Value)};
  }
  TChild Startup(bool Game) const {
    // The time is taken as late as possible: just before the process starts.
    return {Game ? self_ : bare_, {"--child", "startup", "@"}, 0};
  }

  // Runs the children side by side and returns their figures, in order.
  // Exits the program when any of them fails.
  std::vector<TFigures> Run(const std::vector<TChild>& Children) {
    std::vector<std::unique_ptr<QProcess>> ps;
    for (const TChild& c : Children) {
      auto p = std::make_unique<QProcess>();
      p->setProcessEnvironment(env_);
      QStringList args = c.args;
      for (QString& a : args)
        if (a == "@") a = QString::number(probe::NowNs());
      p->start(c.program, args);
      ps.push_back(std::move(p));
    }
    std::vector<TFigures> out;
    for (std::size_t i = 0; i < ps.size(); ++i) {
      QProcess& p = *ps[i];
      const int limit = (Children[i].seconds + 60) * 1000;
      if (!p.waitForFinished(limit) || p.exitStatus() != QProcess::NormalExit ||
          p.exitCode() != 0) {
        std::fprintf(
            stderr, "bench_window: %s %s failed: %s\n",
            qPrintable(Children[i].program),
            qPrintable(Children[i].args.join(' ')),
            qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        if (p.state() != QProcess::NotRunning) {
          p.kill();  // by its own process id
          p.waitForFinished(3000);
        }
        std::exit(1);
      }
      TFigures f;
      for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split(' ');
        if (kv.size() == 2) f[kv[0].toStdString()] = kv[1].toDouble();
      }
      out.push_back(std::move(f));
    }
    return out;
  }

 private:
  QProcessEnvironment env_;
  QString self_;
  QString bare_;
};

std::vector<double> Column(const std::vector<TFigures>& Runs,
                           const char* Name) {
  std::vector<double> v;
  for (const TFigures& f : Runs) {
    const auto it = f.find(Name);
    if (it != f.end()) v.push_back(it->second);
  }
  return v;
}

std::string List(const std::vector<double>& v, const char* Format) {
  std::string s;
  char buf[64];
  for (double x : v) {
    std::snprintf(buf, sizeof buf, Format, x);
    if (!s.empty()) s += ", ";
    s += buf;
  }
  return s;
}

std::string LoadAverage() {
  QFile f("/proc/loadavg");
  if (!f.open(QIODevice::ReadOnly)) return "?";
  return f.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

void Row(const char* Measure, const std::string& Game, const std::string& Bare,
         const std::string& Ratio, const char* Goal, bool Met) {
  std::printf("%-34s %14s %12s %12s %10s  %s\n", Measure, Game.c_str(),
              Bare.c_str(), Ratio.c_str(), Goal, Met ? "met" : "NOT MET");
}

std::string Fmt(const char* Format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, Format, v);
  return buf;
}

int Driver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 3, startups = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--startups") == 0)
      startups = std::atoi(argv[i + 1]);
  }
  runs = std::max(runs, 1);
  startups = std::max(startups, 1);
  if (!QFileInfo::exists(QCoreApplication::applicationDirPath() +
                         "/bench_bare")) {
    std::fprintf(stderr, "bench_window: bench_bare is not built beside it\n");
    return 1;
  }

  TXServer session;
  QString error;
  if (!session.Start(&error)) {
    std::fprintf(stderr, "bench_window: no X server: %s\n", qPrintable(error));
    return 1;
  }
  TDriver d(session.Environment());
  const std::string load0 = LoadAverage();
  std::printf("Window bench on X display %s; load average %s\n",
              qPrintable(session.Display()), load0.c_str());
  std::fflush(stdout);

  // Start-up: one of each first to warm the caches, then alternately.
  d.Run({d.Startup(false)});
  d.Run({d.Startup(true)});
  std::vector<TFigures> gameStart, bareStart;
  for (int i = 0; i < startups; ++i) {
    const bool gameFirst = i % 2;
    const TFigures a = d.Run({d.Startup(gameFirst)})[0];
    const TFigures b = d.Run({d.Startup(!gameFirst)})[0];
    (gameFirst ? gameStart : bareStart).push_back(a);
    (gameFirst ? bareStart : gameStart).push_back(b);
  }

  // Ticks at 1 ms and peak memory, one process at a time, alternately.
  std::vector<TFigures> gameRate, bareRate;
  for (int i = 0; i < runs; ++i) {
    const bool gameFirst = i % 2;
    const TFigures a =
        d.Run({gameFirst ? d.Game("rate", 10) : d.Bare("rate", 10)})[0];
    const TFigures b =
        d.Run({gameFirst ? d.Bare("rate", 10) : d.Game("rate", 10)})[0];
    (gameFirst ? gameRate : bareRate).push_back(a);
    (gameFirst ? bareRate : gameRate).push_back(b);
  }

  // The quiet runs, side by side.
  std::vector<TChild> quiet;
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Game("slow", 30));
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Game("idle", 10));
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Bare("idle", 10));
  const std::vector<TFigures> q = d.Run(quiet);
  const std::vector<TFigures> slow(q.begin(), q.begin() + runs);
  const std::vector<TFigures> idle(q.begin() + runs, q.begin() + 2 * runs);
  const std::vector<TFigures> bareIdle(q.begin() + 2 * runs, q.end());
  session.Stop();

  std::printf(
      "load average at the end %s; medians of %d runs (start-up %d)\n\n",
      LoadAverage().c_str(), runs, startups);
  std::printf("%-34s %14s %12s %12s %10s\n", "measure", "game", "bare", "ratio",
              "goal");

  for (double ms : Column(gameRate, "interval_ms"))
    if (ms != 1) {
      std::fprintf(stderr, "bench_window: the game ran at %g ms, not 1\n", ms);
      return 1;
    }
  const double gr = Median(Column(gameRate, "rate"));
  const double br = Median(Column(bareRate, "rate"));
  Row("ticks/s at 1 ms (10 s)", Fmt("%.1f", gr), Fmt("%.1f", br),
      Fmt("%.1f %%", 100 * gr / br), ">= 97 %", gr >= 0.97 * br);

  const double sc = Median(Column(slow, "slow_share"));
  Row("CPU at 500 ms (30 s), % of a core", Fmt("%.4f %%", 100 * sc), "", "",
      "<= 0.2 %", sc <= 0.002);
  const double ic = Median(Column(idle, "idle_share"));
  const double bic = Median(Column(bareIdle, "idle_share"));
  Row("CPU, no game (10 s), % of a core", Fmt("%.4f %%", 100 * ic),
      Fmt("%.4f %%", 100 * bic), "", "<= 0.02 %", ic <= 0.0002);

  const double gs = Median(Column(gameStart, "startup_ms"));
  const double bs = Median(Column(bareStart, "startup_ms"));
  Row("start-up to first paint, ms", Fmt("%.1f", gs), Fmt("%.1f", bs),
      Fmt("%.2f x", gs / bs), "<= 1.2 x", gs <= 1.2 * bs);

  const double gm = Median(Column(gameRate, "hwm_kb")) / 1024;
  const double bm = Median(Column(bareRate, "hwm_kb")) / 1024;
  Row("peak resident memory, MiB", Fmt("%.2f", gm), Fmt("%.2f", bm),
      Fmt("%+.2f MiB", gm - bm), "<= +4 MiB", gm - bm <= 4);

  const double sp = Median(Column(slow, "steady_paint_median"));
  Row("repainted per steady tick, px", Fmt("%.0f", sp), "",
      Fmt("%.2f %%", 100 * sp / kFieldPixels), "<= 5 %",
      sp <= 0.05 * kFieldPixels);

  std::printf("\nruns:\n");
  std::printf("  ticks/s at 1 ms     game %s; bare %s\n",
              List(Column(gameRate, "rate"), "%.1f").c_str(),
              List(Column(bareRate, "rate"), "%.1f").c_str());
  std::printf("  CPU during 1 ms     game %s; bare %s (share of a core)\n",
              List(Column(gameRate, "cpu_share"), "%.3f").c_str(),
              List(Column(bareRate, "cpu_share"), "%.3f").c_str());
  std::printf("  restarts in 10 s    %s\n",
              List(Column(gameRate, "restarts"), "%.0f").c_str());
  std::printf("  repainted per tick at 1 ms, px: %s\n",
              List(Column(gameRate, "painted_per_tick"), "%.0f").c_str());
  std::printf("  CPU at 500 ms, s in 30 s: %s (ticks %s, restarts %s)\n",
              List(Column(slow, "slow_cpu_s"), "%.4f").c_str(),
              List(Column(slow, "slow_ticks"), "%.0f").c_str(),
              List(Column(slow, "slow_restarts"), "%.0f").c_str());
  std::printf("  CPU no game, s in 10 s: game %s; bare %s\n",
              List(Column(idle, "idle_cpu_s"), "%.5f").c_str(),
              List(Column(bareIdle, "idle_cpu_s"), "%.5f").c_str());
  std::printf("  timer events, no game, 10 s: game %s; bare %s\n",
              List(Column(idle, "idle_timer_events"), "%.0f").c_str(),
              List(Column(bareIdle, "idle_timer_events"), "%.0f").c_str());
  std::printf("  start-up ms         game %s; bare %s\n",
              List(Column(gameStart, "startup_ms"), "%.1f").c_str(),
              List(Column(bareStart, "startup_ms"), "%.1f").c_str());
  for (const char* phase : {"main_ms", "app_ms", "built_ms", "startup_cpu_ms"})
    std::printf("  start-up %-14s game %.1f; bare %.1f (medians)\n", phase,
                Median(Column(gameStart, phase)),
                Median(Column(bareStart, phase)));
  std::printf("  VmHWM kB            game %s; bare %s\n",
              List(Column(gameRate, "hwm_kb"), "%.0f").c_str(),
              List(Column(bareRate, "hwm_kb"), "%.0f").c_str());
  std::printf(
      "  steady ticks at 500 ms: %s; px repainted median %s, "
      "mean %s, max %s\n",
      List(Column(slow, "steady_ticks"), "%.0f").c_str(),
      List(Column(slow, "steady_paint_median"), "%.0f").c_str(),
      List(Column(slow, "steady_paint_mean"), "%.0f").c_str(),
      List(Column(slow, "steady_paint_max"), "%.0f").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  probe::ChildArgs args;
  if (probe::ParseChild(argc, argv, &args)) return GameChild(argc, argv, args);
  return Driver(argc, argv);
}
