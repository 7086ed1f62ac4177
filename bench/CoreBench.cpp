// Dispatch cost of the behaviour lifecycle.
#include <benchmark/benchmark.h>

#include "bench/Budget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

// Update does a single increment, so the time measured is nearly all dispatch.
class Counter final : public engine::Behaviour {
  SAWDASH_COMPONENT(Counter)
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

void BM_BehaviourUpdate(benchmark::State& state) {
  engine::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine::GameObject::Create("o")->AddComponent<Counter>();
  rt.Frame(1 / 60.0f);  // Start everything
  for (auto _ : state) rt.Frame(1 / 60.0f);
  // The rate flag multiplies n by the iterations and divides by the time; kInvert turns that into
  // seconds per behaviour. With 10000 behaviours, a frame of 100 us gives 10 ns.
  state.counters["ns_per_behaviour"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BehaviourUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_BehaviourUpdate/10000", "us", 100);  // 10 ns an Update

}  // namespace
