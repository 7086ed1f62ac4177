#pragma once
// The shipped gameplay scene with the shipped arena set (GameAssets.arcadeIdle)
// dropped in by the finish manager, as after a won run. The level's own
// finish set is used when the level has one; otherwise a bare finish holder
// with the arena's two points is made. EnterArena() then runs the player's
// real hand-over (IdleArcade: the drop, the jump, the landing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Prefs.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/arcade/RewardStation.h"
#include "game/arcade/UpgradeSpot.h"
#include "game/framework/GameAssets.h"
#include "game/framework/StoredKeys.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/presentation/ArrowIndicator.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "game/world/ZombieType.h"
#include "tests/game/ui/GameplayFixture.h"

namespace arcade_test {

using engine::Vec3;
namespace keys = Norvel::StoredKeys;

class ArenaFixture : public Norvel::test::GameplayFixture {
 protected:
  /// Where the bare finish holder puts the arena (far from the track's start).
  static constexpr float kArenaZ = 400.0f;
  /// The runner lands this far inside the gate, 0.5 above the floor.
  static constexpr float kLandingZ = -9.0f;

  ArenaFixture() {
    tweak = [](engine::Scene& s) { In<Norvel::UIManager>(s)->sceneLoadTransition = false; };
  }

  /// Loads the scene, lets every set-up run and starts the run.
  void StartGame() {
    Load();
    Frame();
    ui().startButton->Click();
    Frame();
  }

  FinishManager* Finish() {
    if (FinishManager::instance) return FinishManager::instance.get();
    engine::GameObject* holder = rt.CreateObject("FinishHolder", nullptr);
    engine::GameObject* place = rt.CreateObject("IdleArcadePosRot", holder->transform());
    place->transform()->SetPosition(Vec3(0.0f, 0.0f, kArenaZ));
    engine::GameObject* landing = rt.CreateObject("SecondGamePos", holder->transform());
    landing->transform()->SetPosition(Vec3(0.0f, 0.5f, kArenaZ + kLandingZ));
    auto* finish = holder->AddComponent<FinishManager>();
    finish->idleArcadePosRot = place;
    finish->secondGamePos = landing;
    return finish;
  }

  /// Drops the arena in and waits until it has landed and every zombie has set up.
  ArcadeIdleManager& PlaceArena() {
    Finish()->StartIdleArcade();
    RunFor(0.7f);
    EXPECT_TRUE(ArcadeIdleManager::instance) << "the arena set has no manager";
    return *ArcadeIdleManager::instance;
  }

  /// The player's hand-over from the finish: the arena drops in, the runner jumps and lands.
  void EnterArena() {
    PlayerController& p = player();
    // The finish run has stopped the runner on the track.
    p.reachedFirstFinish = p.reachedFinish = true;
    if (p.splineController) p.splineController->SetEnabled(false);
    p.IdleArcade();
    RunFor(2.6f);
    ASSERT_TRUE(p.reachedSecondGameplay) << "the runner did not land in the arena";
    ASSERT_TRUE(ArcadeIdleManager::instance);
  }

  ArcadeIdleManager& arena() { return *ArcadeIdleManager::instance; }
  PlayerController& player() { return *GlobalVariables::instance->playerController; }
  engine::Joystick* stick() {
    return dynamic_cast<engine::Joystick*>(GlobalVariables::instance->joystick.get());
  }
  ArrowIndicator& arrow() { return *ArrowIndicator::instance; }

  Sliceable* Zombie(int slot) { return arena().slcbls[static_cast<size_t>(slot)]->GetZombie(); }
  /// Cuts the zombie of a slot as the slicer would report it (no parts).
  void Cut(int slot) {
    Sliceable* z = Zombie(slot);
    ASSERT_NE(z, nullptr);
    z->SliceFinished();
  }
  static float Stored(const keys::FloatKey& k) { return engine::Prefs::GetFloat(k.name, k.defaultValue); }
  int Slot(int i) const {
    return engine::Prefs::GetInt(keys::SliceableListKey(i), keys::kSliceableListPrefix.defaultValue);
  }

  // ---- the upgrade panel
  std::string Text(const engine::Ref<engine::ui::Text>& t) const { return t ? t->text() : "<missing>"; }
  static bool Shown(const engine::Ref<engine::ui::Button>& b) { return b && b->gameObject()->activeSelf(); }

  // ---- the joystick through fingers, in screen pixels
  static engine::Vec2 ScreenCentre() { return {540.0f, 1300.0f}; }
  void PushStick(engine::Vec2 direction, float pixels = 200.0f) {
    auto& in = engine::InputSystem::Current();
    in.InjectFingerDown(0, ScreenCentre());
    Frame();
    in.InjectFingerMove(0, ScreenCentre() + engine::Vec2(direction.x, -direction.y) * pixels);
    Frame();
  }
  void ReleaseStick() {
    engine::InputSystem::Current().InjectFingerUp(0, ScreenCentre());
    Frame();
  }

  engine::LogCapture log;
};

}  // namespace arcade_test
