// UIManager: the boss panel, shown when a boss fight ends, won or lost. A
// boss fight never consumes a level number: the panel only stores whether
// another boss fight follows, moves the boss rotation on and completes the
// level, so the next button goes on to the stored normal level.
#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "game/framework/GManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/StoredKeys.h"
#include "game/player/BossFight.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/ui/UIManager.h"

namespace Norvel {

using engine::tween::Ease;
using engine::tween::Tweens;
using engine::tween::UiTweens;

namespace {
constexpr float kBossPanelWait = 1.0f;
constexpr float kPortraitFadeSeconds = 1.0f;
constexpr float kHealthCountSeconds = 1.0f;
}  // namespace

// Rounds the health down, so a fraction never shows as a whole point: 41.7 left of 100.5 reads
// "41/100.5", and 0.4 already reads as 0. The starting value is printed as it is.
std::string UIManager::BossHealthLabel(float health, float start) {
  return fmt::format("{}/{}", static_cast<int>(std::floor(health)), start);
}

// The first call wins: once enabledBossPanel is set, later calls return at once, even with another
// result. Everything stored for the next level is written here, before the wait, and the display
// values are carried by copy through the chain ShowBossPanel, CountBossHealthDown, BossPanelDone.
void UIManager::EnableBossPanel(bool instant, bool win, float healthValue, float healthSliderValue,
                                float healthStart) {
  if (enabledBossPanel) return;
  enabledBossPanel = true;
  // Play stops now rather than when the panel appears, so nothing goes on during the wait.
  if (GManager* gm = GameManager()) gm->isAbleToPlay = false;
  LevelManager* levels = LevelManager::instance.get();
  const int level =
      levels ? levels->Level()
             : engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name, StoredKeys::kVirtualLevel.defaultValue);
  LevelEnvironment* environment = LevelEnvironment::instance.get();
  if (!environment)
    engine::Log::Warning("UIManager: no LevelEnvironment in the scene; the next level is not a boss fight");
  const bool nextIsBoss = environment && environment->NextLevelIsBossFight(level);
  // Writes 0 as well as 1, so a flag left from an earlier fight cannot carry over to a normal
  // level.
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, nextIsBoss ? 1 : 0);
  // Unscaled time lets the wait finish even when the game clock is slowed or stopped. An instant
  // call still goes through here, with a delay of zero.
  Tweens::DelayedCall(
      instant ? 0.0f : kBossPanelWait,
      [this, win, healthValue, healthSliderValue, healthStart] {
        ShowBossPanel(win, healthValue, healthSliderValue, healthStart);
      },
      /*unscaled=*/true)
      .SetTarget(this);
}

void UIManager::ShowBossPanel(bool win, float healthValue, float healthSliderValue, float healthStart) {
  Show(bossFightCanvas, false);
  if (engine::ui::Image* image = bossImage.get()) {
    if (const BossFight* fight = BossFight::instance.get()) image->SetSprite(fight->GetBossSprite());
  }
  Show(bossFinalPanel, true);
  const std::string full = fmt::format("{}/{}", healthStart, healthStart);
  if (finalBossHealthText) finalBossHealthText->SetText(full);
  if (engine::ui::Slider* bar = finalBossHealth.get()) {
    // The bar starts full because the countdown tween also starts at 1.
    bar->SetValue(1.0f);
    engine::Transform* t = bar->transform();
    // An older scale tween on this transform would fight the pop-in that starts from zero.
    Tweens::Kill(t);
    t->SetLocalScale(engine::Vec3(0.0f));
    Tweens::Scale(t, 1.0f, 2.0f * UISpeed).SetEase(Ease::OutBounce);
  }
  // Both verdicts stay hidden until BossPanelDone picks one.
  Show(almostThere, false);
  Show(bossDefeated, false);
  engine::ui::Image* image = bossImage.get();
  // The countdown normally hangs on the end of the portrait fade. Without a portrait it must be
  // called directly, or the level would never complete.
  if (!image) {
    engine::Log::Warning("UIManager: bossImage is not set; the boss panel counts down at once");
    CountBossHealthDown(win, healthValue, healthSliderValue, healthStart);
    return;
  }
  Tweens::Kill(image);
  image->SetAlpha(0.0f);
  UiTweens::Fade(image, 1.0f, kPortraitFadeSeconds)
      .OnComplete([this, win, healthValue, healthSliderValue, healthStart] {
        CountBossHealthDown(win, healthValue, healthSliderValue, healthStart);
      });
}

// Runs label and bar side by side, linear and equally long, so they stay in step. The label counts
// in health points and the bar in fractions: from 200 to 50 with a slider value of 0.25, the
// halfway point shows 125 and a bar at 0.625.
void UIManager::CountBossHealthDown(bool win, float healthValue, float healthSliderValue, float healthStart) {
  engine::ui::Text* label = finalBossHealthText.get();
  Tweens::Value(healthStart, healthValue, kHealthCountSeconds,
                [label, healthStart](float v) {
                  if (label) label->SetText(BossHealthLabel(v, healthStart));
                })
      .SetEase(Ease::Linear)
      .SetTarget(label ? static_cast<engine::Object*>(label) : this);
  engine::ui::Slider* bar = finalBossHealth.get();
  // This tween alone carries the completion. It is created even without a bar, targeting the
  // manager instead, so BossPanelDone still follows.
  Tweens::Value(1.0f, healthSliderValue, kHealthCountSeconds,
                [bar](float v) {
                  if (bar) bar->SetValue(v);
                })
      .SetEase(Ease::Linear)
      .SetTarget(bar ? static_cast<engine::Object*>(bar) : this)
      .OnComplete([this, win] { BossPanelDone(win); });
}

void UIManager::BossPanelDone(bool win) {
  // After every boss fight, won or lost; the level-end cadence is not consulted.
  engine::Advertising& ads = engine::Services::Get().advertising();
  if (ads.IsInterstitialReady()) {
    engine::Log::Info(kInterstitialLog);
    ads.ShowInterstitial();
  }
  engine::ui::Image* verdict = win ? bossDefeated.get() : almostThere.get();
  if (verdict) {
    engine::Transform* t = verdict->transform();
    Tweens::Kill(t);
    verdict->gameObject()->SetActive(true);
    t->SetLocalScale(engine::Vec3(0.0f));
    Tweens::Scale(t, 1.0f, 2.0f * UISpeed).SetEase(Ease::OutBounce);
  }
  // Called whatever the value of win, so a lost fight moves the rotation on too.
  if (BossFight* fight = BossFight::instance.get())
    fight->BossDefeated();
  else
    engine::Log::Warning("UIManager: no BossFight in the scene; the boss rotation stays where it is");
  // Raised last, for a loss as well as a win, after the verdict and the rotation are dealt with.
  if (GManager* gm = GameManager()) gm->onGameCompleted.Invoke();
}

}  // namespace Norvel
