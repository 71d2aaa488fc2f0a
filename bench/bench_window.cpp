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
// main() takes the measurements one after another, a function each: key to
// screen, start-up, the clock (whose runs give the peak memory too) and
// CPU; then prints the table in the order above and, under "runs:", each
// run's figures. The same binary is the game's child
// process (GameChild.h): bench_window --child MODE N.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameChild.h"
#include "KeyProbe.h"
#include "WindowProbe.h"
#include "XSession.h"

namespace {

// ------------------------------------------------------------ figures

// A child's "name value" lines.
using TFigures = std::map<std::string, double>;

// The runs of one measurement, the game's and the bare window's.
struct TRuns {
  std::vector<TFigures> game, bare;
};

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

// Name in each of Runs that has it.
std::vector<double> Column(const std::vector<TFigures>& Runs,
                           const char* Name) {
  std::vector<double> v;
  for (const TFigures& f : Runs) {
    const auto it = f.find(Name);
    if (it != f.end()) v.push_back(it->second);
  }
  return v;
}

std::string Fmt(const char* Format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, Format, v);
  return buf;
}

std::string List(const std::vector<double>& v, const char* Format) {
  std::string s;
  for (double x : v) {
    if (!s.empty()) s += ", ";
    s += Fmt(Format, x);
  }
  return s;
}

std::string LoadAverage() {
  QFile f("/proc/loadavg");
  if (!f.open(QIODevice::ReadOnly)) return "?";
  return f.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

// The line above the table, and its head.
void Head(int Presses, const std::string& More) {
  std::printf("load average at the end %s; key to screen %d moves each%s\n\n",
              LoadAverage().c_str(), Presses, More.c_str());
  std::printf("%-38s %12s %12s %12s %10s\n", "measure", "game", "bare", "ratio",
              "goal");
}

// One row of the table; an empty Goal has no verdict.
void Row(const char* Measure, const std::string& Game, const std::string& Bare,
         const std::string& Ratio, const char* Goal, bool Met) {
  std::printf("%-38s %12s %12s %12s %10s  %s\n", Measure, Game.c_str(),
              Bare.c_str(), Ratio.c_str(), Goal,
              *Goal ? (Met ? "met" : "NOT MET") : "");
}

// One line under "runs:": Name in every run of the game and of the bare
// window, then After.
void RunsLine(const char* Label, const TRuns& Runs, const char* Name,
              const char* Format, const char* After = "") {
  std::printf("  %-19s game %s; bare %s%s\n", Label,
              List(Column(Runs.game, Name), Format).c_str(),
              List(Column(Runs.bare, Name), Format).c_str(), After);
}

// ------------------------------------------------------------ children

// The program of the game's child (this one) or of the bare window's.
QString Program(bool Game) {
  return Game ? QCoreApplication::applicationFilePath()
              : QCoreApplication::applicationDirPath() + "/bench_bare";
}

struct TChild {
  QString program;
  QStringList args;
  int seconds;  // how long it measures
};

TChild Child(bool Game, const char* Mode, int Value) {
  return {Program(Game), {"--child", Mode, QString::number(Value)}, Value};
}

// "@" stands for the time just before the process starts.
TChild Startup(bool Game) {
  return {Program(Game), {"--child", "startup", "@"}, 0};
}

// Runs Children side by side on the session's display and puts their
// figures in *Out, in order. False with the reason in *Error when any of
// them fails; all of them are ended then.
bool Run(const XSession& Session, const std::vector<TChild>& Children,
         std::vector<TFigures>* Out, QString* Error) {
  std::vector<std::unique_ptr<QProcess>> ps;
  for (const TChild& c : Children) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(Session.Environment());
    QStringList args = c.args;
    for (QString& a : args)
      if (a == "@") a = QString::number(probe::NowNs());
    p->start(c.program, args);
    ps.push_back(std::move(p));
  }
  Out->clear();
  for (std::size_t i = 0; i < ps.size(); ++i) {
    QProcess& p = *ps[i];
    const int limit = (Children[i].seconds + 60) * 1000;
    if (!p.waitForFinished(limit) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
      *Error = QString("%1 %2 failed: %3")
                   .arg(Children[i].program, Children[i].args.join(' '),
                        QString::fromLocal8Bit(p.readAllStandardError()));
      for (auto& q : ps) StopProcess(q.get());
      return false;
    }
    TFigures f;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> kv = line.trimmed().split(' ');
      if (kv.size() == 2) f[kv[0].toStdString()] = kv[1].toDouble();
    }
    Out->push_back(std::move(f));
  }
  return true;
}

