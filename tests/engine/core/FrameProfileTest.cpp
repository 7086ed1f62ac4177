// The per-phase frame profile: what it measures lands in the phase that ran it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

// Spends a known time in LateUpdate only.
class SlowLate : public Behaviour {
  SAWDASH_COMPONENT(SlowLate)
 public:
  void LateUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
};

TEST(FrameProfileTest, EachPhaseIsChargedWithItsOwnTime) {
  Runtime rt;
  rt.CreateObject("slow", nullptr)->AddComponent<SlowLate>();
  rt.AddHook(FramePhase::Physics, 0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  rt.Frame(0.04f);  // off: nothing is measured
  EXPECT_EQ(rt.profile().Frames(), 0);

  rt.profile().SetEnabled(true);
  for (int i = 0; i < 3; ++i) rt.Frame(0.04f);  // two fixed steps a frame
  const FrameProfile& p = rt.profile();
  EXPECT_EQ(p.Frames(), 3);
  // sleep_for waits at least the time asked, so these lower bounds hold however busy the machine
  // is; the 1 ms ceiling on Update works because no behaviour here overrides Update.
  EXPECT_GE(p.MeanMs(FrameStage::LateUpdate), 3.0);
  EXPECT_LT(p.MeanMs(FrameStage::Update), 1.0);
  // The physics hook runs once per fixed step, so its 1 ms is spent twice in a 0.04 s frame; a
  // mean taken per step would come out near 1 ms and fail.
  EXPECT_GE(p.MeanMs(FrameStage::Physics), 2.0) << "both steps of a frame add up";
  EXPECT_GE(p.MaxMs(FrameStage::LateUpdate), p.MeanMs(FrameStage::LateUpdate));
  EXPECT_GE(p.FrameMeanMs(), p.MeanMs(FrameStage::LateUpdate) + p.MeanMs(FrameStage::Physics));
  const std::string report = p.Report();
  EXPECT_NE(report.find("frame profile: 3 frames"), std::string::npos) << report;
  // Each name is searched with a line break and two spaces before it and a space after it, so
  // "update" cannot be satisfied by the "late-update" row.
  for (const char* phase :
       {"input", "update", "tweens", "routines", "late-update", "physics", "render", "end-of-frame", "frame"})
    EXPECT_NE(report.find(std::string("\n  ") + phase + " "), std::string::npos) << phase << "\n" << report;

  rt.profile().Reset();
  EXPECT_EQ(rt.profile().Frames(), 0);
  // With no frames recorded the mean has to read 0, not the result of dividing by zero.
  EXPECT_EQ(rt.profile().MeanMs(FrameStage::LateUpdate), 0.0);
}

}  // namespace
}  // namespace engine::test
