// RunBot, the second half of a level: the arena, played with the on-screen
// joystick, and the result panels' buttons. Everything goes through injected
// fingers: the stick comes up under a finger held low in the middle of the
// screen and reads how far it has been moved; a button is pressed with a
// finger put down over its centre and lifted a frame later, which the
// interface's event system turns into a click.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/arcade/UpgradeSpot.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBot.h"
#include "game/ui/UIManager.h"
#include "game/world/Sliceable.h"

using engine::Vec2;
using engine::Vec3;

namespace {

/// Where the stick is brought up, as fractions of the screen.
constexpr float kStickX = 0.5f;
constexpr float kStickY = 0.72f;
/// Where it is brought up to leave a pad, above the pad's panel.
constexpr float kStickOnPadY = 0.4f;
/// Seconds between two presses of a pad's panel button.
constexpr float kClickRetrySeconds = 0.5f;
/// Seconds before next or restart is pressed again: a press starts the scene's
/// exit transition, and pressing again would start it over.
constexpr float kResultRetrySeconds = 3.0f;
/// Closer than this (flat, world units) the character is at its goal or touching its zombie.
constexpr float kArrived = 2.2f;
/// On a pad: within this of its centre.
constexpr float kOnPad = 1.5f;
/// Moving less than this over kStuckSeconds while still far from the goal means stuck.
constexpr float kStuckDistance = 0.4f;
constexpr float kStuckSeconds = 1.2f;
constexpr float kDetourSeconds = 0.6f;
/// Closer than this to its zombie the character circles it at this distance, turning this fast (radians/s).
constexpr float kCircleRadius = 1.0f;
constexpr float kCircleTurnRate = 4.0f;

Vec3 Flat(Vec3 v) {
  v.y = 0.0f;
  return v;
}

Vec3 FlatDirection(const Vec3& v) {
  const Vec3 f = Flat(v);
  const float len = glm::length(f);
  return len > 1e-5f ? f / len : Vec3(0.0f);
}

std::vector<Sliceable*> Standing(const ArcadeIdleManager& arena) {
  std::vector<Sliceable*> standing;
  for (const auto& s : arena.arcadeSliceables)
    if (s && !s->sliceFinished && s->gameObject()->activeInHierarchy()) standing.push_back(s.get());
  return standing;
}

Vec3 PadPosition(const engine::Ref<UpgradeSpot>& pad) {
  return pad ? pad->transform()->position() : Vec3(0.0f);
}

}  // namespace

bool RunBot::Pressable(const engine::ui::Button* button) {
  return button && button->gameObject()->activeInHierarchy() && button->IsInteractable() &&
         button->transform()->localScale().x > 0.95f;
}

void RunBot::PressResultButton(float dt) {
  if (continueWait_ >= 0.0f) {
    continueWait_ -= dt;
    return;
  }
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!ui) return;
  // A won level and any boss fight go on; a lost level is played again.
  engine::ui::Button* button =
      ui->enabledFinalPanel || ui->enabledBossPanel ? ui->nextButton.get() : ui->restartButton.get();
  clickWait_ -= dt;
  if (clickWait_ > 0.0f || !Pressable(button)) return;
  clickWait_ = kResultRetrySeconds;
  ClickButton(button);
}

void RunBot::ReleaseStick() {
  if (!stickDown_) return;
  engine::InputSystem::Current().InjectFingerUp(kBotFinger, stickCentre_);
  stickDown_ = false;
}

