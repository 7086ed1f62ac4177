#pragma once
// The shipped gameplay scene loaded as a boss fight ("BOSSFIGHT" 1), without
// the entry transition, and a player's taps: a finger pressed and lifted on
// the play field through the input system.
#include <functional>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Prefs.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/StoredKeys.h"
#include "game/player/BossFight.h"
#include "game/player/PlayerController.h"
#include "tests/game/ui/GameplayFixture.h"
#include "tests/support/Frames.h"

namespace boss_test {

using engine::Vec2;
using engine::Vec3;

class BossFightFixture : public Norvel::test::GameplayFixture {
 protected:
  /// A spot of the play field clear of every element of the fight's interface.
  static constexpr Vec2 kPlayField{540.0f, 1150.0f};
  static constexpr int kStoredLevel = 5;

  /// Loads the boss fight; `bossIndex` is stored first when not negative.
  void LoadBossFight(int bossIndex = -1) {
    engine::Prefs::SetInt(Norvel::StoredKeys::kBossFight.name, 1);
    engine::Prefs::SetInt(Norvel::StoredKeys::kVirtualLevel.name, kStoredLevel);
    if (bossIndex >= 0) engine::Prefs::SetInt(Norvel::StoredKeys::kBossIndex.name, bossIndex);
    tweak = [](engine::Scene& s) { In<Norvel::UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
  }

  PlayerController& player() { return *GlobalVariables::instance->playerController; }
  BossFight& fight() { return *BossFight::instance; }
  engine::InputSystem& input() { return engine::InputSystem::Current(); }

  /// A tap: the finger goes down for one frame and comes up.
  void TapPlayField() {
    input().InjectFingerDown(0, kPlayField);
    Frame();
    input().InjectFingerUp(0, kPlayField);
    Frame();
  }
  /// Frames until `done` holds; false when `seconds` of real time pass first.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { Frame(); });
  }
  /// Starts the level with a tap and waits until the runner has landed by the boss.
  void StartAndLand() {
    TapPlayField();
    ASSERT_TRUE(gm().isGameStarted);
    ASSERT_TRUE(RunUntil([&] { return player().attackingBoss; }, 5.0f))
        << "the runner never reached the boss";
  }
  /// Taps every `interval` seconds of real time, the first one `interval`
  /// from now, until `done` holds or `seconds` pass.
  bool TapUntil(const std::function<bool()>& done, float interval, float seconds) {
    float sinceTap = 0.0f;
    for (float t = 0.0f; t < seconds; t += kFrame) {
      if (done()) return true;
      if (sinceTap >= interval - 1e-4f) {
        input().InjectFingerDown(0, kPlayField);
        Frame();
        input().InjectFingerUp(0, kPlayField);
        sinceTap = kFrame;
        t += kFrame;
      }
      Frame();
      sinceTap += kFrame;
    }
    return done();
  }
};

}  // namespace boss_test
