/*
 * Drives a run from start to completion or failure and reports each step to analytics. Buttons and
 * panels raise the events, the handlers added in OnEnable change the flags, run the designer hooks
 * and then send a progression event. Each handler checks its own flag first, which makes repeats
 * harmless to the run's state. Level loading and the final panel are left to LevelManager and
 * UIManager, and a missing one leads to a warning. Call reaches the same methods by name.
 */
#include "game/framework/GManager.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "game/framework/GameData.h"
#include "game/framework/LevelManager.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/ui/UIManager.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__APPLE__) && TARGET_OS_IOS
// TARGET_OS_IOS comes from TargetConditionals.h, so that include must stay above this test. The
// value selects the branch in StartAnalytics.
#define SAWDASH_ASKS_TRACKING_PERMISSION 1
#else
#define SAWDASH_ASKS_TRACKING_PERMISSION 0
#endif

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(GManager);

engine::Ref<GManager> GManager::instance;

void GManager::Awake() {
  // A second manager removes its object but still runs the creation steps.
  engine::ClaimInstance(instance, this);
  engine::Time::SetTargetFrameRate(0);
  // The pools are sized before AwakeEvent runs, so designer actions that start tweens find them
  // ready.
  engine::tween::Tweens::SetCapacity(kTweenCapacity, kSequenceCapacity);
  AwakeEvent.Invoke();
  StartAnalytics();
}

// With the permission prompt, initialisation waits for the answer and happens in
// OnTrackingAuthorization; elsewhere it happens at once.
void GManager::StartAnalytics() {
  engine::Analytics& analytics = engine::Services::Get().analytics();
#if SAWDASH_ASKS_TRACKING_PERMISSION
  analytics.RequestTrackingAuthorization(&GManager::OnTrackingAuthorization);
#else
  analytics.Initialize();
#endif
}

// Static, so the pending callback holds no pointer to a manager that may be destroyed before the
// answer arrives.
void GManager::OnTrackingAuthorization(engine::TrackingAuthorization) {
  // The answer may come after a scene load; it only concerns the SDK.
  if (engine::Runtime::HasCurrent()) engine::Services::Get().analytics().Initialize();
}

// The manager listens to its own events, so whoever raises one changes the run's state without
// calling the handlers directly. Each Add here needs its matching Remove in OnDisable; otherwise a
// handler would be added again at the next enable.
void GManager::OnEnable() {
  onGameStarted.Add(this, &GManager::GameStarted);
  onGameCompleted.Add(this, &GManager::LvlCompleted);
  onGameOver.Add(this, &GManager::GameOver);
}

void GManager::OnDisable() {
  onGameStarted.Remove(this, &GManager::GameStarted);
  onGameCompleted.Remove(this, &GManager::LvlCompleted);
  onGameOver.Remove(this, &GManager::GameOver);
}

void GManager::Start() {
  WireButtons();
  engine::Advertising& ads = engine::Services::Get().advertising();
  ads.Initialize();
  ads.ShowBanner(engine::BannerPosition::Bottom);
}

void GManager::WireButtons() {
  UIManager* ui = UIManager::instance.get();
  if (!ui) {
    engine::Log::Warning(
        "GManager: no UIManager in the scene; the start, restart, next and finish buttons are not wired");
    return;
  }
  // Pairs a button with its handler; the name serves only the warning. The reference avoids
  // copying the Ref and is used only within this call, while the interface manager exists.
  struct Wiring {
    engine::Ref<engine::ui::Button>& button;
    void (GManager::*action)();
    const char* name;
  };
  const Wiring wirings[] = {
      {ui->startButton, &GManager::GameStartBtn, "startButton"},
      {ui->restartButton, &GManager::Restart, "restartButton"},
      {ui->nextButton, &GManager::Next, "nextButton"},
      {ui->finishButton, &GManager::Finish, "finishButton"},
  };
  // Each button is checked separately, so one that is not set does not keep the others from being
  // wired.
  for (const Wiring& w : wirings) {
    if (engine::ui::Button* b = w.button.get())
      b->onClick.Add(this, w.action);
    else
      engine::Log::Warningf("GManager: UIManager.{} is not set", w.name);
  }
}

void GManager::GameStartBtn() {
  // This check protects the other subscribers of onGameStarted, who would otherwise hear a second
  // start. The check in GameStarted protects only this manager's state.
  if (isGameStarted) return;
  onGameStarted.Invoke();
}

// The flags are set before GameStartEvent, so hooks see a running game and a start raised again
// from a hook returns at the guard. The other two handlers follow the same order.
void GManager::GameStarted() {
  if (isGameStarted) return;
  engine::Log::Info(kGameStartedLog);
  isAbleToPlay = true;
  isGameStarted = true;
  GameStartEvent.Invoke();
  SendProgression(engine::ProgressionStatus::Start);
}

