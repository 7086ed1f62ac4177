// A whole simulated frame of the arena after a won run, headless: the first
// shipped level with its finish set, the shipped arena dropped in, the runner
// landed in it and every arena zombie wandering; logic, physics with its
// contacts, tweens, animators, the interface, no render.
//
// BM_ArenaFrame. Goal: ≤ 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Budget.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct ArenaRun {
  engine::Runtime rt;
  engine::LogCapture quiet;
  ArenaRun() {
    engine::Screen::Set(720, 1280);
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    engine::ContentLoader::InstallScenes(rt);
    engine::Prefs::SetInt("VIRTUALLEVEL", 0);
    engine::Prefs::SetInt("BOSSFIGHT", 0);
    rt.LoadSceneImmediate(1);
    for (int i = 0; i < 120; ++i) rt.Frame(kFrame);
    Norvel::GManager::instance->GameStartBtn();
    rt.Frame(kFrame);
    EnterArena();
  }

  /// The finish set's hand-over: the arena drops in and the runner jumps into it.
  void EnterArena() {
    if (!FinishManager::instance) {
      engine::GameObject* holder = rt.CreateObject("FinishHolder", nullptr);
      engine::GameObject* place = rt.CreateObject("IdleArcadePosRot", holder->transform());
      place->transform()->SetPosition(engine::Vec3(0, 0, 400));
      engine::GameObject* landing = rt.CreateObject("SecondGamePos", holder->transform());
      landing->transform()->SetPosition(engine::Vec3(0, 0.5f, 391));
      auto* finish = holder->AddComponent<FinishManager>();
      finish->idleArcadePosRot = place;
      finish->secondGamePos = landing;
    }
    PlayerController& p = *GlobalVariables::instance->playerController;
    p.reachedFirstFinish = p.reachedFinish = true;
    if (p.splineController) p.splineController->SetEnabled(false);
    p.IdleArcade();
    for (int i = 0; i < 180; ++i) rt.Frame(kFrame);
  }

  int Wandering() const {
    ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
    if (!arena) return 0;
    int n = 0;
    for (auto& z : arena->arcadeSliceables)
      n += z && z->enemyController && z->enemyController->secondWorldShown ? 1 : 0;
    return n;
  }
};

void BM_ArenaFrame(benchmark::State& state) {
  ArenaRun run;
  const PlayerController& p = *GlobalVariables::instance->playerController;
  if (!p.reachedSecondGameplay || run.Wandering() < 8) {
    state.SkipWithError("the runner is not in the arena with its zombies wandering");
    return;
  }
  for (auto _ : state) run.rt.Frame(kFrame);
  state.counters["wandering"] = run.Wandering();
  state.counters["objects"] = static_cast<double>(run.rt.activeScene().ObjectCount());
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
SAWDASH_BUDGET("BM_ArenaFrame", "ms", 0.5);  // a whole arena frame, every zombie wandering

}  // namespace
