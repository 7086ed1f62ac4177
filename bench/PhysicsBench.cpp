// One physics step of a busy level: 300 bodies, 100 ray tests, 50 sphere
// overlaps and every trigger contact delivered; and the same level made
// longer, at the same density, to show how the step grows with the bodies.
//
// Goal: a step of 2,400 bodies costs at most 8.5x a step of 300
// (BM_PhysicsStep/2400/3 against BM_PhysicsStep/300/3): close to linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/Budget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

class ContactCounter final : public Behaviour {
  SAWDASH_COMPONENT(ContactCounter)
 public:
  int64_t calls = 0;
  void OnTriggerEnter(Collider*) override { ++calls; }
  void OnTriggerStay(Collider*) override { ++calls; }
  void OnTriggerExit(Collider*) override { ++calls; }
};

constexpr int kGroundLayer = 3;
constexpr int kTargetLayer = 8;

// Per 300 bodies, a 500-unit stretch of track: ground slabs, 150 kinematic
// zombies (capsule and slice trigger) walking to and fro, 149 dynamic cut
// parts tumbling onto the ground, 29 static pickups and gates (triggers);
// and the runner.
struct Level {
  Runtime rt;
  std::vector<Transform*> walkers;
  Transform* runner = nullptr;
  ContactCounter* counter = nullptr;
  int frame = 0;
  int stretches = 1;

  explicit Level(int count = 300) : stretches(std::max(1, count / 300)) {
    const int k = stretches;
    for (int i = 0; i < 10 * k; ++i) {
      GameObject* g = GameObject::Create("Ground");
      g->SetLayer(kGroundLayer);
      g->transform()->SetPosition(Vec3(0, -0.5f, 25.0f + 50.0f * i));
      g->AddComponent<BoxCollider>()->SetSize(Vec3(12, 1, 50));
    }
    int bodies = 0;
    for (int i = 0; i < 150 * k; ++i, ++bodies) {
      GameObject* z = GameObject::Create("Zombie");
      z->SetLayer(kTargetLayer);
      z->transform()->SetPosition(Vec3(-4.0f + (i % 5) * 2.0f, 1.0f, 3.0f * i));
      z->AddComponent<Rigidbody>()->SetIsKinematic(true);
      z->AddComponent<CapsuleCollider>();
      auto* slice = z->AddComponent<BoxCollider>();
      slice->SetIsTrigger(true);
      slice->SetSize(Vec3(1, 2, 1));
      walkers.push_back(z->transform());
    }
    for (int i = 0; i < 149 * k; ++i, ++bodies) {
      GameObject* p = GameObject::Create("Part");
      p->SetLayer(kTargetLayer);
      p->transform()->SetPosition(Vec3(-3.0f + (i % 4) * 2.0f, 1.0f + (i % 3), 3.3f * i + 1.5f));
      p->AddComponent<Rigidbody>();
      p->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f, 0.4f, 0.6f));
    }
    for (int i = 0; i < 29 * k; ++i, ++bodies) {
      GameObject* t = GameObject::Create("Pickup");
      t->transform()->SetPosition(Vec3(0, 1, 17.0f * i + 5));
      auto* c = t->AddComponent<BoxCollider>();
      c->SetIsTrigger(true);
      c->SetSize(Vec3(10, 3, 1));
    }
    GameObject* root = GameObject::Create("Runner");
    root->transform()->SetPosition(Vec3(0, 0, 0));
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    counter = root->AddComponent<ContactCounter>();
    GameObject* body = GameObject::Create("Body", root->transform());
    body->transform()->SetLocalPosition(Vec3(0, 1, 0));
    body->AddComponent<CapsuleCollider>();
    auto* blade = body->AddComponent<BoxCollider>();
    blade->SetIsTrigger(true);
    blade->SetSize(Vec3(4, 1, 1));
    runner = root->transform();
    ++bodies;
    (void)bodies;  // 300 per stretch with the runner
    rt.Frame(0.02f);
    // Two seconds of play before anything is timed: the parts have landed and
    // the contacts settled, so every size measures the same steady state.
    for (int i = 0; i < kSettleSteps; ++i) {
      Tick();
      rt.Frame(0.02f);
    }
  }
  static constexpr int kSettleSteps = 100;

  void Tick() {
    ++frame;
    runner->SetPosition(Vec3(0, 0, static_cast<float>(frame % (2500 * stretches)) * 0.2f));
    for (size_t i = 0; i < walkers.size(); ++i) {
      Vec3 p = walkers[i]->position();
      p.x = -4.0f + static_cast<float>(i % 5) * 2.0f +
            ((frame / 50 + i) % 2 ? 0.02f : -0.02f) * static_cast<float>(frame % 50);
      walkers[i]->SetPosition(p);
    }
  }
};

