// The game shell: a reload of the gameplay scene (what next and restart
// cost), and a frame with a full swarm of 200 coin icons in flight.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Budget.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Services.h"
#include "game/economy/CoinsManager.h"
#include "game/ui/UIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct ShellScene {
  engine::Runtime rt;
  engine::LogCapture quiet;
  ShellScene() {
    engine::Screen::Set(1080, 1920);
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    engine::ContentLoader::InstallScenes(rt);
    rt.LoadSceneImmediate(1);
    rt.Frame(kFrame);
  }
};

void BM_GameplaySceneReload(benchmark::State& state) {
  ShellScene s;
  for (auto _ : state) {
    s.rt.LoadSceneImmediate(1);
    s.rt.Frame(kFrame);  // every Start of the new scene
  }
  state.counters["objects"] = static_cast<double>(s.rt.activeScene().ObjectCount());
}
BENCHMARK(BM_GameplaySceneReload)->Unit(benchmark::kMillisecond);
SAWDASH_BUDGET("BM_GameplaySceneReload", "ms", 16.7);  // next and restart within one frame

void BM_FrameWithTwoHundredCoinsFlying(benchmark::State& state) {
  ShellScene s;
  CoinsManager* coins = CoinsManager::instance.get();
  coins->v_AnimationDuration = {1e6f, 1e6f};  // they stay in flight for the whole measurement
  coins->AddCoins({0, 0, 0}, 200, 1, Norvel::UIManager::instance->coinContainer->transform()->position());
  s.rt.Frame(kFrame);
  for (auto _ : state) s.rt.Frame(kFrame);
}
BENCHMARK(BM_FrameWithTwoHundredCoinsFlying)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_FrameWithTwoHundredCoinsFlying", "ms", 0.25);  // a full payout

void BM_FrameWithoutCoins(benchmark::State& state) {
  ShellScene s;
  for (auto _ : state) s.rt.Frame(kFrame);
}
BENCHMARK(BM_FrameWithoutCoins)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_FrameWithoutCoins", "ms", 0.1);

}  // namespace
