// Whole loads played by the bot, headless, as `sawdash --headless --autoplay`
// plays them: one normal level from a fresh store per iteration (the track,
// the finish run and the arena), for a level of each third of the set; and
// the physics cost of cut parts shrinking away (their hulls follow the scale).
// Goals: a normal load in at most 1.2 s of one core, so that 20 loads in a row
// (16 levels and 4 boss fights) stay under 30 s; BM_ShrinkingParts at most
// 0.1 ms a step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MeshData.h"
#include "engine/core/Runtime.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LevelRunner.h"

namespace {

void BM_BotLevelLoad(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double gameSeconds = 0.0;
  int won = 0;
  for (auto _ : state) {
    const LevelRunResult r = LevelRunner::Play(level, 1, /*steer=*/true);
    gameSeconds += r.seconds;
    won += r.won ? 1 : 0;
  }
  state.counters["game_seconds"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["won"] = static_cast<double>(won) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotLevelLoad)->Arg(0)->Arg(7)->Arg(14)->Iterations(2)->Unit(benchmark::kMillisecond);

// Twenty cut parts of 200 points each, every one a little smaller each step.
void BM_ShrinkingParts(benchmark::State& state) {
  engine::LogCapture log;
  engine::Runtime rt;
  engine::MeshData ball;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j) {
      const float th = 6.2831853f * static_cast<float>(i) / 20.0f;
      const float ph = 3.1415927f * (static_cast<float>(j) + 0.5f) / 10.0f;
      ball.positions.push_back(
          engine::Vec3(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)));
    }
  std::vector<engine::Transform*> parts;
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* p = engine::GameObject::Create("Part");
    p->transform()->SetPosition(engine::Vec3(static_cast<float>(i) * 3.0f, 1.0f, 0.0f));
    p->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    p->AddComponent<engine::MeshCollider>()->SetMesh(ball);
    parts.push_back(p->transform());
  }
  rt.Frame(0.02f);
  int frame = 0;
  for (auto _ : state) {
    const float s = 1.0f - 0.9f * static_cast<float>(++frame % 100) / 100.0f;
    for (engine::Transform* t : parts) t->SetLocalScale(engine::Vec3(s));
    rt.Frame(0.02f);  // one fixed step
  }
}
BENCHMARK(BM_ShrinkingParts)->Unit(benchmark::kMicrosecond);

}  // namespace
