// The per-frame update takes a short path for a running move or scale without
// callbacks: it must write exactly what the full path writes, and the records
// of dead tweens must still be recycled although the update only collects
// them when something died.
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween::test {
namespace {

class TweenUpdateTest : public TweenFixture {};

struct Motion {
  const char* name;
  Ease ease;
  int loops;
  LoopType loopType;
  float delay;
};

class ShortPathMotion : public TweenUpdateTest, public ::testing::WithParamInterface<Motion> {};

// An empty update callback keeps a tween on the full path: the twin without
// one takes the short path, and both must stand on the same spot every frame.
TEST_P(ShortPathMotion, WritesWhatTheFullPathWrites) {
  const Motion& m = GetParam();
  Transform* fast = Object("fast");
  Transform* full = Object("full");
  Transform* scaled = Object("scaled");
  Transform* scaledFull = Object("scaledFull");
  auto setUp = [&](Tween tw) { return tw.SetEase(m.ease).SetLoops(m.loops, m.loopType).SetDelay(m.delay); };
  setUp(Tweens::Move(fast, Vec3(3, -2, 7), 0.9f));
  setUp(Tweens::Move(full, Vec3(3, -2, 7), 0.9f)).OnUpdate([] {});
  setUp(Tweens::Scale(scaled, Vec3(2, 0.5f, 4), 0.7f));
  setUp(Tweens::Scale(scaledFull, Vec3(2, 0.5f, 4), 0.7f)).OnUpdate([] {});
  for (int frame = 0; frame < 60; ++frame) {
    // Uneven frames, a pause of time and a slow stretch.
    Time::SetTimeScale(frame == 20 ? 0.0f : frame > 40 ? 0.3f : 1.0f);
    rt.Frame(frame % 3 == 0 ? 0.05f : 0.11f);
    ASSERT_EQ(fast->position(), full->position()) << "frame " << frame;
    ASSERT_EQ(scaled->localScale(), scaledFull->localScale()) << "frame " << frame;
  }
  Time::SetTimeScale(1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortPathMotion,
                         ::testing::Values(Motion{"once", Ease::Linear, 1, LoopType::Restart, 0.0f},
                                           Motion{"yoyo", kDefaultEase, kEndless, LoopType::Yoyo, 0.0f},
                                           Motion{"restart", Ease::InOutBack, 3, LoopType::Restart, 0.2f},
                                           Motion{"bounce", Ease::OutBounce, 4, LoopType::Yoyo, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenUpdateTest, ALocalMoveUnderAParentTakesTheShortPathToo) {
  Transform* parent = Object("parent");
  parent->SetPosition(Vec3(10, 0, 0));
  Transform* a = Object("a", parent);
  Transform* b = Object("b", parent);
  Tweens::LocalMove(a, Vec3(0, 4, 0), 1.0f);
  Tweens::LocalMove(b, Vec3(0, 4, 0), 1.0f).OnUpdate([] {});
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    ASSERT_EQ(a->localPosition(), b->localPosition());
  }
  EXPECT_TRUE(Near(a->position(), Vec3(10, 4, 0)));
}

TEST_F(TweenUpdateTest, ChangesToARunningTweenLeaveTheShortPath) {
  Transform* paused = Object("paused");
  Transform* snapped = Object("snapped");
  Transform* watched = Object("watched");
  Tween p = Tweens::MoveX(paused, 8, 2.0f).SetEase(Ease::Linear);
  Tween s = Tweens::MoveX(snapped, 8, 2.0f).SetEase(Ease::Linear);
  Tween w = Tweens::MoveX(watched, 8, 2.0f).SetEase(Ease::Linear);
  Frames(3);  // all three running on the short path
  p.Pause();
  s.SetSnapping();
  int updates = 0;
  w.OnUpdate([&] { ++updates; });
  const float pausedAt = paused->position().x;
  Frames(2);  // 0.625 s: 2.5 units
  EXPECT_EQ(paused->position().x, pausedAt);
  EXPECT_EQ(snapped->position().x, 3.0f) << "2.5 snapped to a whole number";
  EXPECT_EQ(updates, 2);
  p.Play();
  Frames(1);
  EXPECT_GT(paused->position().x, pausedAt);
}

TEST_F(TweenUpdateTest, ADestroyedTargetStopsItsTweenOnTheShortPath) {
  Transform* t = Object();
  Tween tw = Tweens::MoveX(t, 10, 2.0f).SetLoops(kEndless, LoopType::Yoyo);
  Frames(3);  // started, running inside its loop
  ASSERT_TRUE(tw.IsActive());
  rt.Destroy(t->gameObject());
  Frames(2);  // freed at the end of the first; the update must not write to it
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(Tweens::TweenCount(), 0);
}

TEST_F(TweenUpdateTest, ACustomSetterThatKillsItsTweenEndsItWithoutCompletion) {
  int completions = 0, steps = 0;
  Tween tw;
  tw = Tweens::Value(0, 1, 0.25f,
                     [&](float v) {
                       if (v > 0.4f) tw.Kill();
                     })
           .SetEase(Ease::Linear)
           .OnStepComplete([&] { ++steps; })
           .OnComplete([&] { ++completions; });
  Frames(4);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenUpdateTest, DeadRecordsAreRecycledWithoutGrowingThePool) {
  TweenSystem& system = TweenSystem::Current();
  system.SetCapacity(8, 4);
  const int capacity = system.TweenCapacity();
  std::vector<Transform*> objects;
  for (int i = 0; i < capacity; ++i) objects.push_back(Object());
  // Every frame a full pool of tweens runs and ends; a quiet frame in between
  // (nothing died) must leave the dead of the frame before collectable.
  for (int round = 0; round < 20; ++round) {
    for (Transform* t : objects) Tweens::MoveX(t, float(round), 0.1f);
    Frames(1);
    if (round % 2) Frames(1);
    ASSERT_EQ(Tweens::TweenCount(), 0);
  }
  EXPECT_EQ(system.TweenCapacity(), capacity);
}

TEST_F(TweenUpdateTest, ATweenMovedIntoASequenceLeavesTheUpdateList) {
  Transform* t = Object();
  int moves = 0;
  Tween child = Tweens::MoveX(t, 4, 0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++moves; });
  Sequence s = Tweens::CreateSequence();
  s.AppendInterval(0.5f).Append(child);
  Frames(2);  // the interval: the child must not run on its own meanwhile
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(Near(t->position(), Vec3(0, 0, 0)));
  EXPECT_EQ(Tweens::TweenCount(), 1);
  Frames(7);  // 1 s in all, and the frame that ends it
  EXPECT_TRUE(Near(t->position(), Vec3(4, 0, 0)));
  EXPECT_GT(moves, 0);
  EXPECT_FALSE(s.IsActive());
}

}  // namespace
}  // namespace engine::tween::test
