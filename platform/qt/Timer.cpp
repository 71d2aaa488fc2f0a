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

TTimer::TTimer() : timer_(std::make_unique<Clock>(this)) {
  Timers().push_back(this);
}

TTimer::~TTimer() {
  timer_->stop();
  std::erase(Timers(), this);
}

int TTimer::RemainingTime() const { return timer_->remainingTime(); }

void TTimer::Update() {
  if (!enabled_ || interval_ == 0) {
    timer_->stop();
    return;
  }
  // QTimer counts in int milliseconds; longer periods are held at its limit.
  const auto limit = std::uint32_t(std::numeric_limits<int>::max());
  timer_->start(int(std::min(interval_, limit)));
}
