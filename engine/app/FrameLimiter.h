#pragma once
// FrameLimiter: how long the window loop waits after a frame so that it does
// not draw faster than it should.
//
// With vsync the buffer swap itself waits for the display, but some drivers
// (software GL, virtual displays, some compositors) accept the request and
// return at once; the loop would then spin at hundreds of frames per second
// and burn the CPU on a start screen. So even with vsync a frame is never
// shorter than a little under one refresh period: where vsync works the
// swap already took that long and nothing is waited; where it does not, the
// wait stands in for it.
//
// An explicit cap (the game's target frame rate, or --fps-cap) replaces vsync:
// frames are scheduled 1/cap apart, without drifting, and a frame that ran
// late starts the schedule again rather than rushing to catch up.
//
//   FrameLimiter limiter(FrameLimiter::Mode::Vsync, 60);
//   for (;;) { auto start = Clock::now(); Frame(); Present();
//              std::this_thread::sleep_for(limiter.WaitAfter(start, Clock::now())); }
#include <chrono>

namespace engine {

class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Mode {
    Vsync,  ///< the swap waits for the display; frames no shorter than kVsyncShare of a refresh
    Cap,    ///< at most `rate` frames per second, vsync off
    None,   ///< no waiting at all (measurements of the raw frame time)
  };

  /// The share of a refresh period a vsync frame lasts at least: a little
  /// under one period, so that a working vsync never makes the loop miss a
  /// refresh because of the wait.
  static constexpr double kVsyncShare = 0.92;
  /// The refresh rate assumed when the display does not report one.
  static constexpr double kDefaultRefreshHz = 60.0;

  /// `rate`: the display's refresh rate for Vsync, the cap for Cap; a rate
  /// that is not a positive number counts as kDefaultRefreshHz.
  FrameLimiter(Mode mode, double rate);

  Mode mode() const { return mode_; }
  /// Frames per second this limiter allows at most.
  double Rate() const { return rate_; }
  /// Changes the mode and rate (a change of the target frame rate, or the display's).
  void Set(Mode mode, double rate);

  /// How long to wait after a frame that began at `frameStart`, with the
  /// clock at `now` (after the frame was presented).
  Clock::duration WaitAfter(Clock::time_point frameStart, Clock::time_point now);

 private:
  Mode mode_;
  double rate_;
  Clock::time_point next_{};
  bool scheduled_ = false;
};

}  // namespace engine
