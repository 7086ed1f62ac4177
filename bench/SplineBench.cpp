// Nearest-point queries on a level-sized track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Budget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/spline/SplinePath.h"

namespace {

using namespace engine;

// A 500-unit track of winding bends and a climb, a control point every 10 units.
SplinePath* MakeTrack() {
  auto* s = GameObject::Create("Track")->AddComponent<SplinePath>();
  std::vector<Vec3> pts;
  for (int i = 0; i <= 50; ++i) {
    const float z = 10.0f * static_cast<float>(i);
    pts.push_back(Vec3(12.0f * std::sin(z / 40.0f), 3.0f * std::sin(z / 90.0f), z));
  }
  s->SetPoints(pts);
  return s;
}

void BM_SplineNearest(benchmark::State& state) {
  Runtime rt;
  SplinePath* track = MakeTrack();
  // Points where the game asks: beside the track (jump pads, landing markers, the runner).
  std::vector<Vec3> queries;
  for (int i = 0; i < 1024; ++i) {
    const float d = track->Length() * static_cast<float>(i) / 1024.0f;
    const SplineSample s = track->SampleAtDistance(d);
    queries.push_back(s.position + s.Right() * (static_cast<float>(i % 7) - 3.0f) +
                      s.up * static_cast<float>(i % 3));
  }
  size_t i = 0;
  float sum = 0;
  for (auto _ : state) {
    sum += track->NearestRelative(queries[i]);
    i = (i + 1) & 1023;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["length"] = track->Length();
  state.counters["samples"] = static_cast<double>(track->SampleCount());
}
BENCHMARK(BM_SplineNearest)->Unit(benchmark::kNanosecond);
SAWDASH_BUDGET("BM_SplineNearest", "ns", 1000);  // the bot and the runner ask several a frame

}  // namespace
