/*
 * Drives the level dots, environment icons and stage caption, whose elements belong to the
 * UIManager. Each call looks the UIManager up again and does nothing without it. SetLevelIndicator
 * colours the row and remembers the current dot in currentIndicatorIndex, which SuccessProgress
 * later uses to turn that dot green, so it has to run first.
 */
#include "game/presentation/ProgressManager.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/ui/UIManager.h"

SAWDASH_REGISTER_COMPONENT(ProgressManager);

engine::Ref<ProgressManager> ProgressManager::instance;

using engine::tween::Tweens;

namespace {

constexpr float kPopFrom = 2.25f;
constexpr float kPopTo = 1.4f;

bool BossLevel() {
  const Norvel::LevelManager* levels = Norvel::LevelManager::instance.get();
  return levels && levels->levelIsBossFight;
}

}  // namespace

void ProgressManager::Awake() {
  if (instance && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void ProgressManager::SetLevelEnvironment(int environmentIndex) {
  const LevelEnvironment* env = LevelEnvironment::instance.get();
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!env || !ui) return;
  const auto& sprites = env->environmentSprites;
  const int count = static_cast<int>(env->environments.size());
  // With 3 environments, index 1 is followed by 2, and index 2 by 0.
  const int next = environmentIndex + 1 < count ? environmentIndex + 1 : 0;
  auto icon = [&](engine::ui::Image* image, int index) {
    if (!image) return;
    // A missing entry leaves that image as it was; the other icon is still set.
    if (index < 0 || index >= static_cast<int>(sprites.size())) {
      engine::Log::Warning(
          fmt::format("ProgressManager: LevelEnvironment.environmentSprites has no entry {}", index));
      return;
    }
    image->SetSprite(sprites[static_cast<size_t>(index)]);
  };
  icon(ui->currentEnvironment.get(), environmentIndex);
  icon(ui->nextEnvironment.get(), next);
}

void ProgressManager::PopDot(engine::ui::Image* dot, const engine::Color& color) {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  // The fallback of 0.3 makes the pop last 0.6 seconds.
  const float speed = ui ? ui->UISpeed : 0.3f;
  engine::Transform* t = dot->transform();
  // An earlier pop may still be running and would fight the new one over the scale.
  Tweens::Kill(t);
  dot->color = color;
  t->SetLocalScale(engine::Vec3(kPopFrom));
  Tweens::Scale(t, kPopTo, 2.0f * speed).SetEase(engine::tween::Ease::OutBounce);
}

void ProgressManager::SetLevelIndicator(int levelIndex) {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!ui) return;
  const GlobalVariables* globals = GlobalVariables::instance.get();
  // On a boss level levelIndex is ignored: with levelsToChangeEnv at 5, dot 5 is current and dots
  // 0 to 4 are done.
  const int k = BossLevel() ? (globals ? globals->levelsToChangeEnv : 5) : levelIndex;
  const auto& dots = ui->levelIndicators;
  // Only a warning: the loop still runs, so an index past the end paints the whole row done and a
  // negative one paints it ahead.
  if (k < 0 || k >= static_cast<int>(dots.size()))
    engine::Log::Warning(fmt::format("ProgressManager: UIManager.levelIndicators has no dot {} (it holds {})",
                                     k, dots.size()));
  for (int d = 0; d < static_cast<int>(dots.size()); ++d) {
    engine::ui::Image* dot = dots[static_cast<size_t>(d)].get();
    if (!dot) continue;
    if (d == k) {
      PopDot(dot, kCurrent);
      continue;
    }
    // Stops a leftover pop first, or it would overwrite the scale of 1 set below.
    Tweens::Kill(dot->transform());
    dot->color = d < k ? kDone : kAhead;
    dot->transform()->SetLocalScale(engine::Vec3(1.0f));
  }
  // Stored even when no such dot exists, which is why SuccessProgress checks the range again.
  currentIndicatorIndex = k;
}

void ProgressManager::SetLevelText(int level) {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!ui || !ui->levelText) return;
  // A boss level shows the fixed caption and ignores the number; otherwise level 7 reads "STAGE
  // 7".
  ui->levelText->SetText(BossLevel() ? std::string(kBossFightCaption) : kStagePrefix + std::to_string(level));
}

void ProgressManager::SuccessProgress() {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!ui) return;
  const auto& dots = ui->levelIndicators;
  // The index can also come from scene data through Fields, so it may not match the row.
  if (currentIndicatorIndex < 0 || currentIndicatorIndex >= static_cast<int>(dots.size())) return;
  if (engine::ui::Image* dot = dots[static_cast<size_t>(currentIndicatorIndex)].get()) PopDot(dot, kDone);
}

void ProgressManager::FailProgress() {}

void ProgressManager::Fields(engine::FieldVisitor& v) { v("currentIndicatorIndex", currentIndicatorIndex); }
