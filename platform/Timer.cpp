#include "platform/Timer.h"

#include <QTimer>
#include <algorithm>
#include <limits>

TTimer::TTimer() : timer_(std::make_unique<QTimer>()) {
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (enabled_ && OnTimer) OnTimer(this);
  });
}

TTimer::~TTimer() { timer_->stop(); }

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

void TTimer::Update() {
  if (!enabled_ || interval_ == 0) {
    timer_->stop();
    return;
  }
  // QTimer counts in int milliseconds; longer periods are held at its limit.
  const auto limit = std::uint32_t(std::numeric_limits<int>::max());
  timer_->start(int(std::min(interval_, limit)));
}
