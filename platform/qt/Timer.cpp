#include "platform/Timer.h"

#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/Application.h"

// The toolkit's timer, ticking straight into its TTimer: no signal
// connection, so nothing of ours runs inside a slot.
class TTimer::Clock : public QTimer {
 public:
  explicit Clock(TTimer* Owner) : owner_(Owner) {
    setTimerType(Qt::PreciseTimer);
  }

 protected:
  void timerEvent(QTimerEvent* Event) override {
    if (Event->timerId() == timerId()) owner_->Tick();
  }

 private:
  TTimer* owner_;
};

namespace {

// Every timer alive, oldest first.
std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

TTimer::TTimer() : timer_(std::make_unique<Clock>(this)) {
  Timers().push_back(this);
}

TTimer::~TTimer() {
  timer_->stop();
  std::erase(Timers(), this);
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

int TTimer::RemainingTime() const { return timer_->remainingTime(); }

void TTimer::Tick() {
  if (enabled_ && OnTimer) Guarded([this] { OnTimer(this); });
}

void TTimer::Update() {
  if (!enabled_ || interval_ == 0) {
    timer_->stop();
    return;
  }
  // QTimer counts in int milliseconds; longer periods are held at its limit.
  const auto limit = std::uint32_t(std::numeric_limits<int>::max());
  timer_->start(int(std::min(interval_, limit)));
}
