/*
 * Plays a level through one injected finger, choosing once per frame in LateUpdate what that
 * finger does. While running, ChooseSide scores side offsets from the colliders ahead and Steer
 * turns the chosen offset into a drag; the start press, boss taps, arena stick and button clicks
 * use the same finger id. Because of that, fingerDown_ and finger_ must match what was last
 * injected, and one use has to lift the finger before another presses it. When the run ends,
 * Report prints the line and sets reported_, after which the bot only deals with panels and the
 * result button.
 */
#include "game/player/RunBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/app/BotProgress.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/SceneHash.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBotSettings.h"
#include "game/ui/UIManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Gate.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(RunBot);

using engine::Vec3;

namespace {

constexpr float kPressRetrySeconds = 0.5f;
constexpr float kFingerMargin = 40.0f;
// Spacing of the side offsets ChooseSide tries, in the same units as the body's local x.
constexpr float kLaneStep = 0.25f;
constexpr float kContinueDelay = 1.5f;
/// Where the bot presses to start a level, as fractions of the screen.
constexpr engine::Vec2 kPressShare{0.5f, 0.4f};

// What lies ahead, as seen from the track: distance along it and side offset.
struct Thing {
  float distance;
  float side;
  float weight;  ///< > 0 attracts, < 0 repels
  float reach;   ///< half-width of its influence, units
};

}  // namespace

// Overwrites active_ and tapRate from the launch options, so values set before Start do not last.
// The level is stored now so that the result line names the level this run began with, even if the
// stored level changes before the report.
void RunBot::Start() {
  engine::Runtime& rt = engine::Runtime::Current();
  const engine::AppOptions& options = rt.System<engine::LaunchOptions>().options;
  active_ = options.autoplay;
  tapRate = options.tapRate;
  const RunBotSettings& settings = rt.System<RunBotSettings>();
  steer_ = settings.steer;
  buyStartLevel_ = settings.buyStartLevel;
  player_ = GetComponent<PlayerController>();
  startTime_ = engine::Time::timeAsDouble();
  startLevel_ = Norvel::GameData::instance ? Norvel::GameData::instance->Level() : 0;
}

// Does not check for a finger already down: callers press only when it is up or has just been
// lifted.
void RunBot::Press() {
  finger_ = ClearPoint(kPressShare);
  engine::InputSystem::Current().InjectFingerDown(kBotFinger, finger_);
  fingerDown_ = true;
}

void RunBot::Steer(float side) {
  PlayerController* p = player_.get();
  if (!p || !p->playerBody) return;
  auto& input = engine::InputSystem::Current();
  const float w = static_cast<float>(std::max(1, engine::Screen::width()));
  const float x = p->playerBody->transform()->localPosition().x;
  // The drag the runner needs to head for `side`, less what it still holds.
  const float wanted = (side - x) * w / PlayerController::kDragUnitsPerScreen;
  // distanceSum is drag the runner has yet to use up, so only the difference is added; otherwise
  // each frame would add the whole distance again. With a 1000 pixel screen, 1 unit to go and a
  // kDragUnitsPerScreen of 10, wanted is 100; if 30 is still held, the finger moves 70.
  const float delta = wanted - p->distanceSum;
  const float lo = kFingerMargin, hi = w - kFingerMargin;
  const float next = finger_.x + delta;
  if ((next < lo && finger_.x <= lo + 0.5f) || (next > hi && finger_.x >= hi - 0.5f)) {
    // Already at the screen's edge with further to go: lift and press again in the middle.
    input.InjectFingerUp(kBotFinger, finger_);
    // With the flag clear, LateUpdate presses again next frame and steers from the frame after
    // that.
    fingerDown_ = false;
    return;
  }
  // A long way across takes the drag to the edge first (a drag that would leave the screen is cut short).
  finger_.x = std::clamp(next, lo, hi);
  input.InjectFingerMove(kBotFinger, finger_);
}

