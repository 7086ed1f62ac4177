// Plane cuts of closed meshes, caps included (goal: 2,000 triangles in 0.25 ms).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/Budget.h"
#include "engine/slicer/MeshCutter.h"
#include "tests/engine/slicer/MeshShapes.h"

namespace {

// A UV sphere of about `triangles` triangles, with seams like real art.
engine::MeshData SphereOf(int triangles) {
  switch (triangles) {
    case 500:
      return slicer_test::Sphere(1.0f, 11, 25);
    case 2000:
      return slicer_test::Sphere(1.0f, 26, 40);
    default:
      return slicer_test::Sphere(1.0f, 51, 100);  // 10,000
  }
}

void BM_Slice(benchmark::State& state) {
  const engine::MeshData mesh = SphereOf(static_cast<int>(state.range(0)));
  // A fixed set of planes through the middle part of the sphere, cycled.
  std::mt19937 rng(3);
  std::normal_distribution<float> g;
  std::uniform_real_distribution<float> u(-0.6f, 0.6f);
  std::vector<engine::SlicePlane> planes;
  for (int i = 0; i < 32; ++i)
    planes.push_back(engine::SlicePlane::FromPointNormal(engine::Vec3{u(rng), u(rng), u(rng)},
                                                         engine::Vec3{g(rng), g(rng), g(rng)}));
  engine::MeshCutter cutter;
  engine::MeshCut cut;
  size_t i = 0, cuts = 0;
  for (auto _ : state) {
    cuts += cutter.Cut(mesh, planes[i++ % planes.size()], cut) ? 1 : 0;
    benchmark::DoNotOptimize(cut.positive.positions.data());
  }
  state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
  state.counters["cut_ratio"] = static_cast<double>(cuts) / static_cast<double>(std::max<size_t>(i, 1));
}
BENCHMARK(BM_Slice)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_Slice/2000", "ms", 0.25);

}  // namespace