// ------------------------------------------------------------ key to screen

// By (game, period in ms).
using TKeys = std::map<std::pair<bool, int>, TKeyLatency>;

// At 500 ms and at 1 ms, the bare widget first and the game second.
bool KeyToScreen(const XSession& Session, TKeyProbe& Probe, int Presses,
                 TKeys* Out, QString* Error) {
  unsigned seed = 1;
  for (int period : {500, 1})
    for (bool game : {false, true})
      if (!RunKeys(Session, Probe, Program(game), game, period, Presses, seed++,
                   &(*Out)[{game, period}], Error)) {
        *Error = QString("key to screen, %1 at %2 ms: %3")
                     .arg(game ? "game" : "bare")
                     .arg(period)
                     .arg(*Error);
        return false;
      }
  return true;
}

void KeyRows(const TKeys& Keys) {
  for (int period : {500, 1}) {
    const TKeyLatency& g = Keys.at({true, period});
    const TKeyLatency& b = Keys.at({false, period});
    for (double p : {50.0, 90.0, 99.0}) {
      const double gp = Percentile(g.ms, p), bp = Percentile(b.ms, p);
      const std::string name = Fmt("key to screen at %.0f ms, ", period) +
                               (p == 50 ? "median" : Fmt("p%.0f", p)) + ", ms";
      const char* goal = p == 99                    ? "<= 1.25 x"
                         : p == 50 && period == 500 ? "<= 1.1 x"
                                                    : "";
      const double limit = p == 99 ? 1.25 : 1.1;
      Row(name.c_str(), Fmt("%.2f", gp), Fmt("%.2f", bp),
          Fmt("%.2f x", gp / bp), goal, gp <= limit * bp);
    }
  }
}