float RunBot::ChooseSide() {
  PlayerController* p = player_.get();
  if (!p || !p->splineController || !p->splineController->Spline() || !p->playerBody) return 0.0f;
  engine::SplinePath* track = p->splineController->Spline();
  const float here = p->splineController->AbsolutePosition();
  const float current = p->playerBody->transform()->localPosition().x;
  // With lookAhead at 24 the sphere sits 12 units ahead with radius 18, so on a straight track it
  // reaches past both ends of the stretch. The distance test below trims the extra.
  const Vec3 centre = track->PositionAtDistance(here + lookAhead * 0.5f);

  std::vector<Thing> things;
  std::vector<std::pair<Gate*, float>> gates;  // with the reach of its trigger
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, lookAhead * 0.75f)) {
    engine::GameObject* go = c->gameObject();
    const Vec3 pos = c->bounds().center();
    const float d = track->NearestDistance(pos);
    if (d < here - 0.5f || d > here + lookAhead) continue;
    const engine::SplineSample s = track->SampleAtDistance(d);
    const float side = glm::dot(pos - s.position, s.Right());
    // Half the collider's extent across the track, but at least 0.6, so that small pickups still
    // cover several lanes.
    const float reach = std::max(0.6f, 0.5f * std::fabs(glm::dot(c->bounds().size(), s.Right())));
    if (go->CompareTag(PlayerController::kTagPickableChainsaw)) {
      things.push_back({d, side, 3.0f, reach});
    } else if (go->CompareTag(PlayerController::kTagCash)) {
      things.push_back({d, side, 1.0f, reach});
    } else if (go->CompareTag(PlayerController::kTagJumpPad)) {
      things.push_back({d, side, 8.0f, reach});
    } else if (go->CompareTag(PlayerController::kTagDamageTrigger)) {
      // The extra 0.8 makes the bot keep a margin beside the zone instead of grazing it.
      things.push_back({d, side, -12.0f, reach + 0.8f});
    } else if (Gate* g = go->GetComponent<Gate>()) {
      if (!g->gateUsed) gates.push_back({g, reach});
    } else if (EnemyController* e = go->GetComponent<EnemyController>()) {
      if (!e->alive || (e->sliceable && e->sliceable->sliceFinished)) continue;
      // An equal level still counts as cuttable. With 10 chainsaws, a level 5 enemy attracts with
      // 3, while a level 14 one repels with -14 and a wider reach.
      if (e->level <= p->chainsawsPicked)
        things.push_back({d, side, 2.0f + 0.2f * static_cast<float>(e->level), reach});
      else
        things.push_back({d, side, -10.0f - static_cast<float>(e->level - p->chainsawsPicked), reach + 1.2f});
    }
  }
  // Gates: the better result attracts, the worse repels.
  for (const auto& [g, gateReach] : gates) {
    const Vec3 pos = g->transform()->position();
    const float d = track->NearestDistance(pos);
    const engine::SplineSample s = track->SampleAtDistance(d);
    const float side = glm::dot(pos - s.position, s.Right());
    const int result = Gate::Apply(g->gateOperation, p->chainsawsPicked, g->gateValue);
    // Chainsaws beyond pickUpsToReachMaxZScale bring no gain, so two gates that both pass the cap
    // score the same.
    const float gain =
        static_cast<float>(std::clamp(result, 0, p->pickUpsToReachMaxZScale) - p->chainsawsPicked);
    // With 10 chainsaws and a cap of 50, a result of 20 gains 10 and weighs 5, and a result of 100
    // gains 40 and weighs the maximum 20. A result of zero or less weighs -40, twice the worst
    // ordinary loss.
    const float weight = result <= 0 ? -40.0f : std::clamp(gain * 0.5f, -20.0f, 20.0f);
    // As wide as the gate: its edge is as good (or as deadly) as its middle.
    things.push_back({d, side, weight, gateReach});
  }
  // Steer then wants no new drag and only takes back what distanceSum still holds.
  if (!p->IsGrounded()) return current;  // airborne: hold the line

  float best = current, bestScore = -1e9f;
  // The small tolerance keeps the far edge in the scan if adding up the steps lands slightly above
  // the limit.
  for (float x = -PlayerController::kSideLimit; x <= PlayerController::kSideLimit + 1e-3f; x += kLaneStep) {
    float score = -0.15f * std::fabs(x - current);  // stay put unless something is worth it
    for (const Thing& t : things) {
      // Things up to half a unit behind count as being right here, at full nearness.
      const float ahead = std::max(0.0f, t.distance - here);
      // A coin 10 units ahead has nearness 0.4. Moving 2 units onto it costs 0.3 and pays off;
      // moving 3 costs 0.45 and does not.
      const float nearness = 1.0f / (1.0f + ahead * 0.15f);
      const float gap = std::fabs(x - t.side);
      // The pull falls to half at the rim and then stops at once, so lanes outside the reach are
      // not affected at all.
      if (gap < t.reach + 0.5f) score += t.weight * nearness * (1.0f - 0.5f * gap / (t.reach + 0.5f));
    }
    // The margin ignores rounding noise; lanes that tie go to the lowest x, which is tried first.
    if (score > bestScore + 1e-4f) {
      bestScore = score;
      best = x;
    }
  }
  return best;
}

