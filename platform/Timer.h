// The clock: fires OnTimer every Interval milliseconds while enabled.
//
// Enabling the timer, or changing the interval of an enabled one, starts a
// new period: the next tick comes one whole interval later. Setting the
// enabled state or the interval to the value it already has changes nothing,
// so a running timer keeps its phase. With an interval of 0 no tick comes,
// even when enabled. Ticks arrive through the event loop of the thread that
// made the timer; once the timer is disabled or destroyed no further tick,
// not even one already due, reaches OnTimer.
//
// Each tick runs OnTimer through the application object's guard while one
// exists (TApplication::Guard in Application.h): an exception it throws is
// reported there, and the timer and the event loop go on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Types.h"

class TTimer : public TObject {
 public:
  // A disabled timer with an interval of 1000 ms.
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t Value);

  // Milliseconds until the next tick; -1 when no tick is due.
  int RemainingTime() const;

  // Disables every enabled timer of the program, as SetEnabled(false) on
  // each would; returns whether one was enabled. For a program whose
  // surface goes out of sight (a hidden page): its clocks hold still.
  static bool DisableAll();
  // Whether any timer of the program is enabled.
  static bool AnyEnabled();

  TNotifyEvent OnTimer;

 private:
  // The toolkit's clock (Timer.cpp in its folder), which starts, stops
  // and ticks; the rest is shared (Timer.cpp beside this header).
  class Clock;
  void Tick();
  void Update();
  // Every timer alive, oldest first.
  static std::vector<TTimer*>& Timers();

  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
  std::unique_ptr<Clock> timer_;
};
