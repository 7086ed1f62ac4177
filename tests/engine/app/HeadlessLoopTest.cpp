// The headless loop's exit status: what the game quit with, and a failure
// when a bot never finished before the frame limit.
#include "engine/app/HeadlessLoop.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

// Quits after a number of frames, with a status.
class Quitter final : public Behaviour {
 public:
  const char* TypeName() const override { return "Quitter"; }
  int after = 3;
  int status = 0;
  void Update() override {
    if (--after == 0) Runtime::Current().RequestQuit(status);
  }
};

TEST(HeadlessLoopTest, TheRunEndsWithTheStatusTheGameQuitWith) {
  struct Case {
    int status;
  } cases[] = {{0}, {1}, {7}};
  for (const Case& c : cases) {
    Runtime rt;
    Quitter* q = rt.CreateObject("Quitter", nullptr)->AddComponent<Quitter>();
    q->status = c.status;
    AppOptions options;
    options.autoplay = true;
    EXPECT_EQ(RunHeadless(rt, options), c.status);
  }
}

TEST(HeadlessLoopTest, ABotThatNeverFinishesFailsTheRun) {
  Runtime rt;
  AppOptions options;
  options.autoplay = true;
  options.fps = 1;  // a limit of an hour of game time is 3600 frames
  EXPECT_EQ(RunHeadless(rt, options), kUnfinishedStatus);
}

TEST(HeadlessLoopTest, AFrameCountAskedForIsNotAFailure) {
  Runtime rt;
  AppOptions options;
  options.autoplay = true;
  options.frames = 10;
  EXPECT_EQ(RunHeadless(rt, options), 0);
}

TEST(HeadlessLoopTest, ALaterSuccessfulQuitKeepsAnEarlierFailure) {
  Runtime rt;
  rt.RequestQuit(2);
  rt.RequestQuit();
  EXPECT_EQ(rt.ExitStatus(), 2);
}

}  // namespace
}  // namespace engine::test
