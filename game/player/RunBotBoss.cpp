// RunBot in a boss fight: after the press that starts the level it lifts its
// finger and taps the play field at `tapRate` taps per second — a finger
// down for a frame and up again, the same taps a player makes — until the
// fight is over; it reports once the boss panel has completed the level.
#include <cmath>
#include <cstdio>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/SceneHash.h"
#include "game/player/BossFight.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBot.h"

namespace {
/// Where the bot taps: the field below the fighters, clear of the fight's bars and prompt.
constexpr float kTapHeightShare = 0.62f;
}  // namespace

void RunBot::BossLateUpdate() {
  PlayerController* p = player_.get();
  Norvel::GManager* gm = Norvel::GManager::instance.get();
  auto& input = engine::InputSystem::Current();
  if (gm->isGameCompleted) {
    if (fingerDown_) input.InjectFingerUp(kBotFinger, finger_);
    fingerDown_ = false;
    Report(BossResultLine());
    return;
  }
  // A finger down (the start press, or the last tap) comes up first.
  if (fingerDown_) {
    input.InjectFingerUp(kBotFinger, finger_);
    fingerDown_ = false;
    return;
  }
  sawFight_ |= p->attackingBoss;
  const bool fightOver = sawFight_ && !p->attackingBoss;
  if (fightOver || tapRate <= 0.0f) return;
  tapWait_ -= engine::Time::unscaledDeltaTime();
  if (tapWait_ > 0.0f) return;
  tapWait_ += 1.0f / tapRate;
  if (tapWait_ < 0.0f) tapWait_ = 0.0f;  // a rate above the frame rate taps every other frame
  finger_ = {static_cast<float>(engine::Screen::width()) * 0.5f,
             static_cast<float>(engine::Screen::height()) * kTapHeightShare};
  input.InjectFingerDown(kBotFinger, finger_);
  fingerDown_ = true;
}

std::string RunBot::BossResultLine() const {
  const PlayerController* p = player_.get();
  const BossFight* fight = BossFight::instance.get();
  const float left = p ? p->finalHealth : 0.0f;
  const int coins = Norvel::GameData::instance ? Norvel::GameData::instance->Coins() : 0;
  const double seconds = engine::Time::timeAsDouble() - startTime_;
  char line[256];
  std::snprintf(line, sizeof line,
                "level=%d kind=boss result=%s boss=%d health=%d/%d coins=%d seconds=%.2f hash=%s",
                startLevel_, left <= 0.0f ? "win" : "lose", fight ? fight->bossIndex : -1,
                static_cast<int>(std::floor(left)), fight ? static_cast<int>(fight->bossStartHealth) : 0,
                coins, seconds, Norvel::SceneHash::Current().c_str());
  return line;
}
