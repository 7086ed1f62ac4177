#pragma once
// The shipped gameplay scene (content/scenes/Gameplay.json and its
// templates) on a 1080×1920 screen, with the analytics and advertising test
// doubles and the runtime's in-memory store. `tweak` runs on each freshly
// loaded scene before its objects wake, to change designer values.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/ui/EventSystem.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/StoredKeys.h"
#include "game/ui/UIManager.h"

namespace Norvel::test {

class GameplayFixture : public ::testing::Test {
 protected:
  static constexpr int kLoadingScene = 0;
  static constexpr int kGameplayScene = 1;
  static constexpr float kFrame = 1.0f / 60.0f;

  GameplayFixture() {
    engine::Screen::Set(1080, 1920);
    analytics = &engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    ads = &engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    EXPECT_TRUE(engine::ContentLoader::InstallScenes(rt));
    rt.SetSceneLoader([this](int index, engine::Scene& scene) {
      if (index < 0 || static_cast<size_t>(index) >= rt.BuildList().size()) return false;
      const auto file =
          engine::ContentLoader::Root() / "scenes" / (rt.BuildList()[static_cast<size_t>(index)] + ".json");
      engine::ContentErrors errors;
      const bool ok = engine::ContentLoader::LoadSceneFile(file, scene, &errors);
      EXPECT_TRUE(errors.ok()) << errors.messages.front();
      if (ok && tweak) tweak(scene);
      return ok;
    });
  }

  /// Loads the gameplay scene now; objects wake, Start waits for the first frame.
  void Load(int index = kGameplayScene) { ASSERT_TRUE(rt.LoadSceneImmediate(index)); }
  void Frame(float realSeconds = kFrame) { rt.Frame(realSeconds); }
  void RunFor(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) Frame();
  }

  /// The first component of a type in the loaded scene (inactive objects included).
  template <class T>
  T* Find() {
    for (engine::GameObject* go : rt.activeScene().Objects())
      if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
  }
  /// The first component of a type in a freshly loaded scene, for `tweak`.
  template <class T>
  static T* In(engine::Scene& scene) {
    for (engine::GameObject* go : scene.Objects())
      if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
  }

  GManager& gm() { return *GManager::instance; }
  GameData& data() { return *GameData::instance; }
  UIManager& ui() { return *UIManager::instance; }
  LevelManager& levels() { return *LevelManager::instance; }

  static bool Visible(const engine::RefBase& r) {
    engine::Object* o = r.GetObject();
    if (auto* go = dynamic_cast<engine::GameObject*>(o)) return go->activeInHierarchy();
    if (auto* c = dynamic_cast<engine::Component*>(o)) return c->gameObject()->activeInHierarchy();
    return false;
  }
  static engine::Vec3 Scale(const engine::RefBase& r) {
    engine::Object* o = r.GetObject();
    if (auto* go = dynamic_cast<engine::GameObject*>(o)) return go->transform()->localScale();
    if (auto* c = dynamic_cast<engine::Component*>(o)) return c->transform()->localScale();
    return engine::Vec3(-1.0f);
  }
  /// Screen pixel of a canvas point on the 1080×1920 screen.
  static engine::Vec2 Px(engine::Vec2 canvasPoint) {
    return {540.0f + canvasPoint.x, 960.0f - canvasPoint.y};
  }
  /// A press and release at a canvas point.
  void Tap(engine::Vec2 canvasPoint) {
    auto& events = engine::ui::EventSystem::Current();
    events.PointerDown(Px(canvasPoint));
    events.PointerUp(Px(canvasPoint));
  }

  std::function<void(engine::Scene&)> tweak;
  engine::Runtime rt;
  engine::AnalyticsDouble* analytics = nullptr;
  engine::AdvertisingDouble* ads = nullptr;
};

}  // namespace Norvel::test
