#pragma once
// StrengthMark: tells a zombie stronger than the player from a weaker one
// without relying on colour. Beside the level label of a stronger zombie
// stands a skull, and the zombie itself stands taller (scaled up by
// `strongScale`); a zombie the player has outgrown loses both. The enemy's
// label refresh (on every change of the player's level) calls Show.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

class EnemyController;

class StrengthMark : public engine::Behaviour {
  SAWDASH_COMPONENT(StrengthMark)
 public:
  static constexpr const char* kSkullName = "StrengthSkull";
  /// The stronger zombie's size against its normal one.
  static constexpr float kStrongScale = 1.15f;
  static constexpr float kGrowSeconds = 0.25f;

  /// Shows or hides the marks of `enemy` (made on its first call).
  static void Show(EnemyController& enemy, bool stronger);

  /// Whether the marks show now.
  bool Shown() const { return shown_; }

  void Fields(engine::FieldVisitor& v) override;

 private:
  void Apply(EnemyController& enemy, bool stronger);
  bool shown_ = false;
  bool made_ = false;
  engine::Vec3 normalScale_{1.0f};
  float factor_ = 1.0f;
};
