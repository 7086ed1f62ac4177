// FrameLimiter: the window loop never outruns the display, even where vsync
// is asked for and ignored, and an explicit cap holds its average.
#include "engine/app/FrameLimiter.h"

#include "engine/app/CommandLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

using Clock = FrameLimiter::Clock;
using std::chrono::duration;
using std::chrono::duration_cast;

Clock::duration Seconds(double s) { return duration_cast<Clock::duration>(duration<double>(s)); }
double ToSeconds(Clock::duration d) { return duration<double>(d).count(); }

// Frames of `work` seconds each, with the waits the limiter asks for (and a
// swap that returns at once, as an ignored vsync does); the frame rate reached.
double FpsOf(FrameLimiter& limiter, double work, int frames = 600, double swap = 0.0) {
  Clock::time_point t{};
  const Clock::time_point begin = t;
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = t;
    t += Seconds(work + swap);
    t += limiter.WaitAfter(start, t);
  }
  return frames / ToSeconds(t - begin);
}

TEST(FrameLimiterTest, AnIgnoredVsyncStillHoldsTheLoopNearTheRefreshRate) {
  FrameLimiter limiter(FrameLimiter::Mode::Vsync, 60);
  // A start screen drawn in 5 ms would run at 200 fps if vsync were all there was.
  const double fps = FpsOf(limiter, 0.005);
  EXPECT_LT(fps, 66.0);
  EXPECT_GT(fps, 60.0);
}

TEST(FrameLimiterTest, AWorkingVsyncIsNeverDelayedFurther) {
  FrameLimiter limiter(FrameLimiter::Mode::Vsync, 60);
  // The swap blocked until the refresh: the frame already took a whole period.
  Clock::time_point start{};
  EXPECT_EQ(limiter.WaitAfter(start, start + Seconds(1.0 / 60.0)), Clock::duration::zero());
  // A slow frame is not made slower.
  EXPECT_EQ(limiter.WaitAfter(start, start + Seconds(0.05)), Clock::duration::zero());
}

struct CapCase {
  double cap, work, lowest, highest;
};

TEST(FrameLimiterTest, ACapHoldsItsAverageAndDoesNotRushAfterASlowFrame) {
  const CapCase cases[] = {{30, 0.002, 29.9, 30.1}, {144, 0.004, 143, 145}, {30, 0.05, 19.9, 20.1}};
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.cap);
    FrameLimiter limiter(FrameLimiter::Mode::Cap, c.cap);
    const double fps = FpsOf(limiter, c.work);
    EXPECT_GE(fps, c.lowest);
    EXPECT_LE(fps, c.highest);
  }
  // One slow frame (0.2 s) in a 60 fps cap: the next frames are not squeezed together.
  FrameLimiter limiter(FrameLimiter::Mode::Cap, 60);
  Clock::time_point t{};
  for (int i = 0; i < 10; ++i) {
    const auto start = t;
    t += Seconds(i == 5 ? 0.2 : 0.001);
    const auto wait = limiter.WaitAfter(start, t);
    if (i > 5) {
      EXPECT_GT(ToSeconds(wait), 0.012) << "frame " << i;
    }
    t += wait;
  }
}

TEST(FrameLimiterTest, NoLimitWaitsNeverAndABadRateFallsBack) {
  FrameLimiter none(FrameLimiter::Mode::None, 0);
  EXPECT_GT(FpsOf(none, 0.001), 900.0);
  for (double bad : {0.0, -5.0, std::nan("")}) {
    FrameLimiter limiter(FrameLimiter::Mode::Cap, bad);
    EXPECT_DOUBLE_EQ(limiter.Rate(), FrameLimiter::kDefaultRefreshHz);
  }
}

TEST(FrameLimiterTest, TheCapIsAnOptionOffByDefault) {
  EXPECT_LT(ParseCommandLine(std::vector<std::string>{}).options.fpsCap, 0.0f) << "vsync unless asked";
  EXPECT_FLOAT_EQ(ParseCommandLine(std::vector<std::string>{"--fps-cap", "30"}).options.fpsCap, 30.0f);
  EXPECT_FLOAT_EQ(ParseCommandLine(std::vector<std::string>{"--fps-cap=0"}).options.fpsCap, 0.0f);
  for (const char* bad : {"-1", "fast", "nan", "5000"})
    EXPECT_NE(ParseCommandLine(std::vector<std::string>{"--fps-cap", bad})
                  .error.find("--fps-cap: expected a number"),
              std::string::npos)
        << bad;
}

}  // namespace
}  // namespace engine
