/*
 * Runs timers under a live Qt event loop and counts the calls their OnTimer handlers get. The
 * waits process events, so ticks can arrive during them; a fixed wait shows that none came, and
 * qWaitFor() ends as soon as enough did. Period checks read RemainingTime() instead of waiting for
 * a tick. AnyEnabled() and DisableAll() cover timers beyond the one at hand, so a timer left
 * enabled elsewhere would upset their test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Timer.h"

namespace {

TEST(Timer, StartsDisabledAndTicksOnlyWhileEnabled) {
  TTimer t;
  int ticks = 0;
  t.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &t);
    ++ticks;
  };
  EXPECT_FALSE(t.Enabled());
  // With a period of 1 ms, a timer that wrongly ran would tick well within the 20 ms wait.
  t.SetInterval(1);
  QTest::qWait(20);
  EXPECT_EQ(ticks, 0);

  t.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
  t.SetEnabled(false);
  const int stopped = ticks;
  QTest::qWait(20);
  EXPECT_EQ(ticks, stopped);
}

// DisableAll() stops every running timer as SetEnabled(false) does, and
// says whether one ran; AnyEnabled() tells; a destroyed timer is gone from
// both. Enabling a stopped timer again starts it as before.
TEST(Timer, DisableAllStopsEveryRunningTimerAndSaysWhetherOneRan) {
  EXPECT_FALSE(TTimer::AnyEnabled());
  EXPECT_FALSE(TTimer::DisableAll());
  TTimer running, idle;
  int ticks = 0;
  running.OnTimer = [&](TObject*) { ++ticks; };
  running.SetInterval(1);
  running.SetEnabled(true);
  idle.SetInterval(1);
  {
    // Destroyed while enabled, so DisableAll() below would meet it if it were still registered.
    TTimer gone;
    gone.SetEnabled(true);
  }
  EXPECT_TRUE(TTimer::AnyEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }));

  EXPECT_TRUE(TTimer::DisableAll());
  EXPECT_FALSE(running.Enabled());
  EXPECT_FALSE(idle.Enabled());
  EXPECT_FALSE(TTimer::AnyEnabled());
  const int stopped = ticks;
  QTest::qWait(20);
  EXPECT_EQ(ticks, stopped);
  EXPECT_FALSE(TTimer::DisableAll());

  running.SetEnabled(true);
  EXPECT_TRUE(TTimer::AnyEnabled());
  // The counter is never reset, so a restart shows only as a count above the stopped one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > stopped; }));
}

TEST(Timer, IntervalZeroGivesNoTicksEvenWhenEnabled) {
  TTimer t;
  int ticks = 0;
  t.OnTimer = [&](TObject*) { ++ticks; };
  t.SetInterval(0);
  t.SetEnabled(true);
  EXPECT_TRUE(t.Enabled());
  QTest::qWait(30);
  EXPECT_EQ(ticks, 0);
  // The timer is still enabled, so the new interval alone has to start the ticks.
  t.SetInterval(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }));
}

TEST(Timer, SettingTheSameValueKeepsThePhaseANewIntervalStartsANewPeriod) {
  TTimer t;
  t.SetInterval(100000);
  t.SetEnabled(true);
  QTest::qWait(60);
  const int before = t.RemainingTime();
  // After 60 ms about 99940 remain; the bound of 99950 leaves 10 ms of slack.
  EXPECT_LE(before, 100000 - 50);

  t.SetEnabled(true);
  t.SetInterval(100000);
  EXPECT_LE(t.RemainingTime(), before) << "the running period goes on";

  t.SetInterval(200000);
  EXPECT_GT(t.RemainingTime(), 199000) << "a new period from now";

  t.SetEnabled(false);
  EXPECT_EQ(t.RemainingTime(), -1);
  t.SetEnabled(true);
  EXPECT_GT(t.RemainingTime(), 199000) << "enabling starts a new period";
}

TEST(Timer, NoTickReachesADestroyedTimersHandler) {
  int ticks = 0;
  {
    TTimer t;
    t.OnTimer = [&](TObject*) { ++ticks; };
    t.SetInterval(1);
    t.SetEnabled(true);
    QTest::qWait(5);  // let ticks fall due
    // Drops the ticks handled so far; the counter outlives the timer, so a late call would still
    // be counted.
    ticks = 0;
  }
  QCoreApplication::processEvents();
  QTest::qWait(10);
  EXPECT_EQ(ticks, 0);
}

// A tick that throws, in a running event loop: the application object
// reports the error, the timer ticks on and the loop keeps running.
TEST(Timer, ATickThatThrowsIsReportedAndTheLoopGoesOn) {
  int argc = 1;
  char arg0[] = "platform_tests";
  char* argv[] = {arg0, nullptr};
  TApplication app(argc, argv);
  std::vector<std::string> reports;
  app.OnException = [&](TObject* Sender, const std::exception& E) {
    EXPECT_EQ(Sender, &app);
    reports.emplace_back(E.what());
  };
  app.Initialize();

  QEventLoop loop;
  TTimer t;
  int ticks = 0;
  t.OnTimer = [&](TObject*) {
    ++ticks;
    if (ticks == 1) throw Exception("the first tick failed");
    if (ticks == 3) loop.quit();
  };
  t.SetInterval(1);
  t.SetEnabled(true);
  // Ends a stalled loop with 1, where the third tick's quit() gives 0, so lost ticks fail the test
  // instead of hanging it.
  QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
  EXPECT_EQ(loop.exec(), 0) << "the ticks stopped";
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(reports, std::vector<std::string>{"the first tick failed"});
  EXPECT_TRUE(t.Enabled());
}

}  // namespace
