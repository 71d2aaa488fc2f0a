// Random play through the main window's real handlers on the offscreen
// platform: random keys pressed on the window, menu commands chosen through
// their items (Start in mid-game, Start with the tile sheet missing, About
// opened and closed, Exit with keys and a tick queued), and the clock left
// to tick in the event loop. After every step the window's state is checked
// (started, the board's presence, its canvas, the clock) and the board's
// invariants with it (tests/engine/Invariants.h), every tick included.
//
// ZELVORA_RANDOM_WINDOW_STEPS sets the steps per session (default 250).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/Invariants.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/Menus.h"
#include "platform/qt/Keys.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

struct TKey {
  Qt::Key key;
  Qt::KeyboardModifiers mods;
};
// The game's keys, Enter both ways, and keys the game does not use.
const TKey kKeys[] = {
    {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Up, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},  {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
    {Qt::Key_A, Qt::NoModifier},      {Qt::Key_Escape, Qt::NoModifier},
    {Qt::Key_F1, Qt::NoModifier},     {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_5, Qt::KeypadModifier},
    {Qt::Key_Up, Qt::ShiftModifier},  {Qt::Key_Backspace, Qt::NoModifier},
};

class RandomWindow : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  void Open() {
    app = std::make_unique<GameApplication>();
    form = app->Form();
    QtWindow(form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(form)));
  }

  void Close() {
    checker.reset();
    app.reset();  // frees the window and any board with it
    form = nullptr;
  }

  void Note(const std::string& what) {
    if (fault.empty() && !what.empty()) fault = what;
  }

  void Log(std::string step) {
    log.push_back(std::move(step));
    if (log.size() > 30) log.pop_front();
  }
  std::string Trail() const {
    std::string s = "\nlast steps:";
    for (const auto& step : log) s += "\n  " + step;
    return s;
  }

  // Follows the board a Start made: checks its first picture and brackets
  // every tick of its clock.
  void Follow() {
    checker = std::make_unique<play::TPlayChecker>(*DispGroup);
    Note(checker->Painted());
    TTimer& timer = *DispGroup->timer;
    TNotifyEvent inner = timer.OnTimer;
    timer.OnTimer = [this, inner](TObject* s) {
      if (!checker) return inner(s);
      checker->Before(play::TOp::Tick);
      inner(s);
      Note(checker->After());
      ++ticks;
    };
  }

  // The window's own state: a board exactly while started, drawing on the
  // image; a board just made is running at 500 ms with the grid off.
  void CheckWindow(bool justStarted) {
    if (form->started != (DispGroup != nullptr))
      Note("started is " + std::to_string(form->started) + " with the board " +
           (DispGroup ? "present" : "absent"));
    if (!DispGroup) return;
    if (DispGroup->canvas != form->Image1->Canvas())
      Note("the board draws elsewhere than on the image");
    if (justStarted &&
        (!DispGroup->getrunning() || DispGroup->getinterval() != 500 ||
         DispGroup->showgrid || DispGroup->score != 0))
      Note("a new game is not running at 500 ms with score 0 and no grid");
    if (!QtWindow(form)->isVisible()) Note("the window went away");
  }

  // A menu command that acts on the board, bracketed as its operation.
  void Command(TMenuItem* item, play::TOp op, std::uint32_t arg) {
    if (checker) checker->Before(op, arg);
    QtAction(item)->trigger();
    if (checker) Note(checker->After());
  }

  void Start(bool missingSheet) {
    checker.reset();  // the board goes
    const std::size_t before = app->reports.size();
    if (missingSheet) form->sheetresource = 9999;
    QtAction(form->N2)->trigger();
    form->sheetresource = 101;
    if (missingSheet) {
      if (app->reports.size() != before + 1)
        Note("a missing tile sheet was not reported");
      if (DispGroup || form->started) Note("a board without a tile sheet");
      return;
    }
    if (app->reports.size() != before)
      Note("Start reported: " + app->reports.back());
    if (!DispGroup) return Note("Start made no board");
    CheckWindow(true);
    Follow();
  }

  // Exit with keys already in the queue and a tick falling due: nothing of
  // it may reach the released board.
  void Exit() {
    checker.reset();
    if (DispGroup) DispGroup->setinterval(1);
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return,
                      Qt::Key_Up})
      QCoreApplication::postEvent(
          QtWindow(form), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
    QThread::msleep(3);  // not a wait for an event: lets the tick fall due
    QtAction(form->N7)->trigger();
    if (DispGroup || form->started) Note("Exit left a board");
    if (QtWindow(form)->isVisible()) Note("Exit left the window open");
    QCoreApplication::sendPostedEvents();
    QTest::qWait(5);
    if (DispGroup) Note("a queued key or tick made a board");
  }

  // Lets the event loop run for Ms milliseconds, the clock ticking as it
  // comes due (QTest::qWait sleeps between its rounds and so lets few ticks
  // through).
  static void RunLoop(int Ms) {
    QEventLoop loop;
    QTimer::singleShot(Ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void Faster() {
    const std::uint32_t ms = DispGroup ? DispGroup->getinterval() : 0;
    Command(form->N11, play::TOp::SetInterval, ms > 100 ? ms - 100 : 1);
  }
  // Faster until the clock ticks every millisecond.
  void Fastest() {
    Log("Faster down to 1 ms");
    for (int i = 0; i < 6; ++i) Faster();
  }

  // One random step; returns false when the session ended (Exit).
  bool Step(std::mt19937& rng) {
    const int op = int(rng() % 100);
    const bool game = DispGroup != nullptr;
    if (op < 40) {
      const TKey& k = kKeys[rng() % std::size(kKeys)];
      const std::uint16_t vk =
          VirtualKey(k.key, k.mods.testFlag(Qt::KeypadModifier));
      Log("key " + std::to_string(vk));
      if (checker) checker->Before(play::TOp::Key, vk);
      QTest::keyClick(QtWindow(form), k.key, k.mods);
      if (checker) Note(checker->After());
    } else if (op < 62) {
      const int ms = 1 + int(rng() % 25);
      Log("run the event loop " + std::to_string(ms) + " ms");
      RunLoop(ms);
    } else if (op < 65) {
      Log("Start");
      Start(false);
      if (DispGroup && rng() % 2) Fastest();
    } else if (op < 66) {
      Log("Start without a tile sheet");
      Start(true);
    } else if (op < 72) {
      Log("Restart");
      Command(form->N13, play::TOp::Restart, 0);
    } else if (op < 76) {
      Log("Pause/continue");
      Command(form->N21, play::TOp::SetRunning,
              game && !DispGroup->getrunning());
    } else if (op < 78) {
      Log("Slower");
      Command(form->N10, play::TOp::SetInterval,
              game ? DispGroup->getinterval() + 100 : 0);
    } else if (op < 87) {
      Log("Faster");
      Faster();
    } else if (op < 88) {
      Log("Normal speed");
      Command(form->N12, play::TOp::SetInterval, 500);
    } else if (op < 93) {
      Log("Grid");
      Command(form->N14, play::TOp::SetGrid, game && !DispGroup->showgrid);
    } else if (op < 96) {
      // About runs modally; the clock ticks on behind it until it closes.
      Log("About");
      QTimer::singleShot(1 + int(rng() % 15), [] {
        if (FormAbout) QtWindow(FormAbout)->close();
      });
      QtAction(form->N9)->trigger();
      if (FormAbout) Note("the About dialog outlived its command");
      if (checker) Note(checker->Check());
    } else if (op < 98 && rng() % 4 == 0) {
      Log("Exit");
      Exit();
      return false;
    } else {
      Log("nothing");
    }
    CheckWindow(false);
    return true;
  }

  std::unique_ptr<GameApplication> app;
  TFormMain* form = nullptr;
  std::unique_ptr<play::TPlayChecker> checker;
  std::string fault;
  std::deque<std::string> log;
  long ticks = 0;
};

TEST_F(RandomWindow, KeysCommandsAndTicksInAnyOrderKeepWindowAndBoardSound) {
  const char* env = std::getenv("ZELVORA_RANDOM_WINDOW_STEPS");
  const long steps = env && *env ? std::atol(env) : 250;
  long done = 0, exits = 0, totalTicks = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Open();
    ticks = 0;
    // Most sessions start a game at 1 ms at once, so that ticks abound.
    if (seed != 4) {
      Start(false);
      Fastest();
    }
    for (long i = 0; i < steps; ++i) {
      ++done;
      const bool more = Step(rng);
      ASSERT_TRUE(fault.empty()) << fault << Trail();
      if (!more) {
        ++exits;
        break;
      }
    }
    totalTicks += ticks;
    Close();
  }
  std::cout << "[ random window ] " << done << " steps, " << totalTicks
            << " ticks checked, " << exits << " exits\n";
  EXPECT_GT(totalTicks, 0);
}

}  // namespace
