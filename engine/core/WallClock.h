#pragma once
// WallClock: the device's date and time, for game code that measures time
// away (offline income). Recorded and replayed runs pin it to the moment the
// recording began plus the game's real time, so that a replay meets the same
// dates as the run it repeats.
#include <chrono>
#include <optional>

namespace engine {

class WallClock {
 public:
  using Clock = std::chrono::system_clock;

  /// The system clock, or while pinned: the pinned start plus the current
  /// runtime's unscaled time, in whole milliseconds.
  static Clock::time_point Now();
  static void Pin(Clock::time_point start);
  static void Unpin();
  /// The pinned start, if pinned.
  static std::optional<Clock::time_point> PinnedStart();
};

}  // namespace engine