void KeyRuns(const TKeys& Keys) {
  for (int period : {500, 1})
    for (bool game : {true, false}) {
      const TKeyLatency& l = Keys.at({game, period});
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
}

// ------------------------------------------------------------ start-up

// One of each first to warm the caches (not kept), then Startups of each,
// one after the other, alternating which goes first.
bool StartUp(const XSession& Session, int Startups, TRuns* Out,
             QString* Error) {
  std::vector<TFigures> a, b;
  if (!Run(Session, {Startup(false)}, &a, Error) ||
      !Run(Session, {Startup(true)}, &a, Error))
    return false;
  for (int i = 0; i < Startups; ++i) {
    const bool gameFirst = i % 2;
    if (!Run(Session, {Startup(gameFirst)}, &a, Error) ||
        !Run(Session, {Startup(!gameFirst)}, &b, Error))
      return false;
    (gameFirst ? Out->game : Out->bare).push_back(a[0]);
    (gameFirst ? Out->bare : Out->game).push_back(b[0]);
  }
  return true;
}

void StartUpRow(const TRuns& Runs) {
  const double gs = Median(Column(Runs.game, "startup_ms"));
  const double bs = Median(Column(Runs.bare, "startup_ms"));
  Row("start-up to first paint, ms", Fmt("%.1f", gs), Fmt("%.1f", bs),
      Fmt("%.2f x", gs / bs), "<= 1.1 x", gs <= 1.1 * bs);
}

void StartUpRuns(const TRuns& Runs) {
  RunsLine("start-up ms", Runs, "startup_ms", "%.1f");
  for (const char* phase : {"main_ms", "app_ms", "built_ms", "startup_cpu_ms"})
    std::printf("  start-up %-14s game %.1f; bare %.1f (medians)\n", phase,
                Median(Column(Runs.game, phase)),
                Median(Column(Runs.bare, phase)));
}

// ------------------------------------------------------------ the clock

// Ticks at 1 ms over 10 s, the game and the bare timer side by side, so
// that both see the same load of a shared machine (each uses a few per
// cent of a core); Runs times. The peak memory comes from the same runs.
bool Clock(const XSession& Session, int Runs, TRuns* Out, QString* Error) {
  for (int i = 0; i < Runs; ++i) {
    std::vector<TFigures> f;
    if (!Run(Session, {Child(true, "rate", 10), Child(false, "rate", 10)}, &f,
             Error))
      return false;
    Out->game.push_back(f[0]);
    Out->bare.push_back(f[1]);
  }
  for (double ms : Column(Out->game, "interval_ms"))
    if (ms != 1) {
      *Error = QString("the game ran at %1 ms, not 1").arg(ms);
      return false;
    }
  return true;
}

void ClockRow(const TRuns& Runs) {
  const double gr = Median(Column(Runs.game, "rate"));
  const double br = Median(Column(Runs.bare, "rate"));
  Row("ticks/s at 1 ms (10 s)", Fmt("%.1f", gr), Fmt("%.1f", br),
      Fmt("%.1f %%", 100 * gr / br), ">= 98 %", gr >= 0.98 * br);
}

void ClockRuns(const TRuns& Runs) {
  RunsLine("ticks/s at 1 ms", Runs, "rate", "%.1f");
  RunsLine("CPU during 1 ms", Runs, "cpu_share", "%.3f", " (share of a core)");
  std::printf("  restarts in 10 s    %s\n",
              List(Column(Runs.game, "restarts"), "%.0f").c_str());
}

// ------------------------------------------------------------ CPU

struct TCpu {
  std::vector<TFigures> slow;  // the game at 500 ms, 30 s
  TRuns idle;                  // no game, 10 s
};

// The quiet runs, all side by side: each uses a tiny fraction of a core,
// and CPU time is counted per process.
bool Cpu(const XSession& Session, int Runs, TCpu* Out, QString* Error) {
  std::vector<TChild> quiet;
  for (int i = 0; i < Runs; ++i) quiet.push_back(Child(true, "slow", 30));
  for (int i = 0; i < Runs; ++i) quiet.push_back(Child(true, "idle", 10));
  for (int i = 0; i < Runs; ++i) quiet.push_back(Child(false, "idle", 10));
  std::vector<TFigures> q;
  if (!Run(Session, quiet, &q, Error)) return false;
  Out->slow.assign(q.begin(), q.begin() + Runs);
  Out->idle.game.assign(q.begin() + Runs, q.begin() + 2 * Runs);
  Out->idle.bare.assign(q.begin() + 2 * Runs, q.end());
  return true;
}

// The most timer events any idle run of the game saw.
double MostTimers(const TCpu& Cpu) {
  const std::vector<double> t = Column(Cpu.idle.game, "idle_timer_events");
  return t.empty() ? 0 : *std::max_element(t.begin(), t.end());
}

void CpuRows(const TCpu& Cpu) {
  const double sc = Median(Column(Cpu.slow, "slow_share"));
  Row("CPU at 500 ms (30 s), % of a core", Fmt("%.4f %%", 100 * sc), "", "",
      "<= 0.2 %", sc <= 0.002);
  const double ic = Median(Column(Cpu.idle.game, "idle_share"));
  const double bic = Median(Column(Cpu.idle.bare, "idle_share"));
  Row("CPU, no game (10 s), % of a core", Fmt("%.4f %%", 100 * ic),
      Fmt("%.4f %%", 100 * bic), "", "", true);
  const double most = MostTimers(Cpu);
  Row("timer events, no game (10 s)", Fmt("%.0f", most),
      Fmt("%.0f", Median(Column(Cpu.idle.bare, "idle_timer_events"))), "", "0",
      most == 0);
}

void CpuRuns(const TCpu& Cpu) {
  std::printf("  CPU at 500 ms, s in 30 s: %s (ticks %s, restarts %s)\n",
              List(Column(Cpu.slow, "slow_cpu_s"), "%.4f").c_str(),
              List(Column(Cpu.slow, "slow_ticks"), "%.0f").c_str(),
              List(Column(Cpu.slow, "slow_restarts"), "%.0f").c_str());
  RunsLine("CPU no game, s in 10 s:", Cpu.idle, "idle_cpu_s", "%.5f");
  RunsLine("timer events, no game, 10 s:", Cpu.idle, "idle_timer_events",
           "%.0f");
}

// ------------------------------------------------------------ memory

// Peak resident memory, at the end of the clock's runs.
void MemoryRow(const TRuns& Clock) {
  const double gm = Median(Column(Clock.game, "hwm_kb")) / 1024;
  const double bm = Median(Column(Clock.bare, "hwm_kb")) / 1024;
  Row("peak resident memory, MiB", Fmt("%.2f", gm), Fmt("%.2f", bm),
      Fmt("%+.2f MiB", gm - bm), "<= +2 MiB", gm - bm <= 2);
}

void MemoryRuns(const TRuns& Clock) {
  RunsLine("VmHWM kB", Clock, "hwm_kb", "%.0f");
}

// ------------------------------------------------------------ options

struct TOptions {
  int runs = 3, startups = 7, presses = 250;
  bool keysOnly = false;
};

bool ParseOptions(int argc, char** argv, TOptions* Out) {
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--keys-only") == 0)
      Out->keysOnly = true;
    else if (value && std::strcmp(argv[i], "--runs") == 0)
      Out->runs = std::atoi(argv[++i]);
    else if (value && std::strcmp(argv[i], "--startups") == 0)
      Out->startups = std::atoi(argv[++i]);
    else if (value && std::strcmp(argv[i], "--presses") == 0)
      Out->presses = std::atoi(argv[++i]);
    else
      return false;
  }
  Out->runs = std::max(Out->runs, 1);
  Out->startups = std::max(Out->startups, 1);
  Out->presses = std::max(Out->presses, 1);
  return true;
}