void RunBot::LateUpdate() {
  // A click's finger comes up in the frame after it went down.
  if (clicking_) {
    engine::InputSystem::Current().InjectFingerUp(kBotFinger, clickAt_);
    clicking_ = false;
    return;
  }
  // Tested after the click's release, so a ClickButton call made while the bot is off still gets
  // its finger lifted.
  if (!active_) return;
  PlayerController* p = player_.get();
  Norvel::GManager* gm = Norvel::GManager::instance.get();
  if (!p || !gm) return;
  const float dt = engine::Time::unscaledDeltaTime();
  if (HandlePanels(dt)) return;

  if (reported_) {
    PressResultButton(dt);
    return;
  }

  // Start the run: press on the play field until it takes.
  if (!gm->isGameStarted) {
    if (buyStartLevel_ && !ShopStartLevel(dt)) return;
    pressWait_ -= dt;
    // The wait starts at zero, so the first press is immediate; later ones lift the old finger
    // first so that each is a new press.
    if (pressWait_ <= 0.0f) {
      if (fingerDown_) engine::InputSystem::Current().InjectFingerUp(kBotFinger, finger_);
      fingerDown_ = false;
      Press();
      pressWait_ = kPressRetrySeconds;
    }
    return;
  }

  // BossLateUpdate uses the player and the manager without checking them, relying on the null test
  // above. It also reports its own result, so the fight must branch off before the win and loss
  // tests.
  if (p->bossFight) {
    BossLateUpdate();
    return;
  }

  // The result: report once its panel has counted, or after a while.
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  const bool won = ui && ui->enabledFinalPanel;
  const bool lost = !won && (p->died || gm->isGameOver || (ui && ui->enabledLosePanel));
  if (won || lost) {
    ReleaseStick();
    if (fingerDown_) engine::InputSystem::Current().InjectFingerUp(kBotFinger, finger_);
    fingerDown_ = false;
    // Despite its name this also times a win; a negative value means the end has not been noticed
    // yet.
    if (lostAt_ < 0.0f) lostAt_ = engine::Time::unscaledTime();
    const bool counted = won ? gm->isGameCompleted : gm->isGameOver;
    if (counted || engine::Time::unscaledTime() - lostAt_ > resultTimeout) Finish(won ? "win" : "lose");
    return;
  }

  // The finish run plays by itself; the arena is driven with the joystick.
  if (p->reachedFirstFinish) {
    // The stick is held with the same finger id, so the steering finger has to be up before
    // PlayArena presses.
    if (fingerDown_) engine::InputSystem::Current().InjectFingerUp(kBotFinger, finger_);
    fingerDown_ = false;
    if (p->reachedSecondGameplay) PlayArena(dt);
    return;
  }
  if (!fingerDown_) {
    Press();
    return;
  }
  // With steering off the finger stays down but never moves.
  if (steer_) Steer(ChooseSide());
}