void RunBot::DriveToward(const Vec3& goal) {
  auto& input = engine::InputSystem::Current();
  if (!stickDown_) {
    // Not over a pad's panel: a finger that goes down on its button clicks it,
    // and over the interface no stick comes up; on a pad the panel covers the lower screen.
    const PlayerController* p = player_.get();
    const float y = p && p->upgrading ? kStickOnPadY : kStickY;
    stickCentre_ = ClearPoint(Vec2(kStickX, y));
    input.InjectFingerDown(kBotFinger, stickCentre_);
    stickDown_ = true;
    return;
  }
  PlayerController* p = player_.get();
  engine::Camera* cam = Norvel::Helpers::Camera();
  if (!p || !cam) return;
  // The stick is read relative to the camera: up is its flattened forward.
  const Vec3 d = FlatDirection(goal - p->transform()->position());
  const Vec3 forward = FlatDirection(cam->transform()->forward());
  const Vec3 right = FlatDirection(cam->transform()->right());
  Vec2 dir(glm::dot(d, right), glm::dot(d, forward));
  if (detourFor_ > 0.0f) dir = Vec2(-dir.y, dir.x);  // round whatever blocks the way
  if (glm::length(dir) > 1e-5f) dir = glm::normalize(dir);
  float range = 120.0f;
  if (GlobalVariables* g = GlobalVariables::instance.get())
    if (const auto* stick = dynamic_cast<const engine::Joystick*>(g->joystick.get()))
      range = stick->handleRange;
  range *= engine::Screen::dpiScale();
  input.InjectFingerMove(kBotFinger, stickCentre_ + Vec2(dir.x, -dir.y) * range);
}

void RunBot::PlayArena(float dt) {
  PlayerController* p = player_.get();
  ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!p || !arena || !ui || !p->joystickEnabled) return;
  const std::vector<Sliceable*> standing = Standing(*arena);
  if (arenaStanding_ < 0) {
    arenaStanding_ = static_cast<int>(standing.size());
    lastArenaPosition_ = p->transform()->position();
    arenaStartedAt_ = engine::Time::unscaledTime();
  }
  if (p->enteringUpgrade) return;  // the pad takes the character to its centre

  const Vec3 here = p->transform()->position();
  const bool batteryEmpty = arena->energyTime <= 0.0f;
  const Norvel::GameData* data = Norvel::GameData::instance.get();
  const bool canPay = data && data->HasCoins(arena->energyPrice);

  // Pick the goal: a zombie while there is energy, energy when it can be bought, else the finish.
  // Zombies resist longer every level; past its time in the arena the bot takes the finish.
  const bool cutting = !standing.empty() && engine::Time::unscaledTime() - arenaStartedAt_ <= arenaTimeout;
  Vec3 goal = PadPosition(arena->finishSpot);
  engine::ui::Button* button = ui->finishButton.get();
  if (cutting && !batteryEmpty) {
    float best = 1e9f;
    for (Sliceable* s : standing) {
      const float dist = glm::length(Flat(s->transform()->position() - here));
      if (dist < best) {
        best = dist;
        goal = s->transform()->position();
      }
    }
    button = nullptr;
  } else if (cutting && canPay) {
    goal = PadPosition(arena->upgradesSpot);
    button = ui->energyUpgradeButton.get();
  }

  const float toGoal = glm::length(Flat(goal - here));
  if (button && p->upgrading && toGoal < kOnPad) {
    // On the right pad: stand still and press its button.
    ReleaseStick();
    clickWait_ -= dt;
    if (clickWait_ <= 0.0f && Pressable(button)) {
      clickWait_ = kClickRetrySeconds;
      ClickButton(button);
    }
    return;
  }

  // Right over its zombie the stick would come back to the middle, the spin
  // would stop and the zombie would no longer wear down: circle it instead.
  if (!button && toGoal < kCircleRadius) {
    circleAngle_ += kCircleTurnRate * dt;
    goal += Vec3(std::cos(circleAngle_), 0.0f, std::sin(circleAngle_)) * kCircleRadius;
  }

  // Stuck against something while the goal is still far: go round it for a moment.
  detourFor_ = std::max(0.0f, detourFor_ - dt);
  stuckFor_ += dt;
  if (stuckFor_ >= kStuckSeconds) {
    if (toGoal > kArrived && glm::length(Flat(here - lastArenaPosition_)) < kStuckDistance)
      detourFor_ = kDetourSeconds;
    stuckFor_ = 0.0f;
    lastArenaPosition_ = here;
  }
  DriveToward(goal);
}

std::string RunBot::ArenaResult() const {
  const ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  if (arenaStanding_ < 0 || !arena) return "0/0";
  const int left = static_cast<int>(Standing(*arena).size());
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", std::max(0, arenaStanding_ - left), arenaStanding_);
  return text;
}
