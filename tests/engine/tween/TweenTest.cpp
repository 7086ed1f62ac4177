// Single tweens: properties, timing, options, loops and handle control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween::test {
namespace {

using ::testing::ElementsAre;

// GoogleTest builds a new fixture, and with it a new Runtime, for each test, so the tween counts
// below start at zero. Expected values follow from the number of eighth-second frames run.
class TweenTest : public TweenFixture {};

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, MoveReachesTheTargetExactlyAtTheEndOfItsDuration) {
  // Linear easing makes position proportional to time: 4 frames are 0.5 s and give 4 of 8 units, 7
  // frames are 0.875 s and give 7. The eighth frame lands on exactly 1 s, so the end must come
  // then and not one frame later.
  Transform* t = Object();
  int completions = 0;
  Tween tw = Tweens::Move(t, Vec3(8, 0, 0), 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  EXPECT_TRUE(tw.IsActive());
  Frames(4);
  EXPECT_TRUE(Near(t->position(), Vec3(4, 0, 0)));
  Frames(3);
  EXPECT_TRUE(Near(t->position(), Vec3(7, 0, 0)));
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_TRUE(Near(t->position(), Vec3(8, 0, 0)));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tw.IsActive());
  // Frames past the end show that a finished tween neither calls back a second time nor stays in
  // the count.
  Frames(4);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

// No ease is set here. OutQuad at half time is 1 - (1 - 0.5)² = 0.75, where a linear tween would
// give 0.5.
TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Transform* t = Object();
  Tweens::MoveX(t, 1, 1.0f);
  Frames(4);
  EXPECT_NEAR(t->position().x, 0.75f, 1e-5f);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdateNotAtCreation) {
  Transform* t = Object();
  Tweens::MoveX(t, 10, 1.0f).SetEase(Ease::Linear);
  // Halfway from 2 to 10 is 6. A start read at creation would have been 0 and given 5. The y of 5
  // survives because MoveX writes x alone.
  t->SetPosition(Vec3(2, 5, 0));  // moved after the tween was made, same frame
  Frames(4);
  EXPECT_TRUE(Near(t->position(), Vec3(6, 5, 0)));
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValue) {
  Transform* t = Object();
  int updates = 0;
  // The delay takes 4 frames and the move 8 more, so the tween is gone after 12. Update callbacks
  // stay silent during the wait, which is why the count is still 1 when the delay has just run
  // out.
  Tweens::MoveX(t, 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] { ++updates; });
  Frames(2);
  t->SetPosition(Vec3(2, 0, 0));  // still waiting: the tween starts from here
  Frames(2);
  EXPECT_EQ(updates, 1);  // the delay ran out exactly at this frame: start value written
  EXPECT_FLOAT_EQ(t->position().x, 2);
  Frames(4);
  EXPECT_NEAR(t->position().x, 6, 1e-5f);
  Frames(4);
  EXPECT_NEAR(t->position().x, 10, 1e-5f);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

// Zero duration: the end value and the completion come at the next tween
// update, never inside the call that made the tween.
TEST_F(TweenTest, ZeroDurationCompletesAtTheNextUpdateNotAtOnce) {
  // Starting at -1, which is neither the start value 0 nor the end value -4, lets the test notice
  // a setter call made too early, whichever value it passed.
  float shown = -1;
  int completions = 0;
  Tweens::Value(0, -4, 0, [&](float v) { shown = v; }).OnComplete([&] { ++completions; });
  EXPECT_EQ(shown, -1);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(shown, -4);
  EXPECT_EQ(completions, 1);

  Transform* t = Object();
  Tweens::Scale(t, 0.0f, 0);
  EXPECT_TRUE(Near(t->localScale(), Vec3(1)));
  Frames(1);
  EXPECT_TRUE(Near(t->localScale(), Vec3(0)));
}

