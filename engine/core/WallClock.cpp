/*
 * Answers with the system clock until a start is pinned, then with that start plus the runtime's
 * unscaled time; the pin is one static value that every caller shares.
 */
#include "engine/core/WallClock.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

namespace {
std::optional<WallClock::Clock::time_point> g_pinned;
}

WallClock::Clock::time_point WallClock::Now() {
  if (!g_pinned) return Clock::now();
  // With no current runtime the pinned clock stands still at its start.
  const double seconds = Runtime::HasCurrent() ? Runtime::Current().time().unscaledTime : 0.0;
  const auto ms = std::chrono::milliseconds(static_cast<int64_t>(std::floor(seconds * 1000.0)));
  return *g_pinned + std::chrono::duration_cast<Clock::duration>(ms);
}

void WallClock::Pin(Clock::time_point start) { g_pinned = start; }
void WallClock::Unpin() { g_pinned.reset(); }
std::optional<WallClock::Clock::time_point> WallClock::PinnedStart() { return g_pinned; }

}  // namespace engine