std::string RunBot::ResultLine(const char* result) const {
  const PlayerController* p = player_.get();
  const int coins = Norvel::GameData::instance ? Norvel::GameData::instance->Coins() : 0;
  const float multiplier = GlobalVariables::instance ? GlobalVariables::instance->scoreMultiplier : 0.0f;
  const double seconds = engine::Time::timeAsDouble() - startTime_;
  char line[256];
  // The temporary strings behind both c_str() calls live until this statement ends, so the
  // pointers stay valid for the call. A line longer than the buffer is cut, not overrun.
  std::snprintf(
      line, sizeof line,
      "level=%d kind=run result=%s chainsaws=%d coins=%d multiplier=%g arena=%s seconds=%.2f hash=%s",
      startLevel_, result, p ? p->chainsawsPicked : 0, coins, static_cast<double>(multiplier),
      ArenaResult().c_str(), seconds, Norvel::SceneHash::Current().c_str());
  return line;
}

void RunBot::Finish(const char* result) { Report(ResultLine(result)); }

void RunBot::Report(const std::string& line) {
  reported_ = true;
  std::printf("%s\n", line.c_str());
  // Piped output is usually buffered, so without the flush a reader might not see the line until
  // much later.
  std::fflush(stdout);
  engine::Log::Info("RunBot: " + line);
  if (fingerDown_) engine::InputSystem::Current().InjectFingerUp(kBotFinger, finger_);
  fingerDown_ = false;

  engine::Runtime& rt = engine::Runtime::Current();
  const int ended = ++rt.System<engine::BotProgress>().levelsEnded;
  const int wanted = rt.System<engine::LaunchOptions>().options.levels;
  // With levels at 3, the third report quits and the first two go on to the next press. Zero or
  // less never quits from here.
  if (wanted > 0 && ended >= wanted) {
    rt.RequestQuit();
    return;
  }
  // PressResultButton counts this down before it looks for a button.
  continueWait_ = kContinueDelay;
}

bool RunBot::ClickButton(engine::ui::Button* button) {
  if (clicking_ || !Pressable(button)) return false;
  const auto* rect = button->GetComponent<engine::ui::RectTransform>();
  const engine::ui::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return false;
  engine::Transform* t = button->transform();
  // The centre goes from the button's own space to the canvas and then to screen pixels, so parent
  // scaling and offsets are included.
  const engine::Mat4 toCanvas = engine::ui::RectTransform::LocalToCanvas(t);
  const engine::Vec4 centre =
      toCanvas * engine::Vec4(engine::ui::RectTransform::RectOf(t).center(), 0.0f, 1.0f);
  const engine::Vec2 point = canvas->CanvasToScreenPoint(engine::Vec2(centre.x, centre.y));
  // Only where a player's finger would land on this button with nothing over it.
  const auto hits = engine::ui::EventSystem::Current().RaycastAll(point);
  // The topmost hit may be a child such as a label, so its nearest Selectable parent is compared
  // with the button.
  if (hits.empty() || hits.front().object->GetComponentInParent<engine::ui::Selectable>() != button)
    return false;
  auto& input = engine::InputSystem::Current();
  // Only the steering finger is lifted here; a held stick must be let go first, as PlayArena does
  // with ReleaseStick.
  if (fingerDown_) input.InjectFingerUp(kBotFinger, finger_);
  fingerDown_ = false;
  input.InjectFingerDown(kBotFinger, point);
  // Kept so that LateUpdate lifts the finger at the very point where it went down.
  clickAt_ = point;
  clicking_ = true;
  return true;
}
