// The runner's ground test against the road of a shipped level (level 2: its
// bends and gaps): a ray from one unit above the road, three units down, at
// points spread over the whole track and its width — the one query every
// runner makes every frame.
//
// BM_GroundRay: time per ray. Goal: ≤ 10 µs (a frame makes one).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/spline/SplinePath.h"
#include "game/level/LevelBuilder.h"
#include "game/level/TrackRoad.h"

namespace {

void BM_GroundRay(benchmark::State& state) {
  engine::Runtime rt;
  engine::LogCapture quiet;
  LevelBuilder* level = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
  level->level = "level2";
  level->Build();
  rt.Frame(0.02f);
  engine::Physics::SyncTransforms();
  const engine::SplinePath* track = level->Track();
  std::vector<engine::Vec3> points;
  for (float d = 0; d < track->Length(); d += 3.7f) {
    const engine::SplineSample at = track->SampleAtDistance(d);
    for (float side : {-3.5f, -1.2f, 0.0f, 2.1f, 3.5f})
      points.push_back(at.position + at.Right() * side + at.up);
  }
  const int mask = engine::Physics::LayerBit(TrackRoad::kGroundLayer);
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    hits += engine::Physics::Raycast(points[i], engine::Vec3(0, -1, 0), 3.0f, mask);
    i = (i + 1) % points.size();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["ground_pieces"] = static_cast<double>(track->transform()->childCount());
}
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond);

}  // namespace
