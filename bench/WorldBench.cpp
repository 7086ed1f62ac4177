// World objects: a crowd of template zombies in play, and one zombie cut
// with everything a cut pays and spawns.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Budget.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Services.h"
#include "engine/slicer/SlicePlane.h"
#include "engine/slicer/TargetSlicer.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/world/Sliceable.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGroundLayer = 9;

// Managers, a ground slab, a camera and a player that takes no frames of its own.
struct WorldScene {
  // The first member is constructed first and destroyed last, so it outlives the log capture and
  // covers everything the constructor creates.
  engine::Runtime rt;
  engine::LogCapture quiet;
  Norvel::GManager* gm = nullptr;

  WorldScene() {
    // The service doubles go in before any component is added, so a component that asks for them
    // during its own setup finds them.
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    gm = rt.CreateObject("GManager", nullptr)->AddComponent<Norvel::GManager>();
    rt.CreateObject("GameData", nullptr)->AddComponent<Norvel::GameData>();
    auto* globals = rt.CreateObject("GlobalVariables", nullptr)->AddComponent<GlobalVariables>();
    // This field is a bit mask (1 << 9 = 512), whereas `SetLayer` below takes the plain index 9.
    globals->groundLayer = 1 << kGroundLayer;
    engine::GameObject* ground = rt.CreateObject("Ground", nullptr);
    ground->SetLayer(kGroundLayer);
    // With the collider centred on the object, a slab 1 high at y = -0.5 has its top at y = 0,
    // where the zombies are placed. It spans z from -10 to 210.
    ground->transform()->SetPosition({0, -0.5f, 100});
    ground->AddComponent<engine::BoxCollider>()->SetSize({30, 1, 220});
    engine::GameObject* cam = rt.CreateObject("Camera", nullptr);
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({0, 8, -10});
    engine::GameObject* playerGo = rt.CreateObject("Player", nullptr);
    // Deactivated before the controller is added, so the controller is never on an active object.
    playerGo->SetActive(false);
    globals->playerController = playerGo->AddComponent<PlayerController>();
  }
  engine::GameObject* Spawn(const char* name, engine::Vec3 at) {
    // The quaternion takes w first, so this is no rotation.
    return engine::Instantiate(engine::Resources::Load(name), at, engine::Quat(1, 0, 0, 0));
  }
};

void BM_ZombieCrowdFrame(benchmark::State& state) {
  WorldScene scene;
  const int n = static_cast<int>(state.range(0));
  // Templates alternate over three lanes at x = -2.5, 0 and 2.5. With 60 zombies the last stands
  // at z = 5 + 3 * 59 = 182, still on the slab.
  for (int i = 0; i < n; ++i)
    scene.Spawn(i % 2 ? "ZombiePatrolling" : "ZombieTrack",
                {static_cast<float>(i % 3 - 1) * 2.5f, 0, 5.0f + 3.0f * i});
  scene.gm->isGameStarted = scene.gm->isAbleToPlay = true;
  // The first frame after spawning is left out of the timing.
  scene.rt.Frame(kFrame);
  for (auto _ : state) scene.rt.Frame(kFrame);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ZombieCrowdFrame)->Arg(60)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_ZombieCrowdFrame/60", "ms", 0.25);

void BM_ZombieCut(benchmark::State& state) {
  WorldScene scene;
  const auto plane = engine::SlicePlane::FromPointNormal({0, 1.0f, 0}, {0.2f, 1, 0});
  for (auto _ : state) {
    // Each pass cuts a fresh zombie, and spawning it is not timed.
    state.PauseTiming();
    // The slicer is on the child named "Zombie", not on the template's root, so a template without
    // that child cannot be used here.
    engine::GameObject* zombie =
        scene.Spawn("ZombieTrack", {0, 0, 5})->transform()->Find("Zombie")->gameObject();
    scene.rt.Frame(kFrame);
    state.ResumeTiming();
    // The cut, its parts and the finished-cut consequences (answered at once for characters).
    zombie->GetComponent<engine::TargetSlicer>()->Slice(plane);
    state.PauseTiming();
    scene.rt.Frame(kFrame);
    // `rfind(text, 0) == 0` tests for a prefix. Only cut pieces, zombies and blood go; the
    // managers, ground, camera and player must stay for the next pass.
    for (engine::GameObject* g : scene.rt.activeScene().GetRootGameObjects())
      if (g->GetComponent<Sliceable>() || g->name().rfind("Zombie", 0) == 0 ||
          g->name().rfind("Blood", 0) == 0)
        engine::Destroy(g);
    // Runs after the destroys so that anything they leave for the next frame is not charged to the
    // next cut.
    scene.rt.Frame(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ZombieCut)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_ZombieCut", "ms", 0.5);

}  // namespace
