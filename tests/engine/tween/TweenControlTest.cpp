// Control by target, destroyed targets, and callbacks that change tweens
// while the tweens are being updated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine::tween::test {
namespace {

using ::testing::ElementsAre;

// A component other than Transform, so tests can link a tween to it and destroy it while its
// object lives on.
class Label final : public Behaviour {
  SAWDASH_COMPONENT(Label)
 public:
  float shown = 0;
};

class TweenControlTest : public TweenFixture {
 protected:
  // Two tweens on `a`, one on `b`, each counting its updates and completions.
  void StartThree() {
    a = Object("a");
    b = Object("b");
    // Linear over eight frames of 0.125 s: x gains 1 per frame and the scale below gains 0.25,
    // which makes the expected values easy to count.
    Tweens::MoveX(a, 8, 1.0f).SetEase(Ease::Linear).OnUpdate([this] { ++updates; }).OnComplete([this] {
      ++completions;
    });
    Tweens::Scale(a, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([this] { ++completions; });
    Tweens::MoveX(b, 8, 1.0f).SetEase(Ease::Linear).OnComplete([this] { ++otherCompletions; });
  }

  Transform* a = nullptr;
  Transform* b = nullptr;
  int updates = 0, completions = 0, otherCompletions = 0;
};

// ---------------------------------------------------------------- by target

TEST_F(TweenControlTest, KillByTargetWithoutCompletionLeavesValuesWhereTheyAre) {
  StartThree();
  Frames(2);
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_FALSE(Tweens::IsTweening(a));
  Frames(8);
  // Two of eight frames were played: x is 2 and the scale is 1 + 2 × 0.25 = 1.5.
  EXPECT_FLOAT_EQ(a->position().x, 2);
  EXPECT_FLOAT_EQ(a->localScale().x, 1.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(otherCompletions, 1);  // b's tween was not touched
  EXPECT_FLOAT_EQ(b->position().x, 8);
}

TEST_F(TweenControlTest, KillByTargetWithCompletionJumpsToTheEndsAndCompletes) {
  StartThree();
  Frames(2);
  EXPECT_EQ(Tweens::Complete(a), 2);
  EXPECT_FLOAT_EQ(a->position().x, 8);
  EXPECT_FLOAT_EQ(a->localScale().x, 3);
  // The completions have run inside the Complete call, before another frame. The eight frames
  // below check that they do not run again.
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(otherCompletions, 0);
  Frames(8);
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenControlTest, KillByGameObjectReachesEveryComponentsTweens) {
  StartThree();
  auto* label = a->gameObject()->AddComponent<Label>();
  Tweens::Value(0, 1, 1, [label](float v) { label->shown = v; }).SetTarget(label);
  EXPECT_TRUE(Tweens::IsTweening(label));
  EXPECT_TRUE(Tweens::IsTweening(a->gameObject()));
  // Two tweens on the transform plus the one on the label. Only b's tween is left.
  EXPECT_EQ(Tweens::Kill(a->gameObject()), 3);
  EXPECT_EQ(Tweens::TweenCount(), 1);
  // A null target matches nothing instead of acting as a wildcard.
  EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST_F(TweenControlTest, KillAllStopsEverything) {
  StartThree();
  EXPECT_EQ(Tweens::KillAll(), 3);
  Frames(1);
  EXPECT_EQ(Tweens::TweenCount(), 0);
  // The kill comes before the first update, so not even one update callback runs.
  EXPECT_EQ(updates, 0);
}

TEST_F(TweenControlTest, TweensInsideASequenceAreNotReachedByTheirTarget) {
  Transform* t = Object();
  Tween child = Tweens::MoveX(t, 4, 1.0f);
  Sequence s = Tweens::CreateSequence().Append(child);
  LogCapture log;
  // While a sequence owns the child, neither its target nor its own handle can stop it: the search
  // skips it and the direct Kill only logs. Killing it alone would leave a gap in the sequence's
  // timeline.
  EXPECT_EQ(Tweens::Kill(t), 0);
  child.Kill();
  EXPECT_EQ(log.CountContaining("controlled by its sequence"), 1);
  EXPECT_TRUE(child.IsActive());
  Frames(8);
  EXPECT_FLOAT_EQ(t->position().x, 4);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive());
}

// ---------------------------------------------------------------- destroyed targets

TEST_F(TweenControlTest, TweenOnADestroyedObjectIsKilledSilentlyAtItsNextUpdate) {
  StartThree();
  Frames(2);
  rt.DestroyImmediate(a->gameObject());
  const int updatesBefore = updates;
  EXPECT_EQ(Tweens::TweenCount(), 3);  // noticed at the next update, not before
  Frames(1);
  // Both tweens on the dead object go in the same update, without running their callbacks.
  EXPECT_EQ(Tweens::TweenCount(), 1);
  Frames(8);
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(otherCompletions, 1);
}

TEST_F(TweenControlTest, DeferredDestroyIsNoticedAfterTheEndOfTheFrame) {
  Transform* t = Object();
  int calls = 0;
  Tweens::MoveX(t, 1, 5.0f).OnUpdate([&] { ++calls; });
  Frames(1);
  rt.Destroy(t->gameObject());  // the object lives until the end of the next frame
  Frames(1);
  // The object is still alive during this update, so the tween runs normally; the following frame
  // finds it gone.
  EXPECT_EQ(calls, 2);
  Frames(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(TweenControlTest, LinkedTweensAndDelayedCallsDieWithTheirObject) {
  auto* label = rt.CreateObject("label", nullptr)->AddComponent<Label>();
  int writes = 0, calls = 0;
  // The setter is a plain lambda, so SetTarget is what ties this tween's life to the label.
  Tweens::Value(0, 10, 1, [&](float) { ++writes; }).SetTarget(label);
  Tweens::DelayedCall(
      0.5f, [&] { ++calls; }, true)
      .SetTarget(label);
  Frames(1);
  EXPECT_EQ(writes, 1);
  rt.DestroyImmediate(label);  // the component alone
  // The delayed call would be due at frame 4, so eight frames are enough to show that it was
  // dropped.
  Frames(8);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(TweenControlTest, ATargetDestroyedByItsOwnUpdateCallbackGetsNoFurtherCallbacks) {
  Transform* t = Object();
  std::vector<std::string> calls;
  // With zero length, the update, step and completion all fall in one frame. The target must
  // therefore be checked again after each callback, not just once per update.
  Tweens::MoveX(t, 1, 0)
      .OnUpdate([&] {
        calls.push_back("update");
        rt.DestroyImmediate(t->gameObject());
      })
      .OnStepComplete([&] { calls.push_back("step"); })
      .OnComplete([&] { calls.push_back("complete"); });
  Frames(2);
  EXPECT_THAT(calls, ElementsAre("update"));
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

// ---------------------------------------------------------------- callbacks that change tweens

// The pulse of a label: every completion kills the label's tweens and starts
// the pulse again on the same transform.
TEST_F(TweenControlTest, ACallbackMayRestartATweenOnItsOwnTarget) {
  Transform* label = Object();
  int pulses = 0;
  // A named std::function, because the lambda has to refer to itself. The tween callbacks hold it
  // by reference, so it must outlive them; the fourth pulse starts nothing, which ends the chain
  // before the test returns.
  std::function<void()> pulse = [&] {
    ++pulses;
    if (pulses > 3) return;
    // Runs while the finished tween is still inside its completion. It has to come before the new
    // Scale, because a kill by target afterwards would remove the new tween as well.
    Tweens::Kill(label);
    label->SetLocalScale(Vec3(1.5f));
    Tweens::Scale(label, 1.0f, 0.25f).OnComplete([&] { pulse(); });
  };
  pulse();
  for (int round = 2; round <= 3; ++round) {
    Frames(2);
    EXPECT_EQ(pulses, round);
    // Restarted from 1.5 inside the completion; the new tween lives on.
    EXPECT_FLOAT_EQ(label->localScale().x, 1.5f);
    EXPECT_TRUE(Tweens::IsTweening(label));
  }
  Frames(1);
  EXPECT_FLOAT_EQ(label->localScale().x, 1.125f);  // 1.5 − 0.5 × OutQuad(0.5)
  Frames(1);
  EXPECT_EQ(pulses, 4);
  EXPECT_FLOAT_EQ(label->localScale().x, 1.0f);
  EXPECT_FALSE(Tweens::IsTweening(label));
}

TEST_F(TweenControlTest, ATweenMadeInACallbackFirstMovesNextFrame) {
  Transform* t = Object();
  Transform* next = Object("next");
  // The new tween joins while the update is under way and is left out of that pass. In frame 2 it
  // moves one eighth of 8.
  Tweens::MoveX(t, 1, 0).OnComplete([&] { Tweens::MoveX(next, 8, 1.0f).SetEase(Ease::Linear); });
  Frames(1);
  EXPECT_FLOAT_EQ(next->position().x, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(next->position().x, 1);
}

TEST_F(TweenControlTest, KillingItselfInUpdateSkipsTheCompletion) {
  Transform* t = Object();
  int completions = 0;
  Tween self;
  // The tween reaches its end in this same update, so the completion is already due when the
  // callback kills it; the kill must win.
  self = Tweens::MoveX(t, 1, 0).OnUpdate([&] { self.Kill(); }).OnComplete([&] { ++completions; });
  Frames(1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenControlTest, CompletingItselfInUpdateCompletesOnce) {
  Transform* t = Object();
  int completions = 0;
  Tween self;
  self = Tweens::MoveX(t, 8, 1.0f).OnUpdate([&] { self.Complete(); }).OnComplete([&] { ++completions; });
  // Complete is called from inside the tween's own update in frame 1. The second frame shows that
  // neither the interrupted update nor a later one completes it again.
  Frames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(t->position().x, 8);
}

TEST_F(TweenControlTest, ACallbackMayKillATweenNotYetUpdatedThisFrame) {
  Transform* first = Object("first");
  Transform* second = Object("second");
  Tween later;
  // Tweens update in the order they were created, so this runs before the second tween has its
  // turn. The pass must skip an entry that died after the pass began, which keeps x at 0.
  Tweens::MoveX(first, 1, 0).OnComplete([&] { later.Kill(); });
  later = Tweens::MoveX(second, 8, 1.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(second->position().x, 0);
  EXPECT_FALSE(later.IsActive());
}

TEST_F(TweenControlTest, CompletingByTargetFromACompletionCallbackIsSafe) {
  Transform* t = Object();
  std::vector<std::string> calls;
  Tweens::MoveX(t, 1, 0).OnComplete([&] {
    calls.push_back("first");
    Tweens::Complete(t);  // the finishing tween is no longer found; the other one completes
  });
  // This five-second tween completes in frame 1, from inside the first tween's callback, so
  // "second" is recorded while that callback is still running.
  Tweens::Scale(t, 2.0f, 5).OnComplete([&] { calls.push_back("second"); });
  Frames(1);
  EXPECT_THAT(calls, ElementsAre("first", "second"));
  EXPECT_FLOAT_EQ(t->localScale().x, 2);
}

TEST_F(TweenControlTest, AThrowingCallbackIsLoggedAndOnlyItsTweenStops) {
  LogCapture log;
  Transform* t = Object();
  // It has zero length and throws in the first frame. The exception must not escape the update, or
  // the move created after it would miss its turn and not arrive in two frames.
  Tweens::Value(0, 1, 0, [](float) {}).OnComplete([] { throw std::runtime_error("boom"); });
  Tweens::MoveX(t, 8, 0.25f);
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error, "Tween callback failed: boom"), 1);
  EXPECT_FLOAT_EQ(t->position().x, 8);
  EXPECT_EQ(Tweens::TweenCount(), 0);
  Tweens::MoveX(t, 0, 0.25f);  // the system still works
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 0);
}

}  // namespace
}  // namespace engine::tween::test