// range(0): bodies (300 per 500 units of track); range(1): 1 = the step
// only, 2 = + rays, 3 = + rays and overlaps (the goal).
void BM_PhysicsStep(benchmark::State& state) {
  const int64_t parts = state.range(1);
  Level level(static_cast<int>(state.range(0)));
  std::vector<Collider*> found;
  int64_t hits = 0, overlaps = 0;
  for (auto _ : state) {
    level.Tick();
    const float z = level.runner->position().z;
    for (int r = 0; parts >= 2 && r < 100; ++r) {
      // Ground tests from 1 above, 3 long, spread along the track.
      RaycastHit hit;
      const Vec3 from(-4.0f + 0.08f * r, 2.0f, z + 4.9f * r);
      hits += Physics::Raycast(from, Vec3(0, -1, 0), hit, 3.0f, Physics::LayerBit(kGroundLayer));
    }
    for (int s = 0; parts >= 3 && s < 50; ++s)
      overlaps += static_cast<int64_t>(
          Physics::OverlapSphere(Vec3(0, 1, z + 9.7f * s), 10.0f, found, Physics::LayerBit(kTargetLayer)));
    level.rt.Frame(0.02f);  // exactly one fixed step
  }
  benchmark::DoNotOptimize(hits);
  state.counters["bodies"] = static_cast<double>(PhysicsWorld::Current().BodyCount());
  state.counters["contacts"] = static_cast<double>(PhysicsWorld::Current().ContactCount());
  state.counters["overlaps_per_step"] =
      static_cast<double>(overlaps) / static_cast<double>(state.iterations());
  state.counters["trigger_calls_per_step"] =
      static_cast<double>(level.counter->calls) / static_cast<double>(state.iterations());
}
// Five repetitions each, interleaved with the other benchmarks' (bench/Main.cpp):
// the ratio of the two sizes is of their medians, so a busy moment of a shared
// machine falls on one repetition, not on one size.
BENCHMARK(BM_PhysicsStep)
    ->Args({300, 3})
    ->Args({300, 2})
    ->Args({300, 1})
    ->Args({2400, 3})
    ->Args({2400, 1})
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
// As many bodies as BM_PhysicsStep/2400/1 (2,400 with a runner in each
// level, against its 2,393), as eight levels of 300, each in a world of its
// own and stepped in turn: each world does exactly the work of
// BM_PhysicsStep/300/1. What this costs beyond eight times that
// is the cost of the bodies' memory no longer fitting the core's caches;
// what BM_PhysicsStep/2400/1 costs beyond this is the cost of one world
// holding them all (its trees, pair cache and islands).
void BM_PhysicsStepEightLevels(benchmark::State& state) {
  std::vector<std::unique_ptr<Level>> levels;
  for (int i = 0; i < 8; ++i) levels.push_back(std::make_unique<Level>(300));
  size_t bodies = 0;
  for (auto& level : levels) bodies += level->rt.System<PhysicsWorld>().BodyCount();
  for (auto _ : state) {
    for (auto& level : levels) {
      level->Tick();
      level->rt.Frame(0.02f);
    }
  }
  state.counters["bodies"] = static_cast<double>(bodies);
  // Newest first: each runtime hands "current" back to the one made before it.
  while (!levels.empty()) levels.pop_back();
}
BENCHMARK(BM_PhysicsStepEightLevels)->Repetitions(5)->Unit(benchmark::kMicrosecond);

SAWDASH_BUDGET("BM_PhysicsStep/300/3", "ms", 1.0);  // a step with its queries, 1/20 of its 20 ms
SAWDASH_RATIO_BUDGET("BM_PhysicsStep/2400/3", "BM_PhysicsStep/300/3", 8.5);

}  // namespace
