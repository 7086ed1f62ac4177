#include "engine/app/FrameLimiter.h"

#include <cmath>

namespace engine {

FrameLimiter::FrameLimiter(Mode mode, double rate) : mode_(mode), rate_(kDefaultRefreshHz) {
  Set(mode, rate);
}

void FrameLimiter::Set(Mode mode, double rate) {
  const double r = std::isfinite(rate) && rate > 0.0 ? rate : kDefaultRefreshHz;
  if (mode != mode_ || r != rate_) scheduled_ = false;
  mode_ = mode;
  rate_ = r;
}

FrameLimiter::Clock::duration FrameLimiter::WaitAfter(Clock::time_point frameStart, Clock::time_point now) {
  using std::chrono::duration;
  using std::chrono::duration_cast;
  switch (mode_) {
    case Mode::None:
      return Clock::duration::zero();
    case Mode::Vsync: {
      const auto shortest = duration_cast<Clock::duration>(duration<double>(kVsyncShare / rate_));
      const auto end = frameStart + shortest;
      return end > now ? end - now : Clock::duration::zero();
    }
    case Mode::Cap: {
      const auto period = duration_cast<Clock::duration>(duration<double>(1.0 / rate_));
      // A fixed schedule keeps the average at the cap even though sleeps overshoot a little.
      next_ = scheduled_ ? next_ + period : frameStart + period;
      scheduled_ = true;
      // Late by more than a frame: start again from now instead of rushing.
      if (next_ + period < now) next_ = now;
      return next_ > now ? next_ - now : Clock::duration::zero();
    }
  }
  return Clock::duration::zero();
}

}  // namespace engine
