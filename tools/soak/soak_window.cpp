// Soak of the real window: the program's main window on a real display (run
// it under Xvfb, as tools/soak.sh does), first started many times in a row,
// then played at 1 ms for a set time by random keys and menu commands sent
// through the window's own event handling. Every tick and every key or
// command is checked against the board's invariants
// (tests/engine/Invariants.h); resident memory is sampled throughout.
//
// Usage: soak_window [seconds 600] [sample every n seconds 10] [starts 3000]
// Prints the memory after each thousand Starts, then one line per sample:
// seconds, resident kB, ticks, keys, Starts, restarts, losses. Exit status
// 0 when clean; 1 on a broken invariant or an uncaught error; 3 when
// resident memory grew by more than 4 MB from the first fifth of the run to
// its end, or by more than 2 MB over the last thousand Starts.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Invariants.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/qt/Keys.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

// Resident memory of this process in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct TSoak {
  TFormMain* form = nullptr;
  std::unique_ptr<play::TPlayChecker> checker;
  std::mt19937 rng{20261215};
  std::string fault;
  long ticks = 0, keys = 0, starts = 0, restarts = 0, losses = 0;

  void Note(const std::string& what) {
    if (fault.empty() && !what.empty()) {
      fault = what;
      std::fprintf(stderr, "broken invariant: %s\n", what.c_str());
      Application->Terminate();
    }
  }

  // Checks the board a Start made and brackets every tick of its clock.
  void Follow() {
    if (!DispGroup) return;
    checker = std::make_unique<play::TPlayChecker>(*DispGroup);
    Note(checker->Painted());
    TNotifyEvent inner = DispGroup->timer->OnTimer;
    DispGroup->timer->OnTimer = [this, inner](TObject* s) {
      if (!checker) return inner(s);
      checker->Before(play::TOp::Tick);
      inner(s);
      Note(checker->After());
      ++ticks;
      if (checker->Lost()) ++losses;
    };
  }

  void Command(TMenuItem* item, play::TOp op, std::uint32_t arg) {
    if (checker) checker->Before(op, arg);
    QtAction(item)->trigger();
    if (checker) Note(checker->After());
  }

  void Start() {
    checker.reset();
    QtAction(form->N2)->trigger();
    ++starts;
    Follow();
  }

  void Fastest() {
    for (int i = 0; i < 6; ++i) {
      const std::uint32_t ms = DispGroup ? DispGroup->getinterval() : 0;
      Command(form->N11, play::TOp::SetInterval, ms > 100 ? ms - 100 : 1);
    }
  }

  // A key pressed and released on the window, through its event handling.
  void Press(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    if (checker) checker->Before(play::TOp::Key, VirtualKey(key));
    QApplication::sendEvent(QtWindow(form), &press);
    QApplication::sendEvent(QtWindow(form), &release);
    if (checker) Note(checker->After());
    ++keys;
  }

  // One move of the player.
  void Act() {
    if (!DispGroup) return Start();
    const int r = int(rng() % 1000);
    if (checker && checker->Lost()) {
      // A lost game: restart it, carry on with Enter, or start anew.
      if (r < 600) {
        ++restarts;
        return Command(form->N13, play::TOp::Restart, 0);
      }
      if (r < 800) return Press(Qt::Key_Return);
      Start();
      return Fastest();
    }
    if (!DispGroup->getrunning())
      return Command(form->N21, play::TOp::SetRunning, 1);
    static const Qt::Key kKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                    Qt::Key_Down, Qt::Key_Space, Qt::Key_A};
    if (r < 960) return Press(kKeys[rng() % std::size(kKeys)]);
    if (r < 975)
      return Command(form->N14, play::TOp::SetGrid, !DispGroup->showgrid);
    if (r < 985) return Command(form->N21, play::TOp::SetRunning, 0);
    if (r < 990) {
      ++restarts;
      return Command(form->N13, play::TOp::Restart, 0);
    }
    if (r < 998) {
      Start();
      return Fastest();
    }
    // About, modal, with the clock ticking behind it for 20 ms.
    QTimer::singleShot(20, [] {
      if (FormAbout) QtWindow(FormAbout)->close();
    });
    QtAction(form->N9)->trigger();
    if (checker) Note(checker->Check());
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
  const int every = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const int startsInARow = argc > 3 ? std::atoi(argv[3]) : 3000;

  TApplication application(argc, argv);
  bool failed = false;
  Application->OnException = [&](TObject*, const std::exception& e) {
    std::fprintf(stderr, "uncaught error: %s\n", e.what());
    failed = true;
    Application->Terminate();
  };
  Application->Initialize();
  Application->CreateForm(FormMain);
  TSoak soak;
  soak.form = FormMain;
  QtWindow(FormMain)->show();
  QApplication::processEvents();

  // Many Starts in a row: each releases the board before it, so memory
  // stays where the first thousand left it.
  std::vector<long> startKb{ResidentKb()};
  std::printf("Starts in a row: resident %ld kB before", startKb.back());
  for (int i = 1; i <= startsInARow; ++i) {
    soak.Start();
    // What the event loop does between two commands, objects whose deletion
    // the toolkit deferred (its layout animations) included.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (i % 1000 == 0) {
      startKb.push_back(ResidentKb());
      std::printf(", %ld kB after %d", startKb.back(), i);
    }
  }
  std::printf("\n");
  soak.Start();
  soak.Fastest();

  // The timed run at 1 ms.
  std::printf("seconds,resident_kb,ticks,keys,starts,restarts,losses\n");
  std::vector<long> samples;
  QElapsedTimer clock;
  clock.start();
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [&] { soak.Act(); });
  player.start(2);
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    samples.push_back(ResidentKb());
    std::printf("%lld,%ld,%ld,%ld,%ld,%ld,%ld\n", clock.elapsed() / 1000,
                samples.back(), soak.ticks, soak.keys, soak.starts,
                soak.restarts, soak.losses);
    std::fflush(stdout);
    if (clock.elapsed() >= qint64(seconds) * 1000) {
      player.stop();
      soak.checker.reset();
      QtAction(FormMain->N7)->trigger();  // Exit: the board goes, the loop ends
    }
  });
  sampler.start(every * 1000);
  Application->Run();

  if (failed || !soak.fault.empty()) return 1;
  int status = 0;
  if (startKb.size() >= 3 &&
      startKb.back() - startKb[startKb.size() - 2] > 2048) {
    std::printf("memory grew over the last thousand Starts\n");
    status = 3;
  }
  if (samples.size() >= 5) {
    const long warm = samples[samples.size() / 5];
    const long top = *std::max_element(samples.begin(), samples.end());
    std::printf(
        "resident memory: %ld kB at a fifth of the run, %ld kB at "
        "the end, %ld kB at most\n",
        warm, samples.back(), top);
    if (samples.back() - warm > 4096) {
      std::printf("memory grew during the run\n");
      status = 3;
    }
  }
  std::printf("%ld ticks, %ld keys, %ld Starts, %ld restarts, %ld losses\n",
              soak.ticks, soak.keys, soak.starts, soak.restarts, soak.losses);
  return status;
}