// Records what it sees in Update and LateUpdate, and may start a tween in Update.
class Recorder final : public Behaviour {
  SAWDASH_COMPONENT(Recorder)
 public:
  // Not owned, and used without a null check by both callbacks, so a test must set it before it
  // runs the first frame.
  std::vector<std::string>* log = nullptr;
  // One-shot request: Update clears it before making the tween, so later frames do not start
  // another.
  bool startZeroTween = false;
  void Update() override {
    log->push_back("Update x=" + std::to_string(int(transform()->position().x)));
    if (startZeroTween) {
      startZeroTween = false;
      // The callback captures this recorder and writes through its log, so both must still exist
      // when the tween completes.
      Tweens::MoveX(transform(), 7, 0).OnComplete([this] { log->push_back("complete"); });
    }
  }
  void LateUpdate() override {
    log->push_back("LateUpdate x=" + std::to_string(int(transform()->position().x)));
  }
};

// The first frame moves x by an eighth of 8, which is 1. Update still sees 0 and LateUpdate
// already sees 1, so the tween step must lie between them.
TEST_F(TweenTest, TweensUpdateAfterEveryUpdateAndBeforeLateUpdate) {
  std::vector<std::string> log;
  auto* r = rt.CreateObject("r", nullptr)->AddComponent<Recorder>();
  r->log = &log;
  Tweens::MoveX(r->transform(), 8, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_THAT(log, ElementsAre("Update x=0", "LateUpdate x=1"));
}

// The tween is created while Update is running, after the frame has begun. It must still be picked
// up by the same frame's tween step, so that LateUpdate reads 7 and no frame shows the old
// position.
TEST_F(TweenTest, ZeroDurationTweenStartedInUpdateCompletesBeforeThatFramesLateUpdate) {
  std::vector<std::string> log;
  auto* r = rt.CreateObject("r", nullptr)->AddComponent<Recorder>();
  r->log = &log;
  r->startZeroTween = true;
  Frames(1);
  EXPECT_THAT(log, ElementsAre("Update x=0", "complete", "LateUpdate x=7"));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScaleWhileScaledOnesSlowDown) {
  Transform* scaled = Object("scaled");
  Transform* unscaled = Object("unscaled");
  bool unscaledDone = false;
  Tweens::MoveX(scaled, 10, 1.0f).SetEase(Ease::Linear);
  Tweens::MoveX(unscaled, 10, 1.0f).SetEase(Ease::Linear).SetUnscaled().OnComplete([&] {
    unscaledDone = true;
  });
  // Set after both tweens were made, so the scale has to be applied frame by frame and not fixed
  // at creation. In 8 frames the scaled tween sees only 0.2 s and covers 2 of 10 units.
  Time::SetTimeScale(0.2f);
  Frames(8);  // one real second
  EXPECT_TRUE(unscaledDone);
  EXPECT_FLOAT_EQ(unscaled->position().x, 10);
  EXPECT_NEAR(scaled->position().x, 2, 1e-4f);
  Frames(32);  // four more real seconds: 0.8 s of game time
  EXPECT_NEAR(scaled->position().x, 10, 1e-4f);
  Frames(1);  // (0.025 s steps do not add up to exactly 1 in floats)
  EXPECT_FLOAT_EQ(scaled->position().x, 10);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(TweenTest, DelayedCallsRunOnTheirClock) {
  std::vector<std::string> calls;
  Time::SetTimeScale(0.5f);
  // At half speed 4 frames are 0.5 s of real time but 0.25 s of game time. The unscaled call is
  // therefore due at frame 4 and the scaled one at frame 8, although both ask for 0.5 s.
  Tweens::DelayedCall(0.5f, [&] { calls.push_back("scaled"); });
  Tweens::DelayedCall(
      0.5f, [&] { calls.push_back("unscaled"); }, true);
  Frames(3);
  EXPECT_TRUE(calls.empty());
  Frames(1);
  EXPECT_THAT(calls, ElementsAre("unscaled"));
  Frames(4);
  EXPECT_THAT(calls, ElementsAre("unscaled", "scaled"));
}

TEST_F(TweenTest, DelayedCallOfZeroSecondsRunsAtTheNextUpdate) {
  int calls = 0;
  Tweens::DelayedCall(0, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- properties

TEST_F(TweenTest, LocalMoveAndWorldMoveUnderAMovedParent) {
  Transform* parent = Object("parent");
  parent->SetPosition(Vec3(100, 0, 0));
  Transform* a = Object("a", parent);
  Transform* b = Object("b", parent);
  // Both tweens get the same numbers, but LocalMove reads them in the parent's space and Move in
  // world space. With the parent at x = 100, a ends at world x 100, while b needs a local x of
  // -100 to stand at world x 0.
  Tweens::LocalMove(a, Vec3(0, 2, 0), 0.5f);
  Tweens::Move(b, Vec3(0, 2, 0), 0.5f);
  Frames(4);
  EXPECT_TRUE(Near(a->position(), Vec3(100, 2, 0)));
  EXPECT_TRUE(Near(b->position(), Vec3(0, 2, 0)));
  EXPECT_TRUE(Near(b->localPosition(), Vec3(-100, 2, 0)));
}

TEST_F(TweenTest, AxisTweensWriteOneAxisSoTheyCanRunTogether) {
  Transform* body = Object();
  body->SetLocalPosition(Vec3(3, 0, 9));
  // Two tweens share one transform. If either wrote the whole vector it would undo the other's
  // axis or the z of 9. After 4 frames y has finished at 5 while x is still on its way from 3 to
  // 0.
  Tweens::LocalMoveX(body, 0, 1.0f);
  Tweens::LocalMoveY(body, 5, 0.5f).SetEase(Ease::OutQuad);
  Frames(4);
  EXPECT_FLOAT_EQ(body->localPosition().y, 5);
  EXPECT_GT(body->localPosition().x, 0);
  EXPECT_FLOAT_EQ(body->localPosition().z, 9);
  Frames(4);
  EXPECT_TRUE(Near(body->localPosition(), Vec3(0, 5, 9)));

  Transform* world = Object("world");
  Tweens::MoveZ(world, -4, 0.25f);
  Tweens::MoveY(world, 30, 0.25f);
  Frames(2);
  EXPECT_TRUE(Near(world->position(), Vec3(0, 30, -4)));
}

TEST_F(TweenTest, ScaleUniformAndPerAxis) {
  Transform* a = Object("a");
  Transform* b = Object("b");
  Tweens::Scale(a, 2.0f, 0.25f);
  Tweens::Scale(b, Vec3(1, 3, 0.5f), 0.25f);
  Frames(2);
  EXPECT_TRUE(Near(a->localScale(), Vec3(2)));
  EXPECT_TRUE(Near(b->localScale(), Vec3(1, 3, 0.5f)));
}

TEST_F(TweenTest, LocalRotationTakesTheShortestWay) {
  Transform* t = Object();
  t->SetLocalEulerAngles(Vec3(0, 350, 0));
  Tweens::LocalRotate(t, Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
  Frames(4);
  // Halfway from 350° to 10° through 0°, not through 180°.
  EXPECT_TRUE(Near(t->localRotation(), math::Euler(0, 0, 0)));
  Frames(4);
  EXPECT_TRUE(Near(t->localRotation(), math::Euler(0, 10, 0)));
}

TEST_F(TweenTest, WorldRotationIgnoresTheParentsTurn) {
  Transform* parent = Object("parent");
  parent->SetRotation(math::Euler(0, 90, 0));
  Transform* t = Object("child", parent);
  // The target is a world rotation, so the child's local rotation has to cancel the parent's 90°
  // turn. Writing the target as a local rotation would leave that turn in the result.
  Tweens::Rotate(t, Vec3(0, 0, 45), 0.5f);
  Frames(4);
  EXPECT_TRUE(Near(t->rotation(), math::Euler(0, 0, 45)));
}

TEST_F(TweenTest, RotationWithABackEaseOvershoots) {
  Transform* t = Object();
  Tweens::LocalRotate(t, Vec3(0, 90, 0), 1.0f).SetEase(Ease::InOutBack);
  Frames(6);  // InOutBack(0.75) ≈ 1.0997: past the end
  // The expected turn is about 98.97°, beyond the 90° target. Interpolation that held its factor
  // to the range 0 to 1 would stop at 90 and lose the overshoot.
  EXPECT_NEAR(math::SignedAngle(math::kForward, t->forward(), math::kUp), 90 * 1.0996818f, 0.05f);
}

TEST_F(TweenTest, LookAtFacesThePoint) {
  Transform* t = Object();
  t->SetPosition(Vec3(1, 0, 1));
  // The direction is the point minus the position: (1, 5, 6) - (1, 0, 1) = (0, 5, 5). Without an
  // axis constraint the height counts, so the object pitches up by 45°.
  Tweens::LookAt(t, Vec3(1, 5, 6), 0.5f);
  Frames(4);
  EXPECT_TRUE(Near(t->forward(), glm::normalize(Vec3(0, 5, 5))));
}

TEST_F(TweenTest, LookAtAboutTheVerticalAxisOnlyKeepsTheTilt) {
  Transform* t = Object();
  t->SetRotation(math::Euler(0, 0, 20));  // tilted sideways
  Tweens::LookAt(t, Vec3(10, 50, 0), 0.5f, AxisConstraint::Y);
  Frames(4);
  // Yaw turned forward to +X on the ground plane; the point's height is ignored.
  const Vec3 fwd = t->forward();
  EXPECT_NEAR(fwd.y, 0, 1e-4f);
  EXPECT_TRUE(Near(glm::normalize(Vec3(fwd.x, 0, fwd.z)), Vec3(1, 0, 0)));
  // The yaw stands on the left of the product, so it turns the already tilted object about the
  // world's vertical axis. The reverse order would turn it about its own tilted axis and give
  // another rotation.
  EXPECT_TRUE(Near(t->rotation(), math::Euler(0, 90, 0) * math::Euler(0, 0, 20)));
}

TEST_F(TweenTest, NumbersAndVectorsThroughGetterAndSetter) {
  // The getters and setters capture this object by reference, so it has to outlive the frames run
  // below.
  struct Holder {
    float f = 1;
    Vec2 v2{0};
    Vec3 v3{0};
    Color c{1, 1, 1, 1};
  } h;
  int updates = 0;
  Tweens::To([&] { return h.f; }, [&](float x) { h.f = x; }, 3.0f, 0.5f).SetEase(Ease::Linear).OnUpdate([&] {
    ++updates;
  });
  Tweens::To([&] { return h.v2; }, [&](Vec2 x) { h.v2 = x; }, Vec2(2, 4), 0.5f);
  Tweens::To([&] { return h.v3; }, [&](Vec3 x) { h.v3 = x; }, Vec3(-1, 0, 8), 0.5f);
  Tweens::To([&] { return h.c; }, [&](Vec4 x) { h.c = x; }, Color(1, 0, 0, 0.5f), 0.5f);
  Frames(2);
  // Two of four frames take the number from 1 to 2, halfway to 3. The vectors and the colour are
  // compared exactly at the end, so the last write must be the target itself and not a rounded
  // interpolation.
  EXPECT_FLOAT_EQ(h.f, 2);
  Frames(2);
  EXPECT_FLOAT_EQ(h.f, 3);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(h.v2, Vec2(2, 4));
  EXPECT_EQ(h.v3, Vec3(-1, 0, 8));
  EXPECT_EQ(h.c, Color(1, 0, 0, 0.5f));
}

TEST_F(TweenTest, ValueCountsFromAFixedStart) {
  std::vector<float> seen;
  // The callback first runs after a quarter of the time, so the list begins with 0.75 and the
  // start value 1 is never reported. The last entry is the exact end value.
  Tweens::Value(1, 0, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(4);
  EXPECT_THAT(seen, ElementsAre(0.75f, 0.5f, 0.25f, 0.0f));
}

TEST_F(TweenTest, SnappingRoundsWrittenValues) {
  Transform* t = Object();
  Tweens::MoveX(t, 10, 1.0f).SetEase(Ease::Linear).SetSnapping();
  Frames(3);  // 3.75
  EXPECT_FLOAT_EQ(t->position().x, 4);
}

// ---------------------------------------------------------------- options

struct SpeedCase {
  const char* name;
  float speed;
  // The distance of 10 units divided by the speed; the test multiplies nothing further, so a new
  // case needs a whole number of frames, at least two.
  float expectedSeconds;
};

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeedMeasuredAtStart) {
  const SpeedCase cases[] = {
      {"10 units at 5/s", 5, 2.0f}, {"10 units at 20/s", 20, 0.5f}, {"10 units at 40/s", 40, 0.25f}};
  for (const SpeedCase& c : cases) {
    Transform* t = Object(c.name);
    // From here to (6, 0, 5) the offset is (6, 0, 8), whose length is √(36 + 64) = 10. Measuring
    // from the origin instead would give about 7.8 and wrong durations.
    t->SetPosition(Vec3(0, 0, -3));
    bool done = false;
    Tween tw = Tweens::Move(t, Vec3(6, 0, 5), c.speed).SetSpeedBased().SetEase(Ease::Linear).OnComplete([&] {
      done = true;
    });
    // The start value, and with it the distance, is read in the first update, so the duration is
    // checked only after one frame.
    Frames(1);
    EXPECT_FLOAT_EQ(tw.Duration(), c.expectedSeconds) << c.name;
    const int frames = static_cast<int>(c.expectedSeconds / kFrame);
    // One frame has already run, so this stops one short of the end. For 2 s that is 1 + 14 of 16
    // frames; for 0.25 s it is 1 + 0 of 2.
    Frames(frames - 2);
    EXPECT_FALSE(done) << c.name;
    Frames(1);
    EXPECT_TRUE(done) << c.name;
    EXPECT_TRUE(Near(t->position(), Vec3(6, 0, 5))) << c.name;
  }
}

TEST_F(TweenTest, SpeedBasedRotationUsesDegreesPerSecond) {
  Transform* t = Object();
  // The third argument is a speed once SetSpeedBased is applied: 90° at 45° per second takes 2 s.
  // The angle between the rotations is the distance here.
  Tween tw = Tweens::LocalRotate(t, Vec3(0, 90, 0), 45).SetSpeedBased();
  Frames(1);
  EXPECT_NEAR(tw.Duration(), 2.0f, 1e-3f);
}

TEST_F(TweenTest, SpeedBasedWithNothingToCoverCompletesAtTheNextUpdate) {
  Transform* t = Object();
  t->SetPosition(Vec3(1, 2, 3));
  int completions = 0;
  // Start and target are equal, so the distance is zero. The tween must still complete and call
  // back, as one of zero duration does, or a caller waiting for it would hang.
  Tweens::Move(t, Vec3(1, 2, 3), 5).SetSpeedBased().OnComplete([&] { ++completions; });
  Frames(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
  Transform* t = Object();
  t->SetPosition(Vec3(1, 1, 1));
  // The target is added to the start value: 1 - 20 = -19 in y. For the rotation, 30° and 45° about
  // the same axis add up to 75°.
  Tweens::Move(t, Vec3(0, -20, 0), 0.25f).SetRelative();
  Transform* r = Object("r");
  r->SetLocalEulerAngles(Vec3(0, 30, 0));
  Tweens::LocalRotate(r, Vec3(0, 45, 0), 0.25f).SetRelative();
  Frames(2);
  EXPECT_TRUE(Near(t->position(), Vec3(1, -19, 1)));
  EXPECT_TRUE(Near(r->localRotation(), math::Euler(0, 75, 0)));
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAtOnceAndTweensBack) {
  Transform* t = Object();
  t->SetLocalScale(Vec3(2));
  // From exchanges the ends: the current scale 2 becomes the target and 0 is written inside the
  // call, before any frame runs. Halfway back the scale is 1.
  Tweens::Scale(t, 0.0f, 0.5f).SetEase(Ease::Linear).From();
  EXPECT_TRUE(Near(t->localScale(), Vec3(0)));
  Frames(2);
  EXPECT_TRUE(Near(t->localScale(), Vec3(1)));
  Frames(2);
  EXPECT_TRUE(Near(t->localScale(), Vec3(2)));

  Transform* m = Object("m");
  m->SetPosition(Vec3(5, 0, 0));
  Tweens::MoveX(m, 3, 0.5f).From(true);  // starts at 5 + 3
  EXPECT_FLOAT_EQ(m->position().x, 8);
  Frames(4);
  EXPECT_FLOAT_EQ(m->position().x, 5);
}

// ---------------------------------------------------------------- loops

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  // Where x must stand after the last loop: 4 if that loop ran forward, 0 if it ran back.
  float endX;
  int steps;
};

TEST_F(TweenTest, LoopsEndWhereTheyShould) {
  const LoopCase cases[] = {
      {"restart x3 ends at the end", 3, LoopType::Restart, 4, 3},
      {"yoyo x2 ends back at the start", 2, LoopType::Yoyo, 0, 2},
      {"yoyo x3 ends at the end", 3, LoopType::Yoyo, 4, 3},
      {"yoyo x1 is one plain play", 1, LoopType::Yoyo, 4, 1},
  };
  for (const LoopCase& c : cases) {
    Transform* t = Object(c.name);
    int steps = 0, completions = 0;
    Tweens::MoveX(t, 4, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completions; });
    // Each loop lasts 0.5 s, or 4 frames, so this stops one frame before the last loop ends. For 3
    // loops that is 11 of 12 frames.
    Frames(4 * c.loops - 1);
    EXPECT_EQ(completions, 0) << c.name;
    Frames(1);
    EXPECT_FLOAT_EQ(t->position().x, c.endX) << c.name;
    // The last loop counts as a step too, so both the step callback and the completion fire on the
    // final frame.
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(completions, 1) << c.name;
  }
}

TEST_F(TweenTest, YoyoPlaysTheSecondLoopBackwards) {
  Transform* t = Object();
  Tween tw = Tweens::MoveX(t, 4, 0.5f).SetEase(Ease::InQuad).SetLoops(kEndless, LoopType::Yoyo);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 1);  // InQuad(0.5) × 4
  Frames(4);
  // The way back retraces the same curve in reverse. Easing the return afresh with InQuad from 4
  // towards 0 would give 3 here.
  EXPECT_FLOAT_EQ(t->position().x, 1);  // the same point on the way back
  EXPECT_EQ(tw.CompletedLoops(), 1);
  // The total is now 44 frames. Exactly on a loop boundary the value is the end of the loop just
  // finished, while the counter already includes that loop.
  Frames(2 + 4 * 9);  // 5.5 s: eleven loops done, the eleventh (forward) ended at 4
  EXPECT_FLOAT_EQ(t->position().x, 4);
  EXPECT_EQ(tw.CompletedLoops(), 11);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 1);  // halfway back: the mirror of halfway out
  EXPECT_TRUE(tw.IsActive());
}

TEST_F(TweenTest, RestartLoopsCarryTheOvershootIntoTheNextLoop) {
  Transform* t = Object();
  Tweens::MoveX(t, 8, 0.5f).SetEase(Ease::Linear).SetLoops(kEndless);
  // The second frame passes the loop's end at 0.5 s by 0.125 s, a quarter of the next loop, so x
  // is a quarter of 8. Dropping that remainder would leave x at 0.
  Frames(2, 0.3125f);  // 0.625 s: a whole loop and a quarter
  EXPECT_FLOAT_EQ(t->position().x, 2);
}

TEST_F(TweenTest, EndlessZeroDurationLoopsRunOneLoopPerUpdate) {
  int steps = 0;
  // A loop of no length uses up no time, so an endless tween could loop forever within one update.
  // One loop per update is the rule that lets the frame finish.
  Tweens::Value(0, 1, 0, [](float) {}).SetLoops(kEndless).OnStepComplete([&] { ++steps; });
  Frames(3);
  EXPECT_EQ(steps, 3);
}

// ---------------------------------------------------------------- control

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Transform* t = Object();
  Tween tw = Tweens::MoveX(t, 8, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  tw.Pause();
  // Active means the tween still exists, playing means its time advances. A paused tween is the
  // first but not the second, and resumes with 0.75 s left, hence 6 frames.
  EXPECT_TRUE(tw.IsActive());
  EXPECT_FALSE(tw.IsPlaying());
  Frames(10);
  EXPECT_FLOAT_EQ(t->position().x, 2);
  tw.Play();
  EXPECT_TRUE(tw.IsPlaying());
  Frames(6);
  EXPECT_FLOAT_EQ(t->position().x, 8);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndCompleteJumpsToTheEnd) {
  Transform* a = Object("a");
  Transform* b = Object("b");
  int aDone = 0, bDone = 0;
  Tween ta = Tweens::MoveX(a, 8, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
  Tween tb = Tweens::MoveX(b, 8, 1.0f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo).OnComplete([&] {
    ++bDone;
  });
  Frames(2);
  ta.Kill();
  // Complete skips all remaining loops and calls back inside the call, without waiting for a
  // frame. Kill leaves a at 2, where its last update put it.
  tb.Complete();
  EXPECT_FLOAT_EQ(a->position().x, 2);
  EXPECT_FLOAT_EQ(b->position().x, 0);  // four yoyo loops end at the start
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  ta.Kill(true);  // inactive handles ignore everything
  tb.Complete();
  ta.SetEase(Ease::InQuad).Pause();
  EXPECT_EQ(aDone + bDone, 1);
  Frames(8);
  EXPECT_FLOAT_EQ(a->position().x, 2);
}

TEST_F(TweenTest, CompletingATweenStillInItsDelayStartsAndEndsIt) {
  Transform* t = Object();
  t->SetPosition(Vec3(1, 0, 0));
  int done = 0;
  Tween tw = Tweens::MoveX(t, 5, 1.0f).SetDelay(3).SetRelative().OnComplete([&] { ++done; });
  // Completing during the delay must first read the start value, because a relative target needs
  // it: 1 + 5 = 6.
  tw.Complete();
  EXPECT_FLOAT_EQ(t->position().x, 6);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
  Transform* t = Object();
  Tween tw = Tweens::MoveX(t, 4, 0.5f).SetLoops(kEndless, LoopType::Yoyo);
  Frames(5);  // in the second, backward loop
  // An endless tween has no last loop to jump to. At 0.625 s the second loop is running backwards,
  // so its end is the start position 0.
  tw.Complete();
  EXPECT_FLOAT_EQ(t->position().x, 0);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, MissingOrDestroyedTransformGivesAnInactiveHandle) {
  LogCapture log;
  Tween none = Tweens::Move(nullptr, Vec3(1), 1);
  Transform* t = Object();
  rt.DestroyImmediate(t->gameObject());
  Tween dead = Tweens::Scale(t, 2.0f, 1);
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(dead.IsActive());
  none.SetEase(Ease::Linear).Kill();
  // The warning names the function that was called and appears once for each failed call, which is
  // how the two are told apart.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Tweens::Move: no live transform to tween"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Tweens::Scale: no live transform to tween"), 1);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

// A plain test without the fixture, because the first runtime must be gone before the second is
// made, and the fixture would keep one alive throughout.
TEST(TweenHandle, OutlivingItsRuntimeReadsInactive) {
  Tween kept;
  {
    Runtime rt;
    kept = Tweens::Value(0, 1, 5, [](float) {});
    rt.Frame(kFrame);
    EXPECT_TRUE(kept.IsActive());
  }
  Runtime other;
  Tweens::Value(0, 1, 5, [](float) {});  // same slot, same generation in a new system
  // Slot and generation match the new tween, so the handle must also tell which system it came
  // from. The Kill that follows has to leave the new tween alone, hence the count of 1.
  EXPECT_FALSE(kept.IsActive());
  kept.Kill(true);
  EXPECT_EQ(Tweens::TweenCount(), 1);
}

TEST_F(TweenTest, SetCapacityPreallocatesAndGrowingPastItWarns) {
  Tweens::SetCapacity(500, 50);
  auto& sys = TweenSystem::Current();
  EXPECT_GE(sys.TweenCapacity(), 500);
  EXPECT_GE(sys.SequenceCapacity(), 50);
  LogCapture log;
  // The pool may hold more than was asked for, so the loop uses the real capacity. Its <= creates
  // one tween too many, which forces exactly one growth and one warning.
  const int capacity = sys.TweenCapacity();
  for (int i = 0; i <= capacity; ++i) Tweens::DelayedCall(1, [] {});
  EXPECT_GT(sys.TweenCapacity(), capacity);
  EXPECT_EQ(log.CountContaining("Tween capacity raised"), 1);
  EXPECT_EQ(Tweens::TweenCount(), capacity + 1);
  Frames(8);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

}  // namespace
}  // namespace engine::tween::test