int Fail(const QString& Why) {
  std::fprintf(stderr, "bench_window: %s\n", qPrintable(Why));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  probe::ChildArgs child;
  if (probe::ParseChild(argc, argv, &child))
    return GameChild(argc, argv, child);

  QCoreApplication app(argc, argv);
  TOptions o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: bench_window [--runs N] [--startups N] "
                 "[--presses N] [--keys-only]\n");
    return 2;
  }
  if (!QFileInfo::exists(Program(false)))
    return Fail("bench_bare is not built beside it");
  XSession session;
  QString error;
  if (!session.Start(&error)) return Fail("no X server: " + error);
  TKeyProbe probe;
  std::string why;
  if (!probe.Connect(session.Display().toStdString(), &why))
    return Fail(QString::fromStdString(why));
  std::printf("Window bench on X display %s; load average %s\n",
              qPrintable(session.Display()), LoadAverage().c_str());
  std::fflush(stdout);

  TKeys keys;
  if (!KeyToScreen(session, probe, o.presses, &keys, &error))
    return Fail(error);
  if (o.keysOnly) {
    session.Stop();
    Head(o.presses, "");
    KeyRows(keys);
    std::printf("\nruns:\n");
    KeyRuns(keys);
    return 0;
  }
  TRuns startup, clock;
  TCpu cpu;
  if (!StartUp(session, o.startups, &startup, &error) ||
      !Clock(session, o.runs, &clock, &error) ||
      !Cpu(session, o.runs, &cpu, &error))
    return Fail(error);
  session.Stop();

  Head(o.presses, "; clock figures medians of " + std::to_string(o.runs) +
                      " runs (start-up " + std::to_string(o.startups) + ")");
  KeyRows(keys);
  ClockRow(clock);
  CpuRows(cpu);
  StartUpRow(startup);
  MemoryRow(clock);
  std::printf("\nruns:\n");
  KeyRuns(keys);
  ClockRuns(clock);
  CpuRuns(cpu);
  StartUpRuns(startup);
  MemoryRuns(clock);
  return 0;
}
