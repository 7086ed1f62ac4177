// A whole simulated frame of the busiest shipped level (level 3: the most
// placements, obstacles and zombies), headless: logic, physics with its
// contacts and cuts, tweens, animators, no render. The bot plays, so the
// frames measured are frames of a real run; when a run ends the level is
// reloaded outside the timing.
//
// BM_LevelFrame. Goal: ≤ 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Budget.h"
#include "engine/app/LaunchOptions.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBusiestLevel = 2;  // stored level number of content/levels/level3.json

struct LevelRun {
  engine::Runtime rt;
  engine::LogCapture quiet;
  LevelRun() {
    engine::Screen::Set(720, 1280);
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    rt.System<engine::LaunchOptions>().options.autoplay = true;
    engine::ContentLoader::InstallScenes(rt);
    Restart();
  }
  /// Loads the level and runs until the bot has started the run.
  void Restart() {
    engine::Prefs::SetInt("VIRTUALLEVEL", kBusiestLevel);
    engine::Prefs::SetInt("BOSSFIGHT", 0);
    rt.LoadSceneImmediate(1);
    for (int i = 0; i < 600 && !(Norvel::GManager::instance && Norvel::GManager::instance->isGameStarted);
         ++i)
      rt.Frame(kFrame);
  }
  bool Running() {
    PlayerController* p = GlobalVariables::Player();
    return p && !p->died && Norvel::GManager::instance && Norvel::GManager::instance->isAbleToPlay &&
           p->splineController->AbsolutePosition() < 400.0f;
  }
};

void BM_LevelFrame(benchmark::State& state) {
  LevelRun run;
  int restarts = 0;
  for (auto _ : state) {
    run.rt.Frame(kFrame);
    if (!run.Running()) {
      state.PauseTiming();
      run.Restart();
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(run.rt.activeScene().ObjectCount());
  state.counters["restarts"] = restarts;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
SAWDASH_BUDGET("BM_LevelFrame", "ms", 0.5);

}  // namespace
