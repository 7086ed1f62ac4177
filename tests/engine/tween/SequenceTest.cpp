// Sequences: placement, callbacks, loops, speed-based children and control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"

namespace engine::tween::test {
namespace {

using ::testing::ElementsAre;

// Expected values are counted in frames: Frames(n) advances n steps of 0.125 s unless a length is
// passed. Durations are therefore mostly multiples of 1/8 s, which floats add up exactly, and a
// 0.5 s child takes four frames.
class SequenceTest : public TweenFixture {
 protected:
  /// A linear tween of one world axis.
  Tween Axis(Transform* t, int axis, float to, float seconds) {
    Tween tw = axis == 0   ? Tweens::MoveX(t, to, seconds)
               : axis == 1 ? Tweens::MoveY(t, to, seconds)
                           : Tweens::MoveZ(t, to, seconds);
    // Overrides the OutQuad default, so the expected position is simply the elapsed fraction of
    // the way.
    return tw.SetEase(Ease::Linear);
  }
  std::vector<std::string> calls;
  // Records each call as name@frame, so one list checks both order and timing; a call in the first
  // frame reads "@1". Only the pointer to the name is captured, so the text must outlive the
  // callback, as string literals do.
  SmallFunction<void()> Mark(const char* name) {
    return [this, name] { calls.push_back(name + std::string("@") + std::to_string(Time::frameCount())); };
  }
};

// The second child moves to 0, which is also where x stands while the sequence is being built. If
// its start were captured at Append instead of when its turn comes, it would run from 0 to 0 and
// frame 6 would not read 2.
TEST_F(SequenceTest, AppendPlaysChildrenOneAfterAnother) {
  Transform* t = Object();
  Sequence s = Tweens::CreateSequence()
                   .Append(Axis(t, 0, 4, 0.5f))
                   .Append(Tweens::MoveX(t, 0, 0.5f).SetEase(Ease::Linear))
                   .OnComplete(Mark("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 2);
  Frames(4);
  EXPECT_FLOAT_EQ(t->position().x, 2);  // on the way back: the second child started from 4
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  EXPECT_THAT(calls, ElementsAre("done@8"));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

// X runs from 0 to 0.5 s, Y joins it at 0 and runs to 1 s, and Z is inserted from 0.25 to 0.5 s.
// At frame 2 (0.25 s), x is half of 4, y a quarter of 8, and z is only about to start, giving (2,
// 2, 0).
TEST_F(SequenceTest, JoinRunsWithThePreviousChildAndInsertAtItsTime) {
  Transform* t = Object();
  Tweens::CreateSequence()
      .Append(Axis(t, 0, 4, 0.5f))
      .Join(Axis(t, 1, 8, 1.0f))
      .Insert(0.25f, Axis(t, 2, 2, 0.25f))
      .Append(Tweens::Scale(t, 3.0f, 0.25f).SetEase(Ease::Linear));
  Frames(2);
  EXPECT_TRUE(Near(t->position(), Vec3(2, 2, 0)));
  Frames(2);
  EXPECT_TRUE(Near(t->position(), Vec3(4, 4, 2)));
  EXPECT_FLOAT_EQ(t->localScale().x, 1);
  Frames(4);
  EXPECT_TRUE(Near(t->position(), Vec3(4, 8, 2)));
  EXPECT_FLOAT_EQ(t->localScale().x, 1);  // appended after the longest child: starts at 1 s
  Frames(2);
  EXPECT_FLOAT_EQ(t->localScale().x, 3);
}

// The inserted callback is added last but fires by its time: 0.375 s is frame 3, between the
// move's end at frame 2 and the pause's end at 0.25 + 0.5 = 0.75 s, frame 6. Completion follows
// the callback that shares its frame.
TEST_F(SequenceTest, CallbacksAndIntervalsFireAtTheirTimes) {
  Transform* t = Object();
  Tweens::CreateSequence()
      .AppendCallback(Mark("start"))
      .Append(Axis(t, 0, 1, 0.25f))
      .AppendCallback(Mark("after move"))
      .AppendInterval(0.5f)
      .AppendCallback(Mark("after pause"))
      .InsertCallback(0.375f, Mark("inserted"))
      .OnComplete(Mark("complete"));
  Frames(1);
  EXPECT_THAT(calls, ElementsAre("start@1"));
  Frames(7);
  EXPECT_THAT(calls, ElementsAre("start@1", "after move@2", "inserted@3", "after pause@6", "complete@6"));
}

TEST_F(SequenceTest, ABigFrameRunsEveryChildAndCallbackItPassesInOrder) {
  Transform* t = Object();
  Tweens::CreateSequence()
      .Append(Axis(t, 0, 4, 0.0625f).OnComplete(Mark("x")))
      .AppendCallback(Mark("between"))
      .Append(Tweens::MoveX(t, 1, 0.0625f).SetEase(Ease::Linear).SetRelative().OnComplete(Mark("x+1")))
      .OnComplete(Mark("done"));
  // One 0.25 s step covers the whole 0.125 s sequence. Each child must reach its end and report it
  // before the next item starts, otherwise the relative move would not begin at 4 and end at 5.
  Frames(1, 0.25f);
  EXPECT_THAT(calls, ElementsAre("x@1", "between@1", "x+1@1", "done@1"));
  EXPECT_FLOAT_EQ(t->position().x, 5);  // the relative child started from the first one's end
}

TEST_F(SequenceTest, RestartLoopsRewindTheChildrenAndReplay) {
  Transform* t = Object();
  int steps = 0;
  Sequence s = Tweens::CreateSequence()
                   .AppendCallback(Mark("loop"))
                   .Append(Axis(t, 0, 4, 0.25f))
                   .Append(Axis(t, 1, 2, 0.25f))
                   .SetLoops(3)
                   .OnStepComplete([&] { ++steps; })
                   .OnComplete(Mark("done"));
  Frames(4);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(Near(t->position(), Vec3(0, 0, 0)));  // rewound for the second loop
  Frames(1);
  EXPECT_TRUE(Near(t->position(), Vec3(2, 0, 0)));
  Frames(7);
  // Loops end on frames 4, 8 and 12, and the rewind happens in the frame that ends a loop. The
  // callback at time 0 of the next loop fires one frame later, hence 5 and 9. The last loop is not
  // rewound, so the children stay at their end values.
  EXPECT_THAT(calls, ElementsAre("loop@1", "loop@5", "loop@9", "done@12"));
  EXPECT_TRUE(Near(t->position(), Vec3(4, 2, 0)));
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, YoyoLoopsPlayBackwardsAndEndWhereTheyShould) {
  Transform* t = Object();
  Tweens::CreateSequence()
      .Append(Axis(t, 0, 4, 0.25f))
      .AppendCallback(Mark("middle"))
      .Append(Axis(t, 1, 2, 0.25f))
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete(Mark("done"));
  Frames(4);
  EXPECT_TRUE(Near(t->position(), Vec3(4, 2, 0)));
  Frames(1);
  EXPECT_TRUE(Near(t->position(), Vec3(4, 1, 0)));  // the last child unwinds first
  Frames(2);
  EXPECT_TRUE(Near(t->position(), Vec3(2, 0, 0)));
  Frames(1);
  EXPECT_TRUE(Near(t->position(), Vec3(0, 0, 0)));
  // A callback fires in both directions. It sits at 0.25 s, which the forward pass crosses at
  // frame 2 and the backward pass at 0.5 + 0.25 = 0.75 s, frame 6.
  EXPECT_THAT(calls, ElementsAre("middle@2", "middle@6", "done@8"));
}

// A patrol: look, walk at a speed, look back, walk back, forever. The walk
// lengths are known only when each walk starts.
TEST_F(SequenceTest, EndlessPatrolWithSpeedBasedWalks) {
  Transform* zombie = Object();
  const Vec3 s(0, 0, 0), p(0, 0, 10);
  // With SetSpeedBased the 5 is units per second, so each 10-unit walk takes 2 s. One loop is 0.25
  // + 2 + 0.25 + 2 = 4.5 s, or 36 frames.
  Sequence patrol = Tweens::CreateSequence()
                        .Append(Tweens::LookAt(zombie, p, 0.25f, AxisConstraint::Y))
                        .Append(Tweens::Move(zombie, p, 5).SetSpeedBased().SetEase(Ease::Linear))
                        .Append(Tweens::LookAt(zombie, s, 0.25f, AxisConstraint::Y))
                        .Append(Tweens::Move(zombie, s, 5).SetSpeedBased().SetEase(Ease::Linear))
                        .AppendCallback(Mark("back home"))
                        .SetLoops(kEndless);
  Frames(2 + 8);  // the look, then half of the 2-second walk
  EXPECT_TRUE(Near(zombie->position(), Vec3(0, 0, 5)));
  Frames(8);
  EXPECT_TRUE(Near(zombie->position(), p));
  Frames(2);  // turned round
  EXPECT_TRUE(Near(zombie->forward(), Vec3(0, 0, -1), 1e-3f));
  // Frame 20 is 2.5 s, where the turn ends and the walk home begins, so both walk lengths are now
  // part of the duration.
  EXPECT_FLOAT_EQ(patrol.Duration(), 4.5f);
  Frames(16);
  EXPECT_TRUE(Near(zombie->position(), s));
  EXPECT_THAT(calls, ElementsAre("back home@36"));
  Frames(36);  // a second loop replays the captured legs
  EXPECT_TRUE(Near(zombie->position(), s));
  EXPECT_THAT(calls, ElementsAre("back home@36", "back home@72"));
  Frames(10);
  // Ten frames into the third loop: two for the look and eight for 1 s of walking at speed 5.
  EXPECT_TRUE(Near(zombie->position(), Vec3(0, 0, 5)));
  EXPECT_TRUE(patrol.IsActive());
  EXPECT_EQ(patrol.CompletedLoops(), 2);
}

TEST_F(SequenceTest, DelayPauseAndUnscaledTime) {
  Transform* t = Object();
  // The delay runs on the same unscaled clock as the children, so a time scale of 0 stops neither.
  // Frames 1 and 2 use up the delay, and the next two cover a quarter of the way to 8.
  Sequence s = Tweens::CreateSequence().Append(Axis(t, 0, 8, 1.0f)).SetDelay(0.25f).SetUnscaled();
  Time::SetTimeScale(0);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 2);
  s.Pause();
  Frames(4);
  EXPECT_FLOAT_EQ(t->position().x, 2);
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  // Paused frames do not count: two of the eight frames of movement were played before the pause,
  // so exactly six remain.
  Frames(6);
  EXPECT_FLOAT_EQ(t->position().x, 8);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, AnEmptyOrCallbackOnlySequenceCompletesAtTheNextUpdate) {
  Tweens::CreateSequence().AppendCallback(Mark("a")).AppendCallback(Mark("b")).OnComplete(Mark("done"));
  Tweens::CreateSequence().OnComplete(Mark("empty"));
  // Even a sequence of zero length does nothing while it is being built, which leaves the caller
  // time to chain OnComplete. Both then finish in the same update, in the order they were created.
  EXPECT_TRUE(calls.empty());
  Frames(1);
  EXPECT_THAT(calls, ElementsAre("a@1", "b@1", "done@1", "empty@1"));
}

TEST_F(SequenceTest, KillStopsTheChildrenAndCompleteRunsToTheEnd) {
  Transform* a = Object("a");
  Transform* b = Object("b");
  Tween child = Axis(a, 0, 4, 0.5f);
  Sequence killed = Tweens::CreateSequence().Append(child).AppendCallback(Mark("killed end"));
  Sequence completed = Tweens::CreateSequence()
                           .Append(Axis(b, 0, 4, 0.5f))
                           .AppendCallback(Mark("cb"))
                           .Append(Tweens::MoveY(b, 2, 0.5f))
                           .SetLoops(2, LoopType::Yoyo)
                           .OnComplete(Mark("completed"));
  Frames(2);
  killed.Kill();
  EXPECT_FALSE(killed.IsActive());
  EXPECT_FALSE(child.IsActive());
  completed.Complete();
  EXPECT_TRUE(Near(b->position(), Vec3(0, 0, 0)));  // two yoyo loops end at the start
  // Complete runs the rest of the timeline inside the call, so everything is stamped with frame 2.
  // The callback is passed once on the rest of the forward loop and once on the yoyo loop back.
  EXPECT_THAT(calls, ElementsAre("cb@2", "cb@2", "completed@2"));
  Frames(8);
  // The killed child stays where two of its four frames had taken it, half of 4.
  EXPECT_FLOAT_EQ(a->position().x, 2);
  EXPECT_EQ(Tweens::TweenCount(), 0);
  EXPECT_EQ(Tweens::SequenceCount(), 0);
}

TEST_F(SequenceTest, CompletingAnEndlessSequenceEndsItsCurrentLoop) {
  Transform* t = Object();
  Sequence s =
      Tweens::CreateSequence().Append(Axis(t, 0, 4, 0.5f)).SetLoops(kEndless).OnComplete(Mark("done"));
  // Loops are four frames long, so this is one frame into the third, with x at 1. An endless
  // sequence has no final end to jump to, so Complete goes to the end of the loop in progress.
  Frames(9);
  s.Complete();
  EXPECT_FLOAT_EQ(t->position().x, 4);
  EXPECT_THAT(calls, ElementsAre("done@9"));
}

TEST_F(SequenceTest, AChildTargetDestroyedKillsTheSequenceSilently) {
  Transform* zombie = Object("zombie");
  Transform* other = Object("other");
  Tweens::CreateSequence()
      .Append(Axis(other, 0, 1, 0.25f))
      .AppendCallback(Mark("callback"))
      .Append(Axis(zombie, 0, 1, 0.25f))
      .SetLoops(kEndless)
      .OnUpdate(Mark("update"))
      .OnComplete(Mark("complete"));
  Frames(1);
  // At 0.125 s the zombie's child has not had its turn yet. Its dead target still ends the whole
  // sequence, including the running child on the other object.
  rt.DestroyImmediate(zombie->gameObject());
  // Drops the update recorded in frame 1, so whatever appears from here on was called after the
  // destruction.
  calls.clear();
  Frames(4);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Tweens::SequenceCount(), 0);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(SequenceTest, TargetOfASequenceForKillAndLife) {
  Transform* owner = Object("owner");
  Transform* t = Object();
  Sequence s = Tweens::CreateSequence().Append(Axis(t, 0, 1, 1)).SetTarget(owner);
  EXPECT_TRUE(Tweens::IsTweening(owner));
  // The sequence is found through its own target, not the child's, and counts as one; the child
  // inside it adds nothing to the result.
  EXPECT_EQ(Tweens::Kill(owner->gameObject()), 1);
  EXPECT_FALSE(s.IsActive());

  Sequence s2 = Tweens::CreateSequence().Append(Axis(t, 0, 1, 1)).SetTarget(owner);
  rt.DestroyImmediate(owner->gameObject());
  Frames(1);
  EXPECT_FALSE(s2.IsActive());
  // The dead owner is noticed before the children are advanced, so the child does not move even in
  // that frame.
  EXPECT_FLOAT_EQ(t->position().x, 0);
}

TEST_F(SequenceTest, ChildrenAreRefusedOnceStartedOrWhenNotNew) {
  LogCapture log;
  Transform* t = Object();
  Tween running = Tweens::MoveX(t, 1, 5);
  Sequence s = Tweens::CreateSequence().Append(Axis(t, 1, 1, 0.5f));
  Frames(1);
  // The first update has already started the sequence, so each of the three additions is refused
  // with its own log line.
  s.Append(Axis(t, 2, 1, 0.5f)).AppendCallback(Mark("late")).AppendInterval(1);
  EXPECT_EQ(log.CountContaining("only be added before the sequence starts"), 3);
  // This tween has already been updated once, so it is no longer new. Refusal leaves it running on
  // its own.
  Sequence other = Tweens::CreateSequence().Append(running);
  EXPECT_EQ(log.CountContaining("only a new tween"), 1);
  EXPECT_TRUE(running.IsActive());
  Tween inS;
  // The assignment inside the call keeps a handle to the child, which by then belongs to this
  // sequence, so that the next line can offer it to another one.
  Sequence first = Tweens::CreateSequence().Append(inS = Axis(t, 2, 3, 0.25f));
  // Two different refusals: a tween already owned by a sequence, then an empty handle. The log
  // counts are cumulative, hence 2 for the first message.
  other.Append(inS).Append(Tween());
  EXPECT_EQ(log.CountContaining("only a new tween"), 2);
  EXPECT_EQ(log.CountContaining("the tween to add is not active"), 1);
  Sequence endless = Tweens::CreateSequence().Append(Axis(t, 0, 1, 0.25f).SetLoops(kEndless));
  EXPECT_EQ(log.CountContaining("cannot loop endlessly"), 1);
  // An endless child would leave the sequence without a length, so it is logged and counted as a
  // single 0.25 s pass.
  EXPECT_FLOAT_EQ(endless.Duration(), 0.25f);
  Frames(4);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(endless.IsActive());
  EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, ChildLoopsAndDelaysCountInTheirLength) {
  Transform* t = Object();
  int childSteps = 0;
  Sequence s =
      Tweens::CreateSequence()
          .Append(Axis(t, 0, 2, 0.25f).SetDelay(0.25f).SetLoops(2, LoopType::Yoyo).OnStepComplete([&] {
            ++childSteps;
          }))
          .AppendCallback(Mark("after"));
  // The child's delay counts once, not once per loop: 0.25 + 2 × 0.25 = 0.75 s. The peak is
  // therefore at frame 4 and the return to 0 at frame 6.
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 2);
  EXPECT_EQ(childSteps, 1);
  Frames(2);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  EXPECT_EQ(childSteps, 2);
  EXPECT_THAT(calls, ElementsAre("after@6"));
}

TEST_F(SequenceTest, ACallbackKillingItsSequenceStopsTheRest) {
  Transform* t = Object();
  // Declared before it is assigned because the callback captures it by reference. That works
  // because even a callback at time 0 waits for the next update, when the handle is already set.
  Sequence s;
  s = Tweens::CreateSequence()
          .AppendCallback([&] { s.Kill(); })
          .AppendCallback(Mark("never"))
          .Append(Axis(t, 0, 1, 0.25f))
          .OnComplete(Mark("never complete"));
  Frames(3);
  // The second callback is due at the same moment as the one that kills, so the sequence must
  // check that it is still alive between two items of one update.
  EXPECT_TRUE(calls.empty());
  EXPECT_FLOAT_EQ(t->position().x, 0);
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(SequenceTest, ACallbackCompletingItsSequenceIsSafe) {
  Transform* t = Object();
  Sequence s;
  s = Tweens::CreateSequence()
          .Append(Axis(t, 0, 1, 0.25f))
          .AppendCallback([&] { s.Complete(); })
          .Append(Axis(t, 1, 1, 0.25f))
          .OnComplete(Mark("complete"));
  Frames(3);
  EXPECT_TRUE(Near(t->position(), Vec3(1, 1, 0)));
  // The nested Complete at frame 2 plays the second child to its end and fires the completion. The
  // update that was interrupted must not go on to complete the sequence a second time.
  EXPECT_THAT(calls, ElementsAre("complete@2"));
}

}  // namespace
}  // namespace engine::tween::test
