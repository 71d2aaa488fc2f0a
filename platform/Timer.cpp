// The clock's bookkeeping, the same for every toolkit: which timers there
// are, their state, and a tick's guard. Starting, stopping and ticking are
// the toolkit's (qt/Timer.cpp, web/Timer.cpp: the constructor, the
// destructor, Update() and RemainingTime()).
#include "platform/Timer.h"

#include <algorithm>

#include "platform/Application.h"

std::vector<TTimer*>& TTimer::Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}

bool TTimer::DisableAll() {
  bool any = false;
  // A copy: nothing runs from SetEnabled(), but the list is not ours to
  // hold while it does.
  for (TTimer* t : std::vector<TTimer*>(Timers()))
    if (t->Enabled()) {
      t->SetEnabled(false);
      any = true;
    }
  return any;
}

bool TTimer::AnyEnabled() {
  return std::any_of(Timers().begin(), Timers().end(),
                     [](const TTimer* t) { return t->Enabled(); });
}

void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Update();
}

void TTimer::SetInterval(std::uint32_t Value) {
  if (Value == interval_) return;
  interval_ = Value;
  Update();
}

void TTimer::Tick() {
  if (enabled_ && OnTimer) Guarded([this] { OnTimer(this); });
}
