#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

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

TEST(Timer, IntervalZeroGivesNoTicksEvenWhenEnabled) {
  TTimer t;
  int ticks = 0;
  t.OnTimer = [&](TObject*) { ++ticks; };
  t.SetInterval(0);
  t.SetEnabled(true);
  EXPECT_TRUE(t.Enabled());
  QTest::qWait(30);
  EXPECT_EQ(ticks, 0);
  t.SetInterval(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }));
}

TEST(Timer, SettingTheSameValueKeepsThePhaseANewIntervalStartsANewPeriod) {
  TTimer t;
  t.SetInterval(100000);
  t.SetEnabled(true);
  QTest::qWait(60);
  const int before = t.RemainingTime();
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
    ticks = 0;
  }
  QCoreApplication::processEvents();
  QTest::qWait(10);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
