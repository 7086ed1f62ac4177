// After SetCapacity and a warm-up, starting and finishing tweens within
// capacity makes no heap allocation. This binary replaces the global
// operator new with one that counts while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TweenFixture.h"
#include "engine/tween/TweenSystem.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* CountedAlloc(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace engine::tween::test {
namespace {

/// Counts heap allocations made while alive.
class AllocationCounter {
 public:
  AllocationCounter() {
    g_allocations = 0;
    g_counting = true;
  }
  ~AllocationCounter() { g_counting = false; }
  long Count() const { return g_allocations.load(); }
};

class AllocationTest : public TweenFixture {
 protected:
  static constexpr int kObjects = 500;
  static constexpr int kStandalone = 480;
  static constexpr int kPerKind = kStandalone / 5;

  void SetUp() override {
    Tweens::SetCapacity(kObjects, 50);
    for (int i = 0; i < kObjects; ++i) objects[i] = Object();
  }

  // One frame's worth of work as the game does it: 500 tweens started (480
  // alone, 20 in ten sequences), all of them zero-length so they also finish
  // within the frame, with callbacks, delayed calls and kills by target.
  void StartBatch() {
    for (int i = 0; i < kStandalone; ++i) {
      Transform* t = objects[i];
      switch (i % 5) {
        case 0:
          Tweens::Move(t, Vec3(float(i), 1, 2), 0).SetEase(Ease::OutBounce).OnComplete([this, t] {
            completed += t != nullptr;
          });
          break;
        case 1:
          Tweens::Scale(t, 1.5f, 0).SetLoops(2, LoopType::Yoyo).OnStepComplete([this] { ++steps; });
          break;
        case 2:
          Tweens::Kill(t);
          Tweens::LocalRotate(t, Vec3(0, 90, 0), 0).OnComplete([this] { ++completed; });
          break;
        case 3:
          Tweens::Value(0, 10, 0, [this](float v) { lastValue = v; }).SetTarget(t);
          break;
        case 4:
          Tweens::DelayedCall(
              0, [this] { ++completed; }, true);
          break;
      }
    }
    for (int i = kStandalone; i < kStandalone + 10; ++i) {
      Tweens::CreateSequence()
          .Append(Tweens::LocalMoveY(objects[i], 2, 0))
          .Join(Tweens::LookAt(objects[i], Vec3(0, 0, 10), 0, AxisConstraint::Y))
          .AppendCallback([this] { ++completed; })
          .AppendInterval(0)
          .SetTarget(objects[i]);
    }
  }

  Transform* objects[kObjects] = {};
  int completed = 0;
  int steps = 0;
  float lastValue = 0;
};

TEST_F(AllocationTest, StartingAndFinishingTweensWithinCapacityAllocatesNothing) {
  const int capacity = TweenSystem::Current().TweenCapacity();
  // Warm-up: the first frames may grow internal lists to their working size.
  for (int frame = 0; frame < 3; ++frame) {
    StartBatch();
    Frames(1);
  }
  completed = steps = 0;
  long allocations = 0;
  {
    AllocationCounter counter;
    for (int frame = 0; frame < 20; ++frame) {
      StartBatch();
      Frames(1);
    }
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(TweenSystem::Current().TweenCapacity(), capacity);  // never grew
  // The work really happened: every tween finished every frame.
  EXPECT_EQ(completed, 20 * (3 * kPerKind + 10));
  EXPECT_EQ(steps, 20 * kPerKind * 2);
  EXPECT_EQ(lastValue, 10);
  EXPECT_EQ(Tweens::TweenCount(), 0);
  EXPECT_EQ(Tweens::SequenceCount(), 0);
}

TEST_F(AllocationTest, TheCounterSeesAllocations) {
  AllocationCounter counter;
  auto* p = new int(3);
  delete p;
  EXPECT_EQ(counter.Count(), 1);
}

TEST_F(AllocationTest, GrowingPastCapacityAllocates) {
  AllocationCounter counter;
  for (int i = 0; i < 600; ++i) Tweens::DelayedCall(1, [] {});
  EXPECT_GT(counter.Count(), 0);
}

}  // namespace
}  // namespace engine::tween::test
