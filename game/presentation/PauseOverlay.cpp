#include "game/presentation/PauseOverlay.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Text.h"
#include "game/economy/OfflineIncome.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/CutFeedback.h"

SAWDASH_REGISTER_COMPONENT(PauseOverlay);

namespace keys = Norvel::StoredKeys;

void PauseOverlay::Start() {
  if (screen) {
    screen->onClick.Add(this, &PauseOverlay::Resume);
    screen->gameObject()->SetActive(false);
  }
}

void PauseOverlay::OnApplicationFocus(bool focused) {
  if (!focused) Pause();
}

void PauseOverlay::OnApplicationPause(bool paused) {
  if (paused) Pause();
}

void PauseOverlay::Pause() {
  if (paused_) return;
  paused_ = true;
  // A hit-stop in progress is not the clock the player left.
  CutFeedback::EndDip();
  savedScale_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0.0f);
  engine::AudioListener::SetPause(true);
  // Kept as it was, for a resume: a pause the player comes back from is no
  // time away, and an unclaimed earlier quit must still pay.
  hadQuitTime_ = engine::Prefs::HasKey(keys::kLastLogin.name);
  previousQuitTime_ = engine::Prefs::GetString(keys::kLastLogin.name, "");
  OfflineIncome::StoreQuitTime();
  if (engine::ui::Button* b = screen.get()) {
    b->gameObject()->SetActive(true);
    if (auto* label = b->GetComponentInChildren<engine::ui::Text>()) label->SetText(kPausedText);
  }
  engine::Log::Info(kPausedLog);
}

void PauseOverlay::Resume() {
  if (!paused_) return;
  paused_ = false;
  engine::Time::SetTimeScale(savedScale_);
  engine::AudioListener::SetPause(false);
  if (hadQuitTime_)
    engine::Prefs::SetString(keys::kLastLogin.name, previousQuitTime_);
  else
    engine::Prefs::DeleteKey(keys::kLastLogin.name);
  if (screen) screen->gameObject()->SetActive(false);
  engine::Log::Info(kResumedLog);
}

void PauseOverlay::Update() {
  if (!paused_ || engine::Time::timeScale() == 0.0f) return;
  savedScale_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0.0f);
}

void PauseOverlay::OnDestroy() {
  // A scene left while paused (a reload from the cover's menu, a quit) does not keep the clock stopped.
  if (paused_) {
    engine::Time::SetTimeScale(savedScale_);
    engine::AudioListener::SetPause(false);
  }
}

void PauseOverlay::Fields(engine::FieldVisitor& v) { v("screen", screen); }
