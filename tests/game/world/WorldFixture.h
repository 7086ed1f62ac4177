#pragma once
// A small gameplay scene built in code for the world objects: the game flow
// manager, the game data, the global switches, an empty sound table (so a
// requested sound logs "Sound:<name> missing.") and a player on an inactive
// object (its level and operations, without its own frame logic). Analytics
// and advertising are the test doubles; haptic pulses are recorded.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Haptics.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/VibrationManager.h"

namespace world_test {

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 50.0f;  // one frame = one physics step
  /// Ground layer of the fixture's floor.
  static constexpr int kGroundLayer = 9;

  WorldFixture() {
    engine::Screen::Set(1080, 1920);
    engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    gm = Make("GManager")->AddComponent<Norvel::GManager>();
    data = Make("GameData")->AddComponent<Norvel::GameData>();
    globals = Make("GlobalVariables")->AddComponent<GlobalVariables>();
    globals->groundLayer = 1 << kGroundLayer;
    audio = Make("AudioManager")->AddComponent<AudioManager>();
    engine::GameObject* playerGo = Make("Player");
    playerGo->SetActive(false);
    player = playerGo->AddComponent<PlayerController>();
    player->pickUpsToReachMaxZScale = 100;
    player->chainsawsPicked = 1;
    globals->playerController = player;
    VibrationManager::timeVibrate = 1.0f;
  }

  engine::GameObject* Make(const char* name, engine::Transform* parent = nullptr) {
    return rt.CreateObject(name, parent);
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }
  void RunFor(float seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5f)); }
  /// The run is on: started and able to play.
  void Play() {
    gm->isGameStarted = true;
    gm->isAbleToPlay = true;
  }
  /// A flat static floor on the ground layer, centred at `at`.
  engine::GameObject* Floor(engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject* go = Make("Floor");
    go->SetLayer(kGroundLayer);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    return go;
  }
  int Heavy() const {
    int n = 0;
    for (auto k : engine::Haptics::Current().history()) n += k == engine::HapticKind::HeavyImpact;
    return n;
  }

  engine::Runtime rt;
  engine::LogCapture log;
  Norvel::GManager* gm = nullptr;
  Norvel::GameData* data = nullptr;
  GlobalVariables* globals = nullptr;
  AudioManager* audio = nullptr;
  PlayerController* player = nullptr;
};

}  // namespace world_test
