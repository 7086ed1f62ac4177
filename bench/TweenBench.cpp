// Tween library: the per-frame update of many position tweens, and starting
// and completing a frame's worth of tweens within capacity.
//
// Goals: BM_TweenUpdate/1000 at most 0.1 ms per frame (100 ns per tween) and
// within 2x of BM_TweenFloor/1000 (the same work written by hand);
// BM_TweenStartComplete/500 with allocs_per_frame = 0.
//
// This file replaces the global operator new of the bench binary with one that
// counts (a relaxed atomic add when counting is on, otherwise plain malloc), so
// the allocation goal is measured, not assumed. Other bench files must not
// replace operator new themselves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/Budget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

void* CountedAlloc(std::size_t size) {
  if (g_countAllocations.load(std::memory_order_relaxed))
    g_allocations.fetch_add(1, std::memory_order_relaxed);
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

namespace {

using engine::Vec3;
using namespace engine::tween;

constexpr float kFrame = 1 / 60.0f;

std::vector<engine::Transform*> MakeObjects(engine::Runtime& rt, int n) {
  std::vector<engine::Transform*> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(rt.CreateObject("t", nullptr)->transform());
  return out;
}

// Position tweens that never end (endless ping-pong), updated once per
// iteration: the cost of the tween update for one frame.
void BM_TweenUpdate(benchmark::State& state) {
  engine::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  Tweens::SetCapacity(n, 50);
  auto objects = MakeObjects(rt, n);
  for (int i = 0; i < n; ++i)
    Tweens::Move(objects[static_cast<size_t>(i)], Vec3(float(i), 5, -3), 2.0f)
        .SetLoops(kEndless, LoopType::Yoyo);
  rt.Frame(kFrame);  // sets the frame time the updates below use
  TweenSystem& tweens = TweenSystem::Current();
  for (auto _ : state) tweens.Update();
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_TweenUpdate/1000", "us", 100);
SAWDASH_RATIO_BUDGET("BM_TweenUpdate/1000", "BM_TweenFloor/1000", 2.0);

// The floor under BM_TweenUpdate: a hand-written loop that advances, eases
// and writes the same endless ping-pong positions of the same transforms,
// with none of the library's bookkeeping. The tween update should stay within
// 2x of it.
void BM_TweenFloor(benchmark::State& state) {
  engine::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  auto objects = MakeObjects(rt, n);
  // Each motion keeps its own duration, as any loop over motions of different lengths would.
  struct Motion {
    engine::Transform* transform;
    Vec3 start, end;
    float duration;
    float elapsed;
    int loops;
  };
  std::vector<Motion> motions;
  motions.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    engine::Transform* t = objects[static_cast<size_t>(i)];
    motions.push_back({t, t->position(), Vec3(float(i), 5, -3), 2.0f, 0.0f, 0});
  }
  rt.Frame(kFrame);
  const float dt = rt.time().deltaTime;
  for (auto _ : state) {
    for (Motion& m : motions) {
      m.elapsed += dt;
      while (m.elapsed >= m.duration) {
        m.elapsed -= m.duration;
        ++m.loops;
      }
      const float phase = m.elapsed / m.duration;
      const float e = Evaluate(kDefaultEase, m.loops & 1 ? 1 - phase : phase);
      m.transform->SetPosition(m.start + (m.end - m.start) * e);
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenFloor)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// One game frame in which `n` tweens start and complete: zero-length scale
// pops with a completion callback, as the interface does in bursts.
void BM_TweenStartComplete(benchmark::State& state) {
  engine::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  Tweens::SetCapacity(n, 50);
  auto objects = MakeObjects(rt, n);
  int completed = 0;
  auto frame = [&] {
    for (engine::Transform* t : objects)
      Tweens::Scale(t, 1.0f, 0).SetEase(Ease::OutBounce).OnComplete([&completed] { ++completed; });
    rt.Frame(kFrame);
  };
  for (int i = 0; i < 3; ++i) frame();  // warm-up
  g_allocations = 0;
  g_countAllocations = true;
  for (auto _ : state) frame();
  g_countAllocations = false;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load()), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_TweenStartComplete)->Arg(500)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_TweenStartComplete/500", "allocs_per_frame", 0);

// "Stop the running tweens of a target, then tween it again" with `n` tweens
// alive: Kill(target) scans the live tweens, so it costs O(n).
void BM_TweenKillByTarget(benchmark::State& state) {
  engine::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  Tweens::SetCapacity(n + 64, 50);
  auto objects = MakeObjects(rt, n);
  for (engine::Transform* t : objects) Tweens::Scale(t, 2.0f, 100);
  size_t next = 0;
  for (auto _ : state) {
    engine::Transform* t = objects[next];
    next = (next + 1) % objects.size();
    Tweens::Kill(t);
    Tweens::Scale(t, 2.0f, 100);
    if (next == 0) TweenSystem::Current().Update();  // lets dead records be recycled
  }
}
BENCHMARK(BM_TweenKillByTarget)->Arg(500)->Unit(benchmark::kNanosecond);
SAWDASH_BUDGET("BM_TweenKillByTarget/500", "ns", 1000);  // killing one target among 500

}  // namespace
