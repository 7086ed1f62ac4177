#pragma once
// A runtime whose build index 1 is a gameplay scene built in code: a canvas
// with the four main buttons and a panel, and the scene's managers
// (GameData, LevelManager, UIManager, GManager, GlobalVariables,
// ReferenceManager). Analytics and advertising are the test doubles, and
// the store is the runtime's in-memory one, which outlives scene reloads.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/ReferenceManager.h"
#include "game/framework/StoredKeys.h"
#include "game/ui/UIManager.h"

namespace Norvel::test {

/// An interface panel that takes the pointer and draws nothing.
class TestPanel final : public engine::ui::Graphic {
  SAWDASH_COMPONENT(TestPanel)
 public:
  void Build(engine::ui::UiMeshBuilder&, const engine::ui::Rect&, const engine::Color&) override {}
};

/// The run's flags: started, ableToPlay, completed, over.
using RunFlags = std::array<bool, 4>;

/// A game behaviour that asks whether it starts for the first time when it wakes.
class FirstStartProbe final : public ExtendedBehaviour {
  SAWDASH_COMPONENT(FirstStartProbe)
 public:
  int answers = 0;
  bool firstTime = false;
  void Awake() override {
    firstTime = IsFirstTime();
    ++answers;
  }
};

class SpineFixture : public ::testing::Test {
 protected:
  static constexpr int kGameplayScene = 1;
  // Canvas centres of the elements (canvas units: origin at the centre, y up).
  static constexpr engine::Vec2 kStartAt{0, -600}, kRestartAt{0, -300}, kNextAt{0, 0}, kFinishAt{0, 300};
  static constexpr engine::Vec2 kPanelAt{0, 700}, kPlayFieldAt{400, 100};

  SpineFixture() {
    engine::Screen::Set(1080, 1920);
    analytics = &engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    ads = &engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    rt.SetBuildList({"Loading", "Gameplay"});
    rt.SetSceneLoader([this](int index, engine::Scene& scene) {
      if (index != kGameplayScene) return false;
      BuildGameplayScene(scene);
      return true;
    });
  }

  /// Loads the gameplay scene now (the managers wake up; Start waits for a frame).
  void Load() { ASSERT_TRUE(rt.LoadSceneImmediate(kGameplayScene)); }
  /// Loads and runs one frame, so every Start has run.
  void LoadAndStart() {
    Load();
    Frame();
  }
  void Frame() { rt.Frame(1.0f / 60.0f); }
  /// Runs frames for `seconds` (interface pops take UISpeed).
  void RunFor(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) Frame();
  }

  GManager& gm() { return *GManager::instance; }
  GameData& data() { return *GameData::instance; }
  UIManager& ui() { return *UIManager::instance; }
  LevelManager& levels() { return *LevelManager::instance; }

  /// Screen pixel of a canvas point on the 1080×1920 screen.
  static engine::Vec2 Px(engine::Vec2 canvasPoint) {
    return engine::Vec2(540.0f + canvasPoint.x, 960.0f - canvasPoint.y);
  }
  /// A finger pressed and released at a canvas point. The interface gets it
  /// first; the play field then takes it only when it is not over the
  /// interface and the run has not started (the player's press rule).
  void Tap(engine::Vec2 canvasPoint) {
    auto& events = engine::ui::EventSystem::Current();
    const engine::Vec2 p = Px(canvasPoint);
    const bool overUi = events.IsPointerOverUi(p);
    events.PointerDown(p);
    events.PointerUp(p);
    if (!overUi && GManager::instance && !gm().isGameStarted) gm().onGameStarted.Invoke();
  }

  RunFlags State() { return {gm().isGameStarted, gm().isAbleToPlay, gm().isGameCompleted, gm().isGameOver}; }

  /// Scene values for the next load.
  int designerCoins = 0;
  /// Runs on each freshly built scene before its objects wake up.
  std::function<void(engine::Scene&)> extraContent;

  engine::Runtime rt;
  engine::AnalyticsDouble* analytics = nullptr;
  engine::AdvertisingDouble* ads = nullptr;

 private:
  engine::GameObject* Make(const char* name, engine::Scene& scene, engine::Transform* parent = nullptr) {
    return rt.CreateObject(name, parent, &scene);
  }
  engine::ui::Button* MakeButton(const char* name, engine::Vec2 at, engine::Scene& scene,
                                 engine::Transform* canvas) {
    engine::GameObject* go = Make(name, scene, canvas);
    go->AddComponent<engine::ui::RectTransform>()->sizeDelta = {400, 150};
    go->transform()->SetLocalPosition(engine::Vec3(at, 0.0f));
    return go->AddComponent<engine::ui::Button>();
  }
  void BuildGameplayScene(engine::Scene& scene) {
    engine::GameObject* canvasGo = Make("Canvas", scene);
    canvasGo->AddComponent<engine::ui::Canvas>();
    engine::Transform* canvas = canvasGo->transform();
    engine::GameObject* panel = Make("CoinCounter", scene, canvas);
    panel->AddComponent<engine::ui::RectTransform>()->sizeDelta = {600, 200};
    panel->transform()->SetLocalPosition(engine::Vec3(kPanelAt, 0.0f));
    panel->AddComponent<TestPanel>();

    Make("GameData", scene)->AddComponent<GameData>()->coins = designerCoins;
    Make("LevelManager", scene)->AddComponent<LevelManager>();
    auto* uiManager = Make("UIManager", scene)->AddComponent<UIManager>();
    uiManager->startButton = MakeButton("StartButton", kStartAt, scene, canvas);
    uiManager->restartButton = MakeButton("RestartButton", kRestartAt, scene, canvas);
    uiManager->nextButton = MakeButton("NextButton", kNextAt, scene, canvas);
    uiManager->finishButton = MakeButton("FinishButton", kFinishAt, scene, canvas);
    Make("GManager", scene)->AddComponent<GManager>();
    Make("GlobalVariables", scene)->AddComponent<GlobalVariables>();
    Make("ReferenceManager", scene)->AddComponent<ReferenceManager>();
    if (extraContent) extraContent(scene);
  }
};

}  // namespace Norvel::test
