// The window bench: the real main window and board in a real X server,
// against bare Qt (bench_bare.cpp), each a separate process on one private
// Xvfb with openbox (XSession, as the end-to-end tests start theirs;
// ZELVORA_E2E_DISPLAY names a running server to use instead).
//
//   bench_window [--runs N] [--startups N] [--presses N] [--keys-only]
//
// Measures, and prints each figure beside its baseline and against its goal:
//   - key to screen: Left and Right pressed through XTEST (KeyProbe.h), at
//     irregular intervals, and the time until the window's pixels show the
//     piece moved (DAMAGE, then the pixels read back), against a bare widget
//     that fills a rectangle at a new place on each key; with the clock at
//     500 ms and at 1 ms, --presses moves of each (default 250);
//   - ticks per second at the 1 ms period over 10 s, against a bare 1 ms
//     timer running at the same time;
//   - CPU time of the game over 30 s at 500 ms (from its first tick on) and
//     over 10 s with no game started, as a share of one core, and the timer
//     events with no game;
//   - start-up, from just before the process is started to the end of the
//     main window's first paint (handed to the X server), against the bare
//     window;
//   - peak resident memory (VmHWM) after Start and 10 s of play at 1 ms,
//     against the bare window after 10 s of its timer.
// The clock-side figures are medians of --runs runs (default 3), start-up
// of --startups (default 7); --keys-only measures key to screen alone. A
// lost game is restarted at once (the Restart command), as a player would,
// so the clock runs for the whole measurement.
//
// The same binary is the game's child process: bench_window --child MODE N.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameChild.h"
#include "KeyProbe.h"
#include "WindowProbe.h"
#include "XSession.h"

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile P (0 ... 100) of V.
double Percentile(std::vector<double> v, double P) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = std::size_t(std::ceil(P / 100 * double(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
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
  QProcessEnvironment Environment() const { return env_; }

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
        StopProcess(&p);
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

// ------------------------------------------------------------ printing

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

std::string Fmt(const char* Format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, Format, v);
  return buf;
}

// One row of the table; an empty Goal has no verdict.
void Row(const char* Measure, const std::string& Game, const std::string& Bare,
         const std::string& Ratio, const char* Goal, bool Met) {
  std::printf("%-38s %12s %12s %12s %10s  %s\n", Measure, Game.c_str(),
              Bare.c_str(), Ratio.c_str(), Goal,
              *Goal ? (Met ? "met" : "NOT MET") : "");
}

int Driver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 3, startups = 7, presses = 250;
  bool keysOnly = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--keys-only") == 0)
      keysOnly = true;
    else if (value && std::strcmp(argv[i], "--runs") == 0)
      runs = std::atoi(argv[++i]);
    else if (value && std::strcmp(argv[i], "--startups") == 0)
      startups = std::atoi(argv[++i]);
    else if (value && std::strcmp(argv[i], "--presses") == 0)
      presses = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: bench_window [--runs N] [--startups N] "
                   "[--presses N] [--keys-only]\n");
      return 2;
    }
  }
  runs = std::max(runs, 1);
  startups = std::max(startups, 1);
  presses = std::max(presses, 1);
  if (!QFileInfo::exists(QCoreApplication::applicationDirPath() +
                         "/bench_bare")) {
    std::fprintf(stderr, "bench_window: bench_bare is not built beside it\n");
    return 1;
  }

  XSession session;
  QString error;
  if (!session.Start(&error)) {
    std::fprintf(stderr, "bench_window: no X server: %s\n", qPrintable(error));
    return 1;
  }
  TKeyProbe probe;
  std::string why;
  if (!probe.Connect(session.Display().toStdString(), &why)) {
    std::fprintf(stderr, "bench_window: %s\n", why.c_str());
    return 1;
  }
  TDriver d(session.Environment());
  const std::string load0 = LoadAverage();
  std::printf("Window bench on X display %s; load average %s\n",
              qPrintable(session.Display()), load0.c_str());
  std::fflush(stdout);

  // Key to screen, bare first and game second at each period.
  std::map<std::pair<bool, int>, TKeyLatency> latency;
  unsigned seed = 1;
  for (int period : {500, 1})
    for (bool game : {false, true}) {
      const QString program =
          game ? QCoreApplication::applicationFilePath()
               : QCoreApplication::applicationDirPath() + "/bench_bare";
      if (!RunKeys(session, probe, program, game, period, presses, seed++,
                   &latency[{game, period}], &error)) {
        std::fprintf(stderr, "bench_window: key to screen, %s at %d ms: %s\n",
                     game ? "game" : "bare", period, qPrintable(error));
        return 1;
      }
    }

  auto keyRows = [&] {
    for (int period : {500, 1}) {
      const TKeyLatency& g = latency[{true, period}];
      const TKeyLatency& b = latency[{false, period}];
      for (double p : {50.0, 90.0, 99.0}) {
        const double gp = Percentile(g.ms, p), bp = Percentile(b.ms, p);
        const std::string name = Fmt("key to screen at %.0f ms, ", period) +
                                 (p == 50 ? "median" : Fmt("p%.0f", p)) +
                                 ", ms";
        const char* goal = p == 99                    ? "<= 1.25 x"
                           : p == 50 && period == 500 ? "<= 1.1 x"
                                                      : "";
        const double limit = p == 99 ? 1.25 : 1.1;
        Row(name.c_str(), Fmt("%.2f", gp), Fmt("%.2f", bp),
            Fmt("%.2f x", gp / bp), goal, gp <= limit * bp);
      }
    }
  };
  auto keyRuns = [&] {
    for (int period : {500, 1})
      for (bool game : {true, false}) {
        const TKeyLatency& l = latency[{game, period}];
        std::printf(
            "  key to screen %3d ms %s: %zu moves seen of %ld presses (%ld "
            "did not move, %ld not seen in 1 s, %ld pictures unexplained); "
            "min %.2f, max %.2f ms\n",
            period, game ? "game" : "bare", l.ms.size(), l.presses, l.unmoved,
            l.lost, l.unmatched, Percentile(l.ms, 0), Percentile(l.ms, 100));
        for (double p : {50.0, 99.0})
          std::printf(
              "    path, %s of %zu, ms: key event in %.3f, handled %.3f, "
              "paint begun %.3f, change seen %.3f\n",
              p == 50 ? "median" : "p99", l.path.in.size(),
              Percentile(l.path.in, p), Percentile(l.path.handled, p),
              Percentile(l.path.paint, p), Percentile(l.path.seen, p));
      }
  };
  if (keysOnly) {
    session.Stop();
    std::printf("load average at the end %s; key to screen %d moves each\n\n",
                LoadAverage().c_str(), presses);
    std::printf("%-38s %12s %12s %12s %10s\n", "measure", "game", "bare",
                "ratio", "goal");
    keyRows();
    std::printf("\nruns:\n");
    keyRuns();
    return 0;
  }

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

  // Ticks at 1 ms and peak memory, the game and the bare timer side by
  // side, so that both see the same load of a shared machine (each uses a
  // few per cent of a core).
  std::vector<TFigures> gameRate, bareRate;
  for (int i = 0; i < runs; ++i) {
    const std::vector<TFigures> f =
        d.Run({d.Game("rate", 10), d.Bare("rate", 10)});
    gameRate.push_back(f[0]);
    bareRate.push_back(f[1]);
  }

  // The quiet runs, side by side: each uses a tiny fraction of a core, and
  // CPU time is counted per process.
  std::vector<TChild> quiet;
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Game("slow", 30));
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Game("idle", 10));
  for (int i = 0; i < runs; ++i) quiet.push_back(d.Bare("idle", 10));
  const std::vector<TFigures> q = d.Run(quiet);
  const std::vector<TFigures> slow(q.begin(), q.begin() + runs);
  const std::vector<TFigures> idle(q.begin() + runs, q.begin() + 2 * runs);
  const std::vector<TFigures> bareIdle(q.begin() + 2 * runs, q.end());
  session.Stop();

  for (double ms : Column(gameRate, "interval_ms"))
    if (ms != 1) {
      std::fprintf(stderr, "bench_window: the game ran at %g ms, not 1\n", ms);
      return 1;
    }

  std::printf(
      "load average at the end %s; key to screen %d moves each; clock "
      "figures medians of %d runs (start-up %d)\n\n",
      LoadAverage().c_str(), presses, runs, startups);
  std::printf("%-38s %12s %12s %12s %10s\n", "measure", "game", "bare", "ratio",
              "goal");

  keyRows();

  const double gr = Median(Column(gameRate, "rate"));
  const double br = Median(Column(bareRate, "rate"));
  Row("ticks/s at 1 ms (10 s)", Fmt("%.1f", gr), Fmt("%.1f", br),
      Fmt("%.1f %%", 100 * gr / br), ">= 98 %", gr >= 0.98 * br);

  const double sc = Median(Column(slow, "slow_share"));
  Row("CPU at 500 ms (30 s), % of a core", Fmt("%.4f %%", 100 * sc), "", "",
      "<= 0.2 %", sc <= 0.002);
  const double ic = Median(Column(idle, "idle_share"));
  const double bic = Median(Column(bareIdle, "idle_share"));
  Row("CPU, no game (10 s), % of a core", Fmt("%.4f %%", 100 * ic),
      Fmt("%.4f %%", 100 * bic), "", "", true);
  const std::vector<double> timers = Column(idle, "idle_timer_events");
  const double most =
      timers.empty() ? 0 : *std::max_element(timers.begin(), timers.end());
  Row("timer events, no game (10 s)", Fmt("%.0f", most),
      Fmt("%.0f", Median(Column(bareIdle, "idle_timer_events"))), "", "0",
      most == 0);

  const double gs = Median(Column(gameStart, "startup_ms"));
  const double bs = Median(Column(bareStart, "startup_ms"));
  Row("start-up to first paint, ms", Fmt("%.1f", gs), Fmt("%.1f", bs),
      Fmt("%.2f x", gs / bs), "<= 1.1 x", gs <= 1.1 * bs);

  const double gm = Median(Column(gameRate, "hwm_kb")) / 1024;
  const double bm = Median(Column(bareRate, "hwm_kb")) / 1024;
  Row("peak resident memory, MiB", Fmt("%.2f", gm), Fmt("%.2f", bm),
      Fmt("%+.2f MiB", gm - bm), "<= +2 MiB", gm - bm <= 2);

  std::printf("\nruns:\n");
  keyRuns();
  std::printf("  ticks/s at 1 ms     game %s; bare %s\n",
              List(Column(gameRate, "rate"), "%.1f").c_str(),
              List(Column(bareRate, "rate"), "%.1f").c_str());
  std::printf("  CPU during 1 ms     game %s; bare %s (share of a core)\n",
              List(Column(gameRate, "cpu_share"), "%.3f").c_str(),
              List(Column(bareRate, "cpu_share"), "%.3f").c_str());
  std::printf("  restarts in 10 s    %s\n",
              List(Column(gameRate, "restarts"), "%.0f").c_str());
  std::printf("  CPU at 500 ms, s in 30 s: %s (ticks %s, restarts %s)\n",
              List(Column(slow, "slow_cpu_s"), "%.4f").c_str(),
              List(Column(slow, "slow_ticks"), "%.0f").c_str(),
              List(Column(slow, "slow_restarts"), "%.0f").c_str());
  std::printf("  CPU no game, s in 10 s: game %s; bare %s\n",
              List(Column(idle, "idle_cpu_s"), "%.5f").c_str(),
              List(Column(bareIdle, "idle_cpu_s"), "%.5f").c_str());
  std::printf("  timer events, no game, 10 s: game %s; bare %s\n",
              List(timers, "%.0f").c_str(),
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  probe::ChildArgs args;
  if (probe::ParseChild(argc, argv, &args)) return GameChild(argc, argv, args);
  return Driver(argc, argv);
}