void GManager::LvlCompleted() {
  if (isGameCompleted) return;
  engine::Log::Info(kLevelCompletedLog);
  isAbleToPlay = false;
  isGameCompleted = true;
  GameCompletedEvent.Invoke();
  // Sent last, after the hooks, so the coin balance and level number reported include any change a
  // hook made.
  SendProgression(engine::ProgressionStatus::Complete);
}

void GManager::GameOver() {
  if (isGameOver) return;
  engine::Log::Info(kGameOverLog);
  isGameOver = true;
  isAbleToPlay = false;
  GameOverEvent.Invoke();
  SendProgression(engine::ProgressionStatus::Fail);
}

// The event goes first, while the current level is still loaded, and it is raised even when no
// LevelManager can do the reload.
void GManager::Restart() {
  onGameRestarted.Invoke();
  if (LevelManager* lm = LevelManager::instance.get())
    lm->RestartLevel();
  else
    engine::Log::Warning("GManager: no LevelManager in the scene; Restart cannot reload the level");
}

void GManager::Next() {
  if (LevelManager* lm = LevelManager::instance.get())
    lm->NextLvl();
  else
    engine::Log::Warning("GManager: no LevelManager in the scene; Next cannot load the level");
}

void GManager::Finish() {
  if (finished) return;
  // Set before the panel is opened, so a call made from within that step returns at once. It is
  // also set when there is no UIManager, so a later call does not try again. Completion is not
  // recorded here: that waits for onGameCompleted.
  finished = true;
  if (UIManager* ui = UIManager::instance.get())
    ui->EnableFinalPanel(false);
  else
    engine::Log::Warning("GManager: no UIManager in the scene; Finish cannot open the win panel");
}

// With level number 5, a start or failure gives "Level5" and a completion gives "Level4"; in a
// boss fight a failure gives "BOSS FIGHT5". The prefix and number are joined without a space.
std::string GManager::ProgressionName(engine::ProgressionStatus status) const {
  const LevelManager* lm = LevelManager::instance.get();
  const bool bossFight = lm && lm->levelIsBossFight;
  // Without a level manager the stored number is still the truth.
  int number =
      lm ? lm->Level()
         : engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name, StoredKeys::kVirtualLevel.defaultValue);
  // A plain subtraction would overflow at the lowest int; the saturating sum stops there.
  if (status == engine::ProgressionStatus::Complete) number = SaturatingAdd(number, -1);
  return std::string(bossFight ? kBossFightPrefix : kLevelPrefix) + std::to_string(number);
}

// The score is the whole coin balance, not the coins earned in this level. Without a GameData it
// is read from the store, with 0 when nothing is stored.
void GManager::SendProgression(engine::ProgressionStatus status) {
  const GameData* data = GameData::instance.get();
  const int score = data ? data->Coins() : engine::Prefs::GetInt(StoredKeys::kCoins.name, 0);
  engine::Services::Get().analytics().AddProgressionEvent(status, ProgressionName(status), score);
}

// Only the flags and designer hooks are visited; the code events and the private finished flag are
// not.
void GManager::Fields(engine::FieldVisitor& v) {
  // Status
  v("isGameStarted", isGameStarted);
  v("isGameCompleted", isGameCompleted);
  v("isGameOver", isGameOver);
  v("isAbleToPlay", isAbleToPlay);
  // Events
  v("AwakeEvent", AwakeEvent);
  v("GameStartEvent", GameStartEvent);
  v("GameCompletedEvent", GameCompletedEvent);
  v("GameOverEvent", GameOverEvent);
}

// The text must equal a name exactly, and true means the name was known even if the method's guard
// made it do nothing. "GameStarted" runs the handler alone, so other subscribers of onGameStarted
// hear nothing; "GameStartBtn" raises the event for all of them.
bool GManager::Call(std::string_view operation) {
  struct Op {
    const char* name;
    void (GManager::*fn)();
  };
  static constexpr Op ops[] = {
      {"GameStartBtn", &GManager::GameStartBtn},
      {"GameStarted", &GManager::GameStarted},
      {"LvlCompleted", &GManager::LvlCompleted},
      {"GameOver", &GManager::GameOver},
      {"Restart", &GManager::Restart},
      {"Next", &GManager::Next},
      {"Finish", &GManager::Finish},
  };
  for (const Op& op : ops)
    if (operation == op.name) {
      (this->*op.fn)();
      return true;
    }
  return false;
}

}  // namespace Norvel
