#pragma once
// ProgressManager: the progress strip of the interface — a row of dots for
// the levels of the current environment (plus one for its boss level), the
// icons of the current and the next environment, and the stage caption. The
// elements are the UIManager's (levelText, currentEnvironment,
// nextEnvironment, levelIndicators).
//
// Dots: done green, the current one yellow and popping (2.25 → 1.4 with a
// bounce over 2 × UISpeed), the rest white.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Image;
}

class ProgressManager : public engine::Behaviour {
  SAWDASH_COMPONENT(ProgressManager)
 public:
  static constexpr const char* kBossFightCaption = "BOSS FIGHT";
  static constexpr const char* kStagePrefix = "STAGE ";
  static inline const engine::Color kDone{0, 1, 0, 1};
  static inline const engine::Color kCurrent{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  static inline const engine::Color kAhead{1, 1, 1, 1};

  /// The strip of the loaded scene.
  static engine::Ref<ProgressManager> instance;

  /// The dot marked as current.
  int currentIndicatorIndex = 0;

  /// Icons: environment i now, i + 1 next (the first after the last).
  void SetLevelEnvironment(int environmentIndex);
  /// Marks the dots for `levelIndex` (the boss level's own dot, index
  /// levelsToChangeEnv, on a boss level).
  void SetLevelIndicator(int levelIndex);
  /// "BOSS FIGHT" on a boss level, else "STAGE " and the level number.
  void SetLevelText(int level);
  /// The current dot turns green and pops.
  void SuccessProgress();
  /// Changes nothing on the strip.
  void FailProgress();

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void PopDot(engine::ui::Image* dot, const engine::Color& color);
};
