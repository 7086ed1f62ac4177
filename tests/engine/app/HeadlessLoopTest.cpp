// The headless loop's exit status: a bot run that never finishes fails.
#include "engine/app/HeadlessLoop.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine::test {
namespace {

// Quits at a given frame, as the bot does after its last level.
class QuitsAt : public Behaviour {
  SAWDASH_COMPONENT(QuitsAt)
 public:
  int64_t frame = 0;
  void Update() override {
    if (frame > 0 && Time::frameCount() == frame) Runtime::Current().RequestQuit();
  }
};

TEST(HeadlessLoopTest, ABotRunThatNeverQuitsFailsAtItsLimit) {
  Runtime rt;
  rt.CreateObject("bot", nullptr)->AddComponent<QuitsAt>();
  AppOptions options;
  options.autoplay = true;
  options.fps = 1;  // the limit is an hour of game time: 3,600 frames
  LogCapture log;
  EXPECT_EQ(RunHeadless(rt, options), 1);
  EXPECT_EQ(rt.time().frameCount, 3600);
  EXPECT_EQ(log.CountContaining("the bot did not finish"), 1);
}

TEST(HeadlessLoopTest, ABotRunThatQuitsAndAFramesRunSucceed) {
  {
    Runtime rt;
    rt.CreateObject("bot", nullptr)->AddComponent<QuitsAt>()->frame = 10;
    AppOptions options;
    options.autoplay = true;
    EXPECT_EQ(RunHeadless(rt, options), 0);
    EXPECT_EQ(rt.time().frameCount, 10);
  }
  Runtime rt;
  AppOptions options;
  options.autoplay = true;
  options.frames = 20;  // a frame count of its own: stopping there is the task
  EXPECT_EQ(RunHeadless(rt, options), 0);
  EXPECT_EQ(rt.time().frameCount, 20);
}

}  // namespace
}  // namespace engine::test
