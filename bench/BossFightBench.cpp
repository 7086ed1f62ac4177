// A whole simulated frame of the shipped boss fight, headless: the bot taps
// as a player does, so the frames measured run the dash, the hit loop with
// its floating labels, the win slash with the real cut of the boss's body and
// the boss panel; once the level completes the fight is loaded again outside
// the timing.
//
// BM_BossFightFrame. Goal: ≤ 0.5 ms a frame.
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

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct BossFightRun {
  engine::Runtime rt;
  engine::LogCapture quiet;
  BossFightRun() {
    engine::Screen::Set(720, 1280);
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    rt.System<engine::LaunchOptions>().options.autoplay = true;
    engine::ContentLoader::InstallScenes(rt);
    Restart();
  }
  /// Loads the boss fight and runs until the bot has started it.
  void Restart() {
    engine::Prefs::SetInt("VIRTUALLEVEL", 5);
    engine::Prefs::SetInt("BOSSFIGHT", 1);
    rt.LoadSceneImmediate(1);
    for (int i = 0; i < 600 && !(Norvel::GManager::instance && Norvel::GManager::instance->isGameStarted);
         ++i)
      rt.Frame(kFrame);
  }
  bool Running() const { return Norvel::GManager::instance && !Norvel::GManager::instance->isGameCompleted; }
};

void BM_BossFightFrame(benchmark::State& state) {
  BossFightRun run;
  int fights = 0;
  for (auto _ : state) {
    run.rt.Frame(kFrame);
    if (!run.Running()) {
      state.PauseTiming();
      run.Restart();
      ++fights;
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(run.rt.activeScene().ObjectCount());
  state.counters["fights"] = fights;
}
BENCHMARK(BM_BossFightFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
SAWDASH_BUDGET("BM_BossFightFrame", "ms", 0.5);  // a whole frame of the fight

}  // namespace
