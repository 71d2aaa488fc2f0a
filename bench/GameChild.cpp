#include "GameChild.h"

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "WindowProbe.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"

namespace {

// Plays the real window: Start, the clock's ticks counted, a lost game
// restarted. OnChange runs after every tick and every restart.
class TPlayer : public QObject {
 public:
  long ticks = 0;
  long restarts = 0;
  std::function<void(long)> OnTick;  // after each tick, with the count
  std::function<void()> OnChange;

  // Start (at 500 ms, a fresh game's period); ticks counted from now on.
  void Start() {
    QtAction(FormMain->N2)->trigger();
    TNotifyEvent inner = DispGroup->timer->OnTimer;
    DispGroup->timer->OnTimer = [this, inner](TObject* Sender) {
      inner(Sender);
      ++ticks;
      if (OnChange) OnChange();
      if (!DispGroup->getrunning()) {
        ++restarts;
        QMetaObject::invokeMethod(
            this,
            [this] {
              QtAction(FormMain->N13)->trigger();
              if (OnChange) OnChange();
            },
            Qt::QueuedConnection);
      }
      if (OnTick) OnTick(ticks);
    };
  }

  // Faster five times: 500 ... 1 ms.
  void Fastest() {
    for (int i = 0; i < 5; ++i) QtAction(FormMain->N11)->trigger();
  }
};

// Tells the probe every state the field goes through: after each tick,
// restart and key, a line "s TIME FINGERPRINT" (TIME on the monotonic
// clock, the fingerprint of the image's canvas, probe::Fingerprint); after
// each key also "k KEY MOVED STATE IN HANDLED": the key code, whether the
// falling piece went one column sideways, the number of the state the key
// left, when the key event came in and when the window's handler had done
// with it; and "p TIME" for the start of each paint of the image. The lines
// are kept and written once the paint after them is done (or, with no
// paint, at a later tick), so that writing them adds nothing to the path
// from a key to the screen.
class TFieldLog : public QObject {
 public:
  long states = 0;

  void State() {
    Keep();
    if (lines_.size() > 4096) Write();
  }

  void WatchKeys() {
    qApp->installEventFilter(this);
    QtWidget(FormMain->Image1)->installEventFilter(this);
    TForm::TKeyEvent inner = FormMain->OnKeyDown;
    FormMain->OnKeyDown = [this, inner](TObject* Sender, std::uint16_t& Key,
                                        TShiftState Shift) {
      const std::uint16_t key = Key;
      const TDiamonds* before = DispGroup->diamond;
      const int x = before->x, y = before->y, active = before->active;
      inner(Sender, Key, Shift);
      keyOut_ = probe::NowNs();
      const TDiamonds* after = DispGroup->diamond;
      const bool moved = after == before && active > 0 && after->y == y &&
                         std::abs(after->x - x) == 1;
      Keep();
      Line("k %d %d %ld %lld %lld\n", int(key), int(moved), states - 1,
           static_cast<long long>(keyIn_), static_cast<long long>(keyOut_));
    };
  }

  // Writes out the lines kept.
  void Write() {
    std::fwrite(lines_.data(), 1, lines_.size(), stdout);
    std::fflush(stdout);
    lines_.clear();
  }

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    // The first receiver of a key press; it may go on to the parents.
    if (Event->type() == QEvent::KeyPress && Object->isWidgetType() &&
        keyIn_ <= keyOut_)
      keyIn_ = probe::NowNs();
    if (Event->type() == QEvent::Paint &&
        Object == QtWidget(FormMain->Image1)) {
      Line("p %lld\n", static_cast<long long>(probe::NowNs()));
      // Runs once the repaint this paint belongs to has gone to the server.
      if (!writing_) {
        writing_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              writing_ = false;
              Write();
            },
            Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  template <class... A>
  void Line(const char* Format, A... Args) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, Format, Args...);
    lines_.append(line, std::size_t(n));
  }

  // Keeps the state line of the canvas as it is now.
  void Keep() {
    TCanvas* c = FormMain->Image1->Canvas();
    const std::uint32_t h = probe::Fingerprint([c](int X, int Y) {
      const TColor p = c->Pixels(X, Y);
      return std::uint32_t(GetRValue(p) << 16 | GetGValue(p) << 8 |
                           GetBValue(p));
    });
    Line("s %lld %u\n", static_cast<long long>(probe::NowNs()), h);
    ++states;
  }

  std::string lines_;
  bool writing_ = false;
  std::int64_t keyIn_ = 0;
  std::int64_t keyOut_ = 0;
};

void Finish() {
  QMetaObject::invokeMethod(
      qApp, [] { Application->Terminate(); }, Qt::QueuedConnection);
}

}  // namespace

int GameChild(int argc, char** argv, const probe::ChildArgs& Args) {
  probe::Mark("main_ms", Args.mode, Args.value);
  TApplication application(argc, argv);
  Application->Initialize();
  probe::Mark("app_ms", Args.mode, Args.value);
  Application->CreateForm(FormMain);
  TPlayer player;
  TFieldLog log;
  const int seconds = int(Args.value);
  bool known = true;

  auto rate = [&] {
    player.Start();
    player.Fastest();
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
      Finish();
    };
    player.Start();
  };

  // Plays at the period in Args.value (500 or 1) until ended, telling the
  // probe where the field is and every state it goes through.
  auto keys = [&] {
    player.OnChange = [&] { log.State(); };
    player.Start();
    if (Args.value == 1) player.Fastest();
    log.WatchKeys();
    probe::Print("interval_ms", DispGroup->getinterval());
    log.State();
    log.Write();
    probe::PrintReady(QtWindow(FormMain), QtWidget(FormMain->Image1));
  };

  probe::FirstPaint painted(QtWindow(FormMain), [&] {
    if (Args.mode == "startup") {
      probe::PrintStartup(Args.value);
      return Finish();
    }
    // Let the window manager's framing and placing settle first.
    QTimer::singleShot(1000, &player, [&] {
      if (Args.mode == "idle") return probe::MeasureIdle(seconds, Finish);
      if (Args.mode == "rate") return rate();
      if (Args.mode == "slow") return slow();
      if (Args.mode == "keys") return keys();
      std::fprintf(stderr, "unknown mode %s\n", Args.mode.c_str());
      known = false;
      Finish();
    });
  });
  probe::Mark("built_ms", Args.mode, Args.value);
  Application->Run();
  return known ? 0 : 2;
}
