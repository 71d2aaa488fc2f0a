// The clock in the browser: the page's own interval timer (StartInterval(),
// Elements.h), ticking straight into its TTimer.
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Application.h"
#include "platform/web/Elements.h"

class TTimer::Clock {
 public:
  explicit Clock(TTimer* Owner) : owner_(Owner) {}
  ~Clock() { Stop(); }

  void Start(std::uint32_t Ms) {
    Stop();
    // The browser counts in int milliseconds; longer periods are held at
    // its limit.
    const auto limit = std::uint32_t(std::numeric_limits<int>::max());
    interval_ = int(std::min(Ms, limit));
    due_ = zw_now() + interval_;
    id_ = StartInterval(interval_, [this] { Fire(); });
  }
  void Stop() {
    if (id_) StopInterval(id_);
    id_ = 0;
  }
  int Remaining() const {
    if (!id_) return -1;
    return std::max(0, int(std::lround(due_ - zw_now())));
  }
  void Fire() {
    due_ = zw_now() + interval_;
    owner_->Tick();
  }

 private:
  TTimer* owner_;
  int id_ = 0;
  int interval_ = 0;
  double due_ = 0;
};

TTimer::TTimer() : timer_(std::make_unique<Clock>(this)) {
  Timers().push_back(this);
}

TTimer::~TTimer() {
  timer_->Stop();
  std::erase(Timers(), this);
}

int TTimer::RemainingTime() const { return timer_->Remaining(); }

void TTimer::Update() {
  if (!enabled_ || interval_ == 0)
    timer_->Stop();
  else
    timer_->Start(interval_);
}
